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

float KVWorldPatch::GetDistanceToTradeRoute(uint32_t routeId, const RV3Vector& point) const {
    float result = kNoRouteDistance;
    for (const auto& piece : routePieces) {
        const KVTradeRoute* route = piece->route.Get();
        if (!route || route->GetID() != routeId) continue;
        const RV3PathSegment* path = route->GetPath();
        if (!path)
            RV3_THROW(RV3Exception, std::wstring(L"Cannot calc dist to trade route. Path not foudn."),
                      "KVWorldPatch");
        KVForEachPathSample(piece->start, piece->end, kRouteSampleStep, [&](float d) {
            RV3Vector sample;
            if (path->GetPointAtDistance(d, sample)) result = std::min(result, sample.DistanceSquared(point));
            return true;
        });
    }
    return result;
}
