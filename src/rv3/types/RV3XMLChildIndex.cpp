#include "rv3/types/RV3XMLChildIndex.h"

RV3XMLChildIndex::RV3XMLChildIndex(const RV3XMLTree& tree) : m_tree(tree) {
    // Children of one name mostly come in runs, so the run's group is kept
    // instead of looking the name up again.
    const std::wstring*             runName = nullptr;
    std::vector<const RV3XMLTree*>* run = nullptr;
    for (const RV3XMLElement* child : tree.GetChildren()) {
        const RV3XMLTree* element = child->AsTree();
        if (!element) continue;
        const std::wstring& name = element->GetName();
        if (&name != runName) {
            runName = &name;
            run = &m_named[std::wstring_view(name)];
        }
        run->push_back(element);
    }
}

RV3XMLChildIndex::Elements RV3XMLChildIndex::Named(std::wstring_view name) const {
    const auto found = m_named.find(name);
    return found == m_named.end() ? Elements() : Elements(found->second);
}

const RV3XMLTree* RV3XMLChildIndex::First(std::wstring_view name) const {
    const Elements elements = Named(name);
    return elements.empty() ? nullptr : elements.front();
}
