// libFuzzer target: arbitrary bytes through every record reader.
// The first byte chooses the record kind, the rest is the stream, read record after record as
// a list section would. A record that reads without error must write back and read again to
// the same record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
#include "common/database/IOStream.h"
#include "platform/Exceptions.h"

namespace {

// The three functions of one record kind, so that one ReadRecords template serves every kind; each
// case of the switch below fills it with the matching IsA, Read and Write functions.
template <class Rec> struct Codec {
    bool (*IsA)(const Rec*);
    void (*Read)(Rec&, TIOStream&);
    void (*Write)(const Rec&, TIOStream&);
};

// Reads records until the stream is used up. Each record must pass its kind's IsA test, write to a
// fresh stream and read back to an equal record; any mismatch aborts, so that the fuzzer reports
// the input, while an Exception just ends the loop.
template <class Rec> void ReadRecords(const Codec<Rec>& codec, TIOStream& stream) {
    Rec rec;
    try {
        while (stream.Position() < stream.Size()) {
            codec.Read(rec, stream);
            if (!codec.IsA(&rec)) std::abort();

            TIOStream copy;
            codec.Write(rec, copy);
            // Rewound so that the round trip reads what Write produced from its start.
            copy.SetPosition(0);
            // Write puts the record's type token first, but Read starts after it, as the outer
            // loop calls it. So the token is taken off here and compared before the record itself
            // is read back.
            if (copy.ReadToken() != rec.Record_Type) std::abort();
            Rec again;
            codec.Read(again, copy);
            // The position must equal the size: the second read took exactly the bytes the write
            // produced, with none left over.
            if (!(again == rec) || copy.Position() != copy.Size()) std::abort();
        }
    } catch (const Exception&) {
        // Damaged data must raise, never crash or read outside the buffer.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no byte to choose the record kind.
    if (size == 0) return 0;
    TIOStream stream;
    // The kind byte is not part of the stream. For example, the bytes 0x0B 'a' 'b' give kind 11 %
    // 9 = 2 (Invoice_Rec) and a two-byte stream.
    stream.Write(data + 1, std::int64_t(size - 1));
    stream.SetPosition(0);

    // The nine kinds, one per case; the modulo maps every possible first byte onto one of them.
    switch (data[0] % 9) {
    case 0:
        ReadRecords(Codec<Company_Rec>{IsACompany_Rec, Read_Company_Rec, Write_Company_Rec},
                    stream);
        break;
    case 1:
        ReadRecords(Codec<Supplier_Rec>{IsASupplier_Rec, Read_Supplier_Rec, Write_Supplier_Rec},
                    stream);
        break;
    case 2:
        ReadRecords(Codec<Invoice_Rec>{IsAInvoice_Rec, Read_Invoice_Rec, Write_Invoice_Rec},
                    stream);
        break;
    case 3:
        ReadRecords(Codec<Invoice_Line_Rec>{IsAInvoice_Line_Rec, Read_Invoice_Line_Rec,
                                            Write_Invoice_Line_Rec},
                    stream);
        break;
    case 4:
        ReadRecords(Codec<Payment_Rec>{IsAPayment_Rec, Read_Payment_Rec, Write_Payment_Rec},
                    stream);
        break;
    case 5:
        ReadRecords(Codec<Payment_Method_Rec>{IsAPayment_Method_Rec, Read_Payment_Method_Rec,
                                              Write_Payment_Method_Rec},
                    stream);
        break;
    case 6:
        ReadRecords(Codec<Invoice_Payment_Link_Rec>{IsAInvoice_Payment_Link_Rec,
                                                    Read_Invoice_Payment_Link_Rec,
                                                    Write_Invoice_Payment_Link_Rec},
                    stream);
        break;
    case 7:
        ReadRecords(Codec<Account_Rec>{IsAAccount_Rec, Read_Account_Rec, Write_Account_Rec},
                    stream);
        break;
    case 8:
        ReadRecords(Codec<Bank_Account_Rec>{IsABank_Account_Rec, Read_Bank_Account_Rec,
                                            Write_Bank_Account_Rec},
                    stream);
        break;
    }
    return 0;
}
