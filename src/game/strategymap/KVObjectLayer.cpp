/*
 * Draws one kind of live map object each frame as textured triangles. Render calls BuildQuads,
 * which resets m_quadCount and runs the adder that fits the object type. The adders write into a
 * staging buffer owned by the map, through AddQuad or, for trade routes, as whole blocks. Render
 * then copies the staging vertices into its own dynamic buffer and draws them in one call.
 * m_quadCount links the steps: it is the write position while building and the draw size
 * afterwards.
 */
#include "game/strategymap/KVObjectLayer.h"

#include <algorithm>
#include <cstring>

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/strategymap/KVMapLayerBuffers.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/xml/RV3Color.h"

namespace {

constexpr const char* kObjectBufferName = "strategy map object layer";
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

constexpr float kCityIconSize = 5.0f;
// Texture rectangles are stored as u1, v1, u2, v2, the order in which AddQuad unpacks them.
constexpr float kCityUVs[4] = {0.563f, 0.313f, 0.625f, 0.375f};
constexpr float kLargeCityUVs[4] = {0.5f, 0.313f, 0.563f, 0.375f};
constexpr float kFlaggedCityUVs[4] = {0.376f, 0.345f, 0.436f, 0.405f};
constexpr uint32_t kLargeCityUnits = 9;
constexpr uint32_t kFlaggedCity = 0x10;

// The game phase from which objective markers show.
constexpr int32_t kObjectivePhase = 3;
constexpr float kObjectiveSizeA = 8.0f;
constexpr float kObjectiveSizeB = 12.0f;
constexpr float kHighlightedObjectiveUVs[4] = {0.314f, 0.409f, 0.373f, 0.499f};
constexpr float kObjectiveUVs[4] = {0.378f, 0.409f, 0.435f, 0.499f};
constexpr float kDistanceScale = 400.0f;

constexpr float kAlertSize = 5.0f;
constexpr uint32_t kAlertGrid = 32;
// A cell is 1/32 wide, or 8/256, so an inset of 1/256 on each side leaves 6/256 and keeps
// filtering from picking up the neighbouring icons.
constexpr float kAlertInset = 1.0f / 256.0f;
// Indexed by alert group. If kAlertGroupCount grows without a new entry here, the extra group gets
// the colour 0, whose alpha is zero too.
constexpr uint32_t kAlertColours[KVStrategyMapView::kAlertGroupCount] = {
    0xFFD2C211u,  // (210, 194, 17)
    0xFFC50201u,  // (197, 2, 1)
    0xFFE74C1Cu,  // (231, 76, 28)
};

// A text attribute that is on only when it reads exactly "true".
void ReadExactBool(const RV3ConfigNode& node, const char* name, bool& value) {
    // A missing attribute leaves the value as it was, so the member's default stands; a present
    // one with other text, such as "TRUE" or "1", turns it off.
    for (const auto& attribute : node.Attributes())
        if (attribute.name == name) {
            value = attribute.value == "true";
            return;
        }
}

}  // namespace

KVObjectLayer::KVObjectLayer(KVVectorMap& map, RV3ConfigNode& node) : KVMapLayer(map, node, kObjects) {
    ReadAttribute(node, "kestrion:objecttype", m_objectType);
    // Thrown before the texture is taken: this class's destructor does not run when its
    // constructor throws, so a reference held by then would never be released.
    if (m_objectType.empty())
        RV3_THROW(RV3Exception, "Error loading vector map object layer. No object type defined.", "KVObjectLayer");
    std::string file;
    ReadAttribute(node, "kestrion:objectfile", file);
    ReadExactBool(node, "kestrion:usecolour", m_useColour);
    ReadExactBool(node, "kestrion:usefog", m_useFog);
    m_objectTexture = kvmaplayer::TakeTexture(file);
}

KVObjectLayer::~KVObjectLayer() {
    ReleaseBuffers();
    kvmaplayer::ReleaseTexture(m_objectTexture);
}

// Clearing the pointer makes a second call do nothing and lets the next Render create a new
// buffer.
bool KVObjectLayer::ReleaseBuffers() {
    if (m_buffer) m_buffer->DecRef();
    m_buffer = nullptr;
    return true;
}

// Up to a distance of 400 the factor stays 1. At 800 it is 2, and an objective marker grows from 8
// by 12 to 16 by 24 map units.
float KVObjectLayer::DistanceFactor() const { return std::max(1.0f, m_map.GetViewDistance() / kDistanceScale); }

bool KVObjectLayer::AddQuad(float a, float b, float sizeA, float sizeB, const float* uvs, uint32_t colour) {
    // The last quad accepted is the one that finds 8332 in place: 49992 is below the limit, and
    // the count ends at 8333 quads or 49998 vertices, within the 50000 of the buffer.
    if (6 * m_quadCount >= kVertexLimit) return false;
    const float a1 = a - 0.5f * sizeA, a2 = a + 0.5f * sizeA;
    const float b1 = b - 0.5f * sizeB, b2 = b + 0.5f * sizeB;
    KVMapObjectVertex* out = m_map.GetObjectStaging() + 6 * m_quadCount;
    const float u1 = uvs[0], v1 = uvs[1], u2 = uvs[2], v2 = uvs[3];
    // The map's b axis goes into the first vertex coordinate and a into the third, with height 0
    // between. A quad at a 10, b 20 with both sizes 5 spans 7.5 to 12.5 along a and 17.5 to 22.5
    // along b. Both triangles share one diagonal and wind the same way, so culling treats them
    // alike.
    out[0] = {b1, 0.0f, a1, colour, u1, v1};
    out[1] = {b1, 0.0f, a2, colour, u2, v1};
    out[2] = {b2, 0.0f, a1, colour, u1, v2};
    out[3] = {b1, 0.0f, a2, colour, u2, v1};
    out[4] = {b2, 0.0f, a2, colour, u2, v2};
    out[5] = {b2, 0.0f, a1, colour, u1, v2};
    ++m_quadCount;
    return true;
}

void KVObjectLayer::AddCities() {
    m_cities.clear();
    m_map.GetSource()->ListCities(m_cities);
    for (const KVCity* city : m_cities) {
        const float* uvs = kCityUVs;
        if (city->GetMaxUnitCount() >= kLargeCityUnits) uvs = kLargeCityUVs;
        // Tested after the size, so a city that is both large and flagged gets the flagged icon.
        if (city->GetFlags() & kFlaggedCity) uvs = kFlaggedCityUVs;
        const RV3Vector at = city->GetPosition();
        // A false result means the staging buffer is full, so the remaining cities are left out
        // for this frame.
        if (!AddQuad(at.x, at.y, kCityIconSize, kCityIconSize, uvs, city->IsHovered() ? kWhite : kBlack)) return;
    }
}

void KVObjectLayer::AddBuildings() {
    m_buildings.clear();
    m_map.GetSource()->ListBuildings(m_buildings);
    for (const KVEntityBuilding* building : m_buildings) {
        const KVEntityBuildingType* type = building->GetBuildingType();
        // The first size alone decides here, while AddProps skips a type only if both sizes are
        // zero.
        if (!type || type->GetSpriteSize()[0] == 0.0f) continue;
        const RV3Vector at = building->GetPosition();
        const auto& size = type->GetSpriteSize();
        const uint32_t colour = ColourToARGB(building->GetMapColourValue(), 0.0f, 0.0f, 1.0f);
        if (!AddQuad(at.x, at.y, size[0], size[1], type->GetSpriteUVs().data(), colour)) return;
    }
}

void KVObjectLayer::AddProps() {
    m_props.clear();
    m_map.GetSource()->ListTerrainProps(m_props);
    for (const KVEntityTerrainProp* prop : m_props) {
        const KVEntityTerrainPropType* type = prop->GetPropType();
        if (!type || (type->GetSpriteSize()[0] == 0.0f && type->GetSpriteSize()[1] == 0.0f)) continue;
        const RV3Vector at = prop->GetPosition();
        const auto& size = type->GetSpriteSize();
        if (!AddQuad(at.x, at.y, size[0], size[1], type->GetSpriteUVs().data(), kBlack)) return;
    }
}

void KVObjectLayer::AddObjectives() {
    // In an earlier phase nothing is added, so BuildQuads reports 0 and Render stops there.
    if (m_map.GetSource()->GetMapGamePhase() < kObjectivePhase) return;
    m_markers.clear();
    m_map.GetSource()->ListObjectiveMarkers(m_markers);
    const KVQuestObjective* highlighted = m_map.GetView() ? m_map.GetView()->GetHighlightedObjective() : nullptr;
    const float f = DistanceFactor();
    const auto& view = m_map.GetViewRect();
    for (const auto& marker : m_markers) {
        const RV3Vector& p = marker.point;
        if (p.x == 0.0f && p.y == 0.0f) continue;
        // The view rectangle is min x, min y, max x, max y. The marker's centre is tested, not its
        // quad, so an icon disappears as soon as its centre leaves the view.
        if (p.x < view[0] || p.x > view[2] || p.y < view[1] || p.y > view[3]) continue;
        // The null test matters when nothing is highlighted: a marker without an objective would
        // otherwise equal the null pointer and be drawn as highlighted.
        const float* uvs = marker.objective && marker.objective == highlighted ? kHighlightedObjectiveUVs : kObjectiveUVs;
        if (!AddQuad(p.x, p.y, kObjectiveSizeA * f, kObjectiveSizeB * f, uvs, kWhite)) return;
    }
}

void KVObjectLayer::AddTradeRoutes(bool lit) {
    m_routes.clear();
    m_map.GetSource()->ListTradeRoutes(m_routes, lit);
    const int32_t player = m_map.GetSource()->GetMapPlayerFaction();
    for (const KVTradeRoute* route : m_routes) {
        // The unlit pass keeps to the player's own routes and leaves out a hovered one; the lit
        // pass takes the source's list without these tests or the view test.
        if (!lit && (!route->BelongsToFaction(player) || route->IsHovered())) continue;
        const std::vector<KVMapObjectVertex>& quads = route->GetStrategyMapQuads();
        const auto& b = route->GetStrategyMapBounds();
        if (quads.size() < 6) continue;
        if (!lit && !m_map.OverlapsView(b[0], b[1], b[2], b[3])) continue;
        // Division drops an incomplete quad at the end: 20 vertices count as 3 quads, and 18 are
        // copied.
        const uint32_t quadCount = static_cast<uint32_t>(quads.size() / 6);
        // A route is added whole or not at all. With 8000 quads in place, one of 334 would need
        // 50004 vertices and is skipped, but the loop goes on because a shorter one may still fit.
        if (6 * (m_quadCount + quadCount) > kBufferVertices) continue;
        std::memcpy(m_map.GetObjectStaging() + 6 * m_quadCount, quads.data(),
                    6 * quadCount * sizeof(KVMapObjectVertex));
        m_quadCount += quadCount;
    }
}

void KVObjectLayer::AddAlerts() {
    const KVStrategyMapView* view = m_map.GetView();
    if (!view) return;
    const float side = kAlertSize * DistanceFactor();
    for (uint32_t group = 0; group < KVStrategyMapView::kAlertGroupCount; ++group) {
        m_alerts.clear();
        view->ListAlerts(group, m_alerts);
        for (const KVStrategyMapView::Alert& alert : m_alerts) {
            if (!alert.object) continue;
            // The remainder keeps the cell inside the 32 by 32 sheet. Cell 70 is column 6, row 2,
            // so u starts at 0.1875 and v at 0.0625 before the inset.
            const uint32_t cell = alert.cell % (kAlertGrid * kAlertGrid);
            const float cellSize = 1.0f / static_cast<float>(kAlertGrid);
            const float u = static_cast<float>(cell % kAlertGrid) * cellSize;
            const float v = static_cast<float>(cell / kAlertGrid) * cellSize;
            const float uvs[4] = {u + kAlertInset, v + kAlertInset, u + cellSize - kAlertInset,
                                  v + cellSize - kAlertInset};
            const RV3Vector at = alert.object->GetPosition();
            // Leaves both loops, so a full buffer drops the later groups as well.
            if (!AddQuad(at.x, at.y, side, side, uvs, kAlertColours[group])) return;
        }
    }
}

uint32_t KVObjectLayer::BuildQuads() {
    m_quadCount = 0;
    if (!m_map.GetSource()) return 0;
    const struct {
        const char* type;
        void (KVObjectLayer::*add)();
    } kinds[] = {
        {"city", &KVObjectLayer::AddCities},         {"building", &KVObjectLayer::AddBuildings},
        {"prop", &KVObjectLayer::AddProps},          {"objectives", &KVObjectLayer::AddObjectives},
        {"alerts", &KVObjectLayer::AddAlerts},
    };
    // The names differ, so at most one adder runs. An unknown type matches none and yields 0
    // quads, which Render treats as nothing to draw.
    for (const auto& kind : kinds)
        if (m_objectType == kind.type) (this->*kind.add)();
    // Trade routes stand outside the table because their adder takes an argument and does not fit
    // its member pointer type.
    if (m_objectType == "traderoute") AddTradeRoutes(false);
    if (m_objectType == "littraderoute") AddTradeRoutes(true);
    return m_quadCount;
}

void KVObjectLayer::Render() {
    if (m_objectType == "control") {
        SetViewParams(GetOpacity());  // the camera's matrix, which the control mesh's shader reads too
        m_map.RenderControlMesh();
        return;
    }
    if (BuildQuads() == 0) return;
    RV3Shader* shader = nullptr;
    // The fog setting counts only while colour is on; without colour the plain shader is used
    // either way.
    if (!m_useColour) shader = m_map.GetShader(KVVectorMap::kPlainSpriteShader);
    else if (m_useFog) shader = m_map.GetShader(KVVectorMap::kObjectShader);
    else shader = m_map.GetShader(KVVectorMap::kColourSpriteShader);
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    RV3ShaderManager* shaders = kvmaplayer::ShadersOf(m_map.GetApp());
    if (!shader || !device || !shaders) return;
    // Created on first need at full size, so it never has to grow for a larger frame.
    if (!m_buffer) {
        if (RV3ResourceManager* resources = RV3ResourceManager::Instance())
            m_buffer = resources->CreateDynamicVBResource(KVVectorMap::kObjectVertexFormat, kBufferVertices, kObjectBufferName);
        if (!m_buffer) return;
    }
    void* data = nullptr;
    // A failure here skips drawing for this frame only: the buffer is kept and the next Render
    // tries again.
    if (!m_buffer->Cache() || !m_buffer->Lock(data) || !data) return;
    std::memcpy(data, m_map.GetObjectStaging(), 6 * m_quadCount * sizeof(KVMapObjectVertex));
    m_buffer->Unlock();

    SetViewParams(GetOpacity());
    kvmaplayer::SetIdentityWorld(*shaders);
    shaders->SetTextureParam(kvmaplayer::kLayerTextureParam, m_objectTexture);
    const bool lit = m_objectType == "littraderoute";
    kvmaplayer::SetVector(*shaders, "LineColour", lit ? std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}
                                                      : std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f});
    device->SetFVF(KVVectorMap::kObjectVertexFormat);
    m_buffer->SetStreamSource(0, sizeof(KVMapObjectVertex));
    // The count is in triangles, two for each quad: 10 quads draw 20 triangles from 60 vertices.
    DrawPasses(*shader, gfx9::D3DPT_TRIANGLELIST, 2 * m_quadCount);
}
