// The Windows program's loader of SimConnect.dll, against the embedded
// simulator built as that library and against files of that name that will
// not do. Each test has a program folder of its own; the library is looked
// for there first.
#include "platform/simconnect/loader/library_loader.h"
#include "platform/win32/environment.h"
#include "platform/win32/path_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using simconnect::ClientFunctions;
using simconnect::LibraryLoader;

class LibraryLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        folder = fs::temp_directory_path() /
                 ("orvl_loader_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++counter));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        win32::unsetEnvironment("ORVL_SIM_SCENARIO");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string folderText() const { return win32::textFromPath(folder); }
    std::string libraryText() const { return win32::textFromPath(folder / "SimConnect.dll"); }
    void putLibrary(const char* built) {
        fs::copy_file(built, folder / "SimConnect.dll", fs::copy_options::overwrite_existing);
    }
    // A simulator for the embedded library to start on its first open.
    void writeScenario() {
        std::ofstream(folder / "scenario.json", std::ios::binary) << R"({"simulator": 2020})";
        win32::setEnvironmentPath("ORVL_SIM_SCENARIO", folder / "scenario.json");
    }

    fs::path folder;
};

// No library anywhere: the problem names the file and where it was looked
// for, and the next attempt finds the file the user put there meanwhile.
TEST_F(LibraryLoaderTest, MissingLibraryIsToldAndLookedForAgain) {
    LibraryLoader loader(folder);
    EXPECT_EQ(loader.load(), nullptr);
    EXPECT_EQ(loader.functions(), nullptr);
    EXPECT_EQ(loader.problem(), "SimConnect.dll not found in " + folderText() +
                                    " nor on the system's search path: copy it there from the MSFS SDK");
    EXPECT_EQ(loader.file(), "");
    EXPECT_EQ(loader.load(), nullptr) << "still missing";

    putLibrary(ORVL_EMBEDDED_LIBRARY);
    const ClientFunctions* functions = loader.load();
    ASSERT_NE(functions, nullptr) << loader.problem();
    EXPECT_EQ(loader.functions(), functions);
    EXPECT_EQ(loader.problem(), "");
    EXPECT_TRUE(fs::equivalent(win32::pathFromText(loader.file()), folder / "SimConnect.dll"))
        << loader.file();
}

// Files of the name that will not do: each is named in the problem, and let
// go so that the user can replace it with the right one.
TEST_F(LibraryLoaderTest, UnfitLibrariesAreToldAndLetGo) {
    struct Case {
        const char* what;
        std::function<void()> put;
        std::function<std::string()> problem;
    };
    const std::vector<Case> cases = {
        {"not a library",
         [this] { std::ofstream(folder / "SimConnect.dll", std::ios::binary) << "not a library\r\n"; },
         [this] { return "SimConnect.dll in " + folderText() + " could not be loaded: "; }},
        {"lacks functions", [this] { putLibrary(ORVL_PARTIAL_LIBRARY); },
         [this] {
             return "SimConnect.dll at " + libraryText() +
                    " lacks SimConnect_CallDispatch and 16 more functions: copy the one of the MSFS SDK "
                    "beside "
                    "the program";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryLoader loader(folder);
        c.put();
        EXPECT_EQ(loader.load(), nullptr);
        const std::string expected = c.problem();
        EXPECT_EQ(loader.problem().substr(0, expected.size()), expected) << loader.problem();
        EXPECT_EQ(loader.file(), "");
        EXPECT_EQ(::GetModuleHandleW((folder / "SimConnect.dll").c_str()), nullptr) << "still loaded";

        fs::remove(folder / "SimConnect.dll");
        putLibrary(ORVL_EMBEDDED_LIBRARY);
        EXPECT_NE(loader.load(), nullptr) << loader.problem();
        EXPECT_EQ(loader.problem(), "");
    }
}

std::vector<DWORD> g_kinds;

void SIMCONNECT_CALL lf_throwOnOpen(SIMCONNECT_RECV* record, DWORD, void*) {
    g_kinds.push_back(record->dwID);
    if (record->dwID == SIMCONNECT_RECV_ID_OPEN)
        throw std::runtime_error("wrong simulator");
}

// A library's dispatch that no exception may leave, as none may leave the
// real library, which another compiler built: one escaping from the
// callback ends the process here.
HRESULT SIMCONNECT_CALL lf_libraryDispatch(HANDLE, DispatchProc callback, void* context) noexcept {
    SIMCONNECT_RECV_OPEN open{};
    open.dwSize = sizeof(open);
    open.dwID = SIMCONNECT_RECV_ID_OPEN;
    callback(&open, sizeof(open), context);
    SIMCONNECT_RECV_EVENT event{};
    event.dwSize = sizeof(event);
    event.dwID = SIMCONNECT_RECV_ID_EVENT;
    callback(&event, sizeof(event), context);
    return S_OK;
}

// What the program's callback throws comes out of the dispatch once the
// library has returned, and the rest of that dispatch's messages are not
// handed on (the link closes the connection after such an exception).
TEST(DispatchGuardedTest, CallbackExceptionLeavesAfterTheLibraryReturned) {
    ClientFunctions functions;
    functions.SimConnect_CallDispatch = lf_libraryDispatch;
    g_kinds.clear();
    try {
        simconnect::gf_dispatchGuarded(functions, nullptr, lf_throwOnOpen, nullptr);
        ADD_FAILURE() << "the callback's exception was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "wrong simulator");
    }
    EXPECT_EQ(g_kinds, std::vector<DWORD>{SIMCONNECT_RECV_ID_OPEN});
}

// Through the embedded simulator's library, as the program talks to it.
TEST_F(LibraryLoaderTest, ConnectionRunsThroughTheLoadedLibrary) {
    writeScenario();
    putLibrary(ORVL_EMBEDDED_LIBRARY);
    LibraryLoader loader(folder);
    const ClientFunctions* f = loader.load();
    ASSERT_NE(f, nullptr) << loader.problem();
    HANDLE handle = nullptr;
    ASSERT_EQ(f->SimConnect_Open(&handle, "ORVL", nullptr, 0, nullptr, 0), S_OK);
    ASSERT_EQ(f->SimConnect_SubscribeToSystemEvent(handle, 201, "Sim"), S_OK);
    g_kinds.clear();
    EXPECT_EQ(simconnect::gf_dispatchGuarded(
                  *f, handle, [](SIMCONNECT_RECV* record, DWORD, void*) { g_kinds.push_back(record->dwID); },
                  nullptr),
              S_OK);
    EXPECT_EQ(g_kinds, (std::vector<DWORD>{SIMCONNECT_RECV_ID_OPEN, SIMCONNECT_RECV_ID_EVENT}));
    EXPECT_EQ(f->SimConnect_Close(handle), S_OK);
}

} // namespace
