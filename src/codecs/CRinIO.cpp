/*
 * Binds the invoice record to the shared record codec. The record covers its dates, amounts, tax,
 * discount, notes and void fields. A table of its fourteen fields in stored order, each named like
 * an InvoiceTokens token, feeds the generic check, read and write routines alike.
 */
#include "codecs/CRinIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = InvoiceTokens;
using R = Invoice_Rec;

// The fields in their stored order.
// clang-format off
constexpr auto Table = RecordTable<R, Tk>("CRINIO", "Invoice_Rec",
    CODEC_FIELD(LongInt,     LRN),
    CODEC_FIELD(Date,        Invoice_Date),
    CODEC_FIELD(Date,        Date_Entered),
    CODEC_FIELD(LongInt,     Supplier_LRN),
    CODEC_FIELD(ShortString, Reference),
    CODEC_FIELD(Boolean,     Net),
    CODEC_FIELD(Money,       Amount),
    CODEC_FIELD(Money,       Tax),
    CODEC_FIELD(Date,        Date_Due),
    CODEC_FIELD(Money,       Discount_Amount),
    CODEC_FIELD(Date,        Discount_Expiry_Date),
    CODEC_FIELD(AnsiString,  Notes),
    CODEC_FIELD(Date,        Void_Date),
    CODEC_FIELD(AnsiString,  Void_Reason));
// clang-format on
} // namespace

bool IsAInvoice_Rec(const Invoice_Rec* rec) {
    return IsARecord<Table>(rec);
}

void Read_Invoice_Rec(Invoice_Rec& rec, TIOStream& stream) {
    ReadRecord<Table>(rec, stream);
}

void Write_Invoice_Rec(const Invoice_Rec& rec, TIOStream& stream) {
    WriteRecord<Table>(rec, stream);
}
