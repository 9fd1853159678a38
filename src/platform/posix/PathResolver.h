#pragma once
// Turns logical paths into OS paths: "\" becomes "/", and when the exact path
// does not exist, each component is looked up ignoring ASCII case, so data
// named "Resources\Entities" is found in "resources/entities". Folder contents
// read for the lookup are cached; the file system clears the cache whenever it
// creates, renames or deletes something. Thread-safe.

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace plat::fs {

class PathResolver {
public:
    // The OS path for a logical path. An exact component wins over case variants, several
    // variants resolve to the first in byte order, and components that match nothing (and
    // everything after them) are kept as given.
    std::string Resolve(const std::string& path);

    // Forgets every cached folder.
    void Invalidate();

private:
    struct Folder {
        std::set<std::string>              names;    // as stored on disk
        std::map<std::string, std::string> byLower;  // lowered name -> first stored name
    };

    const Folder& CachedFolder(const std::string& osFolder);
    static Folder ReadFolder(const std::string& osFolder);

    std::mutex                    lock_;
    std::map<std::string, Folder> folders_;  // absolute OS folder -> its entries
};

}  // namespace plat::fs
