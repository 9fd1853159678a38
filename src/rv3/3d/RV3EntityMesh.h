#pragma once
// The base of every drawable 3D entity: meshes and particle systems. Its own state and behaviour
// are not built yet; it draws, thinks and answers as its base does.

#include "rv3/entities/RV3EntityBase.h"

class RV3EntityMesh : public RV3EntityBase {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityMesh(RV3EntityBaseType* type) : RV3EntityBase(type) {}
};
