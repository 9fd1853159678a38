/*
 * Replaces the content of elements found by id: both setters first clear the element through
 * Empty, so filling an id twice keeps only the later content.
 */
#include "game/quests/KVQuestStatusMarkup.h"

#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

RV3XMLTree* KVQuestStatusMarkup::Empty(RV3XMLTree& markup, const std::wstring& id) {
    RV3XMLTree* element = markup.FindChildById(id, true);
    if (!element) return nullptr;
    auto& children = element->GetChildren();
    while (!children.empty()) {
        // Erasing unlinks the child without freeing it, so the pointer is taken first and deleted
        // afterwards.
        RV3XMLElement* child = *children.begin();
        element->EraseChild(children.begin());
        delete child;
    }
    return element;
}

void KVQuestStatusMarkup::SetText(RV3XMLTree& markup, const std::wstring& id, const std::wstring& text) {
    if (RV3XMLTree* element = Empty(markup, id)) element->AddChild(new RV3XMLCData(text));
}

void KVQuestStatusMarkup::SetMarkup(RV3XMLTree& markup, const std::wstring& id, const std::wstring& text) {
    if (RV3XMLTree* element = Empty(markup, id)) RV3XMLElement::Parse(*element, text);
}
