/*
 * Holds a tree of named nodes in memory and answers file system calls from it. A path is split
 * into components and walked from the root, ignoring ASCII case, to a Place that opening, moving
 * and copying work on. The tree is guarded by lock_ and a file's bytes by a lock of their own,
 * taken second when both are needed; open streams take only the latter. The helpers that find,
 * make or detach nodes take no lock, so their callers hold lock_ already. New times come from
 * now_, which stands still until SetTime.
 */
#include "platform/null/MemoryFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/fs/PathText.h"

namespace plat::fs {

namespace {

constexpr int64_t kDefaultTime = 1000000000;  // 2001-09-09, far from the "unknown" 0

// A file's bytes, shared with the streams open on it so that a stream outlives a
// rename or removal of its file, as an open descriptor does.
struct FileData {
    // Streams read and write without the tree's lock, so the bytes need their own.
    std::mutex        lock;
    std::vector<char> bytes;
    int64_t           modified = 0;
};

// The cookie behind one FILE. The position may lie past the end of the bytes after a seek.
struct Stream {
    std::shared_ptr<FileData> data;
    int64_t                   position = 0;
    bool                      append   = false;
    // The file system's time at opening. Writes mark the file with it, so a later SetTime does not
    // affect streams already open.
    int64_t                   stamp    = 0;
};

ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
    auto* stream = static_cast<Stream*>(cookie);
    std::lock_guard<std::mutex> guard(stream->data->lock);
    const auto& bytes = stream->data->bytes;
    // Reports end of file, and also keeps the subtraction below from wrapping when a seek went
    // past the end.
    if (stream->position >= static_cast<int64_t>(bytes.size())) return 0;
    const size_t count = std::min(size, bytes.size() - static_cast<size_t>(stream->position));
    std::memcpy(buffer, bytes.data() + stream->position, count);
    stream->position += static_cast<int64_t>(count);
    return static_cast<ssize_t>(count);
}

ssize_t StreamWrite(void* cookie, const char* buffer, size_t size) {
    auto* stream = static_cast<Stream*>(cookie);
    std::lock_guard<std::mutex> guard(stream->data->lock);
    auto& bytes = stream->data->bytes;
    // Append mode returns to the end before each write, whatever seeks came between.
    if (stream->append) stream->position = static_cast<int64_t>(bytes.size());
    const size_t end = static_cast<size_t>(stream->position) + size;
    // A write past the end fills the gap with zeros: with 4 bytes held, writing 3 at position 10
    // gives 13 bytes, of which 4 to 9 are zero. A write inside the file never shortens it.
    if (end > bytes.size()) bytes.resize(end);
    std::memcpy(bytes.data() + stream->position, buffer, size);
    stream->position = static_cast<int64_t>(end);
    stream->data->modified = stream->stamp;
    return static_cast<ssize_t>(size);
}

// SEEK_SET keeps the base at 0. The new absolute position goes back through `offset`, as
// fopencookie requires; a target before the start fails and leaves the position as it was.
int StreamSeek(void* cookie, off64_t* offset, int whence) {
    auto* stream = static_cast<Stream*>(cookie);
    std::lock_guard<std::mutex> guard(stream->data->lock);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = stream->position;
    if (whence == SEEK_END) base = static_cast<int64_t>(stream->data->bytes.size());
    const int64_t target = base + *offset;
    if (target < 0) return -1;
    stream->position = target;
    *offset          = target;
    return 0;
}

// Frees the Stream that Open handed over; the bytes go too if no node or other stream shares them.
int StreamClose(void* cookie) {
    delete static_cast<Stream*>(cookie);
    return 0;
}

// Path components with "\" and "/" alike; "." dropped and ".." stepping back.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::istringstream       text(ToSlashes(path));
    for (std::string part; std::getline(text, part, '/');) {
        // Leading, doubled and trailing slashes give empty parts, so "/a//b/" and "a/b" name the
        // same entry.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root ".." has nothing to remove and is ignored: "/../a" is "a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

}  // namespace

// One folder or file. A node is owned by its parent's map under a key equal to its name, and
// Detach relies on the two matching; `parent` is a plain pointer back and is null for the root.
struct MemoryFileSystem::Node {
    std::string                                  name;
    Node*                                        parent   = nullptr;
    bool                                         folder   = true;
    int64_t                                      modified = 0;  // folders; files keep theirs in data
    // Null for folders, so check `folder` before using it.
    std::shared_ptr<FileData>                    data;
    std::map<std::string, std::unique_ptr<Node>> children;  // byte order: first variant wins

    // The exact spelling wins, then a match that ignores ASCII case. Files and folders are created
    // only after this finds nothing, so a folder does not gain two names differing only in case.
    Node* Child(const std::string& wanted) const {
        if (auto exact = children.find(wanted); exact != children.end()) return exact->second.get();
        const std::string lowered = AsciiLower(wanted);
        for (const auto& [name, child] : children)
            if (AsciiLower(name) == lowered) return child.get();
        return nullptr;
    }

    // A node counts as within itself, which lets Move refuse to put a folder directly inside
    // itself as well as deeper down.
    bool Within(const Node* ancestor) const {
        for (const Node* n = this; n; n = n->parent)
            if (n == ancestor) return true;
        return false;
    }

    int64_t Modified() const { return folder ? modified : data->modified; }
};

// Where a path points: its folder (null when that is missing or not a folder), the
// last component as given, and the entry there if any. The root has no parent.
struct MemoryFileSystem::Place {
    Node*       parent = nullptr;
    std::string name;
    Node*       node = nullptr;
};

MemoryFileSystem::MemoryFileSystem() : root_(std::make_unique<Node>()), now_(kDefaultTime) {
    root_->modified = now_;
    known_[KnownFolder::User]       = "/user";
    known_[KnownFolder::Common]     = "/common";
    known_[KnownFolder::SavedGames] = "/saves";
    known_[KnownFolder::Documents]  = "/documents";
}

MemoryFileSystem::~MemoryFileSystem() = default;

// Walks all components but the last, then looks the last one up. For "/a/b.txt" with only folder
// "a" present, parent is "a", name is "b.txt" and node is null, meaning it can be created. If "a"
// is missing or is a file, parent and node are both null.
MemoryFileSystem::Place MemoryFileSystem::FindPlace(const std::string& path) const {
    const std::vector<std::string> parts = Components(path);
    Place place;
    if (parts.empty()) {
        place.node = root_.get();
        return place;
    }
    Node* folder = root_.get();
    for (std::size_t i = 0; i + 1 < parts.size() && folder; ++i) {
        folder = folder->Child(parts[i]);
        if (folder && !folder->folder) folder = nullptr;
    }
    place.parent = folder;
    place.name   = parts.back();
    place.node   = folder ? folder->Child(place.name) : nullptr;
    return place;
}

MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) const { return FindPlace(path).node; }

// Returns the folder at the path, making what is missing, or null when a file stands in the way. A
// folder just made is empty, so a file can only be met before anything is created, and a null
// result leaves the tree unchanged.
MemoryFileSystem::Node* MemoryFileSystem::MakeFolders(const std::string& path) {
    Node* folder = root_.get();
    for (const std::string& part : Components(path)) {
        Node* child = folder->Child(part);
        if (!child) {
            auto made      = std::make_unique<Node>();
            made->name     = part;
            made->parent   = folder;
            made->modified = now_;
            child          = made.get();
            folder->children.emplace(part, std::move(made));
        }
        folder = child;
        if (!folder->folder) return nullptr;
    }
    return folder;
}

// Needs a non-null parent with no entry of this name: emplace would not replace one, and the
// returned pointer would then refer to a node already freed.
MemoryFileSystem::Node* MemoryFileSystem::CreateFile(const Place& place) {
    auto made            = std::make_unique<Node>();
    made->name           = place.name;
    made->parent         = place.parent;
    made->folder         = false;
    made->data           = std::make_shared<FileData>();
    made->data->modified = now_;
    Node* file           = made.get();
    place.parent->children.emplace(place.name, std::move(made));
    return file;
}

// Frees the node and everything below it unless its owning pointer was moved out of the map first.
// Not for the root, which has no parent.
void MemoryFileSystem::Detach(Node* node) { node->parent->children.erase(node->name); }

// Gives each component the spelling stored in the tree, and keeps the caller's from the first
// missing one on. With a folder "Saves", "\saves\New" becomes "/Saves/New"; a relative path stays
// relative.
std::string MemoryFileSystem::Resolve(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    const std::string slashed = ToSlashes(path);
    std::string       result  = !slashed.empty() && slashed[0] == '/' ? "/" : "";
    const Node*       folder  = root_.get();
    bool              first   = true;
    for (const std::string& part : Components(path)) {
        const Node* child = folder && folder->folder ? folder->Child(part) : nullptr;
        if (!first) result += '/';
        result += child ? child->name : part;
        folder = child;
        first  = false;
    }
    return result;
}

std::optional<FileInfo> MemoryFileSystem::Stat(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    const Node* node = Find(path);
    if (!node) return std::nullopt;
    FileInfo info;
    info.isFolder = node->folder;
    info.modified = node->Modified();
    if (!node->folder) {
        std::lock_guard<std::mutex> dataGuard(node->data->lock);
        info.size = node->data->bytes.size();
    }
    return info;
}

std::FILE* MemoryFileSystem::Open(const std::string& path, const char* mode) {
    if (!mode || !std::strchr("rwa", mode[0])) return nullptr;
    const bool update = std::strchr(mode, '+') != nullptr;

    std::lock_guard<std::mutex> guard(lock_);
    const Place place = FindPlace(path);
    Node*       file  = place.node;
    if (file && file->folder) {
        errno = EISDIR;
        return nullptr;
    }
    if (file && mode[0] == 'w' && std::strchr(mode, 'x')) {
        errno = EEXIST;
        return nullptr;
    }
    if (!file) {
        // Writing and appending create the file but not its folders; a missing parent fails like a
        // missing file.
        if (mode[0] == 'r' || !place.parent) {
            errno = ENOENT;
            return nullptr;
        }
        file = CreateFile(place);
    }
    auto stream    = std::make_unique<Stream>();
    stream->data   = file->data;
    stream->append = mode[0] == 'a';
    stream->stamp  = now_;
    // Empties the shared bytes in place, so streams already open on the file see it shrink too.
    if (mode[0] == 'w') {
        std::lock_guard<std::mutex> dataGuard(file->data->lock);
        file->data->bytes.clear();
        file->data->modified = now_;
    }

    const cookie_io_functions_t functions{StreamRead, StreamWrite, StreamSeek, StreamClose};
    // Keeps just the first letter and the plus sign: "rb+" becomes "r+".
    const std::string           cookieMode = std::string(1, mode[0]) + (update ? "+" : "");
    std::FILE*                  opened     = ::fopencookie(stream.get(), cookieMode.c_str(), functions);
    // From here the FILE owns the Stream and StreamClose frees it; if opening failed, the
    // unique_ptr still does.
    if (opened) stream.release();
    return opened;
}

// Hands out a copy of the bytes, so later writes do not show in it, unlike in a stream from Open.
std::unique_ptr<std::streambuf> MemoryFileSystem::OpenRead(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    const Node* node = Find(path);
    if (!node || node->folder) return nullptr;
    std::lock_guard<std::mutex> dataGuard(node->data->lock);
    return std::make_unique<std::stringbuf>(std::string(node->data->bytes.begin(), node->data->bytes.end()),
                                            std::ios::in);
}

// The outcome Windows gives: present already (a file too) or created is success; a
// file where a parent folder should be is failure.
bool MemoryFileSystem::MakeFolder(const std::string& path, FolderError* error) {
    std::lock_guard<std::mutex> guard(lock_);
    // Missing parent folders are made as well, so "/a/b" succeeds on an empty tree.
    if (Find(path) || MakeFolders(path)) return true;
    if (error) *error = {path, std::make_error_code(std::errc::not_a_directory), std::string()};
    return false;
}

bool MemoryFileSystem::Move(const std::string& from, const std::string& to) {
    std::lock_guard<std::mutex> guard(lock_);
    Node* source = Find(from);
    if (!source || source == root_.get()) return false;
    const Place target = FindPlace(to);
    // Moving "/a" to "/a/b/c" would cut the folder off from the root in a loop of its own.
    if (!target.parent || target.parent->Within(source)) return false;
    if (target.node == source) {
        // Only the spelling changes.
        auto held = std::move(source->parent->children[source->name]);
        // The owning pointer was moved out above, so this erases just the map entry. The rename
        // has to follow it, since Detach looks the entry up by the old name.
        Detach(source);
        held->name = target.name;
        target.parent->children.emplace(target.name, std::move(held));
        return true;
    }
    // Only a file may replace a file; an existing folder is neither merged nor overwritten.
    if (target.node && (target.node->folder || source->folder)) return false;
    // A replaced file passes on its own spelling: moving "x" onto "Save.dat" by the name
    // "save.DAT" leaves "Save.dat". The name is copied here because detaching the target frees the
    // node that holds it.
    const std::string name = target.node ? target.node->name : target.name;
    if (target.node) Detach(target.node);
    auto held = std::move(source->parent->children[source->name]);
    Detach(source);
    held->name   = name;
    held->parent = target.parent;
    target.parent->children.emplace(name, std::move(held));
    return true;
}

bool MemoryFileSystem::Copy(const std::string& from, const std::string& to) {
    std::lock_guard<std::mutex> guard(lock_);
    const Node* source = Find(from);
    if (!source || source->folder) return false;
    const Place target = FindPlace(to);
    // Lookup ignores case, so copying a file to another spelling of its own name is refused as a
    // copy onto itself.
    if (!target.parent || target.node == source || (target.node && target.node->folder)) return false;
    auto copy = std::make_shared<FileData>();
    {
        std::lock_guard<std::mutex> dataGuard(source->data->lock);
        copy->bytes = source->data->bytes;
    }
    copy->modified = now_;
    Node* file     = target.node ? target.node : CreateFile(target);
    // Swaps in new data rather than overwriting the old, so streams open on the target keep the
    // bytes they had.
    file->data     = std::move(copy);
    return true;
}

bool MemoryFileSystem::RemoveFolder(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    Node* node = Find(path);
    // Deletes only empty folders; MoveToTrash is the call that takes a whole tree.
    if (!node || node == root_.get() || !node->folder || !node->children.empty()) return false;
    Detach(node);
    return true;
}

bool MemoryFileSystem::RemoveFile(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    Node* node = Find(path);
    if (!node || node->folder) return false;
    // Streams still open share the data and go on working.
    Detach(node);
    return true;
}

// The tree holds no links.
bool MemoryFileSystem::RemoveLink(const std::string&) { return false; }

bool MemoryFileSystem::MoveToTrash(const std::string& path) {
    // Resolve takes lock_ itself, so it has to run before the guard below or the call would
    // deadlock. It also has to come before Detach, while the tree still knows the stored spelling.
    const std::string resolved = Resolve(path);
    std::lock_guard<std::mutex> guard(lock_);
    Node* node = Find(path);
    if (!node || node == root_.get()) return false;
    // The contents are dropped; only the resolved path is remembered for Trashed.
    Detach(node);
    trashed_.push_back(resolved);
    return true;
}

std::vector<DirEntry> MemoryFileSystem::List(const std::string& pattern) {
    // The last component is the wildcard and the rest is the folder, whose direct entries alone
    // are searched. A missing folder gives the same empty list as no match.
    const auto [folderPath, namePattern] = SplitFolderAndName(pattern);
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<DirEntry> entries;
    const Node* folder = Find(folderPath);
    if (!folder || !folder->folder) return entries;
    for (const auto& [name, child] : folder->children)
        if (MatchesWildcard(namePattern, name)) entries.push_back({name, child->folder, child->Modified()});
    // The map is in byte order, which need not be the listing order.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return ListingOrderLess(a.name, b.name); });
    return entries;
}

std::optional<std::string> MemoryFileSystem::FindKnownFolder(KnownFolder which, FolderError* error) {
    std::optional<std::string> path;
    {
        // Held just for this lookup, because MakeFolder and Stat below lock for themselves.
        std::lock_guard<std::mutex> guard(lock_);
        path = known_[which];
    }
    if (!path) {
        if (error) *error = {std::string(), std::error_code(), "no folder is set for it"};
        return std::nullopt;
    }
    if (!MakeFolder(*path, error)) return std::nullopt;
    const auto info = Stat(*path);
    // MakeFolder also succeeds when a file has that name, so the kind is checked separately.
    if (!info || !info->isFolder) {
        if (error) *error = {*path, std::make_error_code(std::errc::not_a_directory), std::string()};
        return std::nullopt;
    }
    return path;
}

bool MemoryFileSystem::WriteFile(const std::string& path, const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    const std::vector<std::string> parts = Components(path);
    if (parts.empty()) return false;
    const Place place  = FindPlace(path);
    // Unlike Open, this makes missing folders; it fails if one of them is a file.
    Node*       parent = place.parent ? place.parent : MakeFolders(SplitFolderAndName(path).first);
    if (!parent) return false;
    Node* file = parent->Child(parts.back());
    if (file && file->folder) return false;
    if (!file) file = CreateFile({parent, parts.back(), nullptr});
    std::lock_guard<std::mutex> dataGuard(file->data->lock);
    // Overwrites the shared bytes, so streams open on the file see the new content, unlike after
    // Copy.
    file->data->bytes.assign(bytes.begin(), bytes.end());
    file->data->modified = now_;
    return true;
}

// A missing file or a folder gives nullopt, while an empty file gives an empty string.
std::optional<std::string> MemoryFileSystem::ReadFile(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    const Node* node = Find(path);
    if (!node || node->folder) return std::nullopt;
    std::lock_guard<std::mutex> dataGuard(node->data->lock);
    return std::string(node->data->bytes.begin(), node->data->bytes.end());
}

void MemoryFileSystem::SetTime(int64_t secondsSince1970) {
    std::lock_guard<std::mutex> guard(lock_);
    now_ = secondsSince1970;
}

// With nullopt, FindKnownFolder reports that no folder is set. The folder itself is not made until
// it is asked for.
void MemoryFileSystem::SetKnownFolder(KnownFolder which, std::optional<std::string> path) {
    std::lock_guard<std::mutex> guard(lock_);
    known_[which] = std::move(path);
}

std::vector<std::string> MemoryFileSystem::Trashed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return trashed_;
}

}  // namespace plat::fs
