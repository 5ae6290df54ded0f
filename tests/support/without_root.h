// Running part of a test as a user without root's rights, so that the host's access rights
// apply: the tests run as root, who may read every folder. The part runs in a forked child
// that takes the user and group nobody; its test failures are its own, and its exit status
// tells the parent whether it had any.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace test_support {

/// The exit status of a child that could not give up root's rights.
inline constexpr int kNoUnprivilegedUser = 77;

/// Runs `part` as a user without root's rights: as it is when the test already runs as one,
/// otherwise in a forked child as nobody, whose failures are reported by the parent. Returns
/// a reason when `part` could not run so (the caller skips), nothing when it ran.
inline std::optional<std::string> runWithoutRoot(const std::function<void()>& part) {
    if (::geteuid() != 0) {
        part();
        return std::nullopt;
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        return "no user nobody to drop root's rights to";
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) {
        return "no child process to drop root's rights in";
    }
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
            ::setuid(nobody->pw_uid) != 0 || ::geteuid() == 0) {
            ::_exit(kNoUnprivilegedUser);
        }
        part();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoUnprivilegedUser) {
        return "root's rights could not be dropped to the user nobody";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as nobody failed (its failures are printed above), status " << status;
    return std::nullopt;
}

}  // namespace test_support
