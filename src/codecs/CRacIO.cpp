/*
 * Binds the chart-of-accounts record to the shared record codec: one table of its six fields in
 * stored order, each named like an AccountTokens token, drives the check, read and write functions
 * alike.
 */
#include "codecs/CRacIO.h"

#include <new>

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = AccountTokens;
using R = Account_Rec;

// The fields in their stored order.
// clang-format off
constexpr auto Table = RecordTable<R, Tk>("CRACIO", "Account_Rec",
    CODEC_FIELD(LongInt,     LRN),
    CODEC_FIELD(ShortString, Account_Code),
    CODEC_FIELD(ShortString, Account_Description),
    CODEC_FIELD(Byte,        GST_Class),
    CODEC_FIELD(Boolean,     Posting_Allowed),
    CODEC_FIELD(Boolean,     Hide_In_Basic_Chart));
// clang-format on
} // namespace

bool IsAAccount_Rec(const Account_Rec* rec) {
    return IsARecord<Table>(rec);
}

void Read_Account_Rec(Account_Rec& rec, TIOStream& stream) {
    ReadRecord<Table>(rec, stream);
}

void Write_Account_Rec(const Account_Rec& rec, TIOStream& stream) {
    WriteRecord<Table>(rec, stream);
}

Account_Rec* New_Account_Rec() {
    // The nothrow form returns null rather than throwing, so running out of memory surfaces as
    // this module's own Exception; the empty parentheses value-initialize every field.
    Account_Rec* rec = new (std::nothrow) Account_Rec();
    if (rec == nullptr) throw Exception("CRACIO Error: Out of memory in New_Account_Rec");
    return rec;
}
