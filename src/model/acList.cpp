/*
 * Keeps a company's chart of accounts as a sorted list of bare Account_Rec records, looked up by
 * code with a case-sensitive comparison. It also reads and writes the chart as a token-delimited
 * section of the company stream. Lookups fill a throwaway key record and binary-search with it.
 * Reading holds each new record in a unique_ptr until Insert has taken it.
 */
#include "model/acList.h"

#include "codecs/CRacIO.h"
#include "common/database/IOStream.h"

#include <memory>

int TChart::Compare(const Account_Rec* key, const Account_Rec* item) const {
    return CompareText(key->Account_Code.View(), item->Account_Code.View());
}

void TChart::FreeItem(void* item) {
    if (!item) return;
    auto* rec = static_cast<Account_Rec*>(item);
    IsAAccount_Rec(rec);
    delete rec;
}

Account_Rec* TChart::AccountAt(int index) const {
    Account_Rec* rec = At(index);
    IsAAccount_Rec(rec);
    return rec;
}

Account_Rec* TChart::FindByCode(std::string_view code) const {
    // An empty code is never searched for, so it always reports that there is no such account.
    if (code.empty()) return nullptr;
    Account_Rec key;
    key.Account_Code.Assign(code);
    int index = 0;
    return Search(&key, index) ? At(index) : nullptr;
}

bool TChart::IsPostingAllowed(std::string_view code) const {
    // With no accounts at all nothing is restricted. Once a chart exists, an unknown code is
    // refused just like a code whose Posting_Allowed is off.
    if (Count() == 0) return true;
    const Account_Rec* rec = FindByCode(code);
    return rec && rec->Posting_Allowed;
}

std::string TChart::AccountDescription(std::string_view code) const {
    // A code longer than 255 bytes is cut to 255 before the lookup.
    if (code.size() > 255) code = code.substr(0, 255);
    const Account_Rec* rec = FindByCode(code);
    return rec ? rec->Account_Description.Str() : std::string();
}

void TChart::ReadSection(TIOStream& stream) {
    std::uint8_t token = stream.ReadToken();
    while (token != SectionTokens::EndOfList) {
        if (token != AccountTokens::Begin)
            throw Exception("acList Error: Unknown token " + std::to_string(token));
        std::unique_ptr<Account_Rec> rec(New_Account_Rec());
        Read_Account_Rec(*rec, stream);
        // release is called only after Insert returns, so if Insert throws, the unique_ptr still
        // frees the record.
        Insert(rec.get());
        rec.release();
        token = stream.ReadToken();
    }
}

void TChart::WriteSection(TIOStream& stream) const {
    stream.WriteToken(SectionTokens::Chart);
    for (const Account_Rec* rec : *this)
        Write_Account_Rec(*rec, stream);
    stream.WriteToken(SectionTokens::EndOfList);
}
