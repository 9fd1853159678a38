#pragma once
// The files-and-folders service of the platform layer. Engine code names
// files the Windows way ("Resources\Entities\x.xnt", any case, "\" or "/");
// this interface takes those paths as UTF-8 and resolves them at the OS
// boundary: "\" becomes "/", and when the exact path does not exist each
// component is matched ignoring ASCII case. Failures are return values; the
// engine turns them into its own exceptions.
//
// Two implementations: PosixFileSystem (posix/) for real files and
// MemoryFileSystem (null/) for tests. One of them is the process-wide current
// file system; it is the POSIX one unless a test selects another.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

namespace plat::fs {

// What Stat reports about one file or folder.
struct FileInfo {
    bool     isFolder = false;
    uint64_t size     = 0;  // bytes; 0 for folders
    int64_t  modified = 0;  // last write, seconds since 1970-01-01 00:00 UTC
    bool     isLink   = false;  // the path itself is a symbolic link; the rest describes its target
};

// One entry of a folder listing.
struct DirEntry {
    std::string name;  // the name as stored, no folder part
    bool        isFolder = false;
    int64_t     modified = 0;  // last write, seconds since 1970-01-01 00:00 UTC
    bool        isLink   = false;  // a symbolic link; isFolder and modified describe its target
};

// The per-user, all-users, saved-games and documents folders.
enum class KnownFolder { User, Common, SavedGames, Documents };

// Why a folder could not be had: the folder that could not be made and the
// system's reason, or, when no folder could even be named, which environment
// variables were missing.
struct FolderError {
    std::string     folder;
    std::error_code reason;
    std::string     missing;  // what no folder could be named without: "neither XDG_CONFIG_HOME nor HOME is set"

    // One phrase for a message: "'/home/a/.config/Kestrion': Permission denied".
    std::string Describe() const;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The path this file system knows for a logical path (separators and case resolved);
    // components that match nothing are kept as given, so new files can be named.
    virtual std::string Resolve(const std::string& path) = 0;

    // Facts about a file or folder (symbolic links followed); nullopt when nothing is there.
    virtual std::optional<FileInfo> Stat(const std::string& path) = 0;

    // True when a file or folder is there.
    bool Exists(const std::string& path) { return Stat(path).has_value(); }

    // True when the path itself is a symbolic link, whether or not anything is where it leads
    // (Stat sees nothing at a link to nothing). The base, for a system without links, answers false.
    virtual bool IsLink(const std::string& path);

    // Where a file or folder really is: the absolute path with every symbolic link followed and
    // no "." or ".." left, as Open reaches it; nullopt when nothing is there. The base, for a
    // system without links, folds the resolved path alone, taking it from the root.
    virtual std::optional<std::string> RealPath(const std::string& path);

    // Opens a stdio stream with an fopen mode ("rb", "r+b", "wb", "a+b" ...); null on failure,
    // with errno saying why. "x" with "w" creates the file only when nothing has its name (a
    // link included). Only regular files open: a device, a pipe or a folder is refused at once,
    // never waited on. Missing parent folders are not created: call MakeFolder first.
    virtual std::FILE* Open(const std::string& path, const char* mode) = 0;

    // Writes what a stream of this system holds in its buffer through to the storage, so that
    // a rename after it cannot leave an empty or partial file behind a crash; false, with
    // errno saying why, when the bytes cannot be stored (a full disk shows here at the latest).
    // The base flushes the stream only, which is all a file system in memory needs.
    virtual bool Sync(std::FILE* file);

    // A read-only binary stream buffer over the file; null when it does not open.
    virtual std::unique_ptr<std::streambuf> OpenRead(const std::string& path) = 0;

    // Creates a folder, creating missing parents first. True when it was created or when
    // something of that name (a file too) is already there, as Windows answers; on failure
    // `error`, when given, names the folder that could not be made and the reason.
    virtual bool MakeFolder(const std::string& path, FolderError* error = nullptr) = 0;

    // Renames a file or folder, replacing a file at the target; the result is on disk when
    // it returns. Files cross devices by copy and delete.
    virtual bool Move(const std::string& from, const std::string& to) = 0;

    // Copies a file, replacing the target.
    virtual bool Copy(const std::string& from, const std::string& to) = 0;

    // Removes an empty folder.
    virtual bool RemoveFolder(const std::string& path) = 0;

    // Removes a file for good; false, with nothing removed, when path is no file (a folder,
    // or nothing). Meant for files the program made itself, such as temporary files.
    virtual bool RemoveFile(const std::string& path) = 0;

    // Removes a symbolic link itself, never its target; false when path is no link.
    virtual bool RemoveLink(const std::string& path) = 0;

    // Moves a file or a folder with its contents to the user's trash. False, with nothing
    // removed, when no trash can take it: nothing is ever deleted for good here.
    virtual bool MoveToTrash(const std::string& path) = 0;

    // The entries of a folder whose names match the last component of pattern, which holds
    // Windows wildcards ("maps\*.xml", "*.*", "a?c"); the text before the last "\" or "/"
    // names the folder. Matching ignores ASCII case and "*.*" also matches names without a
    // dot. "." and ".." are never listed. Sorted by ASCII-lowercased name, byte by byte.
    // A missing folder lists nothing.
    virtual std::vector<DirEntry> List(const std::string& pattern) = 0;

    // One known folder, created when missing; nullopt when it cannot be found or created,
    // with the reason in `error` when given. There is no fallback here: a caller wanting
    // saved games under the documents folder when SavedGames fails asks for Documents itself.
    virtual std::optional<std::string> FindKnownFolder(KnownFolder which, FolderError* error = nullptr) = 0;
};

// The process-wide file system: the POSIX one unless SetCurrent chose another.
FileSystem& Current();

// Makes fs the process-wide file system (null restores the POSIX one); returns the previous
// choice. The caller keeps fs alive while it is current.
FileSystem* SetCurrent(FileSystem* fs);

// A file written whole under a temporary name beside the file it replaces, then moved over it:
// readers of path see the old content or the new, never a part, whatever fails on the way. The
// temporary name is new to the folder and created exclusively ("x"), so two writers of one path
// never share a temporary file and a link placed where it would be is never followed; the file
// is synced before the move, and the move syncs the folder. Every writer of the player's files
// (settings, saved games, the sound cache) writes through it. The temporary file is named
// ".<name>.<process id>-<serial>.tmp"; a writer that was killed leaves it behind, and the next
// writer of the same path removes such leftovers first (RemoveStaleTemporaries).
class ReplacingFile {
public:
    // Creates the temporary file; File() is null when it cannot be made (Error() says why).
    ReplacingFile(FileSystem& fs, std::string path);
    // A file not committed is closed and its temporary file removed; path is left as it was.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&)            = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The stream to write (and seek) the new content in; null when it could not be made.
    std::FILE* File() const { return file_; }
    // Syncs and closes the file and moves it over path. False when any step fails: the
    // temporary file is then gone, path keeps its old content and Error() gives the system's
    // reason ("No space left on device").
    bool Commit();
    // Why the last step failed, in the system's words; empty while nothing has failed.
    const std::string& Error() const { return error_; }
    // Records the system's reason for a failure the writer met itself (a short fwrite).
    void Failed();

private:
    void Abandon();
    // Takes the temporary file's name off the process's list of held ones.
    void Release();

    FileSystem& fs_;
    std::string path_;
    std::string temporary_;
    std::string held_;  // the temporary file's name while this writer holds it
    std::FILE*  file_ = nullptr;
    std::string error_;
};

// Removes the temporary files ReplacingFile writers left in the folder when they were killed
// mid-write: regular files named ".<name>.<pid>-<serial>.tmp" whose process is gone, or is this
// one while none of its writers holds the file (a process that crashed may come back with the
// same id). With a name, only the leftovers of the file of that name (ASCII case ignored).
// Nothing else is ever removed: no file they were to replace, no link or folder, no file named
// otherwise and no temporary file of a writer still running. Answers how many it removed.
int RemoveStaleTemporaries(FileSystem& fs, const std::string& folder, const std::string& name = std::string());

// Writes bytes as the whole content of the file at path through a ReplacingFile. On failure
// the file at path is as it was, no temporary file is left, the answer is false and reason,
// when given, receives the system's words for what went wrong.
bool WriteFileReplacing(FileSystem& fs, const std::string& path, const std::string& bytes,
                        std::string* reason = nullptr);

// The system's text for an errno value ("No space left on device").
std::string SystemErrorText(int error);

// Selects a file system for the lifetime of a scope, then restores the previous one.
class ScopedCurrent {
public:
    explicit ScopedCurrent(FileSystem& fs) : previous_(SetCurrent(&fs)) {}
    ~ScopedCurrent() { SetCurrent(previous_); }
    ScopedCurrent(const ScopedCurrent&)            = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

private:
    FileSystem* previous_;
};

}  // namespace plat::fs
