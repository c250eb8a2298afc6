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

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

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

void lf_checkSecret(const std::optional<std::string>& key, const std::string& said) {
    if (lf_isUsable(key) && key->size() >= kTellingKeyLength)
        check(said.find(*key) == std::string::npos, "a key never reaches the log or an error text");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useProgramFolder();
    fs::create_directories(gf_appServiceKeyPath().parent_path());
    gf_openLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto files = fuzz::splitFiles(fuzz::text(data, size), 2);
    test::writeFile(gf_localServiceKeyPath(), files[0]);
    fs::remove(gf_appServiceKeyPath());
    if (files.size() == 2)
        test::writeFile(gf_appServiceKeyPath(), files[1]);
    const std::optional<std::string> local = lf_keyOf(gf_localServiceKeyPath());
    const std::optional<std::string> app =
        files.size() == 2 ? lf_keyOf(gf_appServiceKeyPath()) : std::optional<std::string>();

    const std::uintmax_t logged = lf_logSize();
    std::string said;
    bool found = false;
    try {
        gf_findServiceKey();
        found = true;
    } catch (const orv::UserErrorException& e) {
        said = e.what();
    }
    said += lf_logFrom(logged) + test::informationText() + test::errorText();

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
