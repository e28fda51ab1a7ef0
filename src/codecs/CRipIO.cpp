/*
 * Binds the invoice-payment link record to the shared record codec: a table of its six fields in
 * stored order (four LongInt fields, a Boolean and a Money amount), each named like an
 * InvoicePaymentLinkTokens token, feeds the generic check, read and write routines.
 */
#include "codecs/CRipIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = InvoicePaymentLinkTokens;
using R = Invoice_Payment_Link_Rec;

// The fields in their stored order.
// clang-format off
constexpr auto Table = RecordTable<R, Tk>("CRIPIO", "Invoice_Payment_Link_Rec",
    CODEC_FIELD(LongInt, LRN),
    CODEC_FIELD(LongInt, Supplier_LRN),
    CODEC_FIELD(LongInt, Payment_LRN),
    CODEC_FIELD(LongInt, Invoice_LRN),
    CODEC_FIELD(Boolean, Discount_Used),
    CODEC_FIELD(Money,   Amount));
// clang-format on
} // namespace

bool IsAInvoice_Payment_Link_Rec(const Invoice_Payment_Link_Rec* rec) {
    return IsARecord<Table>(rec);
}

void Read_Invoice_Payment_Link_Rec(Invoice_Payment_Link_Rec& rec, TIOStream& stream) {
    ReadRecord<Table>(rec, stream);
}

void Write_Invoice_Payment_Link_Rec(const Invoice_Payment_Link_Rec& rec, TIOStream& stream) {
    WriteRecord<Table>(rec, stream);
}
