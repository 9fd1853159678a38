/*
 * Creates path searches, advances them and frees them. RequestPath fills in and lists a search,
 * and each Think call either steps a listed search or, when its reference count has dropped to
 * zero, removes it. Giving up the last reference therefore leaves the record in place until Think
 * next reaches it.
 */
#include "game/nav/KVPathRegionGraph.h"

#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathSearch.h"

KVPathRegionGraph::KVPathRegionGraph(RV3App* app) : m_app(app) {}

// Reference counts are not consulted, so pointers still held elsewhere are invalid afterwards.
KVPathRegionGraph::~KVPathRegionGraph() {
    for (KVPathSearch* search : m_searches) delete search;
}

KVPathSearch* KVPathRegionGraph::RequestPath(const RV3Vector& start, const RV3Vector& goal, bool ship, float radius,
                                             bool tighten, bool buildSegments, bool detourForests,
                                             const std::vector<KVPathRegion*>* regions, const std::string& name) {
    auto* search = new KVPathSearch(this);
    search->serial = ++m_serial;
    search->name = name;
    const auto regionAt = [&](const RV3Vector& point) -> KVPathRegion* {
        // A given list is final: a point outside all its regions yields null, without asking the
        // host.
        if (regions) {
            for (KVPathRegion* region : *regions)
                if (region->Contains(point)) return region;
            return nullptr;
        }
        return m_host ? m_host->FindPathRegionAt(point) : nullptr;
    };
    search->startRegion = regionAt(start);
    search->goalRegion = regionAt(goal);
    search->start = start;
    search->goal = goal;
    search->radius = radius;
    search->tighten = tighten;
    search->buildSegments = buildSegments;
    search->detourForests = detourForests;
    // Runs after regions, points and options are filled in, but before state, mover and zone
    // fields, so it cannot rely on those.
    search->OpenStart();
    search->state = 1;
    search->moverFlags = ship ? KVPathRegion::kMoverShip : KVPathRegion::kMoverLand;
    search->moverClass = ship ? KVPathRegion::kWater : KVPathRegion::kLand;
    const auto restricted = [](const KVPathRegion* region) {
        return region && (region->GetFlags() & KVPathRegion::kRestricted);
    };
    // One restricted end is enough to open restricted regions to the search; a missing region
    // counts as unrestricted.
    search->restrictedAllowed = restricted(search->startRegion) || restricted(search->goalRegion);
    search->startZone = search->startRegion ? search->startRegion->GetZone() : 0;
    search->goalZone = search->goalRegion ? search->goalRegion->GetZone() : 0;
    // Without this reference the next Think would delete the search instead of stepping it.
    search->AddReference();
    m_searches.push_back(search);
    return search;
}

void KVPathRegionGraph::Think(float frameTime) {
    for (auto it = m_searches.begin(); it != m_searches.end();) {
        KVPathSearch* search = *it;
        if (search->references > 0) {
            // Step may append searches; list iterators survive that, and advancing only afterwards
            // lets the loop reach them.
            search->Step(frameTime);
            ++it;
            continue;
        }
        if (debugSearch == search) debugSearch = nullptr;
        it = m_searches.erase(it);
        delete search;
    }
}

KVPathSearch* KVPathRegionGraph::FindSearch(int32_t serial) const {
    for (KVPathSearch* search : m_searches)
        if (search->serial == serial) return search;
    return nullptr;
}

// Takes ownership but sets neither serial nor reference, so the search must already be held when
// Think reaches it.
void KVPathRegionGraph::AddSearch(KVPathSearch* search) { m_searches.push_back(search); }

void KVPathRegionGraph::AbandonSearches() {
    for (KVPathSearch* search : m_searches) search->Abandon();
}
