/*
 * Tests how the service key is chosen between two license files, one in the application's folder
 * and one in the working folder. A table writes each combination of contents, runs the search and
 * compares the key, the error code and the log; single tests then cover the logged paths, the
 * error text, the template and a missing file. The search reports through g_serviceKey, the log
 * and a thrown user error, so the table checks all three together.
 */
#include "core/exceptions.h"
#include "core/log.h"
#include "support/test_folders.h"
#include "traffic_client/service_key.h"

#include <gtest/gtest.h>

#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeyA = "KEY-A-5f1c2e";
constexpr const char* kKeyB = "KEY-B-9d0a77";
// Compared byte for byte with the file the program writes, and its License text must count as no
// key.
constexpr const char* kTemplate = R"({"License":"fill in your license here","Name":"not relevant"})";

// The key is pasted in unescaped, so it must hold no quote or backslash.
std::string lf_keyFile(const char* key) {
    return std::string(R"({"License":")") + key + R"(","Name":"someone"})";
}

// A row expects either a key or an error: with a nonzero error, takenFrom is not looked at. For
// the contents, nullopt means no file, while "" means a file of zero bytes.
struct KeyFileCase {
    const char* name;
    std::optional<std::string> a; // content of InsideSystems/RealTraffic.lic
    std::optional<std::string> b; // content of RealTraffic.lic in the working folder
    const char* key;              // the key taken, or empty when an error is expected
    int error;                    // the user error's code, or 0
    char takenFrom;               // 'A' or 'B' when a key is taken
    const char* logged;           // a text the log must hold ("" for none)
    const char* notLogged;        // a text the log must not hold ("" for none)
};

// Makes GoogleTest print a failing case by its name instead of the bytes of the struct.
void PrintTo(const KeyFileCase& c, std::ostream* out) {
    *out << c.name;
}

class ServiceKeyTest : public test::FolderTest, public ::testing::WithParamInterface<KeyFileCase> {};
class ServiceKeyFileTest : public test::FolderTest {};

TEST_P(ServiceKeyTest, ChoosesTheUsableKey) {
    const KeyFileCase& c = GetParam();
    gf_openLog();
    const fs::path a = gf_appServiceKeyPath();
    const fs::path b = gf_localServiceKeyPath();
    if (c.a)
        test::writeFile(a, *c.a);
    if (c.b)
        test::writeFile(b, *c.b);

    // Stays empty unless a user error is thrown, so the success branch also proves that nothing
    // was thrown. An exception of another type is not caught here and fails the test.
    std::string errorText;
    try {
        gf_findServiceKey();
    } catch (const orv::UserErrorException& e) {
        errorText = e.what();
    }
    const std::string log = test::logText();
    if (c.error != 0) {
        // The text starts with a three-digit code, a colon and a space, five characters in all,
        // such as "899: ".
        EXPECT_EQ(errorText.substr(0, 5), std::to_string(c.error) + ": ") << errorText;
        EXPECT_TRUE(g_serviceKey.empty());
    } else {
        EXPECT_EQ(errorText, "");
        EXPECT_EQ(g_serviceKey, c.key);
        const fs::path chosen = c.takenFrom == 'A' ? a : b;
        EXPECT_NE(log.find("Your RealTraffic license was taken from \"" + chosen.string() + "\""),
                  std::string::npos)
            << log;
    }
    // Tests the first character, so "" skips the check; a null pointer is not allowed in the
    // table.
    if (*c.logged) {
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    if (*c.notLogged) {
        EXPECT_EQ(log.find(c.notLogged), std::string::npos) << log;
    }
    // The key is a secret: never in the log, never in an error text.
    for (const char* key : {kKeyA, kKeyB, "SECRET-PART"}) {
        // SECRET-PART comes from the row with broken JSON. A JSON parser's message may quote the
        // text it read last, so passing that message on unchanged could reveal a key.
        EXPECT_EQ(log.find(key), std::string::npos) << key;
        EXPECT_EQ(errorText.find(key), std::string::npos) << key;
    }
}

// Code 899 means no usable key, 900 two different ones, and 901 a file whose content cannot be
// read as a license. A broken application file does not end the search: AppBrokenLocalKey logs its
// 901 line and still takes KEY-B. When both files hold the same key, the application's file is the
// one named. The row names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Files, ServiceKeyTest,
    ::testing::Values(
        KeyFileCase{"OnlyLocal", std::nullopt, lf_keyFile(kKeyB), kKeyB, 0, 'B', "", "No valid"},
        KeyFileCase{"SameKeyInBoth", lf_keyFile(kKeyA), lf_keyFile(kKeyA), kKeyA, 0, 'A', "",
                    "Two different"},
        KeyFileCase{"LocalTemplateAppKey", lf_keyFile(kKeyA), kTemplate, kKeyA, 0, 'A', "", "Two different"},
        KeyFileCase{"AppTemplateLocalKey", kTemplate, lf_keyFile(kKeyB), kKeyB, 0, 'B', "", ""},
        KeyFileCase{"AppBrokenLocalKey", "{not json", lf_keyFile(kKeyB), kKeyB, 0, 'B',
                    "901: no license found in", ""},
        KeyFileCase{"AppWithoutMemberLocalKey", R"({"Name":"x"})", lf_keyFile(kKeyB), kKeyB, 0, 'B', "", ""},
        KeyFileCase{"TwoDifferentKeys", lf_keyFile(kKeyA), lf_keyFile(kKeyB), "", 900, ' ',
                    "===> Two different RT licenses found:", ""},
        KeyFileCase{"OnlyLocalTemplate", std::nullopt, kTemplate, "", 899, ' ',
                    "license: \"fill in your license here\"", ""},
        KeyFileCase{"NoFile", std::nullopt, std::nullopt, "", 899, ' ', "", "No valid RT license"},
        KeyFileCase{"LicenseIsNumber", std::nullopt, R"({"License":12345})", "", 901, ' ', "", ""},
        KeyFileCase{"NoLicenseMember", std::nullopt, R"({"Name":"x"})", "", 899, ' ', "license: \"?\"", ""},
        KeyFileCase{"EmptyLicense", std::nullopt, R"({"License":""})", "", 899, ' ', "", ""},
        KeyFileCase{"EmptyFile", std::nullopt, "", "", 901, ' ', "", ""},
        KeyFileCase{"BrokenJsonQuotesNoKey", std::nullopt, R"({"License":"SECRET-PART)", "", 901, ' ', "",
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceKeyFileTest, TwoDifferentKeysLogBothPaths) {
    gf_openLog();
    test::writeFile(gf_appServiceKeyPath(), lf_keyFile(kKeyA));
    test::writeFile(gf_localServiceKeyPath(), lf_keyFile(kKeyB));
    EXPECT_THROW(gf_findServiceKey(), orv::UserErrorException);
    const std::string log = test::logText();
    // The table checks only the heading of this message; here both paths must follow it.
    EXPECT_NE(log.find(gf_appServiceKeyPath().string()), std::string::npos);
    EXPECT_NE(log.find(gf_localServiceKeyPath().string()), std::string::npos);
}

TEST_F(ServiceKeyFileTest, NumberLicenseNamesFileAndTypeError) {
    test::writeFile(gf_localServiceKeyPath(), R"({"License":12345})");
    try {
        gf_findServiceKey();
        FAIL() << "no error";
    } catch (const orv::UserErrorException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(gf_localServiceKeyPath().string()), std::string::npos) << text;
        // This wording comes from the JSON library's type error, which has to survive inside the
        // user error beside the path.
        EXPECT_NE(text.find("type must be string"), std::string::npos) << text;
    }
}

TEST_F(ServiceKeyFileTest, TemplateIsWrittenAndHoldsNoKey) {
    gf_openLog();
    // A real key is in place first, which shows that the template replaces an existing file.
    test::writeFile(gf_localServiceKeyPath(), lf_keyFile(kKeyB));
    gf_writeServiceKeyTemplate();
    EXPECT_EQ(test::readFile(gf_localServiceKeyPath()), kTemplate);
    EXPECT_NE(test::logText().find("A RealTraffic license file \"" + gf_localServiceKeyPath().string() +
                                   "\" created to fill in your license"),
              std::string::npos);
    // Reading returns the placeholder like any other text; turning it down as a key is left to the
    // search.
    EXPECT_EQ(lf_readServiceKey(gf_localServiceKeyPath()), "fill in your license here");
}

TEST_F(ServiceKeyFileTest, UnopenableFileReadsAsEmpty) {
    // A missing file is no error for the reader. This fits the NoFile row, which ends in 899,
    // while an existing empty file gives 901.
    EXPECT_EQ(lf_readServiceKey(folders.work() / "missing.lic"), "");
}

} // namespace
