/*
 * Opens a zip archive read-only, lists its entries and reads their contents whole or in chunks.
 * ZipArchive::open must succeed before getEntries finds anything; each entry then carries the
 * shared archive handle and its index, and opens its own file handle for every read. Failures are
 * told in three ways: open returns false and keeps a text, readAsText throws ZipError, and
 * readContent returns a libzip error code, with 0 for success.
 */
#include "core/zip_archive.h"
#include "platform/win32/path_text.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>

namespace {

std::string lf_zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied before zip_error_fini releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

} // namespace

// The shared pointer keeps the archive handle alive as long as an entry exists, even after the
// ZipArchive has closed or been reopened.
ZipEntry::ZipEntry(std::shared_ptr<zip> archive, std::string archivePath, std::uint64_t index,
                   std::string name, std::uint64_t size)
    : m_archive(std::move(archive)), m_archivePath(std::move(archivePath)), m_index(index),
      m_name(std::move(name)), m_size(size) {}

void ZipEntry::fail(const std::string& reason) const {
    throw ZipError(fmt::format("zip \"{}\", entry \"{}\": {}", m_archivePath, m_name, reason));
}

std::string ZipEntry::readAsText() const {
    // Tested before the reserve below, so a huge declared size cannot cause a huge allocation.
    if (m_size > kMaxTextBytes)
        fail(fmt::format("{} bytes is too large to read whole", m_size));
    ZipFile file(zip_fopen_index(m_archive.get(), m_index, 0));
    if (!file)
        fail(zip_strerror(m_archive.get()));
    std::string text;
    text.reserve(static_cast<std::size_t>(m_size));
    std::vector<char> buffer(kChunkSize);
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0)
            fail(zip_error_strerror(zip_file_get_error(file.get())));
        if (n == 0)
            break;
        // The declared size may lie; the limit holds for what really comes.
        if (text.size() + static_cast<std::size_t>(n) > kMaxTextBytes)
            fail("content larger than declared");
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return text;
}

int ZipEntry::readContent(std::ostream& out, std::size_t chunkSize) const {
    // Wraps the stream as a sink for the other overload; a failed write turns the stream false and
    // stops the reading.
    const int error = readContent(
        [&out](std::string_view chunk) {
            return static_cast<bool>(out.write(chunk.data(), static_cast<std::streamsize>(chunk.size())));
        },
        chunkSize);
    // An empty entry never calls the sink, so a stream that had already failed is only noticed
    // here.
    return error == 0 && !out ? ZIP_ER_WRITE : error;
}

int ZipEntry::readContent(const std::function<bool(std::string_view)>& sink, std::size_t chunkSize) const {
    ZipFile file(zip_fopen_index(m_archive.get(), m_index, 0));
    if (!file)
        return zip_error_code_zip(zip_get_error(m_archive.get()));
    // At least one byte, because a read into an empty buffer would return 0 and look like the end
    // of the entry.
    std::vector<char> buffer(std::max<std::size_t>(chunkSize, 1));
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0)
            return zip_error_code_zip(zip_file_get_error(file.get()));
        if (n == 0)
            return 0;
        // The view points into the buffer that the next read overwrites, so a sink must copy what
        // it wants to keep.
        if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return ZIP_ER_WRITE;
    }
}

ZipArchive::ZipArchive(std::filesystem::path path) : m_path(std::move(path)) {}

bool ZipArchive::open() {
    // Drops the archive of an earlier call first, so a failed open does not leave the old one in
    // use.
    close();
    int code = 0;
    zip_t* archive = zip_open(win32::textFromPath(m_path).c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        m_error = lf_zipErrorText(code);
        return false;
    }
    // Read-only: nothing to write back, so discard rather than close.
    m_archive.reset(archive, [](zip_t* z) { zip_discard(z); });
    m_error.clear();
    return true;
}

std::vector<ZipEntry> ZipArchive::getEntries() const {
    std::vector<ZipEntry> entries;
    if (!m_archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    entries.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Skipped entries leave no gap in the list, but the others keep their index in the
        // archive, which may differ from their place in the list.
        if (zip_stat_index(m_archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name)
            continue;
        // A size the archive does not state becomes 0; reading does not depend on it, since both
        // readers go on until zip_fread returns 0.
        const std::uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        entries.push_back(
            ZipEntry(m_archive, m_path.string(), static_cast<std::uint64_t>(i), stat.name, size));
    }
    return entries;
}
