/*
 * Takes the window position through its round trip: gf_readWindowPosition loads it from the
 * parameters file into the settings, and gf_saveWindowPosition writes the position of the open
 * window back. Both judge the two coordinates separately against limits, so one can be rejected
 * while the other is kept.
 */
#include "core/folders.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/ui/ui.h"
#include "shell/window_position.h"
#include "support/headless_window.h"
#include "support/test_folders.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

class WindowPositionTest : public test::FolderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gf_createDataFolder());
        gf_openLog();
    }
    void TearDown() override {
        // The window goes before the base class tears its folders down.
        ui::destroyMainWindow();
        test::FolderTest::TearDown();
    }
    // Replaces the whole file, so these two parameters are its only content.
    static void writePosition(int x, int y) {
        test::writeFile(g_parametersPath,
                        fmt::format("<parameters><parameter name=\"MAIN_WINDOW_X\" value=\"{}\"/>"
                                    "<parameter name=\"MAIN_WINDOW_Y\" value=\"{}\"/></parameters>",
                                    x, y));
    }
    // A missing entry yields -99999, which matches no position used here and so cannot pass for a
    // stored one.
    static int stored(const char* key) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file(g_parametersPath.c_str()));
        return document.select_node(fmt::format("/parameters/parameter[@name='{}']", key).c_str())
            .node()
            .attribute("value")
            .as_int(-99999);
    }
    static void openWindowAt(ui::Point position) { ASSERT_TRUE(test::openHeadlessWindow({}, position)); }
};

TEST_F(WindowPositionTest, ACoordinateAtALimitIsReplacedByItsDefaultWhenRead) {
    // 30000 is already at the limit and gives way to 400; 29999 is just inside and stays. The
    // replacement is written to the file at once.
    writePosition(30000, 29999);
    gf_readWindowPosition();
    EXPECT_EQ(MAIN_WINDOW_X.get(), 400);
    EXPECT_EQ(MAIN_WINDOW_Y.get(), 29999);
    EXPECT_EQ(stored("MAIN_WINDOW_X"), 400);
}

TEST_F(WindowPositionTest, WithoutAFileTheDefaultsStay) {
    gf_readWindowPosition();
    EXPECT_EQ(MAIN_WINDOW_X.get(), 400);
    EXPECT_EQ(MAIN_WINDOW_Y.get(), 20);
    // Reading must not create the file.
    EXPECT_FALSE(std::filesystem::exists(g_parametersPath));
}

TEST_F(WindowPositionTest, AMovedWindowSavesItsPosition) {
    writePosition(400, 20);
    gf_readWindowPosition();
    openWindowAt({400, 20});
    ui::moveWindow({120, 35});
    gf_saveWindowPosition();
    EXPECT_EQ(stored("MAIN_WINDOW_X"), 120);
    EXPECT_EQ(stored("MAIN_WINDOW_Y"), 35);
}

TEST_F(WindowPositionTest, AWindowBeyondALimitKeepsThePositionSavedBefore) {
    writePosition(250, 20);
    gf_readWindowPosition();
    openWindowAt({250, 20});
    // Windows parks minimised windows at -32000. That x is refused and 250 survives, while y = 60
    // is valid and is saved.
    ui::moveWindow({-32000, 60});
    gf_saveWindowPosition();
    EXPECT_EQ(MAIN_WINDOW_X.get(), 250);
    EXPECT_EQ(stored("MAIN_WINDOW_X"), 250);
    EXPECT_EQ(stored("MAIN_WINDOW_Y"), 60);
}

} // namespace
