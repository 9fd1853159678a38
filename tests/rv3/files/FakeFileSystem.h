/*
 * Holds contents in a map keyed by the exact path, so case and the kind of slash matter, unlike in
 * an archive mounted on top of it. Open and OpenStream both go through Load, which copies the
 * content into a new buffer; removing or replacing an entry later does not change a file already
 * open. Counters and logs are public for tests to read.
 */
#pragma once
// An in-memory file system for the file manager's tests: files are texts
// under paths, opened as RV3Buffers, and every Close is logged so tests can
// see the order in which the manager closes its systems.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3ArchiveIStreamBufNonStream.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileSystem.h"
#include "rv3/files/RV3IStream.h"

class FakeFileSystem : public RV3FileSystem {
public:
    struct Entry {
        std::string content;
        int64_t timeModified = 0;
    };

    // The log is borrowed and must outlive this object; with null, Close records nothing.
    explicit FakeFileSystem(std::string name, std::vector<std::string>* closeLog = nullptr)
        : m_name(std::move(name)), m_closeLog(closeLog) {}

    using RV3FileSystem::Exists;

    // Adding a path again replaces its entry. Returns the system itself so calls can be chained.
    FakeFileSystem& Add(const std::wstring& path, std::string content, int64_t timeModified = 0) {
        m_files[path] = Entry{std::move(content), timeModified};
        return *this;
    }
    void Remove(const std::wstring& path) { m_files.erase(path); }
    FakeFileSystem& AddFolder(const std::string& name) {
        m_folders.push_back(name);
        return *this;
    }

    // Lists files whose bare name ends with the pattern's text after its last "*".
    int List(const std::wstring& pattern, const std::wstring& folder, bool, FileNameInserterBase& inserter) override {
        ++lists;
        // Without a star find_last_of gives npos, and adding 1 wraps it to 0, so the whole pattern
        // is the suffix: "*.xml" leaves ".xml", "a.xml" stays whole, and "*" leaves an empty
        // suffix that fits each file.
        const std::wstring suffix = pattern.substr(pattern.find_last_of(L'*') + 1);
        for (const auto& [path, entry] : m_files) {
            const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                inserter.Insert(RV3FileReference(folder + path, GetId(), entry.timeModified));
        }
        return 1;
    }
    int Close() override {
        if (m_closeLog) m_closeLog->push_back(m_name);
        return 1;
    }
    // The mode is ignored, and an unknown path gives null.
    std::unique_ptr<RV3File> Open(const RV3FileReference& reference, int) override {
        auto buffer = Load(reference.path);
        return buffer ? std::unique_ptr<RV3File>(std::move(buffer)) : nullptr;
    }
    void OpenStream(RV3IStream& stream, const RV3FileReference& reference) override {
        stream.Reset(std::make_unique<RV3ArchiveIStreamBufNonStream>(Load(reference.path)));
    }
    int CloseFile(RV3File* file) override { return file ? 1 : 2; }
    bool Exists(const std::wstring& path) override { return m_files.contains(path); }
    // Adds to names without clearing it, whatever parent folder is asked for.
    int ListFolders(const std::string&, std::vector<std::string>& names) override {
        names.insert(names.end(), m_folders.begin(), m_folders.end());
        return 1;
    }
    // The request is recorded even when it is refused, which is the default.
    int CreateFolder(const std::wstring& path) override {
        createdFolders.push_back(path);
        return acceptsFolders ? 1 : 0;
    }
    int CreateFolder(const std::string& path) override { return CreateFolder(ToWide(path)); }

    bool acceptsFolders = false;
    std::vector<std::wstring> createdFolders;
    int lists = 0;  // searches by name asked of it

private:
    std::unique_ptr<RV3Buffer> Load(const std::wstring& path) {
        const auto found = m_files.find(path);
        if (found == m_files.end()) return nullptr;
        auto buffer = std::make_unique<RV3Buffer>(this);
        buffer->Allocate(0, 0);
        buffer->WriteStringRaw(found->second.content);
        // Back to the start, so that the reader begins at the first byte and not behind the last
        // one written.
        buffer->Seek(0, 0);
        return buffer;
    }

    std::string m_name;
    std::vector<std::string>* m_closeLog;
    std::map<std::wstring, Entry> m_files;
    std::vector<std::string> m_folders;
};
