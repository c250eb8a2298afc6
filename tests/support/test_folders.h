// Each test gets its own temporary working folder and data folders
// (temp_folders.h); this adds the fixture that makes them for every test.
// Since a test binary also runs whole, in one process, the fixture also puts
// the program-wide state that no program reset covers back to its start
// (message line, settings, exit flags) before and after each test; fixtures
// reset their subsystem's run state with the program's own reset functions.
#pragma once

#include "support/temp_folders.h"

#include <gtest/gtest.h>

namespace test {

// Base fixture: fresh folders and program-wide state, log closed at the end.
class FolderTest : public ::testing::Test {
protected:
    FolderTest();
    ~FolderTest() override;
    TestFolders folders;
    void TearDown() override;
};

} // namespace test
