// The goal's debug labels: its points of interest with their routes, and the
// map regions it watches, for the world scene's AI layers.
#include <cstdint>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAIRegion.h"
#include "game/ai/KVPOIRoute.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldView.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr uint32_t kRouteLineColour = 0xFFFFFFFFu;
constexpr float    kPOIViewRadius = 2.0f, kRegionViewRadius = 10.0f, kRouteLabelDistance = 1.5f;

// Appends what fits of the labels and segments; the counts and cursors move with them.
struct DebugSink {
    // These refer to the caller's own cursors and counts, so what is appended shows there at once
    // and adds to what they held. The room is a copy and counts down in here.
    KVDebugLabel*&      labels;
    uint32_t&           labelCount;
    KVDebugLineVertex*& lines;
    uint32_t&           segmentCount;
    KVDebugRoom         room;

    // False means that the label room is used up; the callers then stop altogether.
    bool Label(const RV3Vector& at, float height, std::string text) {
        if (room.labels == 0) return false;
        --room.labels;
        KVDebugLabel& label = *labels++;
        label = KVDebugLabel{};
        // Map y first and map x last, as the debug drawing's frame has it.
        label.position = {at.y, height, at.x};
        label.text = std::move(text);
        ++labelCount;
        return true;
    }
    // Writes two vertices per segment, so the line buffer needs twice room.segments entries. Once
    // the room is used up a line is dropped silently and the labels go on.
    void Line(const RV3Vector& from, float fromHeight, const RV3Vector& to, float toHeight) {
        if (room.segments == 0) return;
        --room.segments;
        *lines++ = {from.y, fromHeight, from.x, kRouteLineColour};
        *lines++ = {to.y, toHeight, to.x, kRouteLineColour};
        ++segmentCount;
    }
};

// The view the goal's session is drawn in; null without a session or while nothing draws it.
const KVWorldView* ViewOf(const KVWorldContext* world) {
    return world ? world->Drawing().GetWorldView() : nullptr;
}

}  // namespace

// A point of interest out of view is skipped together with its routes, even where a route would
// cross the view. Each one left gets a label, then one for each route that can be drawn, with its
// lines. Without a view nothing is written.
void KVAIGoal::GetDebugLabels(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                              uint32_t& segmentCount, KVDebugRoom room) {
    const KVWorldContext* world = GetWorld();
    const KVWorldView* view = ViewOf(world);
    if (!view) return;
    const KVWorldGround& ground = world->Ground();
    const auto height = [&](const RV3Vector& at) { return ground.GetTerrainHeight(at.x, at.y); };
    DebugSink sink{labels, labelCount, lines, segmentCount, room};
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        const KVAIPointOfInterest& poi = *it;
        if (!view->IsCircleInView(poi.position, kPOIViewRadius)) continue;
        float h = height(poi.position);
        if (poi.HasObject()) {
            const KVCmdObject::Ref& container = poi.object->GetContainer();
            if (container.IsValid() && container.Get()) {
                // Keeps the labels of objects in one container apart: each object listed before
                // this one adds 0.25 and being inside adds 0.25 more, so the third is raised by
                // 0.75.
                for (const KVCmdObject::Ref& inside : container->GetContents()) {
                    if (inside.Get() == poi.object.Get()) break;
                    h += 0.25f;
                }
                h += 0.25f;
            }
        }
        const int32_t objectId = poi.HasObject() ? static_cast<int32_t>(poi.object->GetID()) : 0;
        if (!sink.Label(poi.position, h + 1.0f, FormatString("POI:%d (%d)", static_cast<int32_t>(poi.id), objectId)))
            return;
        for (const auto& routes : poi.routes)
            for (const auto& [target, route] : routes) {
                if (!route.to.IsValid()) continue;
                // A route marked ready is drawn only if its search succeeded and left segments, as
                // the code below dereferences both the request and its segments. Routes in any
                // state but these three are passed over.
                const bool pathUsable = route.state == KVPOIRoute::kPathReady && route.pathRequest &&
                                        route.pathRequest->Succeeded() && route.pathRequest->segments;
                if (route.state != KVPOIRoute::kStraight && route.state != KVPOIRoute::kRegionRoute && !pathUsable)
                    continue;
                // Set off along the route's first direction, so that the labels of routes leaving
                // one point in different ways do not cover each other.
                const RV3Vector at{poi.position.x + route.startDirection.x * kRouteLabelDistance,
                                   poi.position.y + route.startDirection.y * kRouteLabelDistance};
                const float labelHeight = height(at);
                const int32_t targetId = static_cast<int32_t>(route.to->id);
                std::string text;
                // A region route shows its cost where the other two show their length; a found
                // path adds the serial number of its request.
                if (route.state == KVPOIRoute::kStraight)
                    text = FormatString("RT:%d %.2f (St)", targetId, static_cast<double>(route.length));
                else if (route.state == KVPOIRoute::kRegionRoute)
                    text = FormatString("RT:%d %.2f (Pa)", targetId, static_cast<double>(route.cost));
                else
                    text = FormatString("RT:%d %.2f (Mv %d)", targetId, static_cast<double>(route.length),
                                        route.pathRequest->serial);
                if (!sink.Label(at, labelHeight, std::move(text))) return;
                // Straight and region routes get one short line from the point to the label, while
                // a found path is drawn leg by leg. The 0.1 lifts the lines off the ground.
                if (route.state != KVPOIRoute::kPathReady) {
                    sink.Line(poi.position, h + 0.1f, at, labelHeight + 0.1f);
                    continue;
                }
                for (const RV3PathSegment* leg = route.pathRequest->segments.get(); leg; leg = leg->GetNext())
                    sink.Line(leg->GetStart(), height(leg->GetStart()) + 0.1f, leg->GetEnd(),
                              height(leg->GetEnd()) + 0.1f);
            }
    }
}

// Writes labels only: the line cursor and the segment count are there to fill the sink and stay as
// they were.
void KVAIGoal::GetDebugRegionLabels(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                    uint32_t& segmentCount, KVDebugRoom room) {
    const KVWorldContext* world = GetWorld();
    const KVWorldView* view = ViewOf(world);
    if (!view) return;
    DebugSink sink{labels, labelCount, lines, segmentCount, room};
    for (const auto& [region, record] : m_regions) {
        const RV3Vector& centre = region->GetCentre();
        // Just the centre is tested, with a margin of 10, so a large region can be partly in view
        // and still have no label.
        if (!view->IsCircleInView(centre, kRegionViewRadius)) continue;
        if (!sink.Label(centre, world->Ground().GetTerrainHeight(centre.x, centre.y) + 0.25f,
                        FormatString("R:%d", region->GetId())))
            return;
    }
}
