#pragma once
// The one entry point through which the engine and the game find, open, list
// and create files. It owns the mounted file systems, each under a numeric
// id (usually a four-character code); id 0 in a reference means "search every
// system", and a search runs in ascending id order. It also answers where the
// per-user, all-users and saved-games folders are.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"

class RV3File;
class RV3IStream;
struct RV3AppStrings;
namespace plat::fs {
enum class KnownFolder;
}

class RV3FileManager {
public:
    // Keeps the pointer (not owned) to the application's identity texts.
    explicit RV3FileManager(const RV3AppStrings* appStrings);
    // Closes every mounted system in ascending id order, then deletes them.
    virtual ~RV3FileManager();
    RV3FileManager(const RV3FileManager&) = delete;
    RV3FileManager& operator=(const RV3FileManager&) = delete;

    // Mounts the system under id (0: the next free id) and returns the id used.
    uint32_t Mount(std::unique_ptr<RV3FileSystem> system, uint32_t id);
    // Deletes the system mounted under id, without closing it.
    void Unmount(uint32_t id);
    // The first mounted system whose type is exactly T, in ascending id order.
    template <class T>
    T* GetFileSystem() const;
    // Lists the matching files of every system, in ascending id order, into one container.
    template <class Container>
    void FindFiles(const std::wstring& pattern, const std::wstring& folder, bool recursive, Container& container);

    // Returns 1.
    virtual int Initialize();
    // A new open file owned by the caller, or null (id 0: the first system that opens it).
    virtual std::unique_ptr<RV3File> Open(const RV3FileReference& reference, int mode);
    // Why Open gave no file for the reference when a system refused it for where it leads, in
    // words that follow the file's name ("leads outside the game's folders"), for the message of
    // a reader that goes on without it or gives up; empty when no system the reference searches
    // refuses it (the file is simply not there, or will not open).
    std::string Refusal(const RV3FileReference& reference);
    // Open for a reader that goes on without the file: when a system refused it for where it
    // leads, the debug output says so with the file's name, so that a table left out by a link
    // is not mistaken for one the data set lacks.
    std::unique_ptr<RV3File> OpenOrSayRefused(const RV3FileReference& reference, int mode);
    // Points the stream at the file; raises RV3Exception when no system has it.
    virtual RV3IStream& OpenStream(RV3IStream& stream, const RV3FileReference& reference);
    // Appends the sub-folder names of every system (duplicates kept); returns 0.
    virtual int ListFolders(const std::string& path, std::vector<std::string>& names);
    // 1 when a system created the folder or it already existed.
    virtual int CreateFolder(const std::wstring& path);
    virtual int CreateFolder(const std::string& path);
    // True when the file is found by path or by bare name; with searchByName a
    // file of that name anywhere below a system's root counts too, and the
    // reference is rewritten to it.
    virtual bool FindFile(RV3FileReference& reference, bool searchByName);
    // The most bytes a file named by a data file may hold when it is read whole.
    static constexpr uint64_t kMaxNamedFileBytes = uint64_t{64} << 20;
    // True for a path that a data file may name: not empty, relative (no
    // leading separator, drive, "name:" prefix or "~"), without a ".." part
    // or a control character, so that it stays inside the mounted folders.
    static bool IsConfinedPath(const std::wstring& path);
    // A file that a data file names (a rule file's include, a script's "load",
    // a font of the font registry), opened for reading as Open opens with id
    // 0, but only by a confined path, only where it really lies inside the
    // folder of the system that has it (a symbolic link that leads out is no
    // file of the game's folders) and only as a regular file (no device or
    // pipe, which would never end or never answer). Raises RV3Exception naming
    // the file and why it cannot be read.
    std::unique_ptr<RV3File> OpenNamedFile(const std::wstring& path);
    // The whole content of such a file, refused as above and when it holds
    // more than maxBytes.
    std::string ReadNamedFile(const std::wstring& path, uint64_t maxBytes = kMaxNamedFileBytes);
    // True when a file or folder is at a confined path in one of the systems,
    // and really lies inside that system's folder.
    bool NamedFileExists(const std::wstring& path);
    // True when something is at a confined path in one of the systems, wherever
    // a link there leads: what tells a named file that is simply not there
    // from one that is refused.
    bool HasNamedEntry(const std::wstring& path);

    // Roaming application data / company / product, created when missing. A
    // folder no variable names raises "Could not find requested directory: ...",
    // one the system will not make "Could not create the folder: <reason> [<folder>]"
    // (the three alike).
    virtual std::wstring GetUserDataFolder();
    // All-users application data / company / product, created when missing.
    virtual std::wstring GetCommonDataFolder();
    // Saved games (documents where missing) / product, created when missing.
    virtual std::wstring GetSavedGamesFolder();

private:
    [[noreturn]] static void ThrowNoFileSystem(const std::type_info& type);
    // The system the reference's id names; raises when none is mounted under it.
    RV3FileSystem& NamedSystem(const RV3FileReference& reference);
    // The known folder with the given names appended, created when missing.
    std::wstring MakeKnownFolder(plat::fs::KnownFolder folder, const std::wstring* first, const std::wstring* second);

    const RV3AppStrings* m_appStrings;  // not owned
    uint32_t m_nextId = 1;
    std::map<uint32_t, std::unique_ptr<RV3FileSystem>> m_systems;
};

template <class T>
T* RV3FileManager::GetFileSystem() const {
    for (const auto& [id, system] : m_systems) {
        const RV3FileSystem& mounted = *system;
        if (typeid(mounted) == typeid(T)) return static_cast<T*>(system.get());
    }
    ThrowNoFileSystem(typeid(T));
}

template <class Container>
void RV3FileManager::FindFiles(const std::wstring& pattern, const std::wstring& folder, bool recursive,
                               Container& container) {
    RV3FileSystem::FileNameInserter<Container> inserter(container);
    for (const auto& [id, system] : m_systems) system->List(pattern, folder, recursive, inserter);
}
