#pragma once
// Reads the directory of an archive in the game's format, trusting none of it:
// every count and length is checked against the bytes the file really holds.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class RvaArchiveLister {
public:
    struct Entry {
        std::string name;    // up to the first NUL, as the game reads it
        uint32_t    offset;
        uint32_t    size;
        bool        inside;  // whether offset + size lies within the file
    };

    // Reads the directory of the archive at path. Throws std::runtime_error when
    // the file is missing, is not an archive or its directory is cut short.
    explicit RvaArchiveLister(const std::filesystem::path& path);

    const std::vector<Entry>& Entries() const { return entries; }
    uint64_t                  FileSize() const { return fileSize; }

private:
    uint64_t           fileSize = 0;
    std::vector<Entry> entries;
};
