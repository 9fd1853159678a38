#pragma once
// An in-memory file tree behind the file-system interface, for tests: names
// compare ignoring ASCII case (an exact name wins), every entry created or
// written carries the time SetTime last gave, streams are real stdio FILE*s
// over the stored bytes, and the trash keeps a record of what it was given.
// Paths are taken from one root; a leading "/" or "\" changes nothing. The
// tree holds no symbolic links.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"

namespace plat::fs {

class MemoryFileSystem final : public FileSystem {
public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;

    std::string                     Resolve(const std::string& path) override;
    std::optional<FileInfo>         Stat(const std::string& path) override;
    std::FILE*                      Open(const std::string& path, const char* mode) override;
    std::unique_ptr<std::streambuf> OpenRead(const std::string& path) override;
    bool                            MakeFolder(const std::string& path, FolderError* error = nullptr) override;
    bool                            Move(const std::string& from, const std::string& to) override;
    bool                            Copy(const std::string& from, const std::string& to) override;
    bool                            RemoveFolder(const std::string& path) override;
    bool                            RemoveFile(const std::string& path) override;
    bool                            RemoveLink(const std::string& path) override;
    bool                            MoveToTrash(const std::string& path) override;
    std::vector<DirEntry>           List(const std::string& pattern) override;
    std::optional<std::string>      FindKnownFolder(KnownFolder which, FolderError* error = nullptr) override;

    // Stores a whole file, creating missing folders; false when a file is in the way.
    bool WriteFile(const std::string& path, const std::string& bytes);
    // A file's bytes; nullopt when there is no file.
    std::optional<std::string> ReadFile(const std::string& path);
    // The time stamped on entries created or written from now on (seconds since 1970).
    void SetTime(int64_t secondsSince1970);
    // Where FindKnownFolder points; nullopt makes it fail. Defaults: "/user", "/common",
    // "/saves", "/documents".
    void SetKnownFolder(KnownFolder which, std::optional<std::string> path);
    // The resolved paths moved to the trash, oldest first.
    std::vector<std::string> Trashed() const;

private:
    struct Node;
    struct Place;

    Node*  Find(const std::string& path) const;
    Place  FindPlace(const std::string& path) const;
    Node*  MakeFolders(const std::string& path);
    Node*  CreateFile(const Place& place);
    void   Detach(Node* node);

    mutable std::mutex                                lock_;
    std::unique_ptr<Node>                             root_;
    int64_t                                           now_;
    std::map<KnownFolder, std::optional<std::string>> known_;
    std::vector<std::string>                          trashed_;
};

}  // namespace plat::fs
