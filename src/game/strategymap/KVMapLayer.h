#pragma once
// One layer of the strategy map (one "kestrion:maplayer" element): shown
// only within a band of camera distances and faded at its edges. Kinds:
// brush strokes (KVLineLayer), sprites (KVSpriteLayer), text labels
// (KVTextLayer) and live map objects (KVObjectLayer). Every layer reads "id"
// (text), "kestrion:minviewdist" (50) and "kestrion:maxviewdist" (500).

#include <array>
#include <cstdint>
#include <string>

class KVVectorMap;
class RV3ConfigNode;
class RV3Shader;

class KVMapLayer {
public:
    enum Kind : int32_t { kLines = 0, kSprite = 2, kText = 4, kObjects = 6 };

    KVMapLayer(KVVectorMap& map, RV3ConfigNode& node, Kind kind);
    KVMapLayer(const KVMapLayer&) = delete;
    KVMapLayer& operator=(const KVMapLayer&) = delete;
    virtual ~KVMapLayer();

    // Draws the layer; the map calls it only inside the layer's band.
    virtual void Render() = 0;
    // Drops every cached buffer or mesh; true.
    virtual bool ReleaseBuffers() { return true; }
    // Per-frame work while the strategy map shows.
    virtual void Update(float /*frameTime*/) {}

    // Fully shown between the minimum and maximum distance, fading to 0 at
    // 0.75 x minimum and 1.25 x maximum, then times max(0, 2 x (blend - 0.5)).
    float GetOpacity() const;
    // Whether the distance lies strictly inside (0.75 x minimum, 1.25 x maximum).
    bool IsDrawnAt(float distance) const;

    Kind GetKind() const { return m_kind; }
    const std::string& GetId() const { return m_id; }
    float GetMinViewDistance() const { return m_minViewDistance; }
    float GetMaxViewDistance() const { return m_maxViewDistance; }

protected:
    // The attribute as a float, bool or text; absent, empty or unreadable keeps the value.
    static void ReadAttribute(const RV3ConfigNode& node, const char* name, float& value);
    static void ReadAttribute(const RV3ConfigNode& node, const char* name, bool& value);
    static void ReadAttribute(const RV3ConfigNode& node, const char* name, std::string& value);
    // A colour text attribute ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa"); other text is opaque black.
    static void ReadColour(const RV3ConfigNode& node, const char* name, std::array<float, 4>& value);
    // The shader manager's parameters for a draw: the view-projection's
    // transpose in parameter 4 and "Alpha".
    void SetViewParams(float opacity) const;
    // Applies every pass of the shader, drawing primitives of the bound
    // stream once per pass.
    static void DrawPasses(RV3Shader& shader, uint32_t primitiveType, uint32_t primitives);

    KVVectorMap& m_map;

private:
    Kind        m_kind;
    std::string m_id;
    float       m_minViewDistance = 50.0f;
    float       m_maxViewDistance = 500.0f;
};
