/*
 * Tests TByteLockFile, which locks single bytes of a lock file. Each test gets a fresh temporary
 * folder holding a seven-byte file. Two handles in one process contend as two processes would, so
 * the tests check exclusion, unlock rules, read-only probing and error codes. They also check what
 * a handle does when the file at its path is removed or replaced: it locks the file now at the
 * path, and FollowPath carries its held bytes over to that file.
 */
#include "platform/ByteLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

class ByteLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/ravelin-lock-XXXXXX";
        FDir = mkdtemp(pattern);
        FName = FDir + "/ravelin.lck";
        // The temporary stream writes seven zero bytes and closes at the end of the statement.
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
    // A second lock on a byte this handle already holds is Busy rather than a nested count, so one
    // unlock frees it.
    EXPECT_EQ(a.LockByte(10, err), R::Busy);
    EXPECT_EQ(a.UnlockByte(10, err), R::Done);
    EXPECT_EQ(a.UnlockByte(10, err), R::NotLocked);
    EXPECT_FALSE(a.Holds(10));
}

// Whoever removes or replaces the lock file, the next process locks the file then at the path;
// a handle opened before must meet it there, not on the file that is gone.
TEST_F(ByteLockTest, ALockIsTakenOnTheFileAtThePathWhateverHappenedToIt) {
    struct Case {
        const char* Name;
        // What happens to the file between the first handle's open and its lock.
        std::function<void(const std::string&)> Change;
    };
    const Case cases[] = {
        {"removed, then made by the next process",
         [](const std::string& name) {
             fs::remove(name);
             int err = 0;
             ASSERT_TRUE(TByteLockFile::Create(name, 7, err)) << err;
         }},
        {"removed, nobody made it again", [](const std::string& name) { fs::remove(name); }},
        {"replaced by a rename",
         [](const std::string& name) {
             std::ofstream(name + ".new", std::ios::binary) << std::string(7, '\0');
             fs::rename(name + ".new", name);
         }},
    };
    const std::uint64_t offset = 4000042;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a new file at the path, because the previous case left a removed
        // or replaced one.
        std::ofstream(FName, std::ios::binary) << std::string(7, '\0');
        TByteLockFile first, next;
        int err = 0;
        // The size 7 given here is the size the file is checked to have after LockByte makes it
        // again.
        ASSERT_TRUE(first.Open(FName, err, 7));
        c.Change(FName);
        EXPECT_EQ(first.LockByte(offset, err), R::Done) << err;
        // Locking moves the handle onto the file now at the path, so it counts as current again.
        EXPECT_TRUE(first.IsCurrent());
        ASSERT_TRUE(fs::exists(FName)) << "a missing file is made again";
        EXPECT_EQ(fs::file_size(FName), 7u);
        ASSERT_TRUE(next.Open(FName, err));
        EXPECT_EQ(next.LockByte(offset, err), R::Busy) << "the next process is kept out";
    }
}

TEST_F(ByteLockTest, HeldBytesFollowTheFileOrAreLostToWhoeverTookThem) {
    const std::uint64_t company = 4000007, other = 4000008;
    int err = 0;
    TByteLockFile holder;
    ASSERT_TRUE(holder.Open(FName, err, 7));
    ASSERT_EQ(holder.LockByte(company, err), R::Done);
    ASSERT_EQ(holder.LockByte(other, err), R::Done);

    // Nobody came in between: both bytes are taken again on the file made anew.
    fs::remove(FName);
    // Removing the file leaves holder on the unlinked one, so it is no longer current.
    EXPECT_FALSE(holder.IsCurrent());
    EXPECT_EQ(holder.FollowPath(err), R::Done);
    EXPECT_TRUE(holder.IsCurrent());
    {
        TByteLockFile next;
        ASSERT_TRUE(next.Open(FName, err));
        EXPECT_EQ(next.LockByte(company, err), R::Busy);
        EXPECT_EQ(next.LockByte(other, err), R::Busy);
    }

    // Another process made a new file and took one of the bytes before the holder looked.
    fs::remove(FName);
    ASSERT_TRUE(TByteLockFile::Create(FName, 7, err));
    TByteLockFile intruder;
    ASSERT_TRUE(intruder.Open(FName, err));
    ASSERT_EQ(intruder.LockByte(company, err), R::Done);
    // FollowPath returns Busy because intruder holds company on the new file. The other byte is
    // still free there, so holder takes it and keeps it.
    EXPECT_EQ(holder.FollowPath(err), R::Busy);
    EXPECT_FALSE(holder.HoldsOnCurrentFile(company));
    EXPECT_TRUE(holder.HoldsOnCurrentFile(other));
    EXPECT_EQ(intruder.LockByte(other, err), R::Busy) << "the byte that could follow did";

    // Once it lets go, asking again takes the byte back.
    ASSERT_EQ(intruder.UnlockByte(company, err), R::Done);
    EXPECT_EQ(holder.FollowPath(err), R::Done);
    EXPECT_TRUE(holder.HoldsOnCurrentFile(company));
    EXPECT_EQ(intruder.LockByte(company, err), R::Busy);
    EXPECT_EQ(holder.UnlockByte(company, err), R::Done);
    EXPECT_EQ(intruder.LockByte(company, err), R::Done);
}

TEST_F(ByteLockTest, AReadOnlyHandleSeesLocksAndTakesNone) {
    TByteLockFile holder, reader;
    int err = 0;
    ASSERT_TRUE(holder.Open(FName, err));
    ASSERT_TRUE(reader.OpenForReading(FName, err));
    ASSERT_EQ(holder.LockByte(5, err), R::Done);
    EXPECT_EQ(reader.Probe(5, err), R::Busy);
    EXPECT_EQ(reader.Probe(6, err), R::Done);
    // Taking a lock needs a handle opened for writing; the read-only one fails with EBADF.
    EXPECT_EQ(reader.LockByte(6, err), R::Error);
    EXPECT_EQ(err, EBADF);
    EXPECT_EQ(holder.LockByte(6, err), R::Done) << "probing left nothing locked";
}

TEST_F(ByteLockTest, ClosedOrMissingFileIsAnError) {
    TByteLockFile a;
    int err = 0;
    // A handle that was never opened has no file, so LockByte reports Error with EBADF.
    EXPECT_EQ(a.LockByte(1, err), R::Error);
    EXPECT_EQ(err, EBADF);
    // Open does not create a missing file; it fails with ENOENT.
    EXPECT_FALSE(a.Open(FDir + "/missing.lck", err));
    EXPECT_EQ(err, ENOENT);
}

} // namespace
