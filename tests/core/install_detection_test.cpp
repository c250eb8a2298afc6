/*
 * Builds imitation installations below the test's own roaming and local folders, selects a
 * simulator through MSFS_2020 and checks which packages folder gf_detectPackagesPath returns. The
 * default Steam packages folder can settle the search; otherwise UserCfg.opt is looked for in one
 * place after another and its InstalledPackagesPath line is used. The log lines are checked as
 * well, since they show which places were tried and in what order. The settings are shared global
 * values, so each test stores the ones it depends on before the call. The last tests cover
 * gf_simInstallSubPath, which joins a stored folder and a sub-folder.
 */
#include "core/install_detection.h"
#include "core/log.h"
#include "core/settings.h"
#include "support/test_folders.h"
#include "support/process_limits.h"
#include "platform/win32/path_text.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class InstallDetectionTest : public test::FolderTest {
protected:
    // The checks read the log text, so the log has to be open before detection runs.
    void SetUp() override { gf_openLog(); }

    // A packages folder with the given sub-folders.
    fs::path makePackages(const fs::path& path, std::initializer_list<const char*> subFolders) {
        fs::create_directories(path);
        for (const char* sub : subFolders)
            fs::create_directories(path / sub);
        return path;
    }
    // Only forms the path; a test that needs the file writes it there.
    fs::path storeUserCfg(const char* package) const {
        return folders.local() / "Packages" / package / "LocalCache" / "UserCfg.opt";
    }
    static bool logHas(const std::string& text) { return test::logText().find(text) != std::string::npos; }
};

TEST_F(InstallDetectionTest, SteamDefaultPackagesWinWithoutUserCfg) {
    MSFS_2020.store(true);
    const fs::path packages = makePackages(folders.roaming() / "Microsoft Flight Simulator" / "Packages",
                                           {"Community", "Official"});
    EXPECT_EQ(gf_detectPackagesPath(), packages);
    EXPECT_TRUE(logHas("Steam packages:" + packages.string()));
    // No line of the UserCfg.opt search may appear: the Steam folder was accepted before that
    // search began.
    EXPECT_FALSE(logHas("MSFS detection"));
}

TEST_F(InstallDetectionTest, StoreInstallationWithMovedPackages) {
    // False selects the 2024 simulator, for which Community and Official2024 together make a valid
    // packages folder.
    MSFS_2020.store(false);
    const fs::path packages = makePackages(folders.root() / "D" / "Packages", {"Community", "Official2024"});
    // The path line is not the first line of the file, and its quotes and \r\n must not end up in
    // the path.
    test::writeFile(storeUserCfg("Microsoft.Limitless_8wekyb3d8bbwe"),
                    "Version 1\r\nInstalledPackagesPath \"" + packages.string() + "\"\r\n");
    EXPECT_EQ(gf_detectPackagesPath(), packages);
    // The option file lies in the first place searched, so no place may be reported as missing.
    EXPECT_FALSE(logHas("MSFS detection, no"));
    EXPECT_TRUE(logHas("UserCfg.opt: InstalledPackagesPath=" + packages.string()));
}

// Each later place is found after the log lines of the places before it.
struct PlaceCase {
    const char* name;
    bool msfs2020;
    bool roaming; // else local
    const char* relative;
    // How many places are logged as missing before this one is found, which pins down the search
    // order.
    int missingLinesBefore;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class UserCfgPlaceTest : public InstallDetectionTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(UserCfgPlaceTest, FindsTheOptionFile) {
    const auto& c = GetParam();
    MSFS_2020.store(c.msfs2020);
    // Holds both Official and Official2024, so the folder is valid for either simulator and only
    // the place of the option file varies.
    const fs::path packages = makePackages(folders.root() / "P", {"Community", "Official", "Official2024"});
    test::writeFile((c.roaming ? folders.roaming() : folders.local()) / c.relative,
                    "InstalledPackagesPath \"" + packages.string() + "\"\n");
    EXPECT_EQ(gf_detectPackagesPath(), packages);
    const std::string log = test::logText();
    int missing = 0;
    // The next search starts one character after the last match; starting at the match itself
    // would find it again without end.
    for (auto at = log.find("MSFS detection, no "); at != std::string::npos;
         at = log.find("MSFS detection, no ", at + 1))
        ++missing;
    EXPECT_EQ(missing, c.missingLinesBefore);
}

// Each case writes a single option file, so the places before it are all missing. Boxed2020, for
// example, comes fourth and leaves three lines.
INSTANTIATE_TEST_SUITE_P(
    Places, UserCfgPlaceTest,
    ::testing::Values(PlaceCase{"Store2020", true, false,
                                "Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe/LocalCache/UserCfg.opt", 0},
                      PlaceCase{"Steam2020", true, true, "Microsoft Flight Simulator/UserCfg.opt", 1},
                      PlaceCase{"Steam2024", false, true, "Microsoft Flight Simulator 2024/UserCfg.opt", 1},
                      PlaceCase{"Dashboard2024", false, false,
                                "Packages/Microsoft.FlightDashboard_8wekyb3d8bbwe/LocalCache/UserCfg.opt", 2},
                      PlaceCase{"Boxed2020", true, false, "MSFSPackages/UserCfg.opt", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallDetectionTest, CommunityWithoutOfficialIsNotAccepted) {
    MSFS_2020.store(true);
    const fs::path steam =
        makePackages(folders.roaming() / "Microsoft Flight Simulator" / "Packages", {"Community"});
    // This folder has Official2024, but the 2020 simulator is selected and needs Official, so it
    // is refused like the Steam folder, which has Community alone.
    const fs::path moved = makePackages(folders.root() / "P", {"Community", "Official2024"});
    test::writeFile(folders.roaming() / "Microsoft Flight Simulator" / "UserCfg.opt",
                    "InstalledPackagesPath \"" + moved.string() + "\"\n");
    EXPECT_EQ(gf_detectPackagesPath(), fs::path());
    // Both candidates appear in the log although neither is accepted, which shows that the search
    // reached them.
    EXPECT_TRUE(logHas("Steam packages:" + steam.string()));
    EXPECT_TRUE(logHas("UserCfg.opt: InstalledPackagesPath=" + moved.string()));
}

// Only the first InstalledPackagesPath line counts, even when it names a
// folder that does not exist and a later one would be valid.
TEST_F(InstallDetectionTest, FirstPathLineDecides) {
    MSFS_2020.store(true);
    const fs::path valid = makePackages(folders.root() / "P", {"Community", "Official"});
    test::writeFile(storeUserCfg("Microsoft.FlightSimulator_8wekyb3d8bbwe"),
                    "InstalledPackagesPath \"" + (folders.root() / "gone").string() +
                        "\"\nInstalledPackagesPath \"" + valid.string() + "\"\n");
    EXPECT_EQ(gf_detectPackagesPath(), fs::path());
    EXPECT_TRUE(logHas("UserCfg.opt: InstalledPackagesPath=???"));
}

TEST_F(InstallDetectionTest, NoInstallationAtAll) {
    MSFS_2020.store(false);
    EXPECT_EQ(gf_detectPackagesPath(), fs::path());
    const std::string log = test::logText();
    for (const char* line :
         {"MSFS detection, no Store:", "MSFS detection, no Steam1:", "MSFS detection, no Steam2:",
          "MSFS detection, no Boxed:", "No UserCfg.opt found?"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The log also names the package folder that was searched for the 2024 simulator.
    EXPECT_NE(log.find("Microsoft.Limitless_8wekyb3d8bbwe"), std::string::npos);
}

// A place that cannot be probed (here a symbolic-link loop, which fails the
// same way for every user) is logged and the next place is tried.
TEST_F(InstallDetectionTest, ProbeErrorMovesOnToTheNextPlace) {
    ORVL_SKIP_ON_WINDOWS("the test makes a symbolic link, which libstdc++ cannot make there");
    MSFS_2020.store(true);
    fs::create_directories(folders.local());
    // The target is relative to the link's own folder, so the link points to itself. Any path
    // through local/Packages then fails with an error instead of being reported as not found.
    fs::create_directory_symlink("Packages", folders.local() / "Packages");
    const fs::path packages = makePackages(folders.root() / "P", {"Community", "Official"});
    // This place is not below the looping link, so it can still be reached after the failed probe.
    test::writeFile(folders.local() / "MSFSPackages" / "UserCfg.opt",
                    "InstalledPackagesPath \"" + packages.string() + "\"\n");
    EXPECT_EQ(gf_detectPackagesPath(), packages);
    EXPECT_TRUE(logHas("MSFS detection, cannot probe"));
}

TEST_F(InstallDetectionTest, SubPathOfTheSelectedSimulator) {
    MSFS_2020.store(true);
    // Without a stored folder the result is empty, not the relative path "Community", which would
    // point into the working folder.
    EXPECT_EQ(gf_simInstallSubPath("Community"), fs::path()) << "no stored folder yet";
    // Both folders are stored, so the result shows which one the switch selects.
    MSFS_INSTALL_PATH.store("/sim2020");
    MSFS_2024_INSTALL_PATH.store("/sim2024");
    EXPECT_EQ(gf_simInstallSubPath("Community"), fs::path("/sim2020/Community"));
    // The switch is read on each call, so the change takes effect at once.
    MSFS_2020.store(false);
    EXPECT_EQ(gf_simInstallSubPath("Official2024"), fs::path("/sim2024/Official2024"));
}

// The stored folder is UTF-8 text; its letters beyond ASCII stay what they
// are in the path (on Windows a plain conversion takes the text in the ANSI
// code page).
TEST_F(InstallDetectionTest, SubPathOfAFolderWithLettersBeyondAscii) {
    MSFS_2020.store(true);
    // The u8 literal makes the path from UTF-8 whatever the system's code page is, which gives a
    // reliable value to compare with.
    const fs::path stored = folders.root() / u8"J\u00fcrgen \u0141\u00f3d\u017a" / "Packages";
    MSFS_INSTALL_PATH.store(win32::textFromPath(stored));
    EXPECT_EQ(gf_simInstallSubPath("Community"), stored / "Community");
}

} // namespace
