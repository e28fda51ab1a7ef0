#include "codecs/CRpmIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = PaymentMethodTokens;
}

bool IsAPayment_Method_Rec(const Payment_Method_Rec* rec) {
    return CheckRecordMarkers(rec, Tk::Begin, Tk::End, "CRPMIO", "IsAPayment_Method_Rec");
}

void Read_Payment_Method_Rec(Payment_Method_Rec& rec, TIOStream& stream) {
    Payment_Method_Rec::Init(rec);
    std::uint8_t token = Tk::Begin;
    while (token != Tk::End) {
        switch (token) {
        case Tk::Begin: // a repeated begin token changes nothing
            break;
        case Tk::LRN:
            TraceFieldRead(token, "LRN");
            rec.LRN = stream.ReadLongIntValue();
            break;
        case Tk::Payment_Method:
            TraceFieldRead(token, "Payment_Method");
            ReadShortStringField(stream, rec.Payment_Method);
            break;
        case Tk::Allow_Edit:
            TraceFieldRead(token, "Allow_Edit");
            rec.Allow_Edit = stream.ReadBooleanValue();
            break;
        default:
            RaiseUnknownToken("CRPMIO", "Read_Payment_Method_Rec", token);
        }
        token = stream.ReadToken();
    }
}

void Write_Payment_Method_Rec(const Payment_Method_Rec& rec, TIOStream& stream) {
    IsAPayment_Method_Rec(&rec);
    stream.WriteToken(Tk::Begin);
    stream.WriteLongIntValue(Tk::LRN, rec.LRN);
    stream.WriteShortStringValue(Tk::Payment_Method, rec.Payment_Method.View());
    stream.WriteBooleanValue(Tk::Allow_Edit, rec.Allow_Edit);
    stream.WriteToken(Tk::End);
}
