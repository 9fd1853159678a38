#pragma once
// The filling of a subtask's status line: the status texts are markup whose
// elements carry "id" attributes, and a subtask puts its numbers and lines
// into the elements of given ids, wherever they stand in the markup. An id
// the text lacks is passed over.

#include <string>

class RV3XMLTree;

class KVQuestStatusMarkup {
public:
    // The element of that id loses its children (its attributes stay).
    static RV3XMLTree* Empty(RV3XMLTree& markup, const std::wstring& id);
    // The element of that id emptied and given text as its one text node.
    static void SetText(RV3XMLTree& markup, const std::wstring& id, const std::wstring& text);
    // The element of that id emptied and given text parsed as markup.
    static void SetMarkup(RV3XMLTree& markup, const std::wstring& id, const std::wstring& text);
};
