/*
 * Tests lf_loadSettingsLists, the step that reads parameters.xml at start-up, by the files,
 * settings and log text it leaves behind. Each test first lays out the working folder: a settings
 * file with a chosen PROGRAM_VERSION or none at all, and key files here or in the service
 * application's folder. It then makes the call and looks both at the setting objects in memory and
 * at what saved() finds in the file. The stored version decides the path: no file is a first run,
 * a lower version an update, an equal one a plain start and a higher one a downgrade.
 */
#include "core/folders.h"
#include "core/settings.h"
#include "core/version.h"
#include "platform/ui/ui.h"
#include "shell/settings_lists.h"
#include "support/shell_test.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using test::ShellTest;

class SettingsListsTest : public ShellTest {
protected:
    // A parameters.xml written by an older program: the version, a few
    // settings and keys no version reads any more.
    static void writeParameters(const std::string& version, int maxLive) {
        // Both scan settings are written as false, so a test that later finds them true knows the
        // update switched them on. The file must exist before lf_loadSettingsLists runs, since its
        // absence is what makes a first run.
        test::writeFile(g_parametersPath,
                        fmt::format("<parameters>"
                                    "<parameter name=\"PROGRAM_VERSION\" value=\"{}\"/>"
                                    "<parameter name=\"MAX_LIVE\" value=\"{}\"/>"
                                    "<parameter name=\"SCAN_LIVERIES\" value=\"false\"/>"
                                    "<parameter name=\"SCAN_AIRPORTS\" value=\"false\"/>"
                                    "<parameter name=\"LATERAL_RANGE\" value=\"150\"/>"
                                    "<parameter name=\"AFG_AUTOMATIC\" value=\"true\"/>"
                                    "<parameter name=\"afolder3\" value=\"C:\\x\"/>"
                                    "<parameter name=\"DEFAULT_PARKING_PERCENTAGR\" value=\"30\"/>"
                                    "</parameters>",
                                    version, maxLive));
    }
    static std::string running() { return gf_formatVersion(g_programVersion); }
    // The path is built from the parent of g_dataFolder, so the service application's folder is a
    // sibling of the data folder and not inside it.
    static fs::path serviceAppKey() {
        return g_dataFolder.parent_path() / "InsideSystems" / "RealTraffic.lic";
    }
};

// No parameters.xml is written here, and that alone makes it a first run. The version is expected
// in memory and in the new file, so that the next start compares as the same version.
TEST_F(SettingsListsTest, AFirstRunCopiesTheServiceAppsKeyFile) {
    test::writeFile(serviceAppKey(), R"({"License":"abc"})");
    lf_loadSettingsLists();
    EXPECT_EQ(PROGRAM_VERSION.get(), running());
    EXPECT_EQ(saved("PROGRAM_VERSION"), running());
    EXPECT_EQ(test::readFile("RealTraffic.lic"), R"({"License":"abc"})");
    EXPECT_NE(test::logText().find(fmt::format("copied your \"{}\" to here", serviceAppKey().string())),
              std::string::npos);
}

TEST_F(SettingsListsTest, AFirstRunWithoutAnyKeyFileWritesTheTemplate) {
    lf_loadSettingsLists();
    EXPECT_EQ(test::readFile("RealTraffic.lic"),
              R"({"License":"fill in your license here","Name":"not relevant"})");
    EXPECT_NE(
        test::logText().find(fmt::format("A RealTraffic license file \"{}\" created to fill in your license",
                                         fs::absolute("RealTraffic.lic").string())),
        std::string::npos);
}

struct KeyFileCase {
    const char* name;
    // Three meanings share this pointer, so null has to be tested before the first character is
    // read.
    const char* storedVersion; // nullptr: no parameters.xml (first run); "": the running version
    bool appKey;               // the service application's key file exists
    const char* localKey;      // ./RealTraffic.lic before, nullptr for none
    const char* expected;      // ./RealTraffic.lic after, nullptr for none
};

// The key file in the working folder: copied from the service application's
// only on a first run, the template written only where the migration's step
// for that case says so, and a file that is there never touched.
TEST_F(SettingsListsTest, TheKeyFileStepOfEachKindOfRun) {
    constexpr const char* kApp = R"({"License":"abc"})";
    constexpr const char* kTemplate = R"({"License":"fill in your license here","Name":"not relevant"})";
    // The service application's key counts only in the first row. With the same version or a
    // downgrade it is present but the template is still written, and an update without a local key
    // leaves the folder without one. The "{}" rows hold text that differs from both the key and
    // the template, so an overwrite would show.
    const KeyFileCase cases[] = {
        {"first run, the application's key", nullptr, true, nullptr, kApp},
        {"first run, no key anywhere", nullptr, false, nullptr, kTemplate},
        {"first run, a key here", nullptr, true, "{}", "{}"},
        {"same version, the application's key", "", true, nullptr, kTemplate},
        {"same version, no key anywhere", "", false, nullptr, kTemplate},
        {"same version, a key here", "", false, "{}", "{}"},
        {"downgrade, no key here", "99.0.0", true, nullptr, kTemplate},
        {"update, no key here", "9.4.2", true, nullptr, nullptr},
        {"update, a key here", "9.4.2", false, "{}", "{}"},
    };
    for (const KeyFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so the three files of the previous case have to go first. A
        // settings file left over would turn a first run into a start with the same version.
        fs::remove(g_parametersPath);
        fs::remove("RealTraffic.lic");
        fs::remove(serviceAppKey());
        // The setting object outlives each case and still holds the running version from the last
        // load. A first run has no file to replace that value, so it is emptied by hand.
        PROGRAM_VERSION.store("");
        if (c.storedVersion != nullptr)
            writeParameters(*c.storedVersion == '\0' ? running() : c.storedVersion, 10);
        if (c.appKey)
            test::writeFile(serviceAppKey(), kApp);
        if (c.localKey != nullptr)
            test::writeFile("RealTraffic.lic", c.localKey);
        lf_loadSettingsLists();
        // Null expects that no file exists at all, which an empty file would not satisfy.
        if (c.expected == nullptr) {
            EXPECT_FALSE(fs::exists("RealTraffic.lic"));
        } else {
            EXPECT_EQ(test::readFile("RealTraffic.lic"), c.expected);
        }
        // The key is copied and not moved: the service application must still find its own file
        // unchanged.
        if (c.appKey) {
            EXPECT_EQ(test::readFile(serviceAppKey()), kApp);
        }
    }
}

TEST_F(SettingsListsTest, AnUpdateFromVersionNineRescansAndCleansUp) {
    // 9.4.2 is below 10 and 300 is the old default, so this one file sets off the rescan as well
    // as the Max Live change.
    writeParameters("9.4.2", 300);
    // The folder gets a subfolder and a file, so only a recursive removal can make it disappear.
    fs::create_directories("airports/my_simaddon2024/sub");
    test::writeFile("airports/my_simaddon2024/EGLL.xml", "x");
    test::writeFile("install_new_version.exe", "x");
    test::writeFile("RealTraffic.lic", "{}");
    lf_loadSettingsLists();

    EXPECT_NE(test::logText().find(fmt::format("This is a version update from 9.4.2 -> {}", running())),
              std::string::npos);
    EXPECT_EQ(saved("PROGRAM_VERSION"), running());
    EXPECT_FALSE(fs::exists("airports/my_simaddon2024"));
    EXPECT_FALSE(fs::exists("install_new_version.exe"));
    // One scan setting is checked in memory and the other in the file; both were written as false.
    EXPECT_TRUE(SCAN_LIVERIES.get());
    EXPECT_EQ(saved("SCAN_AIRPORTS"), "true");
    for (const char* key : {"AFG_AUTOMATIC", "afolder3", "DEFAULT_PARKING_PERCENTAGR"})
        EXPECT_FALSE(saved(key)) << key;
    EXPECT_EQ(MAX_LIVE.get(), -1);
    EXPECT_EQ(saved("MAX_LIVE"), "-1");
    EXPECT_NE(
        test::logText().find("Changed the old default Max Live value 300 into the new default value of -1"),
        std::string::npos);
    // An update leaves an existing key file as it is.
    EXPECT_EQ(test::readFile("RealTraffic.lic"), "{}");
    // The range is clamped and derived, not saved.
    EXPECT_EQ(LATERAL_RANGE.get(), 100);
    EXPECT_EQ(g_rangeMetres.load(), 195200);
}

TEST_F(SettingsListsTest, AnUpdateKeepsAMaxLiveThatIsNotTheOldDefault) {
    // Both values sit right at a limit: 10.0.0 is the first version that no longer rescans, and
    // 299 is one below the default that gets replaced.
    writeParameters("10.0.0", 299);
    lf_loadSettingsLists();
    EXPECT_EQ(MAX_LIVE.get(), 299);
    EXPECT_FALSE(SCAN_LIVERIES.get()) << "only versions below 10 rescan";
    // Removing the obsolete keys is not tied to the rescan: it happens for this version too.
    EXPECT_FALSE(saved("AFG_AUTOMATIC"));
}

TEST_F(SettingsListsTest, TheSameVersionOnlyProvidesTheKeyFile) {
    // 300 would become -1 in an update. That it stays, together with the obsolete key, shows that
    // no update step ran.
    writeParameters(running(), 300);
    lf_loadSettingsLists();
    EXPECT_EQ(test::logText().find("This is a version update"), std::string::npos);
    EXPECT_EQ(MAX_LIVE.get(), 300);
    EXPECT_TRUE(saved("AFG_AUTOMATIC"));
    EXPECT_TRUE(fs::exists("RealTraffic.lic"));
}

TEST_F(SettingsListsTest, ANewerVersionIsRecordedBackWithoutUpdateSteps) {
    // 99.0.0 stands for a settings file from a later program. The running version replaces it in
    // the file, while the old default of 300 is left alone.
    writeParameters("99.0.0", 300);
    lf_loadSettingsLists();
    EXPECT_EQ(saved("PROGRAM_VERSION"), running());
    EXPECT_EQ(test::logText().find("This is a version update"), std::string::npos);
    EXPECT_EQ(MAX_LIVE.get(), 300);
}

TEST_F(SettingsListsTest, ShownSettingsReachTheirControls) {
    writeParameters(running(), 120);
    // The opening tag "<parameters>" is 12 characters long, so inserting at 12 puts the two new
    // entries directly behind it, as the first children of the root. The file is read completely
    // before it is written again.
    test::writeFile(g_parametersPath, test::readFile(g_parametersPath)
                                          .insert(12, "<parameter name=\"BLOCK_CALLSIGN\" value=\"KLM1234\"/>"
                                                      "<parameter name=\"WEEK\" value=\"true\"/>"));
    lf_loadSettingsLists();
    EXPECT_EQ(ui::text(MAX_LIVE.controlId), "120");
    EXPECT_EQ(ui::text(BLOCK_CALLSIGN.controlId), "KLM1234");
    EXPECT_TRUE(ui::isChecked(WEEK.controlId));
    // Settings in no list are not read at start-up.
    EXPECT_FALSE(saved("parking_percentage"));
    // Neither MAX_FIT nor MAX_FIT_FL is in the file written above. MAX_FIT is there afterwards
    // because loading a listed setting also records it, while MAX_FIT_FL stays absent.
    EXPECT_FALSE(saved("MAX_FIT_FL"));
    EXPECT_TRUE(saved("MAX_FIT"));
}

} // namespace
