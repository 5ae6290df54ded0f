// The DOS layer's file buffers (read-ahead, write-behind, zeros kept as holes) and a copy's
// own requests against a plain model. Each input is a small program of requests on one file
// through one or two handles: create, open, read, write, seek, commit and close, and copies
// into it from a source file with holes opened for reading first (so that the create keeps
// the holes of zeros written to it), through the kernel's copy first where the input says so.
// Request sizes run from 0 to 65535, most of them small or 4096; written bytes are zeros,
// runs of zeros with a few other bytes, or other bytes; every handle starts at a base
// position of 0, just below 4 GiB or anywhere below 2^40, and seeks go anywhere below 2^40,
// the file kept sparse. Two more steps work on the whole file: a copy of the source as the
// file services make one (the source opened and its time read, createCopy over the file or at
// a free name, the bytes moved by the kernel's pieces and by reads and writes, the time set,
// placeCopy, close), with one fault of a host call (a write-out, a sync, the unnamed file, a
// read-ahead) or of a copy's request (a short write, the placing, a kernel copy) on the way;
// and the Move by rename of the file to a free name or over another file, with or without a
// rename across file systems or a refused request.
//
// The input is read as fixed-size records (one for the run, one for each step), so that the
// fuzzer's changes stay inside a step and its inputs run all 96 steps.
//
// What must hold: every request answers as DOS answers it (a read gives the model's bytes, a
// write stores every byte it is given, a seek lands where the model says, a request the
// handle's access refuses is refused with code 5); after the close of the file's last
// handle, and after a commit of every open handle, the host file has the model's size and
// every one of its bytes, the model being plain positioned writes made in request order.
// After a copy, whatever failed, the name holds the file it held (nothing, if it was free)
// or the whole source with its time, a copy placed the latter; a copy over a file open in the
// process is refused with code 5; a copy with no fault in its way fails nowhere. After a
// move the file has the model's bytes at its new name and none at the old, or, not moved,
// both names hold what they held; a move in one folder of a closed file with no fault
// renames it, one of an open file does not. After each copy and move the folder holds the
// run's files and nothing else (no hidden file of a copy).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "dos/dos.h"
#include "dos/host_io.h"
#include "fuzz_support.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using fuzz::require;

constexpr std::uint64_t kPage = 4096;
constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
/// Positions reach this far: base positions and seeks anywhere below it.
constexpr std::uint64_t kFar = std::uint64_t{1} << 40;
constexpr std::size_t kMaxSteps = 96;
/// The input's record for the run, and for each step.
constexpr std::size_t kHeader = 32;
constexpr std::size_t kRecord = 16;

// The file's bytes as plain positioned writes leave them: pages that were written, zeros
// elsewhere, and the size.
class Model {
  public:
    void write(std::uint64_t at, const Bytes& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const std::uint64_t offset = at + done;
            Bytes& page = pages_[offset / kPage];
            page.resize(kPage);
            const std::size_t inPage = offset % kPage;
            const std::size_t n = std::min<std::size_t>(kPage - inPage, bytes.size() - done);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done), n,
                        page.begin() + static_cast<std::ptrdiff_t>(inPage));
            done += n;
        }
        if (!bytes.empty()) {
            size_ = std::max(size_, at + bytes.size());
        }
    }
    /// Up to `count` bytes from `at`, as far as the size.
    Bytes read(std::uint64_t at, std::size_t count) const {
        const std::uint64_t end = std::min(size_, at + count);
        Bytes out(at < end ? end - at : 0);
        for (std::size_t done = 0; done < out.size();) {
            const std::uint64_t offset = at + done;
            const std::size_t inPage = offset % kPage;
            const std::size_t n = std::min<std::size_t>(kPage - inPage, out.size() - done);
            if (auto page = pages_.find(offset / kPage); page != pages_.end()) {
                std::copy_n(page->second.begin() + static_cast<std::ptrdiff_t>(inPage), n,
                            out.begin() + static_cast<std::ptrdiff_t>(done));
            }
            done += n;
        }
        return out;
    }
    /// The size after a host file was given more size (a hole at its end).
    void extend(std::uint64_t size) { size_ = std::max(size_, size); }
    std::uint64_t size() const { return size_; }
    const std::map<std::uint64_t, Bytes>& pages() const { return pages_; }

  private:
    std::map<std::uint64_t, Bytes> pages_;
    std::uint64_t size_ = 0;
};

// A host descriptor of the checks' own, opened past the layer.
dos::host::FileDescriptor openHost(const fs::path& path, int flags = O_RDONLY) {
    return dos::host::FileDescriptor(::open(path.c_str(), flags | O_CLOEXEC, 0644));
}

Bytes hostBytes(int fd, std::uint64_t at, std::size_t count) {
    Bytes bytes(count);
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(at + got));
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::string where(std::uint64_t at) { return "at offset " + std::to_string(at); }

// How the host file at `path` differs from the model's size and bytes ("" when it does not):
// every data region the host reports has the model's bytes, and so has every page the model
// wrote (zeros in the host's holes included).
std::string differences(const fs::path& path, const Model& model) {
    const auto file = openHost(path);
    if (file.get() < 0) {
        return "the file is not there";
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) {
        return "the file cannot be read";
    }
    if (static_cast<std::uint64_t>(st.st_size) != model.size()) {
        return "its size is " + std::to_string(st.st_size) + ", not " +
               std::to_string(model.size());
    }
    constexpr std::size_t kChunk = 1 << 16;
    for (off_t at = 0;;) {
        const off_t data = ::lseek(file.get(), at, SEEK_DATA);
        if (data < 0) {
            break;
        }
        const off_t hole = ::lseek(file.get(), data, SEEK_HOLE);
        if (hole <= data) {
            return "the host names a data region that ends before it starts";
        }
        for (auto from = static_cast<std::uint64_t>(data); from < static_cast<std::uint64_t>(hole);
             from += kChunk) {
            const std::size_t n =
                std::min<std::uint64_t>(kChunk, static_cast<std::uint64_t>(hole) - from);
            if (hostBytes(file.get(), from, n) != model.read(from, n)) {
                return "its bytes differ " + where(from);
            }
        }
        at = hole;
    }
    for (const auto& [index, page] : model.pages()) {
        const std::uint64_t from = index * kPage;
        if (from >= model.size()) {
            continue;
        }
        const Bytes expected = model.read(from, kPage);
        if (hostBytes(file.get(), from, expected.size()) != expected) {
            return "its bytes differ " + where(from);
        }
    }
    return {};
}

// The host file at `path` has the model's size and every one of its bytes; `when` says at
// which point of the run it is checked and what the model is there.
void checkHost(const fs::path& path, const Model& model, const std::string& when) {
    const std::string found = differences(path, model);
    require(found.empty(), when, path.filename().string() + ": " + found);
}

// The folder of one fuzzing process; each input gets file names of its own in it.
class Folder {
  public:
    const fs::path& path() const { return folder_.path(); }
    /// A fresh 8.3 name: `letter` and seven digits.
    std::string freshName(char letter) {
        char name[16];
        std::snprintf(name, sizeof name, "%c%07u.DAT", letter, ++names_ % 10000000u);
        return name;
    }

  private:
    test_support::TempFolder folder_{"tandril-fuzz-files-"};
    unsigned names_ = 0;
};

// A position anywhere below 2^40, taken from five bytes of the input.
std::uint64_t farPosition(fuzz::InputReader& in) {
    std::uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
        value = value << 8 | in.byte();
    }
    return value & (kFar - 1);
}

std::size_t requestSize(fuzz::InputReader& in) {
    switch (in.below(8)) {
        case 0:
        case 1:
            return 4096;
        case 2:
            return in.below(16);
        case 3:
            return 1 + in.below(256);
        case 4:
            return 512;
        case 5:
            return 65535;
        case 6:
            return in.byte() | static_cast<std::size_t>(in.byte()) << 8;
        default:
            return 4096 * (1 + in.below(15)) - in.below(2);
    }
}

// Bytes to write: zeros, zeros with a few other bytes, or other bytes.
Bytes content(fuzz::InputReader& in, std::size_t size) {
    Bytes bytes(size);
    const unsigned kind = in.below(4);
    const std::uint8_t seed = in.byte();
    if (kind == 2) {
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + 1) | 1;
        }
    } else if (kind == 3 && size > 0) {
        for (unsigned n = 1 + in.below(4); n > 0; --n) {
            bytes[(in.byte() | static_cast<std::size_t>(in.byte()) << 8) % size] = seed | 0x80;
        }
    }
    return bytes;
}

// The faults a copy may meet: of the host calls under the buffers (a write-out, a sync, the
// unnamed file, a read-ahead) or of the copy's own requests.
struct PlannedFault {
    /// A request of the copy may fail because of it. The unnamed file refused as the file
    /// system refuses it (EOPNOTSUPP) is no failure: the copy goes by a hidden name instead.
    bool mayFail = false;
    std::string what;
};

PlannedFault planOneFault(dos::Dos& dos, fuzz::InputReader& in, unsigned kind) {
    static constexpr std::array<int, 4> kErrors = {EIO, ENOSPC, EDQUOT, EIO};
    const int error = kErrors[in.below(kErrors.size())];
    const unsigned nth = 1 + in.below(16);
    using Call = dos::HostFault::Call;
    switch (kind) {
        case 0:
            dos.injectHostFault({Call::WriteOut, nth, error});
            return {true, "write-out " + std::to_string(nth) + " fails"};
        case 1:
            dos.injectHostFault({Call::Sync, 1 + nth % 2, error});
            return {true, "sync " + std::to_string(1 + nth % 2) + " fails"};
        case 2:
            dos.injectHostFault({Call::Unnamed, 1, EOPNOTSUPP});
            return {false, "no unnamed files"};
        case 3:
            dos.injectHostFault({Call::Unnamed, 1, error});
            return {true, "the unnamed file fails"};
        case 4:
            dos.injectHostFault({Call::ReadAhead, nth, EIO});
            return {true, "read-ahead " + std::to_string(nth) + " fails"};
        case 5: {
            dos::Fault fault;
            fault.function = dos::Function::Write;
            fault.nth = nth;
            fault.kind = dos::Fault::Kind::ShortWrite;
            fault.bytesStored = static_cast<std::uint16_t>(in.byte() << 4);
            dos.injectFault(fault);
            return {true, "write " + std::to_string(nth) + " is short"};
        }
        case 6: {
            dos::Fault fault;
            fault.function = dos::Function::PlaceCopy;
            fault.kind =
                in.below(2) == 0 ? dos::Fault::Kind::DosError : dos::Fault::Kind::HostError;
            fault.code = fault.kind == dos::Fault::Kind::DosError
                             ? dos::err::kAccessDenied
                             : static_cast<std::uint16_t>(error);
            dos.injectFault(fault);
            return {true, "placing fails"};
        }
        case 7: {
            dos::Fault fault;
            fault.function = dos::Function::KernelCopy;
            fault.nth = 1 + nth % 3;
            fault.kind = dos::Fault::Kind::HostError;
            fault.code = static_cast<std::uint16_t>(error);
            dos.injectFault(fault);
            return {true, "kernel copy " + std::to_string(fault.nth) + " fails"};
        }
        default:
            return {false, "no fault"};
    }
}

// One fault as above; where it is not of the unnamed file itself, a third of the copies are
// also made under a hidden name (the file system has no unnamed files), so that a copy that
// fails leaves its hidden file to the close.
PlannedFault planFault(dos::Dos& dos, fuzz::InputReader& in) {
    const unsigned kind = in.below(10);
    const bool hidden = kind != 2 && kind != 3 && in.below(3) == 0;
    if (hidden) {
        dos.injectHostFault({dos::HostFault::Call::Unnamed, 1, EOPNOTSUPP});
    }
    PlannedFault fault = planOneFault(dos, in, kind);
    if (hidden) {
        fault.what += ", no unnamed files";
    }
    return fault;
}

struct OpenHandle {
    dos::Handle handle = 0;
    std::uint8_t access = 2;
    std::uint64_t position = 0;
};

class Run {
  public:
    Run(Folder& folder, fuzz::InputReader& in)
        : folder_(folder), target_(folder.freshName('T')), base_(basePosition(in)) {
        if (in.below(4) != 0) {
            makeSource(in);
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        std::error_code ignored;
        for (const std::string& name : names_) {
            fs::remove(folder_.path() / name, ignored);
        }
    }

    void step(fuzz::InputReader& in) {
        switch (in.below(12)) {
            case 0:
                create();
                break;
            case 1:
                open(static_cast<std::uint8_t>(in.below(3)));
                break;
            case 2:
            case 3:
                if (OpenHandle* h = pick(in)) {
                    const std::size_t size = requestSize(in);
                    write(*h, content(in, size));
                }
                break;
            case 4:
                if (OpenHandle* h = pick(in)) {
                    read(*h, requestSize(in));
                }
                break;
            case 5:
                if (OpenHandle* h = pick(in)) {
                    seek(*h, in);
                }
                break;
            case 6:
                if (OpenHandle* h = pick(in)) {
                    commit(*h);
                }
                break;
            case 7:
                if (!handles_.empty()) {
                    close(in.below(static_cast<unsigned>(handles_.size())));
                }
                break;
            case 8:
                if (OpenHandle* h = pick(in)) {
                    copy(*h, in);
                }
                break;
            case 9:
            case 10:
                copyAsProgram(in);
                break;
            default:
                move(in);
                break;
        }
    }

    /// Closes every handle (the file is checked after the last).
    void finish() {
        closeAll();
        if (sourceHandle_ != 0) {
            require(!dos_.close(sourceHandle_).carry, "the close of the source failed");
        }
    }

  private:
    // Where the handles start: at 0, just below 4 GiB, or anywhere below 2^40 (on a page
    // boundary or not).
    static std::uint64_t basePosition(fuzz::InputReader& in) {
        switch (in.below(4)) {
            case 0:
                return 0;
            case 1:
                return k4GiB - 1 - in.below(64) * 1000;
            case 2:
                return farPosition(in);
            default:
                return farPosition(in) & ~(kPage - 1);
        }
    }

    // A source of data and holes shorter and longer than the layer's buffers, with a hole at
    // its end or not, opened for reading.
    void makeSource(fuzz::InputReader& in) {
        source_ = folder_.freshName('S');
        const auto file = openHost(folder_.path() / source_, O_WRONLY | O_CREAT | O_EXCL);
        require(file.get() >= 0, "the source cannot be made");
        names_.insert(source_);
        std::uint64_t at = 0;
        for (unsigned pieces = 1 + in.below(4); pieces > 0; --pieces) {
            at += in.below(4) == 0 ? 0 : kPage * (1 + in.below(64));
            const std::size_t pages = 1 + in.below(48);
            const std::size_t shorter = in.below(2) == 0 ? 0 : in.below(kPage);
            Bytes data(kPage * pages - shorter);
            const std::uint8_t seed = in.byte();
            for (std::size_t i = 0; i < data.size(); ++i) {
                data[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 4096) | 1;
            }
            require(::pwrite(file.get(), data.data(), data.size(), static_cast<off_t>(at)) ==
                        static_cast<ssize_t>(data.size()),
                    "the source cannot be written");
            sourceModel_.write(at, data);
            at += data.size();
        }
        const std::uint64_t size = at + (in.below(2) == 0 ? 0 : kPage * in.below(96));
        require(::ftruncate(file.get(), static_cast<off_t>(size)) == 0,
                "the source cannot be sized");
        sourceModel_.extend(size);
        dos::Status opened = dos_.open(source_, 0);
        require(!opened.carry, "the source cannot be opened");
        sourceHandle_ = opened.ax;
    }

    OpenHandle* pick(fuzz::InputReader& in) {
        if (handles_.empty()) {
            return nullptr;
        }
        return &handles_[in.below(static_cast<unsigned>(handles_.size()))];
    }

    fs::path hostPath(const std::string& name) const { return folder_.path() / name; }

    // The folder holds the files of the run and nothing else: no copy's hidden file, no
    // copy left under a name that was free.
    void checkFolder(const std::string& when) const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            found.insert(entry.path().filename().string());
        }
        for (const std::string& name : found) {
            require(names_.count(name) == 1, when + ": the folder holds a file no request left",
                    name);
        }
        for (const std::string& name : names_) {
            require(found.count(name) == 1, when + ": a file of the run is gone from the folder",
                    name);
        }
    }

    void startAtBase(OpenHandle& h) {
        std::uint64_t position = 0;
        dos::Status moved = dos_.seek(h.handle, 0, static_cast<std::int64_t>(base_), position);
        require(!moved.carry && position == base_, "a seek to the base failed");
        h.position = base_;
    }

    void create() {
        if (!handles_.empty()) {
            return;  // a create never truncates a file open in the process
        }
        dos::Status made = dos_.create(target_);
        require(!made.carry, "a create failed");
        model_ = Model{};
        exists_ = true;
        names_.insert(target_);
        handles_.push_back({made.ax, 2, 0});
        startAtBase(handles_.back());
    }

    void open(std::uint8_t mode) {
        if (handles_.size() >= 2) {
            return;
        }
        dos::Status opened = dos_.open(target_, mode);
        if (!exists_) {
            require(opened.carry && opened.ax == dos::err::kFileNotFound,
                    "an open of a file not made yet did not fail with 2");
            return;
        }
        require(!opened.carry, "an open failed");
        handles_.push_back({opened.ax, mode, 0});
        startAtBase(handles_.back());
    }

    void write(OpenHandle& h, const Bytes& bytes) {
        dos::Status put = dos_.write(h.handle, bytes);
        if (h.access == 0) {
            require(put.carry && put.ax == dos::err::kAccessDenied,
                    "a write through a handle open for reading was not refused");
            return;
        }
        require(!put.carry && put.ax == bytes.size(), "a write stored less than it was given",
                where(h.position));
        model_.write(h.position, bytes);
        h.position += bytes.size();
    }

    void read(OpenHandle& h, std::size_t count) {
        Bytes buffer(count);
        dos::Status got = dos_.read(h.handle, buffer);
        if (h.access == 1) {
            require(got.carry && got.ax == dos::err::kAccessDenied,
                    "a read through a handle open for writing was not refused");
            return;
        }
        require(!got.carry, "a read failed", where(h.position));
        buffer.resize(got.ax);
        require(buffer == model_.read(h.position, count),
                "a read gave other bytes than plain positioned writes left", where(h.position));
        h.position += got.ax;
    }

    void seek(OpenHandle& h, fuzz::InputReader& in) {
        const std::uint8_t origin = static_cast<std::uint8_t>(in.below(4));
        std::int64_t offset = static_cast<std::int16_t>(in.byte() | in.byte() << 8);
        switch (in.below(5)) {
            case 0:
                offset *= 4096;  // far forward or back
                break;
            case 1:
                if (origin == 0) {
                    offset += static_cast<std::int64_t>(base_);
                }
                break;
            case 2:
                // Anywhere below 2^40 from the start; from elsewhere as far forward or back.
                offset = static_cast<std::int64_t>(farPosition(in)) -
                         (origin == 0 ? 0 : static_cast<std::int64_t>(kFar / 2));
                break;
            default:
                break;
        }
        std::uint64_t position = 0;
        dos::Status moved = dos_.seek(h.handle, origin, offset, position);
        const std::int64_t from = origin == 0   ? 0
                                  : origin == 1 ? static_cast<std::int64_t>(h.position)
                                                : static_cast<std::int64_t>(model_.size());
        if (origin > 2 || from + offset < 0) {
            require(moved.carry && moved.ax == dos::err::kInvalidFunction,
                    "a seek with a bad origin or before the start was not refused");
            return;
        }
        const auto expected = static_cast<std::uint64_t>(from + offset);
        require(!moved.carry && position == expected && moved.ax == (expected & 0xFFFF),
                "a seek landed elsewhere", where(expected));
        h.position = expected;
    }

    // A commit puts the handle's bytes on the disk; once every open handle of the file is
    // committed the host file holds the model's bytes (a commit does not promise another
    // handle's bytes, so with two open both are committed).
    void commit(OpenHandle& h) {
        require(!dos_.commitFile(h.handle).carry, "a commit failed", where(h.position));
        for (const OpenHandle& other : handles_) {
            if (other.handle != h.handle) {
                require(!dos_.commitFile(other.handle).carry, "a commit of the other handle failed",
                        where(other.position));
            }
        }
        checkHost(hostPath(target_), model_,
                  handles_.size() == 1
                      ? "after a commit the host file differs from plain positioned writes"
                      : "after commits of both handles the host file differs from plain "
                        "positioned writes");
    }

    void closeAll() {
        while (!handles_.empty()) {
            close(0);
        }
    }

    void close(std::size_t index) {
        const dos::Handle handle = handles_[index].handle;
        handles_.erase(handles_.begin() + static_cast<std::ptrdiff_t>(index));
        require(!dos_.close(handle).carry, "a close failed");
        if (handles_.empty()) {
            checkHost(hostPath(target_), model_,
                      "after the last close the host file differs from plain positioned writes");
        }
    }

    // The program's copy: pieces moved by the kernel (for up to a few of them), then reads
    // of the source at its position, each written through `h`, up to the source's end.
    void copy(OpenHandle& h, fuzz::InputReader& in) {
        if (sourceHandle_ == 0) {
            return;
        }
        for (unsigned pieces = in.below(4); pieces > 0; --pieces) {
            std::uint64_t moved = 0;
            const dos::Status status = dos_.copyInKernel(sourceHandle_, h.handle, moved);
            if (h.access == 0) {
                require(status.carry && status.ax == dos::err::kAccessDenied,
                        "a kernel copy into a handle open for reading was not refused");
                return;
            }
            require(!status.carry, "a kernel copy failed", where(h.position));
            if (moved == 0) {
                break;
            }
            model_.write(h.position, sourceModel_.read(sourcePosition_, moved));
            h.position += moved;
            sourcePosition_ += moved;
        }
        static constexpr std::array<std::size_t, 4> kUnits = {4096, 4096, 512, 65535};
        const std::size_t unit = kUnits[in.below(kUnits.size())];
        Bytes buffer(unit);
        for (;;) {
            buffer.resize(unit);
            dos::Status got = dos_.read(sourceHandle_, buffer);
            require(!got.carry, "a read of the source failed");
            buffer.resize(got.ax);
            require(buffer == sourceModel_.read(sourcePosition_, unit),
                    "a read of the source gave other bytes than it holds", where(sourcePosition_));
            sourcePosition_ += got.ax;
            if (got.ax == 0) {
                return;
            }
            write(h, buffer);
            if (h.access == 0) {
                return;
            }
        }
    }

    // The bytes of a copy moved as the file services move them: the kernel's pieces while it
    // moves any, then reads of the source, each written to the copy. False when a request
    // failed or stored less (the copy is then closed without its name).
    bool moveCopyBytes(dos::Handle source, dos::Handle copy, fuzz::InputReader& in,
                       const PlannedFault& fault) {
        std::uint64_t at = 0;
        for (unsigned pieces = in.below(4); pieces > 0; --pieces) {
            std::uint64_t moved = 0;
            const dos::Status status = dos_.copyInKernel(source, copy, moved);
            if (status.carry) {
                require(fault.mayFail, "a kernel copy into a copy failed with no fault in its way",
                        fault.what);
                return false;
            }
            if (moved == 0) {
                break;
            }
            at += moved;
        }
        static constexpr std::array<std::size_t, 4> kUnits = {65535, 65535, 4096, 512};
        const std::size_t unit = kUnits[in.below(kUnits.size())];
        Bytes buffer(unit);
        for (;;) {
            buffer.resize(unit);
            const dos::Status got = dos_.read(source, buffer);
            if (got.carry) {
                require(fault.mayFail, "a read of a copy's source failed with no fault in its way",
                        fault.what);
                return false;
            }
            buffer.resize(got.ax);
            // A read that met a failing read-ahead after some bytes gives those bytes.
            require(fault.mayFail || got.ax == sourceModel_.read(at, unit).size(),
                    "a read of a copy's source gave fewer bytes than it holds", where(at));
            require(buffer == sourceModel_.read(at, got.ax),
                    "a read of a copy's source gave other bytes than it holds", where(at));
            at += got.ax;
            if (got.ax == 0) {
                require(at == sourceModel_.size(), "a copy's source ended before its end",
                        where(at));
                return true;
            }
            const dos::Status put = dos_.write(copy, buffer);
            if (put.carry || put.ax < buffer.size()) {
                require(fault.mayFail, "a write to a copy failed with no fault in its way",
                        fault.what);
                return false;
            }
        }
    }

    // A copy of the source as the file services make it: the source opened for reading and
    // its time read, the copy made over the file or at a free name, its bytes moved, the
    // source's time set on it, the copy placed and closed; with at most one fault on the way.
    // Whatever happened, the name then holds the old file (nothing, if it was free) or the
    // whole copy with the source's time, and the folder holds nothing else.
    void copyAsProgram(fuzz::InputReader& in) {
        if (source_.empty()) {
            return;
        }
        const bool overTarget = in.below(2) == 0;
        if (overTarget && in.below(4) != 0) {
            closeAll();  // mostly the file is closed before it is copied over
        }
        const std::string destination = overTarget ? target_ : folder_.freshName('N');
        const bool wasThere = overTarget && exists_;
        const bool durable = in.below(2) == 0;
        const bool setTime = in.below(4) != 0;
        const PlannedFault fault = planFault(dos_, in);

        const dos::Status opened = dos_.open(source_, 0);
        require(!opened.carry, "the source of a copy cannot be opened");
        const dos::Handle source = opened.ax;
        dos::DateTime stamp;
        require(!dos_.getFileTime(source, stamp).carry,
                "the time of a copy's source cannot be read");

        bool placedOk = false;
        bool placingFailed = false;
        const dos::Status created = dos_.createCopy(destination, source);
        if (overTarget && !handles_.empty()) {
            require(created.carry && created.ax == dos::err::kAccessDenied,
                    "a copy over a file open in the process was not refused with 5");
        } else if (created.carry) {
            require(fault.mayFail, "a copy could not be made with no fault in its way", fault.what);
        } else {
            const dos::Handle copy = created.ax;
            if (moveCopyBytes(source, copy, in, fault)) {
                if (setTime) {
                    require(!dos_.setFileTime(copy, stamp).carry,
                            "the time of a copy cannot be set");
                }
                const dos::Status placed = dos_.placeCopy(copy, durable);
                if (placed.carry) {
                    require(fault.mayFail, "a copy could not be placed with no fault in its way",
                            fault.what);
                    placingFailed = true;
                } else {
                    placedOk = true;
                }
            }
            require(!dos_.close(copy).carry, "the close of a copy failed", fault.what);
        }
        require(!dos_.close(source).carry, "the close of a copy's source failed");
        dos_.clearFaults();

        const fs::path path = hostPath(destination);
        const std::string asCopy = differences(path, sourceModel_);
        // A file open in the process may still have bytes to write out: it is compared at
        // its close, and here only when no handle is open.
        const std::string asBefore = !wasThere ? (fs::exists(path) ? "a file is there" : "")
                                     : handles_.empty() ? differences(path, model_)
                                                        : std::string();
        if (placedOk) {
            require(asCopy.empty(), "a placed copy is not the whole source",
                    destination + ": " + asCopy + "; " + fault.what);
            if (setTime) {
                struct stat copied {};
                struct stat original {};
                require(::stat(path.c_str(), &copied) == 0 &&
                            ::stat(hostPath(source_).c_str(), &original) == 0 &&
                            copied.st_mtim.tv_sec == original.st_mtim.tv_sec &&
                            copied.st_mtim.tv_nsec == original.st_mtim.tv_nsec,
                        "a placed copy has not its source's time", destination);
            }
        } else if (placingFailed) {
            require(asCopy.empty() || asBefore.empty(),
                    "after a copy whose placing failed the name holds neither the old file nor "
                    "the whole copy",
                    destination + ": " + asBefore + "; " + fault.what);
        } else {
            require(asBefore.empty(),
                    wasThere ? "a copy that was not placed changed the file it was to replace"
                             : "a copy that was not placed left a file at a name that was free",
                    destination + ": " + asBefore + "; " + fault.what);
        }
        if (fs::exists(path)) {
            names_.insert(destination);
            if (overTarget && (placedOk || (placingFailed && asCopy.empty()))) {
                model_ = sourceModel_;
                exists_ = true;
            }
        }
        checkFolder("after a copy (" + fault.what + ")");
    }

    // The Move by rename of the file to a free name or over a file another program made,
    // with no fault, a rename across file systems or a refused request. A file renamed has
    // the model's bytes at its new name and none at the old; one not renamed is as it was,
    // and so is the file at the destination.
    void move(fuzz::InputReader& in) {
        if (in.below(4) != 0) {
            closeAll();  // mostly the file is closed before it is moved
        }
        const std::string destination = folder_.freshName('M');
        const fs::path to = hostPath(destination);
        Model other;
        const bool overOther = in.below(2) == 0;
        if (overOther) {
            const auto file = openHost(to, O_WRONLY | O_CREAT | O_EXCL);
            require(file.get() >= 0, "a file to move over cannot be made");
            Bytes bytes(1 + in.below(200), static_cast<std::uint8_t>(in.byte() | 1));
            require(::pwrite(file.get(), bytes.data(), bytes.size(), 0) ==
                        static_cast<ssize_t>(bytes.size()),
                    "a file to move over cannot be written");
            other.write(0, bytes);
            names_.insert(destination);
        }
        std::string what = "no fault";
        switch (in.below(4)) {
            case 0:
                dos_.injectHostFault({dos::HostFault::Call::Rename, 1, EXDEV});
                what = "the rename crosses file systems";
                break;
            case 1: {
                dos::Fault fault;
                fault.function = dos::Function::MoveFile;
                fault.kind = dos::Fault::Kind::DosError;
                fault.code = dos::err::kAccessDenied;
                dos_.injectFault(fault);
                what = "the move is refused";
                break;
            }
            default:
                break;
        }
        bool moved = false;
        const dos::Status status = dos_.moveFile(target_, destination, moved);
        dos_.clearFaults();
        if (!exists_) {
            require(!moved, "a move of a file not made yet renamed something", what);
        } else if (!handles_.empty()) {
            require(!moved, "a move of a file open in the process renamed it", what);
        } else if (what == "no fault") {
            require(!status.carry && moved, "a move by rename in one folder did not rename",
                    destination);
        } else {
            require(!moved, "a move that met a fault renamed the file", what);
        }
        if (moved) {
            checkHost(to, model_, "after a move the file at its new name differs from the model");
            require(!fs::exists(hostPath(target_)), "a moved file is still at its old name",
                    target_);
            names_.erase(target_);
            names_.insert(destination);
            target_ = destination;
        } else {
            if (exists_ && handles_.empty()) {
                checkHost(hostPath(target_), model_,
                          "a move that did not rename changed the file at its old name");
            }
            if (overOther) {
                checkHost(to, other, "a move that did not rename changed the file at its new name");
            } else {
                require(!fs::exists(to), "a move that did not rename made a file at its new name",
                        destination);
            }
        }
        checkFolder("after a move (" + what + ")");
    }

    Folder& folder_;
    dos::Dos dos_{{dos::Drive{'C', folder_.path()}}, 'C'};
    std::string target_;
    std::uint64_t base_;
    bool exists_ = false;
    Model model_;
    std::vector<OpenHandle> handles_;
    std::string source_;
    dos::Handle sourceHandle_ = 0;
    std::uint64_t sourcePosition_ = 0;
    Model sourceModel_;
    /// The names of the run's host files, as the requests left them.
    std::set<std::string> names_;
};

}  // namespace

// The input is read as fixed-size records: one for the run (the base position, the source),
// then one for each step, so that a change to one step leaves the others as they were and an
// input of kHeader + kMaxSteps * kRecord bytes runs every step.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    try {
        fuzz::InputReader header(data, std::min(size, kHeader));
        Run run(folder, header);
        for (std::size_t steps = 0; steps < kMaxSteps; ++steps) {
            const std::size_t at = kHeader + steps * kRecord;
            if (at >= size) {
                break;
            }
            fuzz::InputReader record(data + at, std::min(kRecord, size - at));
            run.step(record);
        }
        run.finish();
    } catch (const std::exception& error) {
        require(false, "exception out of the DOS layer", error.what());
    }
    return 0;
}
