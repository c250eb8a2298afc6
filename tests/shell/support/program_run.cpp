/*
 * Runs the real program entry on a thread inside the test process and gives it surroundings it can
 * work with. SetUp clears what an earlier run left, then lays out the program folder, the
 * liveries, the simulator and the download server's content, all before start() launches the
 * entry. The thread reports back through two atomics, which finish() polls. The program's state is
 * global to the process, so clearRunState brackets each test, and TearDown closes a program that
 * is still running before it clears anything.
 */
#include "program_run.h"
#include "shell_test.h"

#include "../../core/support/data_base_text.h"
#include "core/airports.h"
#include "core/data_base.h"
#include "core/exit_request.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/status_values.h"
#include "liveries/livery_index.h"
#include "platform/simconnect/scenario.h"
#include "platform/simconnect/sim_clock.h"
#include "platform/simconnect/simulator.h"
#include "platform/ui/ui.h"
#include "platform/win32/environment.h"
#include "platform/win32/path_text.h"
#include "shell/exit_sequence.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "shell/traffic_run.h"
#include "sim_link/sim_link.h"
#include "support/program_state.h"
#include "support/zip_maker.h"
#include "traffic/traffic.h"
#include "traffic_client/rt_client.h"
#include "traffic_client/traffic_reader.h"
#include "traffic_client/weather_reader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

} // namespace

nlohmann::json programScenario() {
    nlohmann::json scenario = serviceScenario();
    scenario["rrl"] = 1000;
    scenario["staleSeconds"] = 120;
    // The service's clock starts at the present time and runs at real speed. The flights' point
    // times are offsets in seconds: -120 to 600 spans 720 seconds, of which 120 have passed at the
    // start, so each flight is already under way.
    scenario["clock"] = {{"start", static_cast<double>(std::time(nullptr))}, {"rate", 1}};
    const auto flight = [](const char* hex, const char* type, const char* registration, const char* callsign,
                           double lat0, double lon0, double alt0, double lat1, double lon1, double alt1) {
        // The JSON library reads a braced list as an object when each element is a pair starting
        // with a string, and otherwise as an array. That makes the outer list and each point
        // objects, while the two points together form an array, so the brace depth matters here.
        return nlohmann::json{{"hex", hex},
                              {"type", type},
                              {"registration", registration},
                              {"callsign", callsign},
                              {"origin", "EHAM"},
                              {"destination", "LEBL"},
                              {"category", "A3"},
                              {"source", "adsb_icao"},
                              {"points",
                               {{{"t", -120}, {"lat", lat0}, {"lon", lon0}, {"alt", alt0}, {"gs", 250}},
                                {{"t", 600}, {"lat", lat1}, {"lon", lon1}, {"alt", alt1}, {"gs", 400}}}}};
    };
    // The first and last flights climb away and the middle two descend, which gives each aircraft
    // type one climbing and one descending flight.
    scenario["flights"] = {
        flight("484cb8", "B738", "PH-BXA", "KLM1234", 52.34, 4.70, 3000, 51.60, 4.30, 25000),
        flight("484cb9", "B738", "PH-BXB", "KLM1601", 52.05, 4.30, 9000, 52.30, 4.74, 2000),
        flight("484f21", "E190", "PH-EZA", "KLM75K", 52.60, 5.10, 11000, 52.33, 4.78, 2500),
        flight("484f22", "E190", "PH-EZB", "KLM1345", 52.25, 4.55, 8000, 51.90, 3.60, 30000)};
    return scenario;
}

namespace {

// A KLM livery of each type the flights have.
void lf_writeLiveries(const fs::path& packages) {
    // These types must match those in programScenario, or a flight would have no livery of its own
    // type here.
    for (const char* type : {"B738", "E190"}) {
        const std::string folder = fmt::format("demo-{}-klm", type);
        writeFile(
            packages / "Community" / folder / "SimObjects" / "Airplanes" / folder / "aircraft.cfg",
            fmt::format("[VERSION]\nmajor = 1\nminor = 0\n\n[GENERAL]\nicao_type_designator = \"{0}\"\n\n"
                        "[FLTSIM.0]\ntitle = \"Demo {0} KLM\"\nicao_airline = \"KLM\"\n"
                        "atc_parking_types = \"GATE\"\n",
                        type));
    }
    fs::create_directories(packages / "Official" / "OneStore");
}

void lf_installSimulator(const fs::path& packages) {
    const fs::path file = fs::current_path().parent_path() / "simulator.json";
    // Doubled braces are literal ones in the format text. The packages placeholder has no quotes
    // around it because dump() adds them.
    writeFile(file, fmt::format(R"({{"simulator": 2020, "ground_elevation_ft": -11,
                                    "packages": {}, "running": true,
                                    "user": {{"title": "Cessna Skyhawk Asobo", "atc_model": "C172",
                                              "atc_id": "PH-DEM", "lat": 52.3105, "lon": 4.7683,
                                              "heading_deg": 240, "on_ground": true}}}})",
                                // A JSON text: a Windows path's backslashes escaped.
                                nlohmann::json(win32::textFromPath(packages / "Community")).dump()));
    simconnect::gf_installSimulator(simconnect::gf_loadScenario(file),
                                    std::make_shared<simconnect::SteadySimClock>());
}

// The paths written out here are relative, so the working directory must already be the test's own
// program folder.
void lf_layOutProgramFolder(const fs::path& packages) {
    fs::create_directories("docs");
    fs::create_directories("airports/my_simaddon2024");
    fs::create_directories(g_fixesPath.parent_path());
    // This form of copy_file neither creates folders nor overwrites, so the parent folder is made
    // first and a file already there would throw.
    fs::copy_file(fs::path(ORVL_TEST_DATA_DIR) / "liveries" / "fixes.xml", g_fixesPath);
    writeFile(g_airportsListPath, "<?xml version=\"1.0\"?>\n<airports>\n"
                                  " <airport code=\"EHAM\" iata=\"AMS\" lat=\"52.308601\" "
                                  "lon=\"4.76389\" alt=\"-11\"/>\n</airports>\n");
    writeFile("RealTraffic.lic", fmt::format(R"({{"License":"{}"}})", g_testServiceKey));
    fs::create_directories(g_parametersPath.parent_path());
    // The version equals the one SetUp puts on the download server. The path goes in unescaped, as
    // backslashes have no special meaning in XML.
    writeFile(g_parametersPath, fmt::format("<parameters>"
                                            "<parameter name=\"PROGRAM_VERSION\" value=\"10.7.1\"/>"
                                            "<parameter name=\"MSFS_2020\" value=\"true\"/>"
                                            "<parameter name=\"MSFS_INSTALL_PATH\" value=\"{}\"/>"
                                            "<parameter name=\"SCAN_LIVERIES\" value=\"true\"/>"
                                            "<parameter name=\"LIG_AUTOMATIC\" value=\"true\"/>"
                                            "<parameter name=\"AUTO_RANGE\" value=\"false\"/>"
                                            "<parameter name=\"LATERAL_RANGE\" value=\"40\"/>"
                                            "</parameters>",
                                            packages.string()));
}

} // namespace

void clearRunState() {
    // Assigning an empty jthread requests a stop and joins the old thread. Threads and readers
    // therefore end before the simulator and the shared data below are taken away from them. Never
    // call this from one of those threads, as it would join itself.
    g_simClientThread = std::jthread();
    g_startUpThread = std::jthread();
    gf_stopWeatherReader();
    gf_stopTrafficReader();
    simconnect::gf_uninstallSimulator();
    gf_resetSimLink();
    gf_resetTraffic();
    gf_resetRtClient(g_rtTrafficClient);
    g_rtTrafficClient.resetOwnFields();
    gf_resetRtClient(g_rtWeatherClient);
    g_rtWeatherClient.resetOwnFields();
    gf_clearLiveryIndex();
    gf_clearDataBase();
    gf_resetStatusWindow();
    g_airports.clear();
    g_airportsLoaded = false;
    g_referenceDataLoaded.store(false);
    endExit();
    g_exitTimings = ExitTimings{};
    g_trafficRunWaits = TrafficRunWaits{};
}

// When the wait below fails, the rest is skipped and the test body does not run, but TearDown
// still does; it finds no program to close.
void ProgramRunTest::SetUp() {
    // The entry joins every thread of the program before it returns, but
    // one that did not end in time is left to the end of the process; in a
    // test binary run whole, an earlier test's may still be winding down.
    // These tests count start-up threads, so they begin without any.
    ASSERT_TRUE(waitFor([] { return threadsNamed("StartUp") == 0; }, std::chrono::seconds(30)))
        << "a start-up thread of an earlier test still runs";
    // A stop flag left raised by an earlier run abandons this run's first
    // request.
    clearRunState();
    const fs::path packages = folders.root() / "packages";
    lf_layOutProgramFolder(packages);
    lf_writeLiveries(packages);
    lf_installSimulator(packages);
    downloads.put("release/version.json", "10.7.1\r\n");
    downloads.put("dbase.zip", zipBytes({{"dbase.xml", dataBaseText("")}}));
    win32::setEnvironment("ORVL_UI", "headless");
    ownInstanceMutex();
    gf_resetStatusWindow();
    // The pauses of the exit sequence, short: the link still gets a few
    // frames to send the removals.
    g_exitTimings = ExitTimings{50ms, 10ms, 300ms, 10ms, 10ms, 61, 20ms};
}

void ProgramRunTest::TearDown() {
    // Not joinable means the program was never started or finish() has already joined it.
    if (m_program.joinable() && !m_returned.load()) {
        close();
        if (!finish(60s)) {
            // Its threads would hold every later test up: end here.
            ADD_FAILURE() << "the program did not end after a close";
            // The log is printed first because abort ends the process without running destructors.
            std::fprintf(stderr, "%s\n", logText().c_str());
            std::abort();
        }
    }
    clearRunState();
    FolderTest::TearDown();
}

void ProgramRunTest::start() {
    // The entry receives no stop token, so destroying or stopping this jthread does not end the
    // program; close() has to ask for that.
    m_program = std::jthread([this] {
        // The code is stored before the flag, so whoever sees the flag raised reads the final
        // code. The flag is never lowered, which allows one start per fixture object.
        m_code.store(wWinMain(ui::Backend::headless));
        m_returned.store(true);
    });
}

// After nullopt the program is still running and finish() may be called again. After an answer the
// thread is joined, and another call would throw.
std::optional<int> ProgramRunTest::finish(std::chrono::seconds limit) {
    if (!waitFor([this] { return m_returned.load(); }, limit))
        return std::nullopt;
    m_program.join();
    return m_code.load();
}

void ProgramRunTest::close() {
    ui::requestClose();
}

// The condition is checked before the clock, so even a zero limit gets one look, and a condition
// that comes true during the last sleep still counts. A slow condition can overrun the limit.
bool ProgramRunTest::waitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Linux lists each thread as a folder whose comm file holds its name, cut to 15 characters, so a
// longer name never matches. Without /proc the error code leaves the loop empty and the count is
// 0. A thread that ends before its file is read is not counted.
int ProgramRunTest::threadsNamed(std::string_view name) {
    int count = 0;
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

std::size_t ProgramRunTest::logCount(std::string_view text) {
    const std::string log = logText();
    std::size_t count = 0;
    // The search resumes after the whole match, so overlaps count once: "aa" in "aaaa" gives 2, at
    // positions 0 and 2. The text must not be empty, as the search would then never advance.
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

std::size_t ProgramRunTest::served(const std::string& path) {
    // Each test has its own fixture object and thus its own server, so the count covers the
    // current test alone.
    return service.requests().count(path);
}

} // namespace test
