#pragma once
// The type of object meshes: static indexed meshes with layers and shadow polygons (class
// "objectmesh"). It answers 'OBJM', then what its base type answers. The definition's own keys are
// not read yet: the type holds what every entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/3d/RV3EntityMeshType.h"
#include "rv3/3d/RV3EntityObjectMesh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3App;
class RV3ConfigNode;

class RV3EntityObjectMeshType : public RV3EntityMeshType {
public:
    RV3EntityObjectMeshType(RV3App* app, RV3ConfigNode* definition) : RV3EntityMeshType(app, definition) {}

    // A new object mesh of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityObjectMesh>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassOBJM || RV3EntityMeshType::IsA(classId);
    }
};

// Registered under "objectmesh".
using RV3EntityObjectMeshPrototype = RV3EntityTypePrototypeOf<RV3EntityObjectMeshType>;
