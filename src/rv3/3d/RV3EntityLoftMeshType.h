#pragma once
// The type of loft meshes: a profile swept along a path (class "loftmesh"). It answers 'LFTM', then
// what its base type answers. The definition's own keys are not read yet: the type holds what every
// entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/3d/RV3EntityLoftMesh.h"
#include "rv3/3d/RV3EntityMeshType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3App;
class RV3ConfigNode;

class RV3EntityLoftMeshType : public RV3EntityMeshType {
public:
    RV3EntityLoftMeshType(RV3App* app, RV3ConfigNode* definition) : RV3EntityMeshType(app, definition) {}

    // A new loft mesh of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityLoftMesh>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassLFTM || RV3EntityMeshType::IsA(classId);
    }
};

// Registered under "loftmesh".
using RV3EntityLoftMeshPrototype = RV3EntityTypePrototypeOf<RV3EntityLoftMeshType>;
