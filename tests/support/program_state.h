// The program-wide state that a fresh process starts with and that tests
// change without any program reset to undo it: the settings (a run changes
// them only through the user), and the exit flags that an observer standing
// in for the exit sequence leaves raised. TestFolders puts both back before
// and after every test, so each test starts from the same state.
#pragma once

namespace test {

// Every setting at its default, as a first start without parameters.xml
// has it.
void defaultSettings();
// No exit in progress, no reason, no user close, no reader error, not
// restarting, and no exit sequence installed (the program's entry installs
// it): what the exit sequence's last steps leave, for the observers that
// stood in for it.
void endExit();

} // namespace test
