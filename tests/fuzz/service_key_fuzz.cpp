// Fuzzes the service key file (RealTraffic.lic) as the start-up looks for
// the key: any file, in the working folder and in the service application's
// folder, gives a key or one of the start-up's errors (899, 900, 901),
// never a crash or another exception; a chosen key is one of the files'
// usable keys; and the key never reaches the log or an error text.
//
// The input holds the working folder's file and, after the file separator,
// the application folder's; without a separator that one is missing.
#include "core/exceptions.h"
#include "core/log.h"
#include "support/fuzz_support.h"
#include "support/message_text.h"
#include "support/temp_folders.h"
#include "traffic_client/service_key.h"

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using fuzz::check;

// Shorter texts may stand in the log or an error text for another reason
// ("RealTraffic", a path); a key this long does not by chance.
constexpr std::size_t kTellingKeyLength = 16;

std::optional<std::string> lf_keyOf(const fs::path& path) {
    try {
        return lf_readServiceKey(path);
    } catch (const orv::UserErrorException&) {
        return std::nullopt;
    }
}

// The log grows with every input; only what one input wrote is read.
std::uintmax_t lf_logSize() {
    gf_flushLog();
    return fs::file_size("Log.txt");
}

std::string lf_logFrom(std::uintmax_t position) {
    gf_flushLog();
    std::ifstream in("Log.txt", std::ios::binary);
    in.seekg(static_cast<std::streamoff>(position));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool lf_isUsable(const std::optional<std::string>& key) {
    return key && !key->empty() && *key != "?" && *key != g_serviceKeyTemplateText;
}

struct Search {
    bool found = false;
    std::string said; // its error text, what it logged and showed
};

// The files in both folders (none where nullopt), and the search.
Search lf_search(const std::optional<std::string>& local, const std::optional<std::string>& app) {
    fs::remove(gf_localServiceKeyPath());
    fs::remove(gf_appServiceKeyPath());
    if (local)
        test::writeFile(gf_localServiceKeyPath(), *local);
    if (app)
        test::writeFile(gf_appServiceKeyPath(), *app);
    const std::uintmax_t logged = lf_logSize();
    Search search;
    try {
        gf_findServiceKey();
        search.found = true;
    } catch (const orv::UserErrorException& e) {
        search.said = e.what();
    }
    search.said += lf_logFrom(logged) + test::informationText() + test::errorText();
    return search;
}

// The program's own words on every path of the search (its texts, the
// folders, the JSON library's errors), which it says whatever the key. The
// fuzzer builds keys out of them (it learns the texts the program compares
// with), and such a key then shows up there without having leaked.
std::string g_ownWords;

void lf_collectOwnWords() {
    const std::string a = R"({"License":"0WN-W0RDS-A-0000-0000-000000000000"})";
    const std::string b = R"({"License":"0WN-W0RDS-B-0000-0000-000000000000"})";
    const std::string unusable[] = {fmt::format(R"({{"License":"{}"}})", g_serviceKeyTemplateText),
                                    R"({"License":null})",
                                    R"({"Name":"x"})",
                                    "{",
                                    "[]",
                                    "x",
                                    R"({"License":tru)",
                                    R"({"License":"a)",
                                    R"({"License":1})",
                                    "\"\"",
                                    std::string(70000, ' ')};
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {a, b}, {a, a}, {a, std::nullopt}, {std::nullopt, a}, {std::nullopt, std::nullopt}};
    for (const std::string& other : unusable) {
        cases.emplace_back(a, other);
        cases.emplace_back(other, a);
        cases.emplace_back(other, std::nullopt);
        cases.emplace_back(std::nullopt, other);
    }
    for (const auto& [local, app] : cases)
        g_ownWords += lf_search(local, app).said + '\n';
}

void lf_checkSecret(const std::optional<std::string>& key, const std::string& said) {
    if (lf_isUsable(key) && key->size() >= kTellingKeyLength && g_ownWords.find(*key) == std::string::npos)
        check(said.find(*key) == std::string::npos, "a key never reaches the log or an error text");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useProgramFolder();
    fs::create_directories(gf_appServiceKeyPath().parent_path());
    gf_openLog();
    lf_collectOwnWords();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto files = fuzz::splitFiles(fuzz::text(data, size), 2);
    const auto [found, said] = lf_search(
        std::string(files[0]), files.size() == 2 ? std::optional<std::string>(files[1]) : std::nullopt);
    const std::optional<std::string> local = lf_keyOf(gf_localServiceKeyPath());
    const std::optional<std::string> app =
        files.size() == 2 ? lf_keyOf(gf_appServiceKeyPath()) : std::optional<std::string>();

    if (found) {
        check(lf_isUsable(g_serviceKey), "a chosen key is usable");
        check((lf_isUsable(app) && g_serviceKey == *app) || (lf_isUsable(local) && g_serviceKey == *local),
              "a chosen key is one of the files' keys");
        check(!(lf_isUsable(app) && lf_isUsable(local) && *app != *local), "two different keys are refused");
    } else {
        check(!(lf_isUsable(app) && lf_isUsable(local) && *app == *local), "two equal keys are taken");
        check(!(lf_isUsable(app) != lf_isUsable(local)), "a single usable key is taken");
    }
    lf_checkSecret(local, said);
    lf_checkSecret(app, said);
    return 0;
}
