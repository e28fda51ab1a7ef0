/*
 * Computes, reads, checks and writes the checksum kept in the first four bytes of a company data
 * file, with zlib's crc32 doing the table work. ComputeEmbeddedCRC feeds zeros in place of the
 * stored field and then the rest of the buffer through UpdateEmbeddedCRC, so the result does not
 * depend on those four bytes. CheckEmbeddedCRC compares that result with StoredEmbeddedCRC, and
 * StoreEmbeddedCRC writes it back little-endian.
 */
#include "common/lib/CRCFileUtils.h"

#include <zlib.h>

#include <string>

uint32_t UpdateEmbeddedCRC(uint32_t crc, const uint8_t* data, size_t size) {
    // zlib inverts the register on entry and on exit; inverting around the call gives
    // the plain table-driven register without either inversion.
    uLong reg = ~static_cast<uLong>(crc) & 0xFFFFFFFFu;
    while (size > 0) {
        // zlib takes the length as uInt, so larger sizes go in 1 GiB pieces.
        uInt chunk = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
        reg = crc32(reg, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(~reg);
}

uint32_t ComputeEmbeddedCRC(const uint8_t* data, size_t size) {
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    // A buffer under four bytes is all checksum field. A 2-byte buffer hashes two zeros, which
    // leave a zero register at 0, so its check compares 0 with 0.
    size_t head = size < 4 ? size : 4;
    uint32_t crc = UpdateEmbeddedCRC(0, zeros, head);
    return UpdateEmbeddedCRC(crc, data + head, size - head);
}

uint32_t StoredEmbeddedCRC(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

void CheckEmbeddedCRC(const uint8_t* data, size_t size) {
    uint32_t stored = StoredEmbeddedCRC(data, size);
    uint32_t computed = ComputeEmbeddedCRC(data, size);
    if (stored != computed) {
        // Both values print as signed 32-bit numbers, so 0xFFFFFFFF shows as -1.
        throw ECRCCheckFailed("CRCFileUtils.CheckEmbeddedCRC: Invalid CRC in Stream, Old CRC = " +
                              std::to_string(static_cast<int32_t>(stored)) +
                              ", New CRC = " + std::to_string(static_cast<int32_t>(computed)));
    }
}

void StoreEmbeddedCRC(uint8_t* data, size_t size) {
    uint32_t crc = ComputeEmbeddedCRC(data, size);
    data[0] = static_cast<uint8_t>(crc);
    data[1] = static_cast<uint8_t>(crc >> 8);
    data[2] = static_cast<uint8_t>(crc >> 16);
    data[3] = static_cast<uint8_t>(crc >> 24);
}
