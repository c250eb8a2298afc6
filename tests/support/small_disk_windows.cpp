#include "support/small_disk.h"

namespace test {

// A small volume on Windows is a virtual disk, which only an administrator
// can attach; Wine has none to give either.
std::string mountSmallDisk(const std::filesystem::path&, std::uintmax_t) {
    return "no small volume can be made on Windows without an administrator";
}

void unmountSmallDisk(const std::filesystem::path&) {}

} // namespace test
