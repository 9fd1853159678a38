#pragma once
// Names one file: the id of the file system that holds it (0: any mounted
// system), its path relative to that system's root, and the time of its last
// write as listings report it. A plain value, copied freely.

#include <cstdint>
#include <string>

class RV3FileReference {
public:
    RV3FileReference() = default;
    // Keeps the wide path as given: no change of case or separators.
    explicit RV3FileReference(std::wstring path, uint32_t fileSystemId = 0, int64_t timeModified = 0);
    // The path is UTF-8 text.
    explicit RV3FileReference(const std::string& path, uint32_t fileSystemId = 0, int64_t timeModified = 0);
    explicit RV3FileReference(const char* path, uint32_t fileSystemId = 0, int64_t timeModified = 0);
    explicit RV3FileReference(const wchar_t* path, uint32_t fileSystemId = 0, int64_t timeModified = 0);

    // Orders by path components ("\" and "/" both separate), each compared as
    // case-sensitive wide text; id and time play no part.
    bool operator<(const RV3FileReference& other) const;

    // Orders by time modified, oldest first.
    struct TimeModifiedPredicate {
        bool operator()(const RV3FileReference& a, const RV3FileReference& b) const {
            return a.timeModified < b.timeModified;
        }
    };

    uint32_t fileSystemId = 0;
    std::wstring path;
    int64_t timeModified = 0;  // seconds since 1970-01-01 00:00 UTC; 0 when unknown
};
