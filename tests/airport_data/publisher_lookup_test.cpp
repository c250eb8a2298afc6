// The publisher of a scenery file: its path, the data base's lists, the
// package's manifest.json.
#include "airport_data/airport_scan.h"
#include "airport_data/publisher_lookup.h"
#include "core/publishers.h"
#include "support/scan_test.h"
#include "support/scenery_tree.h"
#include "support/process_limits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Not;

namespace {

// Copies the log while holding its mutex, so a matcher can walk the lines after the lock is
// released. Each call is a snapshot: lines logged later show only in a later copy.
std::vector<std::string> lf_scanLogCopy() {
    std::lock_guard lock(g_scanLogMutex);
    return g_scanLog;
}

// Makes the missing parent folders first, since a test names only the file. Calling it again for
// the same path replaces the text, which the once-per-package test relies on.
void lf_write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    test::writeFile(path, text);
}

// One lookup: the manifests to put on disk, the scenery path to ask about and what must come back.
// The table test does not write the scenery file itself, as the answer comes from its path, the
// lists and the manifests. An empty manifest list means that the path alone must decide.
struct LookupCase {
    const char* name;
    // The scenery file, below the packages folder.
    const char* scenery;
    // Manifests to write, below the packages folder, with their text.
    std::vector<std::pair<const char*, std::string>> manifests;
    // The name after matching, not the text that matched: "somemaker-studio" gives "Some Maker".
    // With no match it is "unknown", not empty.
    const char* publisher;
    // The manifest's own text, not the matched name. It is expected empty when the path has
    // already decided, even if a manifest names a maker, and when the manifest is rejected: in
    // ValueOfAnotherType the number in manufacturer also costs the valid creator.
    const char* manufacturer;
    const char* creator;
    // A line the scan log must hold ({} is the scenery file's path).
    const char* line;
    // googletest finds this by argument-dependent lookup and shows the case name in a failure;
    // without it the struct would be printed as raw bytes.
    friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

class PublisherLookupTest : public test::ScanTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(PublisherLookupTest, FindsThePublisher) {
    const LookupCase& c = GetParam();
    for (const auto& [relative, text] : c.manifests)
        lf_write(packages() / relative, text);
    // Used both as the input and inside the expected log lines, so the separators agree on every
    // platform.
    const std::string scenery = (packages() / c.scenery).string();

    const PublisherInfo info = lf_publisherOfScenery(scenery);

    EXPECT_EQ(info.publisher, c.publisher);
    EXPECT_EQ(info.manufacturer, c.manufacturer);
    EXPECT_EQ(info.creator, c.creator);
    const std::vector<std::string> lines = lf_scanLogCopy();
    // Has to stop the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    // The lookup's heading must be the very first line, so this also needs a log that is empty
    // when the test starts.
    EXPECT_EQ(lines.front(), "\nTry find publisher in: " + scenery);
    std::string line = c.line;
    // The packages folder is known only at run time, so the table holds a placeholder. Only the
    // first one is replaced, and a line without one stays as it is. Contains then compares whole
    // lines, not parts of them.
    if (const auto at = line.find("{}"); at != std::string::npos)
        line.replace(at, 2, scenery);
    EXPECT_THAT(lines, Contains(line));
}

// Passing nullopt is a different input from passing "": NullManufacturerReadsEmpty uses the first
// and expects it to read as an empty text.
std::string lf_manifest(std::optional<std::string_view> manufacturer,
                        std::optional<std::string_view> creator) {
    return test::manifestJson(manufacturer, creator);
}

// The rows fix an order of precedence: simulator path, then list match on the path, then
// manufacturer, then creator. Several rows plant a manifest that would give another answer if a
// later step ran too early. The two upward-search rows belong together: a missing package manifest
// lets the search climb to Community, while an empty one ends it. The lambda turns each name into
// a test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PublisherLookupTest,
    ::testing::Values(
        LookupCase{"SimaddonPathInAnyCase",
                   "Official/OneStore/Microsoft-AIRPORT-lowi/scenery/LOWI.bgl",
                   {{"Official/OneStore/Microsoft-AIRPORT-lowi/manifest.json", lf_manifest("FlyTampa", "")}},
                   "simaddon",
                   "",
                   "",
                   "from filename => publisher simaddon"},
        LookupCase{"AsoboAirport",
                   "Official/OneStore/asobo-airport-lfmn/scenery/LFMN.bgl",
                   {},
                   "simaddon",
                   "",
                   "",
                   "from filename => publisher simaddon"},
        LookupCase{"DataBaseListMatchesThePath",
                   "Community/flytampa-ekch/scenery/EKCH.bgl",
                   {{"Community/flytampa-ekch/manifest.json", lf_manifest("somemaker-x", "")}},
                   "FlyTampa",
                   "",
                   "",
                   "publisher \"FlyTampa\" found"},
        LookupCase{"ManifestManufacturer",
                   "Community/eham-pack/scenery/world/EHAM.bgl",
                   {{"Community/eham-pack/manifest.json", lf_manifest("somemaker-studio", "Jan")}},
                   "Some Maker",
                   "somemaker-studio",
                   "Jan",
                   "from manifest.json: manufacturer \"somemaker-studio\" => publisher \"Some Maker\""},
        LookupCase{"CreatorWhenTheManufacturerIsEmpty",
                   "Community/kmci-pack/scenery/KMCI.bgl",
                   {{"Community/kmci-pack/manifest.json", lf_manifest("", "TropicalSim team")}},
                   "TropicalSim",
                   "",
                   "TropicalSim team",
                   "from manifest.json creator \"TropicalSim team\" => publisher \"TropicalSim\""},
        LookupCase{
            "NullManufacturerReadsEmpty",
            "Community/anon/scenery/LSZH.bgl",
            {{"Community/anon/manifest.json", lf_manifest(std::nullopt, "nobody")}},
            "unknown",
            "",
            "nobody",
            "no valid info found in manifest about publisher, manufacturer:\"\", creator:\"nobody\"\\n  {}"},
        LookupCase{"ManifestNameComparedExactly",
                   "Community/anon/scenery/LSZH.bgl",
                   {{"Community/anon/Manifest.json", lf_manifest("somemaker-x", "")}},
                   "unknown",
                   "",
                   "",
                   "===> No publisher found"},
        LookupCase{"OfficialPackageManifestAtItsRoot",
                   "Official/OneStore/city-pack/scenery/world/airports/LOWG.bgl",
                   {{"Official/OneStore/city-pack/manifest.json", lf_manifest("somemaker-y", "")}},
                   "Some Maker",
                   "somemaker-y",
                   "",
                   "from manifest.json: manufacturer \"somemaker-y\" => publisher \"Some Maker\""},
        LookupCase{"PackageNamedLikeAnInnerFolder",
                   "Official/OneStore/scenery/scenery/world/LOWG.bgl",
                   {{"Official/OneStore/scenery/manifest.json", lf_manifest("somemaker-z", "")}},
                   "Some Maker",
                   "somemaker-z",
                   "",
                   "from manifest.json: manufacturer \"somemaker-z\" => publisher \"Some Maker\""},
        LookupCase{"CommunityPackageWithoutManifestSearchesUpwards",
                   "Community/bare/scenery/LOWG.bgl",
                   {{"Community/manifest.json", lf_manifest("somemaker-up", "")}},
                   "Some Maker",
                   "somemaker-up",
                   "",
                   "from manifest.json: manufacturer \"somemaker-up\" => publisher \"Some Maker\""},
        LookupCase{"EmptyCommunityManifestEndsTheSearch",
                   "Community/empty/scenery/LOWG.bgl",
                   {{"Community/empty/manifest.json", ""},
                    {"Community/manifest.json", lf_manifest("somemaker-up", "")}},
                   "unknown",
                   "",
                   "",
                   "===> No publisher found"},
        LookupCase{"InvalidJson",
                   "Community/broken/scenery/LOWG.bgl",
                   {{"Community/broken/manifest.json", "{ \"manufacturer\": "}},
                   "unknown",
                   "",
                   "",
                   "===> No publisher found"},
        LookupCase{"ValueOfAnotherType",
                   "Community/typed/scenery/LOWG.bgl",
                   {{"Community/typed/manifest.json", "{\"manufacturer\": 5, \"creator\": \"somemaker-a\"}"}},
                   "unknown",
                   "",
                   "",
                   "===> No publisher found"},
        LookupCase{"NotAnObject",
                   "Community/array/scenery/LOWG.bgl",
                   {{"Community/array/manifest.json", "[\"somemaker-a\"]"}},
                   "unknown",
                   "",
                   "",
                   "===> No publisher found"}),
    [](const auto& info) { return std::string(info.param.name); });

using ManifestTest = test::ScanTest;

TEST_F(ManifestTest, BadManifestsAreNamedInTheScanLog) {
    lf_write(packages() / "Community/broken/manifest.json", "{ \"manufacturer\": ");
    lf_write(packages() / "Community/typed/manifest.json", "{\"manufacturer\": 5}");
    // Both lookups write to the same log, so the checks count from its end, where the latest
    // lookup's lines stand.
    for (const char* package : {"broken", "typed"}) {
        lf_publisherOfScenery((packages() / "Community" / package / "scenery/LOWG.bgl").string());
        const std::vector<std::string> lines = lf_scanLogCopy();
        // Guards the index below: size() is unsigned, so with fewer than two lines the subtraction
        // would wrap to a huge number.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_THAT(lines[lines.size() - 2], ::testing::StartsWith("exception in lf_searchManifest: "))
            << package;
        EXPECT_EQ(lines.back(), "===> No publisher found");
    }
    // Only the "typed" manifest can give this text; "broken" ends after the colon and fails as
    // JSON before any value has a type.
    EXPECT_THAT(lf_scanLogCopy(), Contains(::testing::HasSubstr("\"manufacturer\" is not a text")));
}

TEST_F(ManifestTest, LongValuesAreCutBeforeMatching) {
    // 300 letters after the pattern, and 300 two-byte characters.
    const std::string manufacturer = "somemaker-" + std::string(300, 'x');
    // The limit counts characters, not bytes. These 300 characters take 600 bytes and must shrink
    // to 256 characters, or 512 bytes; a cut at 256 bytes would keep only 128 of them.
    std::string creator;
    for (int i = 0; i < 300; ++i)
        creator += "\xc3\xa9";
    lf_write(packages() / "Community/long/manifest.json", lf_manifest(manufacturer, creator));

    const PublisherInfo info =
        lf_publisherOfScenery((packages() / "Community/long/scenery/LOWG.bgl").string());

    EXPECT_EQ(info.publisher, "Some Maker");
    // 10 characters of "somemaker-" and 246 of the 300 letters remain. The pattern stands at the
    // front, so the cut text still matches.
    EXPECT_EQ(info.manufacturer, manufacturer.substr(0, 256));
    EXPECT_EQ(info.creator, creator.substr(0, 512)); // 256 characters of two bytes
}

TEST_F(ManifestTest, ReadOncePerPackageWithinAScan) {
    ORVL_SKIP_ON_WINDOWS("the expected log lines join the folders with \"/\"");
    const fs::path manifest = packages() / "Community/pack/manifest.json";
    lf_write(manifest, lf_manifest("somemaker-first", ""));
    const std::string first = (packages() / "Community/pack/scenery/A.bgl").string();
    // Lies one folder deeper than the first file, so the remembered manifest must be shared by the
    // whole package and not just by one scenery folder.
    const std::string second = (packages() / "Community/pack/scenery/world/B.bgl").string();
    EXPECT_EQ(lf_publisherOfScenery(first).manufacturer, "somemaker-first");

    // A later airport of the same package takes what the first read gave.
    lf_write(manifest, lf_manifest("somemaker-second", ""));
    EXPECT_EQ(lf_publisherOfScenery(second).manufacturer, "somemaker-first");
    EXPECT_THAT(lf_scanLogCopy(), Contains(manifest.string() + " found"));

    // A new scan reads it again.
    gf_clearManifestCache();
    // The file has held the second text since before the previous lookup, so only the cleared
    // cache can explain the changed answer.
    EXPECT_EQ(lf_publisherOfScenery(second).manufacturer, "somemaker-second");
}

TEST_F(ManifestTest, HugeManifestIsRefusedUnread) {
    // The padding alone is as long as the limit, so the text around it pushes the file over. It is
    // valid JSON with a maker of the kind that matches elsewhere, so "unknown" must come from the
    // size check.
    lf_write(packages() / "Community/huge/manifest.json", "{\"manufacturer\": \"somemaker-h\", \"pad\": \"" +
                                                              std::string(g_manifestSizeLimit, 'x') + "\"}");
    const PublisherInfo info = lf_publisherOfScenery((packages() / "Community/huge/scenery/A.bgl").string());
    EXPECT_EQ(info.publisher, "unknown");
    EXPECT_THAT(lf_scanLogCopy(), Contains(::testing::HasSubstr("more than a manifest can be")));
}

// In the cases without a usable manifest the answer is an empty path, not an exception, even for a
// missing folder or a plain file given as the folder.
TEST_F(ManifestTest, FindManifestInFolder) {
    EXPECT_EQ(lf_findManifestInFolder(packages() / "missing"), fs::path());
    lf_write(packages() / "file.txt", "x");
    EXPECT_EQ(lf_findManifestInFolder(packages() / "file.txt"), fs::path());
    // A folder named manifest.json is no manifest.
    fs::create_directories(packages() / "p/manifest.json");
    EXPECT_EQ(lf_findManifestInFolder(packages() / "p"), fs::path());
    lf_write(packages() / "q/manifest.json", "{}");
    // The text is just "{}": finding the file does not depend on its holding a maker.
    EXPECT_EQ(lf_findManifestInFolder(packages() / "q"), packages() / "q/manifest.json");
}

// The simulator's own airport packages are found by a case-blind word test
// instead of a pattern match; both must agree.
TEST(SimaddonPathTest, AgreesWithThePatternMatch) {
    // Mixes letter case, a longer word that still contains the pattern ("asobo-airports"), near
    // misses by one character and an empty path.
    for (const char* path : {"x/microsoft-airport-lowi/a.bgl", "x/Microsoft-Airport-LOWI/a.bgl",
                             "x/ASOBO-AIRPORT-x/a.bgl", "x/asobo-airports/a.bgl", "x/microsoft-airpor/a.bgl",
                             "x/microsoft_airport/a.bgl", "x/asobo-scenery/a.bgl", ""}) {
        // Computed rather than listed, so a change to just one of the two ways of matching shows
        // up here.
        const bool expected =
            gf_containsPattern(path, "microsoft-airport") || gf_containsPattern(path, "asobo-airport");
        EXPECT_EQ(gf_isSimaddonSceneryPath(path), expected) << path;
    }
}

} // namespace
