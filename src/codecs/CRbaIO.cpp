/*
 * Binds the bank account record to the shared record codec: a table of its five fields in stored
 * order, each named like a BankAccountTokens token, is handed unchanged to the generic check, read
 * and write routines.
 */
#include "codecs/CRbaIO.h"

#include "codecs/CRCodecUtils.h"

namespace {
using Tk = BankAccountTokens;
using R = Bank_Account_Rec;

// The fields in their stored order.
// clang-format off
constexpr auto Table = RecordTable<R, Tk>("CRBAIO", "Bank_Account_Rec",
    CODEC_FIELD(LongInt,     LRN),
    CODEC_FIELD(ShortString, Bank_Account_Number),
    CODEC_FIELD(ShortString, Bank_Account_Name),
    CODEC_FIELD(LongInt,     Last_Cheque_Number),
    CODEC_FIELD(LongInt,     Payment_Method_LRN));
// clang-format on
} // namespace

bool IsABank_Account_Rec(const Bank_Account_Rec* rec) {
    return IsARecord<Table>(rec);
}

void Read_Bank_Account_Rec(Bank_Account_Rec& rec, TIOStream& stream) {
    ReadRecord<Table>(rec, stream);
}

void Write_Bank_Account_Rec(const Bank_Account_Rec& rec, TIOStream& stream) {
    WriteRecord<Table>(rec, stream);
}
