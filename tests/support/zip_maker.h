// Zip archives for tests, written with libzip's own writer (the program only
// reads archives).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test {

// name and content of one entry; a name ending in '/' makes a folder entry.
using ZipContent = std::vector<std::pair<std::string, std::string>>;

// Writes a deflated archive with the entries in the given order.
void writeZip(const std::filesystem::path& path, const ZipContent& entries);
// The archive's bytes, built in a temporary file.
std::string zipBytes(const ZipContent& entries);
// An archive whose directory is intact but whose first entry's compressed
// data is damaged: it opens, and reading that entry fails. Give the first
// entry some size (a few kilobytes) so that it has data to damage.
std::string corruptZipBytes(const ZipContent& entries);

} // namespace test
