// What the world patches and the maps know of a route's path: the patches it
// crosses with its stretch in each, and its bounds.
#include <algorithm>
#include <memory>

#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

constexpr float kFootprintStep = 1.0f;
constexpr float kBoundsMargin = 2.0f;
constexpr float kNoBound = 9.0e9f;

}  // namespace

void KVTradeRoute::BuildPatchFootprint() {
    for (KVWorldPatch* patch : m_footprint)
        if (patch) patch->RemoveRoute(this);
    m_footprint.clear();
    m_scanCursor = m_footprint.end();
    if (!m_path) return;
    const KVWorldContext* world = GetWorld();
    const RV3TerrainEngine* terrain = world ? world->Ground().GetTerrain() : nullptr;
    m_bounds = {kNoBound, kNoBound, -kNoBound, -kNoBound};
    KVWorldPatch* current = nullptr;
    uint32_t currentColumn = 0, currentRow = 0;
    float stretchStart = 0.0f;
    const RV3PathSegment* segment = m_path.get();
    const auto close = [&](float end) {
        auto piece = std::make_unique<KVTradeRoutePiece>();
        piece->route = m_selfRef;
        piece->patch = current;
        piece->start = stretchStart;
        piece->end = end;
        piece->segment = const_cast<RV3PathSegment*>(segment);
        current->routePieces.push_back(std::move(piece));
        m_footprint.push_back(current);
    };
    for (float d = 0.0f; m_length > 0.0f && d < m_length; d += kFootprintStep) {
        RV3Vector p;
        if (!m_path->GetPointAtDistance(d, p)) break;
        while (segment->GetNext() && d > segment->GetStartDistance() + segment->GetLength()) segment = segment->GetNext();
        m_bounds[0] = std::min(m_bounds[0], p.x);
        m_bounds[1] = std::min(m_bounds[1], p.y);
        m_bounds[2] = std::max(m_bounds[2], p.x);
        m_bounds[3] = std::max(m_bounds[3], p.y);
        if (!terrain) continue;
        uint32_t column = 0, row = 0;
        terrain->WorldToPatch(p.x, p.y, column, row);
        if (current && column == currentColumn && row == currentRow) continue;
        if (current) close(d);
        stretchStart = d;
        currentColumn = column;
        currentRow = row;
        current = world->Ground().GetWorldPatch(column, row);
    }
    if (current) close(m_length);
    m_bounds[0] -= kBoundsMargin;
    m_bounds[1] -= kBoundsMargin;
    m_bounds[2] += kBoundsMargin;
    m_bounds[3] += kBoundsMargin;
}

void KVTradeRoute::BuildMapMarkers() {}

void KVTradeRoute::FreeMapMarkers() { m_strategyMapQuads.clear(); }
