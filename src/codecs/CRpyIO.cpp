/*
 * Binds the payment record to the shared record codec: a table of its ten fields in stored order,
 * each named like a PaymentTokens token, feeds the generic check, read and write routines. Its
 * Notes and Void_Reason tokens share the values 70 and 71 with the payment method begin and end
 * tokens.
 */
#include "codecs/CRpyIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = PaymentTokens;
using R = Payment_Rec;

// The fields in their stored order.
// clang-format off
constexpr auto Table = RecordTable<R, Tk>("CRPYIO", "Payment_Rec",
    CODEC_FIELD(LongInt,     LRN),
    CODEC_FIELD(Date,        Date),
    CODEC_FIELD(LongInt,     Supplier_LRN),
    CODEC_FIELD(Money,       Amount),
    CODEC_FIELD(LongInt,     Payment_Method_LRN),
    CODEC_FIELD(ShortString, Reference),
    CODEC_FIELD(LongInt,     Bank_Account),
    CODEC_FIELD(Date,        Void_Date),
    CODEC_FIELD(AnsiString,  Notes),
    CODEC_FIELD(AnsiString,  Void_Reason));
// clang-format on
} // namespace

bool IsAPayment_Rec(const Payment_Rec* rec) {
    return IsARecord<Table>(rec);
}

void Read_Payment_Rec(Payment_Rec& rec, TIOStream& stream) {
    ReadRecord<Table>(rec, stream);
}

void Write_Payment_Rec(const Payment_Rec& rec, TIOStream& stream) {
    WriteRecord<Table>(rec, stream);
}
