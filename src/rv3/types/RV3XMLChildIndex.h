#pragma once
// The child elements of one tree grouped by name, each group in document
// order, made in one walk of the children. A reader that takes a document's
// items one name after another (a saved game's has some fifty) then touches
// only the elements of each name, where a walk of every child per name met
// each of a large document's elements fifty times, long after they had left
// the cache. The tree must outlive the index and keep its children unchanged
// meanwhile.
//
//   const RV3XMLChildIndex items(scenario);
//   for (const RV3XMLTree* city : items.Named(L"city")) ReadCity(*city);

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rv3/xml/RV3XMLTree.h"

class RV3XMLChildIndex {
public:
    using Elements = std::span<const RV3XMLTree* const>;

    // Not explicit: a reader of a document's items may be handed the tree
    // itself, and indexes it on the way in.
    RV3XMLChildIndex(const RV3XMLTree& tree);
    RV3XMLChildIndex(const RV3XMLChildIndex&) = delete;
    RV3XMLChildIndex& operator=(const RV3XMLChildIndex&) = delete;

    // The tree indexed.
    const RV3XMLTree& Tree() const { return m_tree; }
    // The child elements named name (names compare exactly), in document
    // order; empty when there are none.
    Elements Named(std::wstring_view name) const;
    // The first child element named name, or null.
    const RV3XMLTree* First(std::wstring_view name) const;

private:
    const RV3XMLTree& m_tree;
    // Keyed by views of the children's own name texts, which they keep as
    // long as the tree does.
    std::unordered_map<std::wstring_view, std::vector<const RV3XMLTree*>> m_named;
};
