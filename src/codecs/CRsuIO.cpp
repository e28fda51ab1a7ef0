/*
 * Binds the supplier record to the shared record codec. The record covers its contact and address
 * details, payment defaults, notes and tax settings. A table of its twenty fields in stored order,
 * each named like a SupplierTokens token, feeds the generic check, read and write routines.
 */
#include "codecs/CRsuIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = SupplierTokens;
using R = Supplier_Rec;

// The fields in their stored order.
// clang-format off
constexpr auto Table = RecordTable<R, Tk>("CRSUIO", "Supplier_Rec",
    CODEC_FIELD(LongInt,     LRN),
    CODEC_FIELD(ShortString, Code),
    CODEC_FIELD(ShortString, Name),
    CODEC_FIELD(ShortString, Address_L1),
    CODEC_FIELD(ShortString, Address_L2),
    CODEC_FIELD(ShortString, Address_L3),
    CODEC_FIELD(ShortString, Address_L4),
    CODEC_FIELD(ShortString, Contact_Name),
    CODEC_FIELD(ShortString, Phone_No),
    CODEC_FIELD(ShortString, Fax_No),
    CODEC_FIELD(ShortString, EMail_Address),
    CODEC_FIELD(ShortString, Website),
    CODEC_FIELD(LongInt,     Pay_From_Account),
    CODEC_FIELD(LongInt,     Payment_Method_LRN),
    CODEC_FIELD(AnsiString,  Notes),
    CODEC_FIELD(ShortString, Default_Code),
    CODEC_FIELD(Date,        Tagged_As_Deleted),
    CODEC_FIELD(Boolean,     Invoice_Net),
    CODEC_FIELD(Money,       DefaultTaxRate),
    CODEC_FIELD(Boolean,     UseSupplierTaxRate));
// clang-format on
} // namespace

bool IsASupplier_Rec(const Supplier_Rec* rec) {
    return IsARecord<Table>(rec);
}

void Read_Supplier_Rec(Supplier_Rec& rec, TIOStream& stream) {
    ReadRecord<Table>(rec, stream);
}

// A field added to the table also needs its own SupplierTokens value, and Last in that group names
// the highest one.
void Write_Supplier_Rec(const Supplier_Rec& rec, TIOStream& stream) {
    WriteRecord<Table>(rec, stream);
}
