/*
 * Opens and resets the global state that airport tests share, and builds the file texts and checks
 * they use. SetUp opens the log; TearDown gives up the park airport and clears the registrations,
 * so that these do not reach the next test. The text helpers nest: parameter() makes lines for
 * airportFile(), which puts metaBlock() in front of them.
 */
#include "airport_test.h"

#include "airport_data/stands.h"
#include "core/data_base.h"
#include "core/log.h"
#include "core/settings.h"
#include "traffic/parking/park_airport_choice.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

namespace test {

void AirportDataTest::SetUp() {
    gf_openLog();
}

void AirportDataTest::TearDown() {
    // The park airport given up as the program does it: stands, handmade
    // flag, traffic week and loaded flag back to their start values.
    gf_leaveParkAirport();
    g_registrations.clear();
    FolderTest::TearDown();
}

void AirportServerTest::SetUp() {
    AirportDataTest::SetUp();
    MSFS_2020.store(false);
}

// Looks only at the top level of the working folder, so a temporary file left there fails the test
// and is named by its path.
void AirportServerTest::expectNoLeftovers() {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_TRUE(entry.path().filename() == "Log.txt" || entry.path().filename() == "airports")
            << entry.path();
}

std::string metaBlock() {
    return "<meta>\n"
           "\t<info name=\"author\" value=\"ORVL\" />\n"
           "\t<info name=\"version\" value=\"10.7.1\" />\n"
           "\t<info name=\"date\" value=\"Dec 14, 2026\" />\n"
           "</meta>\n";
}

// The blocks stand side by side without a common root element, which pugixml accepts. Both
// arguments go in as they are, so they must bring their own newlines and escaping.
std::string airportFile(std::string_view parameters, std::string_view parkpositions) {
    return fmt::format("<?xml version=\"1.0\"?>\n{}<parameters>\n{}</parameters>\n<parkpositions>\n{}"
                       "</parkpositions>\n",
                       metaBlock(), parameters, parkpositions);
}

std::string parameter(std::string_view name, std::string_view value) {
    return fmt::format("\t<parameter name=\"{}\" value=\"{}\" />\n", name, value);
}

std::filesystem::path airportFixture(std::string_view name) {
    return std::filesystem::path(ORVL_TEST_DATA_DIR) / "airport_data" / name;
}

bool logHas(std::string_view text) {
    return logText().find(text) != std::string::npos;
}

// Polls for at most 6000 * 10 ms = 60 s and returns the count it then finds, so a timeout shows as
// a number below expected.
std::size_t requestCount(DownloadServer& server, const std::string& path, std::size_t expected) {
    for (int i = 0; i < 6000 && server.requests().count(path) < expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server.requests().count(path);
}

} // namespace test
