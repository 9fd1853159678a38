#pragma once
// The type of interface buttons (class "guibutton"). It answers 'GBTN', then what its base type
// answers. The definition's own keys are not read yet: the type holds what every entity type holds
// (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIElementType.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIButtonType : public RV3EntityGUIElementType {
public:
    RV3EntityGUIButtonType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIElementType(app, definition) {}

    // A new interface button of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIButton>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGBTN || RV3EntityGUIElementType::IsA(classId);
    }
};

// Registered under "guibutton".
using RV3EntityGUIButtonPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIButtonType>;
