/*
 * Loads whole files through standard streams and searches folder trees for entity files by
 * extension.
 */
#include "ToolFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace toolsupport {

std::string ReadFileText(const std::filesystem::path& path) {
    // Binary mode keeps line endings as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::filesystem::path> EntityFilesUnder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    // Throws when the folder cannot be opened; the extension test below is case-sensitive.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".xnt" || extension == ".ent")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace toolsupport
