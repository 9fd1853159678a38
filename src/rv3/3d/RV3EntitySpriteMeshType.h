#pragma once
// The type of sprite meshes: textured quads (class "spritemesh"). It answers 'SPRM', then what its
// base type answers. The definition's own keys are not read yet: the type holds what every entity
// type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/3d/RV3EntityMeshType.h"
#include "rv3/3d/RV3EntitySpriteMesh.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3App;
class RV3ConfigNode;

class RV3EntitySpriteMeshType : public RV3EntityMeshType {
public:
    RV3EntitySpriteMeshType(RV3App* app, RV3ConfigNode* definition) : RV3EntityMeshType(app, definition) {}

    // A new sprite mesh of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntitySpriteMesh>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassSPRM || RV3EntityMeshType::IsA(classId);
    }
};

// Registered under "spritemesh".
using RV3EntitySpriteMeshPrototype = RV3EntityTypePrototypeOf<RV3EntitySpriteMeshType>;
