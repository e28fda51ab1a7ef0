/*
 * Reads and writes the body of the company data file. LoadCompanyFile reads the file into a memory
 * stream and checks the embedded CRC over every byte. It then moves to CompanyBodyOffset and lets
 * ParseCompanyBody dispatch on section tokens until the end token. Saving builds the whole file in
 * one stream: four zero bytes, the encoded header, the company record, the non-empty lists, the
 * payment methods and the end token. The CRC is stored last, and SaveCompanyDataFile puts the
 * result in place. LastFileSize carries each file's size into the next build's buffer estimate.
 */
#include "model/CompanyFile.h"

#include "codecs/CRcoIO.h"
#include "codecs/TokenIds.h"
#include "common/database/IOStream.h"
#include "common/lib/CRCFileUtils.h"
#include "common/lib/DataFileIO.h"
#include "model/CompanyData.h"

#include <algorithm>

namespace {

uint8_t ReadSectionToken(TIOStream& stream) {
    return stream.ReadToken();
}

} // namespace

void ParseCompanyBody(TCompanyData& system, TIOStream& stream) {
    // Set only when the file has a payment method section, so the defaults below are never added
    // on top of methods the file listed.
    bool methodsRead = false;
    uint8_t token = ReadSectionToken(stream);
    // Sections are taken in whatever order the file gives them; only tokens actually present are
    // acted on, so absent sections leave their lists as they were.
    while (token != SectionTokens::EndOfList) {
        switch (token) {
        case SectionTokens::Suppliers:
            system.Suppliers.ReadSection(stream);
            break;
        case SectionTokens::Payments:
            // Payments are read against the invoice list, and BuildCompanyFile writes invoices
            // before payments, so a saved file has its invoices loaded before its payments.
            system.Payments.ReadSection(stream, system.Invoices);
            break;
        case SectionTokens::BankAccounts:
            system.BankAccounts.ReadSection(stream);
            break;
        case SectionTokens::Invoices:
            system.Invoices.ReadSection(stream);
            break;
        case SectionTokens::Chart:
            system.Chart.ReadSection(stream);
            break;
        case SectionTokens::PaymentMethods:
            // Uses the company record's LRN counter, which BuildCompanyFile writes before every
            // list, so the counter is already read when the methods arrive.
            system.PaymentMethods.ReadSection(stream, system.CompanyRec.Payment_Method_LRN_Count);
            methodsRead = true;
            break;
        case SectionTokens::Company:
            Read_Company_Rec(system.CompanyRec, stream);
            break;
        default:
            // Aborts the whole parse; LoadCompanyFile then clears the data.
            throw Exception("crObj Error: Unknown token " + std::to_string(token));
        }
        token = ReadSectionToken(stream);
    }
    // Every save writes the payment method section, so a file without one gets the defaults
    // now, as the next save and open would give it: what loads also saves and loads again.
    if (!methodsRead && system.PaymentMethods.Count() == 0)
        system.PaymentMethods.AddDefaultMethods(&system.CompanyRec.Payment_Method_LRN_Count);
}

void LoadCompanyFile(TCompanyData& system, const std::string& fileName) {
    try {
        TIOStream stream;
        TDataFileStamp stamp;
        ReadRegularFile(fileName, stream, stamp);
        CheckEmbeddedCRC(stream.Memory(), static_cast<size_t>(stream.Size()));
        // Checked before SetPosition so that a truncated file gets a readable message rather than
        // a read past the end.
        if (stream.Size() < CompanyBodyOffset)
            throw Exception("The company file " + fileName + " is too short");
        stream.SetPosition(CompanyBodyOffset);
        ParseCompanyBody(system, stream);
        // Kept for the next BuildCompanyFile, whose buffer estimate starts from this size.
        system.SetLastFileSize(stream.Size());
        system.FileStamp() = stamp;
    } catch (...) {
        system.Clear();
        throw;
    }
}

void BuildCompanyFile(TCompanyData& system, const TCompanyHeaderFields& header, TIOStream& stream) {
    // A count that has reached the largest value starts again rather than overflowing.
    system.CompanyRec.File_Save_Count = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(system.CompanyRec.File_Save_Count) + 1u);
    stream.Clear();
    // Room for the whole file at once: growing a large buffer step by step costs copies and
    // fresh pages several times over.
    const std::int64_t estimate =
        std::max<std::int64_t>(system.LastFileSize(), 4096 + 300LL * system.Suppliers.Count() +
                                                          250LL * system.Invoices.Count() +
                                                          150LL * system.Payments.Count());
    stream.Reserve(estimate + estimate / 8);
    const uint8_t zeros[4] = {0, 0, 0, 0};
    stream.Write(zeros, 4);
    TCompanyHeaderBlock block = EncodeCompanyHeader(header);
    stream.Write(block.data(), block.size());

    // The record goes first so its Payment_Method_LRN_Count is read before the payment method
    // section on load.
    Write_Company_Rec(system.CompanyRec, stream);
    // Empty lists write no section at all, which the parser accepts.
    if (system.BankAccounts.Count() > 0) system.BankAccounts.WriteSection(stream);
    if (system.Suppliers.Count() > 0) system.Suppliers.WriteSection(stream);
    if (system.Invoices.Count() > 0) system.Invoices.WriteSection(stream);
    if (system.Payments.Count() > 0) system.Payments.WriteSection(stream);
    if (system.Chart.Count() > 0) system.Chart.WriteSection(stream);
    // Written even when empty; ParseCompanyBody's default-methods rule relies on every saved file
    // having this section.
    system.PaymentMethods.WriteSection(stream);
    stream.WriteToken(SectionTokens::EndOfList);

    // Must come after the last byte is written; any later write to the stream would leave the
    // stored CRC wrong.
    StoreEmbeddedCRC(stream.Memory(), static_cast<size_t>(stream.Size()));
    // Updated as soon as the file is built, even if putting it in place then fails.
    system.SetLastFileSize(stream.Size());
}

TCompanyHeaderFields SaveCompanyFile(TCompanyData& data, const std::string& fileName,
                                     const TCompanyHeaderFields& header) {
    TIOStream stream;
    BuildCompanyFile(data, header, stream);
    SaveCompanyDataFile(fileName, stream.Memory(), static_cast<size_t>(stream.Size()),
                        data.FileStamp());
    TCompanyHeaderBlock written{};
    // The returned header is decoded from the bytes in the built buffer, so the caller sees the
    // values as encoded rather than as passed in.
    std::copy_n(stream.Memory() + CompanyHeaderOffset, written.size(), written.begin());
    return DecodeCompanyHeader(written);
}
