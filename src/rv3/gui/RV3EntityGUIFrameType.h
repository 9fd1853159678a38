#pragma once
// The type of frames: sprite groups drawn around a rectangle (class "guiframe"). It answers 'GFRM',
// then what its base type answers. The definition's own keys are not read yet: the type holds what
// every entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIFrame.h"
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIFrameType : public RV3EntityGUISpriteGroupType {
public:
    RV3EntityGUIFrameType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISpriteGroupType(app, definition) {}

    // A new frame of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIFrame>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGFRM || RV3EntityGUISpriteGroupType::IsA(classId);
    }
};

// Registered under "guiframe".
using RV3EntityGUIFramePrototype = RV3EntityTypePrototypeOf<RV3EntityGUIFrameType>;
