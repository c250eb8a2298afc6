// The embedded simulator is linked into the program: there is no library
// file, and it is missing only when a test says so.
#include "platform/simconnect/client_library.h"
#include "platform/simconnect/simulator.h"

#include <mutex>

namespace simconnect {

namespace {

std::mutex s_libraryMutex;
std::string s_libraryProblem;

} // namespace

void gf_setClientLibraryProblem(std::string problem) {
    std::scoped_lock lock(s_libraryMutex);
    s_libraryProblem = std::move(problem);
}

std::string gf_clientLibraryProblem() {
    std::scoped_lock lock(s_libraryMutex);
    return s_libraryProblem;
}

std::string gf_clientLibraryFile() {
    return {};
}

} // namespace simconnect
