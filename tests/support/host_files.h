// Host files for tests: a temporary folder removed with everything in it, writing and
// reading files behind the program's back, the names in a folder, and a fingerprint of a
// whole tree so that a test sees that nothing changed but what a journey asked for.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_support {

namespace fs = std::filesystem;

/// Removes `path` with everything in it. Read-only files and folders do not keep it from
/// going; links are removed, never followed.
inline void removeTree(const fs::path& path) {
    std::error_code ignored;
    if (fs::is_symlink(path, ignored)) {
        fs::remove(path, ignored);
        return;
    }
    for (auto it = fs::recursive_directory_iterator(
             path, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink()) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path, ignored);
}

/// A fresh folder under the temporary directory (or under `base`), named `prefix` and six
/// random characters, removed with everything in it (by removeTree) when it goes.
class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "tandril-",
                        const fs::path& base = fs::temp_directory_path()) {
        std::string pattern = (base / prefix).string() + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path_ = pattern;
    }
    ~TempFolder() { removeTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Sets the modification time of a host file to a local date and time.
inline void setLocalTime(const fs::path& path, int year, int month, int day, int hour, int minute,
                         int second = 0) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    utimbuf times{};
    times.actime = times.modtime = std::mktime(&local);
    ::utime(path.c_str(), &times);
}

inline void makeReadOnly(const fs::path& path) { ::chmod(path.c_str(), 0444); }

/// The names of every entry of a host folder, hidden ones too.
inline std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

/// The hash that a fingerprint holds for a file of these bytes.
inline std::size_t contentHash(const std::string& bytes) { return std::hash<std::string>{}(bytes); }

/// The hash that a fingerprint holds for a folder it could not look into (its path ends in
/// '/'), so that a folder a test made unreadable is seen in the listing, not skipped silently.
inline constexpr std::size_t kUnreadableFolder = static_cast<std::size_t>(-1);

/// Every regular file below `root` (relative path) with a hash of its bytes, and each folder
/// below it that could not be read (its relative path and '/') with kUnreadableFolder; none
/// when `root` is not there. Links are not followed.
inline std::map<std::string, std::size_t> fingerprint(const fs::path& root) {
    std::map<std::string, std::size_t> files;
    std::error_code error;
    if (!fs::exists(root, error)) {
        return files;
    }
    std::function<void(const fs::path&)> walk = [&](const fs::path& folder) {
        std::error_code opened;
        fs::directory_iterator it(folder, opened);
        if (opened) {
            files[fs::relative(folder, root).string() + "/"] = kUnreadableFolder;
            return;
        }
        for (; it != fs::directory_iterator(); it.increment(opened)) {
            const fs::path& path = it->path();
            std::error_code kind;
            if (it->is_symlink(kind)) {
                continue;
            }
            if (it->is_directory(kind)) {
                walk(path);
            } else if (it->is_regular_file(kind)) {
                files[fs::relative(path, root).string()] = contentHash(readFile(path));
            }
        }
    };
    walk(root);
    return files;
}

}  // namespace test_support
