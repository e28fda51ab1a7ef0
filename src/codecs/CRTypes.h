/*
 * Fixed-length text and the in-memory layout of each stored record kind. Every record opens with
 * Record_Type set to its token group's Begin and closes with EOR set to its End, the two markers
 * the codec templates check before writing. Init resets a record to its default-made state, and
 * the defaulted == compares every member, markers included, with ShortStr members compared by
 * their used characters only.
 */
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "codecs/TokenIds.h"
#include "common/Values.h"

// Fixed-length text field: a length byte and up to N characters (Windows-1252 bytes), no
// terminator. Assigning a longer text keeps its first N characters, as the stored form does.
template <int N> struct ShortStr {
    // Len is one byte, so a width above 255 could not be counted, and a width of 0 would make an
    // empty array.
    static_assert(N > 0 && N <= 255, "a length byte holds at most 255");
    static constexpr int MaxLen = N;

    // Characters in use, 0 to N; Data's bytes past it carry no meaning.
    std::uint8_t Len = 0;
    // Zero-filled when made and never null-terminated, so read it only through View or Str.
    char Data[N] = {};

    // The view is valid only while this object lives and its text is unchanged.
    std::string_view View() const { return std::string_view(Data, Len); }
    std::string Str() const { return std::string(Data, Len); }
    bool Empty() const { return Len == 0; }
    int Length() const { return Len; }

    // Copies the smaller of the text's size and N: a ShortStr<8> given "ABCDEFGHIJ" keeps
    // "ABCDEFGH" with Len 8, and given "AB" sets Len 2, leaving bytes 2 to 7 as they were. memcpy
    // is skipped for empty text, whose data pointer may be null.
    void Assign(std::string_view text) {
        const std::size_t n = text.size() < std::size_t(N) ? text.size() : std::size_t(N);
        if (n > 0) std::memcpy(Data, text.data(), n);
        Len = static_cast<std::uint8_t>(n);
    }
    // Only the length is reset; the old bytes stay in Data but no longer count.
    void Clear() { Len = 0; }
    ShortStr& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }

    // Implicit, so a ShortStr can be passed wherever a string_view is taken.
    operator std::string_view() const { return View(); }

    // Only the first Len characters count; the bytes after them are left-overs.
    template <int M> bool operator==(const ShortStr<M>& other) const {
        // Widths may differ: a ShortStr<8> holding "AB" equals a ShortStr<60> holding "AB".
        return View() == other.View();
    }
    bool operator==(std::string_view text) const { return View() == text; }
    template <int M> std::strong_ordering operator<=>(const ShortStr<M>& other) const {
        // Orders by the used characters as string_view does, so a prefix sorts first: "AB" before
        // "ABC".
        return View() <=> other.View();
    }
    std::strong_ordering operator<=>(std::string_view text) const { return View() <=> text; }
};

// The record layouts. Each starts with its begin token and ends with its end token (EOR);
// a default-made record is fresh: every field zero, false or empty, both markers set.
// `::LRN`, `::Date` and `::Money` name the value types where a field shares their name.

struct Company_Rec {
    // The begin token; IsARecord raises unless the record still holds it here and its End token in
    // EOR.
    std::uint8_t Record_Type = CompanyTokens::Begin;
    ShortStr<60> GUID;
    std::int32_t File_Version = 0;
    std::uint8_t Country = 0;
    bool Setup_Completed = false;
    std::int32_t File_Save_Count = 0;
    std::int32_t File_Backup_Count = 0;
    std::int32_t Supplier_LRN_Count = 0;
    std::int32_t Invoice_LRN_Count = 0;
    std::int32_t Payment_LRN_Count = 0;
    std::int32_t Bank_Account_LRN_Count = 0;
    std::int32_t Payment_Method_LRN_Count = 0;
    std::int32_t Last_Payment_Ref = 0;
    std::string Message;
    ShortStr<60> Company_Name;
    ShortStr<60> Address_L1;
    ShortStr<60> Address_L2;
    ShortStr<60> Address_L3;
    ShortStr<60> Address_L4;
    ShortStr<60> Contact_Name;
    ShortStr<60> Phone_No;
    ShortStr<60> Fax_No;
    ShortStr<60> EMail_Address;
    bool Use_Chart = false;
    ::Money DefaultTaxRate = 0;
    ShortStr<60> Practice_Name;
    ShortStr<60> Practice_Address_L1;
    ShortStr<60> Practice_Address_L2;
    ShortStr<60> Practice_Address_L3;
    ShortStr<60> Practice_Address_L4;
    ShortStr<60> Practice_Contact_Name;
    ShortStr<60> Practice_Phone_No;
    ShortStr<60> Practice_Fax_No;
    ShortStr<60> Practice_EMail_Address;
    ShortStr<60> Practice_Website;
    bool Supplier_From_Practice = false;
    std::uint8_t EOR = CompanyTokens::End;

    // Assigning a default-made record clears every field and sets both markers back, whatever the
    // record held; the reader calls this before reading any field.
    static void Init(Company_Rec& rec) { rec = Company_Rec{}; }
    // Two records that differ only in stale bytes past a text's length compare equal.
    bool operator==(const Company_Rec&) const = default;
};

struct Supplier_Rec {
    std::uint8_t Record_Type = SupplierTokens::Begin;
    ::LRN LRN = 0;
    // At most eight characters; a longer code keeps its first eight, on assignment and when read.
    ShortStr<8> Code;
    ShortStr<60> Name;
    ShortStr<60> Address_L1;
    ShortStr<60> Address_L2;
    ShortStr<60> Address_L3;
    ShortStr<60> Address_L4;
    ShortStr<60> Contact_Name;
    ShortStr<60> Phone_No;
    ShortStr<60> Fax_No;
    ShortStr<60> EMail_Address;
    ShortStr<60> Website;
    ::LRN Pay_From_Account = 0;
    ::LRN Payment_Method_LRN = 0;
    std::string Notes;
    ShortStr<20> Default_Code;
    ::Date Tagged_As_Deleted = 0;
    bool Invoice_Net = false;
    ::Money DefaultTaxRate = 0;
    bool UseSupplierTaxRate = false;
    std::uint8_t EOR = SupplierTokens::End;

    static void Init(Supplier_Rec& rec) { rec = Supplier_Rec{}; }
    bool operator==(const Supplier_Rec&) const = default;
};

// Invoices and credit notes; a credit note has a negative Amount.
struct Invoice_Rec {
    std::uint8_t Record_Type = InvoiceTokens::Begin;
    ::LRN LRN = 0;
    ::Date Invoice_Date = 0;
    ::Date Date_Entered = 0;
    ::LRN Supplier_LRN = 0;
    // Twelve characters at most, against twenty for a payment's Reference; each is cut to its own
    // width.
    ShortStr<12> Reference;
    bool Net = false;
    ::Money Amount = 0;
    ::Money Tax = 0;
    ::Date Date_Due = 0;
    ::Money Discount_Amount = 0;
    ::Date Discount_Expiry_Date = 0;
    std::string Notes;
    ::Date Void_Date = 0;
    std::string Void_Reason;
    std::uint8_t EOR = InvoiceTokens::End;

    static void Init(Invoice_Rec& rec) { rec = Invoice_Rec{}; }
    bool operator==(const Invoice_Rec&) const = default;
};

// An invoice's lines are kept as records of their own, with their account code, text, amount and
// tax.
struct Invoice_Line_Rec {
    std::uint8_t Record_Type = InvoiceLineTokens::Begin;
    ::LRN LRN = 0;
    ShortStr<20> Account_Code;
    std::string Description;
    ::Money Amount = 0;
    ::Money Tax = 0;
    std::uint8_t EOR = InvoiceLineTokens::End;

    static void Init(Invoice_Line_Rec& rec) { rec = Invoice_Line_Rec{}; }
    bool operator==(const Invoice_Line_Rec&) const = default;
};

struct Payment_Rec {
    std::uint8_t Record_Type = PaymentTokens::Begin;
    ::LRN LRN = 0;
    ::Date Date = 0;
    ::LRN Supplier_LRN = 0;
    ::Money Amount = 0;
    ::LRN Payment_Method_LRN = 0;
    ShortStr<20> Reference;
    ::LRN Bank_Account = 0;
    ::Date Void_Date = 0;
    std::string Notes;
    std::string Void_Reason;
    std::uint8_t EOR = PaymentTokens::End;

    static void Init(Payment_Rec& rec) { rec = Payment_Rec{}; }
    bool operator==(const Payment_Rec&) const = default;
};

struct Payment_Method_Rec {
    std::uint8_t Record_Type = PaymentMethodTokens::Begin;
    ::LRN LRN = 0;
    ShortStr<60> Payment_Method;
    bool Allow_Edit = false;
    std::uint8_t EOR = PaymentMethodTokens::End;

    static void Init(Payment_Method_Rec& rec) { rec = Payment_Method_Rec{}; }
    bool operator==(const Payment_Method_Rec&) const = default;
};

struct Invoice_Payment_Link_Rec {
    std::uint8_t Record_Type = InvoicePaymentLinkTokens::Begin;
    ::LRN LRN = 0;
    ::LRN Supplier_LRN = 0;
    ::LRN Payment_LRN = 0;
    ::LRN Invoice_LRN = 0;
    bool Discount_Used = false;
    ::Money Amount = 0;
    std::uint8_t EOR = InvoicePaymentLinkTokens::End;

    static void Init(Invoice_Payment_Link_Rec& rec) { rec = Invoice_Payment_Link_Rec{}; }
    bool operator==(const Invoice_Payment_Link_Rec&) const = default;
};

struct Account_Rec {
    std::uint8_t Record_Type = AccountTokens::Begin;
    ::LRN LRN = 0;
    ShortStr<20> Account_Code;
    ShortStr<60> Account_Description;
    std::uint8_t GST_Class = 0;
    bool Posting_Allowed = false;
    bool Hide_In_Basic_Chart = false;
    std::uint8_t EOR = AccountTokens::End;

    static void Init(Account_Rec& rec) { rec = Account_Rec{}; }
    bool operator==(const Account_Rec&) const = default;
};

struct Bank_Account_Rec {
    std::uint8_t Record_Type = BankAccountTokens::Begin;
    ::LRN LRN = 0;
    // Held as text of up to twenty characters, not as a number.
    ShortStr<20> Bank_Account_Number;
    ShortStr<60> Bank_Account_Name;
    std::int32_t Last_Cheque_Number = 0;
    ::LRN Payment_Method_LRN = 0;
    // The end marker; a record whose EOR is not its End token raises before it is written.
    std::uint8_t EOR = BankAccountTokens::End;

    static void Init(Bank_Account_Rec& rec) { rec = Bank_Account_Rec{}; }
    bool operator==(const Bank_Account_Rec&) const = default;
};
