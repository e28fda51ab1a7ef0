/*
 * Converts between the 512-byte company header block and its fields, each stored at a fixed
 * offset. The block holds two length-prefixed strings in 61-byte slots at 0 and 61, three 32-bit
 * integers at 122, 126 and 130, and the backup moment as a day number and seconds. Encoding leaves
 * every other byte zero, and decoding ignores them.
 */
#include "common/lib/CompanyHeader.h"

#include <cmath>
#include <cstring>

namespace {

void PutShortString(uint8_t* at, const std::string& text) {
    size_t len = text.size() > 60 ? 60 : text.size();
    at[0] = static_cast<uint8_t>(len);
    std::memcpy(at + 1, text.data(), len);
}

std::string GetShortString(const uint8_t* at) {
    // A stored length above 60 is read as 60, so a damaged length byte never reads past its slot.
    size_t len = at[0] > 60 ? 60 : at[0];
    return std::string(reinterpret_cast<const char*>(at + 1), len);
}

// Least significant byte first, whatever the host's byte order.
void PutInt(uint8_t* at, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t GetInt(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

} // namespace

void SplitBackupDate(double backupDate, int32_t& day, int32_t& seconds) {
    double whole = std::floor(backupDate);
    // Milliseconds are rounded first, then cut to whole seconds, as time decoding does.
    double msecs = std::floor((backupDate - whole) * 86400000.0 + 0.5);
    int64_t secs = static_cast<int64_t>(msecs) / 1000;
    if (secs >= 86400) {
        secs -= 86400;
        whole += 1;
    }
    day = static_cast<int32_t>(whole) + DateTimeZeroDay;
    seconds = static_cast<int32_t>(secs);
}

double JoinBackupDate(int32_t day, int32_t seconds) {
    // A -1 in either field stands for a missing part and adds 0.
    double date = day == -1 ? 0.0 : static_cast<double>(day - DateTimeZeroDay);
    double time = seconds == -1 ? 0.0 : static_cast<double>(seconds) / 86400.0;
    return date + time;
}

TCompanyHeaderBlock EncodeCompanyHeader(const TCompanyHeaderFields& fields) {
    TCompanyHeaderBlock block{};
    PutShortString(block.data() + 0, fields.GUID);
    PutShortString(block.data() + 61, fields.Name);
    PutInt(block.data() + 122, fields.Reserved1);
    PutInt(block.data() + 126, fields.Reserved2);
    PutInt(block.data() + 130, fields.Reserved3);
    int32_t day = 0, seconds = 0;
    SplitBackupDate(fields.BackupDate, day, seconds);
    PutInt(block.data() + BackupDateOffset, day);
    PutInt(block.data() + BackupDateOffset + 4, seconds);
    return block;
}

TCompanyHeaderFields DecodeCompanyHeader(const TCompanyHeaderBlock& block) {
    TCompanyHeaderFields f;
    f.GUID = GetShortString(block.data() + 0);
    f.Name = GetShortString(block.data() + 61);
    f.Reserved1 = GetInt(block.data() + 122);
    f.Reserved2 = GetInt(block.data() + 126);
    f.Reserved3 = GetInt(block.data() + 130);
    f.BackupDate = JoinBackupDate(GetInt(block.data() + BackupDateOffset),
                                  GetInt(block.data() + BackupDateOffset + 4));
    return f;
}
