// The run-time error for a failed DOS request: how finely each kind of request tells DOS's
// codes apart.
#include "forms/dos_error.h"

#include <gtest/gtest.h>

#include "dos/types.h"

namespace forms {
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
        EXPECT_EQ(runtimeErrorFor(c.code, DosRequest::ChangeDirectory), c.changeDirectory)
            << "change directory, DOS code " << c.code;
        EXPECT_EQ(runtimeErrorFor(c.code, DosRequest::ReadDirectory), c.readDirectory)
            << "read directory, DOS code " << c.code;
        EXPECT_EQ(runtimeErrorFor(c.code, DosRequest::File), c.file) << "file, DOS code " << c.code;
    }
}

}  // namespace
}  // namespace forms
