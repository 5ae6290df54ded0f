// The DOS layer's file buffers (read-ahead, write-behind, zeros kept as holes) against a plain
// model. Each input is a small program of requests on one file through one or two handles:
// create, open, read, write, seek, commit and close, and copies into it from a source file
// with holes opened for reading first (so that the create keeps the holes of zeros written
// to it), through the kernel's copy first where the input says so. Request sizes run from 0 to
// 65535, most of them small or 4096; written bytes are zeros, runs of zeros with a few other bytes,
// or other bytes; every handle starts at a base position of 0 or just below 4 GiB, so that
// positions past 4 GiB occur.
//
// What must hold: every request answers as DOS answers it (a read gives the model's bytes, a
// write stores every byte it is given, a seek lands where the model says, a request the
// handle's access refuses is refused with code 5); after the close of the file's last
// handle the host file has the model's size and every one of its bytes, the model being
// plain positioned writes made in request order.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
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
constexpr int kMaxSteps = 96;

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

// The host file holds the model's size and bytes: every data region the host reports has the
// model's bytes, and so has every page the model wrote (zeros in the host's holes included).
void checkHost(const fs::path& path, const Model& model) {
    const auto file = openHost(path);
    require(file.get() >= 0, "the file cannot be opened on the host");
    struct stat st {};
    require(::fstat(file.get(), &st) == 0, "the file cannot be read on the host");
    require(static_cast<std::uint64_t>(st.st_size) == model.size(), "the file's size",
            std::to_string(st.st_size) + " on the host, " + std::to_string(model.size()));
    constexpr std::size_t kChunk = 1 << 16;
    for (off_t at = 0;;) {
        const off_t data = ::lseek(file.get(), at, SEEK_DATA);
        if (data < 0) {
            break;
        }
        const off_t hole = ::lseek(file.get(), data, SEEK_HOLE);
        require(hole > data, "the host names a data region that ends before it starts");
        for (auto from = static_cast<std::uint64_t>(data); from < static_cast<std::uint64_t>(hole);
             from += kChunk) {
            const std::size_t n =
                std::min<std::uint64_t>(kChunk, static_cast<std::uint64_t>(hole) - from);
            require(hostBytes(file.get(), from, n) == model.read(from, n),
                    "the host file's bytes differ from plain positioned writes", where(from));
        }
        at = hole;
    }
    for (const auto& [index, page] : model.pages()) {
        const std::uint64_t from = index * kPage;
        if (from >= model.size()) {
            continue;
        }
        const Bytes expected = model.read(from, kPage);
        require(hostBytes(file.get(), from, expected.size()) == expected,
                "the host file's bytes differ from plain positioned writes", where(from));
    }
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

struct OpenHandle {
    dos::Handle handle = 0;
    std::uint8_t access = 2;
    std::uint64_t position = 0;
};

class Run {
  public:
    Run(Folder& folder, fuzz::InputReader& in)
        : folder_(folder),
          target_(folder.freshName('T')),
          base_(in.below(2) == 0 ? 0 : k4GiB - 1 - in.below(64) * 1000) {
        if (in.below(2) == 1) {
            makeSource(in);
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        std::error_code ignored;
        fs::remove(folder_.path() / target_, ignored);
        if (!source_.empty()) {
            fs::remove(folder_.path() / source_, ignored);
        }
    }

    void step(fuzz::InputReader& in) {
        switch (in.below(9)) {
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
                    require(!dos_.commitFile(h->handle).carry, "a commit failed");
                }
                break;
            case 7:
                if (!handles_.empty()) {
                    close(in.below(static_cast<unsigned>(handles_.size())));
                }
                break;
            default:
                if (OpenHandle* h = pick(in)) {
                    copy(*h, in);
                }
                break;
        }
    }

    /// Closes every handle (the file is checked after the last).
    void finish() {
        while (!handles_.empty()) {
            close(0);
        }
        if (sourceHandle_ != 0) {
            require(!dos_.close(sourceHandle_).carry, "the close of the source failed");
        }
    }

  private:
    // A source of data and holes shorter and longer than the layer's buffers, with a hole at
    // its end or not, opened for reading.
    void makeSource(fuzz::InputReader& in) {
        source_ = folder_.freshName('S');
        const auto file = openHost(folder_.path() / source_, O_WRONLY | O_CREAT | O_EXCL);
        require(file.get() >= 0, "the source cannot be made");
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
        switch (in.below(4)) {
            case 0:
                offset *= 4096;  // far forward or back
                break;
            case 1:
                if (origin == 0) {
                    offset += static_cast<std::int64_t>(base_);
                }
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

    void close(std::size_t index) {
        const dos::Handle handle = handles_[index].handle;
        handles_.erase(handles_.begin() + static_cast<std::ptrdiff_t>(index));
        require(!dos_.close(handle).carry, "a close failed");
        if (handles_.empty()) {
            checkHost(folder_.path() / target_, model_);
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
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    fuzz::InputReader in(data, size);
    try {
        Run run(folder, in);
        for (int steps = 0; steps < kMaxSteps && !in.done(); ++steps) {
            run.step(in);
        }
        run.finish();
    } catch (const std::exception& error) {
        require(false, "exception out of the DOS layer", error.what());
    }
    return 0;
}
