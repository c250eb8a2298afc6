// Seeds of the files users keep or edit: airport stand files and learned
// files, parameters.xml, the service key file, the park airports and
// registration-code lists, and package manifests. The real stand files are
// the add-on scan's generated files of two real compiled airports and the
// parking of a real airport's source XML; the real manifests are packages'
// own.
#include "airport_data/airport_file.h"
#include "airport_data/airport_record.h"
#include "airport_data/bgl_reader.h"
#include "core/folders.h"
#include "core/settings.h"
#include "reference_data.h"
#include "seeds/seeds.h"
#include "shell/settings_lists.h"
#include "support/temp_folders.h"
#include "traffic_client/service_key.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace seeds {

namespace {

// The text of an airport file as the program writes it, from a record.
std::string lf_airportFileText(const AirportRecord& record, bool withParameters) {
    // gf_saveAirportFile writes to a path, so the text takes a detour through a file in the
    // current directory. It is removed after reading, and every call uses the same name, so two
    // calls must not run at the same time.
    const fs::path path = fs::current_path() / "seed.xml";
    gf_saveAirportFile(record, path, withParameters);
    const std::string text = test::readFile(path);
    fs::remove(path);
    return text;
}

// Each airport of a BGL file as the scan writes it, a generated file.
class GeneratedFiles : public BglAirportSink {
public:
    // One text per airport, in the order in which the reader reports them.
    std::vector<std::string> files;
    // Nothing is kept at this point; the record is built in airportRead, where the stands are
    // available.
    void airportBegins(BglAirport&) override {}
    void airportRead(BglAirport& airport) override {
        AirportRecord record;
        record.ICAO = airport.icao;
        record.airport_name = airport.name;
        // The publisher and the BGL path are fixed texts, whichever BGL is being read, so the
        // seeds do not depend on where the real-data folder lies.
        record.publisher = "unknown";
        record.BGLpath = "Community/benjwri-egtk/scenery/polygon.bgl";
        record.altitude = airport.altitude;
        // Each stand gets default options, since a scan only knows position, radius and kind.
        for (const BglStand& s : airport.stands)
            record.stands.emplace_back(s.name, StandOptions{},
                                       StandPosition{s.latitude, s.longitude, s.heading}, s.radius, s.cargo,
                                       s.ramp, s.heli);
        files.push_back(lf_airportFileText(record, false));
    }
    void scanLog(std::string) override {}
};

// Gives one file text per airport of the BGL, or an empty list when the real-data file is absent,
// so callers can loop over the result without a check. A BglRangeError ends the reading but keeps
// the airports the sink had already received.
std::vector<std::string> lf_generatedFromBgl(const char* relative) {
    GeneratedFiles sink;
    if (const auto bytes = realFile(relative)) {
        try {
            gf_readBglAirports({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()},
                               relative, sink);
        } catch (const BglRangeError&) {
        }
    }
    return sink.files;
}

// The parking spots of a scenery source file as the stands of an airport
// file; cargo and ramp from the spot's type.
std::optional<std::string> lf_standFileFromSource(const char* relative) {
    // The text must outlive the parsing below; load_string makes its own copy, so the document
    // does not refer to it afterwards.
    const auto text = realFile(relative);
    if (!text)
        return std::nullopt;
    pugi::xml_document document;
    document.load_string(text->c_str());
    // Takes the first Airport element at any depth. pugixml gives a null node when there is none,
    // and its attributes then read as empty text or 0 instead of failing.
    const pugi::xml_node airport = document.select_node("//Airport").node();
    AirportRecord record;
    record.ICAO = airport.attribute("ident").value();
    record.airport_name = airport.attribute("name").value();
    record.publisher = "unknown";
    // Metres become whole feet, with the fraction cut off: 100 / 0.3048 is 328.08 and is stored as
    // 328. as_double reads the leading number, so a unit letter after it does no harm.
    record.altitude = static_cast<std::int32_t>(airport.attribute("alt").as_double() / 0.3048);
    // Counts the spots from 1 and ends each stand name, because the source's name and number need
    // not be unique together. A spot named PARKING with number 12 that comes third becomes
    // PARKING12_3.
    int number = 0;
    for (const pugi::xpath_node& found : document.select_nodes("//TaxiwayParking")) {
        const pugi::xml_node spot = found.node();
        const std::string type = spot.attribute("type").value();
        // The heading is turned from degrees into radians, so 90 becomes about 1.571. Cargo and
        // ramp are found by a case-sensitive search inside the type, so any type containing RAMP
        // counts as a ramp stand; the last argument, heli, is false for all of them.
        record.stands.emplace_back(
            fmt::format("{}{}_{}", spot.attribute("name").value(), spot.attribute("number").value(),
                        ++number),
            StandOptions{},
            StandPosition{spot.attribute("lat").as_double(), spot.attribute("lon").as_double(),
                          spot.attribute("heading").as_double() * g_radiansPerDegree},
            spot.attribute("radius").as_double(), type.find("CARGO") != std::string::npos,
            type.find("RAMP") != std::string::npos, false);
    }
    return lf_airportFileText(record, false);
}

// A learned file of the EGTK stands: corrected radius and cargo use, learned
// options and a stand made by hand.
std::string lf_learnedEgtk() {
    // Two of the entries hold only a change, marked by its own flag, and rely on a stand with the
    // same id in the file they are joined to. HANGAR1 brings its full position and manual="true",
    // so it needs no such stand.
    return R"(<?xml version="1.0"?>
<meta>
	<info name="author" value="ORVL" />
	<info name="version" value="10.7.1" />
	<info name="date" value="Feb 05, 2025" />
</meta>
<parameters>
	<parameter name="airport_name" value="Oxford" />
	<parameter name="publisher" value="unknown" />
	<parameter name="LATERAL_RANGE" value="30" />
	<parameter name="AUTO_RANGE" value="false" />
	<parameter name="MAX_FIT" value="12" />
	<parameter name="MAX_LIVE" value="40" />
</parameters>
<parkpositions>
	<parkpos id="N_PARKING1" radius_change="true" radius="12.5">
		<opt reg="G-ABCD" airl="" type="C172" day="6" hh="18,19,20" cs="GABCD" />
	</parkpos>
	<parkpos id="W_PARKING2" cargo_change="true" cargo="true" />
	<parkpos id="HANGAR1" latitude="51.836500" longitude="-1.320000" heading="45.0" radius="15.0" cargo="false" ramp="true" manual="true">
		<opt reg="" airl="" type="PC12" soft="true" day="1" hh="0,47" />
	</parkpos>
</parkpositions>
)";
}

} // namespace

void standFiles(SeedFolder& seeds) {
    // These values become the first byte of each seed file, ahead of the XML text.
    constexpr char thirdparty = 0, simaddon = 1;
    const std::string folder = "tests/data/airport_data/";
    const std::string stock = projectFile(folder + "stock_EHAM.xml");
    const std::string generated = projectFile(folder + "generated_EHAM.xml");
    const std::string learned = projectFile(folder + "learned_EHAM.xml");
    const std::string handmade = projectFile(folder + "handmade_EHAM.xml");
    seeds.add(thirdparty, "stock.xml", stock);
    seeds.add(simaddon, "generated.xml", generated);
    // The stand file comes first and the learned file second; joinFiles keeps that order around
    // the separator.
    seeds.add(thirdparty, "stock_learned.xml", joinFiles(stock, learned));
    seeds.add(simaddon, "generated_learned.xml", joinFiles(generated, learned));
    seeds.add(thirdparty, "stock_handmade.xml", joinFiles(stock, handmade));
    // Only the learned part is cut, at half its bytes, so its XML breaks off in the middle while
    // the stand file before it stays whole.
    seeds.add(thirdparty, "broken_learned.xml", joinFiles(generated, learned.substr(0, learned.size() / 2)));

    // Each airport goes in twice, alone and with the learned file. Without the real-data file the
    // list is empty and nothing is added.
    for (const std::string& file : lf_generatedFromBgl("bgl/egtk/polygon.bgl")) {
        seeds.add(thirdparty, "egtk.xml", file);
        seeds.add(thirdparty, "egtk_learned.xml", joinFiles(file, lf_learnedEgtk()));
    }
    // Both BGL files use the same seed name; the number that SeedFolder puts in front keeps them
    // apart.
    for (const char* ktst : {"bgl/p3d_ktst/KTST_TestAirport_v5.BGL", "bgl/p3d_ktst/KTST_TestAirport_v6.bgl"})
        for (const std::string& file : lf_generatedFromBgl(ktst))
            seeds.add(simaddon, "ktst.xml", file);
    if (const auto cyxd = lf_standFileFromSource("airport_xml/CYXD.xml"))
        seeds.add(thirdparty, "cyxd.xml", *cyxd);
}

void parameters(SeedFolder& seeds) {
    // The file a first start writes, with every setting at its default.
    fs::remove(g_parametersPath);
    // Comes before the load, so that the data folder exists when the settings are written.
    fs::create_directories(g_dataFolder);
    // The file read back next can only come from this call, because any earlier one was removed
    // above.
    lf_loadSettingsLists();
    seeds.add("defaults.xml", test::readFile(g_parametersPath));
    // Gathers odd entries in one file: a name given twice with different values, an entry without
    // a value, one without a name, an unknown element, spaces around a value, and 99999999999,
    // which does not fit in 32 bits.
    seeds.add("older_version.xml", R"(<?xml version="1.0"?>
<parameters>
	<parameter name="PROGRAM_VERSION" value="9.4.2" />
	<parameter name="MAX_LIVE" value="300" />
	<parameter name="LATERAL_RANGE" value="250" />
	<parameter name="AUTO_RANGE" value="no" />
	<parameter name="AFG_AUTOMATIC" value="true" />
	<parameter name="afolder3" value="D:\AFG" />
	<parameter name="lfolder0" value="" />
	<parameter name="lfolder1" value="E:\Community\liveries &amp; more" />
	<parameter name="BLOCK_CALLSIGN" value="  KLM1234  " />
	<parameter name="MAIN_WINDOW_X" value="-32000" />
	<parameter name="TIME_SHIFT_DAYS" value="99999999999" />
	<parameter name="LIGHT_AIRCRAFT" value="Yes" />
	<parameter name="LIGHT_AIRCRAFT" value="false" />
	<parameter name="LOG" />
	<parameter value="orphan" />
	<unknown name="x" value="y" />
</parameters>
)");
    // XML allows one root element, and this text has two; the only setting stands in the second.
    seeds.add("two_roots.xml",
              "<parameters/>\n<parameters><parameter name=\"WEEK\" value=\"1\"/></parameters>");
    seeds.add("not_xml.xml", "parameters: none\r\n");
}

void serviceKey(SeedFolder& seeds) {
    const fs::path local = gf_localServiceKeyPath();
    // Writes the template at the path taken above. Its text is read and the file removed at once,
    // so no key file is left behind for later code to find.
    gf_writeServiceKeyTemplate();
    const std::string templ = test::readFile(local);
    fs::remove(local);
    const std::string key = R"({"License":"ABCDEF01-2345-6789-ABCD-EF0123456789","Name":"Pilot"})";
    seeds.add("template.lic", templ);
    seeds.add("key.lic", key);
    seeds.add("key_and_template.lic", joinFiles(templ, key));
    // The pair of different keys here and the pair of equal keys below separate the case of a
    // conflict from that of a plain repeat.
    seeds.add("two_keys.lic", joinFiles(key, R"({"License":"FEDCBA98-7654-3210-FEDC-BA9876543210"})"));
    seeds.add("same_keys.lic", joinFiles(key, key));
    // Starts with the UTF-8 byte order mark and has a space before the colon. The brace ends the
    // last hex escape, since it is not a hex digit.
    seeds.add("bom.lic", "\xEF\xBB\xBF{\"License\" : \"ABCDEF01-2345-6789-ABCD-EF0123456789\"}\r\n");
    // The number fits an unsigned 64-bit integer but not a signed one, whose largest value is
    // 9223372036854775807. The second part has null where the key text belongs.
    seeds.add("odd.lic",
              joinFiles(R"({"License":12345678901234567890})", R"({"License":null,"Name":["x"]})"));
    // The first part ends inside a string; the second is valid JSON but an array, not an object.
    seeds.add("broken.lic", joinFiles(R"({"License":"ABCDEF01-2345-6789-ABCD-EF01234567)", "[\"License\"]"));
}

void userLists(SeedFolder& seeds) {
    constexpr char parkAirports = 0, userCodes = 1, aigData = 2;
    seeds.add(parkAirports, "my_park_airports.txt", "EHAM,D4\r\nEDDF\r\nLFPG,\r\nKJFK,B 22\r\n");
    // Mixes a blank line, spaces around a lower-case code, a line with three fields, airports
    // listed twice and a line of commas only.
    seeds.add(parkAirports, "mistakes.txt",
              "EHAM,D4\r\n\r\n eddf \r\nXXXX\r\nEGLL,A10,B\r\nEHAM\r\nEGLL,507\r\n,,\r\n");
    // Two lists in one seed, with titles that come back in the second list under other codes.
    // Lines also vary in their number of semicolons, and one code is 13 characters long.
    seeds.add(
        userCodes, "codes.txt",
        joinFiles(
            "FSLTL A320 Lufthansa D-AIPX;D-AIPX,D-AIPY\r\nSpecial One;N1;#\r\nFSLTL A320 Test Livery\r\n"
            "FSLTL B738 KLM PH-BXA;PH-BXA,PH-BXB,ABCDEFGHIJKLM;x\r\n",
            "FSLTL B738 KLM PH-BXA;\r\nSpecial One;N2,N3\r\n;N4\r\nshort\r\na;b;c;d\r\n"
            "FSLTL A320 Test Livery\r\n"));
    // The AIG data as the reference-data maker writes it from the project's
    // own list.
    const refdata::ReferenceData data = refdata::readSources(fs::path(ORVL_SOURCE_DIR) / "data");
    seeds.add(aigData, "aig.xml", refdata::aigRegcodesXml(data));
    // Covers a title listed twice, a code list of commas only and a livery without a title.
    seeds.add(aigData, "aig_odd.xml",
              "<AIG-regcodes><livery title=\"Special One\" reg=\"\"/><livery title=\"Special One\" reg=\"\"/>"
              "<livery title=\"FSLTL B738 KLM PH-BXA\" reg=\",,\" special=\"true\"/><livery reg=\"X\"/>"
              "</AIG-regcodes>");
}

void manifest(SeedFolder& seeds) {
    // Only the file name is kept for the seed. layout.json is valid JSON of another kind than a
    // manifest.
    for (const char* file :
         {"manifests/asobo-aircraft-b7478i_manifest.json", "manifests/benjwri-egtk_manifest.json",
          "manifests/salty-747_manifest-base.json", "bgl/egtk/layout.json"})
        if (const auto text = realFile(file))
            seeds.add(fs::path(file).filename().string(), *text);
    seeds.add("empty.json", "");
    seeds.add("nulls.json", R"({"creator": null, "manufacturer": null})");
    seeds.add("number.json", R"({"creator": 7, "manufacturer": "FlyTampa"})");
    seeds.add("array.json", R"(["creator", "FlyTampa"])");
    // Each round adds one accented letter of two UTF-8 bytes, giving 300 characters in 600 bytes.
    // A cut after an odd number of bytes would split a letter.
    std::string accented;
    for (int i = 0; i < 300; ++i)
        accented += "\xC3\xA9";
    seeds.add("long.json",
              "{\"creator\": \"" + std::string(300, 'x') + "\", \"manufacturer\": \"" + accented + "\"}");
    // Besides the byte order mark, the creator holds a raw line break inside its string, which
    // strict JSON forbids.
    seeds.add("bom_lines.json",
              "\xEF\xBB\xBF{\r\n  \"creator\": \"Fly\r\nTampa\",\r\n  \"manufacturer\": \"\"\r\n}");
}

} // namespace seeds
