#pragma once
// The type of horizontal scroll bars (class "guihscrollbar"). It answers 'GHSC', then what its base
// type answers. It reads what the base type reads.

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIHScrollBar.h"
#include "rv3/gui/RV3EntityGUIScrollBarType.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIHScrollBarType : public RV3EntityGUIScrollBarType {
public:
    RV3EntityGUIHScrollBarType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIScrollBarType(app, definition) {}

    // A new horizontal scroll bar of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIHScrollBar>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGHSC || RV3EntityGUIScrollBarType::IsA(classId);
    }
};

// Registered under "guihscrollbar".
using RV3EntityGUIHScrollBarPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIHScrollBarType>;
