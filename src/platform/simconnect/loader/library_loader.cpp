/*
 * Finds SimConnect.dll, loads it, collects its functions in a table and keeps callback exceptions
 * out of it. load() answers from an atomic pointer when it can; otherwise it takes the lock and
 * runs tryLoad(), which chooses the file and has resolveAll() fill the table. The pointer is
 * published only after every function was found, so readers without the lock do not meet a
 * half-filled table. A failed step leaves its reason in m_problem and no module behind, which lets
 * the next attempt start afresh.
 */
#include "platform/simconnect/loader/library_loader.h"

#include "platform/win32/path_text.h"
#include "platform/win32/utf.h"

#include <windows.h>

#include <fmt/format.h>

#include <exception>
#include <string_view>
#include <system_error>
#include <vector>

namespace simconnect {

namespace {

// The system's text for an error code, in UTF-8, with its number; its
// place for a file name ("%1") gets the library's.
std::string lf_systemReason(DWORD error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // here, hence the cast of the pointer's own address below and the LocalFree at the end.
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) {
        std::u16string_view wide(reinterpret_cast<const char16_t*>(buffer), length);
        // System texts usually end in a full stop and a line break; without them the number can
        // follow, as in "Access is denied (error 5)".
        while (!wide.empty() &&
               (wide.back() == u'\r' || wide.back() == u'\n' || wide.back() == u' ' || wide.back() == u'.'))
            wide.remove_suffix(1);
        if (win32::WideCharToMultiByte(wide, text) != 0)
            text.clear();
        for (auto at = text.find("%1"); at != std::string::npos; at = text.find("%1", at))
            text.replace(at, 2, "SimConnect.dll");
    }
    if (buffer != nullptr)
        ::LocalFree(buffer);
    return text.empty() ? fmt::format("system error {}", error) : fmt::format("{} (error {})", text, error);
}

// A module's own file; the program's when module is null.
std::filesystem::path lf_modulePath(HMODULE module) {
    std::vector<wchar_t> buffer(MAX_PATH);
    // A result as large as the buffer means the path was cut, so the buffer doubles (260, 520,
    // 1040 characters) until the length stays below its size. A failure gives an empty path.
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::filesystem::path(std::wstring(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

// A missing library must not stop the program with a system dialog box.
class QuietErrors {
public:
    // Changes the mode of the calling thread only; the destructor puts the previous one back on
    // every way out of tryLoad().
    QuietErrors() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &m_previous); }
    ~QuietErrors() { ::SetThreadErrorMode(m_previous, nullptr); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    DWORD m_previous = 0;
};

// GetProcAddress answers a generic function pointer; it becomes the
// function's own type through the one pointer type that converts to every
// other without a warning.
template <class Function>
Function lf_resolve(HMODULE module, const char* name) {
    const FARPROC found = ::GetProcAddress(module, name);
    return found == nullptr ? nullptr : reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// Lives on the stack of gf_dispatchGuarded for one call and reaches the callback as its context
// pointer; the program's own context travels inside it.
struct GuardedDispatch {
    DispatchProc callback;
    void* context;
    std::exception_ptr failure;
};

void SIMCONNECT_CALL lf_guardedCallback(SIMCONNECT_RECV* data, DWORD size, void* context) noexcept {
    auto& guarded = *static_cast<GuardedDispatch*>(context);
    // After the first exception the remaining messages of this call are skipped, so the stored
    // exception is not overwritten.
    if (guarded.failure)
        return;
    try {
        guarded.callback(data, size, guarded.context);
    } catch (...) {
        guarded.failure = std::current_exception();
    }
}

} // namespace

LibraryLoader::LibraryLoader(std::filesystem::path programFolder) : m_folder(std::move(programFolder)) {}

LibraryLoader::~LibraryLoader() {
    if (m_module != nullptr)
        ::FreeLibrary(static_cast<HMODULE>(m_module));
}

const ClientFunctions* LibraryLoader::load() {
    if (const ClientFunctions* loaded = functions())
        return loaded;
    std::scoped_lock lock(m_mutex);
    // A thread that waited for the lock finds m_module set by the one before it and skips the
    // loading. Outside tryLoad() a non-null m_module means that all functions were resolved.
    if (m_module == nullptr && !tryLoad())
        return nullptr;
    m_problem.clear();
    // The release store pairs with the acquire load in functions(): a thread that sees the pointer
    // also sees the filled table.
    m_loaded.store(&m_functions, std::memory_order_release);
    return &m_functions;
}

std::string LibraryLoader::problem() const {
    std::scoped_lock lock(m_mutex);
    return m_problem;
}

std::string LibraryLoader::file() const {
    std::scoped_lock lock(m_mutex);
    return m_file;
}

// The program's folder first, by the file's full name; then the name alone,
// which the system looks for in its own order (the program's folder again,
// the system folders, the folders of PATH).
bool LibraryLoader::tryLoad() {
    const std::filesystem::path beside = m_folder / kClientLibraryName;
    const std::string folderText = win32::textFromPath(m_folder);
    QuietErrors quiet;
    std::error_code ignored;
    HMODULE module = nullptr;
    // A file beside the program decides the matter: when it cannot be loaded, the search path is
    // not tried. An error while looking counts as no file there.
    if (std::filesystem::exists(beside, ignored)) {
        module = ::LoadLibraryW(beside.c_str());
        if (module == nullptr) {
            m_problem = fmt::format("SimConnect.dll in {} could not be loaded: {}", folderText,
                                    lf_systemReason(::GetLastError()));
            return false;
        }
    } else {
        module = ::LoadLibraryW(kClientLibraryName);
        if (module == nullptr) {
            // Kept at once, because later calls may change the thread's last error.
            const DWORD error = ::GetLastError();
            m_problem =
                error == ERROR_MOD_NOT_FOUND
                    ? fmt::format("SimConnect.dll not found in {} nor on the system's search path: copy it "
                                  "there from the MSFS SDK",
                                  folderText)
                    : fmt::format("SimConnect.dll on the system's search path could not be loaded: {}",
                                  lf_systemReason(error));
            return false;
        }
    }
    // Both members are set before resolveAll(), which takes its module from the first and names
    // the second in its message.
    m_module = module;
    m_file = win32::textFromPath(lf_modulePath(module));
    if (resolveAll())
        return true;
    // Let go of a library that will not do, so that the file can be replaced.
    ::FreeLibrary(module);
    m_module = nullptr;
    m_file.clear();
    return false;
}

// Goes on after a miss so that the count is complete: three missing functions give the first one's
// name "and 2 more functions".
bool LibraryLoader::resolveAll() {
    const auto module = static_cast<HMODULE>(m_module);
    std::string firstMissing;
    int missing = 0;
    const auto note = [&](bool found, const char* name) {
        if (found)
            return;
        if (missing++ == 0)
            firstMissing = name;
    };
#define SIMCONNECT_RESOLVE(name)                                                                             \
    m_functions.name = lf_resolve<name##Fn>(module, #name);                                                  \
    note(m_functions.name != nullptr, #name);
    SIMCONNECT_EXPORTS(SIMCONNECT_RESOLVE)
#undef SIMCONNECT_RESOLVE
    if (missing == 0)
        return true;
    m_problem = fmt::format(
        "SimConnect.dll at {} lacks {}{}: copy the one of the MSFS SDK beside the program", m_file,
        firstMissing, missing > 1 ? fmt::format(" and {} more functions", missing - 1) : std::string());
    // Drops the addresses already found, since tryLoad() now frees the library they point into.
    m_functions = ClientFunctions{};
    return false;
}

HRESULT gf_dispatchGuarded(const ClientFunctions& functions, HANDLE handle, DispatchProc callback,
                           void* context) {
    GuardedDispatch guarded{callback, context, nullptr};
    const HRESULT result = functions.SimConnect_CallDispatch(handle, lf_guardedCallback, &guarded);
    // A callback's exception takes precedence over the library's result, which is then lost.
    if (guarded.failure)
        std::rethrow_exception(guarded.failure);
    return result;
}

std::filesystem::path gf_programFileFolder() {
    return lf_modulePath(nullptr).parent_path();
}

} // namespace simconnect
