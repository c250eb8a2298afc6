#include "support/test_folders.h"

#include "core/log.h"
#include "core/message_line.h"
#include "support/program_state.h"

namespace test {

namespace {

void lf_startState() {
    gf_resetMessageLine();
    defaultSettings();
    endExit();
    healthyDisk();
}

} // namespace

FolderTest::FolderTest() {
    // What an earlier test left in the program's globals is not this test's.
    lf_startState();
}

FolderTest::~FolderTest() {
    // Also for plain tests that follow without a fixture of their own.
    lf_startState();
}

void FolderTest::TearDown() {
    gf_closeLog();
}

} // namespace test
