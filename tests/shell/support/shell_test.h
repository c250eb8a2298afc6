// A headless main window with the program's own handlers (controls,
// commands, edit boxes), fresh folders and log, and an observer in place of
// the exit sequence, so a test sees what was requested without the program
// ending.
#pragma once

#include "core/exit_request.h"
#include "support/test_folders.h"

#include <cstdint>
#include <optional>
#include <string>

namespace test {

// On Windows, gives this test process a single-instance mutex of its own,
// for a test that runs the whole program (wWinMain): there a named mutex is
// one for the whole session, and the tests run side by side. (On Linux its
// lock file is in each test's own local folder already, under its real name.)
void ownInstanceMutex();

struct ExitRequest {
    ExitReason reason = ExitReason::notYetSet;
    std::uint32_t delay = 0;
};

class ShellTest : public FolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The exit requested since the test began, waiting for the exit thread
    // to report it; nullopt when none came within a second.
    static std::optional<ExitRequest> exitRequest();
    // The information and the error text of the message line.
    static std::string information();
    static std::string error();
    // The value attribute of the key in parameters.xml; nullopt when the
    // file or the key is missing.
    static std::optional<std::string> saved(const std::string& key);
    // Types the text into the box and presses Enter; fails when the box
    // ignored it (disabled or missing).
    static void enter(std::uint16_t id, const std::string& text);
    static void click(std::uint16_t id);
};

} // namespace test
