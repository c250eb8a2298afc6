// A crash while the log hands its waiting lines to the file (the Linux form,
// log_handover_test.cpp, says how it is tested). The test reads the log that
// its death test's child left; on Windows that child starts afresh, as a new
// process that runs the test from its start, in test folders of its own, so
// the parent cannot read the log it left. The cases are listed, and skip
// with the reason.
#include <gtest/gtest.h>

#include <string>

namespace {

enum class AfterWrite { crashHere, holdWriter };

class LogHandOverTest : public ::testing::TestWithParam<AfterWrite> {};

TEST_P(LogHandOverTest, ACrashWritesNoLineTwice) {
    GTEST_SKIP() << "on Windows: a death test's child starts afresh there, in test folders of its own, so "
                    "the parent cannot read the log it left";
}

INSTANTIATE_TEST_SUITE_P(Crashes, LogHandOverTest,
                         ::testing::Values(AfterWrite::crashHere, AfterWrite::holdWriter),
                         [](const auto& info) {
                             return std::string(info.param == AfterWrite::crashHere ? "OnTheWritingThread"
                                                                                    : "OnAnotherThread");
                         });

} // namespace
