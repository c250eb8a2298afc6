// The start-up of a traffic run, on its own thread.
//
// WM_APP_STARTUP starts lf_startUpORVL at program start and after each
// restart. It checks that the program runs from its own folder, loads and
// migrates the settings and makes the window's controls usable.
//
// Threads: the start-up thread, counted in g_activeThreads while it runs.
#pragma once

// The body of the start-up thread. Catches everything and hands it to the
// central exception reporter.
void lf_startUpORVL();
