/*
 * Implements the path text rules as plain functions without state. Case folding touches A-Z alone,
 * so UTF-8 bytes pass through unchanged, and matching, ordering and lowering all share that one
 * fold.
 */
#include "platform/fs/PathText.h"

#include <algorithm>

namespace plat::fs {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Plain "*" and "?" matching; iterative with one backtrack point, so a hostile
// pattern of many stars costs O(pattern * name), never exponential time.
bool GlobMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    // Position of the latest star and where in the name its run ends. On a mismatch the star
    // swallows one more character: "*ab" against "aab" fails at the second "a", restarts with the
    // run "a", then matches.
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so whatever pattern is left after trailing stars would need more
    // characters.
    return p == pattern.size();
}

}  // namespace

std::string ToSlashes(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::pair<std::string, std::string> SplitFolderAndName(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos) return {std::string(), std::string(path)};
    std::string folder(path.substr(0, cut));
    // Only a separator at the very front leaves the folder empty here: "/a" gives "/" and "a".
    if (folder.empty()) folder = "/";
    return {folder, std::string(path.substr(cut + 1))};
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (GlobMatch(pattern, name)) return true;
    // Windows lets a trailing ".*" stand for "with or without an extension".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool ListingOrderLess(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Plain char may be signed, which would sort bytes from 0x80 up before the ASCII ones.
        const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb) return ca < cb;
    }
    // A name that is the start of another comes first: "ab" before "ABC".
    if (a.size() != b.size()) return a.size() < b.size();
    // Reached only when the names are equal but for case: "A" (65) precedes "a" (97), so different
    // names never tie.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

std::string AsciiLower(std::string_view name) {
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
    return out;
}

}  // namespace plat::fs
