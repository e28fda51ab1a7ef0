#include "codecs/CRilIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = InvoiceLineTokens;
}

bool IsAInvoice_Line_Rec(const Invoice_Line_Rec* rec) {
    return CheckRecordMarkers(rec, Tk::Begin, Tk::End, "CRILIO", "IsAInvoice_Line_Rec");
}

void Read_Invoice_Line_Rec(Invoice_Line_Rec& rec, TIOStream& stream) {
    Invoice_Line_Rec::Init(rec);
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
        case Tk::Description:
            TraceFieldRead(token, "Description");
            stream.ReadAnsiStringValue(rec.Description);
            break;
        case Tk::Amount:
            TraceFieldRead(token, "Amount");
            rec.Amount = stream.ReadMoneyValue();
            break;
        case Tk::Tax:
            TraceFieldRead(token, "Tax");
            rec.Tax = stream.ReadMoneyValue();
            break;
        default:
            RaiseUnknownToken("CRILIO", "Read_Invoice_Line_Rec", token);
        }
        token = stream.ReadToken();
    }
}

void Write_Invoice_Line_Rec(const Invoice_Line_Rec& rec, TIOStream& stream) {
    IsAInvoice_Line_Rec(&rec);
    stream.WriteToken(Tk::Begin);
    stream.WriteLongIntValue(Tk::LRN, rec.LRN);
    stream.WriteShortStringValue(Tk::Account_Code, rec.Account_Code.View());
    stream.WriteAnsiStringValue(Tk::Description, rec.Description);
    stream.WriteMoneyValue(Tk::Amount, rec.Amount);
    stream.WriteMoneyValue(Tk::Tax, rec.Tax);
    stream.WriteToken(Tk::End);
}
