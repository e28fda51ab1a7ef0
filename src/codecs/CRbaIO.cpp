#include "codecs/CRbaIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = BankAccountTokens;
}

bool IsABank_Account_Rec(const Bank_Account_Rec* rec) {
    return CheckRecordMarkers(rec, Tk::Begin, Tk::End, "CRBAIO", "IsABank_Account_Rec");
}

void Read_Bank_Account_Rec(Bank_Account_Rec& rec, TIOStream& stream) {
    Bank_Account_Rec::Init(rec);
    std::uint8_t token = Tk::Begin;
    while (token != Tk::End) {
        switch (token) {
        case Tk::Begin: // a repeated begin token changes nothing
            break;
        case Tk::LRN:
            TraceFieldRead(token, "LRN");
            rec.LRN = stream.ReadLongIntValue();
            break;
        case Tk::Bank_Account_Number:
            TraceFieldRead(token, "Bank_Account_Number");
            ReadShortStringField(stream, rec.Bank_Account_Number);
            break;
        case Tk::Bank_Account_Name:
            TraceFieldRead(token, "Bank_Account_Name");
            ReadShortStringField(stream, rec.Bank_Account_Name);
            break;
        case Tk::Last_Cheque_Number:
            TraceFieldRead(token, "Last_Cheque_Number");
            rec.Last_Cheque_Number = stream.ReadLongIntValue();
            break;
        case Tk::Payment_Method_LRN:
            TraceFieldRead(token, "Payment_Method_LRN");
            rec.Payment_Method_LRN = stream.ReadLongIntValue();
            break;
        default:
            RaiseUnknownToken("CRBAIO", "Read_Bank_Account_Rec", token);
        }
        token = stream.ReadToken();
    }
}

void Write_Bank_Account_Rec(const Bank_Account_Rec& rec, TIOStream& stream) {
    IsABank_Account_Rec(&rec);
    stream.WriteToken(Tk::Begin);
    stream.WriteLongIntValue(Tk::LRN, rec.LRN);
    stream.WriteShortStringValue(Tk::Bank_Account_Number, rec.Bank_Account_Number.View());
    stream.WriteShortStringValue(Tk::Bank_Account_Name, rec.Bank_Account_Name.View());
    stream.WriteLongIntValue(Tk::Last_Cheque_Number, rec.Last_Cheque_Number);
    stream.WriteLongIntValue(Tk::Payment_Method_LRN, rec.Payment_Method_LRN);
    stream.WriteToken(Tk::End);
}
