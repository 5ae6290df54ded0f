// The folder tables follow the layer's own creates and deletes with the names a new read
// gives, while a change another program makes in the same instant is still seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "temp_folder.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class FolderCacheTest : public ::testing::Test {
  protected:
    FolderCacheTest() {
        testing::writeFile(c_.path() / "My Report.docx", "the report");
        testing::writeFile(c_.path() / "DEST" / "My Report Old.doc", "another report");
        testing::writeFile(c_.path() / "DEST" / "KEEP.TXT", "kept");
    }
    std::vector<std::string> names(Dos& dos) {
        std::vector<DirEntry> entries;
        EXPECT_FALSE(dos.searchDirectory("C:\\DEST", "*.*", EntryKind::Files, entries).carry);
        std::vector<std::string> out;
        for (const DirEntry& e : entries) {
            out.push_back(e.name);
        }
        return out;
    }
    void make(const std::string& path) {
        Status s = dos_.create(path);
        ASSERT_FALSE(s.carry) << path;
        ASSERT_FALSE(dos_.close(s.ax).carry);
    }

    TempFolder c_;
    Dos dos_{{Drive{'C', c_.path()}}, 'C'};
};

TEST_F(FolderCacheTest, TheLayersOwnChangesGiveTheNamesOfANewRead) {
    EXPECT_EQ(names(dos_), (std::vector<std::string>{"KEEP.TXT", "MYREPO~1.DOC"}));
    // A copy of "My Report.docx" arrives under its host name, with the next free alias.
    Status source = dos_.open("MYREPO~1.DOC");
    ASSERT_FALSE(source.carry);
    make("DEST\\MYREPO~1.DOC");
    dos_.close(source.ax);
    EXPECT_TRUE(fs::exists(c_.path() / "DEST" / "My Report.docx"));
    make("DEST\\NEW.TXT");
    EXPECT_FALSE(dos_.deleteFile("DEST\\KEEP.TXT").carry);

    // Looked up in the table as the layer changed it, and listed.
    EXPECT_FALSE(dos_.open("DEST\\MYREPO~2.DOC").carry);
    EXPECT_EQ(dos_.open("DEST\\KEEP.TXT").ax, err::kFileNotFound);
    make("DEST\\KEEP.TXT");  // made again after its delete
    const std::vector<std::string> expected = {"KEEP.TXT", "MYREPO~1.DOC", "MYREPO~2.DOC",
                                               "NEW.TXT"};
    std::vector<std::string> listed = names(dos_);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    Dos fresh{{Drive{'C', c_.path()}}, 'C'};
    EXPECT_EQ(names(fresh), expected);
}

TEST_F(FolderCacheTest, AnotherProgramsChangeRightAfterTheLayersOwnIsSeen) {
    EXPECT_EQ(names(dos_).size(), 2u);
    make("DEST\\MINE.TXT");
    // Made and removed behind the layer's back in the same instant as its own change.
    testing::writeFile(c_.path() / "DEST" / "THEIRS.TXT", "theirs");
    fs::remove(c_.path() / "DEST" / "KEEP.TXT");
    Status theirs = dos_.open("DEST\\THEIRS.TXT");
    EXPECT_FALSE(theirs.carry);
    dos_.close(theirs.ax);
    EXPECT_EQ(dos_.open("DEST\\KEEP.TXT").ax, err::kFileNotFound);
    EXPECT_EQ(names(dos_), (std::vector<std::string>{"MINE.TXT", "MYREPO~1.DOC", "THEIRS.TXT"}));
    // A name made there by another program is overwritten, not refused.
    testing::writeFile(c_.path() / "DEST" / "LATE.TXT", "theirs first");
    make("DEST\\LATE.TXT");
    EXPECT_EQ(testing::readFile(c_.path() / "DEST" / "LATE.TXT"), "");
}

}  // namespace
}  // namespace dos
