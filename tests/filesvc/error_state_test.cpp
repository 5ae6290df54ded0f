// The library's error number, its translation of DOS and critical-error codes, and the
// critical-error handler that is in force only while a service runs.
#include <cstdint>
#include <string>
#include <vector>

#include "temp_drives.h"

namespace filesvc_test {
namespace {

using dos::Fault;
using dos::Function;

// The fixture keeps a single file in the root of C:, so a search for every name there has a known
// answer: one match until a test adds another file.
class ErrorState : public TempDrives {
  protected:
    ErrorState() { writeFile(onC("A.TXT"), "a"); }

    // Fills a two-element array from "C:\*.*": one search, one error number.
    std::int16_t readNamesAfter(const Fault& fault) {
        // The fault is armed just for this one service and cleared straight after, so a case whose
        // request did not use it up cannot disturb the next case.
        dos_.injectFault(fault);
        // Element 0 carries the specification and element 1 is the blank slot for one name, 12
        // characters wide like "ABCDEFGH.TXT".
        std::vector<std::string> names = {"C:\\*.*", std::string(12, ' ')};
        services_.ReadFileNames(names);
        dos_.clearFaults();
        return services_.DOSError();
    }
};

TEST_F(ErrorState, SetDOSErrorIsReadBackUntilTheNextService) {
    services_.SetDOSError(53);
    // The pending flag reads as -1 when an error is held and 0 when none is.
    EXPECT_EQ(services_.ErrPending(), -1);
    EXPECT_EQ(services_.DOSError(), 53);
    EXPECT_EQ(services_.ErrPending(), -1);  // reading does not clear it
    EXPECT_EQ(services_.DOSError(), 53);

    EXPECT_EQ(services_.FileCount("C:\\*.*"), 1);  // a service that succeeds clears it
    EXPECT_EQ(services_.ErrPending(), 0);
    EXPECT_EQ(services_.DOSError(), 0);

    services_.SetDOSError(70);
    // Setting 0 withdraws the 70 set just before it, so no service has to run to clear an error.
    services_.SetDOSError(0);
    EXPECT_EQ(services_.ErrPending(), 0);
}

TEST_F(ErrorState, DosErrorCodesTranslate) {
    struct Case {
        std::uint16_t code;
        std::int16_t number;
    };
    // Codes without a number of their own give 127. The last rows go past the byte range: 256 cut
    // to eight bits would be 0 and look like success, so 127 shows that the whole word is
    // examined.
    const std::vector<Case> cases = {
        {0, 0},   {1, 127},  {2, 53},   {3, 76},    {4, 78},    {5, 75},      {6, 52},   {7, 127},
        {8, 127}, {9, 127},  {10, 127}, {11, 127},  {12, 127},  {13, 127},    {14, 127}, {15, 77},
        {16, 75}, {17, 74},  {18, 53},  {19, 64},   {20, 58},   {21, 61},     {22, 67},  {23, 62},
        {24, 80}, {25, 81},  {26, 82},  {27, 83},   {28, 84},   {29, 73},     {30, 85},  {31, 86},
        {32, 87}, {33, 127}, {40, 127}, {255, 127}, {256, 127}, {65535, 127},
    };
    for (const auto& c : cases) {
        Fault fault;
        fault.function = Function::FindFirst;
        fault.kind = Fault::Kind::DosError;
        fault.code = c.code;
        EXPECT_EQ(readNamesAfter(fault), c.number) << "DOS code " << c.code;
    }
}

TEST_F(ErrorState, CriticalErrorCodesTranslateOnEveryVersion) {
    struct Case {
        std::uint16_t code;
        std::int16_t number;
    };
    const std::vector<Case> cases = {
        {0, 70}, {1, 68}, {2, 71},  {3, 57},  {4, 57},  {5, 57},   {6, 57},   {7, 72},
        {8, 57}, {9, 27}, {10, 25}, {11, 57}, {12, 57}, {13, 127}, {15, 127}, {200, 127},
    };
    // One version below 3, 3 itself and one above it must give the same numbers, because an
    // unrelated extended error leaves the critical code to decide.
    for (std::uint8_t major : {2, 3, 5}) {
        dos_.setVersion({major, 0});
        for (const auto& c : cases) {
            Fault fault;
            fault.function = Function::FindFirst;
            fault.kind = Fault::Kind::Critical;
            fault.code = c.code;
            // An extended error that is neither a sharing nor a lock violation.
            fault.extended = 0x22;
            EXPECT_EQ(readNamesAfter(fault), c.number)
                << "critical code " << c.code << " on DOS " << int(major);
        }
    }
}

TEST_F(ErrorState, SharingAndLockViolationsNeedDos3) {
    struct Case {
        std::uint8_t major;
        std::uint16_t code;
        std::uint16_t extended;
        std::int16_t number;
    };
    // From DOS 3 on, the extended error outranks the critical code: code 2 with 0x20 gives 86, not
    // 71. On DOS 2 the same pair gives 71, because the extended error is not taken into account
    // there.
    const std::vector<Case> cases = {
        {3, 13, 0x20, 86},  {3, 14, 0x21, 85},  {5, 2, 0x20, 86}, {5, 12, 0x21, 85},
        {2, 13, 0x20, 127}, {2, 14, 0x21, 127}, {2, 2, 0x20, 71}, {2, 12, 0x21, 57},
    };
    for (const auto& c : cases) {
        dos_.setVersion({c.major, 0});
        Fault fault;
        fault.function = Function::FindFirst;
        fault.kind = Fault::Kind::Critical;
        fault.code = c.code;
        fault.extended = c.extended;
        EXPECT_EQ(readNamesAfter(fault), c.number)
            << "DOS " << int(c.major) << ", critical " << c.code << ", extended " << c.extended;
    }
}

// A handler of the program's own, to see whose handler DOS calls and when.
class CountingHandler : public dos::CriticalHandler {
  public:
    dos::CriticalAction onCriticalError(std::uint8_t) override {
        ++calls;
        return dos::CriticalAction::Fail;
    }
    int calls = 0;
};

TEST_F(ErrorState, TheLibrarysHandlerIsInForceOnlyDuringAService) {
    CountingHandler programHandler;
    dos_.setCriticalVector(&programHandler);

    Fault fault;
    // The fault strikes after the first match has been found, so the expected count of 0, not 1,
    // shows that a partial count is discarded.
    fault.function = Function::FindNext;
    fault.kind = Fault::Kind::Critical;
    fault.code = dos::critical::kNotReady;
    dos_.injectFault(fault);
    writeFile(onC("B.TXT"), "b");
    EXPECT_EQ(services_.FileCount("C:\\*.*"), 0);  // the request completed, still abandoned
    EXPECT_EQ(services_.DOSError(), 71);
    EXPECT_EQ(programHandler.calls, 0);
    // The program's handler must be back in place after a failed service too, not just after the
    // successful ones below.
    EXPECT_EQ(dos_.criticalVector(), &programHandler);

    EXPECT_EQ(services_.FileCount("C:\\*.*"), 2);
    EXPECT_EQ(dos_.criticalVector(), &programHandler);
    EXPECT_EQ(services_.FullName("a.txt"), "C:\\A.TXT");
    EXPECT_EQ(dos_.criticalVector(), &programHandler);
}

TEST_F(ErrorState, ACriticalErrorAbandonsARequestThatSucceeded) {
    Fault fault;
    fault.function = Function::Qualify;
    fault.kind = Fault::Kind::Critical;
    fault.code = dos::critical::kGeneralFailure;
    dos_.injectFault(fault);
    // When its request is abandoned, FullName hands back the argument unchanged; the same call
    // without a fault gives the qualified name.
    EXPECT_EQ(services_.FullName("a.txt"), "a.txt");
    EXPECT_EQ(services_.DOSError(), 57);

    // The flag does not outlive the abandoned request: the next service succeeds.
    EXPECT_EQ(services_.FullName("a.txt"), "C:\\A.TXT");
    EXPECT_EQ(services_.ErrPending(), 0);
}

}  // namespace
}  // namespace filesvc_test
