#pragma once
// The base of the types of every drawable 3D entity (meshes and particle systems). It answers
// 'MESH' and 'UNKN'. The definition's own keys are not read yet: the type holds what every entity
// type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"

class RV3App;
class RV3ConfigNode;

class RV3EntityMeshType : public RV3EntityBaseType {
public:
    RV3EntityMeshType(RV3App* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {}

    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassMESH || RV3EntityBaseType::IsA(classId);
    }
};
