#pragma once
// The small pieces the dialogs build their pages from: markup elements, the
// highlight laid behind a line of a page, and the rounding of the numbers
// they show. Element and attribute names are shared names made once, as the
// asset list's pages are thousands of nodes.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <boost/math/special_functions/round.hpp>

#include "rv3/gui/RV3EntityGUIScrollBar.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLName.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvmarkup {

// A new element named name, not yet in any tree.
inline RV3XMLTree* New(const RV3XMLName& name) {
    auto* element = new RV3XMLTree();
    element->SetName(name);
    return element;
}

// A new picture of the sprite src, showing over (when given) under the mouse.
inline RV3XMLTree* Image(const wchar_t* src, const wchar_t* over = nullptr) {
    static const RV3XMLName img = RV3XMLName::Lasting(L"img"), source = RV3XMLName::Lasting(L"src"),
                            overSource = RV3XMLName::Lasting(L"oversrc");
    RV3XMLTree* image = New(img);
    image->SetAttribute(source, new RV3XMLCData(src));
    if (over) image->SetAttribute(overSource, new RV3XMLCData(over));
    return image;
}

// A new tab stop: what follows stands that far from the page's left edge.
inline RV3XMLTree* Move(float fromLeft) {
    static const RV3XMLName move = RV3XMLName::Lasting(L"move"), from = RV3XMLName::Lasting(L"fromleft");
    RV3XMLTree* stop = New(move);
    stop->SetAttribute(from, new RV3XMLFloat(fromLeft));
    return stop;
}

// Appends a new element named name to parent and answers it.
inline RV3XMLTree* Element(RV3XMLTree& parent, const wchar_t* name) {
    auto* element = new RV3XMLTree(name);
    parent.AddChild(element);
    return element;
}

// Appends the text as character data, never read as markup.
inline void Text(RV3XMLTree& parent, const std::wstring& text) { parent.AddChild(new RV3XMLCData(text)); }

inline void SetText(RV3XMLTree& element, const wchar_t* name, const wchar_t* value) {
    element.SetAttribute(name, new RV3XMLCData(value));
}

// Deletes the element's children; its name and attributes stay.
inline void DeleteChildren(RV3XMLTree& element) {
    RV3XMLTree::ChildList& children = element.GetChildren();
    while (!children.empty()) {
        RV3XMLElement* child = children.front();
        element.EraseChild(children.begin());
        delete child;
    }
}

// The nearest integer, halves away from zero; a value no 32-bit integer holds
// shows as its nearest end, and NaN as 0.
inline int32_t Rounded(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return boost::math::iround(value);
}

// The width of the page's vertical scroll bar while it shows, else 0.
inline float ShownBarWidth(const RV3EntityGUIPageLayout& page) {
    const RV3EntityGUIScrollBar* bar = page.GetVerticalBar();
    return bar && bar->IsVisible() ? bar->GetWidth() : 0.0f;
}

// Shows the highlight behind a line that starts at top and is height high,
// reaching margin above and below it, from left and width wide.
inline void PlaceHighlight(RV3EntityGUIWindow& highlight, float left, float top, float width, float height,
                           float margin) {
    highlight.SetVisible(true);
    highlight.SetRect(left, top - margin, width, height + 2.0f * margin);
    highlight.Think(0.0f);
}

}  // namespace kvmarkup
