#include "platform/posix/FileTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace plat::fs {

namespace {

std::string FolderOf(const std::string& osPath) {
    const std::size_t slash = osPath.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : osPath.substr(0, slash);
}

// Some file systems refuse fsync on folders; the rename itself has happened then,
// so only a failure to flush a file's own data counts.
bool Sync(const std::string& osPath) {
    const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

void SyncFolders(const std::string& a, const std::string& b) {
    Sync(FolderOf(a));
    if (FolderOf(a) != FolderOf(b)) Sync(FolderOf(b));
}

bool CopyBytes(int in, int out) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
    }
}

}  // namespace

bool CopyReplacing(const std::string& from, const std::string& to, bool durable) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat source, target;
    const bool copyable = ::fstat(in, &source) == 0 && S_ISREG(source.st_mode) &&
                          !(::stat(to.c_str(), &target) == 0 &&
                            (S_ISDIR(target.st_mode) || (target.st_dev == source.st_dev && target.st_ino == source.st_ino)));
    if (!copyable) {
        ::close(in);
        return false;
    }

    std::string temporary = FolderOf(to) + "/.kestrion-copy-XXXXXX";
    const int out = ::mkstemp(temporary.data());
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = ::fchmod(out, source.st_mode & 0777) == 0 && CopyBytes(in, out);
    if (ok && durable) ok = ::fsync(out) == 0;
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (ok) ok = ::rename(temporary.c_str(), to.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (durable) Sync(FolderOf(to));
    return true;
}

bool MoveByCopy(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!CopyReplacing(from, to, true)) return false;
    if (::unlink(from.c_str()) != 0) return false;
    Sync(FolderOf(from));
    return true;
}

bool DurableRename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno == EXDEV && MoveByCopy(from, to);
    struct stat st;
    if (::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !Sync(to)) return false;
    SyncFolders(from, to);
    return true;
}

}  // namespace plat::fs
