#pragma once
// An object mesh: a static indexed mesh with layers and shadow polygons. Its own state and
// behaviour are not built yet; it draws, thinks and answers as its base does.

#include "rv3/3d/RV3EntityMesh.h"

class RV3EntityObjectMesh : public RV3EntityMesh {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityObjectMesh(RV3EntityBaseType* type) : RV3EntityMesh(type) {}
};
