#pragma once
// A file system that passes every call on to another one, except the
// failures a test asks for: files that cannot be created, a disk that fills
// up while a file is written (the file is created, its bytes are lost and
// the flush reports the error), or a rename that fails. Tests of writers
// check with it that a failed write leaves the old file and no debris.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"

class FailingFileSystem final : public plat::fs::FileSystem {
public:
    enum class Failure { None, Create, DiskFull, Move };

    explicit FailingFileSystem(plat::fs::FileSystem& inner) : m_inner(inner) {}

    // Applies to the calls from now on.
    void Fail(Failure failure) { m_failure = failure; }

    std::string Resolve(const std::string& path) override { return m_inner.Resolve(path); }
    std::optional<plat::fs::FileInfo> Stat(const std::string& path) override { return m_inner.Stat(path); }
    std::FILE* Open(const std::string& path, const char* mode) override {
        const bool writes = mode && mode[0] != 'r';
        if (!writes || m_failure == Failure::None || m_failure == Failure::Move) return m_inner.Open(path, mode);
        if (m_failure == Failure::Create) {
            errno = EACCES;
            return nullptr;
        }
        // The file is made as on a real disk, then every byte goes where no space is left.
        std::FILE* made = m_inner.Open(path, mode);
        if (!made) return nullptr;
        std::fclose(made);
        return std::fopen("/dev/full", "wb");
    }
    bool Sync(std::FILE* file) override { return m_inner.Sync(file); }
    std::unique_ptr<std::streambuf> OpenRead(const std::string& path) override { return m_inner.OpenRead(path); }
    bool MakeFolder(const std::string& path, plat::fs::FolderError* error = nullptr) override {
        return m_inner.MakeFolder(path, error);
    }
    bool Move(const std::string& from, const std::string& to) override {
        if (m_failure != Failure::Move) return m_inner.Move(from, to);
        errno = EROFS;
        return false;
    }
    bool Copy(const std::string& from, const std::string& to) override { return m_inner.Copy(from, to); }
    bool RemoveFolder(const std::string& path) override { return m_inner.RemoveFolder(path); }
    bool RemoveFile(const std::string& path) override { return m_inner.RemoveFile(path); }
    bool RemoveLink(const std::string& path) override { return m_inner.RemoveLink(path); }
    bool MoveToTrash(const std::string& path) override { return m_inner.MoveToTrash(path); }
    std::vector<plat::fs::DirEntry> List(const std::string& pattern) override { return m_inner.List(pattern); }
    std::optional<std::string> FindKnownFolder(plat::fs::KnownFolder which,
                                               plat::fs::FolderError* error = nullptr) override {
        return m_inner.FindKnownFolder(which, error);
    }

private:
    plat::fs::FileSystem& m_inner;
    Failure               m_failure = Failure::None;
};
