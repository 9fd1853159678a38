#pragma once
// The type of primitive meshes: generated planes (class "primitivemesh"). It answers 'PRIM', then
// what its base type answers. The definition's own keys are not read yet: the type holds what every
// entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/3d/RV3EntityMeshType.h"
#include "rv3/3d/RV3EntityPrimitiveMesh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3App;
class RV3ConfigNode;

class RV3EntityPrimitiveMeshType : public RV3EntityMeshType {
public:
    RV3EntityPrimitiveMeshType(RV3App* app, RV3ConfigNode* definition) : RV3EntityMeshType(app, definition) {}

    // A new primitive mesh of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntityPrimitiveMesh>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassPRIM || RV3EntityMeshType::IsA(classId);
    }
};

// Registered under "primitivemesh".
using RV3EntityPrimitiveMeshPrototype = RV3EntityTypePrototypeOf<RV3EntityPrimitiveMeshType>;
