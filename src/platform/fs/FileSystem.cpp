#include "platform/fs/FileSystem.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/fs/PathText.h"
#include "platform/posix/PosixFileSystem.h"

namespace plat::fs {

namespace {

std::atomic<FileSystem*> gChosen{nullptr};

FileSystem& RealFiles() {
    static PosixFileSystem files;
    return files;
}

}  // namespace

FileSystem& Current() {
    FileSystem* chosen = gChosen.load(std::memory_order_acquire);
    return chosen ? *chosen : RealFiles();
}

FileSystem* SetCurrent(FileSystem* fs) { return gChosen.exchange(fs, std::memory_order_acq_rel); }

std::string FolderError::Describe() const {
    if (!missing.empty()) return missing;
    std::string text;
    if (!folder.empty()) text = "'" + folder + "': ";
    return text + (reason ? reason.message() : std::string("unknown reason"));
}

bool FileSystem::Sync(std::FILE* file) { return std::fflush(file) == 0; }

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
    static std::atomic<unsigned> serial{0};
    // A dot in front keeps a temporary file that a crash left out of the folder's listings.
    const std::size_t split = path_.find_last_of("/\\");
    const std::size_t nameAt = split == std::string::npos ? 0 : split + 1;
    const std::string stem = path_.substr(0, nameAt) + "." + path_.substr(nameAt) + ".";
    for (int attempt = 0; attempt < 64; ++attempt) {
        temporary_ = stem + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)) + ".tmp";
        errno = 0;
        file_ = fs_.Open(temporary_, "wbx");
        if (file_ || errno != EEXIST) break;
    }
    if (!file_) {
        Failed();
        temporary_.clear();
    }
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Failed() {
    if (error_.empty()) error_ = SystemErrorText(errno != 0 ? errno : EIO);
}

void ReplacingFile::Abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) fs_.RemoveFile(temporary_);
    temporary_.clear();
}

bool ReplacingFile::Commit() {
    if (!file_) return false;
    errno = 0;
    // A full disk may show only when the buffer is written out, or when the file is synced.
    bool stored = std::ferror(file_) == 0 && fs_.Sync(file_);
    if (!stored) Failed();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (stored && !closed) Failed();
    if (stored && closed) {
        errno = 0;
        if (fs_.Move(temporary_, path_)) {
            temporary_.clear();
            return true;
        }
        Failed();
    }
    Abandon();
    return false;
}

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
