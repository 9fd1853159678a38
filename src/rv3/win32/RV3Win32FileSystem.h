#pragma once
// The file system over the disk, through the platform layer's files and
// folders (paths in any case, "\" or "/"). Every operation resolves its
// paths one way, against the root, so that what Exists finds is what Open
// and OpenStream open. Files it opens stay on its list of open files until
// they are closed; the list is guarded so that files may be opened and closed
// from several threads.
//
// No path leaves the root: "\" and "/" are read alike, "." and ".." are
// folded, and a path that would climb above the root is not found, by every
// operation, reads and writes alike (joining root and path unchecked would
// let any data file name any file the program can read). A path starts at
// the root even after a leading separator. With an empty root the working
// folder stands for it and a leading separator makes the path absolute: the
// program's own disk system is rooted there and reaches the player's folders
// by their absolute paths. Delete, Move and Copy refuse a path that names
// the root itself. Links inside the root are followed as the system follows
// them while they stay inside: Open and OpenStream refuse a file a link leads out to, and a
// link to nothing (Refusal says why; LiesInside tells whether a link leads out).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rv3/files/RV3FileSystem.h"

class RV3Win32File;

class RV3Win32FileSystem : public RV3FileSystem {
public:
    explicit RV3Win32FileSystem(std::wstring root = std::wstring());
    // Flushes and closes every file still open; their owners keep the objects.
    ~RV3Win32FileSystem() override;

    using RV3FileSystem::CreateFolder;
    using RV3FileSystem::Exists;

    // Sub-folders first, depth first, then the folder's own entries (folders
    // that match included); names beginning with "." are skipped, and links
    // to folders are never entered. Returns 1.
    int List(const std::wstring& pattern, const std::wstring& folder, bool recursive,
             FileNameInserterBase& inserter) override;
    // Mode bits, first match: append "a+", read+write "r+", read "r", write
    // "w" (missing folders created); binary adds "b". Null when it fails.
    std::unique_ptr<RV3File> Open(const RV3FileReference& reference, int mode) override;
    // A read-only binary stream; a file that does not open reads as empty.
    void OpenStream(RV3IStream& stream, const RV3FileReference& reference) override;
    // Takes a file of this system off the list and closes its stream: 1, else 2.
    int CloseFile(RV3File* file) override;
    // True for files and folders alike.
    bool Exists(const std::wstring& path) override;
    // Where the path leads once every link is followed lies in the root (the
    // working folder for an empty root); false when nothing is there.
    bool LiesInside(const std::wstring& path) override;
    // Open and OpenStream reach only what lies inside the root, every link followed: every
    // reader of the game's data (the entity files, the map, the campaign, the sound tables, the
    // string tables, the controls and the detection rules) opens through them, so that a link
    // leading out of the game's folders is refused at this one door. Where nothing is yet, the
    // nearest folder of the path that is there must lie inside, and no part of the path may be
    // a link to nothing, which a write would follow to make its target wherever it points
    // ("is a link to nothing"). An absolute path of a system rooted at the working folder (the
    // player's folders, which the program names itself) is never refused.
    std::string Refusal(const std::wstring& path) override;
    // Appends the sub-folders not beginning with "."; 1, also for a missing folder.
    int ListFolders(const std::string& path, std::vector<std::string>& names) override;
    // 1 when created (missing parents too) or when something of that name is there.
    int CreateFolder(const std::wstring& path) override;
    int CreateFolder(const std::string& path) override;

    // Moves a file or folder to the user's trash: 1, else 0.
    virtual int Delete(const std::wstring& path);
    virtual int Delete(const std::string& path);
    // Renames, replacing an existing target: 1, else 0.
    virtual int Move(const std::wstring& from, const std::wstring& to);
    virtual int Move(const std::string& from, const std::string& to);
    // Copies a file, replacing an existing target: 1, else 0.
    virtual int Copy(const std::wstring& from, const std::wstring& to);
    virtual int Copy(const std::string& from, const std::string& to);

private:
    // The root and the folded path joined, as the platform layer takes it
    // (with an empty root: relative to the working folder, or absolute);
    // nullopt for a path that leaves the root.
    std::optional<std::string> Resolve(const std::wstring& path) const;
    // Where the resolved path leads once every link is followed lies in the root; false when
    // nothing is there.
    bool RealPlaceInside(const std::string& resolved) const;
    // Resolve, and nullopt too for a path that names the root itself.
    std::optional<std::string> ResolveEntry(const std::wstring& path) const;

    std::vector<RV3Win32File*> m_openFiles;  // not owned: callers own their files
    std::mutex m_openFilesLock;
};

// True when a file or folder is at path (taken as given).
bool FileExists(const std::wstring& path);
bool FileExists(const std::string& path);

// Splits at the last "/", "\" or ":" that is not the first character; the
// folder keeps the separator ("maps\*.xml" -> "maps\", "*.xml"). A path with
// no such separator gives an empty folder; an empty path changes nothing.
void SplitPath(const std::string& path, std::string& folder, std::string& name);
void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name);
