// Extended attributes and ACLs as the host stores them, for the tests of what a copy keeps
// beside the bytes.
#pragma once

#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace test_support {

/// One entry of a POSIX ACL: its tag (user_obj 0x01, user 0x02, group_obj 0x04, group 0x08,
/// mask 0x10, other 0x20), its permissions (4 read, 2 write, 1 search) and its id (users and
/// groups only).
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id = 0xFFFFFFFF;
};

inline constexpr std::uint16_t kAclUserObj = 0x01;
inline constexpr std::uint16_t kAclUser = 0x02;
inline constexpr std::uint16_t kAclGroupObj = 0x04;
inline constexpr std::uint16_t kAclMask = 0x10;
inline constexpr std::uint16_t kAclOther = 0x20;

/// The bytes of system.posix_acl_access (or _default) holding `entries`, in the order given
/// (the host's order: by tag, then by id).
inline std::string aclBytes(std::initializer_list<AclEntry> entries) {
    const std::uint32_t version = 2;
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    for (const AclEntry& entry : entries) {
        bytes.append(reinterpret_cast<const char*>(&entry.tag), sizeof entry.tag);
        bytes.append(reinterpret_cast<const char*>(&entry.perm), sizeof entry.perm);
        bytes.append(reinterpret_cast<const char*>(&entry.id), sizeof entry.id);
    }
    return bytes;
}

/// Sets the attribute; false (errno set) where the file system refuses it.
inline bool setAttribute(const std::filesystem::path& path, const char* name,
                         const std::string& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

/// The attribute's value, or its error's text in parentheses.
inline std::string attribute(const std::filesystem::path& path, const char* name) {
    std::string value(512, '\0');
    const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
    return got < 0 ? "(" + std::string(std::strerror(errno)) + ")"
                   : value.substr(0, static_cast<std::size_t>(got));
}

}  // namespace test_support
