#pragma once
// Base of every file system the file manager mounts: the disk, and read-only
// archives. A system resolves paths against its root, hands out open files,
// and lists the files that match a wildcard pattern.
//
// Subclasses that override one form of an overloaded operation (Exists,
// CreateFolder) should add `using RV3FileSystem::Exists;` so the other form
// stays visible.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/files/RV3FileReference.h"

class RV3File;
class RV3IStream;

// Open mode bits for RV3FileSystem::Open and RV3FileManager::Open.
enum RV3FileMode : int {
    RV3_FILE_READ = 1,
    RV3_FILE_WRITE = 2,
    RV3_FILE_BINARY = 4,
    RV3_FILE_APPEND = 8,
};

class RV3FileSystem {
public:
    // Receives the references a listing produces.
    class FileNameInserterBase {
    public:
        virtual ~FileNameInserterBase() = default;
        // Stores a copy of the reference.
        virtual void Insert(const RV3FileReference& reference) = 0;
    };

    // Inserts into a caller's container: at the back of sequences, by
    // ordering into sets (a set drops a reference equal to one it holds).
    template <class Container>
    class FileNameInserter : public FileNameInserterBase {
    public:
        explicit FileNameInserter(Container& container) : m_container(&container) {}
        void Insert(const RV3FileReference& reference) override {
            if constexpr (requires { m_container->push_back(reference); })
                m_container->push_back(reference);
            else
                m_container->insert(reference);
        }

    private:
        Container* m_container;
    };

    explicit RV3FileSystem(std::wstring root = std::wstring());
    virtual ~RV3FileSystem();
    RV3FileSystem(const RV3FileSystem&) = delete;
    RV3FileSystem& operator=(const RV3FileSystem&) = delete;

    // Hands every file matching the pattern to the inserter, tagged with this
    // system's id; the folder is put in front of every result path. Returns 1.
    virtual int List(const std::wstring& pattern, const std::wstring& folder, bool recursive,
                     FileNameInserterBase& inserter) = 0;
    // Releases what the system holds open. Returns 1.
    virtual int Close();
    // A new open file owned by the caller, or null when the file cannot be
    // opened here. The caller calls Close() on it before letting it go.
    virtual std::unique_ptr<RV3File> Open(const RV3FileReference& reference, int mode) = 0;
    // Points the caller's stream at the file's bytes.
    virtual void OpenStream(RV3IStream& stream, const RV3FileReference& reference) = 0;
    // Takes back a file this system opened: 1, or 2 for null or unknown files.
    virtual int CloseFile(RV3File* file) = 0;
    // True when the file (or folder) exists here.
    virtual bool Exists(const std::wstring& path) = 0;
    // The UTF-8 form of Exists.
    virtual bool Exists(const std::string& path);
    // True when what the path names really lies inside the system's folder,
    // every link on the way followed. The base answers true: a system
    // without links (an archive) holds everything it finds.
    virtual bool LiesInside(const std::wstring& path);
    // Why Open and OpenStream refuse the path for where it leads, in words that follow the file's
    // name ("leads outside the game's folders"); empty when they do not. The base refuses nothing.
    virtual std::string Refusal(const std::wstring& path);
    // Appends the names of the sub-folders of a folder (UTF-8). The base lists nothing and returns 0.
    virtual int ListFolders(const std::string& path, std::vector<std::string>& names);
    // Creates a folder: 1 on success or when it exists. The base returns 0.
    virtual int CreateFolder(const std::wstring& path);
    // The UTF-8 form of CreateFolder. The base returns 0.
    virtual int CreateFolder(const std::string& path);
    // Replaces the root.
    virtual void SetRoot(const std::wstring& root);
    // The root.
    virtual const std::wstring& GetRoot() const;

    // Stores the id given at mounting; a second id is refused with RV3Exception.
    void SetId(uint32_t id);
    // The id, 0 until mounted.
    uint32_t GetId() const { return m_id; }

protected:
    std::wstring m_root;
    uint32_t m_id = 0;
};
