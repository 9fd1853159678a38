/*
 * Builds file references from wide or UTF-8 paths and orders them by path. Every constructor ends
 * with a wide path stored as given; separators are only interpreted when two references are
 * compared.
 */
#include "rv3/files/RV3FileReference.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "rv3/core/RV3StringUtils.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The path's components; engine paths use either separator, and runs of
// separators (or ones at either end) delimit no empty component.
std::vector<std::wstring_view> Components(const std::wstring& path) {
    std::vector<std::wstring_view> parts;
    std::size_t start = 0;
    // The end of the path counts as a separator, so the last component is closed too: "a\b//c/"
    // gives "a", "b" and "c".
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !IsSeparator(path[i])) continue;
        if (i > start) parts.emplace_back(path.data() + start, i - start);
        start = i + 1;
    }
    return parts;
}

}  // namespace

RV3FileReference::RV3FileReference(std::wstring path, uint32_t fileSystemId, int64_t timeModified)
    : fileSystemId(fileSystemId), path(std::move(path)), timeModified(timeModified) {}

RV3FileReference::RV3FileReference(const std::string& path, uint32_t fileSystemId, int64_t timeModified)
    : fileSystemId(fileSystemId), path(ToWide(path)), timeModified(timeModified) {}

RV3FileReference::RV3FileReference(const char* path, uint32_t fileSystemId, int64_t timeModified)
    : RV3FileReference(std::string(path), fileSystemId, timeModified) {}

RV3FileReference::RV3FileReference(const wchar_t* path, uint32_t fileSystemId, int64_t timeModified)
    : RV3FileReference(std::wstring(path), fileSystemId, timeModified) {}

// The components are views into both paths, so nothing is copied. "/a/b" and "a\b" are equivalent
// here even under different ids, so a std::set keeps just the first inserted.
bool RV3FileReference::operator<(const RV3FileReference& other) const {
    const auto mine = Components(path);
    const auto theirs = Components(other.path);
    return std::lexicographical_compare(mine.begin(), mine.end(), theirs.begin(), theirs.end());
}
