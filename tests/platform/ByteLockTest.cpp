#include "platform/ByteLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ByteLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ravelin-lock-XXXXXX";
        FDir = mkdtemp(pattern);
        FName = FDir + "/ravelin.lck";
        std::ofstream(FName, std::ios::binary) << std::string(7, '\0');
    }
    void TearDown() override { fs::remove_all(FDir); }
    std::string FDir;
    std::string FName;
};

using R = TByteLockFile::TResult;

TEST_F(ByteLockTest, TwoHandlesExcludeEachOtherUntilUnlockOrClose) {
    TByteLockFile a, b;
    int err = 0;
    ASSERT_TRUE(a.Open(FName, err));
    ASSERT_TRUE(b.Open(FName, err));
    const std::uint64_t offset = 4000007; // far beyond the end of the file
    EXPECT_EQ(a.LockByte(offset, err), R::Done);
    EXPECT_EQ(b.LockByte(offset, err), R::Busy);
    EXPECT_EQ(b.LockByte(offset + 1, err), R::Done) << "neighbouring bytes are independent";
    EXPECT_EQ(a.UnlockByte(offset, err), R::Done);
    EXPECT_EQ(b.LockByte(offset, err), R::Done);
    b.Close();
    EXPECT_EQ(a.LockByte(offset, err), R::Done) << "closing drops the handle's locks";
}

TEST_F(ByteLockTest, LocksAreNotReentrantAndUnlockNeedsAHeldByte) {
    TByteLockFile a;
    int err = 0;
    ASSERT_TRUE(a.Open(FName, err));
    EXPECT_EQ(a.UnlockByte(10, err), R::NotLocked);
    EXPECT_EQ(a.LockByte(10, err), R::Done);
    EXPECT_TRUE(a.Holds(10));
    EXPECT_EQ(a.LockByte(10, err), R::Busy);
    EXPECT_EQ(a.UnlockByte(10, err), R::Done);
    EXPECT_EQ(a.UnlockByte(10, err), R::NotLocked);
    EXPECT_FALSE(a.Holds(10));
}

TEST_F(ByteLockTest, ClosedOrMissingFileIsAnError) {
    TByteLockFile a;
    int err = 0;
    EXPECT_EQ(a.LockByte(1, err), R::Error);
    EXPECT_EQ(err, EBADF);
    EXPECT_FALSE(a.Open(FDir + "/missing.lck", err));
    EXPECT_EQ(err, ENOENT);
}

} // namespace
