// The reader on real compiled scenery: a 2020-simulator airport (EGTK,
// Oxford Kidlington), an object file without airports, and two files of the
// older simulator family whose airport records have another id.
#include "airport_data/bgl_reader.h"
#include "core/numeric.h"
#include "support/bgl_test_sink.h"
#include "support/test_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using ::testing::IsEmpty;

namespace {

class BglRealDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(m_folder))
            GTEST_SKIP() << m_folder << " is not there";
    }
    fs::path file(const char* name) const { return m_folder / name; }

private:
    fs::path m_folder = fs::path(ORVL_REALDATA_DIR) / "bgl";
};

TEST_F(BglRealDataTest, OxfordKidlington) {
    const fs::path path = file("egtk/polygon.bgl");
    EXPECT_TRUE(lf_hasAirportSection(path));
    test::BglTestSink sink;
    ASSERT_TRUE(gf_readBglFile(path, sink));
    EXPECT_THAT(sink.lines, IsEmpty());
    ASSERT_EQ(sink.airports.size(), 1u);
    const BglAirport& airport = sink.airports[0];
    EXPECT_EQ(airport.icao, "EGTK");
    EXPECT_EQ(airport.altitude, 242); // 73.833 m
    EXPECT_EQ(airport.helipadCount, 0);
    // 89 parking entries, of which 8 vehicle places and one fuel place.
    ASSERT_EQ(airport.stands.size(), 80u);
    std::set<std::string> names;
    for (const BglStand& stand : airport.stands) {
        names.insert(stand.name);
        EXPECT_NEAR(stand.latitude, 51.833, 0.003) << stand.name;
        EXPECT_NEAR(stand.longitude, -1.315, 0.003) << stand.name;
        EXPECT_GE(stand.radius, 6.0) << stand.name;
        EXPECT_LE(stand.radius, 32.0) << stand.name;
        EXPECT_GT(stand.heading, 0.0) << stand.name;
        EXPECT_LE(stand.heading, 2 * 3.14159266) << stand.name;
        // A general-aviation field: small, medium and large GA ramps only.
        EXPECT_TRUE(stand.ramp) << stand.name;
        EXPECT_FALSE(stand.cargo) << stand.name;
        EXPECT_FALSE(stand.heli) << stand.name;
    }
    EXPECT_EQ(names.size(), 80u);
    // The first entry: name code 6, number 2, 12 m, heading 91.7 degrees.
    EXPECT_EQ(airport.stands[0].name, "sp2");
    EXPECT_DOUBLE_EQ(airport.stands[0].radius, 12.0);
    EXPECT_NEAR(airport.stands[0].heading * g_degreesPerRadian, 91.7, 0.05);
    EXPECT_NEAR(airport.stands[0].latitude, 51.830597, 1e-6);
    EXPECT_NEAR(airport.stands[0].longitude, -1.314635, 1e-6);
}

TEST_F(BglRealDataTest, ObjectFileHasNoAirportSection) {
    const fs::path path = file("egtk/AIRPORT.BGL");
    EXPECT_FALSE(lf_hasAirportSection(path));
    test::BglTestSink sink;
    EXPECT_TRUE(gf_readBglFile(path, sink));
    EXPECT_THAT(sink.begun, IsEmpty());
}

TEST_F(BglRealDataTest, OlderSimulatorAirportRecordsAreNotRead) {
    for (const char* name : {"p3d_ktst/KTST_TestAirport_v5.BGL", "p3d_ktst/KTST_TestAirport_v6.bgl"}) {
        const fs::path path = file(name);
        EXPECT_TRUE(lf_hasAirportSection(path)) << name;
        test::BglTestSink sink;
        EXPECT_TRUE(gf_readBglFile(path, sink)) << name;
        EXPECT_THAT(sink.begun, IsEmpty()) << name;
        EXPECT_THAT(sink.lines, IsEmpty()) << name;
    }
}

// Every cut of the real airport file ends in its data or a range error.
TEST_F(BglRealDataTest, EveryTruncationOfOxfordKidlington) {
    const std::string text = test::readFile(file("egtk/polygon.bgl"));
    const std::vector<std::uint8_t> whole(text.begin(), text.end());
    for (std::size_t length = 0; length <= whole.size(); length += length < 400 ? 1 : 37) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        cut.shrink_to_fit();
        test::BglTestSink sink;
        try {
            gf_readBglAirports(cut, "polygon.bgl", sink);
        } catch (const BglRangeError&) {
        }
        EXPECT_LE(sink.airports.size(), 1u);
    }
}

} // namespace
