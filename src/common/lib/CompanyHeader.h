#pragma once

#include <array>
#include <cstdint>
#include <string>

// The 512-byte block that follows the checksum in every company data file. The company
// list reads and rewrites it without parsing the rest of the file.
constexpr int CompanyHeaderSize = 512;
constexpr int CompanyHeaderOffset = 4; // file offset of the block
constexpr int CompanyBodyOffset = CompanyHeaderOffset + CompanyHeaderSize;
// Where in the block the last-backup moment lies: the day number, then the seconds.
constexpr int BackupDateOffset = 134;
constexpr int BackupDateSize = 8;

using TCompanyHeaderBlock = std::array<uint8_t, CompanyHeaderSize>;

struct TCompanyHeaderFields {
    std::string GUID;      // at most 60 characters are stored
    std::string Name;      // at most 60 characters are stored
    int32_t Reserved1 = 0; // kept as read
    int32_t Reserved2 = 0;
    int32_t Reserved3 = 0;
    double BackupDate = 0; // days since 30 December 1899; 0 means never backed up
};

// Day number (day 0 = 1 January 1600) of 30 December 1899, the zero of date-time values.
constexpr int32_t DateTimeZeroDay = 109571;

TCompanyHeaderBlock EncodeCompanyHeader(const TCompanyHeaderFields& fields);
TCompanyHeaderFields DecodeCompanyHeader(const TCompanyHeaderBlock& block);

// Splits a date-time value into the stored day number and seconds since midnight.
void SplitBackupDate(double backupDate, int32_t& day, int32_t& seconds);
double JoinBackupDate(int32_t day, int32_t seconds);
