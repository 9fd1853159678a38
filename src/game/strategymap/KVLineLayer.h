#pragma once
// A strategy-map layer of brush strokes along paths ("kestrion:layertype"
// "lines"). Attributes: "kestrion:brushfile" (texture), "kestrion:linewidth"
// (2), "kestrion:dotted" (false: a strip; true: separate squares),
// "kestrion:brushangle" (radians; absent leaves the brush direction
// (0.707, 0.707)), "kestrion:colour" (opaque black). Each child
// "kestrion:line" holds path data (RV3PathData.h); one without a segment adds
// no line. A stroke samples at most 500 points, a dotted one 166 squares.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/strategymap/KVMapLayer.h"

class RV3PathSegment;
class RV3SharedVBChunk;
class RV3TextureResource;

class KVLineLayer : public KVMapLayer {
public:
    static constexpr uint32_t kMaxSamples = 500;
    static constexpr uint32_t kMaxSquares = 166;
    static constexpr float kSampleStep = 1.5f;

    struct Line {
        std::unique_ptr<RV3PathSegment> path;
        std::array<float, 4>            bounds{};  // left, top, right, bottom
        RV3SharedVBChunk*               buffer = nullptr;  // one reference, or null
        uint32_t                        vertexCount = 0;
    };

    KVLineLayer(KVVectorMap& map, RV3ConfigNode& node);
    ~KVLineLayer() override;

    void Render() override;
    bool ReleaseBuffers() override;

    const std::vector<std::unique_ptr<Line>>& GetLines() const { return m_lines; }
    float GetLineWidth() const { return m_lineWidth; }
    bool IsDotted() const { return m_dotted; }
    const std::array<float, 4>& GetColour() const { return m_colour; }
    const std::array<float, 2>& GetBrushDirection() const { return m_brushDirection; }
    // Builds the line's vertices into the map's staging buffer: their count.
    uint32_t BuildVertices(const Line& line) const;

private:
    void Build(Line& line);
    static void Release(Line& line);

    std::vector<std::unique_ptr<Line>> m_lines;
    std::string                        m_brushFile;
    RV3TextureResource*                m_brushTexture = nullptr;  // one reference, or null
    float                              m_lineWidth = 2.0f;
    std::array<float, 4>               m_colour{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 2>               m_brushDirection{0.707f, 0.707f};
    bool                               m_dotted = false;
};
