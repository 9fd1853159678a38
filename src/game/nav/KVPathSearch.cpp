/*
 * Finds a route as a list of portals, the region edges it crosses, and can turn that list into
 * line and arc segments. Step drives a state machine whose states run on from one to the next
 * within a call; only waiting for detour sub-searches hands control back early. The region search
 * fills portals from the node put in by OpenStart, the detour states replace stretches of that
 * list, and the last states tighten and read it. OpenStart must therefore run before the region
 * search, with start, goal and startRegion already set.
 */
#include "game/nav/KVPathSearch.h"

#include <algorithm>

#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3PathSegment.h"

namespace {

// Each node taken counts 2; the search gives up when the count would pass this.
constexpr uint32_t kExpansionBudget = 500;
constexpr int32_t kMaxTightenPasses = 30;
constexpr float kForestFactor = 7.5f;
constexpr float kForeignTerrainFactor = 15.0f;
constexpr float kMinimumStep = 0.5f;

// StartDetourSearch sets state to 1 as a plain number and the class compares it with kFinished
// (16), so a renumbering has to reach both.
enum SearchState : int32_t {
    kCheckEnds = 1,
    kSearchRegions = 2,
    kPrepareDetours = 6,
    kAwaitDetours = 11,
    kSpliceDetours = 12,
    kTightenPortals = 13,
    kBuildChain = 15,
};

}  // namespace

KVDetourPiece::KVDetourPiece() = default;

// ReleaseReference only lowers the count, so no search is deleted here; the piece gives up the one
// reference StartDetourSearch took for it.
KVDetourPiece::~KVDetourPiece() {
    if (subSearch) subSearch->ReleaseReference();
}

bool KVDetourPiece::HasRegion(const KVPathRegion* region) const {
    return std::find(regions.begin(), regions.end(), region) != regions.end();
}

KVPathSearch::KVPathSearch(KVPathRegionGraph* graph) : graph(graph) {}

KVPathSearch::~KVPathSearch() = default;

bool KVPathSearch::BuildPathMesh(float width, const std::vector<KVPathColourKey>& keys) {
    if (!segments) return false;
    if (!pathMesh) pathMesh = std::make_unique<KVPathMesh>(graph ? graph->GetApp() : nullptr);
    pathMesh->Build(segments.get(), 0.0f, width, 2, keys);
    return true;
}

bool KVPathSearch::DrawPathMesh(RV3Shader* shader) {
    if (!pathMesh) return false;
    pathMesh->Draw(shader);
    return true;
}

void KVPathSearch::OpenStart() {
    if (!startRegion) return;
    auto node = std::make_unique<Node>();
    node->point = start;
    node->entry = start;
    node->region = startRegion;
    node->estimate = start.Distance(goal);
    Node& made = *node;
    m_nodes[startRegion] = std::move(node);
    Open(made);
}

bool KVPathSearch::AvoidsForests() const {
    const KVNavigationHost* host = graph ? graph->GetHost() : nullptr;
    return host && host->AvoidsForestPaths();
}

void KVPathSearch::Step(float frameTime) {
    if (state == kFinished) {
        finishedTime += frameTime;
        return;
    }
    runningTime += frameTime;
    const KVNavigationHost* host = graph ? graph->GetHost() : nullptr;
    while (state != kFinished) {
        // A search still in state 0 lands in the default case and fails, so whoever creates one
        // has to set state to 1 before stepping it.
        switch (state) {
            case kCheckEnds:
                if (!startRegion || !goalRegion || !host || host->IsPointBlocked(goal, goalRegion, moverFlags)) {
                    failed = true;
                    state = kFinished;
                } else {
                    state = kSearchRegions;
                }
                break;
            case kSearchRegions:
                SearchRegions();
                if (detourForests) PlanDetours();
                state = detourPieces.empty() ? kTightenPortals : kPrepareDetours;
                break;
            case kPrepareDetours:
                PrepareDetours();
                state = kAwaitDetours;
                break;
            case kAwaitDetours:
                if (!AwaitDetours()) return;
                break;
            case kSpliceDetours:
                SpliceDetours();
                state = kTightenPortals;
                break;
            case kTightenPortals:
                if (tighten)
                    for (int32_t pass = 0; pass < kMaxTightenPasses && Tighten() > 0.0f; ++pass) {
                    }
                state = kBuildChain;
                break;
            case kBuildChain:
                if (buildSegments) {
                    // The result of this test replaces any failure left by SearchRegions. With no
                    // portals, as when both ends share a region, the straight line from start to
                    // goal decides; with portals the chain is built without that test.
                    failed = portals.empty() && host->IsSegmentBlocked(start, goal, startRegion, moverFlags);
                    if (!failed) segments = BuildSegments();
                }
                state = kFinished;
                break;
            default:
                // Only the states above are ever entered.
                failed = true;
                state = kFinished;
                break;
        }
    }
}

void KVPathSearch::PrepareDetours() {
    // The order matters: border segments must be mesh edges before a region's centre can tell
    // inside from outside, and outside regions must be gone before merging could join them to
    // inside ones. A piece that already has a mesh is left as it is.
    for (auto& piece : detourPieces) {
        if (!piece->mesh.empty()) continue;
        BuildDetourMesh(*piece);
        ConstrainDetourMesh(*piece);
        DropOutsideTriangles(*piece);
        MergeDetourMesh(*piece);
    }
}

bool KVPathSearch::AwaitDetours() {
    bool waiting = false;
    for (auto& piece : detourPieces) {
        if (piece->subSearch && piece->subSearch->state == kFinished && !piece->subSearch->failed) continue;
        if (!piece->subSearch) StartDetourSearch(*piece);
        // A null sub-search here means StartDetourSearch found no mesh region at one of the ends
        // or had no graph. One failed piece fails the whole route, and true is returned so that
        // Step sees kFinished and leaves its loop.
        if (!piece->subSearch || (piece->subSearch->state == kFinished && piece->subSearch->failed)) {
            failed = true;
            state = kFinished;
            return true;
        }
        if (piece->subSearch->state != kFinished) waiting = true;
    }
    if (waiting) return false;
    state = kSpliceDetours;
    return true;
}

void KVPathSearch::Open(Node& node) {
    node.closed = false;
    node.place = m_open.emplace(node.Total(), &node);
}

void KVPathSearch::Reopen(Node& node) {
    // The multimap's key cannot change in place, so the node is taken out and put back under its
    // new total. Its place is valid only while it is open, which is why Expand passes over closed
    // regions first.
    m_open.erase(node.place);
    Open(node);
}

void KVPathSearch::SearchRegions() {
    const Node* found = nullptr;
    while (!m_open.empty()) {
        Node& n = *m_open.begin()->second;
        m_open.erase(m_open.begin());
        n.closed = true;
        // With 249 nodes taken the test reads 499 and lets one more through; with 250 it reads 501
        // and the search fails.
        if (m_expansions * 2 + 1 > kExpansionBudget) {
            failed = true;
            break;
        }
        ++m_expansions;
        if (goalRegion && n.region == goalRegion) {
            found = &n;
            break;
        }
        Expand(n);
    }
    ReadBack(found);
    // A search that cannot reach its goal and builds no segments would report
    // success with no route (a detour's sub-search would then cut straight
    // through the forest); with segments the straight-segment test decides.
    if (!found && !buildSegments) failed = true;
    ClearNodes();
}

void KVPathSearch::Expand(Node& n) {
    const KVPathRegion& r = *n.region;
    float factor = 1.0f;
    if (AvoidsForests() && (r.GetFlags() & KVPathRegion::kForest) && r.GetZone() != startZone &&
        r.GetZone() != goalZone)
        factor = kForestFactor;
    // The larger factor wins, they are not multiplied: 4 units cost 30 through an avoided forest
    // (7.5) and 60 over foreign terrain (15), and still 60 when both apply.
    if (r.GetTerrainClass() != moverClass) factor = std::max(factor, kForeignTerrainFactor);

    for (uint32_t i = 0; i < r.GetCount(); ++i) {
        const KVPathRegionEdge& e = *r.GetEdge(i);
        KVPathRegion* m = e.neighbour;
        if (!m || m->IsBlocked()) continue;
        const uint32_t flags = m->GetFlags();
        if (((flags & KVPathRegion::kEndOnly) && m != goalRegion) || (flags & KVPathRegion::kCity) ||
            !(flags & moverClass) || ((flags & KVPathRegion::kRestricted) && !restrictedAllowed))
            continue;
        const auto known = m_nodes.find(m);
        if (known != m_nodes.end() && known->second->closed) continue;

        RV3Vector c;
        const float d = DistanceToSegment(n.entry, e.GetStartPoint(), e.GetEndPoint(), &c);
        if (known != m_nodes.end()) {
            Node& o = *known->second;
            const float cost = n.cost + d * factor;
            const float estimate = m == goalRegion ? e.GetMidpoint().Distance(goal) : o.estimate;
            if (o.Total() > cost + estimate) {
                o.cost = cost;
                o.parent = &n;
                o.entry = c;
                Reopen(o);
            }
            continue;
        }
        auto node = std::make_unique<Node>();
        node->point = m == goalRegion ? goal : m->GetCentre();
        node->entry = c;
        node->region = m;
        node->parent = &n;
        // An entry point already on the next edge, such as a shared corner, gives d = 0; it is
        // charged as 0.5 so that reaching a new region is not free.
        node->cost = n.cost + std::max(d, kMinimumStep) * factor;
        node->estimate = DistanceToSegment(goal, e.GetStartPoint(), e.GetEndPoint(), nullptr);
        Node& made = *node;
        m_nodes[m] = std::move(node);
        Open(made);
    }
}

void KVPathSearch::ReadBack(const Node* found) {
    for (const Node* node = found; node; node = node->parent) {
        KVPathRegionEdge* portal = nullptr;
        if (node->parent)
            portal = node->region->FindEdgeTo(node->parent->region);
        else if (node->region != startRegion)
            portal = node->region->FindExitEdge(start);
        // A link made from one side only has no edge back to name as portal.
        if (!portal) continue;
        // The crossing is stored on the edge, which the search does not own, so it starts at 0.5
        // here instead of at a value left from before.
        portal->crossing = 0.5f;
        portals.insert(portals.begin(), portal);
    }
}

void KVPathSearch::Abandon() {
    ClearNodes();
    m_openOrder.clear();
    portals.clear();
    detourPieces.clear();
    startRegion = goalRegion = nullptr;
    segments.reset();
    pathMesh.reset();
    state = kFinished;
    failed = true;
}

// m_open holds plain pointers to nodes that m_nodes owns, so both are emptied together, and
// ReadBack has to be done with its node before this runs.
void KVPathSearch::ClearNodes() {
    m_open.clear();
    m_nodes.clear();
}

const std::vector<KVPathSearch::Node*>& KVPathSearch::GetOpenOrder() const {
    m_openOrder.clear();
    for (const auto& entry : m_open) m_openOrder.push_back(entry.second);
    return m_openOrder;
}

bool KVPathSearch::IsPortalRegion(const KVPathRegion* region) const {
    for (const KVPathRegionEdge* portal : portals)
        if (portal->region == region) return true;
    return false;
}
