#include "rv3/win32/RV3Win32FileSystem.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3IStream.h"
#include "rv3/win32/RV3Win32File.h"

namespace {

// Open mode bits to stdio modes; the first rule whose bits are all set wins.
struct ModeRule {
    int bits;
    const char* mode;
    bool makesFolders;  // a file opened for writing gets its missing folders
};

constexpr ModeRule kModeRules[] = {
    {RV3_FILE_APPEND, "a+", false},
    {RV3_FILE_READ | RV3_FILE_WRITE, "r+", false},
    {RV3_FILE_READ, "r", false},
    {RV3_FILE_WRITE, "w", true},
};

const ModeRule* FindModeRule(int mode) {
    for (const ModeRule& rule : kModeRules)
        if ((mode & rule.bits) == rule.bits) return &rule;
    return nullptr;
}

template <class Text>
void SplitPathText(const Text& path, Text& folder, Text& name) {
    if (path.empty()) return;
    std::size_t split = Text::npos;
    for (std::size_t i = path.size(); i-- > 1;) {
        if (path[i] == '/' || path[i] == '\\' || path[i] == ':') {
            split = i;
            break;
        }
    }
    if (split == Text::npos) {
        folder.clear();
        name = path;
        return;
    }
    folder = path.substr(0, split + 1);
    name = path.substr(split + 1);
}

bool IsHidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

// The folder part of a path to a file, without its separator; empty when
// the file has no folder.
std::string ParentFolder(const std::string& path) {
    const std::size_t split = path.find_last_of("/\\");
    return split == std::string::npos ? std::string() : path.substr(0, split);
}

}  // namespace

RV3Win32FileSystem::RV3Win32FileSystem(std::wstring root) : RV3FileSystem(std::move(root)) {}

RV3Win32FileSystem::~RV3Win32FileSystem() {
    std::lock_guard<std::mutex> lock(m_openFilesLock);
    for (RV3Win32File* file : m_openFiles) {
        file->CloseStream();
        file->Detach();
    }
    m_openFiles.clear();
}

std::string RV3Win32FileSystem::RootedPath(const std::wstring& path) const {
    if (m_root.empty()) return ToUTF8(path);
    if (path.empty()) return ToUTF8(m_root);
    const wchar_t last = m_root.back();
    if (last == L'/' || last == L'\\') return ToUTF8(m_root + path);
    return ToUTF8(m_root + L"/" + path);
}

int RV3Win32FileSystem::List(const std::wstring& pattern, const std::wstring& folder, bool recursive,
                             FileNameInserterBase& inserter) {
    plat::fs::FileSystem& disk = plat::fs::Current();
    std::wstring folderPart;
    std::wstring namePart;
    SplitPath(pattern, folderPart, namePart);
    if (namePart.empty()) return 1;

    if (recursive) {
        for (const plat::fs::DirEntry& entry : disk.List(RootedPath(folderPart + L"*.*"))) {
            if (!entry.isFolder || IsHidden(entry.name)) continue;
            List(folderPart + ToWide(entry.name) + L"\\" + namePart, folder, recursive, inserter);
        }
    }
    for (const plat::fs::DirEntry& entry : disk.List(RootedPath(pattern))) {
        if (IsHidden(entry.name)) continue;
        inserter.Insert(RV3FileReference(folder + folderPart + ToWide(entry.name), m_id, entry.modified));
    }
    return 1;
}

std::unique_ptr<RV3File> RV3Win32FileSystem::Open(const RV3FileReference& reference, int mode) {
    if (reference.path.empty()) return nullptr;
    const ModeRule* rule = FindModeRule(mode);
    if (rule == nullptr) return nullptr;
    std::string stdioMode = rule->mode;
    if ((mode & RV3_FILE_BINARY) != 0) stdioMode += 'b';

    plat::fs::FileSystem& disk = plat::fs::Current();
    const std::string path = RootedPath(reference.path);
    if (rule->makesFolders) {
        const std::string parent = ParentFolder(path);
        if (!parent.empty()) disk.MakeFolder(parent);
    }
    std::FILE* stream = disk.Open(path, stdioMode.c_str());
    if (stream == nullptr) return nullptr;

    auto file = std::make_unique<RV3Win32File>(this, stream);
    std::lock_guard<std::mutex> lock(m_openFilesLock);
    m_openFiles.push_back(file.get());
    return file;
}

void RV3Win32FileSystem::OpenStream(RV3IStream& stream, const RV3FileReference& reference) {
    std::unique_ptr<std::streambuf> buffer = plat::fs::Current().OpenRead(ToUTF8(reference.path));
    // A buffer over no file answers the first read with the end of the data,
    // which is how a stream over a file that did not open behaves.
    if (!buffer) buffer = std::make_unique<std::filebuf>();
    stream.Reset(std::move(buffer));
}

int RV3Win32FileSystem::CloseFile(RV3File* file) {
    if (file == nullptr) return 2;
    RV3Win32File* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_openFilesLock);
        const auto it = std::find(m_openFiles.begin(), m_openFiles.end(), file);
        if (it == m_openFiles.end()) return 2;
        found = *it;
        m_openFiles.erase(it);
    }
    found->CloseStream();
    return 1;
}

bool RV3Win32FileSystem::Exists(const std::wstring& path) { return FileExists(path); }

int RV3Win32FileSystem::ListFolders(const std::string& path, std::vector<std::string>& names) {
    for (const plat::fs::DirEntry& entry : plat::fs::Current().List(path + "\\*.*"))
        if (entry.isFolder && !IsHidden(entry.name)) names.push_back(entry.name);
    return 1;
}

int RV3Win32FileSystem::CreateFolder(const std::wstring& path) {
    if (path.empty()) return 0;
    return plat::fs::Current().MakeFolder(ToUTF8(path)) ? 1 : 0;
}

int RV3Win32FileSystem::CreateFolder(const std::string& path) { return CreateFolder(ToWide(path)); }

int RV3Win32FileSystem::Delete(const std::wstring& path) {
    return plat::fs::Current().MoveToTrash(ToUTF8(path)) ? 1 : 0;
}

int RV3Win32FileSystem::Delete(const std::string& path) { return Delete(ToWide(path)); }

int RV3Win32FileSystem::Move(const std::wstring& from, const std::wstring& to) {
    return plat::fs::Current().Move(ToUTF8(from), ToUTF8(to)) ? 1 : 0;
}

int RV3Win32FileSystem::Move(const std::string& from, const std::string& to) {
    return Move(ToWide(from), ToWide(to));
}

int RV3Win32FileSystem::Copy(const std::wstring& from, const std::wstring& to) {
    return plat::fs::Current().Copy(ToUTF8(from), ToUTF8(to)) ? 1 : 0;
}

int RV3Win32FileSystem::Copy(const std::string& from, const std::string& to) {
    return Copy(ToWide(from), ToWide(to));
}

bool FileExists(const std::wstring& path) { return plat::fs::Current().Exists(ToUTF8(path)); }

bool FileExists(const std::string& path) { return plat::fs::Current().Exists(path); }

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    SplitPathText(path, folder, name);
}

void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name) {
    SplitPathText(path, folder, name);
}
