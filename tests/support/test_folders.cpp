#include "support/test_folders.h"

#include "core/log.h"

namespace test {

void FolderTest::TearDown() {
    gf_closeLog();
}

} // namespace test
