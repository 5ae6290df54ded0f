// What a DOS code means: the run-time error of each kind of request and the file services'
// number, over every code; the critical-error codes; the refusals that cover every run-time
// error a folder or file request can meet; the message table.
#include "errors/dos_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "dos/types.h"
#include "errors/messages.h"
#include "errors/refusals.h"

namespace errors {
namespace {

struct Mapped {
    std::uint16_t code;
    int changeDirectory;
    int readDirectory;
    int file;
};

TEST(DosError, EachKindOfRequestTellsItsCodesApart) {
    namespace err = dos::err;
    // The run-time numbers as the user sees them.
    const Mapped cases[] = {
        {err::kAccessDenied, 75, 75, 75},     {err::kPathNotFound, 76, 76, 76},
        {err::kFileNotFound, 76, 76, 53},     {err::kNoMoreFiles, 76, 76, 53},
        {err::kInvalidDrive, 76, 68, 68},     {err::kNotReady, 76, 71, 71},
        {err::kWriteProtect, 76, 76, 70},     {err::kTooManyOpenFiles, 76, 76, 75},
        {err::kCurrentDirectory, 76, 76, 75}, {err::kGeneralFailure, 76, 76, 57},
        {err::kSharingViolation, 76, 76, 57},
    };
    for (const Mapped& c : cases) {
        EXPECT_EQ(errors::runtimeErrorFor(c.code, errors::DosRequest::ChangeDirectory),
                  c.changeDirectory)
            << "change directory, DOS code " << c.code;
        EXPECT_EQ(errors::runtimeErrorFor(c.code, errors::DosRequest::ReadDirectory),
                  c.readDirectory)
            << "read directory, DOS code " << c.code;
        EXPECT_EQ(errors::runtimeErrorFor(c.code, errors::DosRequest::File), c.file)
            << "file, DOS code " << c.code;
    }
}

// Codes `from` to `to`: the file services' number, and the run-time error of a change of
// directory, a read of a directory and a file request (0: not asked, code 0 is no failure).
struct Meaning {
    std::uint16_t from;
    std::uint16_t to;
    int service;
    int changeDirectory;
    int readDirectory;
    int file;
};

constexpr Meaning kMeanings[] = {
    {0, 0, 0, 0, 0, 0},       {1, 1, 127, 76, 76, 75},  {2, 2, 53, 76, 76, 53},
    {3, 3, 76, 76, 76, 76},   {4, 4, 78, 76, 76, 75},   {5, 5, 75, 75, 75, 75},
    {6, 6, 52, 76, 76, 75},   {7, 14, 127, 76, 76, 75}, {15, 15, 77, 76, 68, 68},
    {16, 16, 75, 76, 76, 75}, {17, 17, 74, 76, 76, 75}, {18, 18, 53, 76, 76, 53},
    {19, 19, 64, 76, 76, 70}, {20, 20, 58, 76, 76, 57}, {21, 21, 61, 76, 71, 71},
    {22, 22, 67, 76, 76, 57}, {23, 23, 62, 76, 76, 57}, {24, 24, 80, 76, 76, 57},
    {25, 25, 81, 76, 76, 57}, {26, 26, 82, 76, 76, 57}, {27, 27, 83, 76, 76, 57},
    {28, 28, 84, 76, 76, 57}, {29, 29, 73, 76, 76, 57}, {30, 30, 85, 76, 76, 57},
    {31, 31, 86, 76, 76, 57}, {32, 32, 87, 76, 76, 57}, {33, 65535, 127, 76, 76, 57},
};

TEST(DosMapping, EveryDosCodeByBothRules) {
    for (const Meaning& m : kMeanings) {
        // Past 1023 the codes are all alike: 65535 stands for them below.
        for (std::uint32_t code = m.from; code <= std::min<std::uint32_t>(m.to, 1023); ++code) {
            const auto c = static_cast<std::uint16_t>(code);
            SCOPED_TRACE("DOS code " + std::to_string(code));
            EXPECT_EQ(number(serviceErrorFor(c)), m.service);
            if (code == 0) {
                continue;
            }
            EXPECT_EQ(runtimeErrorFor(c, DosRequest::ChangeDirectory), m.changeDirectory);
            EXPECT_EQ(runtimeErrorFor(c, DosRequest::ReadDirectory), m.readDirectory);
            EXPECT_EQ(runtimeErrorFor(c, DosRequest::File), m.file);
        }
    }
    EXPECT_EQ(number(serviceErrorFor(65535)), 127);
    EXPECT_EQ(runtimeErrorFor(65535, DosRequest::File), 57);
}

TEST(DosMapping, EveryCriticalErrorCode) {
    const int expected[] = {70, 68, 71, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57};
    for (std::uint16_t code = 0; code <= 255; ++code) {
        const int number = code < std::size(expected) ? expected[code] : 127;
        EXPECT_EQ(errors::number(serviceErrorForCritical(code)), number)
            << "critical code " << code;
    }
    EXPECT_EQ(errors::number(serviceErrorForCritical(65535)), 127);
}

// Whatever DOS code a folder's or a file's request fails with, the user meets a refusal in a
// box with a message of its own, never the default report.
TEST(Refusals, CoverEveryRunTimeErrorOfAFolderOrFileRequest) {
    for (std::uint32_t code = 1; code <= 65535; ++code) {
        const auto c = static_cast<std::uint16_t>(code);
        EXPECT_TRUE(isRefusal(runtimeErrorFor(c, DosRequest::ChangeDirectory), kFolderRefusals))
            << code;
        EXPECT_TRUE(isRefusal(runtimeErrorFor(c, DosRequest::ReadDirectory), kFolderRefusals))
            << code;
        EXPECT_TRUE(isRefusal(runtimeErrorFor(c, DosRequest::File), kDeleteRefusals)) << code;
    }
    for (const int number : kDeleteRefusals) {
        EXPECT_NE(message(number), message(rt::kUnprintableError)) << number;
    }
    for (const int number : kFolderRefusals) {
        EXPECT_NE(message(number), message(rt::kUnprintableError)) << number;
    }
    EXPECT_FALSE(isRefusal(rt::kIllegalFunctionCall, kDeleteRefusals));
    EXPECT_FALSE(isRefusal(rt::kFileNotFound, kFolderRefusals));
}

}  // namespace
}  // namespace errors
