/*
 * Draws a fixed set of sprites from a vertex chunk that is kept only while the layer can be seen.
 * The constructor reads the sprites and the bounds around them, and neither changes afterwards.
 * Update builds or drops m_buffer according to opacity and InView, using the map's staging memory
 * on the way. Render builds nothing itself, so the layer stays blank until an Update has filled
 * the buffer.
 */
#include "game/strategymap/KVSpriteLayer.h"

#include <algorithm>

#include "game/strategymap/KVMapLayerBuffers.h"
#include "game/strategymap/KVVectorMap.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

constexpr const char* kSpriteBufferName = "strategy map sprite layer";

// The four floats of the child of that name, when it has them all.
void ReadSpriteFour(RV3ConfigNode& sprite, const char* name, std::array<float, 4>& out) {
    // Rewinding before each search lets "pos" and "coord" stand in either order.
    sprite.Rewind();
    if (!sprite.FindChild(name)) return;
    std::string text;
    sprite.Scan("%s", &text);
    kvmaplayer::ReadNumbers(text, out.data(), 4);
}

}  // namespace

KVSpriteLayer::KVSpriteLayer(KVVectorMap& map, RV3ConfigNode& node) : KVMapLayer(map, node, kSprite) {
    ReadAttribute(node, "kestrion:spritefile", m_spriteFile);
    ReadColour(node, "kestrion:linecolour", m_lineColour);
    ReadAttribute(node, "kestrion:usecolour", m_useColour);
    ReadAttribute(node, "kestrion:usefog", m_useFog);
    m_spriteTexture = kvmaplayer::TakeTexture(m_spriteFile);

    // Declared outside the loop because it carries the values over from one sprite to the next.
    Sprite current;
    node.Rewind();
    while (node.FindChild("kestrion:sprite")) {
        RV3ConfigNode& element = *node.CurrentChild();
        ReadSpriteFour(element, "pos", current.position);
        ReadSpriteFour(element, "coord", current.texture);
        m_sprites.push_back(current);
        const auto& p = current.position;
        // Both corners enter each minimum and maximum, since a sprite may be given in reverse: "10
        // 40 30 20" gives min y 20 and max y 40. The inverted starting bounds give way to the
        // first sprite within them.
        m_bounds[0] = std::min({m_bounds[0], p[0], p[2]});
        m_bounds[1] = std::min({m_bounds[1], p[1], p[3]});
        m_bounds[2] = std::max({m_bounds[2], p[0], p[2]});
        m_bounds[3] = std::max({m_bounds[3], p[1], p[3]});
    }
}

KVSpriteLayer::~KVSpriteLayer() {
    ReleaseBuffers();
    kvmaplayer::ReleaseTexture(m_spriteTexture);
}

bool KVSpriteLayer::ReleaseBuffers() {
    kvmaplayer::ReleaseChunk(m_buffer);
    return true;
}

bool KVSpriteLayer::InView() const { return m_map.OverlapsView(m_bounds[0], m_bounds[1], m_bounds[2], m_bounds[3]); }

void KVSpriteLayer::Update(float) {
    if (!(GetOpacity() > 0.0f) || !InView()) {
        ReleaseBuffers();
        return;
    }
    // An existing buffer is still right because the sprites are fixed. The size limit keeps the
    // staging use to 1666 times 6, or 9996 vertices.
    if (m_buffer || m_sprites.empty() || m_sprites.size() > kMaxSprites) return;
    RV3ProfileScope profile("caching_vectormap_sprite_layer", __LINE__);
    KVMapLayerVertex* out = m_map.GetLayerStaging();
    uint32_t count = 0;
    for (const Sprite& sprite : m_sprites) {
        const auto& [x1, y1, x2, y2] = sprite.position;
        const auto& [u1, v1, u2, v2] = sprite.texture;
        // Map y is the first vertex coordinate and map x the third, as in the object layer.
        out[count++] = {y1, 0.0f, x1, u1, v1};
        out[count++] = {y1, 0.0f, x2, u2, v1};
        out[count++] = {y2, 0.0f, x1, u1, v2};
        out[count++] = {y1, 0.0f, x2, u2, v1};
        out[count++] = {y2, 0.0f, x2, u2, v2};
        out[count++] = {y2, 0.0f, x1, u1, v2};
    }
    m_buffer = kvmaplayer::CopyToSharedChunk(KVVectorMap::kLayerVertexFormat, out, count, sizeof(KVMapLayerVertex),
                                             kSpriteBufferName);
}

void KVSpriteLayer::Render() {
    RV3Shader* shader = nullptr;
    // With both settings on, or both off, the shader stays null and the check below ends the call.
    if (m_useFog && !m_useColour) shader = m_map.GetShader(KVVectorMap::kFogSpriteShader);
    else if (m_useColour && !m_useFog) shader = m_map.GetShader(KVVectorMap::kColourSpriteShader);
    const float opacity = GetOpacity();
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    RV3ShaderManager* shaders = kvmaplayer::ShadersOf(m_map.GetApp());
    // InView is asked again because the camera may have moved since the last Update.
    if (!shader || !device || !shaders || !(opacity > 0.0f) || !m_buffer || m_sprites.empty() || !InView()) return;
    SetViewParams(opacity);
    shaders->SetTextureParam(kvmaplayer::kLayerTextureParam, m_spriteTexture);
    if (m_useFog) {
        shaders->SetTextureParam(kvmaplayer::kBackgroundTextureParam, m_map.GetBackgroundTexture());
        shaders->SetTextureParam(kvmaplayer::kFogTextureParam, m_map.GetFogTexture());
        kvmaplayer::SetVector(*shaders, "BackgroundOffset", m_map.GetBackgroundOffsetParam());
    }
    // The shader choice above means that exactly one setting is on here, so the tint is set
    // together with the fog textures.
    if (!m_useColour) kvmaplayer::SetVector(*shaders, "LineColour", m_lineColour);
    device->SetFVF(KVVectorMap::kLayerVertexFormat);
    m_buffer->SetStreamSource(0, sizeof(KVMapLayerVertex));
    // The buffer was built from the same unchanged list, so its size gives the triangle count.
    DrawPasses(*shader, gfx9::D3DPT_TRIANGLELIST, 2 * static_cast<uint32_t>(m_sprites.size()));
}
