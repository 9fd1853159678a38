/*
 * Fills a button type from its definition and makes the buttons that read it. A missing key leaves
 * the member's default in place, so a definition needs to name only what differs. The buttons
 * fetch their meshes once, when they are constructed, but read the other settings from the type as
 * they run.
 */
#include "rv3/gui/RV3EntityGUIButtonType.h"

#include "rv3/entities/RV3ConfigNode.h"

RV3EntityGUIButtonType::RV3EntityGUIButtonType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUIElementType(app, definition) {
    if (!definition) return;
    ReadDefinition(*definition);
    // Leaves the definition at its start for whoever reads it next.
    definition->Rewind();
}

void RV3EntityGUIButtonType::ReadDefinition(RV3ConfigNode& definition) {
    static const char* const kMeshKeys[kStateCount] = {"normalmeshent", "pressedmeshent", "litmeshent",
                                                       "pressedlitmeshent", "disabledmeshent"};
    static const char* const kBrightnessKeys[kStateCount] = {"brightnessnormal", "brightnesspressed", "brightnesslit",
                                                             "brightnesspressedlit", "brightnessdisabled"};
    for (int state = 0; state < kStateCount; ++state) {
        // Each search begins with a rewind, so the keys may stand in any order.
        definition.Rewind();
        if (definition.FindChild(kMeshKeys[state])) definition.GetChildEntityType(m_stateMeshEntities[state]);
        definition.Rewind();
        // With only "brightnesslit" given as 2, the five values become 1, 0.5, 2, 0.75 and 0.5.
        if (definition.FindChild(kBrightnessKeys[state])) definition.Scan("%f", &m_brightness[state]);
    }
    definition.Rewind();
    if (definition.FindChild("sticky")) definition.Scan("%b", &m_sticky);
    definition.Rewind();
    if (definition.FindChild("optiongroup")) definition.Scan("%s", &m_optionGroup);
    definition.Rewind();
    if (definition.FindChild("clickscript")) definition.Scan("%8", &m_clickScript);
}

std::unique_ptr<RV3EntityBase> RV3EntityGUIButtonType::CreateInstance() {
    return std::make_unique<RV3EntityGUIButton>(this);
}

bool RV3EntityGUIButtonType::IsA(uint32_t classId) const {
    return classId == kRV3ClassGBTN || RV3EntityGUIElementType::IsA(classId);
}
