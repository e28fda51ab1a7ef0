/*
 * Gives bank accounts their list columns and keeps them in a list sorted by account number.
 * Accounts can be looked up by number (binary search on a key object), or by LRN and by payment
 * method (linear scans). In the stream, each account's group is closed by an EndOfList token, and
 * the whole section is closed by one more EndOfList.
 */
#include "model/baList.h"

#include "codecs/CRbaIO.h"
#include "common/database/IOStream.h"

#include <memory>

std::string TBank_Account::GetColumnText(int column) const {
    // Column 0 shows the account number and column 1 the name; any other column is blank.
    if (column == 0) return GetCode();
    if (column == 1) return GetName();
    return std::string();
}

int TBank_Account_List::Compare(const TBank_Account* key, const TBank_Account* item) const {
    return CompareText(key->Rec.Bank_Account_Number.View(), item->Rec.Bank_Account_Number.View());
}

TBank_Account* TBank_Account_List::FindByNumber(std::string_view number) const {
    TBank_Account key;
    key.Rec.Bank_Account_Number.Assign(number);
    int index = 0;
    return Search(&key, index) ? At(index) : nullptr;
}

TBank_Account* TBank_Account_List::FindByLRN(LRN lrn) const {
    // This is a linear scan, because the list is sorted by number and not by LRN; the first match
    // wins.
    for (TBank_Account* a : *this)
        if (a->Rec.LRN == lrn) return a;
    return nullptr;
}

bool TBank_Account_List::IsMethodUsedByAccount(LRN methodLRN) const {
    for (const TBank_Account* a : *this)
        if (a->Rec.Payment_Method_LRN == methodLRN) return true;
    return false;
}

void TBank_Account_List::ReadSection(TIOStream& stream) {
    std::uint8_t token = stream.ReadToken();
    while (token != SectionTokens::EndOfList) {
        if (token != BankAccountTokens::Begin)
            throw Exception("baList Error: Unknown token " + std::to_string(token));
        auto account = std::make_unique<TBank_Account>();
        // Records follow each other into the same object until its 254.
        for (;;) {
            // Each further record read overwrites account->Rec, so only the last one before
            // EndOfList is kept.
            Read_Bank_Account_Rec(account->Rec, stream);
            std::uint8_t t = stream.ReadToken();
            if (t == SectionTokens::EndOfList) break;
            if (t != BankAccountTokens::Begin)
                throw Exception("baObj Error: Unknown token " + std::to_string(t));
        }
        // A read error throws before this line, and the unique_ptr then frees the half-read
        // account.
        Insert(account.get());
        account.release();
        token = stream.ReadToken();
    }
}

void TBank_Account_List::WriteSection(TIOStream& stream) const {
    stream.WriteToken(SectionTokens::BankAccounts);
    for (const TBank_Account* a : *this) {
        Write_Bank_Account_Rec(a->Rec, stream);
        // This EndOfList closes one account and matches the inner loop of ReadSection. The token
        // after the loop ends the section.
        stream.WriteToken(SectionTokens::EndOfList);
    }
    stream.WriteToken(SectionTokens::EndOfList);
}
