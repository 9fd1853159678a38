#pragma once
// How configuration texts reach the files they name (includes and required
// definitions): through the application's file manager, from the entities
// archive only (file-system id ENTS), opened for binary reading. A file that
// is not there is not looked for anywhere else.

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/core/RV3Base.h"

class RV3EntityHost;
class RV3File;

inline constexpr uint32_t kRV3EntitiesFileSystemId = RV3MakeId("ENTS");

// Hands an open file back to its system, then deletes it.
struct RV3FileCloser {
    void operator()(RV3File* file) const;
};
using RV3EntityFilePtr = std::unique_ptr<RV3File, RV3FileCloser>;

// The file of the entities archive, or null (also without an application or file manager).
RV3EntityFilePtr OpenEntityFile(const RV3EntityHost* app, const std::string& path);
// The whole content, read from the start; complete (when given) is false
// when fewer bytes arrived than the file's size or the file reported an error.
std::string ReadWholeFile(RV3File& file, bool* complete = nullptr);
