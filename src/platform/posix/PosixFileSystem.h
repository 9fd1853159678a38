#pragma once
// The file system of real files: logical paths resolved by a PathResolver,
// stdio and std::filebuf streams, folders made the way Windows answers,
// durable renames, the freedesktop trash and known folders from XDG variables.

#include <string>

#include "platform/fs/FileSystem.h"
#include "platform/posix/PathResolver.h"
#include "platform/posix/Trash.h"

namespace plat::fs {

class PosixFileSystem final : public FileSystem {
public:
    // Real devices and the process environment.
    PosixFileSystem();
    // Tests stage other devices and environments through the trash and the lookup.
    PosixFileSystem(Trash trash, EnvLookup env);

    std::string                      Resolve(const std::string& path) override;
    std::optional<FileInfo>          Stat(const std::string& path) override;
    std::optional<std::string>       RealPath(const std::string& path) override;
    bool                             IsLink(const std::string& path) override;
    std::FILE*                       Open(const std::string& path, const char* mode) override;
    std::unique_ptr<std::streambuf>  OpenRead(const std::string& path) override;
    bool                             Sync(std::FILE* file) override;
    bool                             MakeFolder(const std::string& path, FolderError* error = nullptr) override;
    bool                             Move(const std::string& from, const std::string& to) override;
    bool                             Copy(const std::string& from, const std::string& to) override;
    bool                             RemoveFolder(const std::string& path) override;
    bool                             RemoveFile(const std::string& path) override;
    bool                             RemoveLink(const std::string& path) override;
    bool                             MoveToTrash(const std::string& path) override;
    std::vector<DirEntry>            List(const std::string& pattern) override;
    std::optional<std::string>       FindKnownFolder(KnownFolder which, FolderError* error = nullptr) override;

private:
    bool MakeOsFolder(const std::string& osPath, FolderError* error);

    PathResolver resolver_;
    Trash        trash_;
    EnvLookup    env_;
};

}  // namespace plat::fs
