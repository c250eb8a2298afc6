// The crash hook on Windows runs before the process dies and must leave the
// death to what was there before it: a fault reaches the unhandled-exception
// filter installed before the hook as the fault it was (its code and, for a
// bad address, that address), and abort() ends the process through the C
// run time's own handler, with its exit code 3. (crash_hook_test.cpp is the
// Linux form, with its signal handlers.)
#include "platform/win32/crash_hook.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// What the filter before the hook saw, as the child's exit code.
constexpr int kRealFault = 40;
constexpr int kOtherFault = 42;

std::atomic<bool> g_hookRan{false};

// Stands in for the filter that was there before the hook: the exit code
// says whether it saw the fault the program made, after the hook.
LONG WINAPI lf_previousFilter(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    bool real = g_hookRan.load();
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
        real = real && record.NumberParameters >= 2 && record.ExceptionInformation[1] == 0x1234;
    else
        real = real && record.ExceptionCode == EXCEPTION_ILLEGAL_INSTRUCTION;
    ::ExitProcess(real ? kRealFault : kOtherFault);
}

struct FaultCase {
    const char* name;
    void (*fault)();
};

class CrashHookTest : public ::testing::TestWithParam<FaultCase> {};

// A fresh process for each case: the hook is installed once per process, and
// it must be installed over this test's filter.
TEST_P(CrashHookTest, TheFilterBeforeSeesTheFaultAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::SetUnhandledExceptionFilter(lf_previousFilter);
            win32::setCrashHook([] { g_hookRan.store(true); });
            GetParam().fault();
        },
        ::testing::ExitedWithCode(kRealFault), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashHookTest,
    ::testing::Values(FaultCase{"BadAddress", [] { *reinterpret_cast<volatile std::uint32_t*>(0x1234) = 1; }},
                      FaultCase{"BadInstruction", [] { __builtin_trap(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// abort() (which std::terminate calls) never reaches the filter: the hook
// runs from the C run time's SIGABRT, and the run time's default then ends
// the process as it would have.
TEST(CrashHookAbortTest, TheHookRunsAndTheRunTimeEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            win32::setCrashHook([] {
                std::fputs("the hook ran\n", stderr);
                std::fflush(stderr);
            });
            std::abort();
        },
        ::testing::ExitedWithCode(3), "the hook ran");
}

} // namespace
