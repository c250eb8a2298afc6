// Fuzzes the package manifest (manifest.json) as the publisher lookup of
// the add-on airport scan reads it: any file gives the manifest's values,
// no manifest, or an error the lookup logs, never a crash, a hang or another
// exception; values are cut to their limit; and the lookup of a scenery
// file in the package always answers.
#include "airport_data/airport_scan.h"
#include "airport_data/publisher_lookup.h"
#include "support/fuzz_support.h"
#include "support/temp_folders.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

using fuzz::check;

const fs::path kPackage = "Community/fuzz-airport-eham";

// Characters (UTF-8 code points) of a text: the bytes that start one.
std::size_t lf_characters(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

void lf_checkValue(const std::string& value) {
    check(lf_characters(value) <= g_manifestValueLimit, "a manifest value is cut to its limit");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useProgramFolder();
    fs::create_directories(kPackage / "scenery");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path manifest = kPackage / "manifest.json";
    test::writeFile(manifest, fuzz::text(data, size));
    try {
        if (const ManifestInfo info = lf_readManifest(manifest)) {
            lf_checkValue(info->manufacturer);
            lf_checkValue(info->creator);
        }
    } catch (const std::runtime_error&) {
        // Too large, no object, or a value that is no text.
    } catch (const nlohmann::json::exception&) {
        // No JSON.
    }

    gf_clearManifestCache();
    const PublisherInfo found = lf_publisherOfScenery((kPackage / "scenery" / "EHAM.bgl").string());
    check(found.publisher == "unknown", "a manifest alone names no publisher the lists do not know");
    lf_checkValue(found.manufacturer);
    lf_checkValue(found.creator);
    gf_clearManifestCache();
    g_scanLog.clear();
    return 0;
}
