/*
 * Fetches a unit mode's skin, bump and blood textures by name from the resource manager and gives
 * them back when the mode is destroyed. A null pointer marks a texture not yet loaded, so loading
 * can be repeated.
 */
#include "game/units/KVEntityUnitType.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

void LoadTexture(RV3ResourceManager& manager, const std::string& name, RV3TextureResource*& texture) {
    // A filled slot is skipped, because the destructor calls DecRef just once for it.
    if (!texture && !name.empty()) texture = manager.GetTexture(name, 0);
}

// A manager that is gone has deleted its resources with it.
void ReleaseTexture(RV3TextureResource*& texture) {
    if (texture && RV3ResourceManager::Instance()) texture->DecRef();
    texture = nullptr;
}

}  // namespace

KVUnitMode::~KVUnitMode() {
    ReleaseTexture(skinTexture);
    ReleaseTexture(bumpTexture);
    ReleaseTexture(bloodTexture);
}

void KVUnitMode::LoadTextures() {
    RV3ResourceManager* manager = RV3ResourceManager::Instance();
    if (!manager) return;
    LoadTexture(*manager, skinTextureName, skinTexture);
    LoadTexture(*manager, bumpTextureName, bumpTexture);
    LoadTexture(*manager, bloodTextureName, bloodTexture);
}
