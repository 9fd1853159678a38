#pragma once
// Copying and renaming of files on OS paths, done so that a failure never
// leaves a half-written target or loses the source: content goes to a
// temporary file beside the target, which is renamed over it only when
// complete. "Durable" steps also flush the file and its folders to the disk
// before reporting success.

#include <string>

namespace plat::fs {

// Renames from to to, replacing a file at to, and flushes both to the disk. A file on another
// device is copied there, flushed, and only then removed from the source; folders cannot cross.
bool DurableRename(const std::string& from, const std::string& to);

// Copies a regular file to to by way of a temporary file; the target is untouched on failure.
// A file cannot be copied onto itself.
bool CopyReplacing(const std::string& from, const std::string& to, bool durable);

// The cross-device part of DurableRename, reachable on its own so that it can be tested
// without a second device.
bool MoveByCopy(const std::string& from, const std::string& to);

}  // namespace plat::fs
