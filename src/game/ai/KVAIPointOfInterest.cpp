/*
 * Ties a goal's point to a command object or a bare position and keeps its place, region, routes
 * and attached records in step. A refresh reads the object's exit point and region and hands them
 * to SetPosition, which drops the routes and tells the goal when the move counts. Changes of the
 * object reference reach the goal too, through ObjectRef. The records belong to userData;
 * moveTracking and targetData are plain pointers into it, set and cleared along with it. Move
 * tracking starts with Reset and is then carried forward by Advance.
 */
#include "game/ai/KVAIPointOfInterest.h"

#include <algorithm>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/nav/KVPathRegion.h"
#include "game/routes/KVRaidNode.h"
#include "game/world/KVEntityCargoPile.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Exception.h"

// The object reference is constructed here, not assigned, so the goal gets no NotePOIObject call
// from it.
KVAIPointOfInterest::KVAIPointOfInterest(KVAIGoal* goal, const KVCmdObject::Ref& object, const RV3Vector& position,
                                         KVPathRegion* region, bool isVolatile)
    : goal(goal), object(*this, object), isVolatile(isVolatile), position(position), region(region) {}

KVAIPointOfInterest::ObjectRef& KVAIPointOfInterest::ObjectRef::operator=(const KVCmdObject::Ref& other) {
    KVCmdObject::Ref::operator=(other);
    if (m_owner.goal) m_owner.goal->NotePOIObject(m_owner);
    return *this;
}

void KVAIPointOfInterest::ObjectRef::Invalidate() {
    KVCmdObject::Ref::Invalidate();
    if (m_owner.goal) m_owner.goal->NotePOIObject(m_owner);
}

// The goal is told first, while the object reference, records and routes are still in place. The
// callback is erased only through a live object, and the two shortcut pointers are nulled before
// the records they point to go.
KVAIPointOfInterest::~KVAIPointOfInterest() {
    if (goal) goal->NotePOIDeleted(this);
    if (HasObject() && objectCallback.IsValid()) object->GetCallbacks().Erase(objectCallback);
    moveTracking = nullptr;
    targetData = nullptr;
    userData.clear();
    routes[0].clear();
    routes[1].clear();
}

namespace {

// The object as the class of the kind, or null. The kind is asked before the cast: a failing cast
// walks the object's whole class tree, and every point's position is refreshed through these once
// a cycle.
template <class Kind>
const Kind* PoiObjectAs(const KVCmdObject& object, int kind) {
    return object.IsKindOf(kind) ? dynamic_cast<const Kind*>(&object) : nullptr;
}

// Most points are brigades': their cast is the object's own answer.
template <>
const KVBrigade* PoiObjectAs<KVBrigade>(const KVCmdObject& object, int) {
    return object.ToBrigade();
}

}  // namespace

RV3Vector KVAIPointOfInterest::ExitPointOf(const KVCmdObject& object) {
    if (const auto* building = PoiObjectAs<KVEntityBuilding>(object, KVWorldObject::kTypeBuilding))
        return building->GetExit();
    RV3Vector out;
    object.GetExit(out);
    return out;
}

// An object of a kind not tested here gives null; after a refresh from one the point has no region
// and SeedRegions throws.
KVPathRegion* KVAIPointOfInterest::RegionOf(const KVCmdObject& object) {
    if (const auto* brigade = PoiObjectAs<KVBrigade>(object, KVWorldObject::kTypeBrigade)) return brigade->GetPathRegion();
    if (const auto* city = PoiObjectAs<KVCity>(object, KVWorldObject::kTypeCity)) return city->GetPathRegion();
    if (const auto* building = PoiObjectAs<KVEntityBuilding>(object, KVWorldObject::kTypeBuilding))
        return building->GetPathRegion();
    if (const auto* pile = PoiObjectAs<KVEntityCargoPile>(object, KVWorldObject::kTypeCargoPile))
        return pile->GetPathRegion();
    if (const auto* node = PoiObjectAs<KVRaidNode>(object, KVWorldObject::kTypeRaidNode)) return node->GetPathRegion();
    return nullptr;
}

// For a live city only the regions across its region's edges are added; an edge without a
// neighbour is skipped.
void KVAIPointOfInterest::SeedRegions(KVAIGoal& owner) const {
    if (!region) RV3_THROW(RV3Exception, "Error seeding region, region is invalid.", "KVAIPointOfInterest");
    if (HasObject() && object->IsKindOf(KVWorldObject::kTypeCity)) {
        for (uint32_t i = 0; i < region->GetCount(); ++i)
            if (KVPathRegion* neighbour = region->GetEdge(i)->neighbour) owner.AddRegion(neighbour);
        return;
    }
    owner.AddRegion(region);
}

void KVAIPointOfInterest::RemoveFromIndex(KVAIGoal& owner) {
    if (!indexed) return;
    owner.GetObjectIndex().erase(indexedId);
    indexed = false;
}

// Validity is tested first because the volatile flag is read through the reference.
void KVAIPointOfInterest::PruneRoutes() {
    for (auto& map : routes)
        std::erase_if(map, [](const auto& entry) { return !entry.second.to.IsValid() || entry.second.to->isVolatile; });
}

// The route is built inside the map, whose nodes do not move, so the pointer survives later
// insertions but not SetPosition's clearing or PruneRoutes.
KVPOIRoute* KVAIPointOfInterest::FindRoute(const Ref& target, bool water) {
    auto& map = routes[water ? 1 : 0];
    auto found = map.find(target.Get());
    if (found == map.end()) found = map.try_emplace(target.Get(), self, target, water).first;
    return &found->second;
}

bool KVAIPointOfInterest::IsWaterBrigade() const {
    const KVBrigade* brigade = GetBrigade();
    return brigade && brigade->IsWaterUnit();
}

KVBrigade* KVAIPointOfInterest::GetBrigade() const {
    return HasObject() ? object->ToBrigade() : nullptr;
}

// The limit is a squared distance: a step of 0.5 gives 0.25 and is ignored, 0.6 gives 0.36 and
// counts. An ignored step leaves the stored position alone, so small steps add up: two of 0.4 in
// one direction reach 0.64 and move the point.
void KVAIPointOfInterest::SetPosition(const RV3Vector& point, KVPathRegion* where) {
    if (where == region && point.DistanceSquared(position) <= kStayDistanceSquared) return;
    routes[0].clear();
    routes[1].clear();
    region = where;
    position = point;
    if (goal) goal->NotePOIChange();
}

void KVAIPointOfInterest::RefreshFromObject() {
    if (HasObject()) SetPosition(ExitPointOf(*object), RegionOf(*object));
}

// SetUserData fills moveTracking as it stores the record. A new record has no path, so Advance
// does nothing until Reset finds one.
KVAIPointOfInterest::MoveTrackingData* KVAIPointOfInterest::GetMoveTracking(bool create) {
    if (moveTracking) return moveTracking;
    if (!create) return nullptr;
    auto data = std::make_unique<MoveTrackingData>(this);
    MoveTrackingData* made = data.get();
    SetUserData(std::move(data));
    return made;
}

void KVAIPointOfInterest::SetUserData(std::unique_ptr<UserDataBase> data) {
    if (!data || userData.count(data->GetTag()))
        RV3_THROW(RV3Exception, "Can't set POI user data. Data of same type already exists.", "KVAIPointOfInterest");
    // Read before the move below, which leaves data empty.
    const uint32_t tag = data->GetTag();
    if (tag == kMoveTrackingTag) moveTracking = dynamic_cast<MoveTrackingData*>(data.get());
    if (tag == kTargetTag) targetData = dynamic_cast<KVAITargetRecord*>(data.get());
    userData.emplace(tag, std::move(data));
}

KVAIPointOfInterest::UserDataBase* KVAIPointOfInterest::GetUserData(uint32_t tag) const {
    const auto found = userData.find(tag);
    return found == userData.end() ? nullptr : found->second.get();
}

void KVAIPointOfInterest::MoveTrackingData::Reset() {
    accumulated = 0.0f;
    direction = RV3Vector();
    pathDistance = 0.0f;
    position = RV3Vector();
    brigade = nullptr;
    path = nullptr;
    if (!poi || !poi->HasObject()) return;
    if ((brigade = poi->GetBrigade())) {
        brigade->GetExit(position);
        if ((path = brigade->GetPathSegment())) {
            // Distance already travelled: length 100 with 30 remaining gives 70; 120 remaining
            // would give -20 and is held at 0.
            pathDistance = std::max(0.0f, path->LengthToEnd() - brigade->GetRemainingPathDistance());
            path->DirectionAtDistance(pathDistance, direction);
        }
        return;
    }
    position = ExitPointOf(*poi->object);
}

// A path is set only together with its brigade, so testing the path covers both. Travel stops at
// the path's end: at 95 of 100, speed 10 and step 1 give 105, cut to 100.
void KVAIPointOfInterest::MoveTrackingData::Advance(float timeStep) {
    if (!path || !poi || !poi->HasObject()) return;
    pathDistance = std::min(path->LengthToEnd(), pathDistance + brigade->GetSpeed() * timeStep);
    path->GetPointAtDistance(pathDistance, position);
    path->DirectionAtDistance(pathDistance, direction);
}
