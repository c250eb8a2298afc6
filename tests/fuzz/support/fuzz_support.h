// What the fuzz targets share: a promise check that names what broke, the
// split of one input into several files, and the program folder every
// target works in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Ends the run with the promise's text on standard error, so the crash
// report says which promise the input broke.
[[noreturn]] void fail(std::string_view promise);
inline void check(bool kept, std::string_view promise) {
    if (!kept)
        fail(promise);
}

// The input's bytes as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The pieces of an input that holds several files, cut at each occurrence of
// the separator (at most count pieces; the last one keeps any further
// separators). A seed joins its files with the same separator, so a mutation
// can change one file and leave the others whole.
inline constexpr std::string_view g_fileSeparator = "\n--- next file ---\n";
std::vector<std::string_view> splitFiles(std::string_view input, std::size_t count);

// Makes a fresh program folder (temporary working, roaming and local
// folders, the working folder current) for the rest of the process, and
// removes it at exit. The first call makes it; later calls do nothing.
void useProgramFolder();
// The working folder, and the folder above it that holds it and the data
// folders.
const std::filesystem::path& workFolder();
const std::filesystem::path& programRoot();

// Every file and folder below root, by path relative to root ("/" after a
// folder's), with each file's bytes; what skip answers true for (given the
// relative path) is left out, a skipped folder with all it holds.
using FolderContents = std::map<std::string, std::string>;
FolderContents folderContents(const std::filesystem::path& root,
                              const std::function<bool(const std::string&)>& skip);

} // namespace fuzz
