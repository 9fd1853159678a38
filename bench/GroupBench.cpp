// The ground meshes and slot geometry of a group: a dummy-led group of 50
// brigades (5 rows of 10), each formation 40 places, the leader walking a
// bent path and every follower arrived, so each point a follower asks for is
// resolved through the leader's path.
//
// Meshes: every brigade's outline with its place markers, every brigade's
// ribbon with its unit markers, and each row's group outline, into plain
// buffers; beside them memcpy of the same bytes (the physical floor).
// Rates are in millions of vertices a second: vertices per µs.
// Slot geometry: the point of each of the 50 x 40 places in slot kinds 0 and
// 2 through the resolvers, beside the same count of plain
// anchor + f x facing + l x perp(facing) evaluations.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormationMeshes.h"
#include "game/brigades/KVFormations.h"
#include "game/world/CmdObjectTestKinds.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

constexpr uint32_t kRows = 5, kPerRow = 10, kPlaces = 40;

// 40 places in 4 rows of 10, 0.4 apart, in a formation 4 wide and 1.6 deep.
struct BenchFormation : KVEntityFormation {
    explicit BenchFormation(KVEntityFormationType* type) : KVEntityFormation(type) {
        m_width = 4.0f;
        m_length = 1.6f;
        m_rowspace = 0.4f;
        m_colspace = 0.4f;
        for (uint32_t i = 0; i < kPlaces; ++i)
            AddPosition({-1.8f + 0.4f * static_cast<float>(i % 10), -0.2f - 0.4f * static_cast<float>(i / 10)},
                        {0.0f, 1.0f}, i / 10);
    }
    float GetMinWidth() const override { return m_width; }
    float GetHalfWidth() const override { return m_width / 2.0f; }
    void Arrange(float, int32_t) override {}
};

struct GroupBrigade : kvworldtest::TestBrigade {
    GroupBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TestBrigade(app, type, kPlaces) {}
    void Arrive() { m_group.arrived = true; }
    void Walk(std::unique_ptr<RV3PathSegment> path, float along) {
        AddPathSegment(std::move(path));
        SetPathPosition(along);
        m_goal = {60.0f, 40.0f};
        m_goalFacing = {0.0f, 1.0f};
    }
};

class Group {
public:
    Group() {
        RV3ConfigNode root(nullptr, std::string(), 0);
        const std::string text = "<entity><class>formation</class><type>bench</type></entity>";
        root.ParseText(text.c_str(), text.size());
        formationType = std::make_unique<KVEntityFormationType>(nullptr, root.Children().front().get());

        GroupBrigade& leader = world.Add(new GroupBrigade(&host.app, brigadeType.get()), 1);
        leader.SetDummy(true);
        auto first = std::make_unique<RV3LineSegment>();
        first->SetPoints(0.0f, 0.0f, 40.0f, 0.0f);
        auto second = std::make_unique<RV3LineSegment>();
        second->SetPoints(40.0f, 0.0f, 40.0f, 40.0f);
        leader.AddPathSegment(std::move(first));
        leader.Walk(std::move(second), 30.0f);

        for (uint32_t r = 0; r < kRows; ++r) {
            for (uint32_t c = 0; c < kPerRow; ++c) {
                const uint32_t id = 2 + r * kPerRow + c;
                GroupBrigade&  b  = world.Add(new GroupBrigade(&host.app, brigadeType.get()), id);
                b.Arrive();
                const RV3Vector offset(-18.0f + 4.0f * static_cast<float>(c), -2.0f * static_cast<float>(r));
                for (int32_t slot : {0, 1, 2}) {
                    b.GetGroupLinks().SetFormation(slot, std::make_unique<BenchFormation>(formationType.get()));
                    b.GetGroupLinks().SetSlotOffset(slot, offset);
                }
                members.push_back(&b);
                if (c == 0) rowHeads.push_back(&b);
                // A row head links behind the head in front (the leader for the first); the others to the right.
                KVBrigade& before = c != 0   ? *static_cast<KVBrigade*>(members[id - 3])
                                    : r == 0 ? static_cast<KVBrigade&>(leader)
                                             : *rowHeads[r - 1];
                kvworldtest::LinkBrigades(before, c == 0 ? 2 : 3, b);
            }
        }
    }

    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass{}, 1.0f);
    std::unique_ptr<KVEntityFormationType> formationType;
    kvworldtest::TestApp                   host;
    kvworldtest::TestWorld                 world{host.game};
    std::vector<GroupBrigade*>             members;
    std::vector<GroupBrigade*>             rowHeads;
};

Group& TheGroup() {
    static Group group;
    return group;
}

// Buffers large enough for one frame of every mesh of the group.
struct Buffers {
    std::vector<KVMeshVertex> vertices = std::vector<KVMeshVertex>(40000);
    std::vector<uint16_t>     indices  = std::vector<uint16_t>(120000);
    KVMeshVertex*             vertexCursor = nullptr;
    uint16_t*                 indexCursor  = nullptr;
    uint32_t                  vertexRoom = 0, indexRoom = 0;
    void Reset() {
        vertexCursor = vertices.data();
        indexCursor = indices.data();
        vertexRoom = static_cast<uint32_t>(vertices.size());
        indexRoom = static_cast<uint32_t>(indices.size());
    }
    uint32_t Written() const { return static_cast<uint32_t>(vertexCursor - vertices.data()); }
    std::size_t Bytes() const {
        return Written() * sizeof(KVMeshVertex) + static_cast<std::size_t>(indexCursor - indices.data()) * 2;
    }
};

// One mesh of every brigade, the vertex numbers restarting at 0 for each
// brigade as a caller drawing them one by one would.
void Outlines(Group& group, Buffers& b) {
    for (GroupBrigade* m : group.members) {
        benchmark::DoNotOptimize(
            m->BuildFormationOutline(b.vertexCursor, b.vertexRoom, b.indexCursor, 0, b.indexRoom, 0, 0, true, 3));
    }
}
void Ribbons(Group& group, Buffers& b) {
    for (GroupBrigade* m : group.members) {
        benchmark::DoNotOptimize(m->BuildFormationMarker(b.vertexCursor, b.vertexRoom, b.indexCursor, 0, b.indexRoom,
                                                         2, 0, true, 3, 0.0f, 0.0f));
    }
}
void RowFrames(Group& group, Buffers& b) {
    for (GroupBrigade* head : group.rowHeads) {
        benchmark::DoNotOptimize(
            head->BuildGroupOutline(b.vertexCursor, b.vertexRoom, b.indexCursor, 0, b.indexRoom, 2, 0, 3));
    }
}

template <void (*Build)(Group&, Buffers&)>
void BM_Mesh(benchmark::State& state) {
    Group&   group = TheGroup();
    Buffers  b;
    uint32_t vertices = 0;
    for (auto _ : state) {
        b.Reset();
        Build(group, b);
        vertices = b.Written();
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = vertices;
    state.counters["Mvertices"] =
        benchmark::Counter(static_cast<double>(vertices) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.Bytes()));
}

void AllThree(Group& group, Buffers& b) {
    Outlines(group, b);
    Ribbons(group, b);
    RowFrames(group, b);
}

// memcpy of as many bytes as all three meshes write.
void BM_MeshMemcpy(benchmark::State& state) {
    Group&  group = TheGroup();
    Buffers b;
    b.Reset();
    AllThree(group, b);
    const std::size_t       bytes = b.Bytes();
    const uint32_t          vertices = b.Written();
    std::vector<char>       from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["Mvertices"] =
        benchmark::Counter(static_cast<double>(vertices) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_SlotResolvers(benchmark::State& state) {
    Group&        group = TheGroup();
    const int32_t kind  = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        for (GroupBrigade* m : group.members) {
            for (const KVEntityFormation::FormationPos& place : m->GetGroupLinks().GetFormation(kind)->GetPositions())
                benchmark::DoNotOptimize(m->GetFormationPosition(kind, 0, place.offset.y, place.offset.x));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows * kPerRow * kPlaces));
}

// The floor: each place's point from a stored anchor and facing.
void BM_PlainEvaluations(benchmark::State& state) {
    Group& group = TheGroup();
    struct Anchor {
        RV3Vector                             at, facing;
        const KVEntityFormation*              formation;
        RV3Vector                             offset;
    };
    std::vector<Anchor> anchors;
    for (GroupBrigade* m : group.members)
        anchors.push_back({{40.0f, -10.0f}, {0.0f, 1.0f}, m->GetGroupLinks().GetFormation(0),
                           m->GetGroupLinks().GetSlotOffset(0)});
    for (auto _ : state) {
        for (const Anchor& a : anchors) {
            for (const KVEntityFormation::FormationPos& place : a.formation->GetPositions()) {
                const float f = place.offset.y + a.offset.y, l = place.offset.x + a.offset.x;
                benchmark::DoNotOptimize(RV3Vector(a.at.x + f * a.facing.x - l * a.facing.y,
                                                   a.at.y + f * a.facing.y + l * a.facing.x));
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows * kPerRow * kPlaces));
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Mesh, Outlines)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Mesh, Ribbons)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Mesh, RowFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Mesh, AllThree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlotResolvers)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEvaluations)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
