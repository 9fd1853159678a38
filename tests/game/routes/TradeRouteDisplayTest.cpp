// How a trade route shows its path: the ribbon in the shared buffers (its
// quads, texture columns and caps by the route's kind), the strategy map's
// dashes and dots, and the world patches and bounds of its footprint.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TradeRouteFixture.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVWorldPatch.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

constexpr float kSeventh = 1.0f / 7.0f;
constexpr float kTolerance = 1e-4f;

struct Vertex {
    float x, y, z, u, v, dx, dy;
};

// A chain of lines through the points, in map coordinates.
std::unique_ptr<RV3PathSegment> Lines(std::initializer_list<RV3Vector> points) {
    std::unique_ptr<RV3PathSegment> head;
    RV3PathSegment* tail = nullptr;
    const RV3Vector* previous = nullptr;
    for (const RV3Vector& p : points) {
        if (previous) {
            auto line = std::make_unique<RV3LineSegment>();
            line->SetPoints(previous->x, previous->y, p.x, p.y);
            if (tail)
                tail = tail->AttachNext(std::move(line));
            else {
                head = std::move(line);
                tail = head.get();
            }
        }
        previous = &p;
    }
    return head;
}

// Half circles of that radius, one after the other along the first axis from x0, as long as the length asks.
std::unique_ptr<RV3PathSegment> Winding(float x0, float y, float radius, float length) {
    std::unique_ptr<RV3PathSegment> head;
    RV3PathSegment* tail = nullptr;
    for (float x = x0; !head || head->LengthToEnd() < length; x += 2.0f * radius) {
        auto arc = std::make_unique<RV3ArcSegment>();
        arc->SetFromAngles(RV3Vector(x + radius, y), radius, 3.14159265f, 2.0f * 3.14159265f, false);
        if (tail)
            tail = tail->AttachNext(std::move(arc));
        else {
            head = std::move(arc);
            tail = head.get();
        }
    }
    return head;
}

class TradeRouteDisplay : public kvroutetest::TradeRouteTest {
protected:
    TradeRouteDisplay() : kvroutetest::TradeRouteTest(true) {
        RV3ResourceManager* resources = session.app.GetResourceManager();
        resources->CreateSharedVB(4u << 20);
        resources->CreateSharedIB(1u << 18);
    }
    ~TradeRouteDisplay() override { gfx9::null::ResetSettings(); }

    // A land route whose path is the given one.
    KVTradeRoute& LandPath(std::unique_ptr<RV3PathSegment> path) {
        KVTradeRoute& route = LandRoute(20.0f);
        route.SetPath(std::move(path));
        return route;
    }
    KVTradeRoute& WaterPath(std::unique_ptr<RV3PathSegment> path) {
        KVTradeRoute& route = WaterRoute(20.0f);
        route.SetPath(std::move(path));
        return route;
    }
    int32_t Upgrade(KVTradeRoute& route) {
        kvworldtest::TestCommandType type(KVEntityCommandType::kUpgradeTradeRoute, "routecommand");
        KVEntityCommand command(&type);
        return route.ExecuteCommand(&command);
    }

    // What the ribbon's chunks hold.
    static std::vector<Vertex> Vertices(const KVTradeRoute& route) {
        std::vector<Vertex> out(route.GetRouteVertexCount());
        void* data = nullptr;
        RV3SharedVBChunk* chunk = route.GetRouteStreams().at(0).chunk;
        EXPECT_TRUE(chunk->Lock(data));
        std::memcpy(out.data(), data, out.size() * sizeof(Vertex));
        chunk->Unlock();
        return out;
    }
    static std::vector<uint16_t> Indices(const KVTradeRoute& route) {
        std::vector<uint16_t> out(3 * route.GetRouteTriangleCount());
        void* data = nullptr;
        EXPECT_TRUE(route.GetRouteIndexChunk()->Lock(data));
        std::memcpy(out.data(), data, out.size() * sizeof(uint16_t));
        route.GetRouteIndexChunk()->Unlock();
        return out;
    }
    // The markers' centres along the first axis and whether each is a dash.
    struct Marker {
        float first, second;
        bool dash;
    };
    static std::vector<Marker> Markers(const KVTradeRoute& route) {
        std::vector<Marker> out;
        const auto& q = route.GetStrategyMapQuads();
        for (std::size_t i = 0; i + 6 <= q.size(); i += 6) {
            // A and E are opposite corners; positions are stored as (second, 0, first).
            out.push_back({0.5f * (q[i].z + q[i + 4].z), 0.5f * (q[i].x + q[i + 4].x), q[i].u > 0.81f});
            for (std::size_t k = i; k < i + 6; ++k) EXPECT_EQ(q[k].colour, 0xff000000u);
        }
        return out;
    }
};

TEST_F(TradeRouteDisplay, AStraightPathOfTenIsTwoCapsAndOneQuadInTheColumnOfItsKind) {
    KVTradeRoute& route = LandPath(Lines({{10.0f, 20.0f}, {20.0f, 20.0f}}));
    ASSERT_EQ(route.GetKindIndex(), 0u) << "a route of 10 is of class 0";
    route.BuildRouteMesh();
    ASSERT_TRUE(route.HasRouteMesh());
    EXPECT_EQ(route.GetRouteVertexCount(), 12u);
    EXPECT_EQ(route.GetRouteTriangleCount(), 6u);
    EXPECT_EQ(route.GetRouteStreams().at(0).signature, std::vector<uint32_t>{0x00464661u});
    EXPECT_EQ(Indices(route), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6, 8, 9, 10, 9, 11, 10}));

    const std::vector<Vertex> v = Vertices(route);
    // The ribbon's pairs at distances 1 and 9: left (+ side, the side vector
    // (0, 1) of a path along the first axis) in u 0, right in u 1/7.
    struct Expected {
        std::size_t index;
        float first, second, u, v;
    };
    const Expected ribbon[] = {
        {4, 11.0f, 20.25f, 0.0f, 1.0f / 3.5f},      {5, 11.0f, 19.75f, kSeventh, 1.0f / 3.5f},
        {6, 19.0f, 20.25f, 0.0f, 9.0f / 3.5f},      {7, 19.0f, 19.75f, kSeventh, 9.0f / 3.5f},
        // The start cap from one unit in (va) back to the start (vb): right side first.
        {0, 11.0f, 19.75f, 5 * kSeventh, 0.0f},     {1, 11.0f, 20.25f, 6 * kSeventh, 0.0f},
        {2, 10.0f, 19.75f, 5 * kSeventh, 2 * kSeventh}, {3, 10.0f, 20.25f, 6 * kSeventh, 2 * kSeventh},
        // The end cap from the ribbon's end to the path's end: left side first.
        {8, 19.0f, 20.25f, 5 * kSeventh, 0.0f},     {9, 19.0f, 19.75f, 6 * kSeventh, 0.0f},
        {10, 20.0f, 20.25f, 5 * kSeventh, 2 * kSeventh}, {11, 20.0f, 19.75f, 6 * kSeventh, 2 * kSeventh},
    };
    for (const Expected& e : ribbon) {
        SCOPED_TRACE(e.index);
        EXPECT_NEAR(v[e.index].z, e.first, kTolerance);
        EXPECT_NEAR(v[e.index].x, e.second, kTolerance);
        EXPECT_EQ(v[e.index].y, 0.0f);
        EXPECT_NEAR(v[e.index].u, e.u, kTolerance);
        EXPECT_NEAR(v[e.index].v, e.v, kTolerance);
        EXPECT_NEAR(v[e.index].dx, 1.0f, kTolerance);
        EXPECT_NEAR(v[e.index].dy, 0.0f, kTolerance);
    }

    // A built ribbon is kept: asking again changes nothing.
    const RV3SharedIBChunk* indices = route.GetRouteIndexChunk();
    route.BuildRouteMesh();
    EXPECT_EQ(route.GetRouteIndexChunk(), indices);
}

TEST_F(TradeRouteDisplay, TheKindPicksTheRibbonColumnTheCapCellAndTheMarkerPattern) {
    game.EditTuning().tradeRouteBuildKmPerDay = 1.0e6f;
    dynamic_cast<kvworldtest::TestFaction&>(*game.Factions().GetFaction(0)).SetTotals(10000, 0);
    struct Case {
        const char* name;
        bool water;
        float length;
        int upgrades;
        uint32_t kind;
        std::vector<bool> dashes;  // the first markers
    };
    const Case cases[] = {
        {"class 0", false, 10.0f, 0, 0, {true, true, true}},
        {"class 1", false, 20.0f, 0, 1, {true, false, true, false}},
        {"class 2", false, 40.0f, 0, 2, {true, false, false, true}},
        {"class 3", false, 50.0f, 0, 3, {true, false, false, false, true}},
        {"class 3 upgraded once", false, 50.0f, 1, 2, {true, false, false, true}},
        {"class 3 upgraded to the top", false, 50.0f, 3, 0, {true, true, true, true}},
        {"water, whatever its length", true, 50.0f, 0, 4, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = c.water ? Lines({{Shore() + 3.0f, 10.0f}, {Shore() + 3.0f, 10.0f + c.length}})
                            : Lines({{5.0f, 30.0f}, {5.0f + c.length, 30.0f}});
        KVTradeRoute& route = c.water ? WaterPath(std::move(path)) : LandPath(std::move(path));
        route.BuildRouteMesh();
        for (int i = 0; i < c.upgrades; ++i) Upgrade(route);
        ASSERT_EQ(route.GetKindIndex(), c.kind);
        EXPECT_EQ(route.HasRouteMesh(), c.upgrades == 0) << "a level change lets the ribbon go";
        route.BuildRouteMesh();
        ASSERT_TRUE(route.HasRouteMesh());
        const std::vector<Vertex> v = Vertices(route);
        const float column = static_cast<float>(c.kind) * kSeventh;
        EXPECT_NEAR(v[4].u, column, kTolerance);
        EXPECT_NEAR(v[5].u, column + kSeventh, kTolerance);
        const float ua = (5.0f + static_cast<float>(c.kind % 2)) * kSeventh;
        const float va = static_cast<float>(c.kind / 2) * 2.0f * kSeventh;
        EXPECT_NEAR(v[0].u, ua, kTolerance);
        EXPECT_NEAR(v[0].v, va, kTolerance);
        EXPECT_NEAR(v[3].u, ua + kSeventh, kTolerance);
        EXPECT_NEAR(v[3].v, va + 2.0f * kSeventh, kTolerance);

        const std::vector<Marker> markers = Markers(route);
        ASSERT_GE(markers.size(), c.dashes.size());
        for (std::size_t i = 0; i < c.dashes.size(); ++i) EXPECT_EQ(markers[i].dash, c.dashes[i]) << i;
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteDisplay, MarkersStartOneUnitInAndLeaveGapsOfPointEight) {
    struct Case {
        float length;
        std::vector<float> centres;
    };
    const Case cases[] = {
        {3.0f, {}},
        {5.0f, {1.0f}},
        {6.0f, {1.0f, 3.4f}},
        {10.0f, {1.0f, 3.4f, 5.8f}},  // the next, 8.2, passes 10 - 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // A path of two lines: the markers follow it across the corner.
        KVTradeRoute& route = LandPath(Lines({{10.0f, 20.0f}, {12.0f, 20.0f}, {10.0f + c.length, 20.0f}}));
        const std::vector<Marker> markers = Markers(route);
        ASSERT_EQ(markers.size(), c.centres.size());
        for (std::size_t i = 0; i < markers.size(); ++i) {
            EXPECT_NEAR(markers[i].first, 10.0f + c.centres[i], kTolerance);
            EXPECT_NEAR(markers[i].second, 20.0f, kTolerance);
            EXPECT_TRUE(markers[i].dash);
        }
        const auto& q = route.GetStrategyMapQuads();
        if (!q.empty()) {
            // A dash: 1.6 along the path, 0.8 across, its cell from (0.817, 0.255) to (0.871, 0.308).
            EXPECT_NEAR(std::fabs(q[0].z - q[4].z), 1.6f, kTolerance);
            EXPECT_NEAR(std::fabs(q[0].x - q[4].x), 0.8f, kTolerance);
            EXPECT_FLOAT_EQ(q[0].u, 0.817f);
            EXPECT_FLOAT_EQ(q[0].v, 0.255f);
            EXPECT_FLOAT_EQ(q[4].u, 0.871f);
            EXPECT_FLOAT_EQ(q[4].v, 0.308f);
        }
        // Built markers are kept; freed ones come back the same.
        const std::size_t size = q.size();
        route.BuildMapMarkers();
        EXPECT_EQ(route.GetStrategyMapQuads().size(), size);
        route.FreeMapMarkers();
        EXPECT_TRUE(route.GetStrategyMapQuads().empty());
        route.BuildMapMarkers();
        EXPECT_EQ(route.GetStrategyMapQuads().size(), size);
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteDisplay, ALastSegmentUnderOneUnitGetsNoPairAndTheEndCapStartsWhereItBegins) {
    KVTradeRoute& route = LandPath(Lines({{10.0f, 20.0f}, {20.0f, 20.0f}, {20.5f, 20.0f}}));
    route.BuildRouteMesh();
    ASSERT_EQ(route.GetRouteVertexCount(), 12u);
    const std::vector<Vertex> v = Vertices(route);
    EXPECT_NEAR(v[6].z, 20.0f, kTolerance) << "the ribbon ends at the first segment's end";
    EXPECT_NEAR(v[8].z, 20.0f, kTolerance) << "the end cap starts at the last segment's start";
    EXPECT_NEAR(v[10].z, 21.0f, kTolerance);
}

TEST_F(TradeRouteDisplay, TheFootprintSamplesEachUnitListsEveryReentryAndBoundsTheSamples) {
    // Along the first axis from the origin: the end at 10.5 is not sampled.
    KVTradeRoute& straight = LandPath(Lines({{0.0f, 0.0f}, {10.5f, 0.0f}}));
    EXPECT_EQ(straight.GetPathBounds(), (std::array<float, 4>{-2.0f, -2.0f, 12.0f, 2.0f}));

    // Out of the first patch (11.52 a side) into the second and back.
    KVTradeRoute& back = LandPath(Lines({{5.0f, 5.0f}, {16.0f, 5.0f}, {5.0f, 5.0f}}));
    std::list<KVWorldPatch*>& footprint = back.GetFootprint();
    ASSERT_EQ(footprint.size(), 3u);
    KVWorldPatch* first = footprint.front();
    EXPECT_NE(*std::next(footprint.begin()), first);
    EXPECT_EQ(footprint.back(), first);
    std::vector<std::pair<float, float>> stretches;
    for (const auto& piece : first->routePieces)
        if (piece->route.Get() == &back) stretches.emplace_back(piece->start, piece->end);
    EXPECT_EQ(stretches, (std::vector<std::pair<float, float>>{{0.0f, 7.0f}, {16.0f, 22.0f}}));

    // The route's own answer for a patch is the patch's answer for it: the nearest sample of
    // both stretches, whichever leg is nearer, and nothing from patches it does not cross.
    KVWorldPatch* second = *std::next(footprint.begin());
    for (const RV3Vector& point : {RV3Vector(6.0f, 9.0f), RV3Vector(1.0f, 5.0f), RV3Vector(14.0f, 6.0f)}) {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        EXPECT_EQ(back.GetDistanceInPatch(*first, point), first->GetDistanceToTradeRoute(back.GetID(), point));
        EXPECT_EQ(back.GetDistanceInPatch(*second, point), second->GetDistanceToTradeRoute(back.GetID(), point));
    }
    EXPECT_FLOAT_EQ(back.GetDistanceInPatch(*first, RV3Vector(6.0f, 9.0f)), 17.0f) << "the sample at (5, 5)";
    EXPECT_EQ(straight.GetDistanceInPatch(*second, RV3Vector()), KVWorldPatch::kNoRouteDistance);

    // Detaching takes the pieces away.
    back.MarkForDeletion();
    for (const auto& piece : first->routePieces) EXPECT_NE(piece->route.Get(), &back);
    EXPECT_EQ(back.GetDistanceInPatch(*first, RV3Vector(6.0f, 5.0f)), KVWorldPatch::kNoRouteDistance);
}

TEST_F(TradeRouteDisplay, AFailedLockLeavesNoRibbonAndTheNextCollectionBuildsIt) {
    KVTradeRoute& route = LandPath(Lines({{10.0f, 20.0f}, {20.0f, 20.0f}}));
    KVWorldPatch* patch = route.GetFootprint().front();
    KVWorldPatch::RouteRef refs[4];
    const auto collect = [&] {
        uint32_t count = 0;
        route.AgeDrawMark();
        patch->CollectRoutes(refs, &count, 4);
        return count;
    };
    // The vertex buffer's lock raises when the device refuses it, the index
    // buffer's answers false: the route comes out of either with no ribbon.
    for (const bool vertices : {true, false}) {
        SCOPED_TRACE(vertices ? "vertex lock" : "index lock");
        route.FreeRouteMesh();
        RV3SharedVBChunk* held = nullptr;
        void* data = nullptr;
        if (!vertices) {
            // Held locked, the vertex buffer takes the route's lock without asking the device again.
            held = session.app.GetResourceManager()->CreateSharedVBChunkBySize(28, "held");
            ASSERT_TRUE(held->Lock(data));
        }
        gfx9::null::FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
        EXPECT_EQ(collect(), 1u);
        EXPECT_FALSE(route.HasRouteMesh());
        EXPECT_TRUE(route.GetRouteStreams().empty()) << "no chunk is left to pass as valid";
        EXPECT_EQ(route.GetRouteIndexChunk(), nullptr);
        EXPECT_EQ(route.GetRouteVertexCount(), 0u);
        if (held) {
            held->Unlock();
            held->Release();
            held->DecRef();
        }
        collect();
        ASSERT_TRUE(route.HasRouteMesh());
        EXPECT_EQ(route.GetRouteVertexCount(), 12u);
        EXPECT_NEAR(Vertices(route)[4].z, 11.0f, kTolerance);
        EXPECT_EQ(Indices(route).at(17), 10u);
    }

    // A chunk the shared buffer lost is built again on the next collection.
    route.GetRouteStreams().at(0).chunk->Evict();
    collect();
    ASSERT_TRUE(route.HasRouteMesh());
    EXPECT_TRUE(route.GetRouteStreams().at(0).chunk->IsCached());
}

TEST_F(TradeRouteDisplay, TheRenderCacheGoesOnlyWhenTheRouteIsNotMarkedDrawn) {
    KVTradeRoute& route = LandPath(Lines({{10.0f, 20.0f}, {20.0f, 20.0f}}));
    route.BuildRouteMesh();
    route.MarkDrawn(1);
    route.ReleaseRenderCache();
    EXPECT_TRUE(route.HasRouteMesh()) << "drawn this frame";
    route.AgeDrawMark();
    route.ReleaseRenderCache();
    EXPECT_TRUE(route.HasRouteMesh()) << "drawn the frame before";
    route.DropStaleDrawMark();
    EXPECT_FALSE(route.HasRouteMesh()) << "out of view";
    EXPECT_EQ(route.GetRouteVertexCount(), 0u);
}

// The ribbon's triangles are quads, each across two pairs (a, a + 1) and (a + 2, a + 3): the
// start cap's from vertex 0, then one joining each pair to the next from the pair after the cap's,
// then the end cap's past the last pair.
void ExpectQuadsAlongTheRibbon(const std::vector<uint16_t>& indices, uint32_t vertices) {
    ASSERT_EQ(indices.size() % 6, 0u);
    ASSERT_GE(indices.size(), 18u);
    uint32_t before = 0;
    for (std::size_t k = 0; k < indices.size(); k += 6) {
        const uint32_t a = indices[k];
        const std::vector<uint32_t> quad(indices.begin() + static_cast<std::ptrdiff_t>(k),
                                         indices.begin() + static_cast<std::ptrdiff_t>(k) + 6);
        ASSERT_EQ(quad, (std::vector<uint32_t>{a, a + 1, a + 2, a + 1, a + 3, a + 2})) << "quad " << k / 6;
        const bool cap = k == 0 || k + 6 == indices.size(), afterCap = k == 6;
        if (k > 0) ASSERT_EQ(a, before + (cap || afterCap ? 4u : 2u)) << "quad " << k / 6;
        before = a;
    }
    EXPECT_EQ(before + 4, vertices);
}

TEST_F(TradeRouteDisplay, ALongWindingRouteTakesALongerCurveStepSoItsRibbonFits) {
    // Half circles of radius 0.4: at an eighth of each, 5,000 units would take over 70,000 vertices.
    KVTradeRoute& route = LandPath(Winding(5.0f, 20.0f, 0.4f, 5000.0f));
    route.BuildRouteMesh();
    ASSERT_TRUE(route.HasRouteMesh());
    EXPECT_LE(route.GetRouteVertexCount(), 65536u);
    EXPECT_GT(route.GetRouteVertexCount(), 40000u) << "the curves are still sampled finely";
    const std::vector<uint16_t> indices = Indices(route);
    uint32_t highest = 0;
    for (uint16_t i : indices) highest = std::max<uint32_t>(highest, i);
    EXPECT_EQ(highest + 1, route.GetRouteVertexCount()) << "every vertex is reached, none past the end";
    ExpectQuadsAlongTheRibbon(indices, route.GetRouteVertexCount());
    // The ribbon runs from one end of the path to the other.
    const std::vector<Vertex> v = Vertices(route);
    RV3Vector end;
    route.GetPath()->GetEndPoint(end);
    EXPECT_NEAR(v.back().z, end.x, 1.5f);
    EXPECT_NEAR(v.back().x, end.y, 1.5f);

    // A short winding route keeps each curve's own step: eight pairs a half
    // circle, fewer on the first and last, which the caps shorten.
    KVTradeRoute& shorter = LandPath(Winding(5.0f, 40.0f, 0.4f, 20.0f));
    shorter.BuildRouteMesh();
    const uint32_t arcs = static_cast<uint32_t>(std::ceil(20.0f / (3.14159265f * 0.4f)));
    EXPECT_GE(shorter.GetRouteVertexCount(), 2u * 8u * (arcs - 2));
    EXPECT_LE(shorter.GetRouteVertexCount(), 8u + 2u * (8u * arcs + 1u));
    ExpectQuadsAlongTheRibbon(Indices(shorter), shorter.GetRouteVertexCount());
}

// The ribbon follows its path's curves as the segments themselves give them: every pair
// between the caps straddles the path's point at its distance (the texture's v times 3.5),
// half a unit across, in the path's direction there. A table of arcs turning either way,
// measured with the y axis flipped or not, made from their centre or their angles, first on
// the path (its first samples come after the start cap) and between lines.
std::unique_ptr<RV3PathSegment> Chain(std::vector<std::unique_ptr<RV3PathSegment>> segments) {
    std::unique_ptr<RV3PathSegment> head;
    RV3PathSegment* tail = nullptr;
    for (auto& segment : segments) {
        if (tail)
            tail = tail->AttachNext(std::move(segment));
        else {
            head = std::move(segment);
            tail = head.get();
        }
    }
    return head;
}

std::unique_ptr<RV3PathSegment> Straight(RV3Vector from, RV3Vector to) {
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(from.x, from.y, to.x, to.y);
    return line;
}

std::unique_ptr<RV3PathSegment> ArcFromCentre(RV3Vector centre, RV3Vector from, RV3Vector to, bool inverted) {
    auto arc = std::make_unique<RV3ArcSegment>();
    arc->SetFromCentre(centre, std::sqrt((from.x - centre.x) * (from.x - centre.x) + (from.y - centre.y) * (from.y - centre.y)),
                       from, to, inverted);
    return arc;
}

std::unique_ptr<RV3PathSegment> ArcFromAngles(RV3Vector centre, float radius, float from, float to, bool inverted) {
    auto arc = std::make_unique<RV3ArcSegment>();
    arc->SetFromAngles(centre, radius, from, to, inverted);
    return arc;
}

TEST_F(TradeRouteDisplay, TheRibbonFollowsItsCurvesWhicheverWayTheyTurn) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        const char* name;
        std::unique_ptr<RV3PathSegment> (*path)();
    };
    const Case cases[] = {
        {"anticlockwise between lines",
         [] {
             std::vector<std::unique_ptr<RV3PathSegment>> s;
             s.push_back(Straight({10, 20}, {20, 20}));
             s.push_back(ArcFromCentre({20, 23}, {20, 20}, {20, 26}, false));
             s.push_back(Straight({20, 26}, {10, 26}));
             return Chain(std::move(s));
         }},
        {"clockwise between lines",
         [] {
             std::vector<std::unique_ptr<RV3PathSegment>> s;
             s.push_back(Straight({10, 20}, {20, 20}));
             s.push_back(ArcFromCentre({20, 17}, {20, 20}, {20, 14}, false));
             s.push_back(Straight({20, 14}, {10, 14}));
             return Chain(std::move(s));
         }},
        {"flipped y between lines",
         [] {
             std::vector<std::unique_ptr<RV3PathSegment>> s;
             s.push_back(Straight({10, 20}, {20, 20}));
             s.push_back(ArcFromCentre({20, 23}, {20, 20}, {20, 26}, true));
             s.push_back(Straight({20, 26}, {10, 26}));
             return Chain(std::move(s));
         }},
        {"from angles, first on the path",
         [] {
             std::vector<std::unique_ptr<RV3PathSegment>> s;
             s.push_back(ArcFromAngles({20, 20}, 4.0f, -0.5f * kPi, 0.5f * kPi, false));
             s.push_back(ArcFromAngles({20, 20}, 4.0f, 0.5f * kPi, 1.25f * kPi, false));
             return Chain(std::move(s));
         }},
        {"from angles with y flipped",
         [] {
             std::vector<std::unique_ptr<RV3PathSegment>> s;
             s.push_back(ArcFromAngles({20, 20}, 4.0f, 0.0f, kPi, true));
             s.push_back(ArcFromAngles({20, 20}, 4.0f, kPi, 1.5f * kPi, true));
             return Chain(std::move(s));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVTradeRoute& route = LandPath(c.path());
        route.BuildRouteMesh();
        ASSERT_TRUE(route.HasRouteMesh());
        const std::vector<Vertex> v = Vertices(route);
        ASSERT_GT(v.size(), 24u) << "the curves are sampled";
        const RV3PathSegment& path = *route.GetPath();
        for (std::size_t i = 4; i + 5 < v.size(); i += 2) {
            SCOPED_TRACE(i);
            const float d = v[i].v * 3.5f;
            RV3Vector p, direction;
            ASSERT_TRUE(path.GetPointAtDistance(d, p));
            ASSERT_TRUE(path.DirectionAtDistance(d, direction));
            // Positions are stored as (second, 0, first).
            EXPECT_NEAR(0.5f * (v[i].z + v[i + 1].z), p.x, 2e-3f);
            EXPECT_NEAR(0.5f * (v[i].x + v[i + 1].x), p.y, 2e-3f);
            EXPECT_NEAR(std::hypot(v[i].z - v[i + 1].z, v[i].x - v[i + 1].x), 0.5f, 1e-3f);
            EXPECT_NEAR(v[i].dx, direction.x, 2e-3f);
            EXPECT_NEAR(v[i].dy, direction.y, 2e-3f);
            EXPECT_EQ(v[i + 1].dx, v[i].dx);
            // The left vertex (u of the kind's first column) lies to the left of the way.
            const float side = direction.x * (v[i].x - v[i + 1].x) - direction.y * (v[i].z - v[i + 1].z);
            EXPECT_GT(side, 0.0f);
        }
    }
}

}  // namespace
