/*
 * Reads paths from a configuration node and draws each as a textured stroke, either a continuous
 * triangle strip or a row of separate squares. The constructor turns each path into a Line with
 * its bounds but no vertices. Render builds a line's vertices when it first comes into view, by
 * way of the map's staging buffer, and keeps them in a shared chunk until the line leaves the view
 * or ReleaseBuffers is called. The path stays with the line, so a dropped buffer can be built
 * again.
 */
#include "game/strategymap/KVLineLayer.h"

#include <cmath>

#include "game/strategymap/KVMapLayerBuffers.h"
#include "game/strategymap/KVVectorMap.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/2d/RV3PathData.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

constexpr const char* kLineBufferName = "strategy map spritefill layer";
constexpr unsigned kBoundsSamples = 16;

// The point and normal at distance s along the chain; false past its end.
bool SampleChain(const RV3PathSegment* head, float s, RV3Vector& point, RV3Vector& normal) {
    // Subtracting the start distance makes s local to its segment: with segments of length 10 and
    // 5, s = 12 is 2 along the second. The last segment takes whatever distance remains, so false
    // comes only from an empty chain.
    for (const RV3PathSegment* g = head; g; g = g->GetNext()) {
        const float start = g->GetStartDistance();
        if (s < start + g->GetLength() || !g->GetNext()) {
            g->PointAt(s - start, point);
            g->NormalAt(s - start, normal);
            return true;
        }
    }
    return false;
}

}  // namespace

KVLineLayer::KVLineLayer(KVVectorMap& map, RV3ConfigNode& node) : KVMapLayer(map, node, kLines) {
    ReadAttribute(node, "kestrion:brushfile", m_brushFile);
    ReadAttribute(node, "kestrion:linewidth", m_lineWidth);
    ReadAttribute(node, "kestrion:dotted", m_dotted);
    float angle = 0.0f;
    // An angle of 0 that is present gives the direction (1, 0); only a missing or unreadable one
    // keeps the default.
    if (node.GetAttributeAsData("kestrion:brushangle", &angle, RV3ValueFloat))
        m_brushDirection = {std::cos(angle), std::sin(angle)};
    ReadColour(node, "kestrion:colour", m_colour);
    m_brushTexture = kvmaplayer::TakeTexture(m_brushFile);

    node.Rewind();
    while (node.FindChild("kestrion:line")) {
        std::string data;
        node.Scan("%s", &data);
        RV3PathChainBuilder chain;
        ParsePathData(data, [&chain](char command, RV3Vector& current, const float* values, int count) {
            return AppendPathCommand(command, current, values, count, &chain);
        });
        // Every stored line therefore has a path, which BuildVertices relies on without a check.
        if (!chain.head) continue;
        auto line = std::make_unique<Line>();
        line->path = std::move(chain.head);
        const RV3Bounds2D box = GetChainBounds(line->path.get(), kBoundsSamples);
        line->bounds = {box.minX, box.minY, box.maxX, box.maxY};
        m_lines.push_back(std::move(line));
    }
}

KVLineLayer::~KVLineLayer() {
    // The lines hold their chunks as plain pointers, so the references must be given back before
    // the lines are destroyed.
    ReleaseBuffers();
    kvmaplayer::ReleaseTexture(m_brushTexture);
}

bool KVLineLayer::ReleaseBuffers() {
    for (const auto& line : m_lines) Release(*line);
    return true;
}

void KVLineLayer::Release(Line& line) {
    kvmaplayer::ReleaseChunk(line.buffer);
    line.vertexCount = 0;
}

// The staging buffer belongs to the map, and each build starts again at its first vertex, so the
// result must be copied before the next build. It needs room for 1000 vertices: 500 samples of 2,
// or 166 squares of 6.
uint32_t KVLineLayer::BuildVertices(const Line& line) const {
    KVMapLayerVertex* out = m_map.GetLayerStaging();
    const float length = line.path->LengthToEnd();
    uint32_t count = 0;
    RV3Vector p, normal;
    if (!m_dotted) {
        const float h = 0.5f * m_lineWidth;
        uint32_t samples = 0;
        // The distance comes from the sample number, so rounding errors do not add up. A path of
        // length 4 is sampled at 0, 1.5 and 3, giving 6 vertices; a long one ends at 748.5.
        for (float s = 0.0f; s < length && samples < kMaxSamples; s = kSampleStep * static_cast<float>(++samples)) {
            if (!SampleChain(line.path.get(), s, p, normal)) break;
            float nx = normal.x + m_brushDirection[0], ny = normal.y + m_brushDirection[1];
            const float norm = std::sqrt(nx * nx + ny * ny);
            // When the normal and the brush direction cancel out, the offset stays zero and both
            // vertices fall on the path.
            if (norm > 0.0f) {
                nx /= norm;
                ny /= norm;
            }
            // The path's y becomes the first coordinate and its x the third. The 0 and 1 that
            // follow tell the two sides of the stroke apart.
            out[count++] = {p.y - h * nx, 0.0f, p.x - h * ny, 0.0f, 0.0f};
            out[count++] = {p.y + h * nx, 0.0f, p.x + h * ny, 1.0f, 0.0f};
        }
        return count;
    }
    const float w = m_lineWidth, half = 0.5f * m_lineWidth;
    uint32_t squares = 0;
    // Squares of side w start every 2w, leaving gaps of w. With a width of 2 and a length of 10
    // they are centred at 0, 4 and 8, giving 18 vertices. A width of 0 would put every square on
    // the same spot, so it gives none.
    for (float s = 0.0f; s < length && squares < kMaxSquares && w > 0.0f;
         s = 2.0f * w * static_cast<float>(++squares)) {
        if (!SampleChain(line.path.get(), s, p, normal)) break;
        const float left = p.x - half, right = p.x + half, top = p.y - half, bottom = p.y + half;
        out[count++] = {top, 0.0f, left, 0.0f, 0.0f};
        out[count++] = {top, 0.0f, right, 1.0f, 0.0f};
        out[count++] = {bottom, 0.0f, left, 0.0f, 0.0f};
        out[count++] = {top, 0.0f, right, 1.0f, 0.0f};
        out[count++] = {bottom, 0.0f, right, 1.0f, 0.0f};
        out[count++] = {bottom, 0.0f, left, 0.0f, 0.0f};
    }
    return count;
}

void KVLineLayer::Build(Line& line) {
    const uint32_t count = BuildVertices(line);
    line.buffer = kvmaplayer::CopyToSharedChunk(KVVectorMap::kLayerVertexFormat, m_map.GetLayerStaging(), count,
                                                sizeof(KVMapLayerVertex), kLineBufferName);
    // The count is kept only with a buffer; after a failed copy, Render tries again the next time
    // the line is in view.
    line.vertexCount = line.buffer ? count : 0;
}

void KVLineLayer::Render() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    RV3Shader* shader = m_map.GetShader(KVVectorMap::kLineShader);
    RV3ShaderManager* shaders = kvmaplayer::ShadersOf(m_map.GetApp());
    if (!device || !shader || !shaders) return;
    SetViewParams(GetOpacity());
    shaders->SetTextureParam(kvmaplayer::kLayerTextureParam, m_brushTexture);
    kvmaplayer::SetIdentityWorld(*shaders);
    kvmaplayer::SetVector(*shaders, "LineColour", m_colour);
    kvmaplayer::SetVector(*shaders, "TextureOffset", {1.0f, 1.0f, 0.0f, 0.0f});
    const float w = m_lineWidth;
    for (const auto& line : m_lines) {
        const auto& b = line->bounds;
        // The bounds follow the path itself, so they are widened by the line width to take in the
        // stroke around it.
        if (!m_map.OverlapsView(b[0] - w, b[1] - w, b[2] + w, b[3] + w)) {
            Release(*line);
            continue;
        }
        if (!line->buffer) Build(*line);
        if (!line->buffer) continue;
        // A list uses 3 vertices per triangle, so 18 make 6; a strip of n vertices makes n - 2, so
        // 6 make 4. A strip with a single sample has only 2 vertices and is not drawn.
        const uint32_t primitives = m_dotted ? line->vertexCount / 3 : (line->vertexCount >= 4 ? line->vertexCount - 2 : 0);
        if (primitives == 0) continue;
        device->SetFVF(KVVectorMap::kLayerVertexFormat);
        line->buffer->SetStreamSource(0, sizeof(KVMapLayerVertex));
        DrawPasses(*shader, m_dotted ? gfx9::D3DPT_TRIANGLELIST : gfx9::D3DPT_TRIANGLESTRIP, primitives);
    }
}
