#pragma once
// The type of morph meshes: vertex-morph animations (class "morphmesh"). It answers 'MORM', then
// what its base type answers. The definition's own keys are not read yet: the type holds what every
// entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/3d/RV3EntityMeshType.h"
#include "rv3/3d/RV3EntityMorphMesh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3App;
class RV3ConfigNode;

class RV3EntityMorphMeshType : public RV3EntityMeshType {
public:
    RV3EntityMorphMeshType(RV3App* app, RV3ConfigNode* definition) : RV3EntityMeshType(app, definition) {}

    // A new morph mesh of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityMorphMesh>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassMORM || RV3EntityMeshType::IsA(classId);
    }
};

// Registered under "morphmesh".
using RV3EntityMorphMeshPrototype = RV3EntityTypePrototypeOf<RV3EntityMorphMeshType>;
