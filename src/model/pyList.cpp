/*
 * Builds each payment from its record and its links to invoices, and reads and writes the payments
 * section. A payment's link list owns the links and sets itself as their payment; JoinLink also
 * adds each link to the matching invoice's non-owning list, so invoices must be read first. The
 * discount, method and HTML views walk these links or look up the company.
 */
#include "model/pyList.h"

#include "codecs/CRipIO.h"
#include "codecs/CRpyIO.h"
#include "common/database/IOStream.h"
#include "model/DateUtils.h"
#include "model/ListUtils.h"
#include "model/Markup.h"
#include "model/MoneyUtils.h"
#include "model/crObj.h"
#include "model/inList.h"
#include "model/pmList.h"

#include <memory>

int TPaymentLineList::AddLink(TPaymentLine* link) {
    int index = Add(link);
    // Only an owning payment's list sets the back pointer; an invoice's list has no owner payment
    // and leaves it unchanged.
    if (FOwnerPayment) link->Payment = FOwnerPayment;
    return index;
}

TPayment::TPayment() : PaymentLinks(true, this) {}

Money TPayment::GetDiscount() const {
    Money discount = 0;
    for (const TPaymentLine* link : PaymentLinks)
        if (link->Rec.Discount_Used && link->Invoice)
            discount = MoneyAdd(discount, link->Invoice->Rec.Discount_Amount);
    return discount;
}

TPaymentMethod* TPayment::GetPaymentMethod() const {
    TCreditorsSystem* sys = CompanyOf(*this);
    return sys ? sys->PaymentMethods.FindByLRN(Rec.Payment_Method_LRN) : nullptr;
}

bool TPayment::IsCashPayment() const {
    TPaymentMethod* method = GetPaymentMethod();
    return method && method->IsCash();
}

std::string TPayment::GetHTML(int kind, ITextMeasurer* canvas) {
    if (kind == 5 || kind == 7) {
        // Kinds 5 and 7 give one row per link, every row dated with the payment's own date.
        if (PaymentLinks.Count() == 0) return std::string();
        TCreditorsSystem* sys = CompanyOf(*this);
        THTMLTable table(4, 0);
        std::string date = DateToText(Rec.Date);
        for (const TPaymentLine* link : PaymentLinks) {
            const TInvoice* inv = link->Invoice;
            table.AddRow({inv ? inv->GetTypeText() : std::string(),
                          inv ? inv->GetReference() : std::string(), date,
                          sys ? sys->MoneyToText(moShowSign, link->Rec.Amount) : std::string()});
        }
        return table.Render(canvas);
    }
    std::string text;
    // Other kinds put a void banner with its reason ahead of the base item's HTML.
    if (IsVoid()) text = "<FONT color=\"clred\"> ** VOID : " + Rec.Void_Reason + " **</FONT>";
    AppendLine(text, TTxItem::GetHTML(kind, canvas));
    return text;
}

int TPayment_List::Compare(const TPayment* key, const TPayment* item) const {
    return CompareInt(key->Rec.LRN, item->Rec.LRN);
}

TPayment* TPayment_List::FindByLRN(LRN lrn) const {
    return FindSortedByLRN(begin(), Count(), lrn);
}

TPayment* TPayment_List::PaymentAt(int index) const {
    TPayment* pay = At(index);
    IsAPayment_Rec(&pay->Rec);
    return pay;
}

bool TPayment_List::IsMethodUsed(const TPaymentMethod* method) const {
    for (const TPayment* pay : *this)
        if (pay->GetPaymentMethod() == method) return true;
    return false;
}

void JoinLink(TPaymentLine* link, TPayment* payment, const TInvoice_List& invoices) {
    payment->PaymentLinks.AddLink(link);
    TInvoice* inv = invoices.FindByLRN(link->Rec.Invoice_LRN);
    // A link whose Invoice_LRN matches no invoice stays with its payment with a null Invoice and
    // is still written back out.
    link->Invoice = inv;
    if (inv) inv->PaymentLinks().AddLink(link);
}

void TPayment_List::ReadSection(TIOStream& stream, const TInvoice_List& invoices) {
    TPayment* last = nullptr;
    // The section starts as if its link marker had just been read.
    std::uint8_t token = SectionTokens::PaymentLinks;
    while (token != SectionTokens::EndOfList) {
        if (token == PaymentTokens::Begin) {
            auto pay = std::make_unique<TPayment>();
            Read_Payment_Rec(pay->Rec, stream);
            InsertInOrder(*this, pay.get());
            last = pay.release();
        } else if (token == SectionTokens::PaymentLinks) {
            // On the first pass last is still null, so nothing is read and the loop just fetches
            // the first real token; each later links marker reads that payment's links up to their
            // end marker.
            if (last) {
                std::uint8_t t = stream.ReadToken();
                while (t != SectionTokens::EndOfList) {
                    if (t != InvoicePaymentLinkTokens::Begin)
                        throw Exception("pyList Error: Unknown token " + std::to_string(t));
                    auto link = std::make_unique<TPaymentLine>();
                    Read_Invoice_Payment_Link_Rec(link->Rec, stream);
                    JoinLink(link.release(), last, invoices);
                    t = stream.ReadToken();
                }
            }
        } else {
            throw Exception("pyList Error: Unknown token " + std::to_string(token));
        }
        token = stream.ReadToken();
    }
}

void TPayment_List::WriteSection(TIOStream& stream) const {
    stream.WriteToken(SectionTokens::Payments);
    for (const TPayment* pay : *this) {
        Write_Payment_Rec(pay->Rec, stream);
        // Every payment gets a links block, even an empty one, which is the marker ReadSection
        // expects after each payment record.
        stream.WriteToken(SectionTokens::PaymentLinks);
        for (const TPaymentLine* link : pay->PaymentLinks)
            Write_Invoice_Payment_Link_Rec(link->Rec, stream);
        stream.WriteToken(SectionTokens::EndOfList);
    }
    stream.WriteToken(SectionTokens::EndOfList);
}
