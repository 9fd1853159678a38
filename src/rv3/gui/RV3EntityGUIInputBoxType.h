#pragma once
// The type of input boxes: message boxes that ask for a text (class "guiinputbox"). It answers
// 'INBX', then what its base type answers. It reads no keys beyond the scene type's.

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIInputBox.h"
#include "rv3/gui/RV3EntityGUIMessageBoxType.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIInputBoxType : public RV3EntityGUIMessageBoxType {
public:
    RV3EntityGUIInputBoxType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIMessageBoxType(app, definition) {}

    // A new input box of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIInputBox>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassINBX || RV3EntityGUIMessageBoxType::IsA(classId);
    }
};

// Registered under "guiinputbox".
using RV3EntityGUIInputBoxPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIInputBoxType>;
