#pragma once
// Documents for the XML benchmarks, generated at run time from fixed seeds:
//   settings    many short sections of scalars and key entries;
//   savedgame   factions, cities, buildings, brigades and units with typed
//               numbers and coordinate lists, as the serializers build them;
//   dataheavy   records of about ten attributes (integers, floats in exponent
//               form, hex flags, escaped strings) with numeric lists and 4x4
//               matrices as text;
//   textheavy   articles of long mixed-content paragraphs with inline
//               elements, entity references and non-ASCII text;
//   tiny        three elements, for the fixed cost of a load.
//
// Every document pairs a text form and a Fast Infoset form that both readers
// turn into the same tree (Pairing says how), so that their times compare.

#include <cstddef>
#include <memory>
#include <string>

#include "rv3/xml/RV3XMLTree.h"

namespace xmlbench {

enum class Kind { Settings, SavedGame, DataHeavy, TextHeavy, Tiny };

enum class Pairing {
    // The text is the document as stored (indented, whitespace between
    // elements); the Fast Infoset form is our writer's of the tree the text
    // reader makes of it, whitespace nodes included: both readers give equal
    // trees.
    TextReadTree,
    // The tree is the serializers' typed tree; the text is its compact form
    // (no whitespace nodes) and the Fast Infoset form is written from it: both
    // readers give the same elements, attributes and data nodes, texts where
    // Fast Infoset keeps typed values.
    TypedTree,
};

struct Document {
    std::unique_ptr<RV3XMLTree> tree;         // what the writers write: the tree the readers make
    std::string                 text;         // the text form read by every text reader
    std::string                 fastInfoset;  // the same tree as Fast Infoset
    std::size_t                 nodes = 0;    // elements, attributes and data nodes of tree
    Pairing                     pairing = Pairing::TextReadTree;
};

// The generated document of kind whose text is about targetBytes long; built
// once per kind and size and then shared. The pairing is checked as it is
// built: a mismatch aborts the program.
const Document& GetDocument(Kind kind, std::size_t targetBytes);

// The name of a kind as benchmarks and files are named.
const char* KindName(Kind kind);

// Elements, attributes and data nodes of a tree.
std::size_t CountNodes(const RV3XMLTree& tree);

}  // namespace xmlbench
