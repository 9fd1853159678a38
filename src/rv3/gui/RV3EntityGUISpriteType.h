#pragma once
// The type of interface sprites (class "guisprite"). It answers 'GSPR', then what its base type
// answers. The definition's own keys are not read yet: the type holds what every entity type holds
// (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUISprite.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUISpriteType : public RV3EntityGUIElementType {
public:
    RV3EntityGUISpriteType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIElementType(app, definition) {}

    // A new interface sprite of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUISprite>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGSPR || RV3EntityGUIElementType::IsA(classId);
    }
};

// Registered under "guisprite".
using RV3EntityGUISpritePrototype = RV3EntityTypePrototypeOf<RV3EntityGUISpriteType>;
