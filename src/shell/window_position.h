// The main window's remembered position (MAIN_WINDOW_X, MAIN_WINDOW_Y).
//
// A coordinate that sits exactly at a limit of its range (-30000, 30000) is
// taken as the mark of a minimised or far off-screen window, whose corner
// is not a place to come back to: it is replaced when read, and a position
// at a limit is not kept at exit.
//
// Threads: GUI thread only (window creation and the finish message).
#pragma once

// Reads the position from parameters.xml without logging; a coordinate at a
// limit becomes its default and is saved. Without a readable file both keep
// their defaults.
void gf_readWindowPosition();
// Saves the window's current position; a coordinate that lands on a limit
// gets the previous value back (gf_fixWindowPosition).
void gf_saveWindowPosition();
// For each coordinate now stored at a limit: store the previous value,
// clamped, and save it again.
void gf_fixWindowPosition(int previousX, int previousY);
