// The two translation tables of the file-services library: DOS error codes and critical-error
// codes to the library's error numbers.
#pragma once

#include <array>
#include <cstdint>

namespace filesvc {

/// Error numbers by the critical-error code that DOS hands to the critical-error handler
/// (0 to 12); entry 13 serves every code of 13 or more.
inline constexpr std::array<std::uint8_t, 14> CriticalErrorTable = {
    70,   // 0 write-protected disk
    68,   // 1 unknown unit
    71,   // 2 drive not ready
    57,   // 3 unknown command
    57,   // 4 data error (CRC)
    57,   // 5 bad request structure length
    57,   // 6 seek error
    72,   // 7 unknown media type
    57,   // 8 sector not found
    27,   // 9 printer out of paper
    25,   // 10 write fault
    57,   // 11 read fault
    57,   // 12 general failure
    127,  // 13 and later: sharing, lock, invalid disk change, ...
};

/// Error numbers by DOS error code (0 to 32); entry 33 serves every code of 33 or more.
/// Indices 19, 20, 21, 22, 27, 30, 31 and 32 double as the library's own condition codes.
inline constexpr std::array<std::uint8_t, 34> DosErrorTable = {
    0,    // 0 no error
    127,  // 1 invalid function number
    53,   // 2 file not found
    76,   // 3 path not found
    78,   // 4 too many open files
    75,   // 5 access denied
    52,   // 6 invalid handle
    127,  // 7 memory control blocks destroyed
    127,  // 8 insufficient memory
    127,  // 9 invalid memory block address
    127,  // 10 invalid environment
    127,  // 11 invalid format
    127,  // 12 invalid access code
    127,  // 13 invalid data
    127,  // 14 reserved
    77,   // 15 invalid drive
    75,   // 16 attempt to remove the current directory
    74,   // 17 not the same device
    53,   // 18 no more files
    64,   // 19 write-protected disk; a name is empty or too long
    58,   // 20 unknown unit; a copy's free name was taken by another program meanwhile
    61,   // 21 drive not ready; fewer bytes written than read
    67,   // 22 unknown command; create refused, no file of that name
    62,   // 23 data error (CRC)
    80,   // 24 bad request structure length
    81,   // 25 seek error
    82,   // 26 unknown media type
    83,   // 27 sector not found; a caller's string is too short
    84,   // 28 printer out of paper
    73,   // 29 write fault
    85,   // 30 read fault; lock violation seen by the critical-error handler
    86,   // 31 general failure; sharing violation seen by the critical-error handler
    87,   // 32 sharing violation; create refused, destination read-only
    127,  // 33 and later
};

/// The library's own condition codes, passed to `MapDosError` for conditions DOS does not
/// report by these codes.
namespace condition {
inline constexpr std::uint16_t kBadName = 19;              // -> 64 "Bad file name"
inline constexpr std::uint16_t kNameTaken = 20;            // -> 58 "File already exists"
inline constexpr std::uint16_t kShortWrite = 21;           // -> 61 "Disk full"
inline constexpr std::uint16_t kNoSuchFile = 22;           // -> 67 "Too many files"
inline constexpr std::uint16_t kStringTooShort = 27;       // -> 83
inline constexpr std::uint16_t kLockViolation = 30;        // -> 85
inline constexpr std::uint16_t kSharingViolation = 31;     // -> 86
inline constexpr std::uint16_t kReadOnlyDestination = 32;  // -> 87
}  // namespace condition

}  // namespace filesvc
