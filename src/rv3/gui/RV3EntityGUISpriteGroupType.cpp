/*
 * Reads whether the vertices of a sprite group type carry colour, and makes the groups, which ask
 * the type for that flag at upload.
 */
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"

#include "rv3/entities/RV3ConfigNode.h"

RV3EntityGUISpriteGroupType::RV3EntityGUISpriteGroupType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityGUIElementType(app, definition) {
    if (!definition) return;
    definition->Rewind();
    // Without the key, or without a definition, the flag stays false.
    if (definition->FindChild("usecolour")) definition->Scan("%b", &m_useColour);
    definition->Rewind();
}

std::unique_ptr<RV3EntityBase> RV3EntityGUISpriteGroupType::CreateInstance() {
    return std::make_unique<RV3EntityGUISpriteGroup>(this);
}

bool RV3EntityGUISpriteGroupType::IsA(uint32_t classId) const {
    return classId == kRV3ClassGSPG || RV3EntityGUIElementType::IsA(classId);
}
