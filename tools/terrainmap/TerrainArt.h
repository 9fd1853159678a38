#pragma once
// The textures the synthetic terrain names, drawn in code so that they need
// no files of their own and come out the same everywhere:
//   terrainatlas.dds  256 x 128  the 4 x 2 atlas of 64-pixel tiles: grass,
//                                sand, rock, then plain tiles;
//   terrainclr.dds     64 x 64   a gentle large-scale tint over the whole map.

#include "platform/gfx9/MemResource.h"

namespace terrainmap {

gfx9::MemImage MakeTerrainAtlas();
gfx9::MemImage MakeTerrainColour();

}  // namespace terrainmap
