/*
 * Binds the invoice line record to the shared record codec: a table of its five fields in stored
 * order, each named like an InvoiceLineTokens token, feeds the generic check, read and write
 * routines; Description is its one AnsiString field.
 */
#include "codecs/CRilIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = InvoiceLineTokens;
using R = Invoice_Line_Rec;

// The fields in their stored order.
// clang-format off
constexpr auto Table = RecordTable<R, Tk>("CRILIO", "Invoice_Line_Rec",
    CODEC_FIELD(LongInt,     LRN),
    CODEC_FIELD(ShortString, Account_Code),
    CODEC_FIELD(AnsiString,  Description),
    CODEC_FIELD(Money,       Amount),
    CODEC_FIELD(Money,       Tax));
// clang-format on
} // namespace

bool IsAInvoice_Line_Rec(const Invoice_Line_Rec* rec) {
    return IsARecord<Table>(rec);
}

void Read_Invoice_Line_Rec(Invoice_Line_Rec& rec, TIOStream& stream) {
    ReadRecord<Table>(rec, stream);
}

void Write_Invoice_Line_Rec(const Invoice_Line_Rec& rec, TIOStream& stream) {
    WriteRecord<Table>(rec, stream);
}
