#pragma once
// One part of a compound mesh type: the mesh type the part is made from and
// the matrix that places it in the compound (identity unless the definition
// gives one).

#include "platform/gfx9/D3DXMath.h"
#include "rv3/entities/RV3EntityTypeKey.h"

struct RV3CompoundMeshPart {
    RV3EntityTypeKey typeKey;       // empty when the definition names no mesh type
    gfx9::D3DXMATRIX offsetMatrix;  // row-vector convention, translation in the fourth row
};
