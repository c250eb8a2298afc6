// A small file system of its own under a test's folders, to be filled up
// for real: a tmpfs, which a test may mount where the machine lets it (a
// container with the right, or root). Where none can be had, the test skips
// with the reason, and the injected fault stands in for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace test {

// Mounts a file system of size bytes at folder (which must exist); empty
// when it is there, else why not.
std::string mountSmallDisk(const std::filesystem::path& folder, std::uintmax_t size);
// Takes it away again, also while a file on it is still open.
void unmountSmallDisk(const std::filesystem::path& folder);

} // namespace test
