// The temporary folder every test and benchmark uses: it goes with everything in it, read-only
// entries too, and takes no step through a link, so nothing outside it is touched.
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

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

}  // namespace
}  // namespace dos::testing
