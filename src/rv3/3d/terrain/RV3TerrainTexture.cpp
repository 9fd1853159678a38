/*
 * Reads a texture entry, keeps one reference to the texture it loads and converts its tile number
 * into an atlas offset.
 */
#include "rv3/3d/terrain/RV3TerrainTexture.h"

#include "platform/CrtRand.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/files/RV3File.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"

RV3TerrainTexture::~RV3TerrainTexture() {
    if (texture) texture->DecRef();
}

void RV3TerrainTexture::Read(RV3File& file, uint32_t version, RV3RenderHost* app) {
    if (version >= 27) {
        name = file.ReadString();
        tag = file.ReadUInt32();
    }
    if (version < 50) {
        // Older maps described the texture with fields nothing reads any more.
        for (int k = 0; k < 6; ++k) file.ReadString();
        file.ReadFloat();
        for (int k = 0; k < 2; ++k) file.ReadString();
        // The remainder is 0 to 5, so tiles 6 and 7 are not chosen here.
        atlasTile = static_cast<uint32_t>(plat::crt::rand() % 6);
        return;
    }
    atlasTile = file.ReadUInt32();
    fileName = file.ReadString();
    scale = file.ReadFloat();
    RV3ResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    if (fileName.empty() || !resources) return;
    // The new texture is fetched before the old reference is dropped, so rereading the same file
    // does not release it in between.
    RV3TextureResource* loaded = resources->GetTexture(fileName, 0);
    if (texture) texture->DecRef();
    texture = loaded;
}

void RV3TerrainTexture::GetAtlasOffset(float& u, float& v) const {
    // Tile 6 gives column 2 and row 1, hence (0.5, 0.5).
    u = static_cast<float>(atlasTile & 3u) * 0.25f;
    v = static_cast<float>(atlasTile >> 2) * 0.5f;
}
