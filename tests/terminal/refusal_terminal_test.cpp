// A refusal on a real terminal, met by a user who is not root: a folder that only its owner
// may read, opened in the directory list, is a message in a box; OK goes back to the main
// window on the folder it showed, and the program keeps running until Exit.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_session.h"

namespace program_terminal {
namespace {

namespace fs = std::filesystem;

// Whether a user other than the owner may run the program at `path`: it and every folder on
// the way to it are open to others.
bool othersMayRun(const fs::path& path) {
    for (fs::path at = fs::absolute(path); !at.empty(); at = at.parent_path()) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) {
            return false;
        }
        if (at == at.root_path()) {
            break;
        }
    }
    return true;
}

TEST(TerminalRefusal, UnreadableFolderIsAMessageAndTheProgramGoesOn) {
    if (!terminal_test::tmuxAvailable()) {
        GTEST_SKIP() << "no tmux";
    }
    // Run as root, the program takes the user nobody's rights (runuser), so that the folder's
    // rights apply.
    std::vector<std::string> argv = {kProgram};
    if (::geteuid() == 0) {
        if (::access("/usr/sbin/runuser", X_OK) != 0) {
            GTEST_SKIP() << "no runuser to run the program as nobody";
        }
        if (!othersMayRun(kProgram)) {
            GTEST_SKIP() << "the user nobody cannot reach the built program (a folder on its way "
                            "is closed to other users)";
        }
        argv = {"/usr/sbin/runuser", "-u", "nobody", "--", kProgram};
    }
    TestFolder folder;
    folder.file("plan.txt", 3);
    folder.folder("private");
    fs::permissions(folder.path(), fs::perms::all);
    // Only root may read it: run as another user the program is refused.
    ASSERT_EQ(::chmod((folder.path() / "private").c_str(), ::geteuid() == 0 ? 0700 : 0), 0);

    TmuxOptions options;
    options.directory = folder.path().string();
    options.environment = {{"TZ", "UTC"}};
    TmuxSession session(argv, options);
    ASSERT_TRUE(session.waitForText("+ + + Orvane Software Tandril + + +")) << session.screenText();
    ASSERT_TRUE(session.waitForText("plan.txt")) << session.screenText();

    session.sendKeys({"End", "Enter"});  // the directory list has the focus: "private"
    ASSERT_TRUE(session.waitForText("Path/File access error")) << session.screenText();
    EXPECT_TRUE(session.waitForText("OK")) << session.screenText();
    EXPECT_NE(session.screenText().find("+ + + Orvane Software Tandril + + +"), std::string::npos)
        << "the box is over the main window";

    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForScreen([](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
            if (row.find("Path/File access error") != std::string::npos) {
                return false;
            }
        }
        return true;
    })) << session.screenText();
    // Still on the folder it showed, and still running.
    const std::string screen = session.screenText();
    EXPECT_NE(screen.find("plan.txt"), std::string::npos) << screen;
    EXPECT_NE(screen.find("►private"), std::string::npos) << screen;
    EXPECT_FALSE(session.exitStatus().has_value());

    session.sendKeys({"M-x"});
    const auto exit = session.waitForExit();
    ASSERT_TRUE(exit.has_value()) << session.screenText();
    EXPECT_EQ(exit->signal, 0);
    EXPECT_EQ(exit->status, 0);
}

}  // namespace
}  // namespace program_terminal
