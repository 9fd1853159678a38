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

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// A path read component by component: both separators alike, empty and "."
// components dropped, ".." taking back the component before it.
struct FoldedPath {
    bool                      leadingSeparator = false;
    bool                      trailingSeparator = false;
    std::vector<std::wstring> components;
    bool                      leaves = false;  // a ".." found nothing to take back
};

FoldedPath Fold(const std::wstring& path) {
    FoldedPath folded;
    folded.leadingSeparator = !path.empty() && IsSeparator(path.front());
    folded.trailingSeparator = !path.empty() && IsSeparator(path.back());
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::wstring component = path.substr(start, end - start);
        if (component == L"..") {
            if (folded.components.empty()) {
                folded.leaves = true;
                return folded;
            }
            folded.components.pop_back();
        } else if (!component.empty() && component != L".") {
            folded.components.push_back(component);
        }
        start = end + 1;
    }
    return folded;
}

// The components joined with "/" (and one at the end when the path had one).
std::wstring Joined(const FoldedPath& folded) {
    std::wstring joined;
    for (const std::wstring& component : folded.components) {
        if (!joined.empty()) joined += L'/';
        joined += component;
    }
    if (folded.trailingSeparator && !joined.empty()) joined += L'/';
    return joined;
}

// The path without the separators at its end, so that a folder is spelt one way ("/" stays).
std::string TrimmedSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

const char* const kLeadsOutside = "leads outside the game's folders";
const char* const kLinkToNothing = "is a link to nothing";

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

std::optional<std::string> RV3Win32FileSystem::Resolve(const std::wstring& path) const {
    const FoldedPath folded = Fold(path);
    if (folded.leaves) return std::nullopt;
    const std::wstring joined = Joined(folded);
    if (m_root.empty()) return ToUTF8((folded.leadingSeparator ? L"/" : L"") + joined);
    if (joined.empty()) return ToUTF8(m_root);
    if (IsSeparator(m_root.back())) return ToUTF8(m_root + joined);
    return ToUTF8(m_root + L"/" + joined);
}

std::optional<std::string> RV3Win32FileSystem::ResolveEntry(const std::wstring& path) const {
    const FoldedPath folded = Fold(path);
    if (folded.leaves || folded.components.empty()) return std::nullopt;
    return Resolve(path);
}

int RV3Win32FileSystem::List(const std::wstring& pattern, const std::wstring& folder, bool recursive,
                             FileNameInserterBase& inserter) {
    plat::fs::FileSystem& disk = plat::fs::Current();
    std::wstring folderPart;
    std::wstring namePart;
    SplitPath(pattern, folderPart, namePart);
    // The last component names what to list; folded away it would name the folder itself.
    if (namePart.empty() || namePart == L"." || namePart == L"..") return 1;

    const std::optional<std::string> files = Resolve(pattern);
    if (!files) return 1;
    if (recursive) {
        for (const plat::fs::DirEntry& entry : disk.List(*Resolve(folderPart + L"*.*"))) {
            // A link to a folder is not entered: it may lead back up the tree (a listing that never
            // ends) or out of the root, and what it leads to inside the root is listed there.
            if (!entry.isFolder || entry.isLink || IsHidden(entry.name)) continue;
            List(folderPart + ToWide(entry.name) + L"\\" + namePart, folder, recursive, inserter);
        }
    }
    for (const plat::fs::DirEntry& entry : disk.List(*files)) {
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
    const std::optional<std::string> path = Resolve(reference.path);
    if (!path || !Refusal(reference.path).empty()) return nullptr;
    if (rule->makesFolders) {
        const std::string parent = ParentFolder(*path);
        if (!parent.empty()) disk.MakeFolder(parent);
    }
    std::FILE* stream = disk.Open(*path, stdioMode.c_str());
    if (stream == nullptr) return nullptr;

    auto file = std::make_unique<RV3Win32File>(this, stream);
    std::lock_guard<std::mutex> lock(m_openFilesLock);
    m_openFiles.push_back(file.get());
    return file;
}

void RV3Win32FileSystem::OpenStream(RV3IStream& stream, const RV3FileReference& reference) {
    const std::optional<std::string> path = Resolve(reference.path);
    std::unique_ptr<std::streambuf> buffer =
        path && Refusal(reference.path).empty() ? plat::fs::Current().OpenRead(*path) : nullptr;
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

bool RV3Win32FileSystem::Exists(const std::wstring& path) {
    const std::optional<std::string> resolved = Resolve(path);
    // With the working folder for a root, the root itself resolves to nothing, which names that folder.
    return resolved && plat::fs::Current().Exists(resolved->empty() ? std::string(".") : *resolved);
}

bool RV3Win32FileSystem::LiesInside(const std::wstring& path) {
    const std::optional<std::string> resolved = Resolve(path);
    return resolved && RealPlaceInside(*resolved);
}

bool RV3Win32FileSystem::RealPlaceInside(const std::string& resolved) const {
    plat::fs::FileSystem& disk = plat::fs::Current();
    const std::optional<std::string> real = disk.RealPath(resolved.empty() ? std::string(".") : resolved);
    const std::optional<std::string> root = disk.RealPath(m_root.empty() ? std::string(".") : ToUTF8(m_root));
    if (!real || !root) return false;
    if (*real == *root) return true;
    const std::string inside = root->back() == '/' ? *root : *root + "/";
    return real->compare(0, inside.size(), inside) == 0;
}

std::string RV3Win32FileSystem::Refusal(const std::wstring& path) {
    // The player's folders, which the program's own system reaches by the absolute paths the
    // program gives, are no data folder's files.
    if (m_root.empty() && Fold(path).leadingSeparator) return std::string();
    const std::optional<std::string> resolved = Resolve(path);
    if (!resolved) return kLeadsOutside;
    plat::fs::FileSystem& disk = plat::fs::Current();
    // Where nothing is yet, a file is made where the nearest folder of the path that is there
    // really is (a folder linked out would take it there), and a link to nothing on the way
    // would be followed and its target made wherever it points.
    const auto there = [&disk](const std::string& place) { return disk.Exists(place.empty() ? "." : place); };
    const std::string root = TrimmedSeparators(*Resolve(std::wstring()));
    std::string place = TrimmedSeparators(*resolved);
    while (place != root && !there(place)) {
        if (disk.IsLink(place)) return kLinkToNothing;
        const std::string parent = ParentFolder(place);
        place = parent.empty() || parent == place ? root : parent;
    }
    // A root not made yet holds nothing a link could lead out from.
    if (place == root && !there(place)) return std::string();
    return RealPlaceInside(place) ? std::string() : kLeadsOutside;
}

int RV3Win32FileSystem::ListFolders(const std::string& path, std::vector<std::string>& names) {
    const std::optional<std::string> resolved = Resolve(ToWide(path + "\\*.*"));
    if (!resolved) return 1;
    for (const plat::fs::DirEntry& entry : plat::fs::Current().List(*resolved))
        if (entry.isFolder && !IsHidden(entry.name)) names.push_back(entry.name);
    return 1;
}

int RV3Win32FileSystem::CreateFolder(const std::wstring& path) {
    if (path.empty()) return 0;
    const std::optional<std::string> resolved = Resolve(path);
    return resolved && plat::fs::Current().MakeFolder(*resolved) ? 1 : 0;
}

int RV3Win32FileSystem::CreateFolder(const std::string& path) { return CreateFolder(ToWide(path)); }

int RV3Win32FileSystem::Delete(const std::wstring& path) {
    const std::optional<std::string> resolved = ResolveEntry(path);
    return resolved && plat::fs::Current().MoveToTrash(*resolved) ? 1 : 0;
}

int RV3Win32FileSystem::Delete(const std::string& path) { return Delete(ToWide(path)); }

int RV3Win32FileSystem::Move(const std::wstring& from, const std::wstring& to) {
    const std::optional<std::string> source = ResolveEntry(from);
    const std::optional<std::string> target = ResolveEntry(to);
    return source && target && plat::fs::Current().Move(*source, *target) ? 1 : 0;
}

int RV3Win32FileSystem::Move(const std::string& from, const std::string& to) {
    return Move(ToWide(from), ToWide(to));
}

int RV3Win32FileSystem::Copy(const std::wstring& from, const std::wstring& to) {
    const std::optional<std::string> source = ResolveEntry(from);
    const std::optional<std::string> target = ResolveEntry(to);
    return source && target && plat::fs::Current().Copy(*source, *target) ? 1 : 0;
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
