// Where the simulator client API's calls go, as the program sees it.
//
// On Linux the embedded simulator answers them and is linked into the
// program. On Windows the simulator's own client library, SimConnect.dll,
// answers them: the program loads it at run time (loader/), first from its
// own folder, then through the system's search order. Until it has it whole,
// every SimConnect_Open fails as it does while the simulator is not running,
// so the link goes on trying once a second, and it can tell the user why.
//
// Threads: any.
#pragma once

#include <string>

namespace simconnect {

// Why the client library cannot be used now, naming the file and where it
// was looked for (or the function it lacks); empty when it can. The
// embedded simulator has no library to miss: empty unless a test makes it
// act as a missing one (simulator.h).
std::string gf_clientLibraryProblem();

// The file the client library was loaded from (UTF-8); empty before it was
// and where the simulator is embedded.
std::string gf_clientLibraryFile();

} // namespace simconnect
