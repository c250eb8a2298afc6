// Every writer of the program on a disk that takes no more bytes: the user
// is told (standard error and the message line, the writer's own text with
// the file and the system's reason after it), the process is marked for its
// exit code, and no file is torn, emptied or left behind: every file of the
// program's folders is as it was before.
//
// The disk fails three ways: an injected fault, a real refusal of the
// kernel that a non-root test can have (a file-size limit of 0 bytes, EFBIG),
// and a full tmpfs where this machine lets the test mount one.
#include "airport_data/airport_file.h"
#include "airport_data/airport_folders.h"
#include "core/downloader.h"
#include "core/folders.h"
#include "core/output_file.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/updates.h"
#include "core/write_failure.h"
#include "liveries/liveries_scanned.h"
#include "liveries/livery_data.h"
#include "liveries/scan_lists.h"
#include "shell/settings_lists.h"
#include "support/download_server.h"
#include "support/file_size_limit.h"
#include "support/message_text.h"
#include "support/small_disk.h"
#include "support/stderr_pipe.h"
#include "support/test_folders.h"
#include "support/zip_maker.h"
#include "traffic/lifecycle/flight_plans.h"
#include "traffic/lifecycle/object_ids.h"
#include "traffic/parking/park_airport.h"
#include "traffic/parking/park_airport_choice.h"
#include "traffic/parking/park_airports.h"
#include "traffic/traffic.h"
#include "traffic_client/service_key.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// The kind picks the mechanism in beginFailure and decides in SetUp whether this machine can run
// the case at all.
enum class Failure { injected, fileSizeLimit, fullTmpfs };

struct DiskFailure {
    const char* name;
    Failure kind;
    // The system's own text for the error the writer meets. The test expects it as the last words
    // of the message line and somewhere on standard error, so it has to match the errno's text
    // exactly.
    const char* reason;
};

// The injected fault and the full tmpfs both end in ENOSPC and share one text; the size limit ends
// in EFBIG and has another.
const DiskFailure kFailures[] = {
    {"Injected", Failure::injected, "No space left on device"},
    {"FileSizeLimit", Failure::fileSizeLimit, "File too large"},
    {"FullTmpfs", Failure::fullTmpfs, "No space left on device"},
};

// Declared ahead because each depends on the other: Writer's functions take the fixture, and the
// fixture's parameter type contains a Writer.
class FullDiskTest;

// googletest finds this overload by the argument's type and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const DiskFailure& failure, std::ostream* out) {
    *out << failure.name;
}

// One writer: what it needs before (an old file where it writes, what the
// download server serves), the program's own call (true when the writer
// answered that it failed, or gives no answer), and what the user is told
// (empty: the writer leaves telling to its caller).
struct Writer {
    const char* name;
    // Runs while the disk still takes bytes and before the first snapshot, so the files it makes
    // belong to the state that must survive.
    std::function<void(FullDiskTest&)> prepare;
    // Runs between beginFailure and endFailure. A row whose call gives no answer returns true
    // through the comma operator; for it the result rests on the files and the text told.
    std::function<bool(FullDiskTest&)> write;
    // A function and not a string: it runs after the write, so it names the paths as they stand in
    // the running test and not as they stood when the table was built.
    std::function<std::string()> told;
};

// Runs one writer against one kind of failure. The base owns the folders, this class adds a
// download server inside them and switches the failure on and off around the writer's call.
class FullDiskTest : public test::FolderTest,
                     public ::testing::WithParamInterface<std::tuple<Writer, DiskFailure>> {
protected:
    // A skip here keeps the test body from running, but TearDown still runs, so it must cope with
    // a disk that was not mounted.
    void SetUp() override {
        if (failure().kind == Failure::fileSizeLimit && !test::canLimitFileSize())
            GTEST_SKIP() << "no per-process file size limit here; the injected fault stands in for it";
        if (failure().kind == Failure::fullTmpfs)
            mountTmpfs();
    }

    // The failure ends first, so that the cleaning up after it can write again. The globals that
    // the rows fill are emptied next, because they outlive the fixture and would reach the next
    // row.
    void TearDown() override {
        endFailure();
        gf_setParkAirportPlace({});
        g_apfSummary = {};
        g_parkAirports.clear();
        g_liveAircraft.clear();
        g_liveries.clear();
        g_planFolder.clear();
        if (m_mounted) {
            // A file system that holds the process's current folder is busy and cannot be
            // unmounted, so the process steps out to the parent folder first.
            fs::current_path(folders.root().parent_path());
            test::unmountSmallDisk(folders.root());
        }
        FolderTest::TearDown();
    }

    const Writer& writer() const { return std::get<0>(GetParam()); }
    const DiskFailure& failure() const { return std::get<1>(GetParam()); }

    // The program's folders on a small file system of their own.
    void mountTmpfs() {
        // The size is 2 * 1024 * 1024 = 2097152 bytes: room for the files of prepare, the largest
        // content being 100000 bytes, yet full after at most 512 filler blocks of 4096.
        const std::string problem = test::mountSmallDisk(folders.root(), 2 * 1024 * 1024);
        // A text that is not empty tells why the mount failed. The skip returns from here, so
        // m_mounted stays false and TearDown unmounts nothing.
        if (!problem.empty())
            GTEST_SKIP() << problem << "; the injected fault and the file-size limit stand in for it";
        m_mounted = true;
        // The new file system hides whatever the root folder held before, the server's folder
        // among it, so the folders are made again on top.
        for (const fs::path& folder : {folders.work(), folders.roaming(), folders.local(), server().folder()})
            fs::create_directories(folder);
        // Until this call the current folder is still the one beneath the mount, and relative
        // names such as "notes.bin" would land on the ordinary disk.
        fs::current_path(folders.work());
    }

    void beginFailure() {
        switch (failure().kind) {
        case Failure::injected:
            gf_injectWriteFault(ENOSPC, 0);
            break;
        case Failure::fileSizeLimit:
            // The limit counts for the whole process, so no other file of the test can grow either
            // until endFailure lifts it.
            test::limitFileSize(0);
            break;
        case Failure::fullTmpfs: {
            // The filler stays in the root folder after the stream closes, which keeps the disk
            // full until the unmount. files() leaves it out by its name.
            std::ofstream filler(folders.root() / "filler", std::ios::binary);
            const std::string block(4096, 'f');
            // The stream turns false at the first write that the full disk refuses, and that ends
            // the loop.
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                ;
            break;
        }
        }
    }

    // Called by the test right after the write and once more by TearDown, which covers a test that
    // ended early. A full tmpfs stays full: the checks after this only read from it.
    void endFailure() {
        gf_clearWriteFault();
        if (failure().kind == Failure::fileSizeLimit)
            test::unlimitFileSize();
    }

    // Every file of the program's folders (the filler of a full tmpfs aside)
    // with its bytes.
    std::map<std::string, std::string> files() const {
        // Comparing two of these maps finds a changed file, a missing one and an added one, such
        // as a temporary file left behind. Folders are not in the map, so a new empty folder makes
        // no difference.
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folders.root()))
            if (entry.is_regular_file() && entry.path().filename() != "filler")
                found[entry.path().string()] = test::readFile(entry.path());
        return found;
    }

public:
    // Public because the lambdas of the writer table, which are not members, put their files on
    // the server.
    test::DownloadServer& server() { return m_server; }

private:
    // Built after the base class, so the folders already exist when the server is given its own.
    test::DownloadServer m_server{folders.root() / "server"};
    bool m_mounted = false;
};

void PrintTo(const Writer& writer, std::ostream* out) {
    *out << writer.name;
}

TEST_P(FullDiskTest, TheUserIsToldAndNothingIsTorn) {
    // The order matters: prepare, snapshot, failure, write, end of failure, and only then the
    // checks.
    writer().prepare(*this);
    const auto before = files();
    // Nothing may be printed while files cannot grow: the test's own output
    // may be a file.
    std::string said;
    bool failed = false;
    {
        // A pipe is no regular file, so the size limit does not stop the writer's message from
        // getting through.
        test::StderrPipe stderrPipe;
        beginFailure();
        failed = writer().write(*this);
        endFailure();
        said = stderrPipe.take();
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(files(), before);
    const std::string told = writer().told();
    // For a writer that leaves telling to its caller the test ends with the answer and the files;
    // neither the texts nor the failure mark are checked.
    if (told.empty())
        return;
    const std::string reason = failure().reason;
    const std::string error = test::errorText();
    EXPECT_NE(error.find(told), std::string::npos) << error;
    // The reason closes the message in brackets, as in "...: No space left on device)". Standard
    // error is searched for it without fixing its place, since more output may follow there.
    EXPECT_TRUE(error.ends_with(": " + reason + ")")) << error;
    EXPECT_NE(said.find(told), std::string::npos) << said;
    EXPECT_NE(said.find(reason), std::string::npos) << said;
    // The finish turns this mark into the exit code: 2 when no error stands on the message line, 3
    // after a system error.
    EXPECT_TRUE(g_writeFailed.load());
}

std::string lf_quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// LATERAL_RANGE is there with 40 and AUTO_RANGE is not, so each settings row has a change to
// write: 40 becomes 33, the entry is removed, or the missing one is added.
const char* const kOldSettings = "<?xml version=\"1.0\"?>\n<parameters>\n"
                                 "\t<parameter name=\"LATERAL_RANGE\" value=\"40\" />\n</parameters>\n";

void lf_oldSettings(FullDiskTest&) {
    test::writeFile(g_parametersPath, kOldSettings);
}

// Built afresh for the write and for the expected text of the flight plan row, so both speak of
// the same aircraft.
LiveAircraft lf_aircraftInSim() {
    LiveAircraft aircraft;
    aircraft.callsign = "KLM1234";
    aircraft.airline = "KLM";
    aircraft.type = "B738";
    aircraft.origin = "EHAM";
    aircraft.destination = "LEBL";
    aircraft.objectId = 77;
    aircraft.state = AI_IN_SIM;
    return aircraft;
}

// Rows with an old file show that a failed write keeps its bytes; rows without one show that no
// partial file stays.
const Writer kWriters[] = {
    {"ServiceKeyTemplate", [](FullDiskTest&) {},
     [](FullDiskTest&) { return gf_writeServiceKeyTemplate(), true; },
     [] { return "could not write " + lf_quoted(gf_localServiceKeyPath()); }},
    {"ServiceKeyCopy",
     [](FullDiskTest&) { test::writeFile(gf_appServiceKeyPath(), "{\"License\":\"KEY-1\",\"Name\":\"x\"}"); },
     [](FullDiskTest&) { return lf_migrateVersion(), true; },
     [] { return "could not copy your " + lf_quoted(gf_appServiceKeyPath()) + " to here"; }},
    {"SettingSave", lf_oldSettings, [](FullDiskTest&) { return gf_setIntParameter(LATERAL_RANGE, 33), true; },
     [] { return std::string("saving xml did not work?"); }},
    {"SettingRemoval", lf_oldSettings, [](FullDiskTest&) { return gf_removeParameter(LATERAL_RANGE), true; },
     [] { return std::string("saving xml did not work?"); }},
    {"SettingsLoad", lf_oldSettings,
     [](FullDiskTest&) {
         // AUTO_RANGE is missing from the file: the load adds it and saves.
         IntParameter* ints[] = {&LATERAL_RANGE};
         BoolParameter* bools[] = {&AUTO_RANGE};
         gf_loadParameters(bools, {}, ints, {}, {}, {});
         return true;
     },
     [] { return "could not save to " + lf_quoted(g_parametersPath); }},
    {"LiveriesScanned",
     [](FullDiskTest&) {
         test::writeFile(g_liveriesScannedPath, "the scan before");
         g_liveries = {LiveryData()};
         g_liveries.front().airline = "KLM";
         g_liveries.front().type = "B738";
         g_liveries.front().title = "Demo B738 KLM";
     },
     [](FullDiskTest&) { return lf_writeLiveriesScanned(), true; },
     [] { return "could not save to " + lf_quoted(g_liveriesScannedPath); }},
    {"ScanProblemList",
     [](FullDiskTest&) { test::writeFile(g_invalidAirlineCodesPath, "the list before\r\n"); },
     [](FullDiskTest&) {
         return !gf_writeListLines({"XYZ", "ZZX"}, g_invalidAirlineCodesPath);
     },
     [] { return std::string("could not write ") + fs::absolute(g_invalidAirlineCodesPath).string(); }},
    {"LearnedStandFile",
     [](FullDiskTest&) {
         // The publisher "stock" and the code "EHAM" make up the path stock/EHAM.xml, the same one
         // where the old file is put and which the message must name.
         gf_setParkAirportPlace({"EHAM", "AMS", 52.31, 4.76});
         g_apfSummary.name = "Amsterdam Schiphol";
         g_apfSummary.publisher = "stock";
         test::writeFile(gf_learnedFolder() / "stock" / "EHAM.xml", "learned before");
     },
     [](FullDiskTest&) { return gf_saveLearnedUpdates(), true; },
     [] { return "saving " + lf_quoted(gf_learnedFolder() / "stock" / "EHAM.xml") + " did not succeed"; }},
    {"GeneratedStandFile", [](FullDiskTest&) { fs::create_directories(gf_myThirdpartyFolder()); },
     [](FullDiskTest&) {
         // Nothing stands at this path before, so a file that was begun and not taken away again
         // would show up as an added one.
         AirportRecord record;
         record.ICAO = "EHAM";
         record.airport_name = "Amsterdam Schiphol";
         record.publisher = "unknown";
         return !gf_saveAirportFile(record, gf_myThirdpartyFolder() / "EHAM.xml", false,
                                    WriteMode::createInPlace);
     },
     [] { return std::string(); }},
    {"Download",
     [](FullDiskTest& t) {
         t.server().put("release/notes.bin", std::string(100000, 'n'));
         test::writeFile("notes.bin", "the download before");
     },
     [](FullDiskTest& t) {
         CurlHandle handle = gf_newTransferHandle();
         return !gf_downloadFile(handle.get(), t.server().baseUrl() + "release/notes.bin", "notes.bin", true);
     },
     [] { return std::string("downloading \"notes.bin\" failed"); }},
    {"DataBase",
     [](FullDiskTest& t) {
         // The message names the archive that is fetched, dbase.zip, and not temp2.xml, the file
         // wanted from it.
         t.server().put("dbase.zip", test::zipBytes({{"temp2.xml", std::string(50000, 'd')}}));
         fs::create_directories(g_inputFolder);
     },
     [](FullDiskTest&) { return !gf_downloadDataBase(g_inputFolder / "temp2.xml"); },
     [] { return std::string("downloading \"dbase.zip\" failed"); }},
    {"ProgramInstaller",
     [](FullDiskTest& t) {
         // The name carries the version asked for below: Version{10, 8, 0} becomes v10.8.0. With
         // another name the download would fail for want of the file and not for want of space.
         t.server().put("release/setup_ORVL_d_v10.8.0.zip",
                        test::zipBytes({{"setup.exe", std::string(50000, 'i')}}));
         test::writeFile(g_installerPath, "the installer before");
     },
     [](FullDiskTest&) {
         return !gf_downloadInstaller(Version{10, 8, 0});
     },
     [] { return std::string("downloading \"setup_ORVL_d_v10.8.0.zip\" failed"); }},
    {"MyParkAirports",
     [](FullDiskTest&) {
         // The file does not hold EDDM, so the reserved stand B22 gives the save something new to
         // write.
         test::writeFile(g_myParkAirportsPath, "EHAM,G3\r\nLSZH\r\n");
         g_parkAirports = {ParkAirport{"EDDM", "B22"}};
     },
     [](FullDiskTest&) { return gf_saveReservedStand(), true; },
     [] { return "could not write " + g_myParkAirportsPath.string(); }},
    {"FlightPlan",
     [](FullDiskTest&) {
         MSFS_2020.store(false);
         // The folder is made while the disk still works, so the failure meets the plan's own file
         // and not the folder.
         ASSERT_TRUE(gf_createFlightPlanFolder());
     },
     [](FullDiskTest&) {
         // A local copy is enough: the answer is read from the flag that the call leaves on this
         // aircraft.
         LiveAircraft aircraft = lf_aircraftInSim();
         lf_sendFlightPlan(aircraft);
         return !aircraft.flightPlanWritten;
     },
     [] { return gf_aircraftShortText(lf_aircraftInSim()) + " creating a flight plan failed !"; }},
    {"Callsign2ObjectId",
     [](FullDiskTest&) {
         test::writeFile(g_callsignListFile, "the list before\r\n");
         g_liveAircraft = {lf_aircraftInSim()};
     },
     [](FullDiskTest&) { return gf_writeCallsign2ObjectId(), true; },
     [] { return std::string("could not write ") + g_callsignListFile; }},
};

// Each of the 15 writers meets each of the 3 failures, which makes 45 tests.
INSTANTIATE_TEST_SUITE_P(Writers, FullDiskTest,
                         ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(kFailures)),
                         [](const auto& info) {
                             // The two names are joined, as in "SettingSaveFileSizeLimit".
                             // googletest wants unique names of letters, digits and underscores
                             // here.
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

} // namespace
