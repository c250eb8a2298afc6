/*
 * Writes short files with known bytes, asks gf_detectEncoding for a code and hands that code to
 * gf_readTextFileUtf8, then compares the returned lines with the expected UTF-8. Tests of broken
 * input pass the code directly and check what is left in the line list after a failed read. The
 * failure tests open the log first and then look for the message, either in the log text or in
 * g_messageLine under its mutex. The last test leaves files aside and converts strings between
 * UTF-8 and UTF-16.
 */
#include "core/encoding.h"
#include "core/log.h"
#include "core/message_line.h"
#include "platform/win32/utf.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

using test::writeFile;

namespace {

std::string lf_utf16le(std::u16string_view text, bool bom) {
    // Neither literal holds a zero byte before its end, so the conversion from a char pointer
    // keeps both bytes of the mark.
    std::string out = bom ? "\xFF\xFE" : "";
    for (char16_t c : text) {
        // Low byte first: U+00E9 becomes E9 00. Appending single chars lets the zero bytes become
        // part of the string.
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::string lf_utf16be(std::u16string_view text) {
    std::string out = "\xFE\xFF";
    for (char16_t c : text) {
        // High byte first: 'o' becomes 00 6F.
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

class EncodingTest : public test::FolderTest {};

struct DetectCase {
    std::string bytes;
    int code;
};

TEST_F(EncodingTest, DetectEncodingFromTheMark) {
    // The big-endian literal is split in two because a and b are hex digits and would otherwise be
    // read as part of the \xFF escape.
    const DetectCase cases[] = {
        {"", kEncodingPlain},
        {"x", kEncodingPlain},
        {"\xFF\xFE", kEncodingUtf16Le},
        {"\xFE\xFF"
         "ab",
         kEncodingUtf16Be},
        {"\xEF\xBB\xBFx", kEncodingUtf8Bom},
        // Two bytes of the UTF-8 mark are not a mark: the text is plain.
        {"\xEF\xBBx", kEncodingPlain},
        {"\xEF\xBB", kEncodingPlain},
    };
    for (const auto& c : cases) {
        writeFile("f.txt", c.bytes);
        EXPECT_EQ(gf_detectEncoding("f.txt"), c.code) << testing::PrintToString(c.bytes);
    }
}

// Neither a missing file nor a folder is a text file: both give 5 and say so.
TEST_F(EncodingTest, MissingFileOrFolderIsLoggedAndGivesFive) {
    gf_openLog();
    std::filesystem::create_directories("folder.cfg");
    for (const char* path : {"missing.cfg", "folder.cfg"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(gf_detectEncoding(path), kEncodingNoFile);
        // The search text ends at "err: ", so the system's own wording of the reason is not
        // compared.
        EXPECT_NE(
            test::logText().find(std::string("cannot open file ") + path + " for character encoding, err: "),
            std::string::npos);
    }
}

TEST_F(EncodingTest, Utf16LittleEndianWithCrLfAndNoFinalLineEnd) {
    // U+00E9 takes two bytes in UTF-8 (C3 A9). U+1F600 is a surrogate pair in UTF-16 and must come
    // out as one four-byte sequence, F0 9F 98 80. The last line has no line end and must still be
    // returned.
    writeFile("a.cfg", lf_utf16le(u"[fltsim.0]\r\ntitle=Caf\u00e9 \U0001F600\r\nlast", true));
    std::vector<std::string> lines;
    ASSERT_TRUE(gf_readTextFileUtf8(gf_detectEncoding("a.cfg"), "a.cfg", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"[fltsim.0]", "title=Caf\xC3\xA9 \xF0\x9F\x98\x80", "last"}));
}

TEST_F(EncodingTest, Utf16BigEndian) {
    // The file ends with a line end, which must not add an empty third line. A bare \n ends a line
    // just as \r\n does.
    writeFile("b.cfg", lf_utf16be(u"one\r\ntwo\n"));
    std::vector<std::string> lines;
    ASSERT_TRUE(gf_readTextFileUtf8(gf_detectEncoding("b.cfg"), "b.cfg", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

TEST_F(EncodingTest, LoneSurrogateStopsWithTheLinesBefore) {
    gf_openLog();
    std::u16string text = u"good\r\nbad ";
    // A string literal cannot name a lone surrogate, so it is appended as a number. The \r after
    // it is no low surrogate, which leaves the pair incomplete.
    text += char16_t(0xD800);
    text += u"\r\nnever";
    writeFile("c.cfg", lf_utf16le(text, true));
    std::vector<std::string> lines;
    EXPECT_FALSE(gf_readTextFileUtf8(kEncodingUtf16Le, "c.cfg", lines));
    // The broken line is dropped whole, including its valid start "bad ", and reading does not go
    // on to the next line.
    EXPECT_EQ(lines, std::vector<std::string>{"good"});
    // The message line is shared state, so its mutex is held while the text is compared. It is
    // taken after the read has returned.
    std::lock_guard lock(g_messageLine.mutex);
    EXPECT_EQ(g_messageLine.error, "conversion from error from utf16 to utf8, code: 1113");
}

TEST_F(EncodingTest, TruncatedUtf16FileKeepsItsWholeLines) {
    gf_openLog();
    std::string bytes = lf_utf16le(u"one\r\ntwo", true);
    // The mark and eight characters make 18 bytes; this one makes 19.
    bytes += 'x'; // half a character
    writeFile("t.cfg", bytes);
    std::vector<std::string> lines;
    EXPECT_FALSE(gf_readTextFileUtf8(kEncodingUtf16Le, "t.cfg", lines));
    // The read returns false and still delivers both lines, so a false result does not mean an
    // empty list.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    std::lock_guard lock(g_messageLine.mutex);
    // rfind from position 0 gives 0 when the message starts with this text; whatever follows the
    // file name is left open.
    EXPECT_EQ(
        g_messageLine.error.rfind("conversion from error from utf16 to utf8: odd byte count in t.cfg", 0),
        0u);
}

TEST_F(EncodingTest, LargeUtf16FileAcrossReadBlocks) {
    // Lines long enough that units and line ends fall across block edges.
    std::u16string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
        expected.push_back(line);
        // Widening char by char is correct here because the lines are pure ASCII.
        text += std::u16string(line.begin(), line.end()) + u"\r\n";
    }
    writeFile("big.cfg", lf_utf16le(text, true));
    std::vector<std::string> lines;
    ASSERT_TRUE(gf_readTextFileUtf8(kEncodingUtf16Le, "big.cfg", lines));
    EXPECT_EQ(lines, expected);
}

TEST_F(EncodingTest, Utf8MarkIsRemovedFromTheFirstLineOnly) {
    // The second line starts with the same three bytes, but away from the start of the file they
    // are text and stay.
    writeFile("d.cfg", "\xEF\xBB\xBFone\r\n\xEF\xBB\xBFtwo\nthree");
    std::vector<std::string> lines;
    ASSERT_TRUE(gf_readTextFileUtf8(gf_detectEncoding("d.cfg"), "d.cfg", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "\xEF\xBB\xBFtwo", "three"}));
}

TEST_F(EncodingTest, PlainTextKeepsEveryByte) {
    // EF BB without BF is not valid UTF-8, yet it must come back unchanged: a plain file has its
    // line ends removed and is not checked or converted.
    writeFile("e.cfg", "\xEF\xBBx\r\ny");
    std::vector<std::string> lines;
    ASSERT_TRUE(gf_readTextFileUtf8(gf_detectEncoding("e.cfg"), "e.cfg", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"\xEF\xBBx", "y"}));
}

TEST_F(EncodingTest, MissingFileReadsNothing) {
    std::vector<std::string> lines;
    EXPECT_FALSE(gf_readTextFileUtf8(kEncodingPlain, "none.cfg", lines));
    EXPECT_TRUE(lines.empty());
}

TEST(Utf, RoundTripAndInvalidInput) {
    // One character each of one, two, three and four UTF-8 bytes.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(gf_utf16ToUtf8(gf_utf8ToUtf16(text)), text);
    EXPECT_TRUE(gf_utf8ToUtf16("").empty());

    const char* invalid[] = {
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong, three bytes
        "\xED\xA0\x80",     // an encoded surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xC3",             // truncated
        "\x80",             // a lone continuation byte
        "\xFF",
    };
    for (const char* bytes : invalid) {
        try {
            gf_utf8ToUtf16(bytes);
            // Reached only when the conversion did not throw. An exception of another type is not
            // caught here and fails the test.
            ADD_FAILURE() << "accepted " << testing::PrintToString(std::string(bytes));
        } catch (const win32::Utf8ConversionException& e) {
            EXPECT_EQ(e.errorCode(), 1113u);
            // Direction 0 is UTF-8 to UTF-16; the loop below expects 1 for the way back.
            EXPECT_EQ(e.direction(), 0u);
            EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence found in input string.");
        }
    }
    // A low surrogate with nothing before it, then a high surrogate that the end of the text cuts
    // off.
    for (std::u16string lone :
         {std::u16string(1, char16_t(0xDC00)), std::u16string(u"x") + char16_t(0xD83D)}) {
        try {
            gf_utf16ToUtf8(lone);
            ADD_FAILURE() << "accepted a lone surrogate";
        } catch (const win32::Utf8ConversionException& e) {
            EXPECT_EQ(e.direction(), 1u);
            EXPECT_STREQ(e.what(), "Invalid UTF-16 sequence found in input string.");
        }
    }
}

} // namespace
