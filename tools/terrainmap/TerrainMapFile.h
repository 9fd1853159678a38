#pragma once
// The terrain of a binary map file: reading it into a terrain engine and
// writing an engine's terrain back out. Only maps whose non-terrain blocks
// are empty can be read here (the game's own map loader reads the rest); the
// writer writes those blocks empty.
//
// Layout (little-endian; version 54; a string is a u32 byte count and the bytes):
//   header: u32 magic 0x4B564D46, u32 version, u32 compiled flag (non-zero),
//           u32 patch width, u32 patch depth, f32 cell size, f32 height scale,
//           i8 sample bits, u32 unused
//   u32 path regions, u32 region links, u32 cities, u32 buildings,
//   u32 ambient sound regions, u32 (ignored) + u32 named regions, u32 props,
//   u32 raid nodes, u32 bases                       -- all 0 here
//   u32 n + n terrain texture records, u32 n + n paint rule records,
//   u32 n + n light keys (64 bytes: ambient, diffuse, specular, direction)
//   u32 n + n patch types: u32 id, patch-type record
//   u32 n + n patches: u32 key (row << 16 | column), u32 type id, u32 region
//           count (0), u32 ground-cover groups (0), u8 season-shade flag (0),
//           u32 map region id (0), stored tessellation record

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"

class RV3RenderHost;
class RV3File;
class RV3TerrainEngine;

namespace terrainmap {

constexpr uint32_t kMagic = 0x4B564D46u;
constexpr uint32_t kVersion = 54;

// The patch types a loaded map made; they must outlive the engine's patches.
using PatchTypeList = std::vector<std::unique_ptr<RV3EntityTerrainPatchType>>;

// Reads a map into an engine that holds no patches yet: grid values, tables,
// patch types and patches (added without linking). The engine is not
// initialised. False with a message on damage or on non-terrain content.
bool LoadTerrainMap(RV3File& file, RV3TerrainEngine& engine, RV3RenderHost* app, PatchTypeList& types,
                    std::string& error);

// Writes the engine's grid values, tables and patches; each patch's type is
// written once, under its id. False when a patch lacks data the records need or
// holds more than they can address.
bool WriteTerrainMap(RV3File& file, const RV3TerrainEngine& engine);

}  // namespace terrainmap
