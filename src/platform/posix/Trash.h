#pragma once
// Moves files and folders to the freedesktop.org trash, so a user can get
// them back from the desktop's trash can:
//   - a file on the device of the home trash ($XDG_DATA_HOME/Trash, else
//     $HOME/.local/share/Trash) goes there;
//   - a file on another device goes to the trash at the top of its own mount:
//     $topdir/.Trash/$uid when an administrator made $topdir/.Trash (a real
//     folder with the sticky bit), else $topdir/.Trash-$uid.
// Each trash holds files/<name> and info/<name>.trashinfo:
//   [Trash Info]
//   Path=<original path, percent-encoded; relative to $topdir in a mount's trash>
//   DeletionDate=<local time, YYYY-MM-DDThh:mm:ss>
// The info file is made first, exclusively, which reserves the name; the file
// is then renamed into files/. A file is never copied across devices and never
// deleted for good: when no trash can take it, Put fails and leaves it alone.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/posix/KnownFolderPaths.h"

namespace plat::fs {

class Trash {
public:
    // Reports the device an OS path lies on (without following a final symbolic link).
    using DeviceLookup = std::function<std::optional<uint64_t>(const std::string& osPath)>;

    // The real device numbers and environment.
    Trash();
    // Tests stage "another device" and a home folder through these.
    Trash(DeviceLookup deviceOf, EnvLookup env);

    // Moves the file or folder at an OS path into a trash; false when none can take it.
    bool Put(const std::string& osPath) const;

    // The path as a trash info file writes it: bytes other than A-Z a-z 0-9 - _ . ~ /
    // become %XX.
    static std::string PercentEncode(const std::string& path);

private:
    std::optional<std::string> HomeTrash() const;
    std::string                MountTop(const std::string& absolutePath, uint64_t device) const;
    std::optional<std::string> MountTrash(const std::string& top, uint64_t device) const;
    bool                       OnDevice(const std::string& osPath, uint64_t device) const;

    DeviceLookup deviceOf_;
    EnvLookup    env_;
};

}  // namespace plat::fs
