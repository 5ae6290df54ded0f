// The temporary folder every test and benchmark uses: it goes with everything in it, read-only
// entries too, and takes no step through a link, so nothing outside it is touched.
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/without_root.h"

namespace dos::testing {
namespace {

namespace fs = std::filesystem;

fs::perms modeOf(const fs::path& path) { return fs::symlink_status(path).permissions(); }

TEST(TempFolder, GoesWithReadOnlyEntriesAndLeavesWhatItsLinksPointAt) {
    TempFolder outside;
    writeFile(outside / "keep/kept.txt", "kept");
    makeReadOnly(outside / "keep/kept.txt");
    ::chmod((outside / "keep").c_str(), 0555);
    const fs::perms folderMode = modeOf(outside / "keep");
    const fs::perms fileMode = modeOf(outside / "keep/kept.txt");

    std::optional<TempFolder> folder(std::in_place);
    const fs::path inside = folder->path();
    writeFile(*folder / "locked/deep/file.txt", "x");
    makeReadOnly(*folder / "locked/deep/file.txt");
    ::chmod((*folder / "locked/deep").c_str(), 0555);
    ::chmod((*folder / "locked").c_str(), 0555);
    fs::create_directory_symlink(outside / "keep", *folder / "to-folder");
    fs::create_symlink(outside / "keep/kept.txt", *folder / "to-file");
    fs::create_symlink(outside / "gone", *folder / "dangling");
    folder.reset();

    EXPECT_FALSE(fs::exists(fs::symlink_status(inside)));
    EXPECT_EQ(readFile(outside / "keep/kept.txt"), "kept");
    EXPECT_EQ(modeOf(outside / "keep"), folderMode) << "the linked folder keeps its mode";
    EXPECT_EQ(modeOf(outside / "keep/kept.txt"), fileMode) << "the linked file keeps its mode";
}

// A folder that the user cannot look into is one entry of the fingerprint, beside the files
// that can be read, and it goes with the temporary folder.
TEST(TempFolder, FingerprintMarksAFolderItCannotReadAndTheFolderStillGoes) {
    std::optional<TempFolder> folder(std::in_place);
    const fs::path inside = folder->path();
    writeFile(*folder / "open/a.txt", "a");
    writeFile(*folder / "shut/deep/b.txt", "b");
    for (const auto& [path, mode] : {std::pair{inside, 0755},
                                     {inside / "open", 0755},
                                     {inside / "open/a.txt", 0644},
                                     {inside / "shut", 0}}) {
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0) << path;
    }
    const auto skipped = test_support::runWithoutRoot([&] {
        const std::map<std::string, std::size_t> expected = {
            {"open/a.txt", test_support::contentHash("a")},
            {"shut/", test_support::kUnreadableFolder}};
        EXPECT_EQ(test_support::fingerprint(inside), expected);
    });
    if (skipped) {
        GTEST_SKIP() << *skipped;
    }
    folder.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(inside)));
}

}  // namespace
}  // namespace dos::testing
