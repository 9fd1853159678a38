#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KVGameTestSupport.h"
#include "../map/OldMapBytes.h"
#include "MapGameFixture.h"
#include "game/session/GlobalsLoadItem.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/files/RV3Buffer.h"

namespace kvgamemaptest {

using mapgametest::MapApp;
using mapgametest::MapBytes;
using mapgametest::SmallDescription;

KVWorldPatch& PatchAt(KVGame& game, uint32_t column, uint32_t row) {
    KVWorldPatch* patch = game.GetWorldPatch(column, row);
    if (!patch) throw std::runtime_error("no patch");
    return *patch;
}

std::vector<int32_t> RegionIds(const std::vector<KVPathRegion*>& regions) {
    std::vector<int32_t> ids;
    for (const KVPathRegion* region : regions) ids.push_back(region ? region->GetId() : -1);
    return ids;
}

// Every region a tree holds, at any depth.
void CollectTree(const KVGame::RegionTree& tree, std::vector<const KVGame::RegionTree::Entry*>& out) {
    for (const auto& entry : tree.GetEntries()) out.push_back(&entry);
    for (int i = 0; i < 4; ++i)
        if (const KVGame::RegionTree* child = tree.GetChild(i)) CollectTree(*child, out);
}

std::vector<const KVGame::RegionTree::Entry*> TreeEntries(const KVGame::RegionTree& tree) {
    std::vector<const KVGame::RegionTree::Entry*> entries;
    CollectTree(tree, entries);
    return entries;
}

using OldRegion = oldmaps::Region;

std::string OldMap(uint32_t version, const std::vector<OldRegion>& regions,
                   const std::vector<KVMapFile::Link>& links, uint32_t compiledFlag = 1) {
    return oldmaps::OldMapBytes(version, regions, links, compiledFlag);
}

class GameMapTest : public testing::Test {
protected:
    MapApp  app;
    KVGame& Game() { return *app.game; }
};

// The fixture map read a step a call: step 0 reads nothing, the file is
// closed after step 14, and the game holds the map's regions, patches and
// forest zones with its terrain started from the data folder.
TEST_F(GameMapTest, LoadsTheFixtureMapStepByStep) {
    app.SetMap(MapBytes(SmallDescription()));
    KVMapLoadState state(MapLoadItem::kMapFile);
    Game().LoadMap(state);
    EXPECT_EQ(state.step, 1u);
    EXPECT_FALSE(state.file);
    EXPECT_FALSE(Game().GetTerrain());
    for (uint32_t step = 1; step < KVMapLoadState::kLastStep; ++step) {
        Game().LoadMap(state);
        EXPECT_EQ(state.step, step + 1);
        EXPECT_EQ(state.file != nullptr, step < 14) << "after step " << step;
    }
    Game().LoadMap(state);  // past the end: nothing
    EXPECT_EQ(state.step, KVMapLoadState::kLastStep);
    EXPECT_EQ(Game().GetMapName(), MapLoadItem::kMapFile);

    // Regions by ID; the open tree holds all 17 (none is a city or blocked),
    // the water tree only the one with water polygons, widened by 3.
    ASSERT_EQ(Game().GetRegionIndex().GetPathRegions().size(), 17u);
    for (int32_t id = 1; id <= 17; ++id) ASSERT_EQ(Game().GetRegionIndex().GetRegionById(id)->GetId(), id);
    EXPECT_EQ(TreeEntries(Game().GetRegionIndex().GetRegionTrees()[KVGame::kOpenRegionTree]).size(), 17u);
    const auto water = TreeEntries(Game().GetRegionIndex().GetRegionTrees()[KVGame::kWaterRegionTree]);
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(water[0]->element, Game().GetRegionIndex().GetRegionById(17));
    EXPECT_FLOAT_EQ(water[0]->radius, 23.2193f + 3.0f);
    EXPECT_TRUE(TreeEntries(Game().GetRegionIndex().GetRegionTrees()[KVGame::kDisplayRegionTree]).empty());
    // Region 1's edges 1 and 2 lead to 2 and 5; edge 0 lies on the map's edge.
    KVPathRegion& first = *Game().GetRegionIndex().GetRegionById(1);
    EXPECT_EQ(first.GetEdge(1)->neighbour, Game().GetRegionIndex().GetRegionById(2));
    EXPECT_EQ(first.GetEdge(2)->neighbour, Game().GetRegionIndex().GetRegionById(5));
    EXPECT_EQ(first.GetEdge(0)->neighbour, nullptr);

    // Forest regions 6, 7 and 10 touch; 16 stands apart.
    const struct {
        int32_t region, zone;
    } zones[] = {{6, 1}, {7, 1}, {10, 1}, {16, 2}, {1, 0}, {17, 0}};
    for (const auto& z : zones) EXPECT_EQ(Game().GetRegionIndex().GetRegionById(z.region)->GetZone(), z.zone) << "region " << z.region;

    // Sixteen patches at columns 14-17 and rows 7-10, each with its grid
    // place, its neighbours both ways, its regions and its named region.
    ASSERT_EQ(Game().GetRegionIndex().GetWorldPatches().size(), 16u);
    KVWorldPatch& corner = PatchAt(Game(), 14, 7);
    EXPECT_EQ(corner.gridX, 14);
    EXPECT_EQ(corner.gridZ, 7);
    EXPECT_EQ(corner.west, nullptr);
    EXPECT_EQ(corner.north, nullptr);
    EXPECT_EQ(corner.east, &PatchAt(Game(), 15, 7));
    EXPECT_EQ(corner.south, &PatchAt(Game(), 14, 8));
    EXPECT_EQ(PatchAt(Game(), 15, 7).west, &corner);
    EXPECT_EQ(PatchAt(Game(), 14, 8).north, &corner);
    EXPECT_EQ(PatchAt(Game(), 17, 10).east, nullptr);
    EXPECT_EQ(PatchAt(Game(), 17, 10).south, nullptr);
    EXPECT_EQ(RegionIds(corner.pathRegions), std::vector<int32_t>{1});
    EXPECT_EQ(RegionIds(PatchAt(Game(), 15, 10).pathRegions), (std::vector<int32_t>{13, 14, 17}));
    EXPECT_EQ(PatchAt(Game(), 15, 9).mapRegion, Game().GetRegionIndex().FindMapRegionById(3));
    EXPECT_EQ(PatchAt(Game(), 16, 7).mapRegion, Game().GetRegionIndex().FindMapRegionById(7));
    EXPECT_EQ(Game().GetTerrain()->GetPatch(16, 9), &PatchAt(Game(), 16, 9));
    EXPECT_EQ(PatchAt(Game(), 16, 9).GetWorld(), &Game());

    // Named regions in map order, with their outlines and fog runs.
    ASSERT_EQ(Game().GetRegionIndex().GetMapRegions().size(), 2u);
    EXPECT_EQ(Game().GetRegionIndex().GetMapRegions()[1]->m_name, "East Shore");
    EXPECT_EQ(Game().GetRegionIndex().GetMapRegions()[1]->m_fogRuns.size(), 2u);
    EXPECT_EQ(Game().GetRegionIndex().FindMapRegionAt(RV3Vector(200.0f, 100.0f)), Game().GetRegionIndex().FindMapRegionById(7));

    // The object trees span the map, from its origin to the far side of its last patches (18 and
    // 11 patches of 32 samples' spacing), not a rectangle fixed whatever the map.
    const RV3TerrainEngine& terrain = *Game().GetTerrain();
    const float patchSide = 32.0f * terrain.spacing;
    const auto spansTheMap = [&](const auto& tree) {
        EXPECT_EQ(tree.GetX0(), 0.0f);
        EXPECT_EQ(tree.GetY0(), 0.0f);
        EXPECT_FLOAT_EQ(tree.GetX1(), 18.0f * patchSide);
        EXPECT_FLOAT_EQ(tree.GetY1(), 11.0f * patchSide);
    };
    spansTheMap(Game().GetBuildings().GetTree());
    spansTheMap(Game().GetTerrainProps().GetTree());

    // The terrain started with the shader of the data folder.
    ASSERT_NE(Game().GetTerrain()->shader, nullptr);
    EXPECT_NE(Game().GetTerrain()->shader->GetFileName().find("Terrain Blend Bump.shd"), std::string::npos);
    EXPECT_NE(Game().GetTerrain()->colourTexture, nullptr);
}

// What the records of a patch carry into the world patch: ground cover
// without its empty groups and the 16 x 16 season-shade mask of a patch of
// 33 samples; and a link's edge index wraps round the region's edges.
TEST_F(GameMapTest, PatchRecordsAndLinksReachTheGame) {
    app.memoryFiles->Add(L"resources\\data\\groundcover.xnt",
                         "<groundcover>\n  <gcpatch name=\"grass\"/>\n  <gcpatch name=\"ferns\"/>\n</groundcover>\n");
    Game().LoadGroundCover();
    app.SetMap(MapBytes(SmallDescription(), [](KVMapFile::Contents& contents) {
        KVMapFile::Patch& patch = contents.patches[0];
        patch.groundCover = {{1, {{2, 3, 4, 0x20}}}, {0, {}}};
        patch.seasonShadeMask.assign(16 * 16, 0x81);
        for (KVMapFile::Link& link : contents.links)
            if (link.regionA == 1 && link.regionB == 5) link.edge = 6;  // 6 mod 4: edge 2
    }));
    app.LoadMap();
    KVWorldPatch& patch = PatchAt(Game(), 14, 7);
    ASSERT_EQ(patch.groundCover.size(), 1u);
    EXPECT_EQ(patch.groundCover[0].typeIndex, 1u);
    EXPECT_EQ(patch.groundCover[0].instances[0].cellZ, 4);
    EXPECT_EQ(patch.seasonShadeMask, std::vector<uint8_t>(256, 0x81));
    EXPECT_TRUE(PatchAt(Game(), 15, 7).seasonShadeMask.empty());
    EXPECT_EQ(Game().GetRegionIndex().GetRegionById(1)->GetEdge(2)->neighbour, Game().GetRegionIndex().GetRegionById(5));
}

// Maps of older versions: regions before version 41 carry no centre and take
// their outline's centroid (the mean of the points when it has no area);
// before version 22 links are read but join nothing and there are no
// regions; version 4 keeps the terrain's own grid values.
TEST_F(GameMapTest, OlderMapsLoadByTheirVersion) {
    const std::vector<OldRegion> regions = {{1, 1, {0, 0, 30, 0, 30, 30, 0, 30}},
                                            {2, 0, {30, 0, 90, 0, 30, 30}},
                                            {3, 0, {5, 5, 10, 10, 20, 20}}};
    app.SetMap(OldMap(40, regions, {{1, 2, 5}, {2, 1, 2}, {1, 9, 0}}));
    app.LoadMap();
    EXPECT_EQ(Game().GetRegionIndex().GetRegionById(1)->GetCentre(), RV3Vector(15, 15));
    EXPECT_EQ(Game().GetRegionIndex().GetRegionById(2)->GetCentre(), RV3Vector(50, 10));
    EXPECT_EQ(Game().GetRegionIndex().GetRegionById(3)->GetCentre(), RV3Vector(35.0f / 3, 35.0f / 3));
    EXPECT_EQ(Game().GetRegionIndex().GetRegionById(2)->GetFlags(), 0u);
    EXPECT_EQ(Game().GetRegionIndex().GetRegionById(1)->GetEdge(1)->neighbour, Game().GetRegionIndex().GetRegionById(2));  // 5 mod 4
    EXPECT_EQ(Game().GetRegionIndex().GetRegionById(2)->GetEdge(2)->neighbour, Game().GetRegionIndex().GetRegionById(1));
    EXPECT_EQ(Game().GetRegionIndex().GetRegionById(1)->GetEdge(0)->neighbour, nullptr);  // region 9 does not exist
    EXPECT_EQ(Game().GetTerrain()->samplesX, 9u);

    app.NewGame();
    app.SetMap(OldMap(4, {}, {{1, 2, 0}, {2, 1, 0}}));
    const auto state = app.LoadMap();
    EXPECT_EQ(state->reader, nullptr);
    EXPECT_TRUE(Game().GetRegionIndex().GetPathRegions().empty());
    EXPECT_EQ(Game().GetTerrain()->samplesX, 65u);
    EXPECT_EQ(Game().GetMapName(), MapLoadItem::kMapFile);
}

// Version 41 brought the centre, the radius and the water polygons: a
// region keeps its polygons and enters the water tree by them.
TEST_F(GameMapTest, AVersion41MapKeepsItsWaterPolygons) {
    OldRegion shore{1, 3, {0, 0, 30, 0, 30, 30, 0, 30}, 15, 15, 21};
    KVMapFile::WaterPolygon a{};
    KVMapFile::WaterPolygon b{};
    for (uint8_t i = 0; i < 16; ++i) {
        a[i] = i;
        b[i] = static_cast<uint8_t>(0xF0 | i);
    }
    shore.water = {a, b};
    const OldRegion dry{2, 1, {30, 0, 60, 0, 60, 30, 30, 30}, 45, 15, 21};
    app.SetMap(OldMap(41, {shore, dry}, {{1, 2, 1}, {2, 1, 3}}));
    app.LoadMap();
    const KVPathRegion& kept = *Game().GetRegionIndex().GetRegionById(1);
    EXPECT_EQ(kept.GetWaterMesh(), (std::vector<KVPathRegion::WaterRecord>{a, b}));
    EXPECT_EQ(kept.GetCentre(), RV3Vector(15, 15));
    EXPECT_TRUE(Game().GetRegionIndex().GetRegionById(2)->GetWaterMesh().empty());
    const auto water = TreeEntries(Game().GetRegionIndex().GetRegionTrees()[KVGame::kWaterRegionTree]);
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(water[0]->element, &kept);
}

// The header's refusals come from the first step, with the file let go of;
// a damaged block raises in its own step.
TEST_F(GameMapTest, RefusedMapsRaiseInTheirStep) {
    std::string tooNew = OldMap(34, {}, {});
    tooNew[4] = 55;
    const struct {
        const char* what;
        const char* file;
        std::string bytes;
        uint32_t    step;
        std::string message;
    } cases[] = {
        {"missing", "resources\\data\\none.map", "", 1,
         "Error loading map 'resources\\data\\none.map'.  Could not open file. The game looked for it below its "
         "folder '" + std::filesystem::current_path().string() +
             "' and in the archives mounted there. A map file is made from its description by the tool mkmap "
             "(mkmap --from DESCRIPTION.xml --out FILE); the build makes the demo world's map with its target "
             "demo_map."},
        {"source map", MapLoadItem::kMapFile, OldMap(34, {}, {}, 0), 1, "Kestrion cannot load source map files."},
        {"too new", MapLoadItem::kMapFile, tooNew, 1,
         "Cannot load map file. Map version (55) is newer then expected (54)."},
        {"region outside the map square", MapLoadItem::kMapFile, OldMap(33, {{1, 1, {2500, 0, 2600, 0, 2600, 50}}}, {}),
         2, "Cannot insert object into loose quad tree. Point is not inside head node."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.NewGame();
        app.SetMap(c.bytes);
        KVMapLoadState state(c.file);
        const std::string none = "<nothing raised>";
        std::string raised = none;
        while (raised == none && state.step < KVMapLoadState::kLastStep)
            raised = kvtest::RaisedBy([&] { Game().LoadMap(state); });
        EXPECT_EQ(raised, c.message);
        EXPECT_EQ(state.step, c.step);
        if (c.step == 1) {
            EXPECT_FALSE(state.file);
        }
    }
}

// A second map read into the same game leaves none of the first one's
// regions in any of the three region trees, the display tree included.
TEST_F(GameMapTest, ASecondMapLeavesNoRegionOfTheFirstInTheTrees) {
    app.SetMap(MapBytes(SmallDescription()));
    app.LoadMap();
    for (const auto& region : Game().GetRegionIndex().GetPathRegions())
        Game().GetRegionIndex().GetRegionTrees()[KVGame::kDisplayRegionTree].Insert(region->GetCentre().x, region->GetCentre().y,
                                                               region->GetRadius(), region.get());
    app.SetMap(OldMap(40, {{40, 1, {0, 0, 30, 0, 30, 30, 0, 30}}}, {}));
    app.LoadMap();
    const std::set<const KVPathRegion*> current = {Game().GetRegionIndex().GetRegionById(40)};
    ASSERT_EQ(Game().GetRegionIndex().GetPathRegions().size(), 1u);
    for (const KVGame::RegionTree& tree : Game().GetRegionIndex().GetRegionTrees())
        for (const auto* entry : TreeEntries(tree)) EXPECT_TRUE(current.count(entry->element));
    EXPECT_EQ(TreeEntries(Game().GetRegionIndex().GetRegionTrees()[KVGame::kOpenRegionTree]).size(), 1u);
    EXPECT_TRUE(Game().GetRegionIndex().GetWorldPatches().empty());
    EXPECT_TRUE(Game().GetRegionIndex().GetMapRegions().empty());
}

// Without a game the map step does nothing and is never done; the globals
// step is done in the one call the loading screen makes.
TEST(GameMapLoadItems, StepsWithoutAGame) {
    MapLoadItem map(nullptr);
    float progress = 0.5f;
    EXPECT_EQ(map.Step(&progress), 0);
    EXPECT_FALSE(map.IsDone());
    EXPECT_EQ(map.GetStatusDetail(), L"resources\\data\\Halvoria_full.map");
    GlobalsLoadItem globals(nullptr);
    EXPECT_TRUE(globals.IsDone());
    EXPECT_EQ(globals.Step(&progress), 1);
    EXPECT_EQ(progress, 0.5f);
}

// The patches in view are drawn from the tessellation the map stores, and a ray aimed at a point
// of the ground from a camera above it picks that point, on the slopes too: the ground the
// figures stand on, the ground drawn and the ground picked are one.
TEST_F(GameMapTest, PatchesInViewDrawTheStoredTessellationAndPickWhereTheGroundIs) {
    // Hills, with a knoll's bank rising and a lake's falling in the second patch.
    app.SetMap(MapBytes(mapgametest::FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "maps" / "ground.xml")));
    app.LoadMap();
    RV3TerrainEngine& terrain = *Game().GetTerrain();
    std::vector<std::pair<RV3EntityTerrainPatch*, uint32_t>> stored;
    terrain.visibleCount = 0;
    for (auto& [key, patch] : terrain.patches) {
        stored.emplace_back(patch, patch->indexCount);
        terrain.visiblePatches[terrain.visibleCount++] = patch;
    }
    uint32_t routes = 0;
    Game().UpdatePatchViews({}, nullptr, &routes, 0, [](KVWorldPatch&) {});
    for (const auto& [patch, indices] : stored) {
        EXPECT_FALSE(patch->vertexMaps.empty()) << patch->column << ", " << patch->row;
        EXPECT_EQ(patch->indexCount, indices) << patch->column << ", " << patch->row;
    }

    const struct {
        float u, v;
    } points[] = {{10.2f, 10.6f}, {25.3f, 21.7f}, {35.1f, 20.4f}, {38.5f, 27.2f}, {50.4f, 19.3f}, {33.6f, 9.2f}};
    for (const auto& [u, v] : points) {
        const gfx9::D3DXVECTOR3 ground(v, Game().GetTerrainHeight(u, v), u);
        const gfx9::D3DXVECTOR3 eye(ground.x - 12.0f, ground.y + 20.0f, ground.z - 16.0f);
        const gfx9::D3DXVECTOR3 hit = terrain.PickRay(eye, ground - eye);
        EXPECT_LT(std::hypot(hit.x - u, hit.y - v), 0.1f)
            << "aimed at " << u << ", " << v << " (height " << ground.y << "), picked " << hit.x << ", " << hit.y
            << " (height " << hit.z << ")";
    }
}

}  // namespace kvgamemaptest
