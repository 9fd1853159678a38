#include "platform/fs/FileSystem.h"

#include <atomic>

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

}  // namespace plat::fs
