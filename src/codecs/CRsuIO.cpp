#include "codecs/CRsuIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = SupplierTokens;
}

bool IsASupplier_Rec(const Supplier_Rec* rec) {
    return CheckRecordMarkers(rec, Tk::Begin, Tk::End, "CRSUIO", "IsASupplier_Rec");
}

void Read_Supplier_Rec(Supplier_Rec& rec, TIOStream& stream) {
    Supplier_Rec::Init(rec);
    std::uint8_t token = Tk::Begin;
    while (token != Tk::End) {
        switch (token) {
        case Tk::Begin: // a repeated begin token changes nothing
            break;
        case Tk::LRN:
            TraceFieldRead(token, "LRN");
            rec.LRN = stream.ReadLongIntValue();
            break;
        case Tk::Code:
            TraceFieldRead(token, "Code");
            ReadShortStringField(stream, rec.Code);
            break;
        case Tk::Name:
            TraceFieldRead(token, "Name");
            ReadShortStringField(stream, rec.Name);
            break;
        case Tk::Address_L1:
            TraceFieldRead(token, "Address_L1");
            ReadShortStringField(stream, rec.Address_L1);
            break;
        case Tk::Address_L2:
            TraceFieldRead(token, "Address_L2");
            ReadShortStringField(stream, rec.Address_L2);
            break;
        case Tk::Address_L3:
            TraceFieldRead(token, "Address_L3");
            ReadShortStringField(stream, rec.Address_L3);
            break;
        case Tk::Address_L4:
            TraceFieldRead(token, "Address_L4");
            ReadShortStringField(stream, rec.Address_L4);
            break;
        case Tk::Contact_Name:
            TraceFieldRead(token, "Contact_Name");
            ReadShortStringField(stream, rec.Contact_Name);
            break;
        case Tk::Phone_No:
            TraceFieldRead(token, "Phone_No");
            ReadShortStringField(stream, rec.Phone_No);
            break;
        case Tk::Fax_No:
            TraceFieldRead(token, "Fax_No");
            ReadShortStringField(stream, rec.Fax_No);
            break;
        case Tk::EMail_Address:
            TraceFieldRead(token, "EMail_Address");
            ReadShortStringField(stream, rec.EMail_Address);
            break;
        case Tk::Website:
            TraceFieldRead(token, "Website");
            ReadShortStringField(stream, rec.Website);
            break;
        case Tk::Pay_From_Account:
            TraceFieldRead(token, "Pay_From_Account");
            rec.Pay_From_Account = stream.ReadLongIntValue();
            break;
        case Tk::Payment_Method_LRN:
            TraceFieldRead(token, "Payment_Method_LRN");
            rec.Payment_Method_LRN = stream.ReadLongIntValue();
            break;
        case Tk::Notes:
            TraceFieldRead(token, "Notes");
            stream.ReadAnsiStringValue(rec.Notes);
            break;
        case Tk::Default_Code:
            TraceFieldRead(token, "Default_Code");
            ReadShortStringField(stream, rec.Default_Code);
            break;
        case Tk::Tagged_As_Deleted:
            TraceFieldRead(token, "Tagged_As_Deleted");
            rec.Tagged_As_Deleted = stream.ReadDateValue();
            break;
        case Tk::Invoice_Net:
            TraceFieldRead(token, "Invoice_Net");
            rec.Invoice_Net = stream.ReadBooleanValue();
            break;
        case Tk::DefaultTaxRate:
            TraceFieldRead(token, "DefaultTaxRate");
            rec.DefaultTaxRate = stream.ReadMoneyValue();
            break;
        case Tk::UseSupplierTaxRate:
            TraceFieldRead(token, "UseSupplierTaxRate");
            rec.UseSupplierTaxRate = stream.ReadBooleanValue();
            break;
        default:
            RaiseUnknownToken("CRSUIO", "Read_Supplier_Rec", token);
        }
        token = stream.ReadToken();
    }
}

void Write_Supplier_Rec(const Supplier_Rec& rec, TIOStream& stream) {
    IsASupplier_Rec(&rec);
    stream.WriteToken(Tk::Begin);
    stream.WriteLongIntValue(Tk::LRN, rec.LRN);
    stream.WriteShortStringValue(Tk::Code, rec.Code.View());
    stream.WriteShortStringValue(Tk::Name, rec.Name.View());
    stream.WriteShortStringValue(Tk::Address_L1, rec.Address_L1.View());
    stream.WriteShortStringValue(Tk::Address_L2, rec.Address_L2.View());
    stream.WriteShortStringValue(Tk::Address_L3, rec.Address_L3.View());
    stream.WriteShortStringValue(Tk::Address_L4, rec.Address_L4.View());
    stream.WriteShortStringValue(Tk::Contact_Name, rec.Contact_Name.View());
    stream.WriteShortStringValue(Tk::Phone_No, rec.Phone_No.View());
    stream.WriteShortStringValue(Tk::Fax_No, rec.Fax_No.View());
    stream.WriteShortStringValue(Tk::EMail_Address, rec.EMail_Address.View());
    stream.WriteShortStringValue(Tk::Website, rec.Website.View());
    stream.WriteLongIntValue(Tk::Pay_From_Account, rec.Pay_From_Account);
    stream.WriteLongIntValue(Tk::Payment_Method_LRN, rec.Payment_Method_LRN);
    stream.WriteAnsiStringValue(Tk::Notes, rec.Notes);
    stream.WriteShortStringValue(Tk::Default_Code, rec.Default_Code.View());
    stream.WriteDateValue(Tk::Tagged_As_Deleted, rec.Tagged_As_Deleted);
    stream.WriteBooleanValue(Tk::Invoice_Net, rec.Invoice_Net);
    stream.WriteMoneyValue(Tk::DefaultTaxRate, rec.DefaultTaxRate);
    stream.WriteBooleanValue(Tk::UseSupplierTaxRate, rec.UseSupplierTaxRate);
    stream.WriteToken(Tk::End);
}
