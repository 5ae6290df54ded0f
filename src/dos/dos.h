// DOS file services over the host file system: one object per program.
//
// Host folders appear as DOS drives; every host entry has one DOS name (its own 8.3 name or
// an alias); each request answers with DOS's carry flag, AX and its own outputs. Paths are
// byte strings in DOS form ("C:\\DOCS\\README.TXT", "..\\X", "*.TXT").
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/transfer_observer.h"
#include "dos/types.h"

namespace dos {

class Dos {
  public:
    /// The program's default: C: = "/", current drive C:, current directory = the process's
    /// working directory in DOS form.
    Dos();
    /// A drive table of one's own (tests): current drive `currentDrive`, at its root.
    explicit Dos(std::vector<Drive> drives, char currentDrive = 'C');
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // --- Drives and directories -------------------------------------------------------
    /// 0Eh: select the current drive (0 = A). AX low byte: the number of logical drives.
    /// An invalid drive leaves the current drive as it is.
    Status selectDrive(std::uint8_t drive);
    /// 19h: the current drive (0 = A).
    std::uint8_t currentDrive() const;
    /// 3Bh: change the current directory of the path's drive (not the current drive).
    Status changeDirectory(std::string_view path);
    /// 47h: the current directory of `drive` (0 = default, 1 = A) without drive letter and
    /// without leading backslash ("" at the root, "DOCS\\OLD" below it).
    Status currentDirectory(std::uint8_t drive, std::string& path) const;
    /// 60h: the qualified form of `name`: "C:\\DIR\\NAME.EXT", upper case, `.`/`..` resolved,
    /// blanks after the last component dropped. Does not ask whether the file exists.
    Status qualify(std::string_view name, std::string& qualified) const;

    // --- Files ------------------------------------------------------------------------
    /// 3Ch: create or truncate; AX = the handle. Keeps host names as DOS overwrites
    /// same-named files; never truncates a read-only file or a file open in the process.
    Status create(std::string_view path, std::uint8_t attributes = 0);
    /// 3Dh: open; `mode` bits 0..2 = access (0 read, 1 write, 2 both). AX = the handle.
    Status open(std::string_view path, std::uint8_t mode = 0);
    /// 3Eh.
    Status close(Handle handle);
    /// 3Fh: AX = the bytes read (0 at the end of the file).
    Status read(Handle handle, std::span<std::uint8_t> buffer);
    /// 40h: AX = the bytes stored; a full disk gives a short count with carry clear.
    Status write(Handle handle, std::span<const std::uint8_t> buffer);
    /// 42h: move the handle's position to `offset` from the start (`origin` 0), the current
    /// position (1) or the end of the file (2); `position` receives the new one, AX its low
    /// word. Positions are 64-bit (files past 4 GiB). A bad origin, or a position before the
    /// start, is refused with code 1.
    Status seek(Handle handle, std::uint8_t origin, std::int64_t offset, std::uint64_t& position);
    /// 41h: delete one file (no wildcards). A read-only file is refused with code 5.
    Status deleteFile(std::string_view path);
    /// 41h for a file a handle read before: deletes it only while the name still stands for
    /// that very file, unchanged (`expected`, from fileIdentity). Another file under the name,
    /// or the file written to since, stays, with carry clear and `deleted` false. The
    /// entry is checked and removed through its folder in two calls right after another.
    Status deleteFile(std::string_view path, const FileIdentity& expected, bool& deleted);
    /// 4300h: the attributes (CX) of a file or directory.
    Status getAttributes(std::string_view path, std::uint8_t& attributes) const;
    /// A copy's new file, for the file open for reading on `source` (not a DOS request): made
    /// beside `destination` without a name (a hidden named one where the file system has no
    /// unnamed files) and given the name by placeCopy once it is whole; AX = the handle. It is
    /// refused as a create of `destination` is (a read-only file, a folder, a file open in the
    /// process or the source itself: code 5). Whether it replaces a file is decided here: the
    /// name held one or not. A replaced file's mode, owner and group are kept; a new file
    /// has the source's access bits with the owner's write bit, under the umask; with
    /// `keepOwner` (a Move) not under the umask, with the source's extended attributes and ACL
    /// where the destination takes them, and the source's owner and group where the host
    /// permits it.
    Status createCopy(std::string_view destination, Handle source, bool keepOwner = false);
    /// Gives the copy on `handle` its destination name (not a DOS request): every byte is
    /// written out and the time set stands; a copy that replaces a file, or a `durable` one
    /// (a Move, whose source goes next), is on the disk before it takes the name, and a durable
    /// one's folder after. A name that was free is taken only while it still is: code 80 when
    /// another program made a file there meanwhile, which stays. A full disk is code 39.
    /// Closing the handle of a copy that was not placed discards it.
    Status placeCopy(Handle handle, bool durable);
    /// Moves the next bytes of the file open for reading on `source`, from its position, to
    /// the position of `destination` (not a DOS request), as a read and a write of them would,
    /// but inside the kernel: the first move into an empty copy from the source's start shares
    /// every block where the file system can (XFS with reflink, btrfs); later ones copy at most
    /// kKernelPiece bytes (copy_file_range), a hole kept a hole. `moved` is 0 when the kernel
    /// moved nothing: at the end, where it cannot, after any host error, and while a test plans
    /// faults of reads and writes; read and write then carry on from the same positions and meet
    /// whatever stopped it, with DOS's results.
    Status copyInKernel(Handle source, Handle destination, std::uint64_t& moved);
    static constexpr std::uint64_t kKernelPiece = std::uint64_t{4} << 20;
    /// Moves the file `source` to the file name `destination` by renaming it (not a DOS
    /// request), where that leaves what a copy and a delete of the source would: the same host
    /// file system, a source that may be deleted and a name that a copy may take or replace, by
    /// the rules of createCopy. The file keeps its inode, owner, mode, times, attributes and
    /// other links; the destination's folder and then the source's are synced. `moved` is false,
    /// with carry clear, wherever the rename is not for this move (across file systems, a
    /// read-only source or destination, a refused rename): the caller copies instead. A name
    /// that was free and that another program took meanwhile stays its own: code 80.
    Status moveFile(std::string_view source, std::string_view destination, bool& moved);
    /// Whether a copy in progress is to stop: an interrupt signal waits, or the transfer
    /// observer says the user asked for it.
    bool stopRequested() const;
    /// 68h: commit the file: every byte written through the handle is on the disk when the
    /// request returns.
    Status commitFile(Handle handle);
    /// The host file's identity as the handle sees it now (not a DOS request).
    Status fileIdentity(Handle handle, FileIdentity& identity);
    /// 5700h: the handle's packed date and time.
    Status getFileTime(Handle handle, DateTime& stamp);
    /// 5701h: set the handle's date and time (the file's modification time). A value that
    /// was read from another handle keeps that file's exact time.
    Status setFileTime(Handle handle, DateTime stamp);

    // --- Searching --------------------------------------------------------------------
    /// 1Ah: the disk transfer area for 4Eh/4Fh; the caller keeps it alive.
    void setDiskTransferArea(FindRecord* record);
    /// 4Eh: find the first entry matching `spec` (wildcards in the last component) whose
    /// attributes fit `attributes` (hidden, system and directory entries only when asked).
    Status findFirst(std::string_view spec, std::uint8_t attributes);
    /// 4Fh: the next entry of the search held in the disk transfer area.
    Status findNext();
    /// The toolkit's directory search: every file or every subdirectory (without `.` and
    /// `..`) of `directory` whose DOS name matches `pattern`, in directory order.
    Status searchDirectory(std::string_view directory, std::string_view pattern, EntryKind kind,
                           std::vector<DirEntry>& entries) const;
    /// The lists' reading of a directory: the DOS names of the files or subdirectories of
    /// `directory` that match `pattern` and are neither hidden nor system, in directory order.
    /// An entry whose kind the folder's own record tells is not stat-ed, so that a folder of a
    /// million files lists in about the time its names take to read.
    Status listNames(std::string_view directory, std::string_view pattern, EntryKind kind,
                     std::vector<ShortName>& names) const;
    /// The drive letters of the table, in order.
    std::vector<char> driveLetters() const;
    /// Whether the drive's host folder is there and readable.
    bool driveReady(char letter) const;
    /// Whether two DOS names denote one host file (the same device and inode).
    Status sameFile(std::string_view a, std::string_view b, bool& same) const;
    /// The host path of a DOS path, if it resolves (tests and diagnostics).
    std::optional<std::filesystem::path> hostPath(std::string_view path) const;

    // --- Critical errors, version, Ctrl-Break -----------------------------------------
    /// 35h/25h for vector 24h: the program's critical-error handler, or null for none.
    CriticalHandler* criticalVector() const;
    void setCriticalVector(CriticalHandler* handler);
    /// 59h: the extended error of the last failed request or critical error.
    ExtendedError extendedError() const;
    /// 30h.
    Version version() const;
    /// 33h: Ctrl-Break checking. While off, SIGINT, SIGTERM and SIGHUP are held back until
    /// it is switched on again (a copy sees them waiting through stopRequested, stops and
    /// discards its file first).
    bool breakChecking() const;
    void setBreakChecking(bool on);

    // --- Transfers ----------------------------------------------------------------------
    /// The observer told of opens for reading and of writes (a progress display), or null
    /// for none. Not owned: the program removes it before it goes.
    void setTransferObserver(TransferObserver* observer);
    TransferObserver* transferObserver() const;

    // --- Platform queries -------------------------------------------------------------
    /// Free string memory in bytes; above 4096 unless a test sets another value.
    std::int32_t freeStringMemory() const;
    void setFreeStringMemory(std::int32_t bytes);

    // --- Fault injection (tests only) -------------------------------------------------
    void injectFault(const Fault& fault);
    /// A fault of the host calls under the file buffers.
    void injectHostFault(HostFault fault);
    /// Lets the disk take only `bytes` more bytes of storage (nothing: no limit).
    void limitRoom(std::optional<std::uint64_t> bytes);
    /// Clears the faults of both kinds.
    void clearFaults();
    void setVersion(Version version);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dos
