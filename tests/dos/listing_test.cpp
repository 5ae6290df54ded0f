// Find first/next and the toolkit's directory search over a folder of awkward host names:
// every visible entry gets one DOS name, found by its patterns and resolved back to its file;
// FIFOs and dangling links never show.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "dos/dos.h"
#include "support/without_root.h"
#include "temp_folder.h"

namespace dos {
namespace {

using testing::TempFolder;

// Holds copies of the find record's fields, because a search reuses one record for each match. The
// defaulted comparison lets a test check a whole listing, order included, with one EXPECT_EQ.
struct Found {
    std::string name;
    std::uint8_t attribute;
    std::uint32_t size;
    std::uint16_t date;
    std::uint16_t time;
    bool operator==(const Found&) const = default;
};

// Lets gtest print a mismatch readably. The attribute is cast to int because a std::uint8_t would
// be streamed as a character.
std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << f.name << " a=" << int(f.attribute) << " s=" << f.size << " d=" << f.date
               << " t=" << f.time;
}

std::vector<Found> findAll(Dos& dos, const std::string& spec, std::uint8_t attributes) {
    FindRecord record;
    // Neither findFirst nor findNext takes a record: both fill the one set here, so it must be set
    // before the search starts.
    dos.setDiskTransferArea(&record);
    std::vector<Found> found;
    Status s = dos.findFirst(spec, attributes);
    while (!s.carry) {
        found.push_back(
            {record.name(), record.attribute(), record.size(), record.date(), record.time()});
        s = dos.findNext();
    }
    // A search ends with an error status even when all went well, so the code is checked. With no
    // match at all the loop is skipped and the result is empty, still with kNoMoreFiles; a bad
    // path or drive would fail here.
    EXPECT_EQ(s.ax, err::kNoMoreFiles) << spec;
    return found;
}

// Packs a date as FAT does: years since 1980 from bit 9, the month from bit 5, the day below.
// 1994-05-03 gives 14 << 9 | 5 << 5 | 3 = 7331.
std::uint16_t packDate(int y, int m, int d) {
    return static_cast<std::uint16_t>((y - 1980) << 9 | m << 5 | d);
}
// Packs a time in two-second units: 14:07:30 gives 14 << 11 | 7 << 5 | 15 = 28911. An odd second
// is rounded down, so 59 and 58 pack alike.
std::uint16_t packTime(int h, int m, int s) {
    return static_cast<std::uint16_t>(h << 11 | m << 5 | s / 2);
}

class DosListingTest : public ::testing::Test {
  protected:
    DosListingTest() {
        // readme.txt and README.TXT must be two files, so the host folder has to tell case apart.
        const std::pair<const char*, const char*> files[] = {
            {"readme.txt", "lower"},
            {"README.TXT", "UPPER!"},
            {".bashrc", "alias ll"},
            {"foo.tar.gz", "gzip data here"},
            {"a*b.txt", "star"},
            {"new\nline", "newline name"},
            {"caf\xe9.txt", "latin-1 name"},
        };
        for (auto [name, bytes] : files) {
            testing::writeFile(c_ / name, bytes);
            testing::setLocalTime(c_ / name, 1994, 5, 3, 14, 7, 30);
        }
        // This file gets its own stamp, after the loop gave it the common one. Its odd second
        // checks the rounding: the listing test expects 58.
        testing::setLocalTime(c_ / "README.TXT", 2024, 12, 31, 23, 59, 59);
        std::filesystem::create_directory(c_ / "Program Files");
        ::mkfifo((c_ / "fifo").c_str(), 0644);
        std::filesystem::create_symlink(c_ / "nowhere", c_ / "dangling");
    }
    // Must stay declared before dos_, whose initializer uses its path. dos_ is built while the
    // folder is still empty; the constructor body fills it afterwards.
    TempFolder c_;
    Dos dos_{{Drive{'C', c_.path()}}, 'C'};
};

TEST_F(DosListingTest, FindFirstNextFillsTheFindRecordInByteOrder) {
    const std::uint16_t d94 = packDate(1994, 5, 3), t94 = packTime(14, 7, 30);
    // The order is that of the host names, not of the DOS names: ".bashrc" comes first for its
    // dot, and capitals come before small letters. README.TXT therefore keeps its own name and
    // readme.txt, last, gets the alias.
    const std::vector<Found> all = {
        {"BASHRC~1", 0x22, 8, d94, t94},
        {"README.TXT", 0x20, 6, packDate(2024, 12, 31), packTime(23, 59, 58)},
        {"A_B~1.TXT", 0x20, 4, d94, t94},
        {"CAF_~1.TXT", 0x20, 12, d94, t94},
        {"FOOTAR~1.GZ", 0x20, 14, d94, t94},
        {"NEW_LI~1", 0x20, 12, d94, t94},
        {"README~1.TXT", 0x20, 5, d94, t94},
    };
    EXPECT_EQ(findAll(dos_, "*.*", 0x27), all);
    // Patterns are matched against the DOS names, so "a*b.txt" is found as A_B~1.TXT.
    EXPECT_EQ(findAll(dos_, "C:\\*.TXT", 0x27),
              (std::vector<Found>{all[1], all[2], all[3], all[6]}));
    // README~1.TXT does not match: its part before the dot has eight characters and the pattern
    // allows six.
    EXPECT_EQ(findAll(dos_, "?EADME.*", 0x27), std::vector<Found>{all[1]});

    // 0x37 is 0x27 with the directory bit 0x10 added. "Program Files" sorts between ".bashrc" and
    // "README.TXT", hence index 1.
    auto withFolders = findAll(dos_, "*.*", 0x37);
    ASSERT_EQ(withFolders.size(), all.size() + 1);
    EXPECT_EQ(withFolders[1].name, "PROGRA~1");
    EXPECT_EQ(withFolders[1].attribute, attr::kDirectory);
    auto plain = findAll(dos_, "*.*", 0);
    EXPECT_EQ(plain.size(), all.size() - 1);  // no hidden file without the hidden bit
}

TEST_F(DosListingTest, NoNameHoldsAWildcardAndEachResolvesToItsOwnFile) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(c_.path())) {
        if (entry.is_regular_file()) {
            contents[entry.path().filename().string()] = testing::readFile(entry.path());
        }
    }
    auto found = findAll(dos_, "*.*", 0x37);
    for (const Found& f : found) {
        EXPECT_EQ(f.name.find_first_of("*? \\\n"), std::string::npos) << f.name;
        for (unsigned char ch : f.name) {
            EXPECT_LT(ch, 0x80) << f.name;
        }
        auto host = dos_.hostPath("C:\\" + f.name);
        ASSERT_TRUE(host) << f.name;
        if (f.attribute & attr::kDirectory) {
            continue;
        }
        // The bytes read through the DOS name are compared with those of the host file it resolves
        // to, so an alias leading to another file's contents is caught.
        const std::string hostName = host->filename().string();
        Status s = dos_.open(f.name);
        ASSERT_FALSE(s.carry) << f.name;
        // Larger than the longest test file, 14 bytes, so one read returns the whole content and
        // ax its length.
        std::array<std::uint8_t, 64> buffer{};
        Status r = dos_.read(s.ax, buffer);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + r.ax), contents[hostName]) << f.name;
        EXPECT_TRUE(dos_.close(s.ax));
        // A lower-case spelling of the DOS name reaches the same file.
        std::string lower;
        for (char ch : f.name) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        // The lower-case name is given without drive or folder, so this also checks that it
        // resolves from the current folder to the same path.
        EXPECT_EQ(dos_.hostPath(lower), host) << lower;
    }
}

TEST_F(DosListingTest, FifosAndDanglingLinksAreInvisible) {
    for (const char* name : {"FIFO", "DANGLING"}) {
        std::uint8_t attributes = 0;
        EXPECT_EQ(dos_.open(name).ax, err::kFileNotFound) << name;
        EXPECT_EQ(dos_.getAttributes(name, attributes).ax, err::kFileNotFound) << name;
        EXPECT_EQ(dos_.deleteFile(name).ax, err::kFileNotFound) << name;
        // The name looks absent to the calls above, yet it cannot be created, because the host
        // already has something there.
        EXPECT_TRUE(dos_.create(name).carry) << name;
        EXPECT_TRUE(findAll(dos_, name, 0x37).empty()) << name;
    }
    // The refused delete and create must leave the host untouched. Creating through the dangling
    // link would have made its target, "nowhere".
    EXPECT_TRUE(std::filesystem::is_fifo(c_ / "fifo"));
    EXPECT_TRUE(std::filesystem::is_symlink(c_ / "dangling"));
    EXPECT_FALSE(std::filesystem::exists(c_ / "nowhere"));
}

TEST_F(DosListingTest, SearchDirectoryListsFilesOrFolders) {
    std::vector<DirEntry> entries;
    ASSERT_TRUE(dos_.searchDirectory("C:\\", "*.TXT", EntryKind::Files, entries));
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e.name.str());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"README.TXT", "A_B~1.TXT", "CAF_~1.TXT", "README~1.TXT"}));
    EXPECT_EQ(entries[0].size, 6u);
    EXPECT_EQ(entries[0].stamp.date, packDate(2024, 12, 31));
    // The same vector is passed again and must end up with one entry, so a search replaces what
    // the vector held.
    ASSERT_TRUE(dos_.searchDirectory("C:\\", "*.*", EntryKind::Directories, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "PROGRA~1");
    EXPECT_EQ(dos_.searchDirectory("C:\\NOWHERE", "*.*", EntryKind::Files, entries).ax,
              err::kPathNotFound);
}

// What the lists show: the names of the full search that are neither hidden nor system.
std::vector<std::string> visibleOfFullSearch(const Dos& dos, std::string_view folder,
                                             EntryKind kind) {
    std::vector<DirEntry> entries;
    EXPECT_TRUE(dos.searchDirectory(folder, "*.*", kind, entries));
    std::vector<std::string> names;
    for (const DirEntry& e : entries) {
        // An entry with the attributes 0x22, which .bashrc has in the find test, is dropped here
        // for its hidden bit.
        if ((e.attributes & (attr::kHidden | attr::kSystem)) == 0) {
            names.push_back(e.name.str());
        }
    }
    return names;
}

std::vector<std::string> listed(const Dos& dos, std::string_view folder, EntryKind kind) {
    std::vector<ShortName> names;
    EXPECT_TRUE(dos.listNames(folder, "*.*", kind, names));
    return {names.begin(), names.end()};
}

TEST_F(DosListingTest, TheListsNamesAreTheVisibleEntriesOfTheFullSearch) {
    // Beside the fifo and the dangling link: links to a file and to a folder, which only a
    // stat tells apart, and a hidden folder.
    std::filesystem::create_symlink(c_ / "README.TXT", c_ / "to-readme");
    std::filesystem::create_directory_symlink(c_ / "Program Files", c_ / "to-programs");
    std::filesystem::create_directory(c_ / ".cache");
    for (EntryKind kind : {EntryKind::Files, EntryKind::Directories}) {
        EXPECT_EQ(listed(dos_, "C:\\", kind), visibleOfFullSearch(dos_, "C:\\", kind));
    }
    // Spelled out as well, since the comparison above would pass if both calls were wrong in the
    // same way. The hidden ".cache" is absent, and the link to a folder counts as a folder.
    EXPECT_EQ(listed(dos_, "C:\\", EntryKind::Directories),
              (std::vector<std::string>{"PROGRA~1", "TO-PRO~1"}));
    std::vector<ShortName> names;
    EXPECT_EQ(dos_.listNames("C:\\NOWHERE", "*.*", EntryKind::Files, names).ax, err::kPathNotFound);
}

TEST_F(DosListingTest, AFolderThatCannotBeLookedIntoListsNothing) {
    // Readable but not searchable: its names can be read, its entries not reached.
    std::filesystem::create_directory(c_ / "shut");
    // The file has to be written while the folder still has its search permission; the mode is cut
    // to 0444 afterwards.
    testing::writeFile(c_ / "shut" / "inside.txt", "x");
    ::chmod((c_ / "shut").c_str(), 0755);
    ::chmod(c_.path().c_str(), 0755);
    ::chmod((c_ / "shut").c_str(), 0444);
    // Root passes over permission bits, so the check runs without root, or hands back the reason
    // why it could not.
    const auto skipped = test_support::runWithoutRoot([&] {
        Dos dos{{Drive{'C', c_.path()}}, 'C'};
        EXPECT_EQ(listed(dos, "C:\\SHUT", EntryKind::Files), std::vector<std::string>{});
        EXPECT_EQ(visibleOfFullSearch(dos, "C:\\SHUT", EntryKind::Files),
                  std::vector<std::string>{});
    });
    ::chmod((c_ / "shut").c_str(), 0755);
    if (skipped) {
        GTEST_SKIP() << *skipped;
    }
}

TEST_F(DosListingTest, PatternsThatCannotMatchFindNothing) {
    // A base name of ten characters, an extension of four and a character no DOS name may hold:
    // each is answered as a search without matches, not as a bad path.
    for (const char* spec : {"LONGERNAME.TXT", "README.TEXT", "A|B"}) {
        FindRecord record;
        dos_.setDiskTransferArea(&record);
        EXPECT_EQ(dos_.findFirst(spec, 0x27).ax, err::kNoMoreFiles) << spec;
    }
    EXPECT_EQ(dos_.findFirst("NOWHERE\\*.*", 0x27).ax, err::kPathNotFound);
    EXPECT_EQ(dos_.findFirst("X:*.*", 0x27).ax, err::kInvalidDrive);
}

TEST_F(DosListingTest, AliasesStayWhenANameThatSortsFirstAppears) {
    // This Dos must have given out its aliases before the new names appear, or there would be
    // nothing to keep.
    ASSERT_TRUE(dos_.hostPath("PROGRA~1"));
    findAll(dos_, "*.*", 0x37);
    std::filesystem::create_directory(c_ / "Program Data");
    testing::writeFile(c_ / "README.TX", "new");  // sorts before README.TXT, aliases nothing
    // Collides with README.TXT and readme.txt when case is ignored. It sorts before readme.txt but
    // comes later, so it gets tail 2, as tail 1 is taken.
    testing::writeFile(c_ / "Readme.txt", "third spelling");
    auto names = findAll(dos_, "*.*", 0x37);
    EXPECT_EQ(dos_.hostPath("PROGRA~1")->filename(), "Program Files");
    EXPECT_EQ(dos_.hostPath("PROGRA~2")->filename(), "Program Data");
    EXPECT_EQ(dos_.hostPath("README.TXT")->filename(), "README.TXT");
    EXPECT_EQ(dos_.hostPath("README~1.TXT")->filename(), "readme.txt");
    EXPECT_EQ(dos_.hostPath("README~2.TXT")->filename(), "Readme.txt");

    // A fresh run on the same contents gives the first-time names, by byte order.
    Dos fresh{{Drive{'C', c_.path()}}, 'C'};
    // Without earlier names to keep, "Program Data" sorts before "Program Files" and takes tail 1,
    // and "Readme.txt" does the same before "readme.txt".
    EXPECT_EQ(fresh.hostPath("PROGRA~1")->filename(), "Program Data");
    EXPECT_EQ(fresh.hostPath("README~1.TXT")->filename(), "Readme.txt");
}

}  // namespace
}  // namespace dos
