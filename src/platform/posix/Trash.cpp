#include "platform/posix/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace plat::fs {

namespace {

// Names already taken in a trash get ".2", ".3" ... appended; past this many
// the trash is treated as unusable rather than searched for ever.
constexpr int kNameAttempts = 10000;

std::optional<uint64_t> RealDevice(const std::string& osPath) {
    struct stat st;
    if (::lstat(osPath.c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_dev);
}

bool EntryExists(const std::string& osPath) {
    struct stat st;
    return ::lstat(osPath.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& absolutePath) {
    const std::size_t slash = absolutePath.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : absolutePath.substr(0, slash);
}

std::string Child(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A trash folder on a shared mount must be a real folder of ours: a symbolic
// link or another account's folder could hand the user's files to someone
// else. Inside the user's own home a linked folder is the user's choice.
bool MakeTrashFolder(const std::string& osPath, bool onSharedMount) {
    if (::mkdir(osPath.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (!onSharedMount) return ::stat(osPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return ::lstat(osPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool PrepareTrash(const std::string& trash, bool onSharedMount) {
    return MakeTrashFolder(trash, onSharedMount) && MakeTrashFolder(trash + "/files", onSharedMount) &&
           MakeTrashFolder(trash + "/info", onSharedMount);
}

// The absolute path of the entry itself: its folder made absolute without
// following a final symbolic link, which is trashed as the link it is.
std::optional<std::string> AbsoluteOf(std::string osPath) {
    while (osPath.size() > 1 && osPath.back() == '/') osPath.pop_back();
    const std::size_t slash = osPath.rfind('/');
    const std::string name = slash == std::string::npos ? osPath : osPath.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : osPath.substr(0, slash);
    char real[PATH_MAX];
    if (!::realpath(folder.c_str(), real)) return std::nullopt;
    return Child(real, name);
}

std::string DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool MoveInto(const std::string& trash, const std::string& absolute, const std::string& pathText) {
    const std::string name = absolute.substr(absolute.rfind('/') + 1);
    const std::string info =
        "[Trash Info]\nPath=" + Trash::PercentEncode(pathText) + "\nDeletionDate=" + DeletionDate() + "\n";
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        const std::string stored = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const std::string infoPath = trash + "/info/" + stored + ".trashinfo";
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written = WriteAll(fd, info) && ::fsync(fd) == 0;
        ::close(fd);
        const std::string target = trash + "/files/" + stored;
        if (!written) {
            ::unlink(infoPath.c_str());
            return false;
        }
        // A leftover in files/ without its info file still owns the name.
        if (EntryExists(target)) {
            ::unlink(infoPath.c_str());
            continue;
        }
        if (::rename(absolute.c_str(), target.c_str()) == 0) return true;
        ::unlink(infoPath.c_str());
        return false;
    }
    return false;
}

}  // namespace

Trash::Trash()
    : Trash(RealDevice, [](const char* name) -> const char* { return std::getenv(name); }) {}

Trash::Trash(DeviceLookup deviceOf, EnvLookup env) : deviceOf_(std::move(deviceOf)), env_(std::move(env)) {}

bool Trash::Put(const std::string& osPath) const {
    const auto absolute = AbsoluteOf(osPath);
    if (!absolute) return false;
    const auto device = deviceOf_(*absolute);
    if (!device) return false;

    if (const auto home = HomeTrash(); home && OnDevice(*home + "/files", *device)) return MoveInto(*home, *absolute, *absolute);

    const std::string top = MountTop(*absolute, *device);
    const auto trash = MountTrash(top, *device);
    if (!trash) return false;
    // A mount's trash records paths from the top of the mount, so they stay right
    // when the device is mounted somewhere else.
    return MoveInto(*trash, *absolute, absolute->substr(top == "/" ? 1 : top.size() + 1));
}

std::string Trash::PercentEncode(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                           byte == '~' || byte == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

std::optional<std::string> Trash::HomeTrash() const {
    std::string base;
    const char* dataHome = env_("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = env_("HOME");
        if (!home || home[0] != '/') return std::nullopt;
        base = std::string(home) + "/.local/share";
    }
    for (std::size_t slash = base.find('/', 1); slash != std::string::npos; slash = base.find('/', slash + 1))
        ::mkdir(base.substr(0, slash).c_str(), 0700);
    const std::string trash = base + "/Trash";
    if (!MakeTrashFolder(base, false) || !PrepareTrash(trash, false)) return std::nullopt;
    return trash;
}

std::string Trash::MountTop(const std::string& absolutePath, uint64_t device) const {
    std::string folder = ParentOf(absolutePath);
    while (folder != "/") {
        const std::string up = ParentOf(folder);
        if (!OnDevice(up, device)) break;
        folder = up;
    }
    return folder;
}

std::optional<std::string> Trash::MountTrash(const std::string& top, uint64_t device) const {
    const std::string uid = std::to_string(::getuid());
    // An administrator's shared .Trash counts only when it is a real folder with the
    // sticky bit; otherwise users could remove or replace each other's trash.
    const std::string shared = Child(top, ".Trash");
    struct stat st;
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const std::string trash = shared + "/" + uid;
        if (PrepareTrash(trash, true) && OnDevice(trash + "/files", device)) return trash;
    }
    const std::string own = Child(top, ".Trash-" + uid);
    if (PrepareTrash(own, true) && OnDevice(own + "/files", device)) return own;
    return std::nullopt;
}

bool Trash::OnDevice(const std::string& osPath, uint64_t device) const {
    const auto found = deviceOf_(osPath);
    return found && *found == device;
}

}  // namespace plat::fs
