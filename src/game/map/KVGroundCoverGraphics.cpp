/*
 * Holds the graphics side of a ground cover type: it fetches the colour texture and the meshes'
 * resources before drawing, gives them back afterwards, and works out how strongly a clump shows
 * at a distance.
 */
#include "game/map/KVGroundCover.h"

#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/app/RV3App.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// How far beyond its far fade a type is still worth drawing: a terrain patch and a margin.
constexpr float kCoverSightMargin = 11.52f + 2.0f;
// Nearer than this the far fade cannot be seen at all.
constexpr float kCoverNearestSight = 8.0f;

void DropTexture(RV3TextureResource*& texture) {
    if (texture) texture->DecRef();
    texture = nullptr;
}

}  // namespace

void KVGroundCover::PrepareGraphics(RV3Shader* shader, float lodBias) {
    // Checked before anything is loaded: a far fade of 10 with a bias of -16 gives 7.52, below 8,
    // so the type is switched off and costs no texture.
    if (m_fadeFar + kCoverSightMargin + lodBias < kCoverNearestSight) {
        m_enabled = false;
        return;
    }
    RV3ResourceManager* resources = m_app ? m_app->GetResourceManager() : nullptr;
    if (!m_colourTexture && resources && !m_colourTextureName.empty())
        m_colourTexture = resources->GetTexture(m_colourTextureName, 0);
    for (const auto& mesh : m_meshCache)
        if (RV3EntityObjectMeshType* type = mesh->GetMeshType()) type->CacheResources(false, shader);
}

void KVGroundCover::ReleaseGraphics() {
    DropTexture(m_colourTexture);
    DropTexture(m_bumpTexture);
    for (const auto& mesh : m_meshCache)
        if (RV3EntityObjectMeshType* type = mesh->GetMeshType()) type->FlushResources();
}

float KVGroundCover::GetFadeFactor(int32_t clump, float distance) const {
    if (clump < 0 || static_cast<std::size_t>(clump) >= m_clumps.size()) return 0.0f;
    const auto& [a, b, c, d] = m_clumps[static_cast<std::size_t>(clump)]->fadeRange;
    if (distance < a) return 0.0f;
    // Reached only with a <= distance < b, so the divisor is above zero. Range 10, 20, 40, 60
    // gives 0.5 at 15 and 0.5 again at 50.
    if (distance < b) return (distance - a) / (b - a);
    if (distance < c) return 1.0f;
    if (distance < d) return (d - distance) / (d - c);
    return 0.0f;
}
