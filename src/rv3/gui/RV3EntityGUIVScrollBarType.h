#pragma once
// The type of vertical scroll bars (class "guivscrollbar"). It answers 'GVSC', then what its base
// type answers. It reads what the base type reads.

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIScrollBarType.h"
#include "rv3/gui/RV3EntityGUIVScrollBar.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIVScrollBarType : public RV3EntityGUIScrollBarType {
public:
    RV3EntityGUIVScrollBarType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIScrollBarType(app, definition) {}

    // A new vertical scroll bar of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIVScrollBar>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGVSC || RV3EntityGUIScrollBarType::IsA(classId);
    }
};

// Registered under "guivscrollbar".
using RV3EntityGUIVScrollBarPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIVScrollBarType>;
