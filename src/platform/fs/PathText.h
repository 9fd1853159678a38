#pragma once
// Text rules of Windows-style paths that every file-system backend shares:
// separators, wildcard matching and the order in which listings come back.

#include <string>
#include <string_view>
#include <utility>

namespace plat::fs {

// The path with every "\" turned into "/".
std::string ToSlashes(std::string_view path);

// Splits at the last "\" or "/": the folder before it (without the separator, "/" for a
// name directly under the root) and the name after it. No separator: empty folder.
std::pair<std::string, std::string> SplitFolderAndName(std::string_view path);

// True when name matches a Windows wildcard pattern: "*" any run, "?" one character,
// ASCII case ignored, and a pattern ending in ".*" also matches without that tail, so
// "*.*" matches every name and "save.*" matches "save".
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The order of listings: ASCII-lowercased bytes compared as unsigned, with the raw bytes
// deciding between names that differ only in case.
bool ListingOrderLess(std::string_view a, std::string_view b);

// The name with A-Z lowered and every other byte kept.
std::string AsciiLower(std::string_view name);

}  // namespace plat::fs
