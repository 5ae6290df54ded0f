// The folder tables follow the layer's own creates and deletes with the names a new read
// gives, while a change another program makes in the same instant is still seen.
#include "dos/folder_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "dos/host_io.h"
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
            out.push_back(e.name.str());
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

namespace dos {
namespace {

// The cache itself, on folders that another program (the test) changes.
class FolderCacheEventsTest : public ::testing::Test {
  protected:
    FolderKey keyOf(const fs::path& folder) {
        host::FileInfo info;
        EXPECT_EQ(host::statPath(folder.string(), info), 0) << folder;
        return {info.device, info.inode};
    }
    // Reads the folder's table, has the host watch it and reads it again: every change from
    // here on shows as an event.
    void watchFolder(const fs::path& folder) {
        for (int pass = 0; pass < 2; ++pass) {
            host::FileInfo info;
            ASSERT_EQ(host::statPath(folder.string(), info), 0);
            std::shared_ptr<const FolderTable> table;
            ASSERT_EQ(cache_.table(folder.string(), info, table), 0);
            cache_.watch(keyOf(folder), folder.string());
        }
        ASSERT_EQ(cache_.freshness(keyOf(folder)), FolderCache::Freshness::Watched);
    }
    TempFolder root_;
    FolderCache cache_;
};

TEST_F(FolderCacheEventsTest, AnOwnNameSpelledLikeAnAliasIsFreeOnceTheLayerRemovedIt) {
    const fs::path folder = root_.path() / "reports";
    testing::writeFile(folder / "MYREPO~1.DOC", "own name");
    testing::writeFile(folder / "My Report Old.doc", "old");
    auto read = [&] {
        host::FileInfo info;
        EXPECT_EQ(host::statPath(folder.string(), info), 0);
        std::shared_ptr<const FolderTable> table;
        EXPECT_EQ(cache_.table(folder.string(), info, table), 0);
        return table;
    };
    auto hostNameOf = [](const FolderTable& table, std::string_view name) {
        const auto entry = table.findDosName(name);
        return entry ? std::string(table.hostNames[*entry]) : std::string("(none)");
    };
    EXPECT_EQ(hostNameOf(*read(), "MYREPO~2.DOC"), "My Report Old.doc");
    // The layer removes the own name and makes another long one: its table follows in place,
    // and the newcomer takes the lowest free tail, as a new read would give it.
    fs::remove(folder / "MYREPO~1.DOC");
    cache_.noteRemoved(keyOf(folder), folder.string(), "MYREPO~1.DOC");
    testing::writeFile(folder / "My Report.docx", "new");
    cache_.noteAdded(keyOf(folder), folder.string(), "My Report.docx");
    EXPECT_EQ(hostNameOf(*read(), "MYREPO~1.DOC"), "My Report.docx");
}

TEST_F(FolderCacheEventsTest, ATableHoldsItsHostNamesInByteOrder) {
    // Names alike in their first eight bytes and after, shorter ones, bytes past 0x7F.
    const fs::path folder = root_.path() / "names";
    for (const char* name : {"abcdefgh2", "abcdefgh10", "abcdefg", "abcdefgh", "abcdefgi",
                             "\xc3\xa9t\xc3\xa9", "Z", "abcdefgh10.txt", "b"}) {
        testing::writeFile(folder / name, "");
    }
    host::FileInfo info;
    ASSERT_EQ(host::statPath(folder.string(), info), 0);
    std::shared_ptr<const FolderTable> table;
    ASSERT_EQ(cache_.table(folder.string(), info, table), 0);
    const std::vector<std::string> expected = {
        "Z",         "abcdefg",  "abcdefgh", "abcdefgh10",       "abcdefgh10.txt",
        "abcdefgh2", "abcdefgi", "b",        "\xc3\xa9t\xc3\xa9"};
    EXPECT_EQ(std::vector<std::string>(table->hostNames.begin(), table->hostNames.end()), expected);
}

TEST_F(FolderCacheEventsTest, AnOverflowOfTheEventQueueMakesEveryWatchedFolderStale) {
    const fs::path busy = root_.path() / "busy";
    const fs::path quiet = root_.path() / "quiet";
    fs::create_directories(busy);
    fs::create_directories(quiet);
    watchFolder(busy);
    watchFolder(quiet);
    const FolderKey quietKey = keyOf(quiet);
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    if (!(limitFile >> limit) || limit <= 0 || limit > 200000) {
        GTEST_SKIP() << "the host's event queue limit cannot be reached here";
    }
    // More changes in one folder than the queue holds; the next, in the other, is lost.
    for (long i = 0; i <= limit; ++i) {
        std::ofstream(busy / std::to_string(i)).put('x');
    }
    testing::writeFile(quiet / "LOST.TXT", "its event was dropped");
    EXPECT_EQ(cache_.freshness(quietKey), FolderCache::Freshness::Stale);
    EXPECT_EQ(cache_.freshness(keyOf(busy)), FolderCache::Freshness::Stale);
}

TEST_F(FolderCacheEventsTest, AWatchedFolderThatIsRemovedIsStaleAndNoLongerWatched) {
    const fs::path folder = root_.path() / "gone";
    fs::create_directories(folder);
    watchFolder(folder);
    const FolderKey key = keyOf(folder);
    EXPECT_TRUE(cache_.watching(key));
    fs::remove_all(folder);
    EXPECT_EQ(cache_.freshness(key), FolderCache::Freshness::Stale);
    EXPECT_FALSE(cache_.watching(key));
}

}  // namespace
}  // namespace dos
