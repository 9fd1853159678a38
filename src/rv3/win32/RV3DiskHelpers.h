#pragma once
// Free helpers of the disk layer, beside FileExists and SplitPath: a file
// in a folder, removing an empty folder tree, trimming a path's end and
// splitting the program's command line. Narrow texts are UTF-8; paths go
// through the platform layer (any case, "\" or "/").

#include <string>
#include <vector>

// True when a file or folder is at folder + "\" + name.
bool FileExistsIn(const std::wstring& folder, const std::wstring& name);
bool FileExistsIn(const std::string& folder, const std::string& name);

// Removes every sub-folder of path, each with its own sub-folders, then path
// itself. Files are never deleted, so a folder that holds one stays. A link
// to a folder is removed as a link, never entered, so nothing outside the
// tree changes. True when path itself was removed.
bool RemoveFolderTree(const std::wstring& path);
bool RemoveFolderTree(const std::string& path);

// Removes trailing spaces, "/" and "\".
void TrimRight(std::string& text);

// Appends the items of a command line; an empty line has none. The first
// is the program path, even when empty: in double quotes it runs to the
// closing quote; otherwise it ends at the first space or double quote after
// its first "." (earlier double quotes dropped, spaces kept). Then items are
// separated by spaces; one that starts with a double quote runs to the next
// double quote, spaces kept, and may be empty. An unquoted or unterminated
// last item is added only when it is not empty.
void SplitCommandLine(const std::string& text, std::vector<std::string>& items);

// The program's arguments (argc, argv) as wide text, each read as the
// system's UTF-8 (a character beyond U+FFFF becomes a surrogate pair). False
// when one is not valid UTF-8: arguments then holds those before it and
// refusal names its position (0 is the program's path), so that the program
// can refuse the line in words instead of failing on it.
bool ReadProgramArguments(int count, const char* const* values, std::vector<std::wstring>& arguments,
                          std::wstring& refusal);
