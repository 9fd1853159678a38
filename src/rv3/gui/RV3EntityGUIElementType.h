#pragma once
// The base of the interface element types (sprites, buttons, inputs and the like). It answers
// 'GUIE', then what its base type answers. The definition's own keys are not read yet: the type
// holds what every entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIElementType : public RV3EntityGUIWindowType {
public:
    RV3EntityGUIElementType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIWindowType(app, definition) {}

    // A new interface element of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIElement>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGUIE || RV3EntityGUIWindowType::IsA(classId);
    }
};
