// Reading downloaded zip archives: a thin wrapper over libzip with what the
// program needs and no more. An archive is opened read-only without a
// consistency check; its entries are listed in the archive's order; an entry
// is read whole as text or streamed into an output stream in chunks.
//
// A broken archive is data, not a crash: opening answers false with a reason,
// a text read throws ZipError, a streamed read answers libzip's error number.
// libzip checks each entry's CRC when it is read to the end, so a corrupt or
// truncated entry is a failed read, never a short success. An entry keeps
// the archive's handle alive, so it stays readable after the archive closed.
// Not thread-safe: one archive and its entries are used on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct zip;

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZipEntry {
public:
    // The chunk size in which the program streams entries (512 KiB).
    static constexpr std::size_t kChunkSize = 0x80000;
    // Largest entry readAsText accepts; a bigger one is refused, not allocated.
    static constexpr std::uint64_t kMaxTextBytes = 512ull << 20;

    const std::string& getName() const { return m_name; }
    // The uncompressed size the archive declares.
    std::uint64_t getSize() const { return m_size; }
    // A folder entry: its name ends with '/'.
    bool isDirectory() const { return !m_name.empty() && m_name.back() == '/'; }
    // The entry's whole content. Throws ZipError naming the archive and the
    // entry when it cannot be read completely.
    std::string readAsText() const;
    // Streams the content into out in chunks of chunkSize bytes; 0 on
    // success, else libzip's error number (ZIP_ER_WRITE when out fails).
    int readContent(std::ostream& out, std::size_t chunkSize = kChunkSize) const;
    // The same into a sink that answers whether it took each chunk.
    int readContent(const std::function<bool(std::string_view)>& sink,
                    std::size_t chunkSize = kChunkSize) const;

private:
    friend class ZipArchive;
    ZipEntry(std::shared_ptr<zip> archive, std::string archivePath, std::uint64_t index, std::string name,
             std::uint64_t size);
    [[noreturn]] void fail(const std::string& reason) const;

    std::shared_ptr<zip> m_archive;
    std::string m_archivePath; // for error texts
    std::uint64_t m_index;
    std::string m_name;
    std::uint64_t m_size;
};

class ZipArchive {
public:
    explicit ZipArchive(std::filesystem::path path);
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens read-only, without password and without a consistency check.
    // False when the file is missing or not a zip archive; errorText() says why.
    bool open();
    bool isOpen() const { return static_cast<bool>(m_archive); }
    void close() { m_archive.reset(); }
    // Every entry in the archive's order; empty when not open.
    std::vector<ZipEntry> getEntries() const;

    const std::filesystem::path& getPath() const { return m_path; }
    const std::string& errorText() const { return m_error; }

private:
    std::filesystem::path m_path;
    std::shared_ptr<zip> m_archive;
    std::string m_error;
};
