/*
 * Keeps the position on a matching element or at the end, since construction and Next both finish
 * in SkipOthers; Current relies on this.
 */
#include "rv3/types/RV3XMLChildIterator.h"

RV3XMLChildIterator::RV3XMLChildIterator(const std::wstring& name, const RV3XMLTree& tree)
    : m_name(name), m_tree(tree), m_position(tree.GetChildren().begin()) {
    SkipOthers();
}

void RV3XMLChildIterator::Next() {
    ++m_position;
    SkipOthers();
}

void RV3XMLChildIterator::SkipOthers() {
    for (; !AtEnd(); ++m_position) {
        const RV3XMLTree* element = (*m_position)->AsTree();
        if (element && element->GetName() == m_name) return;
    }
}
