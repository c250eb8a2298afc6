#include "core/data_base.h"
#include "core/xml_read_arena.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

// Under the address sanitizer regions stay empty and everything comes from malloc.
bool lf_regionsUsable() {
    HugePageRegion probe(1);
    return probe.allocate(1) != nullptr;
}

std::string lf_bigDocument() {
    std::string text = "<list>";
    for (int i = 0; i < 20000; ++i)
        text += "<e a=\"" + std::to_string(i) + "\" b=\"x\"/>";
    return text + "</list>";
}

TEST(XmlReadArena, DocumentInsideTheArenaComesFromIt) {
    const std::string text = lf_bigDocument();
    XmlReadArena arena(text.size());
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str()));
    if (lf_regionsUsable()) {
        EXPECT_GT(arena.used(), text.size());
    }
    EXPECT_EQ(std::string(document.child("list").last_child().attribute("a").value()), "19999");
}

// The sanitizers catch a block given to the wrong release function.
TEST(XmlReadArena, DocumentsBeforeAfterAndOnOtherThreadsUseMalloc) {
    const std::string text = lf_bigDocument();
    auto before = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(before->load_string(text.c_str()));
    {
        XmlReadArena arena(text.size());
        const std::size_t used = arena.used();
        std::jthread other([&text] {
            pugi::xml_document elsewhere;
            EXPECT_TRUE(elsewhere.load_string(text.c_str()));
        });
        other.join();
        EXPECT_EQ(arena.used(), used);
        before.reset();
        // A nested arena stays empty; the outer one serves.
        XmlReadArena nested(text.size());
        pugi::xml_document inside;
        ASSERT_TRUE(inside.load_string(text.c_str()));
        EXPECT_EQ(nested.used(), 0u);
        if (lf_regionsUsable()) {
            EXPECT_GT(arena.used(), used);
        }
    }
    pugi::xml_document after;
    EXPECT_TRUE(after.load_string(text.c_str()));
}

TEST(XmlReadArena, FullArenaFallsBackToMalloc) {
    const std::string text = lf_bigDocument();
    XmlReadArena arena(16); // far too small for this document
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str()));
    EXPECT_EQ(std::string(document.child("list").first_child().attribute("a").value()), "0");
}

class XmlReadFolderTest : public test::FolderTest {};

// A folder loaded as an XML file reports a size near the largest offset; the
// load fails cleanly instead of asking an allocator for that much.
TEST_F(XmlReadFolderTest, AFolderLoadedAsAFileFailsCleanly) {
    std::filesystem::create_directories("folder.xml");
    pugi::xml_document document;
    EXPECT_FALSE(document.load_file("folder.xml"));
}

TEST(XmlReadArena, EmptyArenaChangesNothing) {
    XmlReadArena arena(0);
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string("<a/>"));
    EXPECT_EQ(arena.used(), 0u);
}

} // namespace

namespace {

TEST(RegistrationPool, RegionsGoWithTheLastBlock) {
    EXPECT_EQ(gf_registrationPoolBlocks(), 0u);
    {
        RegistrationMap map;
        map.reserve(1000);
        for (int i = 0; i < 1000; ++i)
            map.try_emplace("REG" + std::to_string(i), RegcodeRecord{"KLM", "B738", "", i % 2 == 0});
        EXPECT_GT(gf_registrationPoolBlocks(), 1000u);
        RegistrationMap copy = map;
        map = RegistrationMap();
        EXPECT_EQ(copy.at("REG998").type, "B738");
        EXPECT_TRUE(copy.at("REG998").cargo);
    }
    EXPECT_EQ(gf_registrationPoolBlocks(), 0u);
    // A new map after the release gets fresh storage.
    RegistrationMap again;
    again.try_emplace("PH-BXA", RegcodeRecord{"KLM", "B738", "", false});
    EXPECT_EQ(again.at("PH-BXA").airl, "KLM");
}

} // namespace
