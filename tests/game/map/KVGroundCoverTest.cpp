/*
 * Follows ground cover from its text table to the instances laid on terrain: entries read or
 * refused, fading by distance, patch meshes built and cached on disk, and the values computed per
 * terrain cell. Text goes through ReadCoverTypes into KVGroundCover objects, without an
 * application where parsing is enough and through a CoverRun where meshes are built from the small
 * ones it defines. The mesh fixture owns such a run, empties the cache folder first and captures
 * the debug output, whose lines tell a generated mesh from one read back. The terrain tests need
 * no table and fill a patch by hand.
 */
#include "game/map/KVGroundCover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/map/KVGroundCoverPatch.h"
#include "platform/DebugOutput.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"

namespace groundcovertest {

using CoverTypes = std::vector<std::unique_ptr<KVGroundCover>>;

std::string CoverFixtureText() {
    std::ifstream file(std::string(KESTRION_TEST_DATA_DIR) + "/groundcover/groundcover.xnt", std::ios::binary);
    EXPECT_TRUE(file);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every "gcpatch" of the text's root, as the game reads the table.
CoverTypes ReadCoverTypes(RV3App* app, const std::string& text) {
    // The nodes live until this function returns, while the tests go on using the types, so a type
    // has to take over what it needs when it is constructed.
    RV3ConfigNode root(nullptr, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    RV3ConfigNode& table = *root.Children().front();
    CoverTypes types;
    // FindChild moves on from the last match and CurrentChild is the one found, so the types keep
    // the order of the text and types[0] is the first entry.
    table.Rewind();
    while (table.FindChild("gcpatch")) types.push_back(std::make_unique<KVGroundCover>(app, *table.CurrentChild()));
    return types;
}

// One "gcpatch" of its own, or the error it raises.
std::string CoverRefusal(const std::string& entry) {
    // An accepted entry gives an empty string, so a test can compare both outcomes in the same
    // way.
    try {
        ReadCoverTypes(nullptr, "<groundcover>" + entry + "</groundcover>");
    } catch (const RV3Exception& error) {
        return error.what();
    }
    return {};
}

// Wraps plain numbers as a vertex stream. The count is in vertices: nine values of three
// dimensions make 3. The number of values has to be a multiple of the dimensions, since the copy
// takes them all while the division rounds down.
std::unique_ptr<RV3VertexMap> CoverMap(const char* name, int32_t id, int32_t usage, int32_t dimensions,
                                       const std::vector<float>& values) {
    auto map = std::make_unique<RV3VertexMap>(name, id, usage, dimensions,
                                              static_cast<int32_t>(values.size()) / dimensions);
    std::copy(values.begin(), values.end(), map->FloatData());
    return map;
}

// An object mesh made in code: positions (x, y, z each) and triangles; texture coordinates (u, v) = (x, z).
void DefineCoverMesh(RV3EntityManager& entities, const std::string& name, const std::vector<float>& positions,
                     const std::vector<uint16_t>& triangles) {
    ASSERT_TRUE(entities.DefineEntityType("objectmesh", name));
    auto& type = *dynamic_cast<RV3EntityObjectMeshType*>(entities.FindEntityType("objectmesh", name, kRV3ClassOBJM));
    type.vertexCount = static_cast<int32_t>(positions.size() / 3);
    type.faceCount = static_cast<int32_t>(triangles.size() / 3);
    type.indices = std::make_unique<uint16_t[]>(triangles.size());
    std::copy(triangles.begin(), triangles.end(), type.indices.get());
    std::vector<float> uv;
    for (std::size_t v = 0; v < positions.size(); v += 3) uv.insert(uv.end(), {positions[v], positions[v + 2]});
    type.vertexMaps.push_back(CoverMap("position", 1, 3, 3, positions));
    type.vertexMaps.push_back(CoverMap("texcoord", 6, 5, 2, uv));
}

// One run of the program as ground cover sees it: an application whose user folder is named after
// the test, the engine's entity classes and the test meshes.
struct CoverRun {
    // The strings are filled before the file manager gets its pointer to them, and the classes are
    // registered before the meshes, which are types of one of them. Two runs in one test get the
    // same names and so the same user folder. A run has to be made while a test is running,
    // because the test info is null otherwise.
    CoverRun() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        app.GetStrings().company = L"Kestrion Tests";
        app.GetStrings().product = ToWide(std::string(test->test_suite_name()) + "." + test->name());
        app.AdoptFileManager(std::make_unique<RV3FileManager>(&app.GetStrings()));
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
        app.SetEntityManager(&entities);
        // Small enough to count by hand: a blade is 3 vertices and 1 triangle, a tuft 4 vertices
        // and 2 triangles.
        DefineCoverMesh(entities, "blade", {-0.02f, 0, 0, 0.02f, 0, 0, 0, 0.2f, 0}, {0, 1, 2});
        DefineCoverMesh(entities, "tuft", {-0.05f, 0, -0.05f, 0.05f, 0, -0.05f, -0.05f, 0.1f, 0.05f, 0.05f, 0.1f, 0.05f},
                        {0, 1, 2, 2, 1, 3});
    }
    ~CoverRun() { types.clear(); }
    // Replaces the types read before, so references into an earlier result of the same run are
    // dead after a second call.
    CoverTypes& Read(const std::string& text) { return types = ReadCoverTypes(&app, text); }
    RV3EntityObjectMeshType& Mesh(const KVGroundCover& type, std::size_t index) {
        RV3EntityObjectMeshType* mesh = type.GetMeshCache().at(index)->GetMeshType();
        EXPECT_TRUE(mesh);
        return *mesh;
    }

    RV3App           app;
    RV3EntityManager entities;
    CoverTypes       types;  // before the entity manager goes, which owns their meshes
};

// The lines that announce generated meshes.
std::vector<std::string> GenerationLines() {
    std::vector<std::string> lines;
    for (const std::string& line : plat::CapturedDebugOutput())
        if (line.rfind("Groundcover ", 0) == 0) lines.push_back(line);
    return lines;
}

class mapobj_groundcoverMesh : public testing::Test {
protected:
    // run is a member and complete before this body, so its folder can be asked for. The folder is
    // removed because files from an earlier execution of the same test would be read back and no
    // generation would be seen.
    mapobj_groundcoverMesh() {
        std::filesystem::remove_all(KVGroundCover::CacheFolder(&run.app));
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    ~mapobj_groundcoverMesh() override { plat::CaptureDebugOutput(false); }

    CoverRun run;
};

}  // namespace groundcovertest

using namespace groundcovertest;

// The name names the type's cached meshes in the user's folder: nothing in it may lead elsewhere.
TEST(mapobj_groundcover, NamesThatCouldLeaveTheCacheFolderAreRefused) {
    for (const char* name : {"grass", "crops.dense", "ferns_2"})
        EXPECT_EQ(CoverRefusal("<gcpatch name=\"" + std::string(name) + "\"/>"), "") << name;
    // A single dot is accepted, as in crops.dense above, but two in a row are refused even inside
    // a word. The message repeats the name as written.
    for (const char* name : {"", "../grass", "a/b", "a\\b", "c:grass", "x..y", ".."})
        EXPECT_EQ(CoverRefusal("<gcpatch name=\"" + std::string(name) + "\"/>"),
                  std::string("Invalid ground cover name: ") + name)
            << name;
}

TEST(mapobj_groundcover, ReadsEveryKeyOfTheFixture) {
    const CoverTypes types = ReadCoverTypes(nullptr, CoverFixtureText());
    ASSERT_EQ(types.size(), 2u);
    const KVGroundCover& grass = *types[0];
    EXPECT_EQ(grass.GetName(), "grass");
    EXPECT_FLOAT_EQ(grass.GetColour().green, 0xcc / 255.0f);
    EXPECT_TRUE(grass.CastsShadows());
    EXPECT_EQ(grass.GetColourTextureName(), "grass.dds");
    EXPECT_EQ(grass.GetBumpTextureName(), "grassbump.dds");
    EXPECT_EQ(grass.GetShaderStyle(), KVGroundCover::kCrops) << "the style is lower-cased first";
    // Variants for the sizes 1, 2, 4 and 8 in that order: two meshes of one cell and one of each
    // larger size.
    EXPECT_EQ(grass.GetPatchVariants(), (std::array<int32_t, 4>{2, 1, 1, 1}));
    // The far fade is the largest out end (the second clump keeps the default 10), the near one
    // the smallest in start (the second clump's default 0).
    EXPECT_FLOAT_EQ(grass.GetFadeFar(), 30.0f);
    EXPECT_FLOAT_EQ(grass.GetFadeNear(), 0.0f);

    ASSERT_EQ(grass.GetClumps().size(), 2u);
    const KVGroundCoverClump& first = *grass.GetClumps()[0];
    EXPECT_FLOAT_EQ(first.radius, 1.2f);
    EXPECT_FLOAT_EQ(first.spacing, 0.3f);
    EXPECT_FLOAT_EQ(first.jitter, 0.1f);
    EXPECT_EQ(first.seed, 7);
    EXPECT_EQ(first.uvScale, (std::array<float, 2>{0.5f, 0.5f}));
    EXPECT_EQ(first.uvOffset, (std::array<float, 2>{0.5f, 0.0f}));
    ASSERT_EQ(first.objects.size(), 2u);
    const KVGroundCoverObject& blade = first.objects[0];
    const KVGroundCoverObject& tuft = first.objects[1];
    EXPECT_EQ(blade.mesh.className, "objectmesh");
    EXPECT_EQ(blade.mesh.typeName, "blade");
    // The thresholds are running totals over the sum of 4: 3 / 4, then (3 + 1) / 4.
    EXPECT_FLOAT_EQ(blade.weight, 0.75f) << "weights 3 and 1 become the thresholds 0.75 and 1";
    EXPECT_FLOAT_EQ(tuft.weight, 1.0f);
    EXPECT_EQ((std::array<float, 2>{blade.minScale, blade.maxScale}), (std::array<float, 2>{0.5f, 1.5f}));
    EXPECT_TRUE(blade.randomTint && blade.marked) << "both flags default to true";
    EXPECT_FALSE(tuft.randomTint || tuft.marked);

    const KVGroundCoverClump& second = *grass.GetClumps()[1];
    EXPECT_EQ(second.position, (std::array<float, 2>{0.5f, -0.5f}));
    EXPECT_FLOAT_EQ(second.spacing, 0.1f) << "a spacing below 0.1 is raised to it";
    EXPECT_EQ(second.fadeRange, (std::array<float, 4>{0.0f, 0.01f, 8.0f, 10.0f}));

    const KVGroundCover& bare = *types[1];
    EXPECT_TRUE(bare.GetClumps().empty());
    EXPECT_EQ(bare.GetShaderStyle(), KVGroundCover::kBasic);
    // No clump changes the starting values, near 40 and far 0, so for a type with nothing to draw
    // the far end lies before the near one.
    EXPECT_FLOAT_EQ(bare.GetFadeNear(), 40.0f);
    EXPECT_FLOAT_EQ(bare.GetFadeFar(), 0.0f);
}

TEST(mapobj_groundcover, ObjectsWithoutWeightShareTheRangeAndBadEntriesAreRefused) {
    // A weight of 0 counts like a missing one, and a total of 0 can't be divided by, so the three
    // objects get equal steps of a third.
    const CoverTypes types = ReadCoverTypes(
        nullptr, "<g><gcpatch name=\"even\"><clump><obj>a</obj><obj>b</obj><obj>c, 0</obj></clump></gcpatch></g>");
    const auto& objects = types[0]->GetClumps()[0]->objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_FLOAT_EQ(objects[0].weight, 1.0f / 3);
    EXPECT_FLOAT_EQ(objects[1].weight, 2.0f / 3);
    EXPECT_FLOAT_EQ(objects[2].weight, 1.0f);

    EXPECT_EQ(CoverRefusal("<gcpatch name=\"g\"><shaderstyle>Shiny</shaderstyle></gcpatch>"),
              "Unrecognized groundcover shader style (shiny) in g.");
    EXPECT_EQ(CoverRefusal("<gcpatch name=\"g\"><shaderstyle>TREES</shaderstyle></gcpatch>"), "");
    EXPECT_EQ(CoverRefusal("<gcpatch name=\"g\"><clump><obj type=\"stringlist\">, 1</obj></clump></gcpatch>"),
              "Ground cover object name must not be empty.");
    // Instances name a cached mesh by one byte: a cache of more than 256 could never be placed.
    EXPECT_EQ(CoverRefusal("<gcpatch name=\"g\"><numpatches type=\"stringlist\">100, 100, 50, 6</numpatches></gcpatch>"),
              "");
    // 100 + 100 + 50 + 7 is 257, one more than a byte can tell apart; the entry above ends exactly
    // at the limit.
    EXPECT_EQ(CoverRefusal("<gcpatch name=\"g\"><numpatches type=\"stringlist\">100, 100, 50, 7</numpatches></gcpatch>"),
              "Ground cover g asks for 257 patch meshes; at most 256 can be placed.");
}

TEST(mapobj_groundcover, FadeFactorFollowsTheBandsAndIsZeroAtBothEnds) {
    const CoverTypes types = ReadCoverTypes(nullptr, CoverFixtureText());
    const KVGroundCover& grass = *types[0];  // clump 0 fades over 2, 4, 20, 30
    // Halfway through a band the factor is 0.5: 3 lies midway between 2 and 4, 25 between 20 and
    // 30, and for clump 1 the distance 9 between 8 and 10. Clumps 2 and -1 don't exist and give 0
    // instead of an access outside the list.
    const struct {
        int32_t clump;
        float   distance;
        float   fade;
    } cases[] = {
        {0, 1.9f, 0.0f}, {0, 2.0f, 0.0f}, {0, 3.0f, 0.5f}, {0, 4.0f, 1.0f},  {0, 20.0f, 1.0f},
        {0, 25.0f, 0.5f}, {0, 30.0f, 0.0f}, {0, 31.0f, 0.0f}, {1, 9.0f, 0.5f}, {2, 5.0f, 0.0f},
        {-1, 5.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(grass.GetFadeFactor(c.clump, c.distance), c.fade) << c.clump << " at " << c.distance;
}

TEST(mapobj_groundcover, TypesWhoseFarFadeCannotBeSeenAreDisabled) {
    // 30 + 11.52 + 2 + bias below 8 cannot be seen.
    for (const auto& [bias, enabled] : {std::pair{0.0f, true}, std::pair{-35.0f, true}, std::pair{-35.6f, false}}) {
        CoverTypes types = ReadCoverTypes(nullptr, CoverFixtureText());
        // Without bias the sum is 43.52: at -35 it becomes 8.52 and the type stays enabled, at
        // -35.6 it is 7.92 and falls below 8. The types are read anew for each bias so that no
        // earlier result carries over.
        types[0]->PrepareGraphics(nullptr, bias);
        EXPECT_EQ(types[0]->IsEnabled(), enabled) << bias;
    }
}

TEST_F(mapobj_groundcoverMesh, BuildsTheCacheInSizeOrderWithPinnedCounts) {
    CoverTypes& types = run.Read(CoverFixtureText());
    KVGroundCover& grass = *types[0];
    grass.BuildAllMeshes(nullptr);
    const auto& cache = grass.GetMeshCache();
    ASSERT_EQ(cache.size(), 5u);
    // Largest size first, then by variant, with names made of type, size and variant. The counts
    // hang on the seeds and the scattering, so a change to either shows here. They can be taken
    // apart: 35 vertices and 17 faces are 1 blade and 8 tufts, 3 + 32 and 1 + 16.
    const struct {
        int32_t     size;
        const char* name;
        int32_t     vertices;
        int32_t     polygons;
    } expected[] = {
        {8, "grass_8_0", 939, 449}, {4, "grass_4_0", 442, 212}, {2, "grass_2_0", 137, 67},
        {1, "grass_1_0", 40, 20},   {1, "grass_1_1", 35, 17},
    };
    for (std::size_t i = 0; i < cache.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(cache[i]->size, expected[i].size);
        EXPECT_EQ(cache[i]->owner, &grass);
        EXPECT_EQ(cache[i]->mesh.className, "objectmesh");
        EXPECT_EQ(cache[i]->mesh.typeName, expected[i].name);
        const RV3EntityObjectMeshType& mesh = run.Mesh(grass, i);
        EXPECT_EQ(mesh.vertexCount, expected[i].vertices);
        EXPECT_EQ(mesh.faceCount, expected[i].polygons);
    }
    EXPECT_EQ(GenerationLines().size(), 5u);

    // Building again keeps the cache as it is.
    grass.BuildAllMeshes(nullptr);
    EXPECT_EQ(cache.size(), 5u);
}

TEST_F(mapobj_groundcoverMesh, AGeneratedMeshCarriesFiveStreamsAndOneRangePerClump) {
    KVGroundCover& grass = *run.Read(CoverFixtureText())[0];
    grass.BuildPatchMesh(4, 0, nullptr);
    const RV3EntityObjectMeshType& mesh = run.Mesh(grass, 0);

    ASSERT_EQ(mesh.vertexMaps.size(), 5u);
    const struct {
        const char* name;
        int32_t     id, usage, dimensions;
    } streams[] = {{"position", 1, 3, 3}, {"texcoord", 6, 5, 2}, {"blendweight", 2, 1, 4}, {"blendindices", 3, 2, 1},
                   {"color", 11, 10, 1}};
    for (std::size_t s = 0; s < 5; ++s) {
        const RV3VertexMap& map = *mesh.vertexMaps[s];
        EXPECT_EQ(map.name, streams[s].name);
        EXPECT_EQ((std::array<int32_t, 4>{map.id, map.usage, map.dimensions, map.count}),
                  (std::array<int32_t, 4>{streams[s].id, streams[s].usage, streams[s].dimensions, mesh.vertexCount}))
            << map.name;
    }

    ASSERT_EQ(mesh.layers.size(), 2u);
    EXPECT_EQ(mesh.layers[0]->firstIndex, 0);
    // The ranges follow each other in the index list. firstIndex counts indices and the layer
    // counts triangles, hence the factor 3; together the two cover the faces without gap or
    // overlap.
    EXPECT_EQ(mesh.layers[1]->firstIndex, 3 * mesh.layers[0]->triangleCount);
    EXPECT_GT(mesh.layers[0]->triangleCount, 0);
    EXPECT_GT(mesh.layers[1]->triangleCount, 0);
    EXPECT_EQ(mesh.layers[0]->triangleCount + mesh.layers[1]->triangleCount, mesh.faceCount);
    EXPECT_TRUE(mesh.IndicesInRange());

    // Per vertex: weights summing to 1, a cell of the 4 x 4 patch, and the colour of its object
    // (blades are tinted and marked; tufts are neither).
    const float* weights = mesh.vertexMaps[2]->FloatData();
    const float* cells = mesh.vertexMaps[3]->FloatData();
    const uint32_t* colours = mesh.vertexMaps[4]->UintData();
    int32_t tinted = 0, plain = 0;
    for (int32_t v = 0; v < mesh.vertexCount; ++v) {
        EXPECT_NEAR(weights[4 * v] + weights[4 * v + 1] + weights[4 * v + 2] + weights[4 * v + 3], 1.0f, 1e-5f);
        EXPECT_TRUE(cells[v] >= 0 && cells[v] < 16 && cells[v] == std::floor(cells[v])) << cells[v];
        if (colours[v] == 0) {
            ++plain;
        } else {
            ++tinted;
            // The mask leaves out bits 8 to 15, which may vary; the top byte must be 0 and the
            // other two 0xFF.
            EXPECT_EQ(colours[v] & 0xFFFF00FFu, 0x00FF00FFu) << std::hex << colours[v];
        }
    }
    EXPECT_GT(tinted, 0);
    EXPECT_GT(plain, 0);
    // The second clump's tufts keep both flags' defaults.
    const uint16_t firstOfSecond = mesh.indices[mesh.layers[1]->firstIndex];
    EXPECT_EQ(colours[firstOfSecond] & 0xFFFF00FFu, 0x00FF00FFu);
}

// Variant v of a clump seeded s is the variant 0 of the same clump seeded s + v; a spacing of 0 is 0.1.
TEST_F(mapobj_groundcoverMesh, VariantsDifferOnlyBySeedAndSpacingZeroIsATenth) {
    const auto type = [](const char* name, int seed, const char* spacing) {
        return std::string("<gcpatch name=\"") + name + "\"><clump><obj>tuft</obj><radius>0.5</radius><spacing>" +
               spacing + "</spacing><jitter>0.2</jitter><seed>" + std::to_string(seed) + "</seed></clump></gcpatch>";
    };
    // a is built as variant 1 from seed 5 and b as variant 0 from seed 6, so both scatter from 6.
    // c has a's seed but is variant 0 and scatters from 5.
    CoverTypes& types =
        run.Read("<g>" + type("a", 5, "0") + type("b", 6, "0.1") + type("c", 5, "0.1") + "</g>");
    types[0]->BuildPatchMesh(2, 1, nullptr);
    types[1]->BuildPatchMesh(2, 0, nullptr);
    types[2]->BuildPatchMesh(2, 0, nullptr);
    const RV3EntityObjectMeshType& a = run.Mesh(*types[0], 0);
    const RV3EntityObjectMeshType& b = run.Mesh(*types[1], 0);
    const RV3EntityObjectMeshType& c = run.Mesh(*types[2], 0);
    ASSERT_EQ(a.vertexCount, b.vertexCount);
    // Twelve bytes are the three floats of a position.
    EXPECT_EQ(std::memcmp(a.vertexMaps[0]->data.get(), b.vertexMaps[0]->data.get(), 12u * a.vertexCount), 0);
    // The counts are compared first: if they differ the meshes do too, and && skips memcmp, which
    // could read past the smaller buffer.
    EXPECT_NE(c.vertexCount == a.vertexCount &&
                  std::memcmp(a.vertexMaps[0]->data.get(), c.vertexMaps[0]->data.get(), 12u * a.vertexCount) == 0,
              true)
        << "another seed places the tufts elsewhere";
}

TEST_F(mapobj_groundcoverMesh, ARadiusBelowHalfTheSpacingGivesOnePointAtTheCentre) {
    CoverTypes& types = run.Read(
        "<g><gcpatch name=\"one\"><clump><obj>tuft</obj><radius>0.04</radius><spacing>0.1</spacing>"
        "<pos type=\"stringlist\">0.1, -0.1</pos></clump></gcpatch></g>");
    types[0]->BuildPatchMesh(1, 0, nullptr);
    const RV3EntityObjectMeshType& mesh = run.Mesh(*types[0], 0);
    // 0.04 is less than half of 0.1, so the neighbouring points lie outside the radius and the
    // centre alone is left: one tuft, 4 vertices and 2 faces.
    EXPECT_EQ(mesh.vertexCount, 4);
    EXPECT_EQ(mesh.faceCount, 2);
}

TEST_F(mapobj_groundcoverMesh, GenerationFailuresNameTheTypeAndSize) {
    // A bush of 100 vertices scattered densely over an 8-cell patch passes 20,000 vertices.
    std::vector<float> positions;
    std::vector<uint16_t> triangles;
    // The shape doesn't matter, just the count: at 100 vertices a bush, the 201st one passes the
    // limit. The 30 triangles use vertices 0 to 31.
    for (uint16_t v = 0; v < 100; ++v) positions.insert(positions.end(), {0.001f * v, 0.0f, 0.0f});
    for (uint16_t t = 0; t < 30; ++t) triangles.insert(triangles.end(), {t, uint16_t(t + 1), uint16_t(t + 2)});
    DefineCoverMesh(run.entities, "bush", positions, triangles);
    CoverTypes& types = run.Read(
        "<g><gcpatch name=\"dense\"><clump><obj>bush</obj><radius>3</radius><spacing>0.1</spacing></clump></gcpatch>"
        "<gcpatch name=\"bare\"/>"
        "<gcpatch name=\"ghost\"><clump><obj>nosuchmesh</obj><radius>1</radius></clump></gcpatch>"
        "<gcpatch name=\"endless\"><clump><obj>tuft</obj><radius>1e30</radius></clump></gcpatch></g>");
    // The first case runs into the limit. An empty clump list and an unknown mesh both end as a
    // mesh without vertices. The last radius spans some 2e31 steps of the spacing, which no loop
    // could walk, so it has to be refused before scattering.
    const struct {
        std::size_t type;
        int32_t     size;
        std::string message;
    } cases[] = {
        {0, 8, "Exceeded maximum vertex/index count when building groundcover patch (dense, size: 8)."},
        {1, 8, "Error generating ground cover mesh.\nMesh has no vertices or faces.\nPatch: bare, Size: 8"},
        {2, 4, "Error generating ground cover mesh.\nMesh has no vertices or faces.\nPatch: ghost, Size: 4"},
        {3, 1, "Ground cover clump 0 of endless scatters too many points (radius 1e+30, spacing 0.1)."},
    };
    for (const auto& c : cases) {
        std::string raised;
        try {
            types[c.type]->BuildPatchMesh(c.size, 0, nullptr);
        } catch (const RV3Exception& error) {
            raised = error.what();
        }
        EXPECT_EQ(raised, c.message);
        // A failed build leaves no entry behind, so a later use can't find a half-made mesh in the
        // cache.
        EXPECT_TRUE(types[c.type]->GetMeshCache().empty());
    }
    EXPECT_TRUE(GenerationLines().empty());
}

TEST_F(mapobj_groundcoverMesh, ASecondRunReadsTheCachedMeshesInsteadOfGenerating) {
    std::vector<std::pair<int32_t, int32_t>> generated;
    {
        KVGroundCover& grass = *run.Read(CoverFixtureText())[0];
        grass.BuildAllMeshes(nullptr);
        for (std::size_t i = 0; i < grass.GetMeshCache().size(); ++i)
            generated.emplace_back(run.Mesh(grass, i).vertexCount, run.Mesh(grass, i).faceCount);
    }
    const std::string folder = KVGroundCover::CacheFolder(&run.app);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/grass_8_0.xnt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/grass_1_1.xnt"));
    EXPECT_NE(folder.find(ToUTF8(run.app.GetFileManager()->GetUserDataFolder())), std::string::npos);

    plat::ClearCapturedDebugOutput();
    // The second run gets the same folder from the test's name, and the fixture's clearing isn't
    // repeated, so it finds the files of the first run as a restarted program would.
    CoverRun next;
    KVGroundCover& grass = *next.Read(CoverFixtureText())[0];
    grass.BuildAllMeshes(nullptr);
    // The message is evaluated on failure alone, so front() isn't called on an empty list.
    EXPECT_TRUE(GenerationLines().empty()) << GenerationLines().front();
    ASSERT_EQ(grass.GetMeshCache().size(), generated.size());
    for (std::size_t i = 0; i < generated.size(); ++i) {
        const RV3EntityObjectMeshType& mesh = next.Mesh(grass, i);
        EXPECT_EQ(std::pair(mesh.vertexCount, mesh.faceCount), generated[i]) << i;
        EXPECT_EQ(mesh.layers.size(), 2u);
        EXPECT_EQ(mesh.vertexMaps.size(), 5u);
    }
}

TEST_F(mapobj_groundcoverMesh, ADamagedCacheFileIsMadeAgain) {
    const std::string folder = KVGroundCover::CacheFolder(&run.app);
    std::filesystem::create_directories(folder);
    // The exclamation marks are no base64 digits and can't give the nine floats announced. The
    // stream is a temporary, closed at the end of the statement, so the file is complete before
    // the mesh is asked for.
    std::ofstream(folder + "/grass_8_0.xnt") << "<entity><class>objectmesh</class><type>grass_8_0</type>"
                                                "<numvertices>3</numvertices><vertexmap name=\"position\" "
                                                "usage=\"position\" dimensions=\"3\" numvals=\"9\" "
                                                "type=\"float\" encoding=\"base64\">!!</vertexmap></entity>";
    KVGroundCover& grass = *run.Read(CoverFixtureText())[0];
    grass.BuildPatchMesh(8, 0, nullptr);
    EXPECT_EQ(GenerationLines().size(), 1u);
    EXPECT_GT(run.Mesh(grass, 0).faceCount, 0);
}

TEST_F(mapobj_groundcoverMesh, InstancesAreBoundToTheirGroupAndSizedByTheirMesh) {
    CoverTypes& types = run.Read(CoverFixtureText());
    types[0]->BuildAllMeshes(nullptr);
    KVGroundCoverGroup group{0, {{1, 10, 20, 0x20}, {9, 10, 20, 0}}};
    std::vector<KVGroundCoverGroup> groups{group, KVGroundCoverGroup{5, {{0, 0, 0, 0}}}};
    // Growing the vector moves the groups to new memory, so an instance that kept its old pointer
    // would refer to a group that is gone.
    groups.reserve(16);
    for (const KVGroundCoverGroup& held : groups)
        for (const KVGroundCoverPatch& instance : held.instances) EXPECT_EQ(instance.group, &held);

    const KVGroundCoverPatch& sized = groups[0].instances[0];  // mesh 1 is the 4-cell one
    const std::array<float, 4> bounds = sized.GetBounds(types);
    // A cell is 0.36 wide: 10 cells give 3.6, 20 give 7.2, and the 4 cells of the mesh 1.44, half
    // of which is 0.72.
    EXPECT_FLOAT_EQ(bounds[0], 3.6f);
    EXPECT_FLOAT_EQ(bounds[1], 7.2f);
    EXPECT_FLOAT_EQ(bounds[2] - bounds[0], 1.44f);
    EXPECT_FLOAT_EQ(bounds[3] - bounds[1], 1.44f);
    EXPECT_FLOAT_EQ(sized.GetCentre(types)[0], 3.6f + 0.72f);
    // In three dimensions the first component comes from the second axis of the bounds, so it is
    // 7.92 where GetCentre begins with 4.32; the height is 0.
    EXPECT_FLOAT_EQ(sized.GetCentre3D(types)[0], 7.2f + 0.72f);
    EXPECT_FLOAT_EQ(sized.GetCentre3D(types)[1], 0.0f);
    // No such mesh, no such type: a tenth of a unit.
    for (const KVGroundCoverPatch* unsized : {&groups[0].instances[1], &groups[1].instances[0]}) {
        const std::array<float, 4> small = unsized->GetBounds(types);
        EXPECT_NEAR(small[2] - small[0], 0.1f, 1e-5f);
    }
}

namespace groundcovertest {

// A terrain patch of the default 65 x 65 samples whose height at (i, j) is i + 40 j and whose
// normals point up, except at vertex (32, 5), whose normal leans along x.
class mapobj_groundcoverBones : public testing::Test {
protected:
    mapobj_groundcoverBones() : type(nullptr, nullptr), patch(&type) {
        const uint32_t w = type.SamplesX(), h = type.SamplesY();
        type.samples = std::make_unique<uint8_t[]>(type.SampleBytes());
        type.normals = std::make_unique<uint8_t[]>(3 * w * h);
        for (uint32_t j = 0; j < h; ++j)
            for (uint32_t i = 0; i < w; ++i) {
                // Neighbouring samples differ by 1 along i and by 40 along j, so a corner taken
                // from the wrong neighbour changes the result.
                type.SetHeightSample(i, j, static_cast<int32_t>(i + 40 * j));
                uint8_t* packed = type.normals.get() + 3 * (j * w + i);
                packed[0] = 127;
                packed[1] = 255;
                packed[2] = 127;
            }
        type.normals[3 * (5 * w + 32)] = 254;  // x 1, y 1: the sum of that corner's cells leans
    }

    // Heights go in steps of 256, which leaves room below for one component of the normal, moved
    // from -1..1 to 0..255. That way one float carries both.
    static float Height(uint32_t i, uint32_t j) { return static_cast<float>(i + 40 * j) * 256.0f; }
    // The four floats of a cell whose corners are (i, j) .. (i2, j2) and whose normal is up.
    static std::array<float, 4> UpCell(uint32_t i, uint32_t j, uint32_t i2, uint32_t j2) {
        // The first three floats add the x, y and z of the normal to their corners' heights:
        // straight up that is 127.5, 255 and 127.5. The fourth is a height alone.
        return {Height(i, j) + 127.5f, Height(i2, j) + 255.0f, Height(i, j2) + 127.5f, Height(i2, j2)};
    }
    static std::array<float, 4> Cell(const KVGroundCoverPatch& instance, int32_t size, int32_t row, int32_t column) {
        // Row by row, four floats a cell: cell (2, 2) of a 3 x 3 mesh starts at 4 * 8 = 32 and
        // takes the last four of 36.
        const std::size_t at = 4 * static_cast<std::size_t>(row * size + column);
        return {instance.bones[at], instance.bones[at + 1], instance.bones[at + 2], instance.bones[at + 3]};
    }

    RV3EntityTerrainPatchType type;
    RV3EntityTerrainPatch     patch;
};

}  // namespace groundcovertest

TEST_F(mapobj_groundcoverBones, CellsInsideThePatchTakeTheirCornersHeightsAndNormals) {
    KVGroundCoverPatch inside{0, 32 * 3 + 4, 32 + 2, 0};  // cell (4, 2) of the patch at (3, 1)
    inside.UpdateBones(&patch, 2);
    ASSERT_EQ(inside.bones.size(), 16u);
    EXPECT_EQ(Cell(inside, 2, 0, 0), UpCell(4, 2, 5, 3));
    EXPECT_EQ(Cell(inside, 2, 0, 1), UpCell(5, 2, 6, 3));
    EXPECT_EQ(Cell(inside, 2, 1, 0), UpCell(4, 3, 5, 4));
    EXPECT_EQ(Cell(inside, 2, 1, 1), UpCell(5, 3, 6, 4));

    // Computed once: a later call, even without a patch, keeps them.
    const std::vector<float> kept = inside.bones;
    // An instance without values refuses a null patch, so getting through here shows that stored
    // values end the call before the patch is looked at.
    inside.UpdateBones(nullptr, 2);
    EXPECT_EQ(inside.bones, kept);
}

// A corner beyond the patch's last vertex (32) takes the edge vertex, whatever an instance
// computed before.
TEST_F(mapobj_groundcoverBones, CornersBeyondThePatchEdgeTakeTheNearestEdgeVertex) {
    KVGroundCoverPatch other{0, 0, 0, 0};
    other.UpdateBones(&patch, 8);
    KVGroundCoverPatch straddling{0, 30, 31, 0};  // corner columns 30..33, rows 31..34
    straddling.UpdateBones(&patch, 3);
    ASSERT_EQ(straddling.bones.size(), 36u);
    EXPECT_EQ(Cell(straddling, 3, 0, 0), UpCell(30, 31, 31, 32));
    // Columns 32 and 33 both end at vertex 32, so the cell has no width and its left and right
    // corners share their heights.
    EXPECT_EQ(Cell(straddling, 3, 0, 2), UpCell(32, 31, 32, 32));
    EXPECT_EQ(Cell(straddling, 3, 2, 2), UpCell(32, 32, 32, 32));

    // The leaning normal at (32, 5) tilts the cells that touch it: n = normalize(3 up + lean).
    KVGroundCoverPatch edge{0, 31, 4, 0};
    edge.UpdateBones(&patch, 1);
    const float lean[3] = {1.0f, 0.5f + 255.0f / 510.0f, 0.0f};
    const float sum[3] = {lean[0], lean[1] + 3.0f, lean[2]};
    // The sum is (1, 4, 0) with length 4.1231, so the normal is about (0.2425, 0.9701, 0). Scaled,
    // x gives 158.42 on top of 191 * 256 and y gives 251.19 on top of 192 * 256.
    const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    const std::array<float, 4> cell = Cell(edge, 1, 0, 0);
    EXPECT_NEAR(cell[0], Height(31, 4) + sum[0] / length * 127.5f + 127.5f, 1e-2f);
    EXPECT_NEAR(cell[1], Height(32, 4) + sum[1] / length * 127.5f + 127.5f, 1e-2f);
    EXPECT_FLOAT_EQ(cell[3], Height(32, 5));
}

TEST_F(mapobj_groundcoverBones, ANullPatchAndOversizedMeshesAreRefused) {
    // Size 8 is accepted in the test above, 9 is refused, and 0 gets the same message. The null
    // patch comes with a valid size, so the size can't be what raised its error.
    const struct {
        const RV3EntityTerrainPatch* patch;
        int32_t                      size;
        const char*                  message;
    } cases[] = {
        {nullptr, 2, "Error updating groundcover bones. Terrain patch is NULL."},
        {&patch, 9, "Too many bones for ground cover patch."},
        {&patch, 0, "Too many bones for ground cover patch."},
    };
    for (const auto& c : cases) {
        KVGroundCoverPatch instance{0, 0, 0, 0};
        std::string raised;
        try {
            instance.UpdateBones(c.patch, c.size);
        } catch (const RV3Exception& error) {
            raised = error.what();
        }
        EXPECT_EQ(raised, c.message) << c.size;
        // Nothing is kept after a failure, so a later call with a valid patch isn't taken for one
        // already computed.
        EXPECT_FALSE(instance.HasBones());
    }
}
