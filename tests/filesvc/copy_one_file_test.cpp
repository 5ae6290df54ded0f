// Copying one file: every stage and error number, what stays on the disk, the handles and
// the Ctrl-Break checking state afterwards.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "temp_drives.h"

namespace filesvc_test {
namespace {

using dos::Fault;
using dos::Function;
using test_support::namesIn;

// Bytes that differ from one buffer-full to the next (1000 of them unless told).
std::string sourceBytes(std::size_t size = 1000) {
    // The pattern repeats every 23 bytes, which divides none of the buffer lengths used here, so a
    // buffer written twice, skipped or out of order changes the result. With a buffer of 100 the
    // second one starts at 100 % 23 = 8, the letter 'i', where the first started at 'a'.
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += static_cast<char>('a' + i % 23);
    }
    return bytes;
}

// Each test starts from a dated C:\SRC.TXT of 1000 bytes and an empty D:\OUT, so source and
// destination are on different drives and anything found in OUT was put there by the test or by
// the copy.
class CopyOneFile : public TempDrives {
  protected:
    CopyOneFile() {
        writeFile(onC("SRC.TXT"), sourceBytes());
        // The date is set after the write, because writing would set the modification time again.
        // The seconds are even, so a packed DOS time, which counts them in twos, can hold them
        // exactly.
        setLocalTime(onC("SRC.TXT"), 1994, 5, 3, 14, 7, 10);
        fs::create_directories(onD("OUT"));
    }

    // Returns the stage only; the error number is read afterwards from services_.DOSError(). The
    // default buffer of 100 spreads the 1000-byte source over ten buffers, which lets a fault with
    // nth = 2 or 3 strike in the middle of the copy.
    std::int16_t copy(const std::string& source, const std::string& destination,
                      std::size_t bufferLength = 100) {
        std::string buffer(bufferLength, ' ');
        // Stages are 0 to 2, so a -1 coming back shows that the call never set one.
        std::int16_t stage = -1;
        services_.CopyOneFile(source, destination, buffer, stage);
        // The buffer is the caller's own string: the copy may overwrite its characters but must
        // leave its length alone.
        EXPECT_EQ(buffer.size(), bufferLength);
        return stage;
    }

    // Builds a fault for the nth request of one DOS function. The code is a DOS error for DosError
    // and a critical error for Critical. For ShortWrite the callers pass 0 and set bytesStored
    // themselves.
    static Fault fault(Function function, Fault::Kind kind, std::uint16_t code, unsigned nth = 1) {
        Fault f;
        f.function = function;
        f.kind = kind;
        f.code = code;
        f.nth = nth;
        return f;
    }
};

TEST_F(CopyOneFile, CopiesBytesAndTheSourcesTime) {
    struct Case {
        // Traced: 195/65 is three full buffers and no tail, 1000/65 is fifteen and a tail of 25,
        // and 200,000/70,000 is two full buffers and 60,000 bytes.
        std::size_t size;
        std::size_t buffer;
    };
    // Empty, shorter than the buffer, an exact multiple of it, with a tail, and a buffer
    // longer than one request moves.
    for (const auto& c : {Case{0, 100}, Case{10, 100}, Case{195, 65}, Case{1000, 65},
                          Case{1000, 4096}, Case{200'000, 70'000}}) {
        const std::string bytes = sourceBytes(c.size);
        writeFile(onC("SRC.TXT"), bytes);
        // Has to follow writeFile, which gives the file the present time; a copy that merely kept
        // its own creation time would then pass unnoticed less easily.
        setLocalTime(onC("SRC.TXT"), 2001, 2, 3, 4, 5, 6);
        // Longer than the first five sources, so old bytes left behind the end of the new ones
        // would show in the comparison below.
        writeFile(onD("OUT/DST.TXT"), std::string(3000, 'z'));  // replaced
        EXPECT_EQ(copy("C:\\SRC.TXT", "D:\\OUT\\DST.TXT", c.buffer), 2);
        EXPECT_EQ(services_.DOSError(), 0);
        EXPECT_EQ(readFile(onD("OUT/DST.TXT")), bytes) << c.size << "/" << c.buffer;
        EXPECT_EQ(fs::last_write_time(onD("OUT/DST.TXT")), fs::last_write_time(onC("SRC.TXT")));
    }
}

// A destination in the current folder, of its own drive or of another, is made there, and
// the file made on the way is gone.
TEST_F(CopyOneFile, ADestinationNamedFromTheCurrentFolder) {
    // Each drive has its own current directory, so this sets D:'s without making D: the current
    // drive.
    ASSERT_FALSE(dos_.changeDirectory("D:\\OUT").carry);
    for (const char* name : {"D:DST.TXT", "DST.TXT"}) {
        // Drives count from 0 for A:, so 2 is C: and 3 is D:. "D:DST.TXT" is tried with C:
        // current, where only its drive letter leads to D:, and the bare "DST.TXT" with D:
        // current.
        dos_.selectDrive(name[1] == ':' ? 2 : 3);
        ASSERT_EQ(dos_.currentDrive(), name[1] == ':' ? 2 : 3);
        // Frees the name again, so the second round cannot pass on the first round's copy.
        fs::remove(onD("OUT/DST.TXT"));
        EXPECT_EQ(copy("C:\\SRC.TXT", name), 2) << name;
        EXPECT_EQ(services_.DOSError(), 0) << name;
        EXPECT_EQ(readFile(onD("OUT/DST.TXT")), sourceBytes()) << name;
        EXPECT_EQ(namesIn(onD("OUT")), std::set<std::string>{"DST.TXT"}) << name;
    }
}

TEST_F(CopyOneFile, Failures) {
    writeFile(onD("OUT/RO.TXT"), "read-only");
    // Without the owner's write permission the file is read-only to the copy, which must answer 87
    // and leave its text as it was.
    fs::permissions(onD("OUT/RO.TXT"), fs::perms::owner_write, fs::perm_options::remove);
    writeFile(onD("OUT/OLD.TXT"), "old");
    // "C:\" is 3 characters and each of the six folders adds 9, which makes 57. ABC.TXT brings the
    // name to 64 characters and ABCD.TXT to 65, one over the limit.
    std::string deep = "C:\\";
    std::string deepHost;
    for (int i = 0; i < 6; ++i) {
        deep += "AAAAAAAA\\";
        deepHost += "AAAAAAAA/";
    }
    writeFile(onC(deepHost + "ABC.TXT"), "abc");
    // The file with the 65-character name really exists, so number 64 in its case comes from the
    // length; a missing file would give 53.
    writeFile(onC(deepHost + "ABCD.TXT"), "abcd");
    const std::string source65 = deep + "ABCD.TXT";
    ASSERT_EQ(source65.size(), 65u);

    struct Case {
        const char* what;
        std::string source;
        std::string destination;
        std::size_t buffer;
        std::vector<Fault> faults;
        // 0 is a buffer that is too short, 1 the source's name, opening and date, and 2 everything
        // from the destination's name on. A refused read is therefore stage 2, although it
        // concerns the source.
        std::int16_t stage;
        std::int16_t number;
        // What the destination holds afterwards; nullopt: it is not there.
        std::optional<std::string> left;
    };
    const std::string dst = "D:\\OUT\\DST.TXT";
    // An access-denied code 5 on creating or naming the copy is not one fixed number: it becomes
    // 67 when the destination does not exist and 75 when a writable file is there. Cases on
    // OLD.TXT also require the old text to survive, even when writing had already begun.
    const std::vector<Case> cases = {
        {"buffer of 64", "C:\\SRC.TXT", dst, 64, {}, 0, 83, std::nullopt},
        {"empty source name", "", dst, 100, {}, 1, 64, std::nullopt},
        {"65-character source", source65, dst, 100, {}, 1, 64, std::nullopt},
        {"missing source", "C:\\NONE.TXT", dst, 100, {}, 1, 53, std::nullopt},
        {"missing source path", "C:\\NONE\\A.TXT", dst, 100, {}, 1, 76, std::nullopt},
        {"too many open files",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::Open, Fault::Kind::DosError, 4)},
         1,
         78,
         std::nullopt},
        {"source access denied",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::Open, Fault::Kind::DosError, 5)},
         1,
         75,
         std::nullopt},
        {"empty destination name", "C:\\SRC.TXT", "", 100, {}, 2, 64, std::nullopt},
        {"65-character destination",
         "C:\\SRC.TXT",
         "D:\\OUT\\" + std::string(58, 'A'),
         100,
         {},
         2,
         64,
         std::nullopt},
        {"read-only destination", "C:\\SRC.TXT", "D:\\OUT\\RO.TXT", 100, {}, 2, 87, "read-only"},
        {"create refused, no such file",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::CreateCopy, Fault::Kind::DosError, 5)},
         2,
         67,
         std::nullopt},
        {"create refused, writable file",
         "C:\\SRC.TXT",
         "D:\\OUT\\OLD.TXT",
         100,
         {fault(Function::CreateCopy, Fault::Kind::DosError, 5)},
         2,
         75,
         "old"},
        {"create refused, other code",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::CreateCopy, Fault::Kind::DosError, 3)},
         2,
         76,
         std::nullopt},
        {"destination path not found",
         "C:\\SRC.TXT",
         "D:\\NONE\\DST.TXT",
         100,
         {},
         2,
         76,
         std::nullopt},
        {"disk full",
         "C:\\SRC.TXT",
         dst,
         100,
         {[] {
             // The second write stores 10 of its 100 bytes. DOS reports a full disk this way, as a
             // short count without an error, so the copy has to compare the counts to arrive at
             // 61.
             Fault f = fault(Function::Write, Fault::Kind::ShortWrite, 0, 2);
             f.bytesStored = 10;
             return f;
         }()},
         2,
         61,
         std::nullopt},
        {"read refused",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::Read, Fault::Kind::DosError, 6, 2)},
         2,
         52,
         std::nullopt},
        {"write refused",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::Write, Fault::Kind::DosError, 5, 2)},
         2,
         75,
         std::nullopt},
        {"critical error opening the source",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::Open, Fault::Kind::Critical, dos::critical::kNotReady)},
         1,
         71,
         std::nullopt},
        {"critical error creating",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::CreateCopy, Fault::Kind::Critical, dos::critical::kWriteProtected)},
         2,
         70,
         std::nullopt},
        {"critical error reading",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::Read, Fault::Kind::Critical, dos::critical::kReadFault, 2)},
         2,
         57,
         std::nullopt},
        {"critical error writing",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::Write, Fault::Kind::Critical, dos::critical::kWriteFault, 3)},
         2,
         25,
         std::nullopt},
        {"critical error writing over an old file",
         "C:\\SRC.TXT",
         "D:\\OUT\\OLD.TXT",
         100,
         {fault(Function::Write, Fault::Kind::Critical, dos::critical::kWriteFault, 3)},
         2,
         25,
         "old"},
        {"date and time of the source refused",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::FileTime, Fault::Kind::DosError, 5)},
         1,
         75,
         std::nullopt},
        {"date and time of the copy refused",
         "C:\\SRC.TXT",
         "D:\\OUT\\OLD.TXT",
         100,
         {fault(Function::FileTime, Fault::Kind::DosError, 5, 2)},
         2,
         75,
         "old"},
        {"name refused, no such file",
         "C:\\SRC.TXT",
         dst,
         100,
         {fault(Function::PlaceCopy, Fault::Kind::DosError, 5)},
         2,
         67,
         std::nullopt},
        {"name refused, writable file",
         "C:\\SRC.TXT",
         "D:\\OUT\\OLD.TXT",
         100,
         {fault(Function::PlaceCopy, Fault::Kind::DosError, 5)},
         2,
         75,
         "old"},
        // The close of the new file after a short write fails: the clean-up starts again
        // with that handle marked closed and still deletes the new file.
        {"critical error closing after a short write",
         "C:\\SRC.TXT",
         dst,
         100,
         {[] {
              // The same short write as in the disk-full case, but the number expected is 25 and
              // not 61: the critical error met while closing replaces the first one.
              Fault f = fault(Function::Write, Fault::Kind::ShortWrite, 0, 2);
              f.bytesStored = 10;
              return f;
          }(),
          fault(Function::Close, Fault::Kind::Critical, dos::critical::kWriteFault)},
         2,
         25,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove(onD("OUT/DST.TXT"), ignored);
        for (const auto& f : c.faults) {
            dos_.injectFault(f);
        }
        // Counted before the copy and compared after it, so a handle left open on any failing path
        // is caught in the case that leaked it.
        const int descriptors = openDescriptors();
        EXPECT_EQ(copy(c.source, c.destination, c.buffer), c.stage);
        EXPECT_EQ(services_.DOSError(), c.number);
        // Cleared at once, so a fault that its case never reached cannot strike in the next one.
        dos_.clearFaults();
        EXPECT_EQ(openDescriptors(), descriptors);  // both handles closed
        EXPECT_EQ(readFile(onC("SRC.TXT")), sourceBytes());
        // The empty, over-long and wrong-path destinations have no file of their own to look at;
        // for them the check is that no DST.TXT appeared.
        const std::string target = c.destination == "D:\\OUT\\RO.TXT"    ? "OUT/RO.TXT"
                                   : c.destination == "D:\\OUT\\OLD.TXT" ? "OUT/OLD.TXT"
                                                                         : "OUT/DST.TXT";
        if (c.left) {
            EXPECT_EQ(readFile(onD(target)), *c.left);
        } else {
            EXPECT_FALSE(fs::exists(onD(target)));
        }
        // The exact set of names also rules out a half-written file left under some other name.
        EXPECT_EQ(namesIn(onD("OUT")), (std::set<std::string>{"OLD.TXT", "RO.TXT"}));
        // Puts the old text back, so each case on OLD.TXT starts from the same file whatever the
        // one before did to it.
        writeFile(onD("OUT/OLD.TXT"), "old");
    }
}

// Passing the identity pointer is what sets a Move's copy apart here: the call fills it with the
// device, inode, size and time of the source, and the copy is synced.
TEST_F(CopyOneFile, AMoveKnowsItsSourceAndHasItsCopyOnTheDisk) {
    dos::FileIdentity identity;
    std::string buffer(100, ' ');
    std::int16_t stage = -1;
    services_.CopyOneFile("C:\\SRC.TXT", "D:\\OUT\\DST.TXT", buffer, stage, &identity);
    EXPECT_EQ(services_.DOSError(), 0);
    struct stat st {};
    // The expected values come from the host's own stat of the source, independently of the
    // service under test.
    ASSERT_EQ(::stat(onC("SRC.TXT").c_str(), &st), 0);
    EXPECT_EQ(identity.device, st.st_dev);
    EXPECT_EQ(identity.inode, st.st_ino);
    EXPECT_EQ(identity.size, 1000u);
    EXPECT_EQ(identity.modified.tv_sec, st.st_mtim.tv_sec);
    EXPECT_EQ(readFile(onD("OUT/DST.TXT")), sourceBytes());

    // The sync is the Move's (and a replacing copy's) alone: when it fails the copy goes and
    // the name stays free; a full disk there is a full disk.
    struct Sync {
        int error;
        std::int16_t number;
    };
    for (const Sync& c : {Sync{EIO, 25}, Sync{ENOSPC, 61}}) {
        // The name must be free in both rounds: the copy above, or the last one of the previous
        // round, has left a DST.TXT there.
        fs::remove(onD("OUT/DST.TXT"));
        dos_.injectHostFault({.call = dos::HostFault::Call::Sync, .error = c.error});
        services_.CopyOneFile("C:\\SRC.TXT", "D:\\OUT\\DST.TXT", buffer, stage, &identity);
        EXPECT_EQ(services_.DOSError(), c.number) << c.error;
        EXPECT_EQ(stage, 2);
        // A failed sync must take away both the finished name and the file made on the way.
        EXPECT_TRUE(namesIn(onD("OUT")).empty());
        // The same copy without the identity pointer, run before clearFaults.
        services_.CopyOneFile("C:\\SRC.TXT", "D:\\OUT\\DST.TXT", buffer, stage);
        EXPECT_EQ(services_.DOSError(), 0) << "a Copy to a free name does not sync";
        dos_.clearFaults();
    }
}

TEST_F(CopyOneFile, TheLastBytesMeetingAFullDiskAsTheCopyTakesItsNameAreADiskFull) {
    // A file smaller than the layer's write-behind goes out only as the copy takes its name.
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::int16_t number;
    };
    const Case cases[] = {
        {"no room", [this] { dos_.limitRoom(100); }, 61},
        {"ENOSPC",
         [this] {
             dos_.injectHostFault({.call = dos::HostFault::Call::WriteOut, .error = ENOSPC});
         },
         61},
        {"EDQUOT",
         [this] {
             dos_.injectHostFault({.call = dos::HostFault::Call::WriteOut, .error = EDQUOT});
         },
         61},
        {"EIO",
         [this] { dos_.injectHostFault({.call = dos::HostFault::Call::WriteOut, .error = EIO}); },
         25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fault();
        // The stage is still 2, since taking the name belongs to the destination.
        EXPECT_EQ(copy("C:\\SRC.TXT", "D:\\OUT\\DST.TXT"), 2);
        EXPECT_EQ(services_.DOSError(), c.number);
        dos_.clearFaults();
        // The room limit is set separately from the injected faults, so it is lifted separately;
        // the next case must meet only its own fault.
        dos_.limitRoom(std::nullopt);
        EXPECT_TRUE(namesIn(onD("OUT")).empty());
    }
}

// The accepted side of two limits whose refused side is in Failures: a name of 64 characters
// against 65, and a buffer of 65 bytes against 64.
TEST_F(CopyOneFile, SixtyFourCharactersAndSixtyFiveBytesOfBufferAreAccepted) {
    std::string deep = "C:\\";
    std::string deepHost;
    for (int i = 0; i < 6; ++i) {
        deep += "AAAAAAAA\\";
        deepHost += "AAAAAAAA/";
    }
    writeFile(onC(deepHost + "ABC.TXT"), "abc");
    ASSERT_EQ((deep + "ABC.TXT").size(), 64u);
    EXPECT_EQ(copy(deep + "ABC.TXT", "D:\\OUT\\ABC.TXT", 65), 2);
    EXPECT_EQ(services_.DOSError(), 0);
    EXPECT_EQ(readFile(onD("OUT/ABC.TXT")), "abc");
}

// Extended codes 0x20 and 0x21 are DOS's sharing and lock violations. From the critical error
// alone the two look the same; the extended code tells them apart as 86 and 85 on versions 5 and
// 3, while version 2 gives 127 for both.
TEST_F(CopyOneFile, SharingAndLockViolationsOnEachVersion) {
    struct Case {
        std::uint8_t major;
        std::uint16_t extended;
        std::int16_t number;
    };
    for (const auto& c :
         {Case{5, 0x20, 86}, Case{3, 0x21, 85}, Case{2, 0x20, 127}, Case{2, 0x21, 127}}) {
        dos_.setVersion({c.major, 0});
        Fault f = fault(Function::Open, Fault::Kind::Critical, dos::critical::kSharingViolation);
        f.extended = c.extended;
        dos_.injectFault(f);
        // The violation strikes while the source is being opened, hence stage 1 and no destination
        // file.
        EXPECT_EQ(copy("C:\\SRC.TXT", "D:\\OUT\\DST.TXT"), 1);
        EXPECT_EQ(services_.DOSError(), c.number) << int(c.major) << " " << c.extended;
        EXPECT_FALSE(fs::exists(onD("OUT/DST.TXT")));
        dos_.clearFaults();
    }
}

TEST_F(CopyOneFile, CtrlBreakCheckingIsRestoredOnEveryPath) {
    // The first write stores a single byte, so the copy turns to its clean-up straight away.
    Fault shortWrite = fault(Function::Write, Fault::Kind::ShortWrite, 0);
    shortWrite.bytesStored = 1;
    const std::vector<std::vector<Fault>> paths = {
        {},                                                               // success
        {fault(Function::Open, Fault::Kind::DosError, 2)},                // no source
        {shortWrite},                                                     // disk full
        {fault(Function::Read, Fault::Kind::Critical, 11)},               // critical
        {shortWrite, fault(Function::Close, Fault::Kind::Critical, 10)},  // in the clean-up
    };
    // Both starting states are needed: a copy that always left checking on, or always off, would
    // pass with just one of them.
    for (bool before : {true, false}) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            dos_.setBreakChecking(before);
            for (const auto& f : paths[i]) {
                dos_.injectFault(f);
            }
            // Stage and number are not looked at here; only the checking state matters, whichever
            // way the copy ended.
            copy("C:\\SRC.TXT", "D:\\OUT\\DST.TXT");
            dos_.clearFaults();
            EXPECT_EQ(dos_.breakChecking(), before) << "path " << i;
        }
    }
    // 10 bytes are below the minimum of 65, so the copy ends at stage 0 before it touches a file,
    // and the checking state must hold on this early way out too.
    std::string buffer(10, ' ');
    std::int16_t stage = -1;
    dos_.setBreakChecking(true);
    services_.CopyOneFile("C:\\SRC.TXT", "D:\\OUT\\DST.TXT", buffer, stage);  // too short
    EXPECT_EQ(stage, 0);
    EXPECT_TRUE(dos_.breakChecking());
}

}  // namespace
}  // namespace filesvc_test
