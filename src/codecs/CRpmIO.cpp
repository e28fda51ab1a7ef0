/*
 * Binds the payment method record to the shared record codec: a table of its three fields in
 * stored order, each named like a PaymentMethodTokens token, feeds the generic check, read and
 * write routines.
 */
#include "codecs/CRpmIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = PaymentMethodTokens;
using R = Payment_Method_Rec;

// The fields in their stored order.
// clang-format off
constexpr auto Table = RecordTable<R, Tk>("CRPMIO", "Payment_Method_Rec",
    CODEC_FIELD(LongInt,     LRN),
    CODEC_FIELD(ShortString, Payment_Method),
    CODEC_FIELD(Boolean,     Allow_Edit));
// clang-format on
} // namespace

bool IsAPayment_Method_Rec(const Payment_Method_Rec* rec) {
    return IsARecord<Table>(rec);
}

void Read_Payment_Method_Rec(Payment_Method_Rec& rec, TIOStream& stream) {
    ReadRecord<Table>(rec, stream);
}

void Write_Payment_Method_Rec(const Payment_Method_Rec& rec, TIOStream& stream) {
    WriteRecord<Table>(rec, stream);
}
