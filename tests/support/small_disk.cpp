/*
 * Mounts a tmpfs of a given size and detaches it again, reporting a refused mount as text instead
 * of throwing.
 */
#include "support/small_disk.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace test {

std::string mountSmallDisk(const std::filesystem::path& folder, std::uintmax_t size) {
    // One MiB gives "size=1048576".
    const std::string options = "size=" + std::to_string(size);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("no tmpfs can be mounted here (") + std::strerror(errno) + ")";
    return {};
}

// MNT_DETACH takes the mount out of the tree at once and releases it when its last user is gone.
void unmountSmallDisk(const std::filesystem::path& folder) {
    ::umount2(folder.c_str(), MNT_DETACH);
}

} // namespace test
