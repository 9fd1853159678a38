#pragma once
// The type of terrain patches, the tiles of the terrain engine (class "terrainpatch"). It answers
// 'TPCH' and 'UNKN'. The definition's own keys are not read yet: the type holds what every entity
// type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/3d/RV3EntityTerrainPatch.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3App;
class RV3ConfigNode;

class RV3EntityTerrainPatchType : public RV3EntityBaseType {
public:
    RV3EntityTerrainPatchType(RV3App* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {}

    // A new terrain patch of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityTerrainPatch>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassTPCH || RV3EntityBaseType::IsA(classId);
    }
};

// Registered under "terrainpatch".
using RV3EntityTerrainPatchPrototype = RV3EntityTypePrototypeOf<RV3EntityTerrainPatchType>;
