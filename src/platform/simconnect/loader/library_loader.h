// SimConnect.dll found and loaded at run time, and its functions by name.
//
// The simulator's client library comes with the simulator's SDK; the user
// puts it beside the program. The loader looks for it there first, then
// through the system's search order, and takes it only when every function
// the program calls is in it (a library that lacks one is let go again, so
// that the user can replace the file). Until then each attempt says why in
// problem(), and the next attempt looks again: the user may put the file
// there while the program waits.
//
// The library's callback runs inside its CallDispatch, in the library's
// frames: the program's callback may throw (the link's handlers do, on a
// wrong simulator), and an exception must not unwind through a library
// built by another compiler. dispatchGuarded catches it in the callback and
// throws it again once the library's call has returned.
//
// Threads: any. load() serialises its attempts; once the library is loaded
// it stays loaded for the loader's life, so a pointer from functions() stays
// good while the loader lives.
#pragma once

#include "platform/simconnect/simconnect_exports.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

namespace simconnect {

// The client library's file name, the one it has in the SDK.
inline constexpr const wchar_t* kClientLibraryName = L"SimConnect.dll";

// Every function the program calls, as found in the library.
struct ClientFunctions {
#define SIMCONNECT_TABLE_ENTRY(name) name##Fn name = nullptr;
    SIMCONNECT_EXPORTS(SIMCONNECT_TABLE_ENTRY)
#undef SIMCONNECT_TABLE_ENTRY
};

class LibraryLoader {
public:
    // programFolder: where the library is looked for first.
    explicit LibraryLoader(std::filesystem::path programFolder);
    ~LibraryLoader();
    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    // The functions, loading the library first when it is not loaded yet;
    // null when it cannot be had now (problem() says why).
    const ClientFunctions* load();
    // The functions once loaded, without trying; null before.
    const ClientFunctions* functions() const { return m_loaded.load(std::memory_order_acquire); }
    // Why the last attempt failed, naming the file and where it was looked
    // for; empty once loaded.
    std::string problem() const;
    // The loaded file (UTF-8); empty before.
    std::string file() const;

private:
    bool tryLoad();
    bool resolveAll();

    const std::filesystem::path m_folder;
    mutable std::mutex m_mutex; // guards the rest but m_loaded
    void* m_module = nullptr;   // the library's HMODULE
    ClientFunctions m_functions;
    std::string m_problem;
    std::string m_file;
    std::atomic<const ClientFunctions*> m_loaded{nullptr};
};

// SimConnect_CallDispatch through the library with the program's callback
// kept from throwing into the library's frames: the first exception it
// throws is thrown here after the call, and the messages the call delivers
// after it are dropped (the link closes the connection on any exception of
// its handlers).
HRESULT gf_dispatchGuarded(const ClientFunctions& functions, HANDLE handle, DispatchProc callback,
                           void* context);

// The folder of the running program's own file.
std::filesystem::path gf_programFileFolder();

} // namespace simconnect
