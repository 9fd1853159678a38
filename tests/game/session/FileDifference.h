#pragma once
// The comparison the save tests and the session helper's round trip report.

#include <cstddef>
#include <string>

namespace sessiontest {

// Where two files first differ, and their sizes ("same" when they do not).
inline std::string Difference(const std::string& a, const std::string& b) {
    if (a == b) return "same";
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "first difference at " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size()) + ": ..." + a.substr(at, 60) + " / ..." + b.substr(at, 60);
}

}  // namespace sessiontest
