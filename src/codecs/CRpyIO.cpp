#include "codecs/CRpyIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = PaymentTokens;
}

bool IsAPayment_Rec(const Payment_Rec* rec) {
    return CheckRecordMarkers(rec, Tk::Begin, Tk::End, "CRPYIO", "IsAPayment_Rec");
}

void Read_Payment_Rec(Payment_Rec& rec, TIOStream& stream) {
    Payment_Rec::Init(rec);
    std::uint8_t token = Tk::Begin;
    while (token != Tk::End) {
        switch (token) {
        case Tk::Begin: // a repeated begin token changes nothing
            break;
        case Tk::LRN:
            TraceFieldRead(token, "LRN");
            rec.LRN = stream.ReadLongIntValue();
            break;
        case Tk::Date:
            TraceFieldRead(token, "Date");
            rec.Date = stream.ReadDateValue();
            break;
        case Tk::Supplier_LRN:
            TraceFieldRead(token, "Supplier_LRN");
            rec.Supplier_LRN = stream.ReadLongIntValue();
            break;
        case Tk::Amount:
            TraceFieldRead(token, "Amount");
            rec.Amount = stream.ReadMoneyValue();
            break;
        case Tk::Payment_Method_LRN:
            TraceFieldRead(token, "Payment_Method_LRN");
            rec.Payment_Method_LRN = stream.ReadLongIntValue();
            break;
        case Tk::Reference:
            TraceFieldRead(token, "Reference");
            ReadShortStringField(stream, rec.Reference);
            break;
        case Tk::Bank_Account:
            TraceFieldRead(token, "Bank_Account");
            rec.Bank_Account = stream.ReadLongIntValue();
            break;
        case Tk::Void_Date:
            TraceFieldRead(token, "Void_Date");
            rec.Void_Date = stream.ReadDateValue();
            break;
        case Tk::Notes:
            TraceFieldRead(token, "Notes");
            stream.ReadAnsiStringValue(rec.Notes);
            break;
        case Tk::Void_Reason:
            TraceFieldRead(token, "Void_Reason");
            stream.ReadAnsiStringValue(rec.Void_Reason);
            break;
        default:
            RaiseUnknownToken("CRPYIO", "Read_Payment_Rec", token);
        }
        token = stream.ReadToken();
    }
}

void Write_Payment_Rec(const Payment_Rec& rec, TIOStream& stream) {
    IsAPayment_Rec(&rec);
    stream.WriteToken(Tk::Begin);
    stream.WriteLongIntValue(Tk::LRN, rec.LRN);
    stream.WriteDateValue(Tk::Date, rec.Date);
    stream.WriteLongIntValue(Tk::Supplier_LRN, rec.Supplier_LRN);
    stream.WriteMoneyValue(Tk::Amount, rec.Amount);
    stream.WriteLongIntValue(Tk::Payment_Method_LRN, rec.Payment_Method_LRN);
    stream.WriteShortStringValue(Tk::Reference, rec.Reference.View());
    stream.WriteLongIntValue(Tk::Bank_Account, rec.Bank_Account);
    stream.WriteDateValue(Tk::Void_Date, rec.Void_Date);
    stream.WriteAnsiStringValue(Tk::Notes, rec.Notes);
    stream.WriteAnsiStringValue(Tk::Void_Reason, rec.Void_Reason);
    stream.WriteToken(Tk::End);
}
