#pragma once
// Walks the child elements of one tree that bear a given name, in document
// order, passing over data nodes and elements of other names; names compare
// exactly. The tree must outlive the iterator and keep its child list
// unchanged meanwhile.
//
//   for (RV3XMLChildIterator it(L"brigade", tree); !it.AtEnd(); it.Next())
//       ReadBrigade(*it.Current().AsTree());

#include <string>

#include "rv3/xml/RV3XMLTree.h"

class RV3XMLChildIterator {
public:
    // Positions on the first matching child, or at the end.
    RV3XMLChildIterator(const std::wstring& name, const RV3XMLTree& tree);

    // Moves to the next matching child, or to the end; not at the end only.
    void Next();
    // True when no matching child is left.
    bool AtEnd() const { return m_position == m_tree.GetChildren().end(); }
    // The matching child; not at the end only.
    const RV3XMLElement& Current() const { return **m_position; }

private:
    void SkipOthers();

    std::wstring                              m_name;
    const RV3XMLTree&                         m_tree;
    RV3XMLTree::ChildList::const_iterator     m_position;
};
