#include "codecs/CRinIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = InvoiceTokens;
}

bool IsAInvoice_Rec(const Invoice_Rec* rec) {
    return CheckRecordMarkers(rec, Tk::Begin, Tk::End, "CRINIO", "IsAInvoice_Rec");
}

void Read_Invoice_Rec(Invoice_Rec& rec, TIOStream& stream) {
    Invoice_Rec::Init(rec);
    std::uint8_t token = Tk::Begin;
    while (token != Tk::End) {
        switch (token) {
        case Tk::Begin: // a repeated begin token changes nothing
            break;
        case Tk::LRN:
            TraceFieldRead(token, "LRN");
            rec.LRN = stream.ReadLongIntValue();
            break;
        case Tk::Invoice_Date:
            TraceFieldRead(token, "Invoice_Date");
            rec.Invoice_Date = stream.ReadDateValue();
            break;
        case Tk::Date_Entered:
            TraceFieldRead(token, "Date_Entered");
            rec.Date_Entered = stream.ReadDateValue();
            break;
        case Tk::Supplier_LRN:
            TraceFieldRead(token, "Supplier_LRN");
            rec.Supplier_LRN = stream.ReadLongIntValue();
            break;
        case Tk::Reference:
            TraceFieldRead(token, "Reference");
            ReadShortStringField(stream, rec.Reference);
            break;
        case Tk::Net:
            TraceFieldRead(token, "Net");
            rec.Net = stream.ReadBooleanValue();
            break;
        case Tk::Amount:
            TraceFieldRead(token, "Amount");
            rec.Amount = stream.ReadMoneyValue();
            break;
        case Tk::Tax:
            TraceFieldRead(token, "Tax");
            rec.Tax = stream.ReadMoneyValue();
            break;
        case Tk::Date_Due:
            TraceFieldRead(token, "Date_Due");
            rec.Date_Due = stream.ReadDateValue();
            break;
        case Tk::Discount_Amount:
            TraceFieldRead(token, "Discount_Amount");
            rec.Discount_Amount = stream.ReadMoneyValue();
            break;
        case Tk::Discount_Expiry_Date:
            TraceFieldRead(token, "Discount_Expiry_Date");
            rec.Discount_Expiry_Date = stream.ReadDateValue();
            break;
        case Tk::Notes:
            TraceFieldRead(token, "Notes");
            stream.ReadAnsiStringValue(rec.Notes);
            break;
        case Tk::Void_Date:
            TraceFieldRead(token, "Void_Date");
            rec.Void_Date = stream.ReadDateValue();
            break;
        case Tk::Void_Reason:
            TraceFieldRead(token, "Void_Reason");
            stream.ReadAnsiStringValue(rec.Void_Reason);
            break;
        default:
            RaiseUnknownToken("CRINIO", "Read_Invoice_Rec", token);
        }
        token = stream.ReadToken();
    }
}

void Write_Invoice_Rec(const Invoice_Rec& rec, TIOStream& stream) {
    IsAInvoice_Rec(&rec);
    stream.WriteToken(Tk::Begin);
    stream.WriteLongIntValue(Tk::LRN, rec.LRN);
    stream.WriteDateValue(Tk::Invoice_Date, rec.Invoice_Date);
    stream.WriteDateValue(Tk::Date_Entered, rec.Date_Entered);
    stream.WriteLongIntValue(Tk::Supplier_LRN, rec.Supplier_LRN);
    stream.WriteShortStringValue(Tk::Reference, rec.Reference.View());
    stream.WriteBooleanValue(Tk::Net, rec.Net);
    stream.WriteMoneyValue(Tk::Amount, rec.Amount);
    stream.WriteMoneyValue(Tk::Tax, rec.Tax);
    stream.WriteDateValue(Tk::Date_Due, rec.Date_Due);
    stream.WriteMoneyValue(Tk::Discount_Amount, rec.Discount_Amount);
    stream.WriteDateValue(Tk::Discount_Expiry_Date, rec.Discount_Expiry_Date);
    stream.WriteAnsiStringValue(Tk::Notes, rec.Notes);
    stream.WriteDateValue(Tk::Void_Date, rec.Void_Date);
    stream.WriteAnsiStringValue(Tk::Void_Reason, rec.Void_Reason);
    stream.WriteToken(Tk::End);
}
