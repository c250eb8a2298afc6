/*
 * Saves airport records as XML and reads them back, comparing both the text and the values. The
 * last argument of gf_saveAirportFile picks the form: false gives a generated file with complete
 * stands and no options, true a learned file with options and, for most stands, just the changes.
 * With g_apfHandmade set, the learned form holds complete stands as well. Besides the record, the
 * results depend on the globals g_apfHandmade, MAX_LIVE, g_registrations and g_stands, so a test
 * sets these before it saves or reads.
 */
#include "airport_data/airport_file.h"

#include "airport_data/park_airport_load.h"
#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/settings.h"
#include "support/airport_test.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <numbers>

namespace fs = std::filesystem;

namespace {

using AirportFileTest = test::AirportDataTest;

// Builds an option that a learned save will write: number must not be 0, as that marks a removed
// option. Each entry of hours sets the bit of that index, so {14, 15, 16} is saved as
// hh="14,15,16".
StandOption lf_option(std::string reg, std::string airline, std::string type, std::uint32_t day,
                      std::initializer_list<int> hours) {
    StandOption option;
    option.registration = std::move(reg);
    option.airline = std::move(airline);
    option.type = std::move(type);
    option.day = day;
    option.number = 1;
    option.open = 1;
    for (const int h : hours)
        option.hours.set(static_cast<std::size_t>(h));
    return option;
}

// The constructor takes the radius in metres, but the radius field holds nautical miles: 30.0 is
// stored as 30 / 1852. The heading is in radians, so pi is saved as 180.0.
Stand lf_stand(const std::string& id, double radiusMetres = 30.0) {
    return Stand(id, StandOptions{}, StandPosition{52.308, 4.764, std::numbers::pi}, radiusMetres, false,
                 true, false);
}

// The negative altitude lets the tests see that the sign survives saving and reading.
AirportRecord lf_record() {
    AirportRecord record;
    record.ICAO = "EHAM";
    record.airport_name = "Schiphol";
    record.publisher = "stock";
    record.altitude = -11;
    return record;
}

// A failed load is reported but does not stop the test; the caller then goes on with whatever the
// document holds.
pugi::xml_document lf_load(const fs::path& path) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(path.c_str())) << path;
    return document;
}

std::vector<Stand> lf_readStands(const fs::path& path) {
    std::vector<Stand> stands;
    // The form with two arguments fills the given vector; the form with one argument, used further
    // down, appends to g_stands.
    lf_readParkpositions(lf_load(path), stands);
    return stands;
}

// Values are compared exactly, not within a tolerance, so a value that drifts on its way through
// the text is noticed. The function returns void because the ASSERT macros need that; a failed one
// leaves this function but not the calling test.
void lf_expectSameStands(const std::vector<Stand>& a, const std::vector<Stand>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Stand& x = a[i];
        const Stand& y = b[i];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.latitude, y.latitude) << x.id;
        EXPECT_EQ(x.longitude, y.longitude) << x.id;
        EXPECT_EQ(x.heading, y.heading) << x.id;
        EXPECT_EQ(x.radius, y.radius) << x.id;
        EXPECT_EQ(x.cargo, y.cargo) << x.id;
        EXPECT_EQ(x.ramp, y.ramp) << x.id;
        EXPECT_EQ(x.heli, y.heli) << x.id;
        EXPECT_EQ(x.manual, y.manual) << x.id;
        EXPECT_EQ(x.radiusChange, y.radiusChange) << x.id;
        EXPECT_EQ(x.cargoChange, y.cargoChange) << x.id;
        // Must stop here on a difference, since the loop below indexes both lists with the same j.
        ASSERT_EQ(x.options.size(), y.options.size()) << x.id;
        for (std::size_t j = 0; j < x.options.size(); ++j) {
            const StandOption& p = x.options[j];
            const StandOption& q = y.options[j];
            EXPECT_EQ(p.airline, q.airline);
            EXPECT_EQ(p.type, q.type);
            EXPECT_EQ(p.registration, q.registration);
            EXPECT_EQ(p.callsign, q.callsign);
            EXPECT_EQ(p.callsign2, q.callsign2);
            EXPECT_EQ(p.hours, q.hours);
            EXPECT_EQ(p.number, q.number);
            EXPECT_EQ(p.day, q.day);
            EXPECT_EQ(p.open, q.open);
            EXPECT_EQ(p.soft, q.soft);
        }
    }
}

// Reads a fixture, saves it, reads the saved file, saves again: the records
// read match and the two saved files are identical.
void lf_roundTrip(const fs::path& fixture, bool withParameters) {
    const pugi::xml_document original = lf_load(fixture);
    // The parameters are copied over by hand because lf_readParkpositions delivers just the
    // stands. A missing factor becomes -1, a missing altitude 0.
    AirportRecord record = lf_record();
    record.publisher = lf_readParameterText(original, "publisher").value_or("");
    record.altitude = lf_readParameterInt(original, "altitude").value_or(0);
    record.Qf_real = lf_readParameterInt(original, "Qf_real").value_or(-1);
    record.Qf_soft = lf_readParameterInt(original, "Qf_soft").value_or(-1);
    lf_readParkpositions(original, record.stands);
    // Without this check a fixture that yields no stands would pass, as two empty lists are equal.
    ASSERT_FALSE(record.stands.empty());

    ASSERT_TRUE(gf_saveAirportFile(record, "first.xml", withParameters));
    const std::vector<Stand> again = lf_readStands("first.xml");
    lf_expectSameStands(record.stands, again);

    // Everything but the stands is copied from the first record, so a difference between the two
    // files can only stem from stands that changed by being saved and read.
    AirportRecord second = record;
    second.stands = again;
    ASSERT_TRUE(gf_saveAirportFile(second, "second.xml", withParameters));
    EXPECT_EQ(test::readFile("first.xml"), test::readFile("second.xml"));
}

TEST_F(AirportFileTest, GeneratedFileRoundTrip) {
    lf_roundTrip(test::airportFixture("generated_EHAM.xml"), false);
}

TEST_F(AirportFileTest, HandmadeFileRoundTrip) {
    // Must be set before saving, as it makes the learned form write complete stands.
    g_apfHandmade.store(true);
    // The reader prefers these facts to those in the file for a registration it knows, so the
    // entry fixes what an option with PH-BXA reads as.
    g_registrations["PH-BXA"] = RegcodeRecord{"KLM", "B738", "", false};
    lf_roundTrip(test::airportFixture("handmade_EHAM.xml"), true);
}

TEST_F(AirportFileTest, GeneratedFileHoldsAltitudeAndFullSetsWithoutOptions) {
    AirportRecord record = lf_record();
    record.stands.push_back(lf_stand("B12"));
    // Given an option on purpose: the missing "<opt" below then shows that the generated form
    // drops options, not that there were none.
    record.stands.back().options.push_back(lf_option("", "KLM", "B738", 1, {3}));
    record.stands.push_back(Stand("H1", {}, StandPosition{52.3, 4.7, 0.0}, 20.0, true, false, true));
    ASSERT_TRUE(gf_saveAirportFile(record, "gen.xml", false));
    const std::string text = test::readFile("gen.xml");
    EXPECT_NE(text.find("<parameter name=\"altitude\" value=\"-11\""), std::string::npos);
    // The value is the number of stands in the record, here B12 and H1.
    EXPECT_NE(text.find("<parameter name=\"num_parkpos\" value=\"2\""), std::string::npos);
    EXPECT_EQ(text.find("handmade"), std::string::npos);
    EXPECT_EQ(text.find("Qf_"), std::string::npos);
    // LATERAL_RANGE is a setting that the learned form writes.
    EXPECT_EQ(text.find("LATERAL_RANGE"), std::string::npos);
    EXPECT_EQ(text.find("<opt"), std::string::npos);
    // A heading of pi radians is 180 degrees, 30 m stay 30 m; a helipad has no cargo flag.
    EXPECT_NE(text.find("<parkpos id=\"B12\" latitude=\"52.308000\" longitude=\"4.764000\" heading=\"180.0\" "
                        "radius=\"30.0\" cargo=\"false\" ramp=\"true\" />"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<parkpos id=\"H1\" latitude=\"52.300000\" longitude=\"4.700000\" heading=\"0.0\" "
                        "radius=\"20.0\" heli=\"true\" ramp=\"false\" />"),
              std::string::npos)
        << text;
    // meta comes first, then parameters, then parkpositions.
    EXPECT_LT(text.find("<meta>"), text.find("<parameters>"));
    // Compares the positions of the first matches, so a smaller position means earlier in the
    // file.
    EXPECT_LT(text.find("<parameters>"), text.find("<parkpositions>"));
}

// The handmade mark of the park airport's file belongs to its learned file
// alone: a scan that generates files while it is set writes none of it.
TEST_F(AirportFileTest, AGeneratedFileIsNeverHandmade) {
    g_apfHandmade.store(true);
    AirportRecord record = lf_record();
    // Real factors are set so that their absence from the file is due to the form and not to
    // missing values.
    record.Qf_real = 50;
    record.Qf_soft = 10;
    record.stands.push_back(lf_stand("B12"));
    ASSERT_TRUE(gf_saveAirportFile(record, "gen.xml", false));
    const pugi::xml_document document = lf_load("gen.xml");
    // The readers return an empty optional for an absent parameter, which tells it apart from one
    // that is present without a value.
    EXPECT_FALSE(lf_readParameterText(document, "handmade").has_value());
    EXPECT_FALSE(lf_readParameterInt(document, "Qf_real").has_value());
    EXPECT_FALSE(lf_readParameterInt(document, "Qf_soft").has_value());
    EXPECT_EQ(lf_readParameterInt(document, "altitude"), -11);
}

TEST_F(AirportFileTest, UnknownPublisherCarriesItsSceneryFacts) {
    AirportRecord record = lf_record();
    // This publisher name is the one for which gf_makerInfoProblem asks for manufacturer and
    // creator, so the file has to carry them.
    record.publisher = "unknown";
    record.BGLpath = "C:/Community/x/scenery.bgl";
    record.manufacturer = "Maker";
    record.creator = "Me";
    record.stands.push_back(lf_stand("A1"));
    ASSERT_TRUE(gf_saveAirportFile(record, "u.xml", false));
    const pugi::xml_document document = lf_load("u.xml");
    EXPECT_EQ(lf_readParameterText(document, "BGLpath"), "C:/Community/x/scenery.bgl");
    EXPECT_EQ(lf_readParameterText(document, "manufacturer"), "Maker");
    EXPECT_EQ(lf_readParameterText(document, "creator"), "Me");
}

TEST_F(AirportFileTest, LearnedSaveWritesOnlyWhatChanged) {
    // A value of -1 leaves MAX_LIVE out of the file, while 0 is a real value and is written, as
    // the end of this test shows.
    MAX_LIVE.store(-1);
    AirportRecord record = lf_record();
    Stand changed = lf_stand("C1", 30.0);
    // The mark alone causes the radius to be written; the value is still the 30 m that the stand
    // began with.
    changed.radiusChange = 1;
    changed.options.push_back(lf_option("", "KLM", "B738", 2, {14, 15, 16}));
    changed.options.back().callsign = "KLM12";
    changed.options.back().callsign2 = "KLM34";
    Stand plain = lf_stand("C2");
    plain.options.push_back(lf_option("", "TRA", "B738", 3, {1}));
    // Becomes soft="true" in the file; the options without it get no soft attribute at all.
    plain.options.back().soft = 1;
    plain.options.push_back(lf_option("", "TRA", "B738", 3, {2}));
    plain.options.back().number = 0; // removed: not written
    Stand manual = lf_stand("M1");
    // A manual stand is written with its full position even without any change, unlike C2, which
    // is reduced to its id and options.
    manual.manual = 1;
    Stand cargo = lf_stand("K1");
    cargo.cargoChange = 1;
    // The cargo mark and the new flag are separate fields: cargoChange decides whether the flag is
    // written, cargo supplies its value.
    cargo.cargo = 1;
    record.stands = {changed, plain, manual, cargo};

    ASSERT_TRUE(gf_saveAirportFile(record, "learned.xml", true));
    const std::string text = test::readFile("learned.xml");
    // The opening quotes are part of the search text, so a longer parameter name that merely ends
    // in the same word does not match.
    EXPECT_EQ(text.find("\"altitude\""), std::string::npos);
    EXPECT_EQ(text.find("\"MAX_LIVE\""), std::string::npos);
    EXPECT_NE(text.find("<parameter name=\"LATERAL_RANGE\""), std::string::npos);
    EXPECT_LT(text.find("\"LATERAL_RANGE\""), text.find("\"LEARN_SOFT\""));
    // The changed stand carries no position: just its id, the mark and the radius in metres.
    EXPECT_NE(text.find("<parkpos id=\"C1\" radius_change=\"true\" radius=\"30.0\">"), std::string::npos)
        << text;
    // Both callsigns share one attribute, joined by a colon, and the set bits become a list with
    // no comma at its end.
    EXPECT_NE(
        text.find("<opt reg=\"\" airl=\"KLM\" type=\"B738\" day=\"2\" hh=\"14,15,16\" cs=\"KLM12:KLM34\" />"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("<parkpos id=\"C2\">"), std::string::npos);
    EXPECT_NE(text.find("<opt reg=\"\" airl=\"TRA\" type=\"B738\" soft=\"true\" day=\"3\" hh=\"1\" />"),
              std::string::npos);
    // The value 2 occurs only in the hours of the option whose number is 0, so its absence shows
    // that the option was skipped.
    EXPECT_EQ(text.find("hh=\"2\""), std::string::npos);
    EXPECT_NE(text.find("<parkpos id=\"M1\" latitude=\"52.308000\" longitude=\"4.764000\" heading=\"180.0\" "
                        "radius=\"30.0\" cargo=\"false\" ramp=\"true\" manual=\"true\" />"),
              std::string::npos);
    EXPECT_NE(text.find("<parkpos id=\"K1\" cargo_change=\"true\" cargo=\"true\" />"), std::string::npos);

    MAX_LIVE.store(0);
    ASSERT_TRUE(gf_saveAirportFile(record, "learned0.xml", true));
    EXPECT_NE(test::readFile("learned0.xml").find("<parameter name=\"MAX_LIVE\" value=\"0\""),
              std::string::npos);
}

TEST_F(AirportFileTest, HandmadeSaveHoldsFactorsAndFullSets) {
    g_apfHandmade.store(true);
    AirportRecord record = lf_record();
    record.Qf_real = 50;
    // A factor of -1 is written and comes back as -1; it is not treated like MAX_LIVE, where -1
    // means leaving the parameter out.
    record.Qf_soft = -1;
    record.stands.push_back(lf_stand("A1"));
    ASSERT_TRUE(gf_saveAirportFile(record, "hand.xml", true));
    const pugi::xml_document document = lf_load("hand.xml");
    EXPECT_EQ(lf_readParameterBool(document, "handmade"), true);
    EXPECT_EQ(lf_readParameterInt(document, "altitude"), -11);
    EXPECT_EQ(lf_readParameterInt(document, "Qf_real"), 50);
    EXPECT_EQ(lf_readParameterInt(document, "Qf_soft"), -1);
    // Latitude right after the id shows the complete form, although the stand has neither a change
    // mark nor an option.
    EXPECT_NE(test::readFile("hand.xml").find("<parkpos id=\"A1\" latitude="), std::string::npos);
}

// Live parking marks changed radii and cargo flags at handmade airports too;
// the handmade file replaces the airport's stands when read, so such a stand
// must come back where it was, with its new size and use.
TEST_F(AirportFileTest, HandmadeSaveKeepsChangedStandsInPlace) {
    g_apfHandmade.store(true);
    AirportRecord record = lf_record();
    Stand wider = lf_stand("R1", 30.0);
    wider.radiusChange = 1;
    // Assigned directly to the field, so the value must be in nautical miles: 45 m is about
    // 0.0243.
    wider.radius = 45.0 / 1852.0;
    wider.options.push_back(lf_option("", "KLM", "B738", 2, {14}));
    Stand cargo = lf_stand("K1");
    cargo.cargoChange = 1;
    cargo.cargo = 1;
    // Both marks are set but the values are not altered, so this stand must come back with its 30
    // m.
    Stand both = lf_stand("B1");
    both.radiusChange = 1;
    both.cargoChange = 1;
    record.stands = {wider, cargo, both};
    ASSERT_TRUE(gf_saveAirportFile(record, "hand.xml", true));

    const std::string text = test::readFile("hand.xml");
    // A complete stand already states its radius and cargo use, so the marks themselves are not
    // written.
    EXPECT_EQ(text.find("_change"), std::string::npos) << text;
    const std::vector<Stand> again = lf_readStands("hand.xml");
    // Must hold before the fixed indexes below are used; the stands are expected in the order in
    // which they were saved.
    ASSERT_EQ(again.size(), 3u);
    for (const Stand& stand : again) {
        SCOPED_TRACE(stand.id);
        // Exact comparison works because 52.308 and 4.764 need no more than the six decimals that
        // the file holds.
        EXPECT_EQ(stand.latitude, 52.308);
        EXPECT_EQ(stand.longitude, 4.764);
        EXPECT_DOUBLE_EQ(stand.heading, std::numbers::pi);
        EXPECT_EQ(stand.ramp, 1);
    }
    // Compared after conversion back to metres, as the field has gone through a division by 1852.
    EXPECT_DOUBLE_EQ(again[0].radius * 1852.0, 45.0);
    EXPECT_EQ(again[0].options.size(), 1u);
    EXPECT_EQ(again[1].cargo, 1);
    EXPECT_DOUBLE_EQ(again[2].radius * 1852.0, 30.0);
}

TEST_F(AirportFileTest, OptionsAreAlwaysWrittenWithAirlineAndType) {
    // The third text, TRA, is what the reader takes as the airline, ahead of KLM in the first; the
    // entry in the handmade round trip leaves it empty.
    g_registrations["PH-BXA"] = RegcodeRecord{"KLM", "B738", "TRA", false};
    AirportRecord record = lf_record();
    record.stands.push_back(lf_stand("A1"));
    // Airline and type differ from the data base on purpose, so that the origin of each value read
    // later can be told.
    record.stands[0].options.push_back(lf_option("PH-BXA", "XXX", "A320", 1, {2}));
    ASSERT_TRUE(gf_saveAirportFile(record, "reg.xml", true));
    // The save writes the option's own airline and type even while the data base says otherwise.
    EXPECT_NE(test::readFile("reg.xml").find("<opt reg=\"PH-BXA\" airl=\"XXX\" type=\"A320\""),
              std::string::npos);

    // Read back, the data base decides while it knows the registration...
    std::vector<Stand> known = lf_readStands("reg.xml");
    EXPECT_EQ(known[0].options[0].airline, "TRA");
    EXPECT_EQ(known[0].options[0].type, "B738");
    // ...and the file's own facts remain once it does not.
    g_registrations.clear();
    // The same file is read again, so the different result comes from the emptied data base alone.
    std::vector<Stand> unknown = lf_readStands("reg.xml");
    EXPECT_EQ(unknown[0].options[0].airline, "XXX");
    EXPECT_EQ(unknown[0].options[0].type, "A320");
}

TEST_F(AirportFileTest, ReaderSplitsCallsignsSkipsTowsAndReadsBothHourForms) {
    test::writeFile(
        "r.xml",
        test::airportFile(
            test::parameter("altitude", "0"),
            R"(<parkpos id="A1" latitude="1.5" longitude="2.5" heading="90" radius="1852" cargo="yes" ramp="0">
  <opt reg="" airl="KLM" type="B738" day="1" hh="14,15,16" cs="KLM12:KLM34" />
  <opt reg="" airl="KLM" type="B738" day="1" hh="1,2," cs="TOW 1" />
  <opt reg="" airl="KLM" type="B738" day="2" hh="1,2," cs="A:B:C" />
  <opt reg="" airl="KLM" type="B738" soft="true" day="3" hh="47" cs=":KLM9" />
  <opt day="4" />
</parkpos>
)"));
    // The text covers several spellings at once: "yes" counts as true and "0" as false, and an
    // option may lack every attribute but its day.
    const std::vector<Stand> stands = lf_readStands("r.xml");
    ASSERT_EQ(stands.size(), 1u);
    const Stand& stand = stands[0];
    // The file gives 1852 metres, which is exactly one nautical mile in the field.
    EXPECT_EQ(stand.radius, 1.0);
    EXPECT_DOUBLE_EQ(stand.heading, std::numbers::pi / 2);
    EXPECT_EQ(stand.cargo, 1);
    EXPECT_EQ(stand.ramp, 0);
    // Five options are in the text, but the one whose callsign is "TOW 1" is dropped.
    ASSERT_EQ(stand.options.size(), 4u);
    EXPECT_EQ(stand.options[0].callsign, "KLM12");
    EXPECT_EQ(stand.options[0].callsign2, "KLM34");
    // Options that are read start with open at 0, unlike those from lf_option.
    EXPECT_EQ(stand.options[0].open, 0);
    EXPECT_EQ(stand.options[1].number, 2u); // the tow took no number
    EXPECT_EQ(stand.options[1].callsign, "A");
    // "A:B:C" has one part too many: the first is kept, and the second callsign stays empty
    // instead of becoming B.
    EXPECT_EQ(stand.options[1].callsign2, "");
    // The list "1,2," sets bits 1 and 2, which is binary 110; the last comma adds no hour.
    EXPECT_EQ(stand.options[1].hours, HalfHourSet(0b110)); // trailing comma form
    EXPECT_EQ(stand.options[2].callsign, "");
    // An empty first part is allowed: ":KLM9" fills the second callsign and leaves the first
    // empty.
    EXPECT_EQ(stand.options[2].callsign2, "KLM9");
    EXPECT_EQ(stand.options[2].soft, 1);
    EXPECT_EQ(stand.options[3].airline, "");
    EXPECT_EQ(stand.options[3].day, 4u);
    // A missing hh attribute gives an empty set, not an error.
    EXPECT_TRUE(stand.options[3].hours.none());
}

TEST_F(AirportFileTest, ARepeatedIdRefusesTheWholeList) {
    // Neither stand has an id, so both read as the empty id and the second repeats the first. This
    // is also why the message below has two spaces in a row.
    test::writeFile("dup.xml",
                    test::airportFile("", "<parkpos latitude=\"1\" />\n<parkpos latitude=\"2\" />\n"));
    // Placed in the global list first, to show that a refused file neither adds to it nor clears
    // it.
    lf_appendStand("OLD", {}, StandPosition{}, 10.0, false, false, false);
    try {
        // The form without a vector works on g_stands, the list that is checked after the error.
        lf_readParkpositions(lf_load("dup.xml"));
        FAIL() << "no error";
    } catch (const orv::UserErrorException& e) {
        EXPECT_STREQ(e.what(), "94: Parking position  appears more than once?");
    }
    ASSERT_EQ(g_stands.size(), 1u); // nothing of the refused file was appended
    EXPECT_EQ(g_stands[0].id, "OLD");
}

TEST_F(AirportFileTest, NamedParameterReaders) {
    test::writeFile("p.xml",
                    test::airportFile(test::parameter("WEEK", "Yes") + test::parameter("MAX_FIT", "12abc") +
                                          "<parameter name=\"NOVALUE\" />\n" +
                                          test::parameter("publisher", "Some Publisher"),
                                      ""));
    const pugi::xml_document document = lf_load("p.xml");
    // The test holds an optional against a plain value, so an absent parameter would fail as well
    // as a wrong one.
    EXPECT_EQ(lf_readParameterBool(document, "WEEK"), true);
    // Reading the number stops at the first character that is not a digit, so "12abc" gives 12.
    EXPECT_EQ(lf_readParameterInt(document, "MAX_FIT"), 12);
    EXPECT_EQ(lf_readParameterText(document, "publisher"), "Some Publisher");
    // A parameter that is present without a value reads as false, 0 or empty text; only a
    // parameter that is absent gives an empty optional.
    EXPECT_EQ(lf_readParameterBool(document, "NOVALUE"), false);
    EXPECT_EQ(lf_readParameterInt(document, "NOVALUE"), 0);
    EXPECT_EQ(lf_readParameterText(document, "NOVALUE"), "");
    EXPECT_FALSE(lf_readParameterInt(document, "altitude").has_value());
    std::vector<Stand> none;
    // A document without any content is no error and simply adds no stand.
    lf_readParkpositions(pugi::xml_document(), none);
    EXPECT_TRUE(none.empty());
}

TEST_F(AirportFileTest, AnUnwritablePathFailsCleanly) {
    AirportRecord record = lf_record();
    record.stands.push_back(lf_stand("A1"));
    // Saving reports the failure by its result and does not create the parent folder.
    EXPECT_FALSE(gf_saveAirportFile(record, "missing_folder/x.xml", false));
    EXPECT_FALSE(fs::exists("missing_folder"));
}

} // namespace
