/*
 * Reads the twelve part references into one array, whose order the scroll bar's constructor and
 * the index-based getters depend on.
 */
#include "rv3/gui/RV3EntityGUIScrollBarType.h"

#include "rv3/entities/RV3ConfigNode.h"

// Entries 0 to 4 are the trough, 5 to 9 the thumb, then the buttons; reordering them would hand
// parts the wrong type.
const char* const RV3EntityGUIScrollBarType::kReferenceNames[12] = {
    "troughnormal", "troughpressed", "troughlit", "troughpressedlit", "troughdisabled", "thumbnormal",
    "thumbpressed", "thumblit",      "thumbpressedlit", "thumbdisabled", "advance",    "recede"};

RV3EntityGUIScrollBarType::RV3EntityGUIScrollBarType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUIElementType(app, definition) {
    if (!definition) return;
    for (int i = 0; i < 12; ++i) {
        definition->Rewind();
        // A missing key leaves its reference empty; the error comes when a bar is created.
        if (definition->FindChild(kReferenceNames[i])) definition->GetChildEntityType(m_references[i]);
    }
    definition->Rewind();
}

void RV3EntityGUIScrollBarType::ListContainedTypes(std::vector<RV3ContainedType>& parts) const {
    for (int i = 0; i < 12; ++i) parts.push_back({&m_references[i], i < 10 ? kRV3ClassGFRM : kRV3ClassGBTN});
}
