/*
 * Throws objects of different types and checks what gf_reportException makes of them: the text
 * shown, the log line and whether the program is asked to end. User errors, format errors and
 * objects that are no standard exceptions are only shown; the other standard exceptions tested get
 * the given name in front and start an exit for a system error.
 */
#include "core/exception_reporter.h"
#include "core/exceptions.h"
#include "support/shell_test.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

namespace {

using test::ShellTest;

class ExceptionReporterTest : public ShellTest {
protected:
    static void report(std::string_view name, const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (...) {
            // The reporter receives only a name and must take the exception from the handler that
            // is running, so the call has to stay inside the catch block.
            gf_reportException(name);
        }
    }
};

struct ReportCase {
    const char* what;
    std::function<void()> thrower;
    // Left empty for the JSON case, where only the beginning of the text is compared because the
    // rest is the library's own wording.
    std::string shown;
    bool endsProgram;
};

TEST_F(ExceptionReporterTest, TheTypeDecidesTheTextAndTheExit) {
    // fmt::format_error is itself derived from std::runtime_error, so it has to be recognised
    // before the general case; otherwise a bad format string would end the program.
    const ReportCase cases[] = {
        {"user error", [] { throw orv::UserErrorException(150, "No install path detected"); },
         "150: No install path detected", false},
        {"format error", [] { throw fmt::format_error("invalid format string"); },
         "std::format error: invalid format string", false},
        {"not standard", [] { throw 42; }, "Unknown exception", false},
        {"allocation", [] { throw std::bad_alloc(); }, "lf_startUpORVL: std::bad_alloc", true},
        {"range", [] { throw std::out_of_range("vector"); }, "lf_startUpORVL: vector", true},
        {"file system",
         [] {
             throw std::filesystem::filesystem_error("create_directory", "output",
                                                     std::make_error_code(std::errc::permission_denied));
         },
         "lf_startUpORVL: filesystem error: create_directory: Permission denied [output]", true},
        {"json", [] { static_cast<void>(nlohmann::json::parse("{").size()); }, "", true},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, since an exit left over from the case before would count as one
        // started by this one.
        g_exitInProgress.store(0);
        report("lf_startUpORVL", c.thrower);
        if (!c.shown.empty()) {
            EXPECT_EQ(error(), c.shown);
        } else {
            EXPECT_EQ(error().rfind("lf_startUpORVL: [json.exception.parse_error", 0), 0u) << error();
        }
        EXPECT_EQ(g_exitInProgress.load() != 0, c.endsProgram);
        if (c.endsProgram) {
            EXPECT_EQ(g_exitReason.load(), ExitReason::systemError);
        }
    }
}

TEST_F(ExceptionReporterTest, TheErrorIsLoggedAndStays) {
    report("mainLoop", [] { throw orv::UserErrorException(81, "too many refused titles"); });
    EXPECT_NE(test::logText().find("Error 81: too many refused titles"), std::string::npos);
    EXPECT_EQ(error(), "81: too many refused titles");
}

// The second failure is still shown, but the exit already under way keeps its reason.
TEST_F(ExceptionReporterTest, AFailureDuringAnExitStartsNoSecondExit) {
    gf_requestExit(ExitReason::userClosedSim, 0);
    ASSERT_TRUE(exitRequest());
    report("FinalExit", [] { throw std::out_of_range("map::at"); });
    EXPECT_EQ(error(), "FinalExit: map::at");
    EXPECT_EQ(g_exitReason.load(), ExitReason::userClosedSim);
}

// Rethrowing with no exception being handled would call std::terminate, so the reporter must
// notice this case and return.
TEST_F(ExceptionReporterTest, OutsideAHandlerNothingHappens) {
    gf_reportException("mainLoop");
    EXPECT_EQ(error(), "");
}

} // namespace
