/*
 * Runs the file writers and readers on real files and checks the bytes on disk, the return values
 * and the note kept about a failed write. The central part pairs writers with disk faults: the
 * folder is recorded, the fault switched on, the writer run, the fault switched off, and the
 * folder must then be as it was. An injected fault and a file-size limit reach beyond the call
 * under test, so they have to end before anything else is written. The remaining tests cover
 * reading lines, saving XML, and counting, listing and removing files.
 */
#include "core/exceptions.h"
#include "core/file_utils.h"
#include "core/write_failure.h"
#include "support/file_size_limit.h"
#include "support/process_limits.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

namespace {

class FileUtilsTest : public test::FolderTest {};

TEST_F(FileUtilsTest, WrittenTextHasCrLfLineEnds) {
    // With true a line end is added after the last line. The \r\n already in the text must not
    // turn into \r\r\n.
    ASSERT_TRUE(gf_writeFile("a\nb\r\nc", "t.txt", true));
    EXPECT_EQ(readFile("t.txt"), "a\r\nb\r\nc\r\n");
    ASSERT_TRUE(gf_writeLines({"x", "y"}, "l.txt"));
    EXPECT_EQ(readFile("l.txt"), "x\r\ny\r\n");
    // Line ends at either edge and one after another.
    const std::pair<const char*, const char*> cases[] = {{"\na", "\r\na"},     {"a\n", "a\r\n"},
                                                         {"\n\n", "\r\n\r\n"}, {"\r\n\n", "\r\n\r\n"},
                                                         {"\r", "\r"},         {"", ""}};
    // Only \n is expanded: a lone \r stays as it is, and "\r\n\n" gives two line ends, not three.
    // With false nothing is added, so empty text gives an empty file.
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
    // A missing parent folder is an error; the writer does not create it.
    EXPECT_FALSE(gf_writeBytes("a", "no/such/folder/t.txt", WriteMode::createInPlace));
    int files = 0;
    for (const auto& e : fs::directory_iterator("."))
        files += e.is_regular_file();
    // The three are n.txt, target.txt and link.txt, which is a regular file by now.
    EXPECT_EQ(files, 3); // no temporary file stays
}

TEST_F(FileUtilsTest, CreateInPlaceLeavesNoHalfFileWhenTheWriteFails) {
    // A file-size limit makes the write fail part way, as a full disk would.
    if (!test::canLimitFileSize())
        GTEST_SKIP() << "no per-process file size limit here to make the write fail part way";
    // Starts as true so that the check below can pass only through the result of the write.
    bool written = true;
    {
        // The limit lasts to the end of this block, so the checks and their output run without it.
        // 1000 bytes against a limit of 100 make the write fail after it has begun.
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
    // The folder "dir" is not a regular file, so nothing at all may be counted.
    EXPECT_EQ(files, 0);
}

// Every file below the working folder with its size and a digest of its
// bytes (a failure prints this, not a megabyte).
std::map<std::string, std::string> lf_filesHere() {
    // The map is sorted by path, so two snapshots compare equal whatever order the folder is
    // walked in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        if (!entry.is_regular_file())
            continue;
        const std::string bytes = readFile(entry.path());
        // std::hash gives equal results for equal bytes within one run, which is enough to compare
        // a snapshot from before the write with one from after it.
        files[entry.path().string()] = std::to_string(bytes.size()) + " bytes, digest " +
                                       std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

// A disk that fails the writers: at once or part way through a file
// (injected), or a real kernel refusal part way (a file-size limit, which
// fails the write with EFBIG as a full disk fails it with ENOSPC).
struct DiskFault {
    const char* name;
    // The errno value that the failure note must carry.
    int error;
    // begin and end belong together: a fault left on would reach later writes and later tests.
    std::function<void()> begin;
    std::function<void()> end;
    bool fileSizeLimit; // only where the platform limits file sizes
};

const DiskFault kDiskFaults[] = {
    {"FullAtOnce", ENOSPC, [] { gf_injectWriteFault(ENOSPC, 0); }, [] { gf_clearWriteFault(); }, false},
    {"FullPartWay", ENOSPC, [] { gf_injectWriteFault(ENOSPC, 3000); }, [] { gf_clearWriteFault(); }, false},
    {"FileSizeLimit", EFBIG, [] { test::limitFileSize(3000); }, test::unlimitFileSize, true},
};

// One writer of this file, asked to write t.txt (or new.txt, which is not
// there yet) with more than the fault lets through.
struct FailingWriter {
    const char* name;
    const char* target;
    std::function<bool()> write;
};

// Longer than the 3000 bytes of the part-way faults, so a single write of it meets each of them.
const std::string kLong(10000, 'x');

// The writers that do not use kLong also exceed 3000 bytes: 20000 lines of six bytes make 120000,
// and source.bin has 1048576. The functions run only when a test calls them, after the test has
// made its files.
const FailingWriter kFailingWriters[] = {
    {"WriteFile", "t.txt", [] { return gf_writeFile(kLong, "t.txt", true); }},
    {"WriteFileInPlaceOverAnOldFile", "t.txt",
     [] { return gf_writeFile(kLong, "t.txt", true, WriteMode::createInPlace); }},
    {"WriteFileInPlaceNew", "new.txt",
     [] { return gf_writeFile(kLong, "new.txt", true, WriteMode::createInPlace); }},
    {"WriteLines", "t.txt", [] { return gf_writeLines(std::vector<std::string>(20000, "line"), "t.txt"); }},
    {"CopyFile", "t.txt", [] { return gf_copyFile("source.bin", "t.txt"); }},
    {"SaveXml", "t.txt",
     [] {
         pugi::xml_document document;
         document.append_child("parameters").append_attribute("x") = kLong.c_str();
         return gf_saveXml(document, "t.txt");
     }},
    {"Replacement", "t.txt",
     [] {
         FileReplacement file("t.txt");
         for (int i = 0; i < 10; ++i)
             file.write(kLong);
         // The results of the single writes are not looked at, so a failure in any of them has to
         // show in commit.
         return file.commit();
     }},
};

// GoogleTest finds PrintTo by the argument's type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const DiskFault& fault, std::ostream* out) {
    *out << fault.name;
}
void PrintTo(const FailingWriter& writer, std::ostream* out) {
    *out << writer.name;
}

// The parameter is a pair of writer and fault; seven writers and three faults give 21 tests.
class FailingWriteTest : public test::FolderTest,
                         public ::testing::WithParamInterface<std::tuple<FailingWriter, DiskFault>> {};

// A write that fails leaves no partial, empty or temporary file, the old
// file as it was, and the file and the system's reason noted for the
// caller's message.
TEST_P(FailingWriteTest, LeavesTheOldFileAndNotesWhy) {
    const auto& [writer, fault] = GetParam();
    if (fault.fileSizeLimit && !test::canLimitFileSize())
        GTEST_SKIP() << "no per-process file size limit here; the injected faults stand in for it";
    // Both files are made before the fault begins. Under the limit of 3000 bytes source.bin could
    // not be written.
    writeFile("t.txt", "old content");
    writeFile("source.bin", std::string(1 << 20, 's'));
    const auto before = lf_filesHere();
    fault.begin();
    const bool written = writer.write();
    // The note is read straight after the writer, since a later successful write clears it.
    const WriteFailure failure = gf_lastWriteFailure();
    // Ended before the checks, so that a failed check cannot leave the fault on and its output is
    // not limited.
    fault.end();
    EXPECT_FALSE(written);
    // For new.txt, which is not in the first snapshot, equality means that the file must not
    // exist.
    EXPECT_EQ(lf_filesHere(), before);
    // The note names the file the caller asked for, not a temporary one.
    EXPECT_EQ(failure.file, fs::path(writer.target));
    EXPECT_EQ(failure.errorNumber, fault.error);
}

INSTANTIATE_TEST_SUITE_P(Writers, FailingWriteTest,
                         ::testing::Combine(::testing::ValuesIn(kFailingWriters),
                                            ::testing::ValuesIn(kDiskFaults)),
                         [](const auto& info) {
                             // Joins both names, as in WriteFileFullAtOnce. Test names must be
                             // unique and may hold only letters, digits and underscores.
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

TEST_F(FileUtilsTest, AWriteThatSucceedsClearsTheNoteOfAnEarlierFailure) {
    gf_injectWriteFault(ENOSPC, 0);
    EXPECT_FALSE(gf_writeFile("a", "t.txt", false));
    gf_clearWriteFault();
    // Clearing the injected fault leaves the note in place; the successful write below removes it.
    EXPECT_EQ(gf_writeFailureCause(), "t.txt: No space left on device");
    EXPECT_TRUE(gf_writeFile("a", "t.txt", false));
    EXPECT_EQ(gf_writeFailureCause(), "");
}

TEST_F(FileUtilsTest, ReadLinesStripsCarriageReturns) {
    std::istringstream in("a\r\nb\nc");
    std::vector<std::string> lines;
    gf_readLines(in, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
    // Reading up to the end normally sets the stream's end flag, so good() shows that the state
    // has been cleared for the caller.
    EXPECT_TRUE(in.good());
}

TEST_F(FileUtilsTest, ReadFile) {
    FileLines missing{"none.txt", {}};
    // A missing file and an empty one both give a null pointer, so the caller cannot tell them
    // apart by the result.
    EXPECT_EQ(gf_readFile(missing, 32), nullptr);
    writeFile("empty.txt", "");
    FileLines empty{"empty.txt", {}};
    EXPECT_EQ(gf_readFile(empty, 32), nullptr);
    writeFile("two.txt", "1\r\n2\r\n");
    FileLines two{"two.txt", {}};
    ASSERT_NE(gf_readFile(two, 32), nullptr);
    // The lines land in the object passed in, and the final line end adds no empty line.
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
    // A file that is not there counts as success: what matters is that nothing is left under the
    // name.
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
    // EHAM1 is too long, EHA too short and LFPG has the wrong extension. KJFK.XML shows that the
    // case of the extension does not matter.
    for (const char* name : {"EHAM.xml", "KJFK.XML", "EHAM1.xml", "EHA.xml", "LFPG.txt"})
        writeFile(fs::path("a") / name, "");
    // A folder whose name fits the pattern must not be listed.
    fs::create_directories("a/EGLL.xml");
    EXPECT_EQ(gf_listXmlFiles("a"), (std::vector<std::string>{"EHAM", "KJFK"}));
}

TEST_F(FileUtilsTest, RemoveFilesInFolder) {
    // A missing folder is accepted without an exception.
    gf_removeFilesInFolder("none");
    writeFile("r/a", "");
    fs::create_directories("r/empty");
    gf_removeFilesInFolder("r");
    EXPECT_TRUE(fs::is_empty("r"));
    writeFile("r/full/x", "");
    // An empty sub-folder was removed above, but one that holds a file makes the call throw.
    EXPECT_THROW(gf_removeFilesInFolder("r"), orv::UserErrorException);
}

} // namespace
