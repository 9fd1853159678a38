#pragma once
// Where two saved documents in their plain text form part: the first byte that differs, the
// elements open around it and the two texts there.

#include <cstddef>
#include <optional>
#include <string>

namespace soak {

struct SaveDifference {
    std::size_t offset = 0;
    // The open elements at the difference, outermost first ("scenario/brigade[id=66100]/pos").
    std::string path;
    // The line of each document that holds the difference, cut to a readable length.
    std::string left, right;
};

// Nothing when the two are the same byte for byte, once each has lost what a saved game holds but
// no two games of one seed can share, and what it writes but a load does not read (see Comparable).
std::optional<SaveDifference> FindDifference(const std::string& left, const std::string& right);

// The document without the elements that are not the game's state, each named with its reason
// where it is listed, and without the sign of any zero, which a binary save does not keep.
std::string Comparable(const std::string& text);

// One line: "at PATH (byte N): LEFT | RIGHT".
std::string Describe(const SaveDifference& difference);

}  // namespace soak
