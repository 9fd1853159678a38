#pragma once
// A saved element as the text the game writes, and an element read from such text: the round-trip
// tests compare what a fresh object writes again with what was read in.

#include <memory>
#include <sstream>
#include <string>

#include "rv3/xml/RV3XMLTree.h"

namespace savedtext {

inline std::string Text(const RV3XMLTree& element) {
    std::stringbuf text;
    element.WriteText(text);
    return text.str();
}

inline std::unique_ptr<RV3XMLTree> Element(const std::string& text) {
    auto tree = std::make_unique<RV3XMLTree>();
    tree->LoadTextFromMemory(text.data(), text.data() + text.size());
    return tree;
}

}  // namespace savedtext
