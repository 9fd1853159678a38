#pragma once
// The type of sprite groups: elements drawn from several sprites (class "guispritegroup"). It
// answers 'GSPG', then what its base type answers. The definition's own keys are not read yet: the
// type holds what every entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUISpriteGroupType : public RV3EntityGUIElementType {
public:
    RV3EntityGUISpriteGroupType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIElementType(app, definition) {}

    // A new sprite group of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUISpriteGroup>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGSPG || RV3EntityGUIElementType::IsA(classId);
    }
};

// Registered under "guispritegroup".
using RV3EntityGUISpriteGroupPrototype = RV3EntityTypePrototypeOf<RV3EntityGUISpriteGroupType>;
