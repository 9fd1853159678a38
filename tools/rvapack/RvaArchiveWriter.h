#pragma once
// Builds an archive in the game's format from the files under one folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class RvaArchiveWriter {
public:
    struct Entry {
        std::string           name;     // relative path, "\" between folders
        std::filesystem::path source;
        uint32_t              offset;
        uint32_t              size;
    };

    // Collects every regular file under folder, except the file skip (the archive
    // being written may lie inside the folder). A symbolic link to a file is
    // packed under its own name when the file it leads to lies inside the
    // folder; other links (to files outside, to folders, which are never
    // followed, dangling) are left out and listed in Skipped(). Throws
    // std::runtime_error.
    void AddFolder(const std::filesystem::path& folder, const std::filesystem::path& skip);

    // Writes header, directory and bytes to a temporary file beside out, then
    // renames it, so a failed run never leaves half an archive under out's name.
    void Write(const std::filesystem::path& out);

    const std::vector<Entry>& Entries() const { return entries; }
    // The links AddFolder left out, each with the reason.
    const std::vector<std::string>& Skipped() const { return skipped; }

private:
    void AssignOffsets();

    std::vector<Entry>       entries;
    std::vector<std::string> skipped;
};
