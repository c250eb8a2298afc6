// The start-up of a traffic run, on its own thread.
//
// WM_APP_STARTUP starts lf_startUpORVL at program start and after each
// restart. It checks that the program runs from its own folder, loads and
// migrates the settings, prepares the folders, reads the service key, runs
// the updates, loads the reference data (once per process), finds the
// simulator's packages folder, loads or rescans the liveries, scans the
// add-on airports when asked, and then runs the traffic run start, which
// ends in the main loop. The thread therefore lasts as long as the run.
//
// A user error anywhere ends the sequence with the error on the message
// line and no traffic run; any other failure ends the program (central
// exception reporter).
//
// Threads: the start-up thread, counted in g_activeThreads while it runs.
// One start-up thread runs at a time: WM_APP_STARTUP marks it begun before
// starting it and joins the one before, and the thread marks its own end;
// the exit sequence of a restart waits for that end before it resets the
// run's state and posts the next WM_APP_STARTUP.
#pragma once

#include "core/parameter.h"

#include <atomic>
#include <chrono>

// The data base and the fixes file have been read; once per process, so a
// restart does not read them again. Start-up thread only (tests reset it).
extern std::atomic<bool> g_referenceDataLoaded;

// The body of the start-up thread. Catches everything and hands it to the
// central exception reporter; its last step marks the start-up ended.
void lf_startUpORVL();
// A start-up thread is about to start (GUI thread, before the thread).
void gf_markStartUpBegun();
// The start-up thread's last step; also the GUI thread's when the thread
// could not be started.
void gf_markStartUpEnded();
// Waits until no start-up thread runs, at most limit; true when none runs.
// Any thread.
bool gf_waitForStartUpEnd(std::chrono::milliseconds limit);
// The same without a limit: the start-up's waits all end on the exit flags.
void gf_waitForStartUpEnd();
// Settings, folders, key, updates, reference data and install path; every
// failure is thrown to the caller.
void lf_initialiseRun();
// Makes the working folders and removes those of earlier versions. A
// file-system failure is thrown (std::filesystem::filesystem_error).
void lf_setUpFolders();
// Empties airports/archive/thirdparty; a file-system failure becomes user
// error 6, an entry that stays is logged and skipped.
void lf_emptyArchiveThirdparty();
// Cuts a trailing Community folder off the install path and saves it.
void lf_trimCommunitySuffix(StringParameter& installPath);
// Loads the scanned liveries (rescan false) or rescans them, and builds the
// livery index.
void lf_liveriesScan(bool rescan);
// The add-on airport scan with its folder clean-up and messages.
void lf_airportsScan();
