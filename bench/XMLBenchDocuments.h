#pragma once
// Documents for the XML benchmarks, generated at run time from a fixed seed:
// a settings-like tree (many short sections of scalars and key entries) and
// a saved-game-like tree (factions, cities, buildings, brigades and units with
// typed numbers and coordinate lists, as the game's serializers build them).
// Each comes with its indented text form and its Fast Infoset form.

#include <cstddef>
#include <memory>
#include <string>

#include "rv3/xml/RV3XMLTree.h"

namespace xmlbench {

enum class Kind { Settings, SavedGame };

struct Document {
    std::unique_ptr<RV3XMLTree> tree;
    std::string                 text;         // indented text XML
    std::string                 fastInfoset;  // the same tree as Fast Infoset
    std::size_t                 nodes = 0;    // elements, attributes and data nodes
};

// The generated document whose indented text is about targetBytes long; built
// once per kind and size and then shared.
const Document& GetDocument(Kind kind, std::size_t targetBytes);

// Elements, attributes and data nodes of a tree.
std::size_t CountNodes(const RV3XMLTree& tree);

}  // namespace xmlbench
