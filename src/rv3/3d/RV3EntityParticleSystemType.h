#pragma once
// The base of the particle-system types; the game registers the concrete particle classes. It
// answers 'PSYS', then what its base type answers. The definition's own keys are not read yet: the
// type holds what every entity type holds (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/3d/RV3EntityMeshType.h"
#include "rv3/entities/RV3EntityClassIds.h"

class RV3App;
class RV3ConfigNode;

class RV3EntityParticleSystemType : public RV3EntityMeshType {
public:
    RV3EntityParticleSystemType(RV3App* app, RV3ConfigNode* definition) : RV3EntityMeshType(app, definition) {}

    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassPSYS || RV3EntityMeshType::IsA(classId);
    }
};
