#pragma once
// A terrain patch: one tile of the terrain engine. Its own state and behaviour are not built yet;
// it draws, thinks and answers as its base does.

#include "rv3/entities/RV3EntityBase.h"

class RV3EntityTerrainPatch : public RV3EntityBase {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityTerrainPatch(RV3EntityBaseType* type) : RV3EntityBase(type) {}
};
