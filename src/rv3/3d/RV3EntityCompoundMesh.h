#pragma once
// A compound mesh: several meshes drawn as one. Its own state and behaviour are not built yet; it
// draws, thinks and answers as its base does.

#include "rv3/3d/RV3EntityMesh.h"

class RV3EntityCompoundMesh : public RV3EntityMesh {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityCompoundMesh(RV3EntityBaseType* type) : RV3EntityMesh(type) {}
};
