/*
 * Keeps the company's payment methods sorted by name regardless of case, adds named methods with
 * fresh LRNs, finds them by exact name or LRN, and reads and writes their file section. Reading a
 * section that leaves the list empty fills in the six defaults, numbered from the caller's
 * counter.
 */
#include "model/pmList.h"

#include "codecs/CRpmIO.h"
#include "common/database/IOStream.h"
#include "model/crObj.h"

#include <limits>
#include <memory>

std::string TPaymentMethod::GetColumnText(int column) const {
    return column == 0 ? GetName() : std::string();
}

int TPayment_Method_List::Compare(const TPaymentMethod* key, const TPaymentMethod* item) const {
    return CompareTextNoCase(key->Rec.Payment_Method.View(), item->Rec.Payment_Method.View());
}

void TPayment_Method_List::AddMethod(std::string_view name, std::int32_t* lrnCounter) {
    // The exact-name check makes repeat calls add nothing, so AddDefaultMethods can run on a list
    // that already holds some of the defaults.
    if (FindByName(name)) return;
    auto method = std::make_unique<TPaymentMethod>();
    if (lrnCounter) {
        // Overflow is checked before the increment: a counter at 6 gives LRN 7 and is left at 7.
        // Without a counter the company supplies the LRN, or Count() + 1 when there is no company.
        if (*lrnCounter == std::numeric_limits<std::int32_t>::max()) throw EIntOverflow();
        method->Rec.LRN = ++*lrnCounter;
    } else {
        auto* sys = dynamic_cast<TCreditorsSystem*>(Owner());
        method->Rec.LRN = sys ? sys->NextPaymentMethodLRN() : Count() + 1;
    }
    method->Rec.Payment_Method.Assign(name);
    method->Rec.Allow_Edit = false;
    Insert(method.get());
    method.release();
}

void TPayment_Method_List::AddDefaultMethods(std::int32_t* lrnCounter) {
    for (const char* name :
         {"Cheque", "Credit Card", "Internet Banking", "Direct Debit", "Cash", "Other"})
        AddMethod(name, lrnCounter);
}

TPaymentMethod* TPayment_Method_List::FindByName(std::string_view name) const {
    // Both lookups scan linearly: the list is ordered by name ignoring case, so neither an
    // exact-case name nor an LRN can use that order.
    for (TPaymentMethod* m : *this)
        if (m->Rec.Payment_Method.View() == name) return m;
    return nullptr;
}

TPaymentMethod* TPayment_Method_List::FindByLRN(LRN lrn) const {
    for (TPaymentMethod* m : *this)
        if (m->Rec.LRN == lrn) return m;
    return nullptr;
}

TPaymentMethod* TPayment_Method_List::MethodAt(int index) const {
    TPaymentMethod* m = At(index);
    IsAPayment_Method_Rec(&m->Rec);
    return m;
}

void TPayment_Method_List::ReadSection(TIOStream& stream, std::int32_t& lrnCounter) {
    std::uint8_t token = stream.ReadToken();
    while (token != SectionTokens::EndOfList) {
        // The chart's wording is used here too.
        if (token != PaymentMethodTokens::Begin)
            throw Exception("acList Error: Unknown token " + std::to_string(token));
        auto method = std::make_unique<TPaymentMethod>();
        Read_Payment_Method_Rec(method->Rec, stream);
        Insert(method.get());
        method.release();
        token = stream.ReadToken();
    }
    // With a counter at 0 the defaults get LRNs 1 to 6.
    if (Count() == 0) AddDefaultMethods(&lrnCounter);
}

void TPayment_Method_List::WriteSection(TIOStream& stream) const {
    stream.WriteToken(SectionTokens::PaymentMethods);
    for (const TPaymentMethod* m : *this)
        Write_Payment_Method_Rec(m->Rec, stream);
    stream.WriteToken(SectionTokens::EndOfList);
}
