#pragma once
// The type of scenes: the top-level windows that fill the screen (class "guiscene"). It answers
// 'SCNE', then what its base type answers. The definition's own keys are not read yet: the type
// holds what every entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUISceneType : public RV3EntityGUIWindowType {
public:
    RV3EntityGUISceneType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIWindowType(app, definition) {}

    // A new scene of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIScene>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassSCNE || RV3EntityGUIWindowType::IsA(classId);
    }
};

// Registered under "guiscene".
using RV3EntityGUIScenePrototype = RV3EntityTypePrototypeOf<RV3EntityGUISceneType>;
