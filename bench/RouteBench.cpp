// Trade routes over a synthetic session (bench/README.md, "bench_routes").
//
// BM_RouteWalk: one frame's route walk of the game (think, flow and transfer) over 300 active land
// routes about 31 units long between node buildings of the player's cities, a tenth of them drawn
// this frame, every route with as many caravans as its length allows. Reported: the frame's mean.
// BM_RouteWalkN/N: the same walk over N routes laid out at the same density, the land's side
// growing with the root of N (8 patches a side at 300 routes), over the first 600 frames.
// BM_Footprint/N, BM_Mesh/N, BM_Markers/N: the footprint (patches and their pieces, bounds), the
// ribbon (built into the shared buffers of the null device) and the strategy map's markers of one
// route N units long, a serpentine of straight rows joined by half circles; fitted against N.
// BM_MeshFloor/N: the floor of the ribbon, writing as many vertex bytes into the same kind of
// locked chunk with a plain loop.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "game/cities/KVEntityBuildingType.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVFrameStep.h"
#include "game/routes/CaravanType.h"
#include "game/session/SyntheticSession.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

constexpr float kFrameMs = 1000.0f / 60.0f;
constexpr uint32_t kRoutes = 300;
constexpr float kPi = 3.14159265f;

struct NodeType : KVEntityBuildingType {
    NodeType() : KVEntityBuildingType(nullptr, nullptr) { m_tradenode = TradeNode::Land; }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

struct Node : kvworldtest::KindAnswers<PlainBuilding> {
    Node(RV3App* app, const KVEntityBuildingType* type, const RV3Vector& at)
        : KVWorldObject(app), kvworldtest::KindAnswers<PlainBuilding>(app, const_cast<KVEntityBuildingType*>(type)),
          at(at) {
        m_position = at;
        m_entrancePoint = at;
    }
    RV3Vector GetPosition() const override { return at; }
    RV3Vector at;
};

std::unique_ptr<RV3PathSegment> Line(const RV3Vector& a, const RV3Vector& b) {
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(a.x, a.y, b.x, b.y);
    return line;
}

// Rows 80 units long, 0.7 apart, joined by half circles: the path of a long route over the map.
std::unique_ptr<RV3PathSegment> Serpentine(float length) {
    std::unique_ptr<RV3PathSegment> head;
    RV3PathSegment* tail = nullptr;
    const auto append = [&](std::unique_ptr<RV3PathSegment> segment) {
        if (tail)
            tail = tail->AttachNext(std::move(segment));
        else {
            head = std::move(segment);
            tail = head.get();
        }
    };
    for (int row = 0; !head || head->LengthToEnd() < length; ++row) {
        const float y = 4.0f + 0.7f * static_cast<float>(row);
        const bool east = row % 2 == 0;
        append(Line(RV3Vector(east ? 5.0f : 85.0f, y), RV3Vector(east ? 85.0f : 5.0f, y)));
        auto arc = std::make_unique<RV3ArcSegment>();
        arc->SetFromAngles(RV3Vector(east ? 85.0f : 5.0f, y + 0.35f), 0.35f, east ? -0.5f * kPi : 0.5f * kPi,
                           east ? 0.5f * kPi : 1.5f * kPi, false);
        append(std::move(arc));
    }
    head->CutAtDistance(length);
    return head;
}

// The session: a display with shared buffers, the player's cities, routes between their nodes.
struct RouteSession {
    explicit RouteSession(uint32_t patches = 8)
        : session({.patches = patches, .regionsPerPatch = 4, .seaColumns = 1, .cityRows = 1, .factions = 2,
                              .display = true}) {
        RV3ResourceManager* resources = session.app.GetResourceManager();
        resources->CreateSharedVB(8u << 20);
        resources->CreateSharedIB(1u << 20);
        KVTuning& tuning = session.game.EditTuning();
        tuning.msecInDay = 1000.0f;
        tuning.daysInYear = 360.0f;
        tuning.tradeRouteBlockDays = 5.0f;
        tuning.specialBrigadeTypes[KVSession::kBrigadeLandCaravan] = &caravans;
        tuning.specialBrigadeTypes[KVSession::kBrigadeSeaCaravan] = &caravans;
    }
    ~RouteSession() {
        session.game.GetTradeRoutes().Clear();
        session.game.GetBrigades().Clear();
        KVTuning& tuning = session.game.EditTuning();
        tuning.specialBrigadeTypes[KVSession::kBrigadeLandCaravan] = nullptr;
        tuning.specialBrigadeTypes[KVSession::kBrigadeSeaCaravan] = nullptr;
    }
    // A route between two new nodes of two new cities of the player at the path's ends.
    KVTradeRoute& Route(std::unique_ptr<RV3PathSegment> path) {
        RV3Vector from, to;
        path->GetPointAtDistance(0.0f, from);
        path->GetEndPoint(to);
        const auto node = [&](const RV3Vector& at) -> Node& {
            kvsynth::City& city = session.AddPlace(new kvsynth::City(&session.app, at), 0);
            Node& n = session.AddPlace(new Node(&session.app, &nodeType, at), 0);
            KVCmdObject::Ref ref;
            city.GetTrackedSelf(ref);
            n.SetContainerRef(ref);
            return n;
        };
        const uint32_t start = node(from).GetID(), end = node(to).GetID();
        std::list<KVPathSearch*> none;
        auto* route = new KVTradeRoute(&session.app, start, end, none);
        route->SetPath(std::move(path));
        return *route;
    }

    NodeType                  nodeType;
    kvsynth::SyntheticSession session;
    kvroutetest::CaravanType  caravans{&session.app};
};

// Routes of the frame walk in a lattice `columns` wide, 4.5 by 2.8 apart, each of two legs about
// 31 units long, active and with as many caravans as its length allows; frames are stepped with
// a different tenth of them drawn each.
void RunRouteWalk(benchmark::State& state, uint32_t count, uint32_t columns, uint32_t patches) {
    RouteSession s(patches);
    std::vector<KVTradeRoute*> routes;
    for (uint32_t i = 0; i < count; ++i) {
        const float x = 3.0f + 4.5f * static_cast<float>(i % columns), y = 3.0f + 2.8f * static_cast<float>(i / columns);
        std::unique_ptr<RV3PathSegment> path = Line(RV3Vector(x, y), RV3Vector(x + 15.0f, y + 5.0f));
        path->AttachNext(Line(RV3Vector(x + 15.0f, y + 5.0f), RV3Vector(x + 30.0f, y)));
        KVTradeRoute& route = s.Route(std::move(path));
        route.SetState(KVTradeRoute::RouteState::Active);
        while (route.GetCaravans().size() < route.GetMaxCaravans()) route.SpawnCaravan();
        routes.push_back(&route);
    }
    uint64_t frame = 0;
    const KVFrameStep step{.realMs = kFrameMs, .phases = KVFrameStep::kClock | KVFrameStep::kTradeRoutes};
    for (auto _ : state) {
        state.PauseTiming();
        // A tenth drawn, a different tenth each frame, as the camera would move over them.
        for (uint32_t i = 0; i < count; ++i) {
            routes[i]->AgeDrawMark();
            if ((i + frame) % 10 == 0) routes[i]->MarkDrawn(1);
            else routes[i]->DropStaleDrawMark();
        }
        ++frame;
        state.ResumeTiming();
        s.session.game.StepWorld(step);
    }
    uint64_t caravans = 0;
    for (KVTradeRoute* route : routes) caravans += route->GetCaravans().size();
    state.counters["caravans"] = static_cast<double>(caravans);
}

void BM_RouteWalk(benchmark::State& state) { RunRouteWalk(state, kRoutes, 10, 8); }
BENCHMARK(BM_RouteWalk)->Unit(benchmark::kMicrosecond);

// 300 routes 10 a row on 8 patches a side; four times as many 20 a row on a side twice as long.
void BM_RouteWalkN(benchmark::State& state) {
    const auto count = static_cast<uint32_t>(state.range(0));
    const uint32_t scale = count >= 4 * kRoutes ? 2 : 1;
    RunRouteWalk(state, count, 10 * scale, 8 * scale);
    state.SetComplexityN(state.range(0));
}
// A fixed count of frames at both sizes: the caravans' arrivals and spawns change a frame's work
// as the game's days pass, so the two sizes are compared over the same days.
BENCHMARK(BM_RouteWalkN)->Arg(kRoutes)->Arg(4 * kRoutes)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_Footprint(benchmark::State& state) {
    RouteSession s;
    KVTradeRoute& route = s.Route(Serpentine(static_cast<float>(state.range(0))));
    for (auto _ : state) {
        route.BuildPatchFootprint();
        benchmark::DoNotOptimize(route.GetFootprint().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Footprint)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_Mesh(benchmark::State& state) {
    RouteSession s;
    KVTradeRoute& route = s.Route(Serpentine(static_cast<float>(state.range(0))));
    for (auto _ : state) {
        route.FreeRouteMesh();
        route.BuildRouteMesh();
        benchmark::DoNotOptimize(route.GetRouteVertexCount());
    }
    state.counters["vertices"] = route.GetRouteVertexCount();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * route.GetRouteVertexCount() * 28);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Mesh)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_MeshFloor(benchmark::State& state) {
    RouteSession s;
    KVTradeRoute& route = s.Route(Serpentine(static_cast<float>(state.range(0))));
    route.BuildRouteMesh();
    const uint32_t vertices = route.GetRouteVertexCount();
    route.FreeRouteMesh();
    RV3ResourceManager* resources = s.session.app.GetResourceManager();
    for (auto _ : state) {
        RV3SharedVBChunk* chunk = resources->CreateSharedVBChunkBySize(vertices * 28, "floor");
        void* data = nullptr;
        if (chunk->Lock(data) && data) {
            auto* out = static_cast<float*>(data);
            for (uint32_t i = 0; i < vertices * 7; ++i) out[i] = static_cast<float>(i);
            chunk->Unlock();
        }
        chunk->Release();
        chunk->DecRef();
    }
    state.counters["vertices"] = vertices;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * vertices * 28);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MeshFloor)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_Markers(benchmark::State& state) {
    RouteSession s;
    KVTradeRoute& route = s.Route(Serpentine(static_cast<float>(state.range(0))));
    for (auto _ : state) {
        route.FreeMapMarkers();
        route.BuildMapMarkers();
        benchmark::DoNotOptimize(route.GetStrategyMapQuads().size());
    }
    state.counters["markers"] = static_cast<double>(route.GetStrategyMapQuads().size() / 6);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Markers)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
