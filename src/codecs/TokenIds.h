/*
 * Defines the byte values of the company data file's token stream. These are the op codes that say
 * how a field's value is stored, the tokens that open each body section, and one group per record
 * kind. Every group is laid out the same way: Begin, then End = Begin + 1, then one token per
 * field from Begin + 2 up to Last. The codec tables use the field names of these groups.
 */
#pragma once

#include <cstdint>

// Every token number of the company data file lives here, shared by readers and writers.
// Field tokens are local to their record kind: the same byte means different fields in
// different records, so each kind has its own group. `Last` is the highest field token.

// Op codes of the value kinds that follow a field token.
struct OpCodes {
    // Each name matches a kind used in the CODEC_FIELD entries of the codec tables; the values are
    // not contiguous.
    static constexpr std::uint8_t Byte = 1;
    static constexpr std::uint8_t Boolean = 2;
    static constexpr std::uint8_t LongInt = 3;
    static constexpr std::uint8_t Date = 4;
    static constexpr std::uint8_t Money = 5;
    static constexpr std::uint8_t ShortString = 7;
    // In the tables, notes, messages and descriptions use AnsiString, while codes, names and
    // addresses use ShortString.
    static constexpr std::uint8_t AnsiString = 16;
};

// Section tokens of the data file body; EndOfList closes a list of records and the file.
struct SectionTokens {
    // Section values 2 to 12 lie below every record group, and all groups start at 20 or above, so
    // a section token never equals a begin, end or field token; Company alone equals a group's
    // Begin.
    static constexpr std::uint8_t Suppliers = 2;
    static constexpr std::uint8_t Payments = 3;
    static constexpr std::uint8_t BankAccounts = 4;
    static constexpr std::uint8_t Invoices = 6;
    static constexpr std::uint8_t Chart = 8;
    static constexpr std::uint8_t PaymentMethods = 11;
    static constexpr std::uint8_t PaymentLinks = 12; // a payment's link list follows
    // It equals CompanyTokens::Begin, so reading this section token also reads the company
    // record's begin token, and ParseCompanyBody passes the stream straight to Read_Company_Rec.
    static constexpr std::uint8_t Company = 20;      // the company record's own begin token
    // 254 is above every field token (the highest Last is 106), so it cannot collide with a token
    // of any group.
    static constexpr std::uint8_t EndOfList = 254;
};

// Fields 22 to 56 match the 35 entries of the company table in CRcoIO.cpp one for one and in
// order. They include values that other groups use as Begin and End (30, 31, 40, 41, 50, 51),
// which are read here only as company fields.
struct CompanyTokens {
    static constexpr std::uint8_t Begin = 20;
    static constexpr std::uint8_t End = 21;
    static constexpr std::uint8_t GUID = 22;
    static constexpr std::uint8_t File_Version = 23;
    static constexpr std::uint8_t Country = 24;
    static constexpr std::uint8_t Setup_Completed = 25;
    static constexpr std::uint8_t File_Save_Count = 26;
    static constexpr std::uint8_t File_Backup_Count = 27;
    static constexpr std::uint8_t Supplier_LRN_Count = 28;
    static constexpr std::uint8_t Invoice_LRN_Count = 29;
    static constexpr std::uint8_t Payment_LRN_Count = 30;
    static constexpr std::uint8_t Bank_Account_LRN_Count = 31;
    static constexpr std::uint8_t Payment_Method_LRN_Count = 32;
    static constexpr std::uint8_t Last_Payment_Ref = 33;
    static constexpr std::uint8_t Message = 34;
    static constexpr std::uint8_t Company_Name = 35;
    static constexpr std::uint8_t Address_L1 = 36;
    static constexpr std::uint8_t Address_L2 = 37;
    static constexpr std::uint8_t Address_L3 = 38;
    static constexpr std::uint8_t Address_L4 = 39;
    static constexpr std::uint8_t Contact_Name = 40;
    static constexpr std::uint8_t Phone_No = 41;
    static constexpr std::uint8_t Fax_No = 42;
    static constexpr std::uint8_t EMail_Address = 43;
    static constexpr std::uint8_t Use_Chart = 44;
    static constexpr std::uint8_t DefaultTaxRate = 45;
    static constexpr std::uint8_t Practice_Name = 46;
    static constexpr std::uint8_t Practice_Address_L1 = 47;
    static constexpr std::uint8_t Practice_Address_L2 = 48;
    static constexpr std::uint8_t Practice_Address_L3 = 49;
    static constexpr std::uint8_t Practice_Address_L4 = 50;
    static constexpr std::uint8_t Practice_Contact_Name = 51;
    static constexpr std::uint8_t Practice_Phone_No = 52;
    static constexpr std::uint8_t Practice_Fax_No = 53;
    static constexpr std::uint8_t Practice_EMail_Address = 54;
    static constexpr std::uint8_t Practice_Website = 55;
    static constexpr std::uint8_t Supplier_From_Practice = 56;
    // Last equals the final field's value, so a new field takes the next value and Last rises with
    // it.
    static constexpr std::uint8_t Last = 56;
};

// The twenty field tokens 32 to 51 follow the order of the supplier table in CRsuIO.cpp.
struct SupplierTokens {
    static constexpr std::uint8_t Begin = 30;
    static constexpr std::uint8_t End = 31;
    static constexpr std::uint8_t LRN = 32;
    static constexpr std::uint8_t Code = 33;
    static constexpr std::uint8_t Name = 34;
    static constexpr std::uint8_t Address_L1 = 35;
    static constexpr std::uint8_t Address_L2 = 36;
    static constexpr std::uint8_t Address_L3 = 37;
    static constexpr std::uint8_t Address_L4 = 38;
    static constexpr std::uint8_t Contact_Name = 39;
    static constexpr std::uint8_t Phone_No = 40;
    static constexpr std::uint8_t Fax_No = 41;
    static constexpr std::uint8_t EMail_Address = 42;
    static constexpr std::uint8_t Website = 43;
    static constexpr std::uint8_t Pay_From_Account = 44;
    static constexpr std::uint8_t Payment_Method_LRN = 45;
    static constexpr std::uint8_t Notes = 46;
    static constexpr std::uint8_t Default_Code = 47;
    static constexpr std::uint8_t Tagged_As_Deleted = 48;
    static constexpr std::uint8_t Invoice_Net = 49;
    static constexpr std::uint8_t DefaultTaxRate = 50;
    static constexpr std::uint8_t UseSupplierTaxRate = 51;
    static constexpr std::uint8_t Last = 51;
};

// Fields 42 to 55, fourteen in all, follow the order of the invoice table.
struct InvoiceTokens {
    static constexpr std::uint8_t Begin = 40;
    static constexpr std::uint8_t End = 41;
    static constexpr std::uint8_t LRN = 42;
    static constexpr std::uint8_t Invoice_Date = 43;
    static constexpr std::uint8_t Date_Entered = 44;
    static constexpr std::uint8_t Supplier_LRN = 45;
    static constexpr std::uint8_t Reference = 46;
    static constexpr std::uint8_t Net = 47;
    static constexpr std::uint8_t Amount = 48;
    static constexpr std::uint8_t Tax = 49;
    static constexpr std::uint8_t Date_Due = 50;
    static constexpr std::uint8_t Discount_Amount = 51;
    static constexpr std::uint8_t Discount_Expiry_Date = 52;
    static constexpr std::uint8_t Notes = 53;
    static constexpr std::uint8_t Void_Date = 54;
    static constexpr std::uint8_t Void_Reason = 55;
    static constexpr std::uint8_t Last = 55;
};

struct InvoiceLineTokens {
    static constexpr std::uint8_t Begin = 50;
    static constexpr std::uint8_t End = 51;
    static constexpr std::uint8_t LRN = 52;
    static constexpr std::uint8_t Account_Code = 53;
    static constexpr std::uint8_t Description = 54;
    static constexpr std::uint8_t Amount = 55;
    static constexpr std::uint8_t Tax = 56;
    static constexpr std::uint8_t Last = 56;
};

// Notes (70) and Void_Reason (71) share their values with PaymentMethodTokens Begin and End;
// inside a payment record they are read as payment fields.
struct PaymentTokens {
    static constexpr std::uint8_t Begin = 60;
    static constexpr std::uint8_t End = 61;
    static constexpr std::uint8_t LRN = 62;
    static constexpr std::uint8_t Date = 63;
    static constexpr std::uint8_t Supplier_LRN = 64;
    static constexpr std::uint8_t Amount = 65;
    static constexpr std::uint8_t Payment_Method_LRN = 66;
    static constexpr std::uint8_t Reference = 67;
    static constexpr std::uint8_t Bank_Account = 68;
    static constexpr std::uint8_t Void_Date = 69;
    static constexpr std::uint8_t Notes = 70;
    static constexpr std::uint8_t Void_Reason = 71;
    static constexpr std::uint8_t Last = 71;
};

struct PaymentMethodTokens {
    static constexpr std::uint8_t Begin = 70;
    static constexpr std::uint8_t End = 71;
    static constexpr std::uint8_t LRN = 72;
    static constexpr std::uint8_t Payment_Method = 73;
    static constexpr std::uint8_t Allow_Edit = 74;
    static constexpr std::uint8_t Last = 74;
};

// Six fields, 82 to 87, in the order of the link table in CRipIO.cpp.
struct InvoicePaymentLinkTokens {
    static constexpr std::uint8_t Begin = 80;
    static constexpr std::uint8_t End = 81;
    static constexpr std::uint8_t LRN = 82;
    static constexpr std::uint8_t Supplier_LRN = 83;
    static constexpr std::uint8_t Payment_LRN = 84;
    static constexpr std::uint8_t Invoice_LRN = 85;
    static constexpr std::uint8_t Discount_Used = 86;
    static constexpr std::uint8_t Amount = 87;
    static constexpr std::uint8_t Last = 87;
};

// Field values 92 to 97 mirror the six-entry account table in CRacIO.cpp.
struct AccountTokens {
    static constexpr std::uint8_t Begin = 90;
    static constexpr std::uint8_t End = 91;
    static constexpr std::uint8_t LRN = 92;
    static constexpr std::uint8_t Account_Code = 93;
    static constexpr std::uint8_t Account_Description = 94;
    static constexpr std::uint8_t GST_Class = 95;
    static constexpr std::uint8_t Posting_Allowed = 96;
    static constexpr std::uint8_t Hide_In_Basic_Chart = 97;
    static constexpr std::uint8_t Last = 97;
};

// The highest group: its Last of 106 is the largest field token here.
struct BankAccountTokens {
    static constexpr std::uint8_t Begin = 100;
    static constexpr std::uint8_t End = 101;
    static constexpr std::uint8_t LRN = 102;
    static constexpr std::uint8_t Bank_Account_Number = 103;
    static constexpr std::uint8_t Bank_Account_Name = 104;
    static constexpr std::uint8_t Last_Cheque_Number = 105;
    static constexpr std::uint8_t Payment_Method_LRN = 106;
    static constexpr std::uint8_t Last = 106;
};
