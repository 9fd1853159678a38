// The strategy map's control mesh: the "MapMeshLayers" mesh, one group of
// triangles per city's land, each drawn in the colours of the faction that
// holds the city.

#include <algorithm>
#include <cstring>

#include "game/cities/KVCity.h"
#include "game/strategymap/KVVectorMap.h"
#include "platform/DebugOutput.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/xml/RV3Color.h"

namespace {

constexpr const char* kControlBufferName = "strategy control layer";
// The control mesh's texture spans the painted background.
constexpr float kTextureOriginU = 242.145f;
constexpr float kTextureOriginV = 226.238f;
// With this extent and the origins above, a mesh x of about 890.516 gives u = (890.516 - 242.145)
// / 1296.7429 = 0.5, the middle of the texture.
constexpr float kTextureExtent = 1296.7429f;
constexpr float kFadeStart = 200.0f;
constexpr float kFadeLength = 50.0f;
constexpr int32_t kWorldMatParam = 0;
constexpr int32_t kPositionUsage = 0;

// The mesh's vertex positions (three floats a vertex); null when it has none.
const float* FindPositions(const RV3EntityObjectMeshType& mesh) {
    // The map must cover every vertex of the mesh, since AppendControlGroup checks its indices
    // only against vertexCount before reading positions.
    for (const auto& map : mesh.vertexMaps)
        if (map && map->usage == kPositionUsage && map->dimensions >= 3 && map->HasData() &&
            map->count >= mesh.vertexCount)
            return map->FloatData();
    return nullptr;
}

}  // namespace

void KVVectorMap::UpdateControlMesh() {
    if (!m_controlMesh) return;
    // A throw further down skips the upload, so the areas last uploaded go on being drawn, while
    // this list holds only the groups reached before it.
    m_controlColours.clear();
    uint32_t written = 0;
    if (m_source && !m_source->GetControlLayerCities().empty()) {
        const std::map<uint32_t, uint32_t>& table = m_source->GetControlLayerCities();
        for (uint32_t group = 0; group < m_controlMesh->layers.size(); ++group) {
            const auto entry = table.find(group);
            if (entry == table.end())
                RV3_THROW(RV3Exception, FormatString("Control mesh layer %d is not assigned to a city.", group),
                          "KVVectorMap");
            const KVCity* city = m_source->FindMapCity(entry->second);
            if (!city)
                RV3_THROW(RV3Exception,
                          FormatString("City not found when updating control mesh. (ID : %d)", entry->second),
                          "KVVectorMap");
            const RV3Color colour = city->GetFactionColours();
            const uint32_t argb = ColourToARGB(colour.red, colour.green, colour.blue, colour.alpha);
            // Groups are visited from 0 upwards without gaps, so the position in this list is the
            // group number that ControlColoursChanged looks up. The group that fills the staging
            // buffer is still recorded; those after it are not watched.
            m_controlColours.push_back(argb);
            if (!AppendControlGroup(group, argb, written)) {
                plat::DebugOutput("The strategy map's control mesh fills its staging buffer; later groups are left out.\n");
                break;
            }
        }
    }
    UploadControlMesh(written);
}

// Looks up each group's city again and compares its packed colour with the one recorded at the
// last build, so a change of holder between equal colours causes no rebuild. An empty list gives
// false: the first build has to come from a direct call to UpdateControlMesh, not from Think.
bool KVVectorMap::ControlColoursChanged() const {
    if (!m_controlMesh || !m_source || m_controlColours.empty()) return false;
    const std::map<uint32_t, uint32_t>& table = m_source->GetControlLayerCities();
    for (uint32_t group = 0; group < m_controlColours.size(); ++group) {
        const auto entry = table.find(group);
        const KVCity* city = entry != table.end() ? m_source->FindMapCity(entry->second) : nullptr;
        if (!city) continue;  // the rebuild would raise; the areas stay as they were drawn
        const RV3Color colour = city->GetFactionColours();
        if (ColourToARGB(colour.red, colour.green, colour.blue, colour.alpha) != m_controlColours[group]) return true;
    }
    return false;
}

bool KVVectorMap::AppendControlGroup(uint32_t group, uint32_t colour, uint32_t& written) {
    const RV3MeshLayer& layer = *m_controlMesh->layers[group];
    const float* positions = FindPositions(*m_controlMesh);
    const uint32_t indexCount = m_controlMesh->IndexCount();
    // A group without usable data is skipped by returning true, because false tells the caller to
    // stop adding groups.
    if (!positions || !m_controlMesh->indices || layer.firstIndex < 0 || layer.triangleCount <= 0) return true;
    const uint32_t first = static_cast<uint32_t>(layer.firstIndex);
    const uint32_t count = 3 * static_cast<uint32_t>(layer.triangleCount);
    // Subtracting avoids the overflow that first + count could have. With 12 indices and first 10,
    // a count of 6 exceeds the 2 left and the group is skipped.
    if (first > indexCount || count > indexCount - first) return true;
    for (uint32_t k = 0; k < count; ++k) {
        const uint16_t index = m_controlMesh->indices[first + k];
        if (index >= m_controlMesh->vertexCount) continue;
        if (written >= kStagingVertices) return false;
        const float* p = positions + 3 * static_cast<std::size_t>(index);
        const float u = (p[0] - kTextureOriginU) / kTextureExtent;
        const float v = (-p[1] - kTextureOriginV) / kTextureExtent;
        // The mesh's y is negated and becomes the map's x, and its x becomes z. A position
        // (890.516, -874.609) turns into (874.609, 0, 890.516) with u and v both about 0.5.
        m_objectStaging[written++] = KVMapObjectVertex{-p[1], 0.0f, p[0], colour, u, v};
    }
    return true;
}

// Only what was written is uploaded: an empty table draws nothing.
void KVVectorMap::UploadControlMesh(uint32_t vertices) {
    // Zeroed first, so each early return below leaves nothing to draw; the real count is set only
    // after the copy.
    m_controlVertexCount = 0;
    // Sized for all faces of the mesh rather than the vertices at hand, so the buffer is made once
    // and serves later rebuilds with more groups.
    const uint32_t capacity = 3 * static_cast<uint32_t>(std::max(m_controlMesh->faceCount, 0));
    if (capacity == 0) return;
    if (!m_controlBuffer) {
        RV3ResourceManager* resources = RV3ResourceManager::Instance();
        if (!resources) return;
        m_controlBuffer = resources->CreateDynamicVBResource(kObjectVertexFormat, capacity, kControlBufferName);
        if (!m_controlBuffer) return;
    }
    if (vertices == 0 || vertices > capacity) return;
    void* data = nullptr;
    if (!m_controlBuffer->Cache() || !m_controlBuffer->Lock(data) || !data) return;
    std::memcpy(data, m_objectStaging.data(), vertices * sizeof(KVMapObjectVertex));
    m_controlBuffer->Unlock();
    m_controlVertexCount = vertices;
}

void KVVectorMap::RenderControlMesh() {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    RV3Shader* shader = m_shaders[kControlShader];
    RV3ShaderManager* shaders = m_app ? m_app->GetShaderManager() : nullptr;
    if (!m_controlBuffer || m_controlVertexCount < 3 || !device || !shader || !shaders) return;
    const float distance = GetViewDistance();
    float opacity = 1.0f;
    // Opacity falls from 1 at distance 200 to 0 at 150, and the blend factor below stays 0 until
    // the blend passes 0.5. At distance 175 and blend 0.75 the result is 0.5 * 0.5 = 0.25.
    if (distance < kFadeStart) opacity = 1.0f - (kFadeStart - distance) / kFadeLength;
    opacity *= std::max(0.0f, 2.0f * (GetStrategyMapBlend() - 0.5f));

    gfx9::D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    shaders->SetMatrixParam(kWorldMatParam, &identity._11);
    const float alpha[4] = {opacity, opacity, opacity, opacity};
    const float line[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    SetShaderVectorParam("Alpha", alpha, shaders->Params());
    SetShaderVectorParam("LineColour", line, shaders->Params());
    device->SetFVF(kObjectVertexFormat);
    m_controlBuffer->SetStreamSource(0, sizeof(KVMapObjectVertex));
    for (const auto& pass : shader->Passes()) {
        pass->Apply();
        // Integer division drops an incomplete triangle: 50000 vertices, a full staging buffer,
        // draw 16666 triangles and leave two vertices out.
        device->DrawPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, m_controlVertexCount / 3);
        pass->End();
    }
}
