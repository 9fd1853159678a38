#include "rv3/script/RV3ScriptCommand.h"

bool IsContainedRelativePath(const std::wstring& path) {
    if (path.empty() || path[0] == L'/' || path[0] == L'\\') return false;
    // A drive letter or any other "name:" prefix names something outside the folder.
    if (path.find(L':') != std::wstring::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) end = path.size();
        if (path.compare(start, end - start, L"..") == 0) return false;
        start = end + 1;
    }
    return true;
}
