#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <fstream>

#include "platform/fs/PathText.h"
#include "platform/posix/FileTransfer.h"

namespace plat::fs {

namespace {

const char* ProcessEnv(const char* name) { return std::getenv(name); }

// The open(2) flags of an fopen mode; false for a mode fopen would refuse.
bool OpenFlags(const char* mode, int& flags) {
    if (!mode) return false;
    const bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r': flags = update ? O_RDWR : O_RDONLY; break;
        case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | (std::strchr(mode, 'x') ? O_EXCL : 0); break;
        case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: return false;
    }
    return true;
}

// A descriptor of the regular file at osPath, or -1 with errno set. Opened
// without waiting, so that a pipe with no writer or a device that blocks
// cannot stall the program before it is told apart from a file; Linux opens
// folders for reading, which Windows, whose answers the engine expects, does
// not. Streams must not leak into programs the game starts.
int OpenRegular(const std::string& osPath, int flags) {
    const int fd = ::open(osPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : ENXIO;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string FolderOf(const std::string& osPath) {
    const std::size_t slash = osPath.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : osPath.substr(0, slash + 1);
}

}  // namespace

PosixFileSystem::PosixFileSystem() : PosixFileSystem(Trash(), ProcessEnv) {}

PosixFileSystem::PosixFileSystem(Trash trash, EnvLookup env) : trash_(std::move(trash)), env_(std::move(env)) {}

std::string PosixFileSystem::Resolve(const std::string& path) { return resolver_.Resolve(path); }

std::optional<FileInfo> PosixFileSystem::Stat(const std::string& path) {
    const std::string osPath = Resolve(path);
    struct stat st;
    if (::stat(osPath.c_str(), &st) != 0) return std::nullopt;
    FileInfo info;
    info.isFolder = S_ISDIR(st.st_mode);
    info.size     = info.isFolder ? 0 : static_cast<uint64_t>(st.st_size);
    info.modified = static_cast<int64_t>(st.st_mtime);
    struct stat own;
    info.isLink = ::lstat(osPath.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    return info;
}

bool PosixFileSystem::IsLink(const std::string& path) {
    struct stat own;
    return ::lstat(Resolve(path).c_str(), &own) == 0 && S_ISLNK(own.st_mode);
}

std::optional<std::string> PosixFileSystem::RealPath(const std::string& path) {
    const std::string osPath = path.empty() ? std::string(".") : Resolve(path);
    char* real = ::realpath(osPath.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string text(real);
    std::free(real);
    return text;
}

std::FILE* PosixFileSystem::Open(const std::string& path, const char* mode) {
    int flags = 0;
    if (!OpenFlags(mode, flags)) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = OpenRegular(Resolve(path), flags);
    if (fd < 0) return nullptr;
    if (flags & O_CREAT) resolver_.Invalidate();
    // Truncation waits until the file is known to be a regular one.
    if (mode[0] == 'w' && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    const std::string stdioMode = std::string(1, mode[0]) + (std::strchr(mode, '+') ? "+" : "");
    std::FILE* file = ::fdopen(fd, stdioMode.c_str());
    if (!file) ::close(fd);
    return file;
}

std::unique_ptr<std::streambuf> PosixFileSystem::OpenRead(const std::string& path) {
    const int fd = OpenRegular(Resolve(path), O_RDONLY);
    if (fd < 0) return nullptr;
    // The buffer owns the descriptor and closes it.
    return std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
}

bool PosixFileSystem::Sync(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    const int fd = ::fileno(file);
    // A stream over something other than a descriptor has nothing more to store.
    if (fd < 0) return true;
    return ::fsync(fd) == 0 || errno == EINVAL;
}

bool PosixFileSystem::MakeFolder(const std::string& path, FolderError* error) {
    const bool made = MakeOsFolder(Resolve(path), error);
    resolver_.Invalidate();
    return made;
}

// Windows answers: created or already there (a file too) is success; a missing
// parent is created first and the folder tried again; anything else fails,
// naming the folder whose creation the system refused.
bool PosixFileSystem::MakeOsFolder(const std::string& osPath, FolderError* error) {
    auto refused = [&] {
        if (error) *error = {osPath, std::error_code(errno, std::generic_category()), std::string()};
        return false;
    };
    if (::mkdir(osPath.c_str(), 0777) == 0 || errno == EEXIST) return true;
    if (errno != ENOENT) return refused();
    std::string trimmed = osPath;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return refused();
    if (!MakeOsFolder(slash == 0 ? std::string("/") : trimmed.substr(0, slash), error)) return false;
    return ::mkdir(osPath.c_str(), 0777) == 0 || errno == EEXIST || refused();
}

bool PosixFileSystem::Move(const std::string& from, const std::string& to) {
    const std::string osFrom = Resolve(from);
    std::string osTo = Resolve(to);
    // Renaming "a.txt" to "A.txt" resolves both to the same file; the new spelling is
    // what the caller asked for, as on Windows.
    if (osTo == osFrom) osTo = FolderOf(osTo) + SplitFolderAndName(to).second;
    const bool moved = DurableRename(osFrom, osTo);
    resolver_.Invalidate();
    return moved;
}

bool PosixFileSystem::Copy(const std::string& from, const std::string& to) {
    const bool copied = CopyReplacing(Resolve(from), Resolve(to), false);
    resolver_.Invalidate();
    return copied;
}

bool PosixFileSystem::RemoveFolder(const std::string& path) {
    const bool removed = ::rmdir(Resolve(path).c_str()) == 0;
    resolver_.Invalidate();
    return removed;
}

bool PosixFileSystem::RemoveFile(const std::string& path) {
    const std::string osPath = Resolve(path);
    struct stat st;
    if (::lstat(osPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const bool removed = ::unlink(osPath.c_str()) == 0;
    resolver_.Invalidate();
    return removed;
}

bool PosixFileSystem::RemoveLink(const std::string& path) {
    const std::string osPath = Resolve(path);
    struct stat st;
    if (::lstat(osPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    const bool removed = ::unlink(osPath.c_str()) == 0;
    resolver_.Invalidate();
    return removed;
}

bool PosixFileSystem::MoveToTrash(const std::string& path) {
    const bool trashed = trash_.Put(Resolve(path));
    resolver_.Invalidate();
    return trashed;
}

std::vector<DirEntry> PosixFileSystem::List(const std::string& pattern) {
    const auto [folder, namePattern] = SplitFolderAndName(pattern);
    const std::string osFolder = folder.empty() ? std::string(".") : Resolve(folder);
    std::vector<DirEntry> entries;
    DIR* dir = ::opendir(osFolder.c_str());
    if (!dir) return entries;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (!MatchesWildcard(namePattern, name)) continue;
        // A link whose target is gone is still listed, as the link itself.
        struct stat st;
        if (::fstatat(fd, name, &st, 0) != 0 && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        struct stat own;
        const bool link = entry->d_type == DT_LNK ||
                          (entry->d_type == DT_UNKNOWN && ::fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISLNK(own.st_mode));
        entries.push_back({name, S_ISDIR(st.st_mode), static_cast<int64_t>(st.st_mtime), link});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return ListingOrderLess(a.name, b.name); });
    return entries;
}

std::optional<std::string> PosixFileSystem::FindKnownFolder(KnownFolder which, FolderError* error) {
    std::string unset;
    const auto path = KnownFolderPath(which, env_, &unset);
    if (!path) {
        if (error) *error = {std::string(), std::error_code(), unset};
        return std::nullopt;
    }
    const bool made = MakeOsFolder(*path, error);
    resolver_.Invalidate();
    if (!made) return std::nullopt;
    struct stat st;
    if (::stat(path->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error) *error = {*path, std::make_error_code(std::errc::not_a_directory), std::string()};
        return std::nullopt;
    }
    return path;
}

}  // namespace plat::fs
