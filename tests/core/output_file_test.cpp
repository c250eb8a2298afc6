#include "core/output_file.h"
#include "platform/win32/environment.h"
#include "platform/win32/path_text.h"
#include "support/process_limits.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class OutputFileTest : public test::FolderTest {};

// /dev/full takes every byte into the C library's buffer and refuses them
// at the flush: a file whose writes all seem to succeed is still a failure
// when its flush or close is.
TEST_F(OutputFileTest, AFailedFlushOrCloseIsAFailure) {
    OutputFile flushed;
    ASSERT_TRUE(flushed.open("/dev/full"));
    EXPECT_TRUE(flushed.write("a few bytes"));
    EXPECT_FALSE(flushed.flush());
    EXPECT_EQ(flushed.error(), ENOSPC);

    OutputFile closed;
    ASSERT_TRUE(closed.open("/dev/full"));
    EXPECT_TRUE(closed.write("a few bytes"));
    EXPECT_FALSE(closed.close());
    EXPECT_EQ(closed.error(), ENOSPC);
    EXPECT_EQ(gf_systemErrorText(closed.error()), "No space left on device");
}

// The injected fault lets its bytes through, across files, and then fails
// each write with its error number, after writing what still fitted.
TEST_F(OutputFileTest, TheInjectedFaultFailsTheWriteThatMeetsIt) {
    gf_injectWriteFault(ENOSPC, 10);
    OutputFile first;
    ASSERT_TRUE(first.open("first.txt"));
    EXPECT_TRUE(first.write("123456"));
    EXPECT_TRUE(first.close());
    OutputFile second;
    ASSERT_TRUE(second.open("second.txt"));
    EXPECT_FALSE(second.write("abcdef"));
    EXPECT_EQ(second.error(), ENOSPC);
    EXPECT_FALSE(second.close());
    EXPECT_EQ(test::readFile("second.txt"), "abcd");
    gf_clearWriteFault();
    OutputFile third;
    ASSERT_TRUE(third.open("third.txt"));
    EXPECT_TRUE(third.write("whole"));
    EXPECT_TRUE(third.close());

    gf_injectWriteFault(EROFS, 0);
    OutputFile refused;
    EXPECT_FALSE(refused.open("refused.txt"));
    EXPECT_EQ(refused.error(), EROFS);
    EXPECT_FALSE(fs::exists("refused.txt"));
}

TEST_F(OutputFileTest, ExclusiveCreationRefusesAFileThatIsThere) {
    test::writeFile("there.txt", "old");
    OutputFile file;
    EXPECT_FALSE(file.open("there.txt", OutputFile::Create::exclusive));
    EXPECT_EQ(file.error(), EEXIST);
    EXPECT_EQ(test::readFile("there.txt"), "old");
}

// What the environment may ask for, and what it then does to a write of
// ten bytes: how many reach the file (-1: the file is not made).
struct FaultVariableCase {
    const char* value;
    bool accepted;
    int written;
};

const char* const kWideTrigger = "tr\u00efgger-\u03a9";

class FaultVariableTest : public test::FolderTest, public ::testing::WithParamInterface<FaultVariableCase> {
protected:
    void TearDown() override {
        win32::unsetEnvironment(g_writeFaultVariable);
        FolderTest::TearDown();
    }
};

TEST_P(FaultVariableTest, InjectsWhatItNames) {
    const FaultVariableCase& c = GetParam();
    if (*c.value == '\0')
        ORVL_SKIP_ON_WINDOWS("its C run time removes a variable that is set to an empty text");
    // The trigger of a fault that strikes once a file exists: these do (one
    // named with letters beyond ASCII, which the environment holds in UTF-16
    // on Windows).
    test::writeFile("trigger", "");
    test::writeFile(win32::pathFromText(kWideTrigger), "");
    win32::setEnvironment(g_writeFaultVariable, c.value);
    EXPECT_EQ(gf_injectWriteFaultFromEnvironment(), c.accepted);
    OutputFile file;
    if (!file.open("t.txt")) {
        EXPECT_EQ(c.written, -1);
        return;
    }
    file.write("0123456789");
    file.close();
    EXPECT_EQ(static_cast<int>(test::readFile("t.txt").size()), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FaultVariableTest,
    ::testing::Values(FaultVariableCase{"ENOSPC", true, 0}, FaultVariableCase{"ENOSPC:4", true, 4},
                      FaultVariableCase{"ENOSPC:100", true, 10}, FaultVariableCase{"EROFS", true, -1},
                      FaultVariableCase{"EROFS:4", false, 10}, FaultVariableCase{"ENOSPC:", false, 10},
                      FaultVariableCase{"ENOSPC:-1", false, 10}, FaultVariableCase{"ENOSPC:4x", false, 10},
                      FaultVariableCase{"ENOSPC@no-such-trigger", true, 10},
                      FaultVariableCase{"ENOSPC@trigger", true, 0}, FaultVariableCase{"ENOSPC@", false, 10},
                      FaultVariableCase{"EROFS@trigger", false, 10}, FaultVariableCase{"EIO", false, 10},
                      FaultVariableCase{"", false, 10},
                      FaultVariableCase{"ENOSPC@tr\u00efgger-\u03a9", true, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
