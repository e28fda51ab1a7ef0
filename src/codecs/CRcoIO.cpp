#include "codecs/CRcoIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = CompanyTokens;
}

bool IsACompany_Rec(const Company_Rec* rec) {
    return CheckRecordMarkers(rec, Tk::Begin, Tk::End, "CRCOIO", "IsACompany_Rec");
}

void Read_Company_Rec(Company_Rec& rec, TIOStream& stream) {
    Company_Rec::Init(rec);
    std::uint8_t token = Tk::Begin;
    while (token != Tk::End) {
        switch (token) {
        case Tk::Begin: // a repeated begin token changes nothing
            break;
        case Tk::GUID:
            TraceFieldRead(token, "GUID");
            ReadShortStringField(stream, rec.GUID);
            break;
        case Tk::File_Version:
            TraceFieldRead(token, "File_Version");
            rec.File_Version = stream.ReadLongIntValue();
            break;
        case Tk::Country:
            TraceFieldRead(token, "Country");
            rec.Country = stream.ReadByteValue();
            break;
        case Tk::Setup_Completed:
            TraceFieldRead(token, "Setup_Completed");
            rec.Setup_Completed = stream.ReadBooleanValue();
            break;
        case Tk::File_Save_Count:
            TraceFieldRead(token, "File_Save_Count");
            rec.File_Save_Count = stream.ReadLongIntValue();
            break;
        case Tk::File_Backup_Count:
            TraceFieldRead(token, "File_Backup_Count");
            rec.File_Backup_Count = stream.ReadLongIntValue();
            break;
        case Tk::Supplier_LRN_Count:
            TraceFieldRead(token, "Supplier_LRN_Count");
            rec.Supplier_LRN_Count = stream.ReadLongIntValue();
            break;
        case Tk::Invoice_LRN_Count:
            TraceFieldRead(token, "Invoice_LRN_Count");
            rec.Invoice_LRN_Count = stream.ReadLongIntValue();
            break;
        case Tk::Payment_LRN_Count:
            TraceFieldRead(token, "Payment_LRN_Count");
            rec.Payment_LRN_Count = stream.ReadLongIntValue();
            break;
        case Tk::Bank_Account_LRN_Count:
            TraceFieldRead(token, "Bank_Account_LRN_Count");
            rec.Bank_Account_LRN_Count = stream.ReadLongIntValue();
            break;
        case Tk::Payment_Method_LRN_Count:
            TraceFieldRead(token, "Payment_Method_LRN_Count");
            rec.Payment_Method_LRN_Count = stream.ReadLongIntValue();
            break;
        case Tk::Last_Payment_Ref:
            TraceFieldRead(token, "Last_Payment_Ref");
            rec.Last_Payment_Ref = stream.ReadLongIntValue();
            break;
        case Tk::Message:
            TraceFieldRead(token, "Message");
            stream.ReadAnsiStringValue(rec.Message);
            break;
        case Tk::Company_Name:
            TraceFieldRead(token, "Company_Name");
            ReadShortStringField(stream, rec.Company_Name);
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
        case Tk::Use_Chart:
            TraceFieldRead(token, "Use_Chart");
            rec.Use_Chart = stream.ReadBooleanValue();
            break;
        case Tk::DefaultTaxRate:
            TraceFieldRead(token, "DefaultTaxRate");
            rec.DefaultTaxRate = stream.ReadMoneyValue();
            break;
        case Tk::Practice_Name:
            TraceFieldRead(token, "Practice_Name");
            ReadShortStringField(stream, rec.Practice_Name);
            break;
        case Tk::Practice_Address_L1:
            TraceFieldRead(token, "Practice_Address_L1");
            ReadShortStringField(stream, rec.Practice_Address_L1);
            break;
        case Tk::Practice_Address_L2:
            TraceFieldRead(token, "Practice_Address_L2");
            ReadShortStringField(stream, rec.Practice_Address_L2);
            break;
        case Tk::Practice_Address_L3:
            TraceFieldRead(token, "Practice_Address_L3");
            ReadShortStringField(stream, rec.Practice_Address_L3);
            break;
        case Tk::Practice_Address_L4:
            TraceFieldRead(token, "Practice_Address_L4");
            ReadShortStringField(stream, rec.Practice_Address_L4);
            break;
        case Tk::Practice_Contact_Name:
            TraceFieldRead(token, "Practice_Contact_Name");
            ReadShortStringField(stream, rec.Practice_Contact_Name);
            break;
        case Tk::Practice_Phone_No:
            TraceFieldRead(token, "Practice_Phone_No");
            ReadShortStringField(stream, rec.Practice_Phone_No);
            break;
        case Tk::Practice_Fax_No:
            TraceFieldRead(token, "Practice_Fax_No");
            ReadShortStringField(stream, rec.Practice_Fax_No);
            break;
        case Tk::Practice_EMail_Address:
            TraceFieldRead(token, "Practice_EMail_Address");
            ReadShortStringField(stream, rec.Practice_EMail_Address);
            break;
        case Tk::Practice_Website:
            TraceFieldRead(token, "Practice_Website");
            ReadShortStringField(stream, rec.Practice_Website);
            break;
        case Tk::Supplier_From_Practice:
            TraceFieldRead(token, "Supplier_From_Practice");
            rec.Supplier_From_Practice = stream.ReadBooleanValue();
            break;
        default:
            RaiseUnknownToken("CRCOIO", "Read_Company_Rec", token);
        }
        token = stream.ReadToken();
    }
}

void Write_Company_Rec(const Company_Rec& rec, TIOStream& stream) {
    IsACompany_Rec(&rec);
    stream.WriteToken(Tk::Begin);
    stream.WriteShortStringValue(Tk::GUID, rec.GUID.View());
    stream.WriteLongIntValue(Tk::File_Version, rec.File_Version);
    stream.WriteByteValue(Tk::Country, rec.Country);
    stream.WriteBooleanValue(Tk::Setup_Completed, rec.Setup_Completed);
    stream.WriteLongIntValue(Tk::File_Save_Count, rec.File_Save_Count);
    stream.WriteLongIntValue(Tk::File_Backup_Count, rec.File_Backup_Count);
    stream.WriteLongIntValue(Tk::Supplier_LRN_Count, rec.Supplier_LRN_Count);
    stream.WriteLongIntValue(Tk::Invoice_LRN_Count, rec.Invoice_LRN_Count);
    stream.WriteLongIntValue(Tk::Payment_LRN_Count, rec.Payment_LRN_Count);
    stream.WriteLongIntValue(Tk::Bank_Account_LRN_Count, rec.Bank_Account_LRN_Count);
    stream.WriteLongIntValue(Tk::Payment_Method_LRN_Count, rec.Payment_Method_LRN_Count);
    stream.WriteLongIntValue(Tk::Last_Payment_Ref, rec.Last_Payment_Ref);
    stream.WriteAnsiStringValue(Tk::Message, rec.Message);
    stream.WriteShortStringValue(Tk::Company_Name, rec.Company_Name.View());
    stream.WriteShortStringValue(Tk::Address_L1, rec.Address_L1.View());
    stream.WriteShortStringValue(Tk::Address_L2, rec.Address_L2.View());
    stream.WriteShortStringValue(Tk::Address_L3, rec.Address_L3.View());
    stream.WriteShortStringValue(Tk::Address_L4, rec.Address_L4.View());
    stream.WriteShortStringValue(Tk::Contact_Name, rec.Contact_Name.View());
    stream.WriteShortStringValue(Tk::Phone_No, rec.Phone_No.View());
    stream.WriteShortStringValue(Tk::Fax_No, rec.Fax_No.View());
    stream.WriteShortStringValue(Tk::EMail_Address, rec.EMail_Address.View());
    stream.WriteBooleanValue(Tk::Use_Chart, rec.Use_Chart);
    stream.WriteMoneyValue(Tk::DefaultTaxRate, rec.DefaultTaxRate);
    stream.WriteShortStringValue(Tk::Practice_Name, rec.Practice_Name.View());
    stream.WriteShortStringValue(Tk::Practice_Address_L1, rec.Practice_Address_L1.View());
    stream.WriteShortStringValue(Tk::Practice_Address_L2, rec.Practice_Address_L2.View());
    stream.WriteShortStringValue(Tk::Practice_Address_L3, rec.Practice_Address_L3.View());
    stream.WriteShortStringValue(Tk::Practice_Address_L4, rec.Practice_Address_L4.View());
    stream.WriteShortStringValue(Tk::Practice_Contact_Name, rec.Practice_Contact_Name.View());
    stream.WriteShortStringValue(Tk::Practice_Phone_No, rec.Practice_Phone_No.View());
    stream.WriteShortStringValue(Tk::Practice_Fax_No, rec.Practice_Fax_No.View());
    stream.WriteShortStringValue(Tk::Practice_EMail_Address, rec.Practice_EMail_Address.View());
    stream.WriteShortStringValue(Tk::Practice_Website, rec.Practice_Website.View());
    stream.WriteBooleanValue(Tk::Supplier_From_Practice, rec.Supplier_From_Practice);
    stream.WriteToken(Tk::End);
}
