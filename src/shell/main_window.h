// The program's entry and the frame of its one window.
//
// wWinMain makes sure only one instance runs (the named mutex
// "Local\$Orvalin$"), opens the log, creates the main window at its
// remembered position, makes the data folder, posts WM_APP_STARTUP and runs
// the message loop until the program quits. The window's handlers dispatch
// its messages: control creation, commands, painting, the close button
// (an exit request: the exit sequence ends the program) and the program's
// two own messages, which start a traffic run and finish the program.
//
// Threads: everything here runs on the GUI thread; other threads reach it
// only by posting WM_APP_STARTUP or WM_APP_FINISH and by invalidating.
//
// Nothing in the subsystems below calls into the shell: they reach the
// window through the shared values, the message line, the request flags and
// gf_requestExit in core, and the entry installs the exit sequence there.
#pragma once

#include "platform/ui/ui.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// The program's own window messages; both carry no parameters.
inline constexpr std::uint32_t WM_APP_STARTUP = ui::WM_APP + 1; // start a traffic run
inline constexpr std::uint32_t WM_APP_FINISH = ui::WM_APP + 2;  // save the position, close the log, quit

// The name of the single-instance mutex, "Local\$Orvalin$". On Windows a
// named mutex is one for every process of the user's session, so the tests,
// which run the program in many processes side by side, give each process a
// name of its own. Written before wWinMain runs; read by it (GUI thread).
extern std::string g_instanceMutexName;

// The start-up thread: replaced by each WM_APP_STARTUP, which joins the one
// before (GUI thread); joined when the message loop has ended.
extern std::jthread g_startUpThread;
// The simulator link thread: started by the traffic run start (start-up
// thread), asked to stop by the exit sequence (exit thread). Joined when the
// message loop has ended.
extern std::jthread g_simClientThread;

// wWinMain returned while a thread of the program still ran (one that did
// not end within a second of the finish): the process must then end without
// destroying its globals, which that thread may still use. Written by the
// GUI thread as the message loop has ended; read by main.
extern std::atomic<bool> g_threadsLeftRunning;

// The program: -1 when another instance runs (said on standard error), 0
// when the main window could not be created, 1 when the log or the data
// folder cannot be made (said on standard error and, for the pause of a
// system error, in the window), else the quit message's code
// (shell/exit_code.h: 0 after a plain close, 2 with an error standing or
// after a failed write, 3 after a system error).
// backend chooses the window layer (tests: headless).
int wWinMain(ui::Backend backend = ui::Backend::automatic);
// Creates the window, makes the data folder, posts WM_APP_STARTUP and runs
// the message loop; answers what wWinMain answers.
int lf_runMainWindow(ui::Backend backend);
// Creates and shows the main window at (MAIN_WINDOW_X, MAIN_WINDOW_Y);
// false on failure.
bool initInstance(const std::string& className, ui::Backend backend);
// The window's handlers (the window procedure's dispatch).
ui::WindowHandlers gf_mainWindowHandlers();
