/*
 * Checks every record codec, a Read_ and Write_ function pair per record kind, against byte images
 * assembled here by hand. A record is stored as its begin token, one tagged item per non-empty
 * field in token order, then its end token; readers start after the caller has taken the begin
 * token. One struct per kind bundles its tokens, error module, IsA, Read and Write entry points,
 * an independent field table and a Fill that gives each member a value derived from its token, and
 * a typed suite runs the shared checks over all nine kinds. Single-record cases, the constexpr
 * field-table checks and ShortStr follow.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StreamBytes.h"
#include "codecs/CRCodecUtils.h"
#include "codecs/CRTypes.h"
#include "codecs/CRacIO.h"
#include "codecs/CRbaIO.h"
#include "codecs/CRcoIO.h"
#include "codecs/CRilIO.h"
#include "codecs/CRinIO.h"
#include "codecs/CRipIO.h"
#include "codecs/CRpmIO.h"
#include "codecs/CRpyIO.h"
#include "codecs/CRsuIO.h"
#include "common/lib/DebugLog.h"

namespace {

// Returns the message of the Exception the action raised, or an empty string when it raised none;
// other exception types pass through.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// --- The stored form of every record kind, written out independently of the codecs -------

enum Kind : std::uint8_t {
    // Op codes as stored after each field's token, the same values the IOStream tests use.
    kByte = 1,
    kBoolean = 2,
    kLongInt = 3,
    kDate = 4,
    kMoney = 5,
    kShort = 7,
    kAnsi = 16
};

struct FieldDef {
    // Field token, unique within one record kind.
    std::uint8_t Token;
    Kind Op;
    int MaxLen; // texts of fixed length only
    // Field name as printed by the debug trace, which TraceNamesEachFieldWhenTheDebugLogIsOn looks
    // for.
    const char* Name;
};

// Every field gets a value of its own, derived from its token, so that a field read into or
// written from the wrong member shows up. Numbers are negative where the kind allows, to
// exercise the sign, and texts fill the field to its maximum length.
std::int32_t LongOf(int token) {
    // Token 23 gives -(23 * 65537 + 3) = -1507354; multiplying by 65537 puts the token into both
    // 16-bit halves, and even token 106 stays within 32 bits.
    return -(token * 65537 + 3);
}
std::int32_t DateOf(int token) {
    // Positive, distinct per token and never 0, which would be left out when written.
    return 146000 + token;
}
std::int64_t MoneyOf(int token) {
    // 64-bit arithmetic: token 106 gives -106000000753, far beyond 32 bits, so a money field cut
    // to four bytes shows.
    return -(token * 1000000007LL + 11);
}
std::uint8_t ByteOf(int token) {
    // Values 200 to 249, all above 127 so a signed byte would show; token 24 gives 224.
    return std::uint8_t(200 + token % 50);
}
std::string TextOf(int token, int length) {
    // Fills exactly length characters from 'a' + (token + i) % 26, so length must be at least 1
    // for the first byte; token 33 with length 8 gives 0xE9 then ijklmno.
    std::string text(std::size_t(length), ' ');
    for (int i = 0; i < length; ++i)
        text[std::size_t(i)] = char('a' + (token + i) % 26);
    text[0] = '\xE9'; // a Windows-1252 letter: text is stored as 8-bit bytes
    return text;
}
std::string NoteOf(int token) {
    // Always over 255 bytes, with a CR LF: token 34 gives "Note 34", CR LF, "second line " and 300
    // 'I', 321 bytes in all.
    return "Note " + std::to_string(token) + "\r\nsecond line " +
           std::string(300, char('A' + token % 26));
}

// Builds one field's stored item from the table alone: token, op code, then the payload the kind
// defines; a boolean has no payload, which stands for true.
Bytes ItemOf(const FieldDef& f) {
    Bytes b{f.Token, std::uint8_t(f.Op)};
    switch (f.Op) {
    case kByte:
        b.push_back(ByteOf(f.Token));
        break;
    case kBoolean:
        break;
    case kLongInt:
        AppendLE(b, LongOf(f.Token));
        break;
    case kDate:
        AppendLE(b, DateOf(f.Token));
        break;
    case kMoney:
        AppendLE(b, MoneyOf(f.Token));
        break;
    case kShort:
        // The length byte equals MaxLen because TextOf fills the whole width.
        b.push_back(std::uint8_t(f.MaxLen));
        Append(b, TextOf(f.Token, f.MaxLen));
        break;
    case kAnsi: {
        const std::string note = NoteOf(f.Token);
        // Ansistrings carry a four-byte little-endian length, not one byte.
        AppendLE(b, std::int32_t(note.size()));
        Append(b, note);
        break;
    }
    }
    return b;
}

// Shorthands for the Fill functions below.
#define L(token) LongOf(token)
#define D(token) DateOf(token)
#define M(token) MoneyOf(token)
#define S(token, n) TextOf(token, n)
#define A(token) NoteOf(token)

// Codec adapter for the typed tests: Module prefixes its error messages, Begin and End are the
// marker tokens, Last the highest field token, and Fields lists every field from End + 1 to Last.
struct CompanyCodec {
    using Rec = Company_Rec;
    static constexpr const char* Module = "CRCOIO";
    static constexpr const char* Name = "Company_Rec";
    // Fields run from token 22 to 56: 35 in all.
    static constexpr std::uint8_t Begin = 20, End = 21, Last = 56;
    static bool IsA(const Rec* r) { return IsACompany_Rec(r); }
    static void Read(Rec& r, TIOStream& s) { Read_Company_Rec(r, s); }
    static void Write(const Rec& r, TIOStream& s) { Write_Company_Rec(r, s); }
    // Written from the stored format independently of the codec's own table, so that a mismatch in
    // token, kind or width fails a test.
    static std::vector<FieldDef> Fields() {
        return {{22, kShort, 60, "GUID"},
                {23, kLongInt, 0, "File_Version"},
                {24, kByte, 0, "Country"},
                {25, kBoolean, 0, "Setup_Completed"},
                {26, kLongInt, 0, "File_Save_Count"},
                {27, kLongInt, 0, "File_Backup_Count"},
                {28, kLongInt, 0, "Supplier_LRN_Count"},
                {29, kLongInt, 0, "Invoice_LRN_Count"},
                {30, kLongInt, 0, "Payment_LRN_Count"},
                {31, kLongInt, 0, "Bank_Account_LRN_Count"},
                {32, kLongInt, 0, "Payment_Method_LRN_Count"},
                {33, kLongInt, 0, "Last_Payment_Ref"},
                {34, kAnsi, 0, "Message"},
                {35, kShort, 60, "Company_Name"},
                {36, kShort, 60, "Address_L1"},
                {37, kShort, 60, "Address_L2"},
                {38, kShort, 60, "Address_L3"},
                {39, kShort, 60, "Address_L4"},
                {40, kShort, 60, "Contact_Name"},
                {41, kShort, 60, "Phone_No"},
                {42, kShort, 60, "Fax_No"},
                {43, kShort, 60, "EMail_Address"},
                {44, kBoolean, 0, "Use_Chart"},
                {45, kMoney, 0, "DefaultTaxRate"},
                {46, kShort, 60, "Practice_Name"},
                {47, kShort, 60, "Practice_Address_L1"},
                {48, kShort, 60, "Practice_Address_L2"},
                {49, kShort, 60, "Practice_Address_L3"},
                {50, kShort, 60, "Practice_Address_L4"},
                {51, kShort, 60, "Practice_Contact_Name"},
                {52, kShort, 60, "Practice_Phone_No"},
                {53, kShort, 60, "Practice_Fax_No"},
                {54, kShort, 60, "Practice_EMail_Address"},
                {55, kShort, 60, "Practice_Website"},
                {56, kBoolean, 0, "Supplier_From_Practice"}};
    }
    // Sets each member to what ItemOf stores for its token, so FullRec and FullBytes describe the
    // same record; booleans are true so that they are written.
    static void Fill(Rec& r) {
        r.GUID = S(22, 60);
        r.File_Version = L(23);
        r.Country = ByteOf(24);
        r.Setup_Completed = true;
        r.File_Save_Count = L(26);
        r.File_Backup_Count = L(27);
        r.Supplier_LRN_Count = L(28);
        r.Invoice_LRN_Count = L(29);
        r.Payment_LRN_Count = L(30);
        r.Bank_Account_LRN_Count = L(31);
        r.Payment_Method_LRN_Count = L(32);
        r.Last_Payment_Ref = L(33);
        r.Message = A(34);
        r.Company_Name = S(35, 60);
        r.Address_L1 = S(36, 60);
        r.Address_L2 = S(37, 60);
        r.Address_L3 = S(38, 60);
        r.Address_L4 = S(39, 60);
        r.Contact_Name = S(40, 60);
        r.Phone_No = S(41, 60);
        r.Fax_No = S(42, 60);
        r.EMail_Address = S(43, 60);
        r.Use_Chart = true;
        r.DefaultTaxRate = M(45);
        r.Practice_Name = S(46, 60);
        r.Practice_Address_L1 = S(47, 60);
        r.Practice_Address_L2 = S(48, 60);
        r.Practice_Address_L3 = S(49, 60);
        r.Practice_Address_L4 = S(50, 60);
        r.Practice_Contact_Name = S(51, 60);
        r.Practice_Phone_No = S(52, 60);
        r.Practice_Fax_No = S(53, 60);
        r.Practice_EMail_Address = S(54, 60);
        r.Practice_Website = S(55, 60);
        r.Supplier_From_Practice = true;
    }
};

struct SupplierCodec {
    using Rec = Supplier_Rec;
    static constexpr const char* Module = "CRSUIO";
    static constexpr const char* Name = "Supplier_Rec";
    // Code is 8 wide and Default_Code 20, so not every text is 60.
    static constexpr std::uint8_t Begin = 30, End = 31, Last = 51;
    static bool IsA(const Rec* r) { return IsASupplier_Rec(r); }
    static void Read(Rec& r, TIOStream& s) { Read_Supplier_Rec(r, s); }
    static void Write(const Rec& r, TIOStream& s) { Write_Supplier_Rec(r, s); }
    static std::vector<FieldDef> Fields() {
        return {{32, kLongInt, 0, "LRN"},
                {33, kShort, 8, "Code"},
                {34, kShort, 60, "Name"},
                {35, kShort, 60, "Address_L1"},
                {36, kShort, 60, "Address_L2"},
                {37, kShort, 60, "Address_L3"},
                {38, kShort, 60, "Address_L4"},
                {39, kShort, 60, "Contact_Name"},
                {40, kShort, 60, "Phone_No"},
                {41, kShort, 60, "Fax_No"},
                {42, kShort, 60, "EMail_Address"},
                {43, kShort, 60, "Website"},
                {44, kLongInt, 0, "Pay_From_Account"},
                {45, kLongInt, 0, "Payment_Method_LRN"},
                {46, kAnsi, 0, "Notes"},
                {47, kShort, 20, "Default_Code"},
                {48, kDate, 0, "Tagged_As_Deleted"},
                {49, kBoolean, 0, "Invoice_Net"},
                {50, kMoney, 0, "DefaultTaxRate"},
                {51, kBoolean, 0, "UseSupplierTaxRate"}};
    }
    static void Fill(Rec& r) {
        r.LRN = L(32);
        r.Code = S(33, 8);
        r.Name = S(34, 60);
        r.Address_L1 = S(35, 60);
        r.Address_L2 = S(36, 60);
        r.Address_L3 = S(37, 60);
        r.Address_L4 = S(38, 60);
        r.Contact_Name = S(39, 60);
        r.Phone_No = S(40, 60);
        r.Fax_No = S(41, 60);
        r.EMail_Address = S(42, 60);
        r.Website = S(43, 60);
        r.Pay_From_Account = L(44);
        r.Payment_Method_LRN = L(45);
        r.Notes = A(46);
        r.Default_Code = S(47, 20);
        r.Tagged_As_Deleted = D(48);
        r.Invoice_Net = true;
        r.DefaultTaxRate = M(50);
        r.UseSupplierTaxRate = true;
    }
};

struct InvoiceCodec {
    using Rec = Invoice_Rec;
    static constexpr const char* Module = "CRINIO";
    static constexpr const char* Name = "Invoice_Rec";
    // Begin 40 and End 41 are also Company_Rec field tokens, and Invoice_Line_Rec's 50 and 51 are
    // Invoice_Rec fields: a token's meaning depends on the record being read.
    static constexpr std::uint8_t Begin = 40, End = 41, Last = 55;
    static bool IsA(const Rec* r) { return IsAInvoice_Rec(r); }
    static void Read(Rec& r, TIOStream& s) { Read_Invoice_Rec(r, s); }
    static void Write(const Rec& r, TIOStream& s) { Write_Invoice_Rec(r, s); }
    static std::vector<FieldDef> Fields() {
        return {{42, kLongInt, 0, "LRN"},
                {43, kDate, 0, "Invoice_Date"},
                {44, kDate, 0, "Date_Entered"},
                {45, kLongInt, 0, "Supplier_LRN"},
                {46, kShort, 12, "Reference"},
                {47, kBoolean, 0, "Net"},
                {48, kMoney, 0, "Amount"},
                {49, kMoney, 0, "Tax"},
                {50, kDate, 0, "Date_Due"},
                {51, kMoney, 0, "Discount_Amount"},
                {52, kDate, 0, "Discount_Expiry_Date"},
                {53, kAnsi, 0, "Notes"},
                {54, kDate, 0, "Void_Date"},
                {55, kAnsi, 0, "Void_Reason"}};
    }
    static void Fill(Rec& r) {
        r.LRN = L(42);
        r.Invoice_Date = D(43);
        r.Date_Entered = D(44);
        r.Supplier_LRN = L(45);
        r.Reference = S(46, 12);
        r.Net = true;
        r.Amount = M(48);
        r.Tax = M(49);
        r.Date_Due = D(50);
        r.Discount_Amount = M(51);
        r.Discount_Expiry_Date = D(52);
        r.Notes = A(53);
        r.Void_Date = D(54);
        r.Void_Reason = A(55);
    }
};

struct InvoiceLineCodec {
    using Rec = Invoice_Line_Rec;
    static constexpr const char* Module = "CRILIO";
    static constexpr const char* Name = "Invoice_Line_Rec";
    // Tokens 52 to 56: 56 lies past Invoice_Rec's last token, which
    // TokenOfALineTaxIsUnknownInAnInvoice uses.
    static constexpr std::uint8_t Begin = 50, End = 51, Last = 56;
    static bool IsA(const Rec* r) { return IsAInvoice_Line_Rec(r); }
    static void Read(Rec& r, TIOStream& s) { Read_Invoice_Line_Rec(r, s); }
    static void Write(const Rec& r, TIOStream& s) { Write_Invoice_Line_Rec(r, s); }
    static std::vector<FieldDef> Fields() {
        return {{52, kLongInt, 0, "LRN"},
                {53, kShort, 20, "Account_Code"},
                {54, kAnsi, 0, "Description"},
                {55, kMoney, 0, "Amount"},
                {56, kMoney, 0, "Tax"}};
    }
    static void Fill(Rec& r) {
        r.LRN = L(52);
        r.Account_Code = S(53, 20);
        r.Description = A(54);
        r.Amount = M(55);
        r.Tax = M(56);
    }
};

struct PaymentCodec {
    using Rec = Payment_Rec;
    static constexpr const char* Module = "CRPYIO";
    static constexpr const char* Name = "Payment_Rec";
    // Two ansistring fields, 70 and 71, which are also Payment_Method_Rec's begin and end tokens.
    static constexpr std::uint8_t Begin = 60, End = 61, Last = 71;
    static bool IsA(const Rec* r) { return IsAPayment_Rec(r); }
    static void Read(Rec& r, TIOStream& s) { Read_Payment_Rec(r, s); }
    static void Write(const Rec& r, TIOStream& s) { Write_Payment_Rec(r, s); }
    static std::vector<FieldDef> Fields() {
        return {{62, kLongInt, 0, "LRN"},
                {63, kDate, 0, "Date"},
                {64, kLongInt, 0, "Supplier_LRN"},
                {65, kMoney, 0, "Amount"},
                {66, kLongInt, 0, "Payment_Method_LRN"},
                {67, kShort, 20, "Reference"},
                {68, kLongInt, 0, "Bank_Account"},
                {69, kDate, 0, "Void_Date"},
                {70, kAnsi, 0, "Notes"},
                {71, kAnsi, 0, "Void_Reason"}};
    }
    static void Fill(Rec& r) {
        r.LRN = L(62);
        r.Date = D(63);
        r.Supplier_LRN = L(64);
        r.Amount = M(65);
        r.Payment_Method_LRN = L(66);
        r.Reference = S(67, 20);
        r.Bank_Account = L(68);
        r.Void_Date = D(69);
        r.Notes = A(70);
        r.Void_Reason = A(71);
    }
};

struct PaymentMethodCodec {
    using Rec = Payment_Method_Rec;
    static constexpr const char* Module = "CRPMIO";
    static constexpr const char* Name = "Payment_Method_Rec";
    static constexpr std::uint8_t Begin = 70, End = 71, Last = 74;
    static bool IsA(const Rec* r) { return IsAPayment_Method_Rec(r); }
    static void Read(Rec& r, TIOStream& s) { Read_Payment_Method_Rec(r, s); }
    static void Write(const Rec& r, TIOStream& s) { Write_Payment_Method_Rec(r, s); }
    static std::vector<FieldDef> Fields() {
        return {{72, kLongInt, 0, "LRN"},
                {73, kShort, 60, "Payment_Method"},
                {74, kBoolean, 0, "Allow_Edit"}};
    }
    static void Fill(Rec& r) {
        r.LRN = L(72);
        r.Payment_Method = S(73, 60);
        r.Allow_Edit = true;
    }
};

struct InvoicePaymentLinkCodec {
    using Rec = Invoice_Payment_Link_Rec;
    static constexpr const char* Module = "CRIPIO";
    static constexpr const char* Name = "Invoice_Payment_Link_Rec";
    // Four longint links, then a boolean and a money field, tokens 82 to 87.
    static constexpr std::uint8_t Begin = 80, End = 81, Last = 87;
    static bool IsA(const Rec* r) { return IsAInvoice_Payment_Link_Rec(r); }
    static void Read(Rec& r, TIOStream& s) { Read_Invoice_Payment_Link_Rec(r, s); }
    static void Write(const Rec& r, TIOStream& s) { Write_Invoice_Payment_Link_Rec(r, s); }
    static std::vector<FieldDef> Fields() {
        return {{82, kLongInt, 0, "LRN"},           {83, kLongInt, 0, "Supplier_LRN"},
                {84, kLongInt, 0, "Payment_LRN"},   {85, kLongInt, 0, "Invoice_LRN"},
                {86, kBoolean, 0, "Discount_Used"}, {87, kMoney, 0, "Amount"}};
    }
    static void Fill(Rec& r) {
        r.LRN = L(82);
        r.Supplier_LRN = L(83);
        r.Payment_LRN = L(84);
        r.Invoice_LRN = L(85);
        r.Discount_Used = true;
        r.Amount = M(87);
    }
};

struct AccountCodec {
    using Rec = Account_Rec;
    static constexpr const char* Module = "CRACIO";
    static constexpr const char* Name = "Account_Rec";
    // GST_Class and Company_Rec's Country are the only byte fields in these tables.
    static constexpr std::uint8_t Begin = 90, End = 91, Last = 97;
    static bool IsA(const Rec* r) { return IsAAccount_Rec(r); }
    static void Read(Rec& r, TIOStream& s) { Read_Account_Rec(r, s); }
    static void Write(const Rec& r, TIOStream& s) { Write_Account_Rec(r, s); }
    static std::vector<FieldDef> Fields() {
        return {{92, kLongInt, 0, "LRN"},
                {93, kShort, 20, "Account_Code"},
                {94, kShort, 60, "Account_Description"},
                {95, kByte, 0, "GST_Class"},
                {96, kBoolean, 0, "Posting_Allowed"},
                {97, kBoolean, 0, "Hide_In_Basic_Chart"}};
    }
    static void Fill(Rec& r) {
        r.LRN = L(92);
        r.Account_Code = S(93, 20);
        r.Account_Description = S(94, 60);
        r.GST_Class = ByteOf(95);
        r.Posting_Allowed = true;
        r.Hide_In_Basic_Chart = true;
    }
};

struct BankAccountCodec {
    using Rec = Bank_Account_Rec;
    static constexpr const char* Module = "CRBAIO";
    static constexpr const char* Name = "Bank_Account_Rec";
    // Tokens 100 to 106 are the highest in these tables, still within one byte.
    static constexpr std::uint8_t Begin = 100, End = 101, Last = 106;
    static bool IsA(const Rec* r) { return IsABank_Account_Rec(r); }
    static void Read(Rec& r, TIOStream& s) { Read_Bank_Account_Rec(r, s); }
    static void Write(const Rec& r, TIOStream& s) { Write_Bank_Account_Rec(r, s); }
    static std::vector<FieldDef> Fields() {
        return {{102, kLongInt, 0, "LRN"},
                {103, kShort, 20, "Bank_Account_Number"},
                {104, kShort, 60, "Bank_Account_Name"},
                {105, kLongInt, 0, "Last_Cheque_Number"},
                {106, kLongInt, 0, "Payment_Method_LRN"}};
    }
    static void Fill(Rec& r) {
        r.LRN = L(102);
        r.Bank_Account_Number = S(103, 20);
        r.Bank_Account_Name = S(104, 60);
        r.Last_Cheque_Number = L(105);
        r.Payment_Method_LRN = L(106);
    }
};

#undef L
#undef D
#undef M
#undef S
#undef A

// --- Tests run for every record kind ------------------------------------------------------

template <class Codec> class RecordCodec : public ::testing::Test {
protected:
    using Rec = typename Codec::Rec;

    // The record with every field set, in its stored form: begin, fields in order, end.
    static Bytes FullBytes() {
        // Starts with the begin token even though ReadFrom takes it off again before the codec
        // reads.
        Bytes b{Codec::Begin};
        for (const auto& f : Codec::Fields()) {
            const Bytes item = ItemOf(f);
            b.insert(b.end(), item.begin(), item.end());
        }
        b.push_back(Codec::End);
        return b;
    }
    // The same record in memory, built by the codec's Fill.
    static Rec FullRec() {
        Rec r;
        Codec::Fill(r);
        return r;
    }
    // Reads as the data file does: the caller has already taken the begin token.
    static Rec ReadFrom(const Bytes& bytes, Rec start = Rec{}) {
        TIOStream s;
        LoadBytes(s, bytes);
        EXPECT_EQ(s.ReadToken(), Codec::Begin);
        // start is taken by value, so a test can pass a filled record and see what reading leaves
        // in it.
        Codec::Read(start, s);
        EXPECT_EQ(s.Position(), s.Size()) << "the end token is the last byte read";
        return start;
    }
    // Codec errors read "<Module> Error: <what>", e.g. "CRSUIO Error: Unknown token 0 in
    // Read_Supplier_Rec".
    static std::string Expected(const std::string& what) {
        return std::string(Codec::Module) + " Error: " + what;
    }
};

using AllCodecs =
    ::testing::Types<CompanyCodec, SupplierCodec, InvoiceCodec, InvoiceLineCodec, PaymentCodec,
                     PaymentMethodCodec, InvoicePaymentLinkCodec, AccountCodec, BankAccountCodec>;
// Each TYPED_TEST below runs once per codec, with TypeParam the codec struct.
TYPED_TEST_SUITE(RecordCodec, AllCodecs);

TYPED_TEST(RecordCodec, FieldsCoverEveryTokenUpToTheHighest) {
    // Guards the tables above: every token between the end token and the highest is a field.
    std::uint8_t next = TypeParam::End + 1;
    for (const auto& f : TypeParam::Fields())
        EXPECT_EQ(f.Token, next++) << f.Name;
    // After the loop next is one past the last field's token, which must be Last.
    EXPECT_EQ(next - 1, TypeParam::Last);
}

TYPED_TEST(RecordCodec, FreshRecordIsAllZeroAndWrittenAsItsMarkersAlone) {
    using Rec = typename TypeParam::Rec;
    Rec fresh;
    // A default record carries its own Begin and End in Record_Type and EOR, which IsA checks.
    EXPECT_EQ(fresh.Record_Type, TypeParam::Begin);
    EXPECT_EQ(fresh.EOR, TypeParam::End);
    EXPECT_TRUE(TypeParam::IsA(&fresh));

    TIOStream s;
    TypeParam::Write(fresh, s);
    // A fresh record writes only its two markers, since every field holds its empty value.
    EXPECT_EQ(BytesOf(s), (Bytes{TypeParam::Begin, TypeParam::End}));

    // Reading a record without fields resets one that held values.
    EXPECT_EQ(this->ReadFrom({TypeParam::Begin, TypeParam::End}, this->FullRec()), fresh);

    Rec filled = this->FullRec();
    // Init on a filled record yields the same state as default construction.
    Rec::Init(filled);
    EXPECT_EQ(filled, fresh);
}

TYPED_TEST(RecordCodec, EveryFieldIsWrittenInOrderWithItsKind) {
    TIOStream s;
    TypeParam::Write(this->FullRec(), s);
    // The writer must emit exactly the hand-built image: every field, in token order, with its
    // kind.
    EXPECT_EQ(BytesOf(s), this->FullBytes());
}

TYPED_TEST(RecordCodec, EveryFieldIsReadIntoItsMember) {
    EXPECT_EQ(this->ReadFrom(this->FullBytes()), this->FullRec());
}

TYPED_TEST(RecordCodec, StoredTextsLongerThanTheFieldKeepTheFieldsLength) {
    // Each fixed-length text stored one or many characters too long (61 for a 60-character
    // field, up to 255) reads as its first characters.
    for (int extra : {1, 255}) {
        SCOPED_TRACE(extra);
        Bytes b{TypeParam::Begin};
        for (const auto& f : TypeParam::Fields()) {
            Bytes item = ItemOf(f);
            if (f.Op == kShort) {
                // Capped at 255 because the length is one byte: a 60-wide field stores 61 with
                // extra 1 and 255 with extra 255, an 8-wide field 9 or 255.
                const int stored = std::min(f.MaxLen + extra, 255);
                // item[2] is the length byte after token and op code; the extra characters are
                // 'z', which reading must drop.
                item[2] = std::uint8_t(stored);
                item.insert(item.end(), std::size_t(stored - f.MaxLen), 'z');
            }
            b.insert(b.end(), item.begin(), item.end());
        }
        b.push_back(TypeParam::End);
        EXPECT_EQ(this->ReadFrom(b), this->FullRec());
    }
}

TYPED_TEST(RecordCodec, FieldsAreReadInAnyOrderAndTheLastOccurrenceWins) {
    const auto fields = TypeParam::Fields();
    Bytes b{TypeParam::Begin};
    // Each field first with the value of another field of the same kind, then reversed with
    // its own value.
    for (const auto& f : fields) {
        FieldDef other = f;
        // Picks another field of the same kind and width, so the first pass stores a value that
        // fits the member but is wrong; a field with no such twin keeps its own value.
        for (const auto& g : fields)
            if (g.Op == f.Op && g.MaxLen == f.MaxLen && g.Token != f.Token) other = g;
        Bytes item = ItemOf(other);
        // Re-tags the borrowed item with this field's token.
        item[0] = f.Token;
        b.insert(b.end(), item.begin(), item.end());
    }
    // The second pass, in reverse token order, gives each field its own value, which must win over
    // the first.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        const Bytes item = ItemOf(*it);
        b.insert(b.end(), item.begin(), item.end());
    }
    b.push_back(TypeParam::End);
    EXPECT_EQ(this->ReadFrom(b), this->FullRec());
}

TYPED_TEST(RecordCodec, RepeatedBeginTokenIsIgnored) {
    Bytes b = this->FullBytes();
    const auto first = ItemOf(TypeParam::Fields().front());
    // Inserted at the later spot first, after the first field, so that the index for the earlier
    // spot is not shifted.
    b.insert(b.begin() + 1 + std::ptrdiff_t(first.size()), TypeParam::Begin);
    b.insert(b.begin() + 1, TypeParam::Begin);
    EXPECT_EQ(this->ReadFrom(b), this->FullRec());
}

TYPED_TEST(RecordCodec, TraceNamesEachFieldWhenTheDebugLogIsOn) {
    // The trace is written to stderr only while this global is on; it is switched off right after
    // the capture so later tests run without it.
    GDebugLogOn = true;
    ::testing::internal::CaptureStderr();
    this->ReadFrom(this->FullBytes());
    const std::string log = ::testing::internal::GetCapturedStderr();
    GDebugLogOn = false;

    // Each line is searched from the end of the previous match, so the fields must be traced in
    // table order, e.g. "Reading (22) GUID" before "Reading (23) File_Version" for Company_Rec.
    std::size_t from = 0;
    for (const auto& f : TypeParam::Fields()) {
        const std::string line = "Reading (" + std::to_string(f.Token) + ") " + f.Name;
        const std::size_t at = log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line;
        from = at + line.size();
    }

    ::testing::internal::CaptureStderr();
    this->ReadFrom(this->FullBytes());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no trace while the log is off";
}

TYPED_TEST(RecordCodec, TokensOutsideTheRecordRaiseUnknownToken) {
    const std::string readName = std::string("Read_") + TypeParam::Name;
    // Begin - 1 and Last + 1 are the nearest tokens outside the record's range, tried beside 0 and
    // the two highest byte values.
    for (int token : {0, TypeParam::Begin - 1, TypeParam::Last + 1, 254, 255}) {
        SCOPED_TRACE(token);
        TIOStream s;
        const Bytes first = ItemOf(TypeParam::Fields().front());
        // The first field, the bad token, then End: reading must stop at the bad token.
        Bytes b = first;
        b.push_back(std::uint8_t(token));
        b.push_back(TypeParam::End);
        LoadBytes(s, b);
        typename TypeParam::Rec rec;
        EXPECT_EQ(MessageOf([&] { TypeParam::Read(rec, s); }),
                  this->Expected("Unknown token " + std::to_string(token) + " in " + readName));
        // The record stays as far as it was read.
        typename TypeParam::Rec partial = this->ReadFrom([&] {
            Bytes c{TypeParam::Begin};
            c.insert(c.end(), first.begin(), first.end());
            c.push_back(TypeParam::End);
            return c;
        }());
        // A failed read keeps the fields read before the bad token, matching a record that read
        // only the first field.
        EXPECT_EQ(rec, partial);
    }
}

TYPED_TEST(RecordCodec, WrongOpCodeForAFieldRaises) {
    for (const auto& f : TypeParam::Fields()) {
        SCOPED_TRACE(f.Name);
        Bytes item = ItemOf(f);
        // Any other kind's op code: the stored op code never chooses the kind.
        const std::uint8_t wrong = f.Op == kLongInt ? kDate : kLongInt;
        item[1] = wrong;
        item.push_back(TypeParam::End);
        TIOStream s;
        LoadBytes(s, item);
        // A default record is enough: the read fails at the first field's op code.
        typename TypeParam::Rec rec;
        EXPECT_THAT(MessageOf([&] { TypeParam::Read(rec, s); }),
                    ::testing::EndsWith(" Error: Unexpected op code " + std::to_string(wrong)));
    }
}

TYPED_TEST(RecordCodec, TruncatedRecordsRaise) {
    const Bytes full = this->FullBytes();
    // Every cut before the end token, after the caller has taken the begin token.
    for (std::size_t cut = 1; cut < full.size(); ++cut) {
        TIOStream s;
        // Drops the begin token and everything from cut on: cut 1 leaves an empty stream, the
        // largest cut leaves all but the end token.
        LoadBytes(s, Bytes(full.begin() + 1, full.begin() + std::ptrdiff_t(cut)));
        typename TypeParam::Rec rec;
        // Every cut must raise, whether it falls inside a token, an op code, a payload or just
        // before the end token.
        EXPECT_THROW(TypeParam::Read(rec, s), Exception) << "cut at " << cut;
    }
}

TYPED_TEST(RecordCodec, MarkerChecksRaiseInOrder) {
    const std::string isA = std::string("IsA") + TypeParam::Name;
    using Rec = typename TypeParam::Rec;
    // IsA checks the pointer first, then Record_Type, then EOR, so a record with both markers
    // wrong reports the type.
    EXPECT_EQ(MessageOf([] { TypeParam::IsA(nullptr); }),
              this->Expected("Pointer is NIL in " + isA));

    Rec badBegin = this->FullRec();
    badBegin.Record_Type = TypeParam::End;
    Rec badEnd = this->FullRec();
    badEnd.EOR = TypeParam::Begin;
    Rec badBoth = this->FullRec();
    badBoth.Record_Type = 0;
    badBoth.EOR = 0;
    const std::vector<std::pair<const Rec*, std::string>> cases = {
        {&badBegin, "Type is invalid in " + isA},
        {&badEnd, "EOR is missing in " + isA},
        {&badBoth, "Type is invalid in " + isA},
    };
    for (const auto& c : cases) {
        const Rec* rec = c.first;
        const std::string& message = c.second;
        SCOPED_TRACE(message);
        // Each damaged record gets the same message from IsA and from Write.
        EXPECT_EQ(MessageOf([&] { TypeParam::IsA(rec); }), this->Expected(message));
        // A damaged record is never written.
        TIOStream s;
        EXPECT_EQ(MessageOf([&] { TypeParam::Write(*rec, s); }), this->Expected(message));
        // The marker check comes before any byte is written, so the stream stays empty.
        EXPECT_EQ(s.Size(), 0);
    }
}

// --- Cases of particular records -----------------------------------------------------------

TEST(SupplierCodec, OnlyLrnAndCodeAreStoredExactly) {
    Supplier_Rec rec;
    rec.LRN = 7;
    rec.Code = "AB";
    TIOStream s;
    Write_Supplier_Rec(rec, s);
    // Only the non-zero members appear between markers 30 and 31: LRN 7 as 32, 3, 07 00 00 00, and
    // Code as 33, 7, length 2, 'AB'.
    EXPECT_EQ(BytesOf(s), (Bytes{30, 32, 3, 7, 0, 0, 0, 33, 7, 2, 'A', 'B', 31}));
}

TEST(InvoiceCodec, CreditNoteAmountIsWrittenAndNoVoidDate) {
    Invoice_Rec rec;
    rec.LRN = 1;
    rec.Amount = -500;
    // A negative amount is non-zero and written; a Void_Date of 0 is left out.
    rec.Void_Date = 0;
    TIOStream s;
    Write_Invoice_Rec(rec, s);
    Bytes expected{40, 42, 3, 1, 0, 0, 0, 48, 5};
    AppendLE<std::int64_t>(expected, -500);
    expected.push_back(41);
    EXPECT_EQ(BytesOf(s), expected);
}

TEST(InvoiceCodec, TokenOfALineTaxIsUnknownInAnInvoice) {
    // Token 56 is Invoice_Line_Rec's Tax but past Invoice_Rec's last token 55: the same money item
    // of 9 fails in an invoice and reads in a line.
    const Bytes taxItem{56, 5, 9, 0, 0, 0, 0, 0, 0, 0};
    {
        Bytes b = taxItem;
        b.push_back(41);
        TIOStream s;
        LoadBytes(s, b);
        Invoice_Rec rec;
        EXPECT_EQ(MessageOf([&] { Read_Invoice_Rec(rec, s); }),
                  "CRINIO Error: Unknown token 56 in Read_Invoice_Rec");
    }
    {
        Bytes b = taxItem;
        b.push_back(51);
        TIOStream s;
        LoadBytes(s, b);
        Invoice_Line_Rec line;
        Read_Invoice_Line_Rec(line, s);
        EXPECT_EQ(line.Tax, 9);
    }
}

TEST(SupplierCodec, ReadingEndsAtTheEndToken) {
    // Bytes after the end token belong to whoever reads next.
    TIOStream s;
    // LRN 5, then end token 31; the 30 and 99 after it stay unread.
    LoadBytes(s, {32, 3, 5, 0, 0, 0, 31, 30, 99});
    Supplier_Rec rec;
    Read_Supplier_Rec(rec, s);
    EXPECT_EQ(rec.LRN, 5);
    EXPECT_EQ(s.ReadToken(), 30);
}

TEST(SupplierCodec, MissingEndTokenRaisesAtTheEndOfData) {
    TIOStream s;
    LoadBytes(s, {32, 3, 5, 0, 0, 0});
    Supplier_Rec rec;
    // With no end token, the error comes from ReadToken looking for the next token, and the LRN
    // already read stays set.
    EXPECT_EQ(MessageOf([&] { Read_Supplier_Rec(rec, s); }),
              "IOStream ReadToken Error: Unexpected end of data");
    EXPECT_EQ(rec.LRN, 5);
}

TEST(AccountCodec, NewAccountRecIsFresh) {
    // The test owns the returned record and deletes it.
    Account_Rec* rec = New_Account_Rec();
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(IsAAccount_Rec(rec));
    EXPECT_EQ(*rec, Account_Rec{});
    EXPECT_TRUE(rec->Account_Code.Empty());
    EXPECT_EQ(rec->GST_Class, 0);
    delete rec;
}

// --- The field table's own checks ----------------------------------------------------------

// A record kind of two fields, for tables the codecs must refuse.
struct ProbeTokens {
    // Field tokens 12 and 13 follow End 11 directly, so Last is 13.
    static constexpr std::uint8_t Begin = 10, End = 11, Count = 12, Code = 13, Last = 13;
};
// Shaped like the real records: markers defaulting to the begin and end tokens, a static Init, a
// longint member and a 4-wide text.
struct Probe_Rec {
    std::uint8_t Record_Type = ProbeTokens::Begin;
    std::int32_t Count = 0;
    ShortStr<4> Code;
    std::uint8_t EOR = ProbeTokens::End;
    static void Init(Probe_Rec& rec) { rec = Probe_Rec{}; }
};

constexpr auto CountRow =
    Field<TFieldKind::LongInt>(ProbeTokens::Count, &Probe_Rec::Count, "Count");
constexpr auto CodeRow =
    Field<TFieldKind::ShortString>(ProbeTokens::Code, &Probe_Rec::Code, "Code");
// Token 14 lies past Last 13, for the table that runs too far.
constexpr auto ExtraRow = Field<TFieldKind::LongInt>(14, &Probe_Rec::Count, "Extra");

// Builds a Probe_Rec table under module PROBE from the rows given, in the order given.
template <class... Rows> constexpr auto ProbeTable(Rows... rows) {
    return RecordTable<Probe_Rec, ProbeTokens>("PROBE", "Probe_Rec", rows...);
}
// Only InOrder holds tokens 12 and 13 once each in order; the others swap, drop, repeat or add a
// row.
constexpr auto InOrder = ProbeTable(CountRow, CodeRow);
constexpr auto Swapped = ProbeTable(CodeRow, CountRow);
constexpr auto FirstMissing = ProbeTable(CodeRow);
constexpr auto LastMissing = ProbeTable(CountRow);
constexpr auto Repeated = ProbeTable(CountRow, CountRow, CodeRow);
constexpr auto PastLast = ProbeTable(CountRow, CodeRow, ExtraRow);

TEST(FieldTable, RowsMustHoldEveryTokenFromTheEndTokenToTheLastInOrder) {
    // The readers find a row by its token's distance from the end token and refuse to build
    // from any other table.
    EXPECT_TRUE(FieldTokensRunInOrder<InOrder>());
    EXPECT_FALSE(FieldTokensRunInOrder<Swapped>());
    EXPECT_FALSE(FieldTokensRunInOrder<FirstMissing>());
    EXPECT_FALSE(FieldTokensRunInOrder<LastMissing>());
    EXPECT_FALSE(FieldTokensRunInOrder<Repeated>());
    EXPECT_FALSE(FieldTokensRunInOrder<PastLast>());
}

TEST(FieldTable, AKindTakesOnlyTheMemberTypeItsWidthFits) {
    // The cases pair each kind with a member of its own width and type, then with wider, narrower
    // or mismatched ones, which are refused.
    EXPECT_TRUE((FitsKind<TFieldKind::LongInt, std::int32_t>));
    EXPECT_TRUE((FitsKind<TFieldKind::Date, std::int32_t>));
    EXPECT_TRUE((FitsKind<TFieldKind::ShortString, ShortStr<4>>));
    EXPECT_FALSE((FitsKind<TFieldKind::Money, std::int32_t>));
    EXPECT_FALSE((FitsKind<TFieldKind::LongInt, std::int64_t>));
    EXPECT_FALSE((FitsKind<TFieldKind::Date, std::uint8_t>));
    EXPECT_FALSE((FitsKind<TFieldKind::Byte, bool>));
    EXPECT_FALSE((FitsKind<TFieldKind::Boolean, std::uint8_t>));
    EXPECT_FALSE((FitsKind<TFieldKind::ShortString, std::string>));
    EXPECT_FALSE((FitsKind<TFieldKind::AnsiString, ShortStr<4>>));
}

// --- The fixed-length text type ------------------------------------------------------------

TEST(ShortStr, AssignCutsAndComparesByText) {
    ShortStr<8> code;
    EXPECT_TRUE(code.Empty());
    // ShortStr<8> keeps at most 8 characters, so assigning 10 keeps ABCDEFGH and length 8.
    code.Assign("ABCDEFGHIJ");
    EXPECT_EQ(code.View(), "ABCDEFGH");
    EXPECT_EQ(code.Length(), 8);
    // A shorter assignment sets the length to 2; characters left from the earlier text beyond it
    // are ignored.
    code = "AB";
    EXPECT_EQ(code.Str(), "AB");
    EXPECT_FALSE(code.Empty());

    // Left-over characters after the length do not count.
    ShortStr<60> name;
    name = "AB";
    // Different widths compare equal when their texts match.
    EXPECT_TRUE(code == name);
    EXPECT_TRUE(code == std::string("AB"));
    EXPECT_TRUE(code < std::string_view("AC"));
    EXPECT_TRUE(code > std::string_view("A"));
    // The trailing space makes the texts differ: no padding is trimmed.
    EXPECT_TRUE(code != std::string_view("AB "));
    // Windows-1252 bytes compare as unsigned, after plain ASCII.
    name = "\xE9";
    // 0xE9 is 233 as unsigned, above 'A' at 65; compared as signed char it would be negative and
    // sort first.
    EXPECT_TRUE(code < name);
    code.Clear();
    EXPECT_EQ(code.View(), "");
}

} // namespace
