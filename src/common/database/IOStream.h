#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"

// A progress check found its settings unset: a programming error, not a data error.
class EIOStreamAssertion : public Exception {
public:
    using Exception::Exception;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// In-memory byte stream with the typed token items of the company data file. Every field item
// is a token byte, an op-code byte and a little-endian payload; marker items are a bare token.
// Writers leave out zero, false and empty values, so readers start from zeroed records.
// Running out of data while reading an item raises instead of yielding made-up values.
class TIOStream {
public:
    using TProgressEvent = std::function<void(TIOStream& sender, int percent)>;

    TIOStream();
    ~TIOStream();
    TIOStream(const TIOStream&) = delete;
    TIOStream& operator=(const TIOStream&) = delete;
    TIOStream(TIOStream&& other) noexcept;
    TIOStream& operator=(TIOStream&& other) noexcept;

    // --- Memory stream ---------------------------------------------------------------------

    // Copies up to count bytes from the position on; returns how many there were.
    std::int64_t Read(void* buffer, std::int64_t count);
    // Writes count bytes at the position, growing the data as needed (a gap is zero-filled).
    void Write(const void* buffer, std::int64_t count);
    // Returns the new position; a position before the start raises.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    std::int64_t Position() const { return FPosition; }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    std::int64_t Size() const { return FSize; }
    // Truncates or extends (with zero bytes) the data; the position stays within it.
    void SetSize(std::int64_t size);
    // Room for at least this many bytes without moving the data again.
    void Reserve(std::int64_t capacity);
    void Clear();

    // The data itself, Size() bytes; valid until the stream next grows.
    const std::uint8_t* Memory() const { return FData.get(); }
    std::uint8_t* Memory() { return FData.get(); }
    std::string_view Bytes() const {
        return std::string_view(reinterpret_cast<const char*>(FData.get()), std::size_t(FSize));
    }

    // Replaces the data with the whole file; the position is then 0. On failure the stream
    // is unchanged.
    void LoadFromFile(const std::string& fileName);
    // Creates or truncates the file and writes the whole data; with flushToDisk the file is
    // synced before it is closed.
    void SaveToFile(const std::string& fileName, bool flushToDisk = false) const;

    // --- Token items -----------------------------------------------------------------------

    std::uint8_t ReadToken() {
        if (FPosition >= FSize) RaiseEndOfData("ReadToken");
        return FData[FPosition++];
    }
    void WriteToken(std::uint8_t token) {
        if (FOnProgress) ProgressStep();
        WriteRaw(&token, 1);
    }

    // Reads the op-code byte and raises when it is not the expected one.
    void CheckOpCode(std::uint8_t expected, const char* readerName);

    bool ReadBooleanValue();
    std::uint8_t ReadByteValue();
    std::int32_t ReadLongIntValue();
    std::int32_t ReadDateValue();
    std::int64_t ReadMoneyValue();
    // The text points into the stream's data and stays valid until the stream is changed.
    std::string_view ReadShortStringValue();
    void ReadShortStringValue(std::string& value);
    // The string is emptied first, so a failed read leaves it empty.
    void ReadAnsiStringValue(std::string& value);

    void WriteByteValue(std::uint8_t token, std::uint8_t value);
    void WriteBooleanValue(std::uint8_t token, bool value);
    void WriteLongIntValue(std::uint8_t token, std::int32_t value);
    void WriteDateValue(std::uint8_t token, std::int32_t value);
    void WriteMoneyValue(std::uint8_t token, std::int64_t value);
    // A text longer than 255 characters keeps its first 255: the length is one byte.
    void WriteShortStringValue(std::uint8_t token, std::string_view value);
    void WriteAnsiStringValue(std::uint8_t token, std::string_view value);

    // --- Progress (only when OnProgress is set) --------------------------------------------

    std::int32_t EstimatedSize() const { return FEstimatedSize; }
    void SetEstimatedSize(std::int32_t value) { FEstimatedSize = value; }
    std::int32_t IncrementAmount() const { return FIncrementAmount; }
    void SetIncrementAmount(std::int32_t value) { FIncrementAmount = value; }
    const TProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TProgressEvent handler) { FOnProgress = std::move(handler); }

private:
    void WriteRaw(const void* data, std::size_t count) {
        const std::int64_t end = FPosition + std::int64_t(count);
        if (end > FCapacity || FPosition > FSize) PrepareWrite(end);
        std::memcpy(FData.get() + FPosition, data, count);
        FPosition = end;
        if (end > FSize) FSize = end;
    }
    void PrepareWrite(std::int64_t end);
    void Grow(std::int64_t minCapacity);
    // Reads exactly count bytes or raises naming the reader.
    const std::uint8_t* Take(std::int64_t count, const char* readerName);
    [[noreturn]] static void RaiseEndOfData(const char* readerName);
    void ProgressStep();

    std::unique_ptr<std::uint8_t[]> FData;
    std::int64_t FCapacity = 0;
    std::int64_t FSize = 0;
    std::int64_t FPosition = 0;

    std::int32_t FEstimatedSize = 0;
    std::int32_t FIncrementAmount = 0;
    std::int64_t FNextCheck = 0;
    std::int32_t FLastPercent = 0;
    TProgressEvent FOnProgress;
};
