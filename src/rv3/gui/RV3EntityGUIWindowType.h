#pragma once
// The type of interface windows; every other window type derives from it (class "guiwindow"). It
// answers 'WIND' and 'UNKN'. The definition's own keys are not read yet: the type holds what every
// entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIWindowType : public RV3EntityBaseType {
public:
    RV3EntityGUIWindowType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {}

    // A new window of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIWindow>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassWIND || RV3EntityBaseType::IsA(classId);
    }
};

// Registered under "guiwindow".
using RV3EntityGUIWindowPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIWindowType>;
