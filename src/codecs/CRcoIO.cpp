/*
 * Binds the company record to the shared record codec. The record holds the file version, the save
 * and backup counts, the LRN counts of each list, a message, and the company and practice details.
 * A table of its 35 fields in stored order, each named like a CompanyTokens token, is passed to
 * the generic check, read and write routines. The company record is not opened by a section token
 * of its own; its begin token serves as the section token.
 */
#include "codecs/CRcoIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = CompanyTokens;
using R = Company_Rec;

// The fields in their stored order.
// clang-format off
constexpr auto Table = RecordTable<R, Tk>("CRCOIO", "Company_Rec",
    CODEC_FIELD(ShortString, GUID),
    CODEC_FIELD(LongInt,     File_Version),
    CODEC_FIELD(Byte,        Country),
    CODEC_FIELD(Boolean,     Setup_Completed),
    CODEC_FIELD(LongInt,     File_Save_Count),
    CODEC_FIELD(LongInt,     File_Backup_Count),
    CODEC_FIELD(LongInt,     Supplier_LRN_Count),
    CODEC_FIELD(LongInt,     Invoice_LRN_Count),
    CODEC_FIELD(LongInt,     Payment_LRN_Count),
    CODEC_FIELD(LongInt,     Bank_Account_LRN_Count),
    CODEC_FIELD(LongInt,     Payment_Method_LRN_Count),
    CODEC_FIELD(LongInt,     Last_Payment_Ref),
    CODEC_FIELD(AnsiString,  Message),
    CODEC_FIELD(ShortString, Company_Name),
    CODEC_FIELD(ShortString, Address_L1),
    CODEC_FIELD(ShortString, Address_L2),
    CODEC_FIELD(ShortString, Address_L3),
    CODEC_FIELD(ShortString, Address_L4),
    CODEC_FIELD(ShortString, Contact_Name),
    CODEC_FIELD(ShortString, Phone_No),
    CODEC_FIELD(ShortString, Fax_No),
    CODEC_FIELD(ShortString, EMail_Address),
    CODEC_FIELD(Boolean,     Use_Chart),
    CODEC_FIELD(Money,       DefaultTaxRate),
    CODEC_FIELD(ShortString, Practice_Name),
    CODEC_FIELD(ShortString, Practice_Address_L1),
    CODEC_FIELD(ShortString, Practice_Address_L2),
    CODEC_FIELD(ShortString, Practice_Address_L3),
    CODEC_FIELD(ShortString, Practice_Address_L4),
    CODEC_FIELD(ShortString, Practice_Contact_Name),
    CODEC_FIELD(ShortString, Practice_Phone_No),
    CODEC_FIELD(ShortString, Practice_Fax_No),
    CODEC_FIELD(ShortString, Practice_EMail_Address),
    CODEC_FIELD(ShortString, Practice_Website),
    CODEC_FIELD(Boolean,     Supplier_From_Practice));
// clang-format on
} // namespace

bool IsACompany_Rec(const Company_Rec* rec) {
    return IsARecord<Table>(rec);
}

// ParseCompanyBody calls this once it has read section token 20, which is also
// CompanyTokens::Begin. By that point the record's begin token has already been consumed from the
// stream.
void Read_Company_Rec(Company_Rec& rec, TIOStream& stream) {
    ReadRecord<Table>(rec, stream);
}

void Write_Company_Rec(const Company_Rec& rec, TIOStream& stream) {
    WriteRecord<Table>(rec, stream);
}
