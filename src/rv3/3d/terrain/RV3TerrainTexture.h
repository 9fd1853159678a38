#pragma once
// One entry of the terrain engine's texture table: a named terrain texture,
// the tile of the 4 x 2 atlas it occupies and its tiling scale. The patches'
// splat batches name entries by their index in the table.
//
// Map-file record (little-endian; a string is a u32 byte count and the bytes,
// no terminator; v is the map file's version):
//   v >= 27: name (string), tag (u32)
//   v >= 50: atlas tile (u32), file name (string), scale (f32)
//   v <  50: six strings, one f32, two strings, all dropped; the atlas tile is
//            rand() % 6 and the scale stays 2.0

#include <cstdint>
#include <string>

class RV3RenderHost;
class RV3File;
class RV3TextureResource;

class RV3TerrainTexture {
public:
    RV3TerrainTexture() = default;
    // Lets go of the texture's reference.
    ~RV3TerrainTexture();
    RV3TerrainTexture(const RV3TerrainTexture&) = delete;
    RV3TerrainTexture& operator=(const RV3TerrainTexture&) = delete;

    // Reads one record; a non-empty file name (v >= 50) is loaded at once through the resource manager.
    void Read(RV3File& file, uint32_t version, RV3RenderHost* app);
    // ((tile & 3) * 0.25, (tile >> 2) * 0.5).
    void GetAtlasOffset(float& u, float& v) const;

    std::string         name;
    uint32_t            tag = 0xFFFFFFFFu;
    uint32_t            atlasTile = 0;
    std::string         fileName;
    RV3TextureResource* texture = nullptr;  // one reference held, or null
    float               scale = 2.0f;
};
