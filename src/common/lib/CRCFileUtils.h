#pragma once

#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>

// Raised when the checksum stored in a company data file does not match its contents.
class ECRCCheckFailed : public Exception {
public:
    using Exception::Exception;
};

// The company file's embedded checksum: reflected CRC-32 (0xEDB88320) with the register
// starting at 0 and no final inversion, over the whole file with its first four bytes
// (where the checksum itself is stored) counted as zeros.
uint32_t ComputeEmbeddedCRC(const uint8_t* data, size_t size);

// Continues the checksum over more bytes (the register as returned by a previous call).
uint32_t UpdateEmbeddedCRC(uint32_t crc, const uint8_t* data, size_t size);

// The value stored at offset 0 (little-endian), or 0 for a buffer shorter than four bytes.
uint32_t StoredEmbeddedCRC(const uint8_t* data, size_t size);

// Raises ECRCCheckFailed when the stored and computed checksums differ.
void CheckEmbeddedCRC(const uint8_t* data, size_t size);

// Computes the checksum and stores it at offset 0; size must be at least 4.
void StoreEmbeddedCRC(uint8_t* data, size_t size);
