// The program-wide state that a fresh process starts with and that tests
// change without any program reset to undo it: the settings (a run changes
// them only through the user) with the working ranges derived from them
// (which a run's automatic range changes and a restart keeps), the exit
// flags that an observer standing in for the exit sequence leaves raised,
// and a disk fault with what it left (a failed write, an untold settings
// notice). TestFolders puts them back before and after every test, so each
// test starts from the same state.
#pragma once

namespace test {

// Every setting at its default, and the working ranges derived from them
// (no automatic range at an airport), as a first start without
// parameters.xml has them.
void defaultSettings();
// No exit in progress, no reason, no user close, no reader error, not
// restarting, and no exit sequence installed (the program's entry installs
// it): what the exit sequence's last steps leave, for the observers that
// stood in for it.
void endExit();
// No write fault injected, no failed write noted or marked, no notice of
// a damaged settings file waiting.
void healthyDisk();

} // namespace test
