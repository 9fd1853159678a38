#pragma once
// The permission bits of files, which the launcher's updater carries over
// to the files it replaces so that programs stay executable. Paths are
// resolved as the current file system resolves them; links are not followed.

#include <cstdint>
#include <optional>
#include <string>

namespace plat::fs {

// The permission bits (07777) of a regular file; nullopt for anything else.
std::optional<uint32_t> FileMode(const std::string& path);
// Sets the permission bits of a regular file; false when that failed.
bool SetFileMode(const std::string& path, uint32_t mode);

}  // namespace plat::fs
