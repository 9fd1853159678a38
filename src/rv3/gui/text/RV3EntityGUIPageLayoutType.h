#pragma once
// The type of page layout elements: rich-text pages (class "guipage"). It answers 'GPLO', then what
// its base type answers. The definition's own keys are not read yet: the type holds what every
// entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIPageLayoutType : public RV3EntityGUIElementType {
public:
    RV3EntityGUIPageLayoutType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIElementType(app, definition) {}

    // A new page layout element of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIPageLayout>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGPLO || RV3EntityGUIElementType::IsA(classId);
    }
};

// Registered under "guipage".
using RV3EntityGUIPageLayoutPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIPageLayoutType>;
