#include "platform/FileMode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/FileSystem.h"

namespace plat::fs {

std::optional<uint32_t> FileMode(const std::string& path) {
    struct stat info {};
    if (lstat(Current().Resolve(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<uint32_t>(info.st_mode & 07777);
}

bool SetFileMode(const std::string& path, uint32_t mode) {
    // Opened without following a link, so a link swapped in is never changed through.
    const int fd = open(Current().Resolve(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool done = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
    close(fd);
    return done;
}

}  // namespace plat::fs
