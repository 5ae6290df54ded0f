// Value types of the DOS services: request results, the find record, attributes,
// error codes, the critical-error protocol and the fault plan used by tests.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/short_name.h"

namespace dos {

/// DOS's result of a request: the carry flag and AX. With carry set, AX is the DOS error code.
struct Status {
    bool carry = false;
    std::uint16_t ax = 0;

    static Status ok(std::uint16_t ax = 0) { return {false, ax}; }
    static Status fail(std::uint16_t code) { return {true, code}; }
    explicit operator bool() const { return !carry; }
};

/// A file handle as DOS hands it out. Never 0.
using Handle = std::uint16_t;

/// File attribute bits, as in the find record and requests 3Ch/4300h/4Eh.
namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolume = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
}  // namespace attr

/// DOS error codes the layer returns in AX with carry set.
namespace err {
inline constexpr std::uint16_t kInvalidFunction = 1;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;
inline constexpr std::uint16_t kInsufficientMemory = 8;
inline constexpr std::uint16_t kInvalidAccessCode = 12;
inline constexpr std::uint16_t kInvalidDrive = 15;
inline constexpr std::uint16_t kCurrentDirectory = 16;
inline constexpr std::uint16_t kNotSameDevice = 17;
inline constexpr std::uint16_t kNoMoreFiles = 18;
/// The disk holds no room for what was written (placing a copy: the bytes it gathered).
inline constexpr std::uint16_t kInsufficientDiskSpace = 39;
/// The name a copy was to take without replacing anything is taken (another program made it).
inline constexpr std::uint16_t kFileExists = 80;
// Extended error codes 59h reports for critical errors (19 + critical code), and the two
// sharing-layer codes.
inline constexpr std::uint16_t kWriteProtect = 19;
inline constexpr std::uint16_t kNotReady = 21;
inline constexpr std::uint16_t kWriteFault = 29;
inline constexpr std::uint16_t kReadFault = 30;
inline constexpr std::uint16_t kGeneralFailure = 31;
inline constexpr std::uint16_t kSharingViolation = 0x20;
inline constexpr std::uint16_t kLockViolation = 0x21;
}  // namespace err

/// Critical-error codes handed to the 24h handler (low byte of DI).
namespace critical {
inline constexpr std::uint8_t kWriteProtected = 0;
inline constexpr std::uint8_t kUnknownUnit = 1;
inline constexpr std::uint8_t kNotReady = 2;
inline constexpr std::uint8_t kWriteFault = 10;
inline constexpr std::uint8_t kReadFault = 11;
inline constexpr std::uint8_t kGeneralFailure = 12;
inline constexpr std::uint8_t kSharingViolation = 13;
}  // namespace critical

/// The answer of a critical-error handler (AL on return from interrupt 24h).
enum class CriticalAction : std::uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };

/// A program's interrupt 24h handler. The layer calls it during a request that meets a
/// critical error, before the request returns. The handler may call Dos::extendedError().
class CriticalHandler {
  public:
    virtual ~CriticalHandler() = default;
    virtual CriticalAction onCriticalError(std::uint8_t code) = 0;
};

/// The 43-byte find record (disk transfer area of 4Eh/4Fh), in DOS's layout:
/// 0..20 reserved (the layer keeps its search there), 21 attribute, 22..23 time,
/// 24..25 date, 26..29 size (its low 32 bits), 30..42 the NUL-terminated name. Beside the
/// 43 bytes, for the program's own use, the high 32 bits of the size: a second size word, as
/// DOS's later long-name find record has.
struct FindRecord {
    std::array<std::uint8_t, 43> bytes{};
    std::uint32_t sizeHigh = 0;

    std::uint8_t attribute() const { return bytes[21]; }
    std::uint16_t time() const { return static_cast<std::uint16_t>(bytes[22] | bytes[23] << 8); }
    std::uint16_t date() const { return static_cast<std::uint16_t>(bytes[24] | bytes[25] << 8); }
    std::uint32_t size() const {
        return static_cast<std::uint32_t>(bytes[26]) | static_cast<std::uint32_t>(bytes[27]) << 8 |
               static_cast<std::uint32_t>(bytes[28]) << 16 |
               static_cast<std::uint32_t>(bytes[29]) << 24;
    }
    /// The whole size: the second size word over the record's own.
    std::uint64_t fullSize() const { return std::uint64_t{sizeHigh} << 32 | size(); }
    /// The name up to its NUL (at most 12 characters).
    std::string name() const;
};

/// What 59h reports about the last error.
struct ExtendedError {
    std::uint16_t code = 0;       ///< AX
    std::uint8_t errorClass = 0;  ///< BH
    std::uint8_t action = 0;      ///< BL
    std::uint8_t locus = 0;       ///< CH
};

/// The DOS version that 30h reports.
struct Version {
    std::uint8_t major = 5;
    std::uint8_t minor = 0;
};

/// Packed DOS date and time words.
struct DateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};

/// One entry of a directory search for the toolkit's lists.
struct DirEntry {
    ShortName name;  ///< the DOS name (own 8.3 name or alias)
    std::uint8_t attributes = 0;
    std::uint64_t size = 0;
    DateTime stamp;
};

/// What a directory search for the toolkit returns.
enum class EntryKind { Files, Directories };

/// A drive letter and the host folder it stands for.
struct Drive {
    char letter = 'C';  ///< upper case, 'A'..'Z'
    std::filesystem::path hostRoot;
};

/// DOS functions that fault injection can target.
enum class Function : std::uint8_t {
    ChangeDirectory = 0x3B,
    Create = 0x3C,
    Open = 0x3D,
    Close = 0x3E,
    Read = 0x3F,
    Write = 0x40,
    Delete = 0x41,
    Seek = 0x42,
    GetAttributes = 0x43,
    CurrentDirectory = 0x47,
    FindFirst = 0x4E,
    FindNext = 0x4F,
    FileTime = 0x57,
    Qualify = 0x60,
    Commit = 0x68,
    // The layer's own requests of a copy, which DOS had no number for.
    CreateCopy = 0xC0,
    PlaceCopy = 0xC1,
    KernelCopy = 0xC2,
    MoveFile = 0xC3,
};

/// One injected fault: the `nth` request (1-based, counted from when the fault was added) of
/// `function` fails with a DOS code, raises a critical error, stores fewer bytes, fails as a
/// host error fails it, or waits while another program changes the disk.
struct Fault {
    enum class Kind {
        DosError,
        Critical,
        ShortWrite,
        /// The request meets the host error `code` (an errno) and answers as the layer's
        /// errno table has it; a close is carried out first, as the host carries it out.
        HostError,
        /// Nothing fails: `before` runs (another program at work), then the request.
        Meanwhile,
    };
    Function function = Function::Read;
    unsigned nth = 1;
    Kind kind = Kind::DosError;
    std::uint16_t code = 0;         ///< DosError: the DOS code; Critical: the critical code
    std::uint16_t extended = 0;     ///< Critical: the extended error 59h reports (0: 19 + code)
    std::uint16_t bytesStored = 0;  ///< ShortWrite: how many bytes the write stores
    bool repeat = false;            ///< every request from the nth on, not only the nth
    std::function<void()> before = nullptr;  ///< Meanwhile: what the other program does
};

/// What a host file was when a handle read it: a file that is replaced or written into
/// afterwards no longer matches.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    timespec modified{};
    /// The inode's change time: a write whose modification time was put back still moves it.
    timespec changed{};

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

/// One injected fault of the host calls under the layer's file buffers (tests only): the
/// `nth` call of `call` (1-based, counted from when the fault was added) first runs `before`,
/// when given (a change made behind the layer's back), then fails with `error` (an errno),
/// or is made as usual when `error` is 0.
struct HostFault {
    enum class Call : std::uint8_t {
        WriteOut,   ///< writing gathered bytes out to the file
        ReadAhead,  ///< filling a reading handle's buffer from the file
        Sync,       ///< putting a file's bytes on the disk (fdatasync)
        Unnamed,    ///< making a copy's unnamed file (EOPNOTSUPP: the file system has none)
        Rename,     ///< a Move's rename of its file (EXDEV: across file systems)
    };
    Call call = Call::WriteOut;
    unsigned nth = 1;
    int error = 0;
    std::function<void()> before = nullptr;
};

}  // namespace dos
