// Faults and critical errors: the short write of a full disk, injected DOS errors, the 24h
// handler protocol with 59h, a drive that is not ready; and the version, Ctrl-Break and
// free-memory state.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "dos/dos.h"
#include "temp_folder.h"

namespace dos {
namespace {

using testing::TempFolder;

// A handler that records what it was told and what 59h said at that moment.
class RecordingHandler : public CriticalHandler {
  public:
    // The handler keeps a reference to the Dos object it is installed in, because it queries that
    // object from inside the callback.
    RecordingHandler(Dos& dos, CriticalAction answer) : dos_(dos), answer_(answer) {}
    CriticalAction onCriticalError(std::uint8_t code) override {
        codes.push_back(code);
        // The query runs while the request is still waiting for an answer, so the recorded value
        // shows that 59h is already set when the handler is entered, not only after the request
        // returns.
        extended.push_back(dos_.extendedError().code);
        // Scripted answers are used up first, one for each call, and the fixed answer takes over
        // once they run out. With answers {Retry} and answer_ Fail, the first call gives Retry and
        // later calls give Fail.
        return answers.empty() ? answer_ : next();
    }
    std::vector<std::uint8_t> codes;
    std::vector<std::uint16_t> extended;
    std::vector<CriticalAction> answers;

  private:
    CriticalAction next() {
        CriticalAction a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    Dos& dos_;
    CriticalAction answer_;
};

// Each test gets its own folder as drive C. The folder is declared before the Dos object because
// that object's initializer reads the folder's path.
class DosCriticalTest : public ::testing::Test {
  protected:
    // The host name is lower case while the tests ask for A.TXT, so they also depend on a lookup
    // that ignores case.
    DosCriticalTest() { testing::writeFile(c_ / "a.txt", "0123456789"); }
    TempFolder c_;
    Dos dos_{{Drive{'C', c_.path()}}, 'C'};
};

TEST_F(DosCriticalTest, AFullDiskIsAShortWriteWithCarryClear) {
    Status s = dos_.create("OUT.BIN");
    ASSERT_FALSE(s.carry);
    // The 2 picks the second write after this call, and the last field is the number of bytes that
    // write still takes: 100 of the 4096 offered.
    dos_.injectFault(Fault{Function::Write, 2, Fault::Kind::ShortWrite, 0, 0, 100});
    std::vector<std::uint8_t> buffer(4096, 'x');
    EXPECT_EQ(dos_.write(s.ax, buffer).ax, 4096);
    Status short_ = dos_.write(s.ax, buffer);
    EXPECT_FALSE(short_.carry);
    EXPECT_EQ(short_.ax, 100);
    EXPECT_EQ(dos_.write(s.ax, buffer).ax, 4096);  // the fault was for the second write only
    dos_.close(s.ax);
    // The size of 8292 shows that the 100 accepted bytes really reached the file and that the
    // third write went on directly after them.
    EXPECT_EQ(std::filesystem::file_size(c_ / "OUT.BIN"), 4096u + 100u + 4096u);
}

TEST_F(DosCriticalTest, InjectedDosErrorsHitTheNthRequest) {
    dos_.injectFault(Fault{Function::Open, 2, Fault::Kind::DosError, err::kTooManyOpenFiles});
    Status first = dos_.open("A.TXT");
    EXPECT_FALSE(first.carry);
    Status second = dos_.open("A.TXT");
    EXPECT_TRUE(second.carry);
    EXPECT_EQ(second.ax, err::kTooManyOpenFiles);
    EXPECT_EQ(dos_.extendedError().code, err::kTooManyOpenFiles);
    EXPECT_FALSE(dos_.open("A.TXT").carry);
    // The last field, true, keeps the fault armed after it has fired. Both reads below fail, and
    // only clearFaults lets the third through.
    dos_.injectFault(
        Fault{Function::Read, 1, Fault::Kind::DosError, err::kAccessDenied, 0, 0, true});
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(dos_.read(first.ax, buffer).ax, err::kAccessDenied);
    EXPECT_EQ(dos_.read(first.ax, buffer).ax, err::kAccessDenied);
    dos_.clearFaults();
    EXPECT_EQ(dos_.read(first.ax, buffer).ax, 4);
}

TEST_F(DosCriticalTest, ACriticalErrorReachesTheHandlerWithItsCodeAnd59h) {
    RecordingHandler handler(dos_, CriticalAction::Ignore);
    dos_.setCriticalVector(&handler);
    EXPECT_EQ(dos_.criticalVector(), &handler);
    Status h = dos_.open("A.TXT");
    // Both faults are armed at once and count the same reads, so the first read meets the one
    // numbered 1 and the second read the one numbered 2.
    dos_.injectFault(Fault{Function::Read, 1, Fault::Kind::Critical, critical::kReadFault});
    dos_.injectFault(Fault{Function::Read, 2, Fault::Kind::Critical, critical::kSharingViolation,
                           err::kSharingViolation});
    std::array<std::uint8_t, 4> buffer{};
    // Ignore ends the request as a success that moved nothing: carry clear, 0 bytes and an
    // untouched buffer.
    Status ignored = dos_.read(h.ax, buffer);
    EXPECT_FALSE(ignored.carry);
    EXPECT_EQ(ignored.ax, 0);
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{}));  // no output after ignore
    dos_.read(h.ax, buffer);
    EXPECT_EQ(handler.codes, (std::vector<std::uint8_t>{11, 13}));
    // The first fault names no extended code, so 30 follows from critical code 11 (11 + 19). The
    // second passes its own, 0x20.
    EXPECT_EQ(handler.extended, (std::vector<std::uint16_t>{30, 0x20}));
    // Ignoring the error does not clear it: a later 59h still reports the last one.
    EXPECT_EQ(dos_.extendedError().code, 0x20);
    EXPECT_EQ(dos_.read(h.ax, buffer).ax, 4);  // the file was not touched by the faults
}

TEST_F(DosCriticalTest, RetryRepeatsAndFailGivesTheExtendedError) {
    RecordingHandler handler(dos_, CriticalAction::Fail);
    // The open below uses up the single Retry, which leaves Fail for the create after it.
    handler.answers = {CriticalAction::Retry};
    dos_.setCriticalVector(&handler);
    dos_.injectFault(Fault{Function::Open, 1, Fault::Kind::Critical, critical::kNotReady});
    Status retried = dos_.open("A.TXT");
    EXPECT_FALSE(retried.carry);  // the repeated request met no fault
    // Handles below 5 belong to DOS's standard devices, so a file gets 5 or more.
    EXPECT_GE(retried.ax, 5);
    dos_.injectFault(Fault{Function::Create, 1, Fault::Kind::Critical, critical::kWriteProtected});
    Status failed = dos_.create("B.TXT");
    EXPECT_TRUE(failed.carry);
    EXPECT_EQ(failed.ax, err::kWriteProtect);
    // The failed create must leave nothing behind on the host.
    EXPECT_FALSE(std::filesystem::exists(c_ / "B.TXT"));

    // A handler that always retries does not hang the request.
    handler.answers.assign(1000, CriticalAction::Retry);
    // This fault stays armed, so a repeated delete meets it again. The request still has to end,
    // with the fault's error in AX and the file in place.
    dos_.injectFault(
        Fault{Function::Delete, 1, Fault::Kind::Critical, critical::kGeneralFailure, 0, 0, true});
    EXPECT_EQ(dos_.deleteFile("A.TXT").ax, err::kGeneralFailure);
    EXPECT_TRUE(std::filesystem::exists(c_ / "a.txt"));
}

TEST_F(DosCriticalTest, WithoutAHandlerTheRequestFailsWithTheExtendedError) {
    ASSERT_EQ(dos_.criticalVector(), nullptr);
    // The extended code is deliberately not the one that goes with a sharing violation. AX and 59h
    // must both report the lock violation, which shows that an explicit value replaces the derived
    // one.
    dos_.injectFault(Fault{Function::FindFirst, 1, Fault::Kind::Critical,
                           critical::kSharingViolation, err::kLockViolation});
    Status s = dos_.findFirst("*.*", 0x27);
    EXPECT_TRUE(s.carry);
    EXPECT_EQ(s.ax, err::kLockViolation);
    EXPECT_EQ(dos_.extendedError().code, err::kLockViolation);
}

TEST_F(DosCriticalTest, ACloseWithAFaultStillFreesTheHandle) {
    RecordingHandler handler(dos_, CriticalAction::Ignore);
    dos_.setCriticalVector(&handler);
    Status h = dos_.open("A.TXT");
    dos_.injectFault(Fault{Function::Close, 1, Fault::Kind::Critical, critical::kWriteFault});
    dos_.close(h.ax);
    EXPECT_EQ(handler.codes, std::vector<std::uint8_t>{critical::kWriteFault});
    // Ignoring the fault ended the first close, yet the handle is gone, so a second close finds
    // nothing to close.
    EXPECT_EQ(dos_.close(h.ax).ax, err::kInvalidHandle);
}

TEST(DosDriveNotReady, AGoneFolderIsACriticalNotReady) {
    auto folder = std::make_unique<TempFolder>();
    // Drive D is configured, but its folder is never created; drive E is not configured at all.
    // Neither is ready, yet opening a file on them fails differently: D raises a critical error
    // through the handler, E returns invalid drive.
    Dos dos{{Drive{'C', folder->path()}, Drive{'D', folder->path() / "gone"}}, 'C'};
    EXPECT_TRUE(dos.driveReady('C'));
    EXPECT_FALSE(dos.driveReady('D'));
    EXPECT_FALSE(dos.driveReady('E'));
    RecordingHandler handler(dos, CriticalAction::Fail);
    dos.setCriticalVector(&handler);
    Status s = dos.open("D:\\A.TXT");
    EXPECT_TRUE(s.carry);
    EXPECT_EQ(s.ax, err::kNotReady);
    EXPECT_EQ(handler.codes, std::vector<std::uint8_t>{critical::kNotReady});
    EXPECT_EQ(handler.extended, std::vector<std::uint16_t>{err::kNotReady});
    EXPECT_EQ(dos.open("E:\\A.TXT").ax, err::kInvalidDrive);
}

TEST(DosState, VersionFreeMemoryDefaultsAndOverrides) {
    TempFolder folder;
    Dos dos{{Drive{'C', folder.path()}}, 'C'};
    EXPECT_EQ(dos.version().major, 5);
    EXPECT_EQ(dos.version().minor, 0);
    dos.setVersion(Version{2, 11});
    EXPECT_EQ(dos.version().major, 2);
    EXPECT_GT(dos.freeStringMemory(), 4096);
    dos.setFreeStringMemory(100);
    EXPECT_EQ(dos.freeStringMemory(), 100);
}

// A null set makes pthread_sigmask report the calling thread's mask without changing it. The
// result is true only if all three signals are blocked, so false means that at least one of them
// is open.
bool interruptBlocked() {
    sigset_t current;
    pthread_sigmask(SIG_BLOCK, nullptr, &current);
    return sigismember(&current, SIGINT) == 1 && sigismember(&current, SIGTERM) == 1 &&
           sigismember(&current, SIGHUP) == 1;
}

// The signal handler and the test share only this counter, of the type a handler may write.
volatile sig_atomic_t hangups = 0;
void countHangup(int) { hangups = hangups + 1; }

TEST(DosBreakChecking, SignalsWaitWhileCheckingIsOff) {
    TempFolder folder;
    struct sigaction action {};
    struct sigaction saved {};
    action.sa_handler = countHangup;
    // The handler must be in place before the raise below, since the default action of SIGHUP ends
    // the process. The previous action is put back at the end of the test.
    sigaction(SIGHUP, &action, &saved);
    hangups = 0;
    {
        Dos dos{{Drive{'C', folder.path()}}, 'C'};
        EXPECT_TRUE(dos.breakChecking());
        EXPECT_FALSE(interruptBlocked());
        dos.setBreakChecking(false);
        EXPECT_FALSE(dos.breakChecking());
        EXPECT_TRUE(interruptBlocked());
        // The signal is blocked, so it stays pending and the count remains 0. Unblocking delivers
        // it before setBreakChecking returns, which is why the count can be checked at once,
        // without waiting.
        raise(SIGHUP);
        EXPECT_EQ(hangups, 0);
        dos.setBreakChecking(true);
        EXPECT_EQ(hangups, 1);
        EXPECT_FALSE(interruptBlocked());
        // Checking is left off when the scope ends, so it is the destructor that has to restore
        // the mask.
        dos.setBreakChecking(false);
    }
    EXPECT_FALSE(interruptBlocked());  // the Dos object gave the mask back
    sigaction(SIGHUP, &saved, nullptr);
}

}  // namespace
}  // namespace dos
