#include "core/folders.h"
#include "platform/win32/named_mutex.h"
#include "platform/win32/shell_folders.h"
#include "support/process_limits.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

namespace {

class Win32Test : public test::FolderTest {};

TEST_F(Win32Test, ShellFoldersFollowTheOverrides) {
    EXPECT_EQ(win32::SHGetFolderPath(26), folders.roaming());
    EXPECT_EQ(win32::SHGetFolderPath(28), folders.local());
    EXPECT_TRUE(win32::SHGetFolderPath(0xFF).empty()); // no shell folder has this id
    EXPECT_EQ(g_dataFolder, folders.roaming() / "ORVL");
    EXPECT_EQ(g_parametersPath, folders.roaming() / "ORVL" / "parameters.xml");
    EXPECT_TRUE(gf_createDataFolder());
    EXPECT_TRUE(std::filesystem::is_directory(g_dataFolder));
}

// The lock is per process: another process must fail while this one holds
// it, and succeed after this one released it (or died).
bool lf_otherProcessCanTake(const char* name) {
    const auto exitCode = test::runInChild([name] {
        win32::NamedMutex m;
        return m.create(name) == win32::MutexOutcome::created ? 0 : 1;
    });
    return exitCode == 0;
}

TEST_F(Win32Test, NamedMutexIsSingleInstance) {
    if (!test::canFork())
        GTEST_SKIP() << "the other process is made with fork, which Windows lacks";
    const char* name = "Local\\$Orvalin$";
    {
        win32::NamedMutex first;
        ASSERT_EQ(first.create(name), win32::MutexOutcome::created);
        EXPECT_FALSE(lf_otherProcessCanTake(name));
    }
    EXPECT_TRUE(lf_otherProcessCanTake(name));
}

TEST_F(Win32Test, ACrashedHolderDoesNotBlockTheNextStart) {
    if (!test::canFork())
        GTEST_SKIP() << "the holder that dies is made with fork, which Windows lacks";
    const char* name = "Local\\$Orvalin$";
    test::runInChild([name] {
        static win32::NamedMutex m;
        m.create(name);
        return 0; // dies holding the lock, without releasing it
    });
    win32::NamedMutex next;
    EXPECT_EQ(next.create(name), win32::MutexOutcome::created);
}

// Held elsewhere and impossible to make are two different answers: only the
// first means that another copy runs.
TEST_F(Win32Test, ALockFileThatCannotBeMadeIsNotTakenForAnotherHolder) {
    if (!test::canFork())
        GTEST_SKIP() << "Windows' named mutex has no lock file";
    const char* name = "Local\\$Orvalin$";
    std::filesystem::create_directories(folders.local() / "Local_$Orvalin$.lock");
    win32::NamedMutex m;
    EXPECT_EQ(m.create(name), win32::MutexOutcome::failed);
    EXPECT_FALSE(m.held());
    EXPECT_EQ(m.lockFile(), folders.local() / "Local_$Orvalin$.lock");
    EXPECT_FALSE(m.problem().empty());

    // Once the file can be made, a holder (each open file counts as one,
    // as each process would) makes the next create find it taken.
    std::filesystem::remove(folders.local() / "Local_$Orvalin$.lock");
    win32::NamedMutex holder;
    ASSERT_EQ(holder.create(name), win32::MutexOutcome::created);
    EXPECT_EQ(m.create(name), win32::MutexOutcome::alreadyExists);
    EXPECT_TRUE(m.problem().empty());
}

// Within one process too, a second create finds the mutex taken, and after
// the release it is free again: what the program's start relies on.
TEST_F(Win32Test, ASecondCreateFindsTheMutexTaken) {
    const char* name = "Local\\$Orvalin$";
    win32::NamedMutex first;
    ASSERT_EQ(first.create(name), win32::MutexOutcome::created);
    EXPECT_TRUE(first.held());
    win32::NamedMutex second;
    EXPECT_EQ(second.create(name), win32::MutexOutcome::alreadyExists);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(second.create(name), win32::MutexOutcome::created);
}

} // namespace
