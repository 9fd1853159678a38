// The band along the scenario's boundary polygon: a ring of vertices on the
// polygon and a second ring 50 units away, drawn with "Boundary.shd".

#include <cstring>
#include <vector>

#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "platform/DebugOutput.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/app/RV3App.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

struct BandVertex {
    float    x, y, z;
    uint32_t colour;
    float    u, v;
};
static_assert(sizeof(BandVertex) == KVEntityWorldScene::kBoundaryVertexBytes);

constexpr uint32_t kBandColour = 0x0000FFFF;
constexpr int32_t kAlphaParam = 9;  // the shader manager's built-in "Alpha"

}  // namespace

void KVEntityWorldScene::BuildBoundaryMesh() {
    const RV3StaticPoly* boundary = m_game ? m_game->GetBoundary() : nullptr;
    if (!boundary || !boundaryVB || !boundaryIB || boundaryVB->GetOffset() < 0 || boundaryIB->GetOffset() < 0) return;
    // The polygon's neighbour queries are not const; the band only reads it.
    auto& polygon = const_cast<RV3StaticPoly&>(*boundary);
    const uint32_t n = polygon.GetCount();
    // A band that does not fit both chunks is not drawn at all: a part of it
    // would draw stale indices over new vertices, or read past the index chunk.
    if (n < 2 || 2 * n * kBoundaryVertexBytes > kBoundaryChunkBytes || 6 * n > kBoundaryChunkIndices) {
        if (m_boundaryVertexCount || n >= 2)
            plat::DebugOutput("The boundary of " + std::to_string(n) + " points is too large for its band.\n");
        m_boundaryVertexCount = m_boundaryTriangleCount = 0;
        return;
    }
    std::vector<BandVertex> vertices(2 * n);
    for (uint32_t i = 0; i < n; ++i) {
        const RV3Vector point = polygon.GetPoint(i);
        const RV3Vector normal = polygon.GetVertexNormal(i);
        const float side = IsLeftOrOn(polygon.GetPrev(i), polygon.GetNext(i), point) ? -1.0f : 1.0f;
        const RV3Vector outer(point.x + side * kBoundaryBandWidth * normal.x,
                              point.y + side * kBoundaryBandWidth * normal.y);
        // Map u is world z and map v world x.
        vertices[i] = {point.y, 0.0f, point.x, kBandColour, 0.0f, 0.0f};
        vertices[n + i] = {outer.y, 0.0f, outer.x, kBandColour, 0.0f, 0.0f};
    }
    std::vector<uint16_t> indices;
    indices.reserve(6 * n);
    for (uint32_t i = 0; i < n; ++i) {
        const auto a = static_cast<uint16_t>(i), b = static_cast<uint16_t>(n + i),
                   c = static_cast<uint16_t>(n + (i + 1) % n), d = static_cast<uint16_t>((i + 1) % n);
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
    void* data = nullptr;
    bool written = false;
    if (boundaryVB->Lock(data) && data) {
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(BandVertex));
        boundaryVB->Unlock();
        written = true;
    }
    data = nullptr;
    if (boundaryIB->Lock(data) && data) {
        std::memcpy(data, indices.data(), indices.size() * sizeof(uint16_t));
        boundaryIB->Unlock();
    } else {
        written = false;
    }
    m_boundaryVertexCount = written ? 2 * n : 0;
    m_boundaryTriangleCount = written ? 2 * n : 0;
}

void KVEntityWorldScene::DrawBoundary() {
    gfx9::Device* device = m_app ? m_app->GetDevice() : nullptr;
    RV3Shader* shader = shaders[kSlotBoundary];
    RV3ShaderManager* shaderManager = m_app ? m_app->GetShaderManager() : nullptr;
    if (!device || !shader || !shaderManager || shader->SelectMethod() != 1) return;
    if (!m_game || !m_game->GetBoundary() || !boundaryVB || !boundaryIB || m_boundaryTriangleCount == 0) return;
    if (!boundaryVB->SetStreamSource(0, kBoundaryVertexBytes) || !boundaryIB->SetIndices()) return;
    const float alpha[4] = {0.0f, 0.0f, 0.0f, fogBlend * GetAlpha()};
    shaderManager->SetVectorParam(kAlphaParam, alpha);
    for (const auto& pass : shader->Passes()) {
        if (pass->Apply() != 1) continue;
        device->DrawIndexedPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, 0, m_boundaryVertexCount,
                                     static_cast<uint32_t>(boundaryIB->GetOffset()), m_boundaryTriangleCount);
        pass->End();
    }
}
