/*
 * Writes zip archives with libzip and returns them as bytes, intact or damaged on purpose.
 * corruptZipBytes() builds on zipBytes(), which lets writeZip() fill a temporary file and reads it
 * back before deleting the folder. Failures in libzip surface as exceptions, after the open
 * archive has been discarded.
 */
#include "support/zip_maker.h"
#include "support/temp_folders.h"
#include "platform/win32/path_text.h"

#include <zip.h>

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace test {

void writeZip(const fs::path& path, const ZipContent& entries) {
    int error = 0;
    zip_t* archive = zip_open(win32::textFromPath(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create zip " + path.string());
    for (const auto& [name, content] : entries) {
        zip_int64_t index = -1;
        if (!name.empty() && name.back() == '/') {
            index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip reads the buffer when the archive is closed; the entries
            // outlive that.
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // A successful add hands the source over to the archive; after a failed one it still
            // belongs to the caller.
            if (index < 0)
                zip_source_free(source);
        }
        // Shared by both kinds of entry, as each libzip call answers -1 on failure. Discarding
        // frees the archive without writing it.
        if (index < 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name + " to zip " + path.string());
        }
    }
    // The entries are compressed and written here, so a full disk shows up at this point. A failed
    // close leaves the archive open, hence the discard.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write zip " + path.string());
    }
}

std::string zipBytes(const ZipContent& entries) {
    const fs::path folder = makeTemporaryFolder("orvl-zip-");
    const fs::path file = folder / "entries.zip";
    writeZip(file, entries);
    std::string bytes = readFile(file);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return bytes;
}

// Needs at least one entry: the offsets are those of the header at the very start of the file.
std::string corruptZipBytes(const ZipContent& entries) {
    std::string bytes = zipBytes(entries);
    // Local file header: 30 fixed bytes, then the name and the extra field,
    // whose lengths are the little-endian words at offsets 26 and 28.
    auto word = [&bytes](std::size_t at) {
        // Through unsigned char, so that a byte of 0x80 or more is not sign-extended into the
        // upper bits. The bytes 0x05 0x01 give 261.
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes.at(at))) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes.at(at + 1))) << 8;
    };
    // For a first entry named "a.txt" without an extra field this is 35, and the loop changes
    // bytes 37 to 52. XOR with a non-zero value alters each of the sixteen, and at() throws if the
    // archive is too short.
    const std::size_t data = 30 + word(26) + word(28);
    for (std::size_t i = data + 2; i < data + 18; ++i)
        bytes.at(i) = static_cast<char>(bytes.at(i) ^ 0x5a);
    return bytes;
}

} // namespace test
