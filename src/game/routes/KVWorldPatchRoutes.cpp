// What a world patch answers of the trade routes whose stretches cross it: the
// routes the world scene draws and the distance from a point to a route. The
// patch keeps the stretches; reading the routes they belong to is the routes'.
#include <algorithm>

#include "game/routes/KVTradeRoute.h"
#include "game/world/KVPathSamples.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Exception.h"

namespace {

// Path distance between the sample points of a route stretch.
constexpr float kRouteSampleStep = 3.0f;

// The segment the path's own lookup from its head finds for d (the first whose span holds it),
// for distances that only grow: `from` moves on past the segments that end before d, which hold
// no later distance either, so the samples of a stretch walk the path once instead of once each.
const RV3PathSegment* CoveringFrom(const RV3PathSegment*& from, float d) {
    while (from && from->GetStartDistance() + from->GetLength() < d) from = from->GetNext();
    for (const RV3PathSegment* g = from; g; g = g->GetNext())
        if (g->GetStartDistance() <= d && d <= g->GetStartDistance() + g->GetLength()) return g;
    return nullptr;
}

[[noreturn]] void ThrowNoPath() {
    RV3_THROW(RV3Exception, std::wstring(L"Cannot calc dist to trade route. Path not foudn."), "KVWorldPatch");
}

}  // namespace

void KVWorldPatch::CollectRoutes(RouteRef* out, uint32_t* count, uint32_t max) {
    for (const auto& piece : routePieces) {
        KVTradeRoute* route = piece->route.Get();
        if (!route) continue;
        const bool drawnAtDetail1 = route->GetDrawState() == 2 && route->GetDetailLevel() == 1;
        if (drawnAtDetail1 || *count >= max) continue;
        route->BuildRouteMesh();
        route->MarkDrawn(1);
        out[*count] = piece->route;
        ++*count;
    }
}

float KVWorldPatch::GetDistanceToStretch(const KVTradeRoutePiece& piece, const RV3PathSegment& path,
                                         const RV3Vector& point) {
    float result = kNoRouteDistance;
    const RV3PathSegment* cursor = &path;
    KVForEachPathSample(piece.start, piece.end, kRouteSampleStep, [&](float d) {
        if (const RV3PathSegment* covering = CoveringFrom(cursor, d)) {
            RV3Vector sample;
            covering->PointAt(d - covering->GetStartDistance(), sample);
            result = std::min(result, sample.DistanceSquared(point));
        }
        return true;
    });
    return result;
}

float KVWorldPatch::GetDistanceToTradeRoute(uint32_t routeId, const RV3Vector& point) const {
    float result = kNoRouteDistance;
    for (const auto& piece : routePieces) {
        const KVTradeRoute* route = piece->route.Get();
        if (!route || route->GetID() != routeId) continue;
        const RV3PathSegment* path = route->GetPath();
        if (!path) ThrowNoPath();
        result = std::min(result, GetDistanceToStretch(*piece, *path, point));
    }
    return result;
}

float KVTradeRoute::GetDistanceInPatch(const KVWorldPatch& patch, const RV3Vector& point) const {
    float result = KVWorldPatch::kNoRouteDistance;
    for (const KVTradeRoutePiece* piece : m_pieces) {
        if (piece->patch != &patch || piece->route.Get() != this) continue;
        if (!m_path) ThrowNoPath();
        result = std::min(result, KVWorldPatch::GetDistanceToStretch(*piece, *m_path, point));
    }
    return result;
}
