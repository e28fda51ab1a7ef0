#include "codecs/CRacIO.h"

#include <new>

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = AccountTokens;
}

bool IsAAccount_Rec(const Account_Rec* rec) {
    return CheckRecordMarkers(rec, Tk::Begin, Tk::End, "CRACIO", "IsAAccount_Rec");
}

void Read_Account_Rec(Account_Rec& rec, TIOStream& stream) {
    Account_Rec::Init(rec);
    std::uint8_t token = Tk::Begin;
    while (token != Tk::End) {
        switch (token) {
        case Tk::Begin: // a repeated begin token changes nothing
            break;
        case Tk::LRN:
            TraceFieldRead(token, "LRN");
            rec.LRN = stream.ReadLongIntValue();
            break;
        case Tk::Account_Code:
            TraceFieldRead(token, "Account_Code");
            ReadShortStringField(stream, rec.Account_Code);
            break;
        case Tk::Account_Description:
            TraceFieldRead(token, "Account_Description");
            ReadShortStringField(stream, rec.Account_Description);
            break;
        case Tk::GST_Class:
            TraceFieldRead(token, "GST_Class");
            rec.GST_Class = stream.ReadByteValue();
            break;
        case Tk::Posting_Allowed:
            TraceFieldRead(token, "Posting_Allowed");
            rec.Posting_Allowed = stream.ReadBooleanValue();
            break;
        case Tk::Hide_In_Basic_Chart:
            TraceFieldRead(token, "Hide_In_Basic_Chart");
            rec.Hide_In_Basic_Chart = stream.ReadBooleanValue();
            break;
        default:
            RaiseUnknownToken("CRACIO", "Read_Account_Rec", token);
        }
        token = stream.ReadToken();
    }
}

void Write_Account_Rec(const Account_Rec& rec, TIOStream& stream) {
    IsAAccount_Rec(&rec);
    stream.WriteToken(Tk::Begin);
    stream.WriteLongIntValue(Tk::LRN, rec.LRN);
    stream.WriteShortStringValue(Tk::Account_Code, rec.Account_Code.View());
    stream.WriteShortStringValue(Tk::Account_Description, rec.Account_Description.View());
    stream.WriteByteValue(Tk::GST_Class, rec.GST_Class);
    stream.WriteBooleanValue(Tk::Posting_Allowed, rec.Posting_Allowed);
    stream.WriteBooleanValue(Tk::Hide_In_Basic_Chart, rec.Hide_In_Basic_Chart);
    stream.WriteToken(Tk::End);
}

Account_Rec* New_Account_Rec() {
    Account_Rec* rec = new (std::nothrow) Account_Rec();
    if (rec == nullptr) throw Exception("CRACIO Error: Out of memory in New_Account_Rec");
    return rec;
}
