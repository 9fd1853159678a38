#include "platform/posix/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fs/PathText.h"

namespace plat::fs {

namespace {

bool EntryExists(const std::string& osPath) {
    struct stat st;
    return ::lstat(osPath.c_str(), &st) == 0;
}

std::string Child(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string WorkingFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

}  // namespace

std::string PathResolver::Resolve(const std::string& path) {
    const std::string slashed = ToSlashes(path);
    if (slashed.empty() || EntryExists(slashed)) return slashed;

    const bool absolute = slashed[0] == '/';
    const std::vector<std::string> parts = SplitComponents(absolute ? slashed.substr(1) : slashed);

    // The cache is keyed by absolute folders so a change of working folder cannot
    // serve one folder's names for another.
    std::string osFolder = absolute ? std::string("/") : WorkingFolder();
    std::string result = absolute ? std::string("/") : std::string();
    bool searching = !osFolder.empty();
    bool leading = true;

    std::lock_guard<std::mutex> guard(lock_);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string name = parts[i];
        const bool special = name.empty() || name == "." || name == "..";
        if (searching && !special && !EntryExists(Child(osFolder, name))) {
            // Only a missing exact name costs a folder read, so long absolute paths
            // do not read every folder above them.
            const Folder& folder = CachedFolder(osFolder);
            if (!folder.names.count(name)) {
                const auto found = folder.byLower.find(AsciiLower(name));
                if (found != folder.byLower.end())
                    name = found->second;
                else
                    searching = false;
            }
        } else if (name == ".." && searching) {
            // Leading ".." steps up from the working folder, which getcwd gives without
            // symbolic links. After a named component ".." might leave a linked folder
            // by another road than the text suggests, so the rest is kept as given.
            if (leading && osFolder != "/")
                osFolder.erase(std::max<std::size_t>(osFolder.find_last_of('/'), 1));
            else
                searching = false;
        }
        if (!special) leading = false;
        if (i > 0) result += '/';
        result += name;
        if (!special && searching) osFolder = Child(osFolder, name);
    }
    return result;
}

void PathResolver::Invalidate() {
    std::lock_guard<std::mutex> guard(lock_);
    folders_.clear();
}

const PathResolver::Folder& PathResolver::CachedFolder(const std::string& osFolder) {
    auto found = folders_.find(osFolder);
    if (found == folders_.end()) found = folders_.emplace(osFolder, ReadFolder(osFolder)).first;
    return found->second;
}

PathResolver::Folder PathResolver::ReadFolder(const std::string& osFolder) {
    Folder folder;
    DIR* dir = ::opendir(osFolder.c_str());
    if (!dir) return folder;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        folder.names.insert(entry->d_name);
    }
    ::closedir(dir);
    // std::set iterates in byte order, so the first variant of each lowered name wins.
    for (const std::string& name : folder.names) folder.byLower.emplace(AsciiLower(name), name);
    return folder;
}

}  // namespace plat::fs
