#pragma once
// The type of message boxes (class "guimessagebox"). It answers 'MSBX', then what its base type
// answers. It reads no keys beyond the scene type's.

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUISceneType.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIMessageBoxType : public RV3EntityGUISceneType {
public:
    RV3EntityGUIMessageBoxType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUISceneType(app, definition) {}

    // A new message box of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityGUIMessageBox>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassMSBX || RV3EntityGUISceneType::IsA(classId);
    }
};

// Registered under "guimessagebox".
using RV3EntityGUIMessageBoxPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIMessageBoxType>;
