// The installed titles: title= lines of aircraft.cfg files under the
// packages folder.
#include "support/sim_client.h"

#include "platform/simconnect/installed_titles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;
using simconnect::gf_scanInstalledTitles;
using simconnect::gf_titleOfCfgLine;

namespace {

// Checks how installed aircraft titles are found, from single lines up to the simulator that uses
// them. The line parser runs over a table of cfg lines with and without a title. The folder scan
// runs over small trees the tests write, returning the titles and adding what went wrong to a list
// the caller passes in. One test then lets a simulator do the scan and create aircraft, and the
// last one scans real cfg files where those are present.
struct LineCase {
    const char* line;
    const char* title; // nullptr: not a title line
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.line;
}

class TitleLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TitleLineTest, GivesTheTitle) {
    const auto title = gf_titleOfCfgLine(GetParam().line);
    // The message after the check is built only when it fails, that is when a title exists, so an
    // empty optional is not dereferenced.
    if (GetParam().title == nullptr)
        EXPECT_FALSE(title) << *title;
    else
        EXPECT_EQ(title.value_or("<none>"), GetParam().title);
}

// A quoted title runs to its closing quote, so a semicolon inside it stays; an unquoted one stops
// at the semicolon and loses the blanks around it. The key may be in any case but must be the
// whole word title, and an empty title counts as none.
INSTANTIATE_TEST_SUITE_P(
    Lines, TitleLineTest,
    ::testing::Values(LineCase{R"(title = "Airbus A320 Neo Asobo" ; Variation name)",
                               "Airbus A320 Neo Asobo"},
                      LineCase{R"(Title="C17 RCAF 701")", "C17 RCAF 701"},
                      LineCase{"title = Grumman G-21 Goose FSEconomy Tanks  ; must match",
                               "Grumman G-21 Goose FSEconomy Tanks"},
                      LineCase{"\tTITLE\t=  Plain Title", "Plain Title"},
                      LineCase{R"(title = "Semi;colon inside" ; comment)", "Semi;colon inside"},
                      LineCase{R"(title = "No closing quote)", "No closing quote"},
                      LineCase{"title =", nullptr}, LineCase{R"(title = "")", nullptr},
                      LineCase{R"(ui_title = "x")", nullptr}, LineCase{R"(title_alt = "x")", nullptr},
                      LineCase{R"(; title = "x")", nullptr}, LineCase{"[FLTSIM.0]", nullptr}));

class InstalledTitlesTest : public test::FolderTest {};

TEST_F(InstalledTitlesTest, FindsEveryAircraftCfgAtAnyDepthInAnyEncoding) {
    test::writeFile("Community/a/SimObjects/Airplanes/one/aircraft.cfg",
                    "\xEF\xBB\xBF[FLTSIM.0]\r\ntitle = \"One A\"\r\n[FLTSIM.1]\r\ntitle = \"One B\"\r\n");
    // UTF-16 little endian with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // Enough for ASCII text: each character becomes its own byte followed by a zero, low byte
    // first.
    for (char c : std::string("[FLTSIM.0]\r\nTitle=Two\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    test::writeFile("Community/b/deep/er/AIRCRAFT.CFG", utf16);
    // A good title line in a file of another name, which the scan must pass over.
    test::writeFile("Community/c/other.cfg", "title = \"Not An Aircraft\"\n");
    std::vector<std::string> problems;
    auto titles = gf_scanInstalledTitles("Community", problems);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"One A", "One B", "Two"}));
    EXPECT_TRUE(problems.empty());
}

TEST_F(InstalledTitlesTest, AMissingFolderIsAProblemNotACrash) {
    std::vector<std::string> problems;
    // The scan returns normally; the caller learns of the missing folder from the one entry in the
    // list.
    EXPECT_TRUE(gf_scanInstalledTitles("nowhere", problems).empty());
    EXPECT_EQ(problems.size(), 1u);
}

TEST_F(InstalledTitlesTest, TheSimulatorCreatesOnlyInstalledTitles) {
    test::writeFile("pkgs/x/aircraft.cfg", "[FLTSIM.0]\ntitle = \"Installed Livery\"\n");
    test::writeFile("sim.json", R"({"packages": "pkgs"})");
    // This fixture has no simulator of its own, so the test installs one here and removes it at
    // the end, after closing the client.
    auto sim = simconnect::gf_installSimulator(simconnect::gf_loadScenario(fs::absolute("sim.json")),
                                               std::make_shared<simconnect::ManualSimClock>());
    EXPECT_EQ(sim->installedTitles(), (std::vector<std::string>{"Installed Livery"}));
    simtest::TestClient client;
    ASSERT_EQ(client.open(), S_OK);
    SIMCONNECT_DATA_INITPOSITION position{};
    SimConnect_AICreateNonATCAircraft(client.handle(), "Installed Livery", "A", position,
                                      simtest::kReqCreate);
    SimConnect_AICreateNonATCAircraft(client.handle(), "Other Livery", "B", position, simtest::kReqCreate);
    const auto exceptions = simtest::gf_ofKind(client.dispatch(), SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_EQ(exceptions.size(), 1u);
    // The second create after the open is packet 2, so the exception belongs to the livery that is
    // not installed.
    EXPECT_EQ(exceptions[0].as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, 2u);
    EXPECT_EQ(sim->world().aiObjects().size(), 1u);
    SimConnect_Close(client.handle());
    simconnect::gf_uninstallSimulator();
}

// The real aircraft.cfg files of the shared data: quoted and unquoted titles,
// mixed-case keys, many variations in one file.
TEST_F(InstalledTitlesTest, RealAircraftCfgFiles) {
    const fs::path source = fs::path(ORVL_REALDATA_DIR) / "aircraft_cfg";
    if (!fs::exists(source))
        GTEST_SKIP() << "no real data at " << source;
    const std::vector<std::pair<const char*, std::size_t>> files = {
        {"delta-sim_C17_aircraft.cfg", 23},
        {"asobo_A320_NEO_aircraft.cfg", 4},
        {"minchinweb_g21_fse_msfs2024_preset_aircraft.cfg", 1},
        {"salty-747_livery_aircraft.cfg", 1}};
    for (const auto& [file, count] : files) {
        SCOPED_TRACE(file);
        const fs::path package = fs::path("real") / file;
        // Each file gets its own folder and the name aircraft.cfg, which the scan looks for;
        // scanning that folder alone gives the count for one file.
        fs::create_directories(package);
        fs::copy_file(source / file, package / "aircraft.cfg");
        std::vector<std::string> problems;
        const auto titles = gf_scanInstalledTitles(package, problems);
        EXPECT_EQ(titles.size(), count);
        EXPECT_TRUE(problems.empty());
    }
    std::vector<std::string> problems;
    // The copies from the loop are still there, so this scan goes over the four files together.
    const auto all = gf_scanInstalledTitles("real", problems);
    EXPECT_NE(std::find(all.begin(), all.end(), "C17 RCAF 701"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "Grumman G-21 Goose FSEconomy Tanks"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "Airbus A320 Neo Asobo AirTraffic 02"), all.end());
}

} // namespace
