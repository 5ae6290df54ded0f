// The transfer observer: told of each open for reading with the file's name and size and of
// each write that stored bytes with the count so far on its handle; never of a request that
// failed, of an open for writing or a create, and of nothing once removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos.h"
#include "temp_folder.h"

namespace dos {
namespace {

using testing::TempFolder;

struct Told {
    std::string what;  ///< "open NAME" or "write"
    Handle handle = 0;
    std::uint64_t count = 0;  ///< the size opened, or the bytes so far
    bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Told& told) {
    return out << told.what << " handle " << told.handle << " count " << told.count;
}

class Recorder final : public TransferObserver {
  public:
    void onOpenForReading(Handle handle, std::string_view dosName,
                          std::uint64_t size) noexcept override {
        told.push_back({"open " + std::string(dosName), handle, size});
    }
    void onWrite(Handle handle, std::uint64_t bytesSoFar) noexcept override {
        told.push_back({"write", handle, bytesSoFar});
    }
    std::vector<Told> told;
};

class TransferObserverTest : public ::testing::Test {
  protected:
    TransferObserverTest() {
        testing::writeFile(c_.path() / "source.dat", std::string(3000, 's'));
        dos_.setTransferObserver(&recorder_);
    }
    Status write(Handle handle, std::size_t count) {
        const std::vector<std::uint8_t> bytes(count, 'w');
        return dos_.write(handle, bytes);
    }
    TempFolder c_;
    Dos dos_{{Drive{'C', c_.path()}}, 'C'};
    Recorder recorder_;
};

TEST_F(TransferObserverTest, CopyIsToldAsOpenThenWritesCountedPerHandle) {
    EXPECT_EQ(dos_.transferObserver(), &recorder_);
    const Status source = dos_.open("SOURCE.DAT");
    ASSERT_FALSE(source.carry);
    const Status first = dos_.create("FIRST.DAT");
    const Status second = dos_.create("SECOND.DAT");
    ASSERT_FALSE(first.carry);
    ASSERT_FALSE(second.carry);
    ASSERT_EQ(write(first.ax, 1000).ax, 1000);
    ASSERT_EQ(write(second.ax, 10).ax, 10);
    ASSERT_EQ(write(first.ax, 24).ax, 24);
    ASSERT_EQ(write(first.ax, 0).ax, 0);  // stores nothing: not told

    const std::vector<Told> expected = {{"open SOURCE.DAT", source.ax, 3000},
                                        {"write", first.ax, 1000},
                                        {"write", second.ax, 10},
                                        {"write", first.ax, 1024}};
    EXPECT_EQ(recorder_.told, expected);
}

TEST_F(TransferObserverTest, FailedRequestsAndOpensForWritingAreNotTold) {
    EXPECT_TRUE(dos_.open("MISSING.DAT").carry);
    const Status forWriting = dos_.open("SOURCE.DAT", 1);
    ASSERT_FALSE(forWriting.carry);
    const Status forReading = dos_.open("SOURCE.DAT", 0);
    ASSERT_FALSE(forReading.carry);
    recorder_.told.clear();

    EXPECT_TRUE(write(forReading.ax, 10).carry);  // refused: the handle is read-only
    EXPECT_TRUE(write(200, 10).carry);            // no such handle
    dos_.injectFault({.function = Function::Write, .nth = 1, .code = err::kAccessDenied});
    EXPECT_TRUE(write(forWriting.ax, 10).carry);
    EXPECT_TRUE(recorder_.told.empty());

    // A short write is told with what it stored.
    dos_.injectFault(
        {.function = Function::Write, .nth = 1, .kind = Fault::Kind::ShortWrite, .bytesStored = 7});
    EXPECT_EQ(write(forWriting.ax, 10).ax, 7);
    EXPECT_EQ(recorder_.told, (std::vector<Told>{{"write", forWriting.ax, 7}}));
}

TEST_F(TransferObserverTest, RemovedObserverIsToldNothing) {
    dos_.setTransferObserver(nullptr);
    EXPECT_EQ(dos_.transferObserver(), nullptr);
    const Status source = dos_.open("SOURCE.DAT");
    const Status created = dos_.create("COPY.DAT");
    ASSERT_FALSE(source.carry);
    ASSERT_FALSE(created.carry);
    EXPECT_EQ(write(created.ax, 100).ax, 100);
    EXPECT_TRUE(recorder_.told.empty());
}

}  // namespace
}  // namespace dos
