// Each test gets its own temporary working folder and data folders
// (temp_folders.h); this adds the fixture that makes them for every test.
#pragma once

#include "support/temp_folders.h"

#include <gtest/gtest.h>

namespace test {

// Base fixture: fresh folders, log closed at the end.
class FolderTest : public ::testing::Test {
protected:
    TestFolders folders;
    void TearDown() override;
};

} // namespace test
