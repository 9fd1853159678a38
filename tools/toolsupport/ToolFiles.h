#pragma once
// Files the data tools read straight from a folder on disk, outside the game's file manager.

#include <filesystem>
#include <string>
#include <vector>

namespace toolsupport {

// The bytes of a file; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

// The entity files (*.xnt, *.ent) anywhere below a folder, in path order, so that a tool reads
// them in the same order on every machine.
std::vector<std::filesystem::path> EntityFilesUnder(const std::filesystem::path& folder);

}  // namespace toolsupport
