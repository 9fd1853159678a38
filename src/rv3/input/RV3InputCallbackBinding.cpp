/*
 * Orders and compares bindings and moves them to and from the controls file. Equality is derived
 * from the order, so sorted containers and SameBinding agree on what a duplicate is.
 */
#include "rv3/input/RV3InputCallbackBinding.h"

#include <algorithm>

#include "rv3/types/RV3SznContainer.h"

template class RV3BoundSerializerBase<RV3InputCallbackBinding>;

bool operator<(const RV3InputCallbackBinding& a, const RV3InputCallbackBinding& b) {
    // The unsigned difference wraps and is read back as signed: 0 against 500 gives -500, so the
    // shorter sustain comes first.
    const auto sustainDiff = static_cast<int32_t>(a.sustain - b.sustain);
    if (sustainDiff != 0) return sustainDiff < 0;
    // Equal counts let the loop below test just one iterator for its end.
    if (a.axes.size() != b.axes.size()) return a.axes.size() < b.axes.size();
    for (auto i = a.axes.begin(), j = b.axes.begin(); i != a.axes.end(); ++i, ++j) {
        if (*i < *j) return true;
        if (*j < *i) return false;
    }
    // Buttons have no count step: {1, 3} comes before {2}, and a set comes before a longer one it
    // begins.
    return std::lexicographical_compare(a.buttons.begin(), a.buttons.end(), b.buttons.begin(), b.buttons.end());
}

bool SameBinding(const RV3InputCallbackBinding& a, const RV3InputCallbackBinding& b) { return !(a < b) && !(b < a); }

void RV3BoundSerializer<RV3InputCallbackBinding>::WriteXML(RV3XMLTree& tree) {
    RV3SznContainer buttons(&m_value->buttons);
    MakeBoundSerializer(&buttons).WriteElementNotify(L"button", tree);
    RV3SznContainer axes(&m_value->axes);
    MakeBoundSerializer(&axes).WriteElementNotify(L"axis", tree);
    MakeBoundSerializer(&m_value->sustain, 0u).WriteElementNotify(L"sustain", tree);
}

// Element names must match those of WriteXML, or a written binding would not read back.
void RV3BoundSerializer<RV3InputCallbackBinding>::ReadXML(const RV3XMLTree& tree) {
    RV3SznContainer buttons(&m_value->buttons);
    MakeBoundSerializer(&buttons).ReadElementNotify(L"button", tree);
    RV3SznContainer axes(&m_value->axes);
    MakeBoundSerializer(&axes).ReadElementNotify(L"axis", tree);
    MakeBoundSerializer(&m_value->sustain, 0u).ReadElementNotify(L"sustain", tree);
}
