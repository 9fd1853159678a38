/*
 * Checks for files, removes folder trees, trims paths and breaks up command lines. The wide
 * RemoveFolderTree converts its path to UTF-8 and hands it to the narrow one, which does the work.
 * SplitCommandLine lets ProgramPath take the first item by its own rules and continues from the
 * position it reports.
 */
#include "rv3/win32/RV3DiskHelpers.h"

#include "base/RV3UTF8.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// The program path and the position after it. A quoted path runs to its
// closing quote whatever it holds: read by the "." rule, a folder named
// "v1.2 beta" would end the path inside the quotes.
std::string ProgramPath(const std::string& text, std::size_t& next) {
    if (!text.empty() && text[0] == '"') {
        const std::size_t close = text.find('"', 1);
        next = close == std::string::npos ? text.size() : close + 1;
        return text.substr(1, (close == std::string::npos ? text.size() : close) - 1);
    }
    std::string path;
    bool dotSeen = false;
    // Without an opening quote, spaces belong to the path until a dot has been seen: "C:\My
    // Games\a.exe -w" gives "C:\My Games\a.exe" and leaves next at "-w". Text without a dot is
    // taken whole.
    for (next = 0; next < text.size(); ++next) {
        const char c = text[next];
        if (dotSeen && (c == ' ' || c == '"')) {
            ++next;
            break;
        }
        if (c == '.') dotSeen = true;
        if (c != '"') path += c;
    }
    return path;
}

}  // namespace

bool FileExistsIn(const std::wstring& folder, const std::wstring& name) { return FileExists(folder + L"\\" + name); }

bool FileExistsIn(const std::string& folder, const std::string& name) { return FileExists(folder + "\\" + name); }

bool RemoveFolderTree(const std::wstring& path) { return RemoveFolderTree(ToUTF8(path)); }

bool RemoveFolderTree(const std::string& path) {
    plat::fs::FileSystem& fs = plat::fs::Current();
    const auto info = fs.Stat(path);
    if (!info || !info->isFolder) return false;
    // Entering a link would empty folders outside the tree.
    if (info->isLink) return fs.RemoveLink(path);
    // Subfolders are handled before the folder that holds them; files are passed over, and only
    // the final RemoveFolder decides the result.
    for (const plat::fs::DirEntry& entry : fs.List(path + "\\*.*")) {
        if (!entry.isFolder) continue;
        const std::string child = path + "\\" + entry.name;
        if (entry.isLink)
            fs.RemoveLink(child);
        else
            RemoveFolderTree(child);
    }
    return fs.RemoveFolder(path);
}

void TrimRight(std::string& text) {
    // Text made up only of spaces and slashes has no last character to keep and becomes empty.
    const std::size_t last = text.find_last_not_of(" /\\");
    text.erase(last == std::string::npos ? 0 : last + 1);
}

// Appends to items without clearing them; empty text adds nothing.
void SplitCommandLine(const std::string& text, std::vector<std::string>& items) {
    if (text.empty()) return;
    std::size_t at = 0;
    items.push_back(ProgramPath(text, at));
    std::string item;
    while (at < text.size()) {
        const char c = text[at];
        if (c == ' ') {
            if (!item.empty()) items.push_back(item);
            item.clear();
            ++at;
        } else if (c == '"' && item.empty()) {
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string::npos) {
                item = text.substr(at + 1);
                break;
            }
            // Pushed even when empty, so "" yields an empty item, whereas runs of spaces yield
            // none.
            items.push_back(text.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            // A quote inside a started item is an ordinary character, so a"b c splits into a"b and
            // c.
            item += c;
            ++at;
        }
    }
    if (!item.empty()) items.push_back(item);
}

bool ReadProgramArguments(int count, const char* const* values, std::vector<std::wstring>& arguments,
                          std::wstring& refusal) {
    arguments.clear();
    for (int i = 0; i < count; ++i) {
        const char* value = values[i] ? values[i] : "";
        std::wstring wide = RV3WideFromStandardUTF8(value);
        // The reading puts U+FFFD for what is no UTF-8; writing back shows whether anything was.
        if (RV3StandardUTF8(wide) != value) {
            // Arguments before the refused one stay in the list; i counts from 0.
            refusal = L"Argument " + std::to_wstring(i) + L" of the command line is not valid UTF-8.";
            return false;
        }
        arguments.push_back(std::move(wide));
    }
    return true;
}
