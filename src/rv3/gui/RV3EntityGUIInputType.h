#pragma once
// The type of text inputs (class "guiinput"). It answers 'GINP', then what its base type answers.
// The definition's own keys are not read yet: the type holds what every entity type holds (key,
// instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUIInput.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIInputType : public RV3EntityGUIElementType {
public:
    RV3EntityGUIInputType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIElementType(app, definition) {}

    // A new text input of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIInput>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGINP || RV3EntityGUIElementType::IsA(classId);
    }
};

// Registered under "guiinput".
using RV3EntityGUIInputPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIInputType>;
