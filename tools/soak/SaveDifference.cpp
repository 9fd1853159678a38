#include "SaveDifference.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace soak {

namespace {

constexpr std::size_t kShownLine = 160;

// Elements left out of every comparison, each for its reason.
constexpr const char* kNotGameState[] = {
    // The seconds of play by the wall clock, banked at each save: the machine's time, which no
    // two runs, nor a save and the one after it, need share.
    "timeplayed",
};

// Children of one element left out, each for its reason.
struct NotReadBack {
    const char* parent;
    const char* child;
};
constexpr NotReadBack kNotReadBack[] = {
    // A goal's region records are written but not read back: the loaded goal grows its regions
    // afresh from its points of interest at its next think, so a save made before that has none.
    {"aigoal", "region"},
};

// A binary saved game keeps each number once in its value table and writes a repeat as the
// first one's index; the table takes 0.0 and -0.0 for one value (as the Fast Infoset Part
// has it), so a -0 written after a 0 loads back as 0, and a 0 after a -0 as -0. The sign of a
// zero is therefore no state a save can hold: every "-0" that stands as a whole number reads as
// "0".
void FoldZeroSigns(std::string& text) {
    const auto edge = [&](std::size_t at) {
        return at >= text.size() || std::string_view(" \t\r\n<>").find(text[at]) != std::string_view::npos;
    };
    for (std::size_t at = text.find("-0"); at != std::string::npos; at = text.find("-0", at + 1))
        if ((at == 0 || edge(at - 1)) && edge(at + 2)) text.erase(at, 1);
}

void DropElements(std::string& text, const std::string& name) {
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        const std::size_t end = text.find(close, at);
        if (end == std::string::npos) break;
        text.erase(at, end + close.size() - at);
    }
}

// Whether the tag that opens at `at` (its '<') is one of `name`, with or without attributes.
bool OpensElement(const std::string& text, std::size_t at, const std::string& name) {
    if (text.compare(at + 1, name.size(), name) != 0) return false;
    const std::size_t after = at + 1 + name.size();
    return after < text.size() && std::string_view(" \t\r\n/>").find(text[after]) != std::string_view::npos;
}

// Drops every `child` element that stands directly in a `parent` element, whatever it holds;
// a `child` deeper down, or outside any `parent`, stays.
void DropChildren(std::string& text, const NotReadBack& rule) {
    const std::string parent = rule.parent, child = rule.child;
    int depth = 0;             // elements open inside the current parent, the parent's children at 1
    bool inParent = false;
    std::size_t dropFrom = std::string::npos;  // where the child being dropped began
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        if (text.compare(at, 4, "<!--") == 0 || text[at + 1] == '?' || text[at + 1] == '!') {
            at = end;
            continue;
        }
        const bool closing = text[at + 1] == '/';
        const bool empty = text[end - 1] == '/';
        if (!inParent) {
            if (!closing && OpensElement(text, at, parent) && !empty) {
                inParent = true;
                depth = 0;
            }
            at = end;
            continue;
        }
        if (closing) {
            if (depth == 0) {
                inParent = false;  // the parent's own end
            } else if (--depth == 0 && dropFrom != std::string::npos) {
                text.erase(dropFrom, end + 1 - dropFrom);
                at = dropFrom - 1;
                dropFrom = std::string::npos;
                continue;
            }
            at = end;
            continue;
        }
        if (depth == 0 && OpensElement(text, at, child)) {
            if (empty) {
                text.erase(at, end + 1 - at);
                --at;
                continue;
            }
            dropFrom = at;
        }
        if (!empty) ++depth;
        at = end;
    }
}

// An element's name with its id attribute when it has one: many siblings share a name.
std::string ElementLabel(const std::string& tag) {
    std::size_t end = tag.find_first_of(" \t\r\n/>");
    std::string label = tag.substr(0, end);
    for (const char* attribute : {" id=", " goaltype=", " faction1=", " enttype="}) {
        const std::size_t at = tag.find(attribute);
        if (at == std::string::npos) continue;
        const std::size_t open = at + std::char_traits<char>::length(attribute);
        if (open >= tag.size()) continue;
        const char quote = tag[open];
        const std::size_t close = tag.find(quote, open + 1);
        if (close == std::string::npos) continue;
        label += "[" + tag.substr(at + 1, close - at) + "]";
        break;
    }
    return label;
}

// The elements open at `offset`, read from the text's tags before it.
std::string OpenElements(const std::string& text, std::size_t offset) {
    std::vector<std::string> open;
    for (std::size_t at = text.find('<'); at != std::string::npos && at < offset; at = text.find('<', at + 1)) {
        if (text.compare(at, 4, "<!--") == 0) {
            at = text.find("-->", at);
            if (at == std::string::npos) break;
            continue;
        }
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos || end >= offset) {
            // The difference lies inside this tag: it is the element in question.
            open.push_back(ElementLabel(text.substr(at + 1, offset - at - 1)));
            break;
        }
        const std::string tag = text.substr(at + 1, end - at - 1);
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        if (tag[0] == '/') {
            if (!open.empty()) open.pop_back();
        } else if (tag.back() != '/') {
            open.push_back(ElementLabel(tag));
        }
    }
    std::string path;
    for (const std::string& element : open) path += (path.empty() ? "" : "/") + element;
    return path;
}

std::string LineAt(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    const std::size_t from = start == std::string::npos || start >= offset ? 0 : start + 1;
    // A document written on one line is cut around the difference instead.
    const std::size_t begin = offset - from > kShownLine / 2 ? offset - kShownLine / 2 : from;
    std::size_t end = text.find('\n', offset);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, std::min(end - begin, kShownLine));
    for (char& c : line)
        if (c == '\t' || c == '\r') c = ' ';
    return line;
}

}  // namespace

std::string Comparable(const std::string& text) {
    std::string kept = text;
    for (const char* name : kNotGameState) DropElements(kept, name);
    for (const NotReadBack& rule : kNotReadBack) DropChildren(kept, rule);
    FoldZeroSigns(kept);
    return kept;
}

std::optional<SaveDifference> FindDifference(const std::string& leftSaved, const std::string& rightSaved) {
    const std::string left = Comparable(leftSaved), right = Comparable(rightSaved);
    const auto [l, r] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    if (l == left.end() && r == right.end()) return std::nullopt;
    SaveDifference difference;
    difference.offset = static_cast<std::size_t>(l - left.begin());
    difference.path = OpenElements(left, difference.offset);
    difference.left = LineAt(left, difference.offset);
    difference.right = LineAt(right, difference.offset);
    return difference;
}

std::string Describe(const SaveDifference& difference) {
    return "at " + difference.path + " (byte " + std::to_string(difference.offset) + "): " + difference.left +
           "  |  " + difference.right;
}

}  // namespace soak
