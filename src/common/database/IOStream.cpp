/*
 * Holds a whole file as a growable byte buffer with a read/write position, and saves or loads it
 * in one piece. Data is stored as tagged items: a token byte, an op code byte, then a
 * little-endian payload. The writers leave out zero, false and empty values, so a missing item
 * reads as its default. The readers expect to stand on an op code, check that code and the
 * remaining length, and raise Exception with the reader's name. When a progress callback is set,
 * each item read may report a percentage, and EstimatedSize and IncrementAmount must then be above
 * zero.
 */
#include "common/database/IOStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint8_t OpByte = 1;
constexpr std::uint8_t OpBoolean = 2;
constexpr std::uint8_t OpLongInt = 3;
constexpr std::uint8_t OpDate = 4;
constexpr std::uint8_t OpMoney = 5;
constexpr std::uint8_t OpShortString = 7;
constexpr std::uint8_t OpAnsiString = 16;

constexpr std::size_t MaxShortStringLength = 255;
constexpr std::int64_t MinCapacity = 256;

// Byte by byte so that the stored order is little-endian on any host; compilers fold it.
template <class T> T LoadLE(const std::uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= U(p[i]) << (8 * i);
    return static_cast<T>(v);
}

template <class T> void StoreLE(std::uint8_t* p, T value) {
    using U = std::make_unsigned_t<T>;
    const U v = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// For example, "IOStream ReadByteValue Error: ".
std::string Prefix(const char* readerName) {
    return std::string("IOStream ") + readerName + " Error: ";
}

std::string SystemError(int error) {
    return std::strerror(error);
}

} // namespace

TIOStream::TIOStream() = default;
TIOStream::~TIOStream() = default;

TIOStream::TIOStream(TIOStream&& other) noexcept
    : FData(std::move(other.FData)), FCapacity(std::exchange(other.FCapacity, 0)),
      FSize(std::exchange(other.FSize, 0)), FPosition(std::exchange(other.FPosition, 0)),
      FEstimatedSize(std::exchange(other.FEstimatedSize, 0)),
      FIncrementAmount(std::exchange(other.FIncrementAmount, 0)),
      FNextCheck(std::exchange(other.FNextCheck, 0)),
      FLastPercent(std::exchange(other.FLastPercent, 0)),
      FOnProgress(std::move(other.FOnProgress)) {
    // A moved-from std::function has an unspecified value, so it is emptied explicitly to stop the
    // source from reporting progress.
    other.FOnProgress = nullptr;
}

TIOStream& TIOStream::operator=(TIOStream&& other) noexcept {
    if (this != &other) {
        FData = std::move(other.FData);
        FCapacity = std::exchange(other.FCapacity, 0);
        FSize = std::exchange(other.FSize, 0);
        FPosition = std::exchange(other.FPosition, 0);
        FEstimatedSize = std::exchange(other.FEstimatedSize, 0);
        FIncrementAmount = std::exchange(other.FIncrementAmount, 0);
        FNextCheck = std::exchange(other.FNextCheck, 0);
        FLastPercent = std::exchange(other.FLastPercent, 0);
        FOnProgress = std::move(other.FOnProgress);
        other.FOnProgress = nullptr;
    }
    return *this;
}

// --- Memory stream -------------------------------------------------------------------------

std::int64_t TIOStream::Read(void* buffer, std::int64_t count) {
    // Seek may leave the position past the end, and then nothing is read.
    if (count <= 0 || FPosition >= FSize) return 0;
    const std::int64_t n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FData.get() + FPosition, std::size_t(n));
    FPosition += n;
    return n;
}

void TIOStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return;
    WriteRaw(buffer, std::size_t(count));
}

std::int64_t TIOStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning:
        base = 0;
        break;
    case TSeekOrigin::soCurrent:
        base = FPosition;
        break;
    case TSeekOrigin::soEnd:
        base = FSize;
        break;
    }
    const std::int64_t target = base + offset;
    // The position may go past the end. A later write fills the gap with zeros, and a read there
    // returns nothing.
    if (target < 0)
        throw Exception("IOStream Seek Error: Invalid stream position " + std::to_string(target));
    FPosition = target;
    return FPosition;
}

void TIOStream::SetSize(std::int64_t size) {
    if (size < 0) throw Exception("IOStream SetSize Error: Invalid size " + std::to_string(size));
    if (size > FCapacity) Grow(size);
    // Grow leaves the bytes beyond the old size unset, so a larger size is zero-filled here.
    if (size > FSize) std::memset(FData.get() + FSize, 0, std::size_t(size - FSize));
    FSize = size;
    // This clamps the position so that it never points past a shrunk end.
    if (FPosition > FSize) FPosition = FSize;
}

void TIOStream::Reserve(std::int64_t capacity) {
    if (capacity > FCapacity) Grow(capacity);
}

void TIOStream::Clear() {
    FData.reset();
    FCapacity = 0;
    FSize = 0;
    FPosition = 0;
}

void TIOStream::Grow(std::int64_t minCapacity) {
    // The capacity at least doubles and is never below 256. For example, a capacity of 300 that
    // needs 310 becomes 600.
    std::int64_t capacity = std::max({minCapacity, FCapacity * 2, MinCapacity});
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(capacity));
    // Only the used bytes are copied. Bytes beyond FSize in the new block are unset until written.
    if (FSize > 0) std::memcpy(data.get(), FData.get(), std::size_t(FSize));
    FData = std::move(data);
    FCapacity = capacity;
}

void TIOStream::PrepareWrite(std::int64_t end) {
    if (end > FCapacity) Grow(end);
    // Writing past the end after a seek: the gap reads back as zero bytes.
    if (FPosition > FSize) std::memset(FData.get() + FSize, 0, std::size_t(FPosition - FSize));
}

void TIOStream::LoadFromFile(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Exception("Cannot open file \"" + fileName + "\". " + SystemError(errno));

    // Reading goes into a temporary stream, so a failed open or read leaves this stream unchanged.
    TIOStream loaded;
    struct stat info {};
    // A regular file's size presizes the buffer. For pipes or unknown sizes, the buffer grows
    // while reading.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        loaded.Grow(info.st_size);
    std::uint8_t probe[4096];
    for (;;) {
        // When the buffer is exactly full, probe for more before doubling it: a file whose
        // size was known up front is then read without a second allocation.
        const bool full = loaded.FSize == loaded.FCapacity;
        std::uint8_t* target = full ? probe : loaded.FData.get() + loaded.FSize;
        const std::size_t room = full ? sizeof probe : std::size_t(loaded.FCapacity - loaded.FSize);
        const ssize_t n = ::read(fd, target, room);
        if (n < 0) {
            // A read cut short by a signal is retried, not reported.
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throw Exception("Cannot read file \"" + fileName + "\". " + SystemError(error));
        }
        if (n == 0) break;
        if (full) {
            // WriteRaw writes at the position, so it is moved to the end to append the probe
            // bytes.
            loaded.FPosition = loaded.FSize;
            loaded.WriteRaw(probe, std::size_t(n));
        } else {
            loaded.FSize += n;
        }
    }
    ::close(fd);

    // The stream takes the loaded data only after the whole file has been read, and reading then
    // starts at the beginning.
    FData = std::move(loaded.FData);
    FCapacity = loaded.FCapacity;
    FSize = loaded.FSize;
    FPosition = 0;
}

void TIOStream::SaveToFile(const std::string& fileName, bool flushToDisk) const {
    // An existing file is truncated and overwritten.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw Exception("Cannot create file \"" + fileName + "\". " + SystemError(errno));

    auto fail = [&](int error) {
        ::close(fd);
        throw Exception("Cannot write file \"" + fileName + "\". " + SystemError(error));
    };
    std::int64_t done = 0;
    while (done < FSize) {
        // write may store fewer bytes than asked, so the loop continues from done until all FSize
        // bytes are out.
        const ssize_t n = ::write(fd, FData.get() + done, std::size_t(FSize - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += n;
    }
    // With flushToDisk set, the data reaches the disk before this returns.
    if (flushToDisk && ::fsync(fd) != 0) fail(errno);
    // close can report a write error that was held back, so its result is checked.
    if (::close(fd) != 0)
        throw Exception("Cannot write file \"" + fileName + "\". " + SystemError(errno));
}

// --- Token items ---------------------------------------------------------------------------

void TIOStream::RaiseEndOfData(const char* readerName) {
    throw Exception(Prefix(readerName) + "Unexpected end of data");
}

const std::uint8_t* TIOStream::Take(std::int64_t count, const char* readerName) {
    // Testing FPosition > FSize first keeps FSize - FPosition from going negative. Comparing count
    // against the remaining length avoids the overflow that FPosition + count could give.
    if (FPosition > FSize || count > FSize - FPosition) RaiseEndOfData(readerName);
    const std::uint8_t* p = FData.get() + FPosition;
    FPosition += count;
    return p;
}

void TIOStream::CheckOpCode(std::uint8_t expected, const char* readerName) {
    // Progress is stepped once for each item read, before its op code.
    if (FOnProgress) ProgressStep();
    const std::uint8_t opCode = *Take(1, readerName);
    if (opCode != expected)
        throw Exception(Prefix(readerName) + "Unexpected op code " + std::to_string(opCode));
}

bool TIOStream::ReadBooleanValue() {
    CheckOpCode(OpBoolean, "ReadBooleanValue");
    // The writer stores only true, with no payload, so a present op code means true.
    return true;
}

std::uint8_t TIOStream::ReadByteValue() {
    CheckOpCode(OpByte, "ReadByteValue");
    return *Take(1, "ReadByteValue");
}

std::int32_t TIOStream::ReadLongIntValue() {
    CheckOpCode(OpLongInt, "ReadLongIntValue");
    return LoadLE<std::int32_t>(Take(4, "ReadLongIntValue"));
}

std::int32_t TIOStream::ReadDateValue() {
    CheckOpCode(OpDate, "ReadDateValue");
    return LoadLE<std::int32_t>(Take(4, "ReadDateValue"));
}

std::int64_t TIOStream::ReadMoneyValue() {
    CheckOpCode(OpMoney, "ReadMoneyValue");
    return LoadLE<std::int64_t>(Take(8, "ReadMoneyValue"));
}

std::string_view TIOStream::ReadShortStringValue() {
    static constexpr const char* Name = "ReadShortStringValue";
    CheckOpCode(OpShortString, Name);
    const std::uint8_t length = *Take(1, Name);
    // The writer never stores an empty string, so a zero length is taken as damaged data.
    if (length == 0) throw Exception(Prefix(Name) + "ShortString length byte is zero");
    const std::uint8_t* text = Take(length, Name);
    // The view points into the buffer. It holds only until the buffer is reallocated, cleared or
    // moved.
    return std::string_view(reinterpret_cast<const char*>(text), length);
}

void TIOStream::ReadShortStringValue(std::string& value) {
    value.clear();
    value.assign(ReadShortStringValue());
}

void TIOStream::ReadAnsiStringValue(std::string& value) {
    static constexpr const char* Name = "ReadAnsiStringValue";
    value.clear();
    CheckOpCode(OpAnsiString, Name);
    const std::int32_t length = LoadLE<std::int32_t>(Take(4, Name));
    if (length == 0) throw Exception(Prefix(Name) + "AnsiString length is zero");
    // Checked before anything is allocated: a damaged length must not size the string.
    if (length < 0)
        throw Exception(Prefix(Name) + "AnsiString length " + std::to_string(length) +
                        " is negative");
    // This repeats the bound test of Take to give a message naming the length.
    if (FPosition > FSize || length > FSize - FPosition)
        throw Exception(Prefix(Name) + "AnsiString length " + std::to_string(length) +
                        " runs past the end of the data");
    const std::uint8_t* text = Take(length, Name);
    value.assign(reinterpret_cast<const char*>(text), std::size_t(length));
}

void TIOStream::WriteByteValue(std::uint8_t token, std::uint8_t value) {
    // Zero is left out entirely. Each writer below skips its default value in the same way.
    if (value == 0) return;
    const std::uint8_t item[3] = {token, OpByte, value};
    WriteRaw(item, sizeof item);
}

void TIOStream::WriteBooleanValue(std::uint8_t token, bool value) {
    if (!value) return;
    const std::uint8_t item[2] = {token, OpBoolean};
    WriteRaw(item, sizeof item);
}

void TIOStream::WriteLongIntValue(std::uint8_t token, std::int32_t value) {
    if (value == 0) return;
    // The bytes are token, op code, then the 4-byte payload at offset 2.
    std::uint8_t item[6] = {token, OpLongInt};
    StoreLE(item + 2, value);
    WriteRaw(item, sizeof item);
}

void TIOStream::WriteDateValue(std::uint8_t token, std::int32_t value) {
    if (value == 0) return;
    std::uint8_t item[6] = {token, OpDate};
    StoreLE(item + 2, value);
    WriteRaw(item, sizeof item);
}

void TIOStream::WriteMoneyValue(std::uint8_t token, std::int64_t value) {
    if (value == 0) return;
    std::uint8_t item[10] = {token, OpMoney};
    StoreLE(item + 2, value);
    WriteRaw(item, sizeof item);
}

void TIOStream::WriteShortStringValue(std::uint8_t token, std::string_view value) {
    if (value.empty()) return;
    // Longer text is cut to 255 bytes so that the length fits the single length byte.
    const std::size_t length = std::min(value.size(), MaxShortStringLength);
    const std::uint8_t item[3] = {token, OpShortString, static_cast<std::uint8_t>(length)};
    WriteRaw(item, sizeof item);
    WriteRaw(value.data(), length);
}

void TIOStream::WriteAnsiStringValue(std::uint8_t token, std::string_view value) {
    if (value.empty()) return;
    // The length is stored as a signed 32-bit value, and ReadAnsiStringValue rejects negative
    // ones.
    if (value.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw Exception("IOStream WriteAnsiStringValue Error: AnsiString is too long");
    std::uint8_t item[6] = {token, OpAnsiString};
    StoreLE(item + 2, static_cast<std::int32_t>(value.size()));
    WriteRaw(item, sizeof item);
    WriteRaw(value.data(), value.size());
}

// --- Progress ------------------------------------------------------------------------------

void TIOStream::ProgressStep() {
    const std::int64_t position = FPosition;
    // Reads up to FNextCheck cost nothing more than this test.
    if (position <= FNextCheck) return;
    if (FEstimatedSize <= 0) throw EIOStreamAssertion("IOStream.EstimatedSize = 0!");
    if (FIncrementAmount <= 0) throw EIOStreamAssertion("IOStream.FIncrementAmount = 0!");

    // position * 100 / EstimatedSize, halves to even, at most 100.
    const std::int64_t scaled = position * 100;
    std::int64_t percent = scaled / FEstimatedSize;
    const std::int64_t twiceRest = 2 * (scaled % FEstimatedSize);
    // Rounding takes halves to even. With EstimatedSize 1000, position 125 gives 12 remainder 500,
    // and 12 is even, so it stays 12. Position 135 gives 13 remainder 500, and 13 is odd, so it
    // becomes 14.
    if (twiceRest > FEstimatedSize || (twiceRest == FEstimatedSize && (percent & 1) != 0))
        ++percent;
    percent = std::min<std::int64_t>(percent, 100);

    // The callback runs only when the whole percentage changes.
    if (percent != FLastPercent) {
        FLastPercent = static_cast<std::int32_t>(percent);
        FOnProgress(*this, FLastPercent);
    }
    // As many increments as it takes to lie beyond the position.
    FNextCheck += ((position - FNextCheck) / FIncrementAmount + 1) * FIncrementAmount;
}
