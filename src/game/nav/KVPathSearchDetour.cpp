/*
 * Sends a route that passes through a forest group over a finer mesh laid across that group.
 * PlanDetours cuts the group's portals out of the route and records where it enters and leaves;
 * the mesh methods triangulate the group's corners, force its borders in as edges, drop what lies
 * outside and merge the rest. StartDetourSearch then hands the graph a second KVPathSearch over
 * that mesh, and SpliceDetours puts its portals into the gap. The spliced portals are edges of
 * regions owned by the piece, so the detour pieces must live as long as portals is in use.
 */
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/nav/KVTriangulation.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

// How far the sub-search's ends step off a portal into the mesh.
constexpr float kPortalStep = 0.1f;
// A forced border segment that runs this close (cross product) to a mesh
// vertex beside its start already lies along the mesh.
constexpr float kAlongEdge = 0.1f;
constexpr uint32_t kMaxMergeSteps = 4096;

KVPathRegion* MeshRegionAt(const KVDetourPiece& piece, const RV3Vector& point) {
    for (const auto& region : piece.mesh)
        if (region->Contains(point)) return region.get();
    return nullptr;
}

// The vertex already taken for a point: neighbouring regions' copies of a
// corner can differ in their last bits, and the triangulation joins such
// points into one vertex, so the mesh must take them as one too.
const RV3Vector* TakenVertex(const std::vector<RV3Vector>& vertices, const RV3Vector& point) {
    // The result points into vertices, so two corners taken as one compare equal as pointers, but
    // a later push_back can leave it dangling.
    for (const RV3Vector& v : vertices) {
        const double dx = static_cast<double>(v.x) - point.x, dy = static_cast<double>(v.y) - point.y;
        if (dx * dx + dy * dy < kSameVertexDistanceSq) return &v;
    }
    return nullptr;
}

// Neighbouring regions whose copies of a corner differ in their last bits
// leave a crack between them; a point in it (a mesh triangle's centre often
// falls on a shared edge) belongs to the group all the same.
constexpr float kOnOutline = 1e-3f;

bool InsideGroup(const KVDetourPiece& piece, const RV3Vector& point) {
    for (const KVPathRegion* group : piece.regions)
        if (group->Contains(point)) return true;
    // Reached when no region contains the point; it then accepts one within 0.001 of an outline.
    // For the last edge i + 1 equals the count, so GetPoint has to wrap round to the first corner.
    for (const KVPathRegion* group : piece.regions)
        for (uint32_t i = 0; i < group->GetCount(); ++i)
            if (DistanceToSegment(point, group->GetPoint(i), group->GetPoint(i + 1), nullptr) < kOnOutline) return true;
    return false;
}

void InsertByArea(KVDetourPiece& piece, std::unique_ptr<KVPathRegion> region) {
    // Keeps ascending area, with equal areas in order of arrival: into 3, 5 a new 3 goes between
    // the two. The area must be set before the call. Split and merged regions go to the end later,
    // so the order holds only while the mesh is first built.
    auto at = std::find_if(piece.mesh.begin(), piece.mesh.end(),
                           [&](const std::unique_ptr<KVPathRegion>& r) { return r->GetArea() > region->GetArea(); });
    piece.mesh.insert(at, std::move(region));
}

void EraseFromMesh(KVDetourPiece& piece, const KVPathRegion* region) {
    piece.mesh.remove_if([region](const std::unique_ptr<KVPathRegion>& r) { return r.get() == region; });
}

// The edge of region (other than those touching vertex `from`) that the
// segment a-b crosses farthest from a, or -1.
int32_t FarthestCrossing(const KVPathRegion& region, int32_t from, const RV3Vector& a, const RV3Vector& b) {
    const uint32_t n = region.GetCount();
    int32_t best = -1;
    float bestDistance = -1.0f;
    for (uint32_t k = 0; k < n; ++k) {
        // Both edges at the start vertex touch a and could count as hits. In a triangle with from
        // = 0, edges 0 and 2 are skipped and only the opposite edge 1 is tested.
        if (from >= 0 && (k == static_cast<uint32_t>(from) || (k + 1) % n == static_cast<uint32_t>(from))) continue;
        RV3Vector hit;
        if (!SegmentIntersect(a, b, region.GetPoint(k), region.GetPoint(k + 1), &hit)) continue;
        const float d = a.DistanceSquared(hit);
        // A merged region can be concave and crossed several times; the farthest hit is where the
        // segment finally leaves it towards b.
        if (d > bestDistance) {
            bestDistance = d;
            best = static_cast<int32_t>(k);
        }
    }
    return best;
}

}  // namespace

void KVPathSearch::PlanDetours() {
    // A portal names the region it leads into, so the start region has no portal of its own and
    // needs a separate check.
    if (startRegion && startRegion->NeedsForestDetour(*this)) {
        auto piece = std::make_unique<KVDetourPiece>();
        startRegion->CollectForestGroup(*this, *piece, 0);
        if (piece->regions.size() >= 2) {
            piece->entryPoint = start;
            for (auto it = portals.begin(); it != portals.end();) {
                const bool last = std::next(it) == portals.end();
                // Leading portals inside the group are erased up to the first that leads out of
                // it, which stays in the list as the exit. The last portal also stays when its
                // region does not contain the goal. entryEdge remains null, which tells
                // SpliceDetours to put the detour at the front.
                if (!piece->HasRegion((*it)->region) || (last && !(*it)->region->Contains(goal))) {
                    piece->exitEdge = *it;
                    break;
                }
                it = portals.erase(it);
            }
            piece->exitPoint = piece->exitEdge ? piece->exitEdge->GetMidpoint() : goal;
            detourPieces.push_back(std::move(piece));
        }
    }
    for (std::size_t p = 0; p < portals.size(); ++p) {
        KVPathRegion* region = portals[p]->region;
        if (!region->NeedsForestDetour(*this)) continue;
        auto piece = std::make_unique<KVDetourPiece>();
        region->CollectForestGroup(*this, *piece, 0);
        if (piece->regions.size() < 2) continue;

        std::ptrdiff_t first = 0;  // the first portal removed
        if (startRegion && piece->HasRegion(startRegion)) {
            piece->entryPoint = start;
        } else {
            for (std::size_t k = 0; k < portals.size(); ++k)
                if (piece->HasRegion(portals[k]->region)) {
                    piece->entryEdge = portals[k];
                    first = static_cast<std::ptrdiff_t>(k) + 1;
                    break;
                }
            if (piece->entryEdge) piece->entryPoint = piece->entryEdge->GetMidpoint();
        }
        // Portals into A, F1, F2, F3, B with the F regions in the group give entry portal 1, first
        // = 2 and exitAt = 4, so F2 and F3 go and A, F1, B remain. Portals between them that lead
        // outside the group go too. The exit edge is read before the erase shifts the indices.
        std::ptrdiff_t exitAt = static_cast<std::ptrdiff_t>(portals.size());
        for (std::size_t k = portals.size(); k-- > 0;)
            if (piece->HasRegion(portals[k]->region)) {
                exitAt = static_cast<std::ptrdiff_t>(k) + 1;
                break;
            }
        if (exitAt < static_cast<std::ptrdiff_t>(portals.size())) piece->exitEdge = portals[exitAt];
        piece->exitPoint = piece->exitEdge ? piece->exitEdge->GetMidpoint() : goal;
        if (exitAt > first) portals.erase(portals.begin() + first, portals.begin() + exitAt);
        detourPieces.push_back(std::move(piece));
        // Go on behind this piece.
        p = static_cast<std::size_t>(std::max<std::ptrdiff_t>(first - 1, static_cast<std::ptrdiff_t>(p)));
    }
}

void KVPathSearch::BuildDetourMesh(KVDetourPiece& piece) {
    piece.vertices.clear();
    for (const KVPathRegion* region : piece.regions)
        for (uint32_t i = 0; i < region->GetCount(); ++i) {
            if (region->FanReturns(i, region, &piece)) continue;
            const RV3Vector& point = region->GetPoint(i);
            if (piece.regions.size() >= 2 && TakenVertex(piece.vertices, point)) continue;
            piece.vertices.push_back(point);
        }
    // The triangulation gets a copy, so piece.vertices keeps just the group's corners and an index
    // of realCount or more names some other point.
    std::vector<RV3Vector> positions = piece.vertices;
    TriangulatePoints(positions, piece.edgeList, piece.triangles);
    const int32_t realCount = static_cast<int32_t>(piece.vertices.size());
    const auto isReal = [&](int32_t v) { return v >= 0 && v < realCount; };
    const auto origin = [&](int32_t e) { return piece.edgeList[2 * e]; };
    const auto destination = [&](int32_t e) { return piece.edgeList[2 * e + 1]; };

    const std::size_t triangleCount = piece.triangles.size() / 3;
    std::vector<KVPathRegion*> made(triangleCount, nullptr);
    std::vector<std::unique_ptr<KVPathRegion>> regions;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const int32_t* e = &piece.triangles[3 * t];
        if (!isReal(origin(e[0])) && !isReal(origin(e[1])) && !isReal(origin(e[2]))) continue;
        const int32_t a0 = origin(e[0]), a1 = destination(e[0]);
        const int32_t b0 = origin(e[1]), b1 = destination(e[1]);
        // v1 is the corner shared by edges 0 and 1. With edge 0 = 4-7 and edge 1 = 9-4 this gives
        // 7, 4, 9. Outline edge k then runs along triangle edge k, which the linking by (region,
        // k) below relies on.
        const int32_t v0 = (a0 != b0 && a0 != b1) ? a0 : a1;
        const int32_t v1 = v0 == a0 ? a1 : a0;
        const int32_t v2 = b0 == v1 ? b1 : b0;
        if (v0 == v1 || v1 == v2 || v0 == v2 || v0 < 0 || v1 < 0 || v2 < 0) continue;
        auto region = std::make_unique<KVPathRegion>(graph, static_cast<int32_t>(t));
        region->SetTemporary(true);
        region->SetFlags(KVPathRegion::kLand);
        region->SetOutline({positions[v0], positions[v1], positions[v2]});
        region->SetCentre((positions[v0] + positions[v1] + positions[v2]) / 3.0f);
        region->SetArea(PolyArea(region->GetPoints(), 3));
        for (KVPathRegion* group : piece.regions)
            if ((group->GetFlags() & KVPathRegion::kForest) && group->Contains(region->GetCentre())) {
                region->SetFlags(KVPathRegion::kLand | KVPathRegion::kForest);
                region->SetZone(group->GetZone());
                break;
            }
        made[t] = region.get();
        regions.push_back(std::move(region));
    }

    // Keyed by triangulation edge number: an edge used by two triangles links them both ways,
    // while one used by a single triangle yields no pair. The raw pointers stay good when the
    // regions move into piece.mesh, since only the unique_ptr moves.
    std::map<int32_t, std::vector<std::pair<KVPathRegion*, uint32_t>>> sharing;
    for (std::size_t t = 0; t < triangleCount; ++t)
        if (made[t])
            for (uint32_t k = 0; k < 3; ++k) sharing[piece.triangles[3 * t + k]].emplace_back(made[t], k);
    for (const auto& [number, sides] : sharing)
        for (std::size_t x = 0; x < sides.size(); ++x)
            for (std::size_t y = x + 1; y < sides.size(); ++y) {
                sides[x].first->GetEdge(sides[x].second)->neighbour = sides[y].first;
                sides[y].first->GetEdge(sides[y].second)->neighbour = sides[x].first;
            }
    for (auto& region : regions) InsertByArea(piece, std::move(region));
}

// The triangulation is given only points, so a border segment of the group may cut across its
// triangles. Such a segment is made a mesh edge by merging the regions it runs through into one
// and splitting that along the segment: three triangles in its way are merged in two steps and
// leave two regions.
void KVPathSearch::ConstrainDetourMesh(KVDetourPiece& piece) {
    const auto joined = [&](const RV3Vector& a, const RV3Vector& b) {
        for (const auto& region : piece.mesh) {
            const int32_t i = region->FindVertex(a);
            if (i < 0) continue;
            const uint32_t n = region->GetCount();
            if (region->GetPoint(static_cast<uint32_t>(i) + 1) == b || region->GetPoint(static_cast<uint32_t>(i) + n - 1) == b)
                return true;
        }
        return false;
    };
    for (const KVPathRegion* group : piece.regions)
        for (uint32_t i = 0; i < group->GetCount(); ++i) {
            const KVPathRegion* behind = group->GetEdge(i)->neighbour;
            // An edge between two regions of the group is no border, unless the neighbour has no
            // flags, and need not appear in the mesh.
            if (behind && piece.HasRegion(behind) && behind->GetFlags() != 0) continue;
            // joined compares points with ==, so the copies taken into the mesh are used, not the
            // region's own corners, which may differ in their last bits.
            const RV3Vector* takenA = TakenVertex(piece.vertices, group->GetPoint(i));
            const RV3Vector* takenB = TakenVertex(piece.vertices, group->GetPoint(i + 1));
            if (!takenA || !takenB || takenA == takenB) continue;
            const RV3Vector a = *takenA, b = *takenB;
            if (joined(a, b)) continue;

            KVPathRegion* current = nullptr;
            int32_t crossed = -1;
            bool alongMesh = false;
            for (const auto& region : piece.mesh) {
                const int32_t k = region->FindVertex(a);
                if (k < 0) continue;
                const int32_t edge = FarthestCrossing(*region, k, a, b);
                if (edge < 0) continue;
                const uint32_t n = region->GetCount();
                if (std::fabs(Cross2D(a, b, region->GetPoint(static_cast<uint32_t>(k) + 1))) < kAlongEdge ||
                    std::fabs(Cross2D(a, b, region->GetPoint(static_cast<uint32_t>(k) + n - 1))) < kAlongEdge)
                    alongMesh = true;
                current = region.get();
                crossed = edge;
                break;
            }
            if (!current || alongMesh) continue;
            for (uint32_t step = 0; step < kMaxMergeSteps && current->FindVertex(b) < 0; ++step) {
                KVPathRegion* next = crossed >= 0 ? current->GetEdge(static_cast<uint32_t>(crossed))->neighbour : nullptr;
                if (!next) break;
                current->MergeAcross(static_cast<uint32_t>(crossed), *next);
                EraseFromMesh(piece, next);
                // The merge has changed the outline, so the old edge index is stale and the
                // crossing is looked for afresh.
                crossed = FarthestCrossing(*current, current->FindVertex(a), a, b);
            }
            const int32_t ia = current->FindVertex(a), ib = current->FindVertex(b);
            if (ia < 0 || ib < 0) continue;
            if (auto half = current->SplitAlong(static_cast<uint32_t>(ia), static_cast<uint32_t>(ib)))
                piece.mesh.push_back(std::move(half));
        }
}

void KVPathSearch::DropOutsideTriangles(KVDetourPiece& piece) {
    for (auto it = piece.mesh.begin(); it != piece.mesh.end();) {
        if (InsideGroup(piece, (*it)->GetCentre())) {
            ++it;
            continue;
        }
        (*it)->DetachNeighbours(nullptr);
        // Neighbours hold plain pointers to this region, so the detaching has to come before it is
        // freed.
        it = piece.mesh.erase(it);
    }
}

void KVPathSearch::MergeDetourMesh(KVDetourPiece& piece) {
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = piece.mesh.begin(); it != piece.mesh.end() && !merged; ++it) {
            KVPathRegion& region = **it;
            for (uint32_t i = 0; i < region.GetCount(); ++i) {
                KVPathRegion* neighbour = region.GetEdge(i)->neighbour;
                if (!neighbour || !region.CanMergeAcross(i)) continue;
                region.MergeAcross(i, *neighbour);
                EraseFromMesh(piece, neighbour);
                // The merged region goes to the end, so the restarted scan tries the others first.
                // Each merge removes one region, which bounds the loop.
                piece.mesh.splice(piece.mesh.end(), piece.mesh, it);
                merged = true;
                break;
            }
        }
    }
}

void KVPathSearch::StartDetourSearch(KVDetourPiece& piece) {
    if (piece.subSearch) return;
    RV3Vector goalPoint = piece.exitPoint, startPoint = piece.entryPoint;
    KVPathRegion* goalSide = nullptr;
    KVPathRegion* startSide = nullptr;
    if (piece.exitEdge) {
        goalPoint = piece.exitEdge->GetMidpoint();
        // The exit portal normally belongs to the region beyond the group and the entry portal to
        // one inside it, hence the opposite signs. The step of 0.1 moves the probe off the shared
        // border into the mesh; the midpoint itself stays the end of the sub-search.
        goalSide = MeshRegionAt(piece, goalPoint - Left(piece.exitEdge->direction) * kPortalStep);
    } else {
        goalSide = MeshRegionAt(piece, goalPoint);
    }
    if (piece.entryEdge) {
        startPoint = piece.entryEdge->GetMidpoint();
        startSide = MeshRegionAt(piece, startPoint + Left(piece.entryEdge->direction) * kPortalStep);
    } else {
        startSide = MeshRegionAt(piece, startPoint);
    }
    // subSearch stays null here, which AwaitDetours takes as failure of the whole route.
    if (!goalSide || !startSide || !graph) return;

    auto* sub = new KVPathSearch(graph);
    sub->start = startPoint;
    sub->goal = goalPoint;
    sub->startRegion = startSide;
    sub->goalRegion = goalSide;
    sub->radius = radius;
    sub->startZone = startZone;
    sub->goalZone = goalZone;
    // Only the portals are wanted: tightening and segments are left to the outer search, which
    // works on the spliced list, and with detourForests off a sub-search plans no detours of its
    // own.
    sub->tighten = sub->buildSegments = sub->detourForests = false;
    sub->OpenStart();
    sub->state = 1;
    sub->AddReference();
    piece.subSearch = sub;
    graph->AddSearch(sub);
}

void KVPathSearch::SpliceDetours() {
    for (const auto& piece : detourPieces) {
        if (!piece->subSearch) continue;
        const std::vector<KVPathRegionEdge*> route = piece->subSearch->portals;
        if (!piece->entryEdge) {
            portals.insert(portals.begin(), route.begin(), route.end());
            continue;
        }
        if (route.empty()) continue;
        for (std::size_t k = 0; k < portals.size(); ++k)
            if (portals[k]->region == piece->entryEdge->region) {
                // The detour goes right behind its entry portal: A, F1, B with route m1, m2
                // becomes A, F1, m1, m2, B. Adding the route's size to k then steps over the
                // inserted portals.
                portals.insert(portals.begin() + static_cast<std::ptrdiff_t>(k) + 1, route.begin(), route.end());
                k += route.size();
            }
    }
}
