/*
 * Writes small zip files and reads them back through ZipArchive: open, take the entries, then read
 * each as text or into a stream. The failure tests cover files that do not open, and entries that
 * open but cannot be delivered. Opening reports failure by its return value and errorText,
 * readAsText by a ZipError, and readContent by a result other than 0.
 */
#include "core/zip_archive.h"
#include "support/test_folders.h"
#include "support/zip_maker.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;

namespace {

class ZipArchiveTest : public test::FolderTest {};

std::string lf_bigText() {
    std::string text;
    // One and a half chunks at least, so a read in steps of kChunkSize needs a second, partly
    // filled one. The numbered lines make a lost or repeated chunk visible in the comparison.
    for (int i = 0; text.size() < 3 * ZipEntry::kChunkSize / 2; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST_F(ZipArchiveTest, ListsEntriesInOrderAndReadsThem) {
    const std::string big = lf_bigText();
    test::writeZip("a.zip", {{"folder/", ""}, {"folder/EHAM.xml", "<a/>"}, {"big.bin", big}, {"empty", ""}});
    ZipArchive archive("a.zip");
    ASSERT_TRUE(archive.open()) << archive.errorText();
    const auto entries = archive.getEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].getName(), "folder/");
    EXPECT_TRUE(entries[0].isDirectory());
    EXPECT_EQ(entries[1].getName(), "folder/EHAM.xml");
    EXPECT_FALSE(entries[1].isDirectory());
    EXPECT_EQ(entries[1].readAsText(), "<a/>");
    EXPECT_EQ(entries[2].getSize(), big.size());
    EXPECT_EQ(entries[2].readAsText(), big);
    EXPECT_EQ(entries[3].readAsText(), "");

    // Streamed in chunks smaller than the content, and in the program's size.
    for (std::size_t chunk : {std::size_t{1000}, ZipEntry::kChunkSize}) {
        std::ostringstream out;
        EXPECT_EQ(entries[2].readContent(out, chunk), 0);
        EXPECT_EQ(out.str(), big);
    }
}

TEST_F(ZipArchiveTest, EntriesStayReadableAfterClose) {
    test::writeZip("a.zip", {{"x.txt", "content"}});
    ZipArchive archive("a.zip");
    ASSERT_TRUE(archive.open());
    // Taken before close, since the archive lists no entries afterwards; the entries already
    // handed out must still read their content.
    const auto entries = archive.getEntries();
    archive.close();
    EXPECT_FALSE(archive.isOpen());
    EXPECT_TRUE(archive.getEntries().empty());
    EXPECT_EQ(entries.at(0).readAsText(), "content");
}

TEST_F(ZipArchiveTest, OpenRefusesWhatIsNoArchive) {
    test::writeFile("text.zip", "this is not a zip archive at all");
    test::writeFile("empty.zip", "");
    // Three different failures: no file, a file with other content, and a file of zero bytes.
    for (const char* name : {"missing.zip", "text.zip", "empty.zip"}) {
        ZipArchive archive(name);
        EXPECT_FALSE(archive.open()) << name;
        EXPECT_FALSE(archive.errorText().empty()) << name;
        EXPECT_TRUE(archive.getEntries().empty()) << name;
    }
}

TEST_F(ZipArchiveTest, TruncatedArchiveDoesNotOpen) {
    const std::string bytes = test::zipBytes({{"a.txt", lf_bigText()}});
    // A zip keeps its central directory at the end, so dropping the second half removes the list
    // of entries.
    test::writeFile("cut.zip", bytes.substr(0, bytes.size() / 2));
    ZipArchive archive("cut.zip");
    EXPECT_FALSE(archive.open());
}

// Damaged compressed data inside an intact directory: the archive opens, but
// reading the entry fails instead of returning wrong content.
TEST_F(ZipArchiveTest, CorruptEntryFailsToRead) {
    test::writeFile("bad.zip", test::corruptZipBytes({{"a.txt", lf_bigText()}}));
    ZipArchive archive("bad.zip");
    ASSERT_TRUE(archive.open()) << archive.errorText();
    const auto entries = archive.getEntries();
    // Stops the test here if the list is empty, before entries[0] is used.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_THROW(entries[0].readAsText(), ZipError);
    std::ostringstream out;
    EXPECT_NE(entries[0].readContent(out), 0);
}

TEST_F(ZipArchiveTest, FailingOutputStreamIsAnError) {
    test::writeZip("a.zip", {{"a.txt", "abc"}});
    ZipArchive archive("a.zip");
    ASSERT_TRUE(archive.open());
    std::ostringstream out;
    // The stream refuses writes from the start, so the intact entry can fail only on the output
    // side.
    out.setstate(std::ios::badbit);
    EXPECT_NE(archive.getEntries().at(0).readContent(out), 0);
}

} // namespace
