// The process's exit code: how a script or a user at a prompt tells an end
// after an error from an ordinary close.
//
// Threads: read by the GUI thread when the program finishes.
#pragma once

// The codes the program ends with (another copy running ends with -1, as
// the entry has always answered).
inline constexpr int g_exitCodeClosed = 0;      // closed by the user or the simulator, no error standing
inline constexpr int g_exitCodeStartFailed = 1; // the log or the data folder could not be made
inline constexpr int g_exitCodeError = 2;       // an error stood at the end, or a file could not be written
inline constexpr int g_exitCodeSystemError = 3; // ended by a system error (SYSTEM ERROR)

// The code of a program that finishes now: from the reason of the exit and
// the error text of the message line.
int gf_finishExitCode();
