#include "codecs/CRipIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = InvoicePaymentLinkTokens;
}

bool IsAInvoice_Payment_Link_Rec(const Invoice_Payment_Link_Rec* rec) {
    return CheckRecordMarkers(rec, Tk::Begin, Tk::End, "CRIPIO", "IsAInvoice_Payment_Link_Rec");
}

void Read_Invoice_Payment_Link_Rec(Invoice_Payment_Link_Rec& rec, TIOStream& stream) {
    Invoice_Payment_Link_Rec::Init(rec);
    std::uint8_t token = Tk::Begin;
    while (token != Tk::End) {
        switch (token) {
        case Tk::Begin: // a repeated begin token changes nothing
            break;
        case Tk::LRN:
            TraceFieldRead(token, "LRN");
            rec.LRN = stream.ReadLongIntValue();
            break;
        case Tk::Supplier_LRN:
            TraceFieldRead(token, "Supplier_LRN");
            rec.Supplier_LRN = stream.ReadLongIntValue();
            break;
        case Tk::Payment_LRN:
            TraceFieldRead(token, "Payment_LRN");
            rec.Payment_LRN = stream.ReadLongIntValue();
            break;
        case Tk::Invoice_LRN:
            TraceFieldRead(token, "Invoice_LRN");
            rec.Invoice_LRN = stream.ReadLongIntValue();
            break;
        case Tk::Discount_Used:
            TraceFieldRead(token, "Discount_Used");
            rec.Discount_Used = stream.ReadBooleanValue();
            break;
        case Tk::Amount:
            TraceFieldRead(token, "Amount");
            rec.Amount = stream.ReadMoneyValue();
            break;
        default:
            RaiseUnknownToken("CRIPIO", "Read_Invoice_Payment_Link_Rec", token);
        }
        token = stream.ReadToken();
    }
}

void Write_Invoice_Payment_Link_Rec(const Invoice_Payment_Link_Rec& rec, TIOStream& stream) {
    IsAInvoice_Payment_Link_Rec(&rec);
    stream.WriteToken(Tk::Begin);
    stream.WriteLongIntValue(Tk::LRN, rec.LRN);
    stream.WriteLongIntValue(Tk::Supplier_LRN, rec.Supplier_LRN);
    stream.WriteLongIntValue(Tk::Payment_LRN, rec.Payment_LRN);
    stream.WriteLongIntValue(Tk::Invoice_LRN, rec.Invoice_LRN);
    stream.WriteBooleanValue(Tk::Discount_Used, rec.Discount_Used);
    stream.WriteMoneyValue(Tk::Amount, rec.Amount);
    stream.WriteToken(Tk::End);
}
