#pragma once
// The base of the scroll-bar types. It answers 'GSCR', then what its base type answers. The
// definition's own keys are not read yet: the type holds what every entity type holds (key,
// instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUIScrollBar.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIScrollBarType : public RV3EntityGUIElementType {
public:
    RV3EntityGUIScrollBarType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIElementType(app, definition) {}

    // A new scroll bar of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIScrollBar>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGSCR || RV3EntityGUIElementType::IsA(classId);
    }
};
