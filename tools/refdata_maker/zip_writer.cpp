// Writes the download archives with libzip.
#include "reference_data.h"

#include "core/file_utils.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

namespace refdata {
namespace {

// Drops an archive without writing its pending changes. This cleans up when writeZip throws.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

void writeZip(const std::filesystem::path& zipPath, const std::string& entryName, const std::string& content) {
    // When zip_open fails there is no archive to ask for a message, so the code comes back through
    // this variable.
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(win32::textFromPath(zipPath).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        throw std::runtime_error(fmt::format("{}: zip_open failed ({})", zipPath.string(), error));
    // The buffer stays alive until zip_close below has written it.
    zip_source_t* source = zip_source_buffer(archive.get(), content.data(), content.size(), 0);
    // A successful zip_file_add hands the source over to the archive; after a failed one it still
    // belongs to this function and must be freed here.
    if (source == nullptr || zip_file_add(archive.get(), entryName.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        if (source != nullptr)
            zip_source_free(source);
        throw std::runtime_error(fmt::format("{}: {}", zipPath.string(), zip_strerror(archive.get())));
    }
    // The output is written here. A failed close leaves the archive open, so the deleter still has
    // to discard it.
    if (zip_close(archive.get()) != 0)
        throw std::runtime_error(fmt::format("{}: {}", zipPath.string(), zip_strerror(archive.get())));
    // A successful close has freed the archive; without the release the deleter would free it
    // again.
    static_cast<void>(archive.release());
}

void writeAll(const ReferenceData& data, const std::filesystem::path& outFolder) {
    const std::filesystem::path input = outFolder / "input";
    // Creates outFolder as well, which the two archives below rely on.
    std::filesystem::create_directories(input);
    writeZip(outFolder / "dbase.zip", "dbase.xml", dataBaseXml(data));
    writeZip(outFolder / "AIG-regcodes.zip", "AIG-regcodes.xml", aigRegcodesXml(data));
    // All three texts are built before the first is written. A failed write throws and leaves the
    // earlier files in place.
    const std::pair<const char*, std::string> files[] = {{"airports_msfs.xml", airportsXml(data)},
                                                         {"airports_msfs_names.xml", airportNamesXml(data)},
                                                         {"fixes.xml", fixesXml(data)}};
    for (const auto& [name, text] : files) {
        if (!gf_writeFile(text, input / name, false))
            throw std::runtime_error(fmt::format("{}: cannot be written", (input / name).string()));
    }
}

} // namespace refdata
