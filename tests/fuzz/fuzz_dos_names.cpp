// The DOS layer's names, path resolution and qualification under arbitrary host names and DOS
// paths. Each input is a small program: make host files and folders with arbitrary byte names
// on C: and D: (temporary folders), list folders with find first/next and the directory
// search, and resolve, qualify, open and search arbitrary DOS paths.
//
// What must hold: every listed DOS name is a valid 8.3 name, unique in its folder ignoring
// case, and reaches its own host entry; every visible host entry is listed exactly once; a
// name once given stays with its host entry; qualified names are in their canonical form;
// nothing resolves outside the drives' folders; no request lets an exception out or swallows
// one; the requests made here, which only read, never create, delete or truncate a host file;
// and those that would write are refused on a read-only file.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "dos/code_page.h"
#include "dos/dos.h"
#include "fuzz_support.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using fuzz::require;

// More entries make an input slow without reaching new names.
constexpr std::size_t kMaxEntries = 48;
constexpr std::size_t kMaxFindSteps = 80;
constexpr std::size_t kMaxQualifiedLength = 127;
// Attributes of a search that lists every entry (hidden, system, directories).
constexpr std::uint8_t kEveryEntry =
    dos::attr::kHidden | dos::attr::kSystem | dos::attr::kDirectory;

// The folders of one fuzzing process: C: and D: and a folder beside them that no request may
// reach, made once and emptied before each input.
class Drives {
  public:
    Drives() {
        fs::create_directory(c());
        fs::create_directory(d());
        fs::create_directory(root_ / "beside");
        std::ofstream(root_ / "beside" / "keep.txt", std::ios::binary) << "kept";
    }
    Drives(const Drives&) = delete;
    Drives& operator=(const Drives&) = delete;

    fs::path c() const { return root_ / "c"; }
    fs::path d() const { return root_ / "d"; }

    /// Empties both drives.
    void reset() {
        for (const fs::path& drive : {c(), d()}) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(drive, ignored)) {
                test_support::removeTree(entry.path());
            }
        }
    }

    /// The folder beside the drives is as made, and nothing else appeared next to them.
    void checkBeside() const {
        std::error_code error;
        require(fs::file_size(root_ / "beside" / "keep.txt", error) == 4 && !error,
                "a file beside the drives changed");
        auto count = std::distance(fs::directory_iterator(root_), fs::directory_iterator{});
        require(count == 3, "an entry appeared beside the drives");
    }

    /// Whether `path` lies inside one of the drives' folders (lexically, no `..`).
    bool inside(const fs::path& path) const {
        const fs::path normal = path.lexically_normal();
        for (const fs::path& drive : {c(), d()}) {
            const fs::path relative = normal.lexically_relative(drive);
            if (!relative.empty() && *relative.begin() != "..") {
                return true;
            }
        }
        return false;
    }

  private:
    test_support::TempFolder folder_{"tandril-fuzz-dos-"};
    const fs::path root_ = folder_.path();
};

// The code page's upper case: a..z, the small letters whose capitals code page 437 has
// (ç ü é ä å æ ö ñ σ φ) and the accented ones it has none for as plain capitals (â à á, ê ë è,
// ï î ì í, ô ò ó, û ù ú, ÿ). DOS names are equal when equal so.
char upperChar(char ch) {
    constexpr std::pair<unsigned char, unsigned char> kPairs[] = {
        {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x91, 0x92},
        {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8}, {0x83, 'A'},  {0x85, 'A'},
        {0xA0, 'A'},  {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'},  {0x8B, 'I'},  {0x8C, 'I'},
        {0x8D, 'I'},  {0xA1, 'I'},  {0x93, 'O'},  {0x95, 'O'},  {0xA2, 'O'},  {0x96, 'U'},
        {0x97, 'U'},  {0xA3, 'U'},  {0x98, 'Y'},
    };
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') {
        return static_cast<char>(c - 'a' + 'A');
    }
    for (auto [small, capital] : kPairs) {
        if (c == small) {
            return static_cast<char>(capital);
        }
    }
    return ch;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = upperChar(c);
    }
    return out;
}

bool isShortNameChar(unsigned char c) {
    if (c >= 0x80) {
        return c != 0xFF;  // the code page's characters, but its no-break space
    }
    if (c <= 0x20 || c == 0x7F) {
        return false;  // control characters, space
    }
    return std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(c)) ==
           std::string_view::npos;
}

// A host name read into code page 437: each UTF-8 character the code page has above ASCII
// becomes its byte, ASCII stays, and any other character or invalid byte becomes one '_'.
std::string inCodePage(std::string_view host, bool& lossy) {
    lossy = false;
    std::string out;
    std::size_t i = 0;
    while (i < host.size()) {
        const auto lead = static_cast<unsigned char>(host[i]);
        if (lead < 0x80) {
            out += host[i++];
            continue;
        }
        // Bytes above F4h lead no character (F8h..FBh would start a five-byte form).
        const std::size_t length = lead > 0xF4    ? 0
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        char32_t ch = length == 4 ? lead & 0x07 : length == 3 ? lead & 0x0F : lead & 0x1F;
        bool valid = length != 0 && i + length <= host.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(host[i + k]);
            valid = (next & 0xC0) == 0x80;
            ch = ch << 6 | (next & 0x3F);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        valid = valid && ch >= least && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF);
        std::optional<std::uint8_t> byte;
        if (valid) {
            byte = dos::unicodeToCp437(ch);
        }
        if (byte && *byte >= 0x80) {
            out += static_cast<char>(*byte);
        } else {
            out += '_';
            lossy = true;
        }
        i += valid ? length : 1;
    }
    return out;
}

// An 8.3 name as a DOS directory holds it: 1..8 name characters, optionally a period and
// 1..3 extension characters.
bool isValidShortName(std::string_view name) {
    const std::size_t period = name.find('.');
    const std::string_view base = name.substr(0, period);
    const std::string_view ext =
        period == std::string_view::npos ? std::string_view{} : name.substr(period + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) {
        return false;
    }
    if (period != std::string_view::npos && ext.empty()) {
        return false;
    }
    return std::all_of(base.begin(), base.end(), isShortNameChar) &&
           std::all_of(ext.begin(), ext.end(), isShortNameChar);
}

// The names a folder seen for the first time gives its entries, worked out here from the
// rules on their own: host names that are valid 8.3 names keep their spelling (the first in
// byte order of those equal ignoring case), then every other entry, in byte order, takes the
// lowest free tail of its alias basis.
std::map<std::string, std::string> expectedNames(std::vector<std::string> hostNames) {
    std::sort(hostNames.begin(), hostNames.end());
    std::map<std::string, std::string> names;
    std::set<std::string> taken;  // upper case
    for (const std::string& host : hostNames) {
        bool lossy = false;
        const std::string own = inCodePage(host, lossy);
        if (!lossy && host.back() != '.' && isValidShortName(own) &&
            taken.insert(upper(own)).second) {
            names[host] = own;
        }
    }
    for (const std::string& host : hostNames) {
        if (names.count(host) != 0) {
            continue;
        }
        // The basis: leading periods dropped, the extension after the last period, spaces
        // and the other periods dropped, upper case, what 8.3 names refuse as '_'.
        bool lossy = false;
        const std::string converted = inCodePage(host, lossy);
        std::string_view rest(converted);
        rest.remove_prefix(std::min(rest.find_first_not_of('.'), rest.size()));
        const std::size_t period = rest.rfind('.');
        auto convert = [](std::string_view part, std::size_t limit) {
            std::string out;
            for (const char ch : part) {
                const auto c = static_cast<unsigned char>(ch);
                if (c == ' ' || c == '.') {
                    continue;
                }
                if (out.size() < limit) {
                    const char capital = upperChar(ch);
                    out += isShortNameChar(static_cast<unsigned char>(capital)) ? capital : '_';
                }
            }
            return out;
        };
        std::string base = convert(rest.substr(0, period), 8);
        const std::string ext =
            period == std::string_view::npos ? std::string() : convert(rest.substr(period + 1), 3);
        if (base.empty()) {
            base = "_";
        }
        for (unsigned tail = 1;; ++tail) {
            const std::string digits = std::to_string(tail);
            std::string alias = base.substr(0, std::min<std::size_t>(6, 7 - digits.size())) + "~" +
                                digits + (ext.empty() ? "" : "." + ext);
            if (taken.insert(upper(alias)).second) {
                names[host] = alias;
                break;
            }
        }
    }
    return names;
}

// A folder that the input has seen listed, by its DOS path and its host path.
struct KnownFolder {
    std::string dosPath;  // "C:\" or "C:\SUB\DIR"
    fs::path host;
};

// One input's run: the DOS layer on the emptied drives and what the input made there.
class Run {
  public:
    explicit Run(Drives& drives)
        : drives_(drives), dos_({{'C', drives.c()}, {'D', drives.d()}}, 'C') {
        folders_.push_back({"C:\\", drives.c()});
        folders_.push_back({"D:\\", drives.d()});
        dos_.setDiskTransferArea(&record_);
    }

    void step(fuzz::InputReader& in) {
        switch (in.below(8)) {
            case 0:
            case 1:
                makeEntry(in);
                break;
            case 2:
                // A copy: listing adds the folders it finds to the known ones.
                listFolder(KnownFolder(folders_[in.below(static_cast<unsigned>(folders_.size()))]));
                break;
            case 3:
            case 4:
                probe(dosPathFrom(in));
                break;
            case 5:
                changeDirectory(dosPathFrom(in));
                break;
            case 6:
                dos_.selectDrive(static_cast<std::uint8_t>(in.below(5)));
                break;
            case 7:
                removeEntry(in);
                break;
        }
    }

    /// Every entry the input made is there as made, and nothing else is.
    void checkHostUnchanged() const {
        std::set<std::string> seen;
        for (const fs::path& drive : {drives_.c(), drives_.d()}) {
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(drive, error);
                 it != fs::recursive_directory_iterator(); it.increment(error)) {
                seen.insert(it->path().string());
            }
        }
        for (const auto& [host, size] : made_) {
            require(seen.count(host) == 1, "a host entry is gone", host);
            if (size >= 0) {
                std::error_code error;
                require(fs::file_size(host, error) == static_cast<std::uintmax_t>(size) && !error,
                        "a host file changed size", host);
            }
        }
        require(seen.size() == made_.size(), "a host entry appeared");
    }

  private:
    // Status answers that only come from an exception caught inside the layer (the drives
    // are neither out of memory nor failing).
    static void requireNoSwallowedException(const dos::Status& status, std::string_view what,
                                            std::string_view path) {
        require(!(status.carry && (status.ax == dos::err::kGeneralFailure ||
                                   status.ax == dos::err::kInsufficientMemory)),
                what, path);
    }

    // A host name from the input: any bytes but NUL and '/', which no host name holds.
    static std::string hostNameFrom(fuzz::InputReader& in) {
        std::string name = in.bytes(255);
        if (name.empty()) {
            name = "x";
        }
        for (char& c : name) {
            if (c == '\0' || c == '/') {
                c = static_cast<char>(c + 1);
            }
        }
        return name;
    }

    void makeEntry(fuzz::InputReader& in) {
        const bool folder = (in.byte() & 1) != 0;
        const KnownFolder& parent = folders_[in.below(static_cast<unsigned>(folders_.size()))];
        const std::uint8_t form = in.byte();
        std::string name = hostNameFrom(in);
        // Names that collide ignoring case with a name already in the folder are the point.
        if ((form & 0x06) == 0x02 && !lastName_.empty()) {
            name = lastName_;
            for (char& c : name) {
                if (c >= 'a' && c <= 'z') {
                    c = static_cast<char>(c - 'a' + 'A');
                } else if (c >= 'A' && c <= 'Z') {
                    c = static_cast<char>(c - 'A' + 'a');
                }
            }
        }
        if ((form & 0x0E) == 0x0C) {
            // A series of names with one basis, so that tails reach two digits ("PROGR~10").
            const unsigned count = 2 + in.below(13);
            for (unsigned i = 0; i < count; ++i) {
                makeHostEntry(parent, name + std::to_string(i), folder, form);
            }
            return;
        }
        makeHostEntry(parent, name, folder, form);
    }

    void makeHostEntry(const KnownFolder& parent, const std::string& name, bool folder,
                       std::uint8_t form) {
        if (name == "." || name == ".." || name.size() > 255 || made_.size() >= kMaxEntries) {
            return;
        }
        const fs::path host = parent.host / name;
        std::error_code error;
        if (fs::symlink_status(host, error).type() != fs::file_type::not_found) {
            return;
        }
        if (folder) {
            if (!fs::create_directory(host, error) || error) {
                return;
            }
            made_[host.string()] = -1;
        } else {
            const int size = form >> 5;
            {
                std::ofstream out(host, std::ios::binary);
                if (!out) {
                    return;
                }
                out << std::string(static_cast<std::size_t>(size), 'x');
            }
            if ((form & 0x10) != 0) {
                ::chmod(host.c_str(), 0444);
            }
            made_[host.string()] = size;
        }
        lastName_ = name;
    }

    // Removes an entry the input made (a file, or a folder that is empty) behind the
    // layer's back, as another program would.
    void removeEntry(fuzz::InputReader& in) {
        if (made_.empty()) {
            return;
        }
        auto it = made_.begin();
        std::advance(it, in.below(static_cast<unsigned>(made_.size())));
        std::error_code error;
        if (!fs::remove(it->first, error) || error) {
            return;  // a folder with entries in it stays
        }
        // An alias stays reserved to its host name once the name is gone.
        auto given = given_.find(it->first);
        if (given != given_.end()) {
            bool lossy = false;
            if (inCodePage(fs::path(it->first).filename().string(), lossy) != given->second ||
                lossy) {
                gone_[{fs::path(it->first).parent_path().string(), upper(given->second)}].insert(
                    it->first);
            }
            given_.erase(given);
        }
        std::erase_if(folders_, [&](const KnownFolder& f) { return f.host == it->first; });
        made_.erase(it);
    }

    // The entries of a folder as a search for every entry finds them, each checked.
    void listFolder(const KnownFolder& folder) {
        const std::string spec =
            folder.dosPath.back() == '\\' ? folder.dosPath + "*.*" : folder.dosPath + "\\*.*";
        std::map<std::string, std::uint8_t> listed;  // upper-case name -> attributes
        std::vector<std::string> names;
        dos::Status status = dos_.findFirst(spec, kEveryEntry);
        requireNoSwallowedException(status, "find first failed inside the layer", spec);
        const bool reachable = spec.size() <= kMaxQualifiedLength;
        if (status.carry) {
            require(!reachable || status.ax == dos::err::kNoMoreFiles,
                    "find first of a folder's entries failed", spec);
        }
        for (std::size_t steps = 0; !status.carry && steps < kMaxEntries + 2; ++steps) {
            const std::string name = record_.name();
            if (name != "." && name != "..") {
                require(isValidShortName(name), "a listed name is not a valid 8.3 name", name);
                require(listed.emplace(upper(name), record_.attribute()).second,
                        "two listed names equal ignoring case", name);
                names.push_back(name);
            }
            status = dos_.findNext();
            requireNoSwallowedException(status, "find next failed inside the layer", spec);
        }
        require(status.carry, "find next never ends", spec);

        // The directory search for the toolkit's lists gives the same entries.
        std::size_t searched = 0;
        const std::string directory = folder.dosPath;
        for (auto kind : {dos::EntryKind::Files, dos::EntryKind::Directories}) {
            std::vector<dos::DirEntry> entries;
            status = dos_.searchDirectory(directory, "*.*", kind, entries);
            requireNoSwallowedException(status, "directory search failed inside the layer",
                                        directory);
            if (status.carry) {
                require(!reachable, "directory search of a known folder failed", directory);
                continue;
            }
            // The lists' own reading gives the visible ones among them, in the same order.
            std::vector<dos::ShortName> visible;
            require(!dos_.listNames(directory, "*.*", kind, visible).carry,
                    "the lists' reading failed where the directory search did not", directory);
            std::vector<dos::ShortName> expectedVisible;
            for (const dos::DirEntry& entry : entries) {
                if ((entry.attributes & (dos::attr::kHidden | dos::attr::kSystem)) == 0) {
                    expectedVisible.push_back(entry.name);
                }
            }
            require(visible == expectedVisible,
                    "the lists' reading and the directory search disagree", directory);
            for (const dos::DirEntry& entry : entries) {
                auto found = listed.find(upper(entry.name.str()));
                require(found != listed.end(), "directory search found a name find first did not",
                        entry.name.str());
                const bool isFolder = (found->second & dos::attr::kDirectory) != 0;
                require(isFolder == (kind == dos::EntryKind::Directories),
                        "directory search and find first disagree on the kind", entry.name.str());
                ++searched;
            }
        }
        if (reachable) {
            require(searched == listed.size(), "directory search missed a listed name", spec);
        }

        // Each name reaches its own host entry, and every visible host entry has one name.
        std::set<std::string> reached;
        for (const std::string& name : names) {
            const std::string path = folder.dosPath.back() == '\\' ? folder.dosPath + name
                                                                   : folder.dosPath + "\\" + name;
            if (path.size() > kMaxQualifiedLength) {
                continue;  // listed, but longer than any path DOS takes
            }
            const auto host = dos_.hostPath(path);
            require(host.has_value(), "a listed name does not resolve", path);
            require(host->parent_path() == folder.host, "a listed name resolves elsewhere", path);
            require(reached.insert(host->filename().string()).second,
                    "two listed names reach one host entry", path);
            const bool isFolder = (listed[upper(name)] & dos::attr::kDirectory) != 0;
            std::uint8_t attributes = 0;
            dos::Status attrs = dos_.getAttributes(path, attributes);
            requireNoSwallowedException(attrs, "get attributes failed inside the layer", path);
            require(!attrs.carry, "get attributes of a listed name failed", path);
            require(((attributes & dos::attr::kDirectory) != 0) == isFolder,
                    "get attributes and find first disagree on the kind", path);
            std::error_code error;
            require(fs::is_directory(*host, error) == isFolder, "the kind differs on the host",
                    path);
            const std::string hidden = (*host).filename().string();
            require(((attributes & dos::attr::kHidden) != 0) == (hidden.front() == '.'),
                    "hidden attribute not from the leading period", path);

            // An alias given to an entry that is gone is given to no other host name.
            auto reserved = gone_.find({folder.host.string(), upper(name)});
            require(reserved == gone_.end() || reserved->second.count(host->string()) != 0,
                    "an alias of a gone entry was given to another", path);

            // A name once given stays with its host entry.
            auto [given, fresh] = given_.emplace(host->string(), name);
            require(fresh || given->second == name, "a host entry's DOS name changed", path);

            if (isFolder) {
                if (std::none_of(folders_.begin(), folders_.end(),
                                 [&](const KnownFolder& f) { return f.host == *host; })) {
                    folders_.push_back({path, *host});
                }
            } else {
                dos::Status opened = dos_.open(path, 0);
                requireNoSwallowedException(opened, "open failed inside the layer", path);
                require(!opened.carry, "open of a listed file failed", path);
                require(opened.ax != 0, "handle 0", path);
                require(!dos_.close(opened.ax).carry, "close failed", path);
                if ((attributes & dos::attr::kReadOnly) != 0) {
                    checkReadOnlyRefused(path);
                }
            }
        }
        if (reachable && folder.dosPath.size() + 13 <= kMaxQualifiedLength) {
            std::error_code error;
            std::size_t visible = 0;
            for (const auto& entry : fs::directory_iterator(folder.host, error)) {
                std::error_code kindError;
                if (entry.is_regular_file(kindError) || entry.is_directory(kindError)) {
                    ++visible;
                }
            }
            require(visible == reached.size(), "a host entry is not listed", folder.dosPath);
        }
        checkFreshNames(folder);
    }

    // A run that sees the folder for the first time (a drive of its own on it) gives every
    // entry the name the rules give it.
    void checkFreshNames(const KnownFolder& folder) {
        dos::Dos fresh({{'C', folder.host}}, 'C');
        std::vector<std::string> hostNames;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder.host, error)) {
            hostNames.push_back(entry.path().filename().string());
        }
        const std::map<std::string, std::string> expected = expectedNames(hostNames);
        std::map<std::string, std::string> given;
        for (auto kind : {dos::EntryKind::Files, dos::EntryKind::Directories}) {
            std::vector<dos::DirEntry> entries;
            require(!fresh.searchDirectory("C:\\", "*.*", kind, entries).carry,
                    "directory search of a drive's root failed", folder.host.string());
            for (const dos::DirEntry& entry : entries) {
                const auto host = fresh.hostPath("C:\\" + entry.name.str());
                require(host.has_value(), "a listed name does not resolve", entry.name.str());
                given[host->filename().string()] = entry.name.str();
            }
        }
        for (const auto& [host, name] : expected) {
            auto found = given.find(host);
            require(found != given.end(), "a host entry is not listed", host);
            require(found->second == name, "a host entry's DOS name is not the one the rules give",
                    host + " -> " + found->second + ", not " + name);
        }
        require(given.size() == expected.size(), "more names listed than host entries");
    }

    // A read-only file is never opened for writing, truncated by a create or deleted, for
    // root as for anyone: each request is refused with code 5 and the file stays as it is
    // (which checkHostUnchanged sees).
    void checkReadOnlyRefused(const std::string& path) {
        for (std::uint8_t mode : {1, 2}) {
            const dos::Status opened = dos_.open(path, mode);
            if (!opened.carry) {
                dos_.close(opened.ax);
            }
            require(opened.carry && opened.ax == dos::err::kAccessDenied,
                    "a read-only file opened for writing", path);
        }
        const dos::Status created = dos_.create(path);
        if (!created.carry) {
            dos_.close(created.ax);
        }
        require(created.carry && created.ax == dos::err::kAccessDenied,
                "a create of a read-only file not refused", path);
        const dos::Status deleted = dos_.deleteFile(path);
        require(deleted.carry && deleted.ax == dos::err::kAccessDenied, "a read-only file deleted",
                path);
    }

    // A DOS path from the input: raw bytes, or put together from drives, names seen in
    // listings, `.`, `..`, wildcards and separators.
    std::string dosPathFrom(fuzz::InputReader& in) {
        const std::uint8_t form = in.byte();
        if ((form & 0x03) == 0) {
            return in.bytes(140);
        }
        if ((form & 0x03) == 1 && (form & 0x40) != 0) {
            // Below a folder seen in a listing: a name listed anywhere, a pattern or bytes.
            const KnownFolder& folder = folders_[in.below(static_cast<unsigned>(folders_.size()))];
            std::string path = folder.dosPath;
            if (path.back() != '\\') {
                path += '\\';
            }
            const std::uint8_t pick = in.byte();
            if (pick % 3 == 0 && !given_.empty()) {
                auto it = given_.begin();
                std::advance(it, in.below(static_cast<unsigned>(given_.size())));
                path += (pick & 0x80) != 0 ? it->second : upper(it->second);
            } else if (pick % 3 == 1) {
                path += (pick & 0x80) != 0 ? "*.*" : "*";
            } else {
                path += in.bytes(14);
            }
            return path;
        }
        static constexpr std::string_view kStarts[] = {"",   "C:",   "D:", "C:\\", "D:\\",
                                                       "\\", "E:\\", "c:", "d:/",  "/"};
        std::string path(kStarts[in.below(std::size(kStarts))]);
        const unsigned parts = in.below(6);
        for (unsigned i = 0; i < parts; ++i) {
            if (i > 0) {
                path += (in.byte() & 0x0F) == 0 ? '/' : '\\';
            }
            const std::uint8_t pick = in.byte();
            switch (pick % 6) {
                case 0:
                    path += ".";
                    break;
                case 1:
                    path += "..";
                    break;
                case 2:
                    path += (pick & 0x80) != 0 ? "*.*" : "?????~?.??";
                    break;
                case 3:
                    path += in.bytes(14);
                    break;
                default: {
                    if (given_.empty()) {
                        path += "X";
                        break;
                    }
                    auto it = given_.begin();
                    std::advance(it, in.below(static_cast<unsigned>(given_.size())));
                    path += (pick & 0x40) != 0 ? upper(it->second) : it->second;
                    break;
                }
            }
        }
        if ((form & 0x0C) == 0x04) {
            path += "  ";
        }
        if ((form & 0x30) == 0x10) {
            path += '\\';
        }
        return path;
    }

    void requireInside(const std::optional<fs::path>& host, std::string_view path) const {
        if (host) {
            require(drives_.inside(*host), "a DOS path resolves outside the drives", path);
        }
    }

    // Every read-only request on one path; what they answer must agree.
    void probe(const std::string& path) {
        std::string qualified;
        dos::Status status = dos_.qualify(path, qualified);
        requireNoSwallowedException(status, "qualify failed inside the layer", path);
        if (!status.carry) {
            checkQualified(path, qualified);
        }

        const auto host = dos_.hostPath(path);
        requireInside(host, path);

        std::uint8_t attributes = 0;
        status = dos_.getAttributes(path, attributes);
        requireNoSwallowedException(status, "get attributes failed inside the layer", path);
        if (!status.carry) {
            require(host.has_value(), "get attributes found what host path does not", path);
            std::error_code error;
            require(fs::is_directory(*host, error) == ((attributes & dos::attr::kDirectory) != 0),
                    "get attributes' kind differs on the host", path);
        }

        status = dos_.open(path, 0);
        requireNoSwallowedException(status, "open failed inside the layer", path);
        if (!status.carry) {
            require(host.has_value(), "open found what host path does not", path);
            std::error_code error;
            require(fs::is_regular_file(*host, error), "open reached what is not a file", path);
            std::uint8_t buffer[16];
            dos::Status read = dos_.read(status.ax, buffer);
            require(!read.carry && read.ax <= sizeof buffer, "read of an opened file failed", path);
            require(!dos_.close(status.ax).carry, "close failed", path);
        }

        bool same = false;
        status = dos_.sameFile(path, path, same);
        requireNoSwallowedException(status, "same-file test failed inside the layer", path);
        require(status.carry || same, "a path is not the same file as itself", path);

        status = dos_.findFirst(path, kEveryEntry);
        requireNoSwallowedException(status, "find first failed inside the layer", path);
        for (std::size_t steps = 0; !status.carry && steps < kMaxFindSteps; ++steps) {
            const std::string name = record_.name();
            require(name == "." || name == ".." || isValidShortName(name),
                    "a found name is not a valid 8.3 name", name);
            status = dos_.findNext();
            requireNoSwallowedException(status, "find next failed inside the layer", path);
        }
    }

    // 60h's answer: "X:\" and the components, upper case, no `.` or `..` left, no doubled or
    // forward separators, within DOS's buffer; and qualifying it again changes nothing.
    void checkQualified(const std::string& path, const std::string& qualified) {
        require(qualified.size() >= 3 && qualified[0] >= 'A' && qualified[0] <= 'Z' &&
                    qualified[1] == ':' && qualified[2] == '\\',
                "qualified name does not start with a drive's root", path);
        require(qualified.size() <= kMaxQualifiedLength, "qualified name too long", path);
        require(qualified.find('/') == std::string::npos, "qualified name holds '/'", path);
        require(qualified == upper(qualified), "qualified name not in upper case", path);
        require(qualified.find("\\\\") == std::string::npos,
                "qualified name holds a doubled separator", path);
        const std::string tail = qualified + "\\";
        require(tail.find("\\.\\") == std::string::npos && tail.find("\\..\\") == std::string::npos,
                "qualified name holds . or ..", path);
        std::string again;
        dos::Status status = dos_.qualify(qualified, again);
        require(!status.carry, "a qualified name does not qualify", qualified);
        require(again == qualified, "qualifying a qualified name changes it", qualified);
    }

    void changeDirectory(const std::string& path) {
        dos::Status status = dos_.changeDirectory(path);
        requireNoSwallowedException(status, "change directory failed inside the layer", path);
        if (status.carry) {
            return;
        }
        std::string current;
        // The drive the path named, or the current one.
        std::string qualified;
        if (dos_.qualify(path.empty() ? std::string(".") : path, qualified).carry) {
            require(false, "a directory changed to does not qualify", path);
        }
        {
            const auto drive = static_cast<std::uint8_t>(qualified[0] - 'A' + 1);
            require(!status.carry, "current directory of a drive failed", path);
            require(current.size() <= 63, "current directory too long", current);
            require(current.empty() || (current.front() != '\\' && current.back() != '\\'),
                    "current directory with a leading or trailing separator", current);
            const std::string dosPath =
                std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + current;
            const auto host = dos_.hostPath(dosPath);
            require(host.has_value(), "the current directory does not resolve", dosPath);
            requireInside(host, dosPath);
            std::error_code error;
            require(fs::is_directory(*host, error), "the current directory is not a folder",
                    dosPath);
        }
    }

    Drives& drives_;
    dos::Dos dos_;
    dos::FindRecord record_;
    std::vector<KnownFolder> folders_;
    std::map<std::string, int> made_;           // host path -> file size, -1 for a folder
    std::map<std::string, std::string> given_;  // host path -> the DOS name listed for it
    // (host folder, upper-case alias) -> the host paths, now gone, it was given to
    std::map<std::pair<std::string, std::string>, std::set<std::string>> gone_;
    std::string lastName_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Drives drives;
    drives.reset();
    fuzz::InputReader in(data, size);
    try {
        Run run(drives);
        for (int steps = 0; steps < 64 && !in.done(); ++steps) {
            run.step(in);
        }
        run.checkHostUnchanged();
        drives.checkBeside();
    } catch (const std::exception& error) {
        require(false, "exception out of the DOS layer", error.what());
    }
    return 0;
}
