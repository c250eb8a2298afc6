// The crash hook runs before the process dies and must leave the death to
// what was there before it: a fault reaches the previous handler (a
// sanitizer's, a debugger's, the core dump) as the fault it was, with its own
// address and kind, not as a signal the hook sent.
#include "platform/win32/crash_hook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <unistd.h>

namespace {

// What the handler before the hook saw, as the child's exit code.
constexpr int kRealFault = 40;
constexpr int kSentSignal = 41;
constexpr int kOtherFault = 42;

std::atomic<bool> g_hookRan{false};

// Stands in for the handler that was there before the hook: the exit code
// says whether it saw the fault the program made (code above 0 and, for a
// bad address, that address) or a signal sent to the process.
void lf_previousHandler(int, siginfo_t* info, void*) {
    if (!g_hookRan.load())
        ::_exit(kOtherFault);
    if (info->si_code <= 0)
        ::_exit(kSentSignal);
    if (info->si_signo == SIGSEGV && info->si_addr != reinterpret_cast<void*>(0x1234))
        ::_exit(kOtherFault);
    ::_exit(kRealFault);
}

void lf_installPreviousAndHook(int signal) {
    struct sigaction previous {};
    previous.sa_sigaction = lf_previousHandler;
    previous.sa_flags = SA_SIGINFO;
    sigemptyset(&previous.sa_mask);
    ::sigaction(signal, &previous, nullptr);
    win32::setCrashHook([] { g_hookRan.store(true); });
}

struct FaultCase {
    const char* name;
    int signal;
    void (*fault)();
    int seen; // what the handler before sees
};

class CrashHookTest : public ::testing::TestWithParam<FaultCase> {};

// A fresh process for each case: the hook is installed once per process, and
// it must be installed over this test's handler.
TEST_P(CrashHookTest, TheHandlerBeforeSeesTheFaultAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FaultCase& c = GetParam();
    EXPECT_EXIT(
        {
            lf_installPreviousAndHook(c.signal);
            c.fault();
        },
        ::testing::ExitedWithCode(c.seen), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashHookTest,
    ::testing::Values(FaultCase{"BadAddress", SIGSEGV,
                                [] { *reinterpret_cast<volatile std::uint32_t*>(0x1234) = 1; }, kRealFault},
                      FaultCase{"BadInstruction", SIGILL, [] { __builtin_trap(); }, kRealFault},
                      // A signal sent to the process does not recur by itself: the hook
                      // sends it again.
                      FaultCase{"SentSegv", SIGSEGV, [] { std::raise(SIGSEGV); }, kSentSignal},
                      FaultCase{"Abort", SIGABRT, [] { std::abort(); }, kSentSignal}),
    [](const auto& info) { return std::string(info.param.name); });

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own report names the address the program read.
TEST(CrashHookSanitizerTest, TheSanitizerReportsTheRealAddress) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            win32::setCrashHook([] {});
            *reinterpret_cast<volatile std::uint32_t*>(0x1234) = 1;
        },
        "SEGV on unknown address 0x0+1234");
}
#endif

} // namespace
