#include "core/exceptions.h"
#include "core/file_utils.h"
#include "support/test_folders.h"
#include "support/process_limits.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <sstream>
#include <utility>


namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

namespace {

class FileUtilsTest : public test::FolderTest {};

TEST_F(FileUtilsTest, WrittenTextHasCrLfLineEnds) {
    ASSERT_TRUE(gf_writeFile("a\nb\r\nc", "t.txt", true));
    EXPECT_EQ(readFile("t.txt"), "a\r\nb\r\nc\r\n");
    ASSERT_TRUE(gf_writeLines({"x", "y"}, "l.txt"));
    EXPECT_EQ(readFile("l.txt"), "x\r\ny\r\n");
    // Line ends at either edge and one after another.
    const std::pair<const char*, const char*> cases[] = {{"\na", "\r\na"},     {"a\n", "a\r\n"},
                                                         {"\n\n", "\r\n\r\n"}, {"\r\n\n", "\r\n\r\n"},
                                                         {"\r", "\r"},         {"", ""}};
    for (const auto& [text, expected] : cases) {
        ASSERT_TRUE(gf_writeFile(text, "c.txt", false));
        EXPECT_EQ(readFile("c.txt"), expected) << testing::PrintToString(text);
    }
}

TEST_F(FileUtilsTest, CreateInPlaceMakesANewFileAndReplacesAnOldOne) {
    ORVL_SKIP_ON_WINDOWS("the test makes a symbolic link, which libstdc++ cannot make there");
    ASSERT_TRUE(gf_writeFile("new", "n.txt", true, WriteMode::createInPlace));
    EXPECT_EQ(readFile("n.txt"), "new\r\n");
    ASSERT_TRUE(gf_writeFile("second", "n.txt", false, WriteMode::createInPlace));
    EXPECT_EQ(readFile("n.txt"), "second");
    // A link at the path is replaced, never written through.
    writeFile("target.txt", "keep");
    fs::create_symlink("target.txt", "link.txt");
    ASSERT_TRUE(gf_writeBytes("mine", "link.txt", WriteMode::createInPlace));
    EXPECT_EQ(readFile("target.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink("link.txt"));
    EXPECT_EQ(readFile("link.txt"), "mine");
    EXPECT_FALSE(gf_writeBytes("a", "no/such/folder/t.txt", WriteMode::createInPlace));
    int files = 0;
    for (const auto& e : fs::directory_iterator("."))
        files += e.is_regular_file();
    EXPECT_EQ(files, 3); // no temporary file stays
}

TEST_F(FileUtilsTest, CreateInPlaceLeavesNoHalfFileWhenTheWriteFails) {
    // A file-size limit makes the write fail part way, as a full disk would.
    if (!test::FileSizeLimit::available())
        GTEST_SKIP() << "no per-process file size limit here to make the write fail part way";
    bool written = true;
    {
        test::FileSizeLimit limit(100);
        written = gf_writeBytes(std::string(1000, 'x'), "big.txt", WriteMode::createInPlace);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists("big.txt"));
}

TEST_F(FileUtilsTest, AFailedWriteLeavesNoTemporaryFile) {
    EXPECT_FALSE(gf_writeFile("a", "no/such/folder/t.txt", false));
    fs::create_directory("dir");
    // The target is a folder: the rename fails and the temporary file goes.
    EXPECT_FALSE(gf_writeFile("a", "dir", false));
    int files = 0;
    for (const auto& e : fs::directory_iterator("."))
        files += e.is_regular_file();
    EXPECT_EQ(files, 0);
}

TEST_F(FileUtilsTest, ReadLinesStripsCarriageReturns) {
    std::istringstream in("a\r\nb\nc");
    std::vector<std::string> lines;
    gf_readLines(in, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(in.good());
}

TEST_F(FileUtilsTest, ReadFile) {
    FileLines missing{"none.txt", {}};
    EXPECT_EQ(gf_readFile(missing, 32), nullptr);
    writeFile("empty.txt", "");
    FileLines empty{"empty.txt", {}};
    EXPECT_EQ(gf_readFile(empty, 32), nullptr);
    writeFile("two.txt", "1\r\n2\r\n");
    FileLines two{"two.txt", {}};
    ASSERT_NE(gf_readFile(two, 32), nullptr);
    EXPECT_EQ(two.lines, (std::vector<std::string>{"1", "2"}));
}

TEST_F(FileUtilsTest, SaveXmlReplacesTheFileWhole) {
    pugi::xml_document doc;
    doc.append_child("parameters").append_attribute("x") = "1";
    ASSERT_TRUE(gf_saveXml(doc, "p.xml"));
    pugi::xml_document back;
    ASSERT_TRUE(back.load_file("p.xml"));
    EXPECT_STREQ(back.child("parameters").attribute("x").value(), "1");
    EXPECT_FALSE(gf_saveXml(doc, "missing/p.xml"));
}

TEST_F(FileUtilsTest, RemoveIfExists) {
    EXPECT_TRUE(lf_removeIfExists("none"));
    writeFile("f", "x");
    EXPECT_TRUE(lf_removeIfExists("f"));
    EXPECT_FALSE(fs::exists("f"));
}

TEST_F(FileUtilsTest, CountFilesCountsRegularFilesOnly) {
    EXPECT_EQ(gf_countFiles("none"), 0);
    writeFile("d/a", "");
    writeFile("d/b", "");
    fs::create_directories("d/sub");
    EXPECT_EQ(gf_countFiles("d"), 2);
}

TEST_F(FileUtilsTest, ListXmlFilesTakesFourCharacterStemsSorted) {
    for (const char* name : {"EHAM.xml", "KJFK.XML", "EHAM1.xml", "EHA.xml", "LFPG.txt"})
        writeFile(fs::path("a") / name, "");
    fs::create_directories("a/EGLL.xml");
    EXPECT_EQ(gf_listXmlFiles("a"), (std::vector<std::string>{"EHAM", "KJFK"}));
}

TEST_F(FileUtilsTest, RemoveFilesInFolder) {
    gf_removeFilesInFolder("none");
    writeFile("r/a", "");
    fs::create_directories("r/empty");
    gf_removeFilesInFolder("r");
    EXPECT_TRUE(fs::is_empty("r"));
    writeFile("r/full/x", "");
    EXPECT_THROW(gf_removeFilesInFolder("r"), orv::UserErrorException);
}

} // namespace
