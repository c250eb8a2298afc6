/*
 * Checks both directions of the meta block in an XML document: gf_appendMeta writes it, and
 * gf_checkMeta decides whether a document carries the required entries. The first test feeds the
 * written block back to the check, so the two must agree. A rejected document also leaves a line
 * in the log, which is why the log is opened before each test and its error lines are counted.
 */
#include "core/log.h"
#include "core/meta.h"
#include "core/settings.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cctype>

namespace {

class MetaTest : public test::FolderTest {
protected:
    void SetUp() override { gf_openLog(); }

    static int errorLines() {
        const std::string log = test::logText();
        int n = 0;
        for (auto at = log.find("===> meta data incorrect?"); at != std::string::npos;
             at = log.find("===> meta data incorrect?", at + 1))
            ++n;
        return n;
    }
};

TEST_F(MetaTest, AppendWritesMetaFirstWithTheFiveEntriesInOrder) {
    // This global flag decides the last entry: false must give the value 2024 below. It is set
    // here so that the result does not depend on an earlier test.
    MSFS_2020.store(false);
    pugi::xml_document document;
    ASSERT_TRUE(gf_appendMeta(document));
    // Added after the meta block, as a file's content would be; the block must still be the first
    // child.
    document.append_child("parameters");
    const pugi::xml_node meta = document.first_child();
    EXPECT_STREQ(meta.name(), "meta");
    std::vector<std::pair<std::string, std::string>> entries;
    for (pugi::xml_node info : meta.children()) {
        EXPECT_STREQ(info.name(), "info");
        EXPECT_STREQ(info.first_attribute().name(), "name");
        entries.emplace_back(info.attribute("name").as_string(), info.attribute("value").as_string());
    }
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"author", "ORVL"}));
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"version", "10.7.1"}));
    EXPECT_EQ(entries[2].first, "date");
    // Three-letter month, blank, two-digit day, comma, blank, four-digit year.
    const std::string& date = entries[2].second;
    // For example "Jan 01, 2025": 3 letters, a blank, 2 digits, a comma, a blank and 4 digits make
    // 12. The fixed positions tested below rely on this length, so a mismatch ends the test here.
    ASSERT_EQ(date.size(), 12u) << date;
    EXPECT_TRUE(std::isupper(date[0]) && std::islower(date[1]) && std::islower(date[2])) << date;
    EXPECT_TRUE(date[3] == ' ' && date[6] == ',' && date[7] == ' ') << date;
    for (int i : {4, 5, 8, 9, 10, 11})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[i]))) << date;
    EXPECT_EQ(entries[3], (std::pair<std::string, std::string>{"copyright", g_copyrightLine}));
    EXPECT_EQ(entries[4], (std::pair<std::string, std::string>{"MSFS", "2024"}));
    EXPECT_TRUE(gf_checkMeta(document));
}

TEST_F(MetaTest, AppendRefusesANodeThatIsNeitherDocumentNorElement) {
    pugi::xml_document document;
    // pugixml lets only documents and elements have children, so nothing can be appended to this
    // text node.
    pugi::xml_node text = document.append_child(pugi::node_pcdata);
    EXPECT_FALSE(gf_appendMeta(text));
}

struct CheckCase {
    const char* xml;
    bool passes;
};

class MetaCheckTest : public MetaTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(MetaCheckTest, PresenceOfAuthorDateAndVersionDecides) {
    const auto& c = GetParam();
    pugi::xml_document document;
    // pugixml accepts several elements at the top level, so a meta block beside parameters loads
    // without a common root.
    ASSERT_TRUE(document.load_string(c.xml));
    EXPECT_EQ(gf_checkMeta(document), c.passes);
    // A rejected document gives exactly one error line, however many entries it lacks, and an
    // accepted one gives none.
    EXPECT_EQ(errorLines(), c.passes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MetaCheckTest,
    ::testing::Values(
        // Author, version and date alone pass; the values are not compared.
        CheckCase{"<meta><info name='author' value='x'/><info name='version' value=''/>"
                  "<info name='date' value='y'/></meta><parameters/>",
                  true},
        CheckCase{"<meta><info name='author' value='ORVL'/><info name='version' value='1.0.0'/></meta>",
                  false},
        CheckCase{"<meta><info name='date' value='Jan 01, 2025'/><info name='version' value='1.0.0'/></meta>",
                  false},
        // A meta block that is not at the top level does not count.
        CheckCase{"<root><meta><info name='author' value='ORVL'/><info name='version' value='1'/>"
                  "<info name='date' value='d'/></meta></root>",
                  false}));

} // namespace
