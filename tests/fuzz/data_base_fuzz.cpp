// Fuzzes the data-base reader and the coded-form restorers: any bytes give
// containers or one of the reader's own errors (user errors 60 and 61), never
// another exception, a crash or a read outside a text. A malformed entry must
// be skipped, not end the read.
#include "core/data_base.h"
#include "core/exceptions.h"
#include "core/publishers.h"
#include "core/scrambling.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// A folder of its own for the data base file, removed when the run ends.
struct FuzzFolder {
    std::filesystem::path root;
    FuzzFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvl-fuzz-dbase-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root = pattern;
    }
    ~FuzzFolder() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};

const std::filesystem::path& lf_file() {
    static const FuzzFolder folder;
    static const std::filesystem::path path = folder.root / "temp2.xml";
    return path;
}

void lf_restorers(const std::string& text) {
    try {
        gf_unscrambleRegcode(text);
    } catch (const std::out_of_range&) {
    }
    try {
        lf_unscrambleAirline(text);
    } catch (const std::runtime_error&) {
    }
    try {
        lf_unscrambleType(text);
    } catch (const std::runtime_error&) {
    }
    std::int32_t number = 0;
    gf_thirdpartyEntryMatches("fuzz", "EDDF", number, text);
    gf_containsPattern(text, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Codes and names are short; a long text would only slow the pattern compiles.
    const std::string head = text.substr(0, 64);
    lf_restorers(head);
    std::ofstream(lf_file(), std::ios::binary | std::ios::trunc) << text;
    try {
        gf_readDataBaseFile(lf_file());
    } catch (const orv::UserErrorException&) {
    }
    gf_publisherOf(head);
    gf_clearDataBase();
    return 0;
}
