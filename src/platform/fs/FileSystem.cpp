#include "platform/fs/FileSystem.h"

#include <atomic>
#include <cstdio>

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

bool WriteFileReplacing(FileSystem& fs, const std::string& path, const std::string& bytes) {
    // A fixed name: a temporary file left by a crash is overwritten by the next write.
    const std::string temporary = path + ".tmp";
    std::FILE* file = fs.Open(temporary, "wb");
    if (!file) return false;
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes the buffer: a full disk may only show here.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && fs.Move(temporary, path)) return true;
    fs.RemoveFile(temporary);
    return false;
}

}  // namespace plat::fs
