#pragma once
// A strategy-map layer of sprites cut from a sheet ("kestrion:layertype"
// "sprite"). Attributes: "kestrion:spritefile", "kestrion:linecolour"
// (opaque black, the tint while colour is off), "kestrion:usecolour"
// (false), "kestrion:usefog" (true). Each child "kestrion:sprite" holds
// "pos" (x1 y1 x2 y2) and "coord" (u1 v1 u2 v2); a missing one keeps the
// previous sprite's values. Exactly one of fog and colour must be on for the
// layer to draw; a layer of more than 1,666 sprites draws nothing.

#include <array>
#include <string>
#include <vector>

#include "game/strategymap/KVMapLayer.h"

class RV3SharedVBChunk;
class RV3TextureResource;

class KVSpriteLayer : public KVMapLayer {
public:
    static constexpr uint32_t kMaxSprites = 1666;

    struct Sprite {
        std::array<float, 4> position{};  // x1, y1, x2, y2
        std::array<float, 4> texture{};   // u1, v1, u2, v2
    };

    KVSpriteLayer(KVVectorMap& map, RV3ConfigNode& node);
    ~KVSpriteLayer() override;

    void Render() override;
    bool ReleaseBuffers() override;
    // Builds the cached buffer while shown and in view; drops it otherwise.
    void Update(float frameTime) override;

    const std::vector<Sprite>& GetSprites() const { return m_sprites; }
    const std::array<float, 4>& GetBounds() const { return m_bounds; }
    bool UsesFog() const { return m_useFog; }
    bool UsesColour() const { return m_useColour; }
    const RV3SharedVBChunk* GetBuffer() const { return m_buffer; }

private:
    bool InView() const;

    std::vector<Sprite>  m_sprites;
    std::array<float, 4> m_bounds{5000.0f, 5000.0f, -5000.0f, -5000.0f};  // min x, min y, max x, max y
    std::array<float, 4> m_lineColour{0.0f, 0.0f, 0.0f, 1.0f};
    bool                 m_useFog = true;
    bool                 m_useColour = false;
    std::string          m_spriteFile;
    RV3TextureResource*  m_spriteTexture = nullptr;  // one reference, or null
    RV3SharedVBChunk*    m_buffer = nullptr;         // one reference, or null
};
