/*
 * Holds the process-wide choice of file system, the fallbacks a backend inherits, and the writer
 * that replaces a file whole. A ReplacingFile sweeps old leftovers of its path, creates a
 * temporary file beside it, and on Commit syncs, closes and moves it over the path; every failing
 * way out ends in Abandon. Writers and sweeps share one mutex-guarded set of held names, which is
 * how a sweep tells this process's live files from dead ones.
 */
#include "platform/fs/FileSystem.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/fs/PathText.h"
#include "platform/posix/PosixFileSystem.h"

namespace plat::fs {

namespace {

// Null stands for the POSIX file system. The pointer is not owned.
std::atomic<FileSystem*> gChosen{nullptr};

FileSystem& RealFiles() {
    static PosixFileSystem files;
    return files;
}

// The names of the temporary files this process's writers hold, so that a sweep leaves them.
std::mutex&            HeldMutex() { static std::mutex mutex; return mutex; }
std::set<std::string>& HeldNames() { static std::set<std::string> names; return names; }

// The sweep's listing pattern and the ReplacingFile constructor spell this ending out themselves,
// so all three must change together.
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The file name and the folder (with its separator) of a path, split at its last "/" or "\".
std::pair<std::string, std::string> SplitName(const std::string& path) {
    const std::size_t split = path.find_last_of("/\\");
    const std::size_t nameAt = split == std::string::npos ? 0 : split + 1;
    return {path.substr(0, nameAt), path.substr(nameAt)};
}

// The target's name and the writer's process id of a temporary file's name; false for any other name.
bool ParseTemporary(const std::string& file, std::string& target, long& pid) {
    // The shortest name that can pass is ten characters, such as ".a.1-0.tmp".
    if (file.size() < 1 + 1 + 1 + 3 + kTemporarySuffix.size() || file[0] != '.' ||
        file.compare(file.size() - kTemporarySuffix.size(), kTemporarySuffix.size(), kTemporarySuffix) != 0)
        return false;
    const std::string_view rest(file.data(), file.size() - kTemporarySuffix.size());
    // The last dot is taken because the target may hold dots itself: ".save.xml.812-3.tmp" gives
    // target "save.xml" and pid 812.
    const std::size_t dot = rest.find_last_of('.');
    if (dot == std::string_view::npos || dot < 2) return false;
    const std::string_view tag = rest.substr(dot + 1);
    const std::size_t dash = tag.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == tag.size()) return false;
    // A second dash fails here too, since only the first one is exempt from the digit test.
    for (std::size_t i = 0; i < tag.size(); ++i)
        if (i != dash && (tag[i] < '0' || tag[i] > '9')) return false;
    const auto [end, error] = std::from_chars(tag.data(), tag.data() + dash, pid);
    if (error != std::errc() || end != tag.data() + dash || pid <= 0) return false;
    target.assign(rest.substr(1, dot - 1));
    return true;
}

// A process of that id runs (another user's too: it cannot be signalled, yet it is there).
bool ProcessRuns(long pid) {
    // A larger number would change in the cast to pid_t, and kill gives zero and negative ids
    // other meanings.
    if (pid > static_cast<long>(INT32_MAX)) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

int RemoveStaleTemporaries(FileSystem& fs, const std::string& folder, const std::string& name) {
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') prefix += '/';
    const std::string wanted = LowerAscii(name);
    const long self = static_cast<long>(::getpid());
    int removed = 0;
    // The pattern only narrows the listing: for name "a" it also matches ".a.b.7-0.tmp", whose
    // target is "a.b", so the parsed target is compared again below.
    for (const DirEntry& entry : fs.List(prefix + (name.empty() ? std::string("*") : "." + name + ".*.tmp"))) {
        std::string target;
        long pid = 0;
        if (entry.isFolder || entry.isLink || !ParseTemporary(entry.name, target, pid)) continue;
        if (!wanted.empty() && LowerAscii(target) != wanted) continue;
        // This process certainly runs, so its own id proves nothing; the set of held names decides
        // instead.
        if (pid == self) {
            std::lock_guard<std::mutex> lock(HeldMutex());
            if (HeldNames().contains(entry.name)) continue;
        } else if (ProcessRuns(pid)) {
            continue;
        }
        if (fs.RemoveFile(prefix + entry.name)) ++removed;
    }
    return removed;
}

FileSystem& Current() {
    FileSystem* chosen = gChosen.load(std::memory_order_acquire);
    return chosen ? *chosen : RealFiles();
}

// The exchange releases and the load in Current() acquires, so a thread that sees the new pointer
// also sees the object as it was set up before the call.
FileSystem* SetCurrent(FileSystem* fs) { return gChosen.exchange(fs, std::memory_order_acq_rel); }

std::string FolderError::Describe() const {
    if (!missing.empty()) return missing;
    std::string text;
    if (!folder.empty()) text = "'" + folder + "': ";
    return text + (reason ? reason.message() : std::string("unknown reason"));
}

bool FileSystem::Sync(std::FILE* file) { return std::fflush(file) == 0; }

bool FileSystem::IsLink(const std::string&) { return false; }

// Folds the path part by part: "a/./b/../c" becomes "/a/c". A ".." at the root is dropped, and a
// path that folds to nothing gives "/".
std::optional<std::string> FileSystem::RealPath(const std::string& path) {
    if (!Stat(path)) return std::nullopt;
    const std::string resolved = ToSlashes(Resolve(path));
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= resolved.size()) {
        std::size_t end = resolved.find('/', start);
        if (end == std::string::npos) end = resolved.size();
        const std::string part = resolved.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string real;
    for (const std::string& part : parts) real += "/" + part;
    return real.empty() ? std::string("/") : real;
}

std::string SystemErrorText(int error) { return std::generic_category().message(error); }

ReplacingFile::ReplacingFile(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {
    // Shared by all writers of the process, so two threads writing the same path get different
    // names.
    static std::atomic<unsigned> serial{0};
    // A dot in front keeps a temporary file that a crash left out of the folder's listings.
    const auto [folder, name] = SplitName(path_);
    // What writers of this path that were killed left behind goes first: each would stay for good.
    if (!name.empty()) RemoveStaleTemporaries(fs_, folder, name);
    const std::string stem = folder + "." + name + ".";
    // Only a name already taken is worth another try with the next serial; any other error ends
    // the loop at once.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string own =
            "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)) + ".tmp";
        temporary_ = folder + own;
        {
            // The name is listed before the file exists. The other way round, a sweep on another
            // thread could find the file, see this process's id with no holder, and remove it.
            std::lock_guard<std::mutex> lock(HeldMutex());
            HeldNames().insert(own);
        }
        held_ = own;
        errno = 0;
        file_ = fs_.Open(temporary_, "wbx");
        if (file_) break;
        // Release() may disturb errno, so the reason is kept across it for the test below and for
        // Failed() after the loop.
        const int reason = errno;
        Release();
        errno = reason;
        if (reason != EEXIST) break;
    }
    if (!file_) {
        Failed();
        // Nothing was created under this name, and after EEXIST the file there belongs to someone
        // else, so Abandon() must not find a name to remove.
        temporary_.clear();
    }
}

void ReplacingFile::Release() {
    if (held_.empty()) return;
    std::lock_guard<std::mutex> lock(HeldMutex());
    HeldNames().erase(held_);
    held_.clear();
}

ReplacingFile::~ReplacingFile() { Abandon(); }

// The first failure wins, so later trouble while cleaning up cannot hide the cause. With errno at
// 0 the text is that of EIO.
void ReplacingFile::Failed() {
    if (error_.empty()) error_ = SystemErrorText(errno != 0 ? errno : EIO);
}

// Can run repeatedly: each member is cleared once dealt with, so the destructor does nothing after
// a finished Commit().
void ReplacingFile::Abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) fs_.RemoveFile(temporary_);
    temporary_.clear();
    Release();
}

bool ReplacingFile::Commit() {
    if (!file_) return false;
    // An earlier write error shows in ferror without setting errno now; cleared, it is reported as
    // EIO and not as some unrelated old error.
    errno = 0;
    // A full disk may show only when the buffer is written out, or when the file is synced.
    bool stored = std::ferror(file_) == 0 && fs_.Sync(file_);
    // Recorded before fclose, which may overwrite errno.
    if (!stored) Failed();
    const bool closed = std::fclose(file_) == 0;
    // fclose ends the stream even when it fails, so Abandon() must not close it again.
    file_ = nullptr;
    if (stored && !closed) Failed();
    if (stored && closed) {
        errno = 0;
        if (fs_.Move(temporary_, path_)) {
            // The temporary name no longer exists after the move; cleared, it leaves the
            // destructor nothing to remove.
            temporary_.clear();
            Release();
            return true;
        }
        Failed();
    }
    Abandon();
    return false;
}

// Empty bytes skip fwrite but still commit, leaving an empty file at path. After a short write
// Commit() is never called, and the destructor of the local writer removes the temporary file on
// return.
bool WriteFileReplacing(FileSystem& fs, const std::string& path, const std::string& bytes, std::string* reason) {
    ReplacingFile replacing(fs, path);
    bool written = replacing.File() != nullptr;
    if (written && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), replacing.File()) != bytes.size()) {
        replacing.Failed();
        written = false;
    }
    written = written && replacing.Commit();
    if (!written && reason) *reason = replacing.Error();
    return written;
}

}  // namespace plat::fs
