/*
 * Checks morph mesh types and entities from definition text through the animation clock to the
 * recorded draw calls. Definition text is parsed into a node tree, loaded as a type, and looked up
 * again by its key; an entity made from that type then keeps its own state, time and blend while
 * the type holds the states, maps, indices and caches. Clock tests use types without vertices,
 * since timing needs only durations. Draw tests need geometry and follow a fixed order: cache for
 * a shader, advance the clock, then draw and compare the logged device calls.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "MeshTestSupport.h"
#include "rv3/3d/mesh/RV3EntityMorphMesh.h"
#include "rv3/3d/mesh/RV3EntityMorphMeshType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3SharedIBChunk.h"

namespace {

// Positions and normals blended from two states; texture coordinates shared.
constexpr const char* kMorphShader =
    "<shader><method>"
    "<vertexstream morphstream=\"true\">"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">normal,normal,float3</vertexelement>"
    "</vertexstream><vertexstream>"
    "<vertexelement type=\"stringlist\">texcoord,texcoord,float2</vertexelement>"
    "</vertexstream><pass></pass></method></shader>";

// The shader is registered in the constructor, so any test may ask for Loaded("morph.shd") without
// setting it up.
class MorphMeshTest : public MeshEntityTest {
protected:
    MorphMeshTest() : MeshEntityTest(64 * 1024, 1024) { AddShader("morph.shd", kMorphShader); }

    // Defines the type of one "<entity>" text and answers it.
    RV3EntityMorphMeshType& Define(const std::string& text) {
        // The parsed "<entity>" element becomes a child of this unnamed root, which is why the
        // first child is what gets loaded. The text must hold at least one element.
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        // For definitions that are expected to load. The key is used right after a check that does
        // not stop the test, so tests of refused definitions call LoadEntityType themselves.
        const RV3EntityTypeKey* key = entities.LoadEntityType(root.Children().front().get(), false);
        EXPECT_TRUE(key);
        auto* type = dynamic_cast<RV3EntityMorphMeshType*>(
            entities.FindEntityType(key->className, key->typeName, kRV3ClassMORM));
        EXPECT_TRUE(type);
        return *type;
    }
    // A type of one state per duration, each without vertices.
    RV3EntityMorphMeshType& WithDurations(const std::string& name, const std::vector<std::string>& durations) {
        // Durations are passed as text and pasted in unchanged, so a test decides exactly what the
        // parser reads, as with "0.000000001".
        std::string text = "<entity><class>morphmesh</class><type>" + name + "</type>";
        for (const std::string& duration : durations)
            text += "<morphstate><duration>" + duration + "</duration></morphstate>";
        return Define(text + "</entity>");
    }
    // The flag of tests/data/meshes/morph_flag.xnt.
    RV3EntityMorphMeshType& Flag() { return Define(MeshFixtureText("morph_flag.xnt")); }
    std::unique_ptr<RV3EntityMorphMesh> Make(RV3EntityMorphMeshType& type) {
        auto entity = RV3EntityManager::CreateEntityFromType(&type);
        // Ownership moves from the base pointer to one of the derived class, so tests can call the
        // morph mesh's own methods. The result is null if the created entity is of another class.
        return std::unique_ptr<RV3EntityMorphMesh>(dynamic_cast<RV3EntityMorphMesh*>(entity.release()));
    }
};

using morphmesh_type = MorphMeshTest;
using morphmesh_clock = MorphMeshTest;
using morphmesh_draw = MorphMeshTest;

TEST_F(morphmesh_type, ReadsStatesMapsAndIndicesWhateverTheKeyOrder) {
    RV3EntityMorphMeshType& type = Flag();
    EXPECT_TRUE(type.IsA(kRV3ClassMORM));
    EXPECT_TRUE(type.IsA(kRV3ClassMESH));
    EXPECT_EQ(type.GetVertexCount(), 3);
    EXPECT_EQ(type.GetFaceCount(), 1) << "\"numpolys\" stands in for \"numfaces\"";
    // The length is the sum of the state durations: 1 + 2 + 1.
    EXPECT_EQ(type.GetAnimLength(), 4.0f);
    EXPECT_EQ(type.GetIndices(), (std::vector<uint16_t>{0, 1, 2}));
    // The loop below goes through three states, so a wrong count has to end the test here.
    ASSERT_EQ(type.GetStateCount(), 3u);

    struct MapRow {
        const char* name;
        int32_t     id;
        int32_t     usage;
        float       third;  // the map's third value
    };
    struct StateRow {
        const char*         name;
        float               duration;
        std::vector<MapRow> maps;
    };
    const StateRow states[] = {
        {"wave", 1, {{"position", 1, 0, 0}, {"normal", 4, 3, 1}}},  // the short tangent map is left out
        {"", 2, {{"position", 1, 3, 1}, {"normal", 4, 3, 0}}},
        {"rest", 1, {{"position", 1, 0, 2}, {"normal", 4, 3, 0}}},
    };
    for (uint32_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const RV3MorphState* state = type.GetState(s);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->name, states[s].name);
        EXPECT_EQ(state->duration, states[s].duration);
        ASSERT_EQ(state->maps.size(), states[s].maps.size());
        for (std::size_t m = 0; m < state->maps.size(); ++m) {
            const RV3VertexMap& map = *state->maps[m];
            EXPECT_EQ(map.name, states[s].maps[m].name);
            EXPECT_EQ(map.id, states[s].maps[m].id);
            EXPECT_EQ(map.usage, states[s].maps[m].usage);
            EXPECT_EQ(map.dimensions, 3);
            EXPECT_EQ(map.count, 3);
            // Map data is raw bytes read as floats. With three dimensions, element 2 is the third
            // component of the first vertex, a value that tells the three states' positions apart.
            EXPECT_EQ(reinterpret_cast<const float*>(map.data.get())[2], states[s].maps[m].third);
        }
    }
    // States are numbered from 0, so 3 is the first number past the end and gives null instead of
    // failing.
    EXPECT_FALSE(type.GetState(3));

    ASSERT_EQ(type.GetCommonMaps().size(), 1u);
    const RV3VertexMap& uv = *type.GetCommonMaps()[0];
    EXPECT_EQ(uv.name, "texcoord");
    EXPECT_EQ(uv.id, 6);
    EXPECT_EQ(uv.usage, 5);
    EXPECT_EQ(uv.dimensions, 2);
    // Three vertices of two values make six floats; element 5 is the last one, so this also shows
    // that the map was read to its end.
    EXPECT_EQ(reinterpret_cast<const float*>(uv.data.get())[5], 1.0f);
}

// With two vertices, a two-dimensional map needs four values. The map with only two values covers
// one vertex, so it is dropped and uv1 takes its place under the name "texcoord".
TEST_F(morphmesh_type, SharedMapsAreTheDirectVertexMapsElseTheOlderTextureKey) {
    const std::string uvMap =
        "<vertexmap name=\"uv\" id=\"6\" usage=\"texcoord\" dimensions=\"2\" type=\"float\" numvals=\"4\">"
        "5, 6, 7, 8</vertexmap>";
    const std::string uv1 = "<uv1 type=\"float\" numvals=\"4\">1, 2, 3, 4</uv1>";
    struct Case {
        const char* what;
        std::string keys;
        const char* name;  // of the one shared map, or null for none
    };
    const Case cases[] = {
        {"direct map wins over uv1", uv1 + uvMap, "uv"},
        {"a state's map is not shared", "<morphstate>" + uvMap + "</morphstate>" + uv1, "texcoord"},
        {"a map of another size is not kept", uv1 + "<vertexmap name=\"uv\" id=\"6\" usage=\"texcoord\" "
                                                    "dimensions=\"2\" type=\"float\" numvals=\"2\">1, 2</vertexmap>",
         "texcoord"},
        {"neither", "", nullptr},
    };
    // Gives each case its own type name, so the lookup by name in Define cannot meet the type of
    // an earlier case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RV3EntityMorphMeshType& type = Define("<entity><class>morphmesh</class><type>m" + std::to_string(n++) +
                                              "</type><numvertices>2</numvertices>" + c.keys + "</entity>");
        if (c.name == nullptr) {
            EXPECT_TRUE(type.GetCommonMaps().empty());
            continue;
        }
        ASSERT_EQ(type.GetCommonMaps().size(), 1u);
        EXPECT_EQ(type.GetCommonMaps()[0]->name, c.name);
        EXPECT_EQ(type.GetCommonMaps()[0]->count, 2);
    }
}

TEST_F(morphmesh_type, FindsStatesByNameAndTheRunOfUnnamedStatesAfterThem) {
    RV3EntityMorphMeshType& type = Define(
        "<entity><class>morphmesh</class><type>runner</type>"
        "<morphstate><name>Walk</name></morphstate><morphstate/><morphstate/>"
        "<morphstate><name>run</name></morphstate><morphstate/>"
        "<morphstate><name>stop</name></morphstate></entity>");
    struct Case {
        const char* name;
        int32_t     state;
        int32_t     runEnd;
    };
    // Names match whatever their case, and a run ends at the last unnamed state before the next
    // named one: "walk" is state 0 and states 1 and 2 are unnamed, so its run ends at 2. "stop"
    // has none after it and ends at itself. An empty name finds the first unnamed state, 1, and an
    // unknown name gives -1 from both calls.
    const Case cases[] = {{"walk", 0, 2}, {"RUN", 3, 4}, {"stop", 5, 5}, {"jump", -1, -1}, {"", 1, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(type.FindState(c.name), c.state) << c.name;
        EXPECT_EQ(type.FindStateRunEnd(c.name), c.runEnd) << c.name;
    }
}

TEST_F(morphmesh_type, RefusesIndicesThatReachPastTheVertices) {
    // Two faces need six indices, so three are too few. A 16-bit index reaches 65535, which rules
    // out 70000 vertices.
    const char* cases[] = {
        // An index naming the fourth of three vertices.
        "<numvertices>3</numvertices><numfaces>1</numfaces><indices type=\"short\" numvals=\"3\">0, 1, 3</indices>",
        // Fewer indices than the faces need.
        "<numvertices>3</numvertices><numfaces>2</numfaces><indices type=\"short\" numvals=\"3\">0, 1, 2</indices>",
        // Counts no 16-bit index list can serve.
        "<numvertices>-1</numvertices>",
        "<numvertices>70000</numvertices>",
        "<numfaces>-2</numfaces>",
    };
    int n = 0;
    for (const char* keys : cases) {
        SCOPED_TRACE(keys);
        const std::string text =
            "<entity><class>morphmesh</class><type>bad" + std::to_string(n++) + "</type>" + keys + "</entity>";
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        EXPECT_THROW(entities.LoadEntityType(root.Children().front().get(), false), RV3Exception);
    }
}

// 715827882 faces need 2147483646 indices, just within a signed 32-bit integer; one more face
// would overflow it. At two bytes each that is 4294967292 bytes, so the count passes a range check
// and only a comparison with the three values present can refuse it.
TEST_F(morphmesh_type, AFaceCountBeyondItsIndicesIsRefusedBeforeRoomIsMadeForThem) {
    // The largest face count a definition may name, with three indices behind it: the
    // refusal must come from counting the values, not after setting aside 4 GiB for them.
    const std::string text =
        "<entity><class>morphmesh</class><type>greedy</type><numvertices>3</numvertices>"
        "<numfaces>715827882</numfaces><indices type=\"short\" numvals=\"3\">0, 1, 2</indices></entity>";
    RV3ConfigNode root(&app, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_THROW(entities.LoadEntityType(root.Children().front().get(), false), RV3Exception);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is the peak of the whole process, in kilobytes on Linux, and does not fall again.
    // The difference therefore shows only growth beyond the earlier peak, and the limit is 1 GiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 1024L * 1024L) << "peak resident kilobytes grew";
}

// Think takes milliseconds while durations and state time are in seconds. Time left over when a
// state ends carries into the next: at 1.5 s, state 0 has used 1 s, so state 1 stands at 0.5 s and
// its blend is 0.5 / 2 = 0.25.
TEST_F(morphmesh_clock, PlaysTheStatesInOrderAndWrapsToTheFirst) {
    RV3EntityMorphMeshType& type = WithDurations("cycle", {"1", "2", "1"});
    std::unique_ptr<RV3EntityMorphMesh> mesh = Make(type);
    ASSERT_TRUE(mesh);
    struct Step {
        float    seconds;  // total after the frames so far
        uint32_t state;
        uint32_t next;
        float    time;
        float    blend;
    };
    const Step steps[] = {
        {0.5f, 0, 1, 0.5f, 0.5f}, {1.0f, 0, 1, 1.0f, 1.0f},   // a state is left only once its time is past
        {1.5f, 1, 2, 0.5f, 0.25f}, {2.5f, 1, 2, 1.5f, 0.75f}, {4.0f, 2, 0, 1.0f, 1.0f},
        {4.5f, 0, 1, 0.5f, 0.5f},
    };
    float elapsed = 0.0f;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        // Halves are exact in binary floating point, so the sum meets each step's time exactly and
        // no extra frame slips in.
        while (elapsed < step.seconds) {
            mesh->Think(500.0f);
            elapsed += 0.5f;
        }
        EXPECT_EQ(mesh->GetCurrentState(), step.state);
        EXPECT_EQ(mesh->GetNextState(), step.next);
        EXPECT_FLOAT_EQ(mesh->GetStateTime(), step.time);
        EXPECT_FLOAT_EQ(mesh->GetBlend(), step.blend);
    }

    // One long frame passes several states, and a whole cycle, at once.
    std::unique_ptr<RV3EntityMorphMesh> other = Make(type);
    // 5.5 s less one cycle of 4 s leaves 1.5 s; state 0 takes 1 s of it, which puts the mesh 0.5 s
    // into state 1.
    other->Think(5500.0f);
    EXPECT_EQ(other->GetCurrentState(), 1u);
    EXPECT_FLOAT_EQ(other->GetStateTime(), 0.5f);
    EXPECT_FLOAT_EQ(other->GetBlend(), 0.25f);
}

TEST_F(morphmesh_clock, AStateWithoutDurationHoldsTheAnimation) {
    std::unique_ptr<RV3EntityMorphMesh> mesh = Make(WithDurations("hold", {"1", "0", "1"}));
    // State 0 uses 1 s, and the remaining 0.5 s falls in state 1, whose duration is zero. The mesh
    // stays there with a blend of 0, so no division by the duration may reach the result.
    mesh->Think(1500.0f);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(mesh->GetCurrentState(), 1u);
        EXPECT_EQ(mesh->GetNextState(), 2u);
        EXPECT_EQ(mesh->GetBlend(), 0.0f);
        mesh->Think(10000.0f);
    }
    // The clock keeps running while the state holds: 0.5 s plus two frames of 10 s. The loop
    // checks before each Think, so only this line sees the second frame.
    EXPECT_FLOAT_EQ(mesh->GetStateTime(), 20.5f);
}

TEST_F(morphmesh_clock, AClockFarPastTinyDurationsStillSettles) {
    // Subtracting a nanosecond from a second changes nothing in float arithmetic.
    std::unique_ptr<RV3EntityMorphMesh> mesh = Make(WithDurations("flutter", {"0.000000001", "0.000000002"}));
    // One second spans roughly 333 million cycles of 3 nanoseconds. Stepping through them by
    // subtraction might never end, so returning from this call at all is part of the test.
    mesh->Think(1000.0f);
    // Rounding decides which state the clock lands in, so either is accepted. What must hold is
    // that the time lies within that state's duration and the blend within 0 to 1.
    const uint32_t state = mesh->GetCurrentState();
    ASSERT_LT(state, 2u);
    EXPECT_LE(mesh->GetStateTime(), state == 0 ? 1e-9f : 2e-9f);
    EXPECT_GE(mesh->GetBlend(), 0.0f);
    EXPECT_LE(mesh->GetBlend(), 1.0f);
}

TEST_F(morphmesh_clock, PropertiesFreezeAndChooseTheBlend) {
    RV3EntityMorphMeshType& type = WithDurations("posed", {"1", "2", "1"});
    std::unique_ptr<RV3EntityMorphMesh> mesh = Make(type);
    // Both start at -1, a value none of the reads should give, so a getter that reports success
    // without writing would show.
    int32_t value = -1;
    float number = -1.0f;
    ASSERT_EQ(mesh->GetIntProperty(512, value), 1);
    EXPECT_EQ(value, 1) << "a new mesh animates";

    // Animation is switched off first; otherwise the Think below would move the values set here.
    EXPECT_EQ(mesh->SetIntProperty(512, 0), 1);
    EXPECT_EQ(mesh->SetIntProperty(514, 2), 1);
    EXPECT_EQ(mesh->SetIntProperty(515, 0), 1);
    EXPECT_EQ(mesh->SetFloatProperty(516, 0.3f), 1);
    EXPECT_EQ(mesh->SetFloatProperty(513, 0.7f), 1);
    mesh->Think(5000.0f);  // frozen: nothing moves
    EXPECT_EQ(mesh->GetIntProperty(514, value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(mesh->GetIntProperty(515, value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(mesh->GetFloatProperty(516, number), 1);
    EXPECT_EQ(number, 0.3f);
    EXPECT_EQ(mesh->GetFloatProperty(513, number), 1);
    EXPECT_EQ(number, 0.7f);
    EXPECT_EQ(mesh->GetFloatProperty(517, number), 1);
    EXPECT_EQ(number, 1.0f) << "the current state's duration";
    // Property 517 follows the current state: choosing state 1 changes the answer from 1 to 2
    // without any Think.
    mesh->SetIntProperty(514, 1);
    mesh->GetFloatProperty(517, number);
    EXPECT_EQ(number, 2.0f);

    // Any non-zero value animates again; other ids are not the mesh's.
    EXPECT_EQ(mesh->SetIntProperty(512, 7), 1);
    mesh->GetIntProperty(512, value);
    EXPECT_EQ(value, 1);
    // Each id answers to one value type only, and 0 means not handled: 513 is a float and 514 an
    // integer. 517 can be read as a float but not set.
    EXPECT_EQ(mesh->SetIntProperty(513, 1), 0);
    EXPECT_EQ(mesh->SetFloatProperty(514, 1.0f), 0);
    EXPECT_EQ(mesh->GetFloatProperty(515, number), 0);
    EXPECT_EQ(mesh->GetIntProperty(517, value), 0);
    EXPECT_EQ(mesh->SetFloatProperty(517, 1.0f), 0);
}

TEST_F(morphmesh_clock, AStateBeyondTheLastOnlyAdvancesTheClock) {
    RV3EntityMorphMeshType& type = WithDurations("lost", {"1", "1"});
    std::unique_ptr<RV3EntityMorphMesh> mesh = Make(type);
    // The setter takes a state number without checking it against the two states. Later calls have
    // to cope: Think adds its 3 s without leaving state 5, the duration reads as 0, and binding
    // streams fails.
    mesh->SetIntProperty(514, 5);
    mesh->SetIntProperty(515, 1);
    mesh->Think(3000.0f);
    EXPECT_EQ(mesh->GetCurrentState(), 5u);
    EXPECT_EQ(mesh->GetNextState(), 1u);
    EXPECT_FLOAT_EQ(mesh->GetStateTime(), 3.0f);
    float number = -1.0f;
    EXPECT_EQ(mesh->GetFloatProperty(517, number), 1);
    EXPECT_EQ(number, 0.0f);
    EXPECT_EQ(mesh->BindStreams(&Loaded("morph.shd")), 0);
}

TEST_F(morphmesh_draw, BindsBothStatesAndTheSharedMapsAndDrawsTheFaces) {
    RV3EntityMorphMeshType& type = Flag();
    RV3Shader& shader = Loaded("morph.shd");
    ASSERT_EQ(type.CacheResources(false, &shader), 1);
    EXPECT_TRUE(type.preparedShaders.empty()) << "morph types record no prepared shader";

    // Each state's morph stream holds its positions and normals interleaved.
    const RV3MorphState& rest = *type.GetState(2);
    ASSERT_EQ(rest.caches.size(), 1u);
    // Three vertices of six floats, position then normal. The 2 in each position is this state's
    // third value, and six floats make the 24-byte stride expected below.
    EXPECT_EQ(ChunkValues<float>(rest.caches[0].chunk),
              (std::vector<float>{0, 0, 2, 1, 0, 0, 1, 0, 2, 1, 0, 0, 0, 1, 2, 1, 0, 0}));
    ASSERT_EQ(type.GetCommonCaches().size(), 1u);
    EXPECT_EQ(ChunkValues<float>(type.GetCommonCaches()[0].chunk), (std::vector<float>{0, 0, 1, 0, 0, 1}));

    std::unique_ptr<RV3EntityMorphMesh> mesh = Make(type);
    // State 0 takes 1 s of the 2.5 s, leaving 1.5 s of state 1's 2 s, hence a blend of 0.75.
    mesh->Think(2500.0f);  // state 1, three quarters toward state 2
    const uint64_t mark = Log().Mark();
    ASSERT_EQ(mesh->DrawWithShader(&shader, -1), 1) << Log().TextSince(mark);

    // The shader receives the weights of both states, 1 - 0.75 for the current one and 0.75 for
    // the next; the other two components stay 0.
    const float* tween = shaders.GetParam(7)->Values();
    EXPECT_EQ(std::vector<float>(tween, tween + 4), (std::vector<float>{0.25f, 0.75f, 0, 0}));
    // From (state 1) and To (state 2) feed the morph stream's two numbers, the shared maps the plain stream.
    const auto source = [](uint32_t number, const RV3VertexStreamCache& cache, uint32_t stride) {
        return "SetStreamSource(" + std::to_string(number) + ", vb1, " + std::to_string(cache.chunk->GetOffset()) +
               ", " + std::to_string(stride) + ") = 0";
    };
    const std::string start = std::to_string(type.GetIndexChunk()->GetOffset());
    // The order counts, as whole lists are compared. The morph stream takes numbers 0 and 1, one
    // for each state, which moves the shared stream to 2; its stride of 8 is two floats. The draw
    // covers 3 vertices and 1 triangle, starting at the index chunk's own offset.
    const std::vector<std::string> expected = {
        "SetIndices(ib1) = 0",
        source(0, type.GetState(1)->caches[0], 24),
        source(1, type.GetState(2)->caches[0], 24),
        source(2, type.GetCommonCaches()[0], 8),
        "DrawIndexedPrimitive(TRIANGLELIST, 0, 0, 3, " + start + ", 1) = 0",
    };
    std::vector<std::string> calls;
    // Other device calls are left out so that they can change freely. Matching the prefix "Draw"
    // keeps every kind of draw call, so an unexpected extra one would fail the comparison.
    for (const auto& call : Log().Since(mark))
        if (call.method == "SetIndices" || call.method == "SetStreamSource" || call.method.rfind("Draw", 0) == 0)
            calls.push_back(gfx9::CallLog::Line(call));
    EXPECT_EQ(calls, expected);
}

TEST_F(morphmesh_draw, StatesWithoutVerticesCannotFeedMorphStreams) {
    RV3EntityMorphMeshType& type = WithDurations("empty", {"1", "1"});
    // Failure is reported as 0 and leaves no half-made cache behind on the state. A null shader
    // gives the same answer.
    EXPECT_EQ(type.CacheGeometry(false, &Loaded("morph.shd")), 0);
    EXPECT_TRUE(type.GetState(0)->caches.empty());
    EXPECT_EQ(type.CacheGeometry(false, nullptr), 0);
}

TEST_F(morphmesh_draw, FlushingForgetsTheIndexChunkAndCachingMakesANewOne) {
    RV3EntityMorphMeshType& type = Flag();
    RV3Shader& shader = Loaded("morph.shd");
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    RV3SharedIBChunk* first = type.GetIndexChunk();
    ASSERT_NE(first, nullptr);
    // Taken before the flush, since the type should give up exactly one reference. The chunk is
    // read again afterwards, so the test relies on another holder keeping it alive.
    const int32_t references = first->GetRefCount();

    EXPECT_EQ(type.FlushGeometry(), 1);
    EXPECT_EQ(type.GetIndexChunk(), nullptr);
    EXPECT_EQ(first->GetRefCount(), references - 1);
    EXPECT_TRUE(first->IsCached()) << "the reference goes, the space stays placed";
    for (uint32_t s = 0; s < type.GetStateCount(); ++s) EXPECT_TRUE(type.GetState(s)->caches.empty());
    EXPECT_TRUE(type.GetCommonCaches().empty());

    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    ASSERT_NE(type.GetIndexChunk(), nullptr);
    // Comparing addresses is meaningful because the first chunk still exists, so a new one cannot
    // be placed where it was.
    EXPECT_NE(type.GetIndexChunk(), first);
    EXPECT_EQ(type.GetState(0)->caches.size(), 1u);
}

TEST_F(morphmesh_draw, AFailedIndexLockIsReportedAndFilledNextTime) {
    RV3EntityMorphMeshType& type = Flag();
    RV3Shader& shader = Loaded("morph.shd");
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    // Only the index chunk loses its place, so the next caching has to lock and fill it again.
    type.GetIndexChunk()->Release();  // as a lost device does

    // Makes the next Lock fail. The chunk object then stays with the type but must not count as
    // cached; if it did, the following call would skip it and draws would use unfilled indices.
    gfx9::null::FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    EXPECT_EQ(type.CacheGeometry(false, &shader), 0);
    ASSERT_NE(type.GetIndexChunk(), nullptr);
    EXPECT_FALSE(type.GetIndexChunk()->IsCached());

    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    // Reads the indices back, because a return value of 1 alone would not prove that the chunk was
    // filled.
    EXPECT_EQ(ChunkIndices(type.GetIndexChunk(), 3), (std::vector<uint16_t>{0, 1, 2}));
}

}  // namespace
