#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KVGameTestSupport.h"
#include "MapGameFixture.h"
#include "SessionTestKinds.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/session/KVGameTime.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvgamecleartest {

using mapgametest::MapApp;

// Test kinds that count their resets.
struct MapCity : sessiontest::TestCity {
    explicit MapCity(RV3App* app) : KVWorldObject(app), TestCity(app) {}
    void Reset() override {
        ++resets;
        TestCity::Reset();
    }
    int resets = 0;
};

struct MapBuilding : kvworldtest::TestBuilding {
    explicit MapBuilding(RV3App* app) : KVWorldObject(app), TestBuilding(app, 1.0f, false) {}
    void Reset() override {
        ++resets;
        TestBuilding::Reset();
    }
    int resets = 0;
};

struct MapProp : KVEntityTerrainProp {
    explicit MapProp(RV3App* app) : KVEntityTerrainProp(app) {}
    void Reset() override {
        ++resets;
        KVEntityTerrainProp::Reset();
    }
    int resets = 0;
};

struct SessionBrigade : kvworldtest::TestBrigade {
    SessionBrigade(RV3App* app, bool leadsSiege, std::vector<uint32_t>* thinks = nullptr)
        : KVWorldObject(app), TestBrigade(app, nullptr), thinks(thinks) {
        if (leadsSiege) MakeSiegeLeader();
    }
    void Reset() override {
        ++resets;
        TestBrigade::Reset();
    }
    // With a log, a think only notes the brigade's turn.
    void Think() override {
        if (thinks)
            thinks->push_back(GetID());
        else
            TestBrigade::Think();
    }
    int                    resets = 0;
    std::vector<uint32_t>* thinks;
};

struct MapRaidNode : sessiontest::TestRaidNode {
    explicit MapRaidNode(RV3App* app) : KVWorldObject(app), TestRaidNode(app) {}
    void Reset() override {
        ++resets;
        TestRaidNode::Reset();
    }
    int resets = 0;
};

// The fixture map loaded, with objects of the map (IDs below 0x10000) and
// of the session among them, and the session's marks on the map.
class ClearTest : public testing::Test {
protected:
    ClearTest() {
        app.SetMap(mapgametest::MapBytes(mapgametest::SmallDescription()));
        app.LoadMap();
        KVGame& game = *app.game;
        mapCity = sessiontest::Made<MapCity>(0x20, &app);
        game.GetCities().Insert(mapCity);
        game.GetCities().Insert(sessiontest::Made<MapCity>(0x10020, &app));
        mapBuilding = sessiontest::Made<MapBuilding>(0x30, &app);
        game.GetBuildings().Insert(mapBuilding);
        game.GetBuildings().Insert(sessiontest::Made<MapBuilding>(0x10030, &app));
        mapProp = sessiontest::Made<MapProp>(0x40, &app);
        game.GetTerrainProps().Insert(mapProp);
        game.GetTerrainProps().Insert(sessiontest::Made<MapProp>(0x80000040, &app));
        raidNode = new MapRaidNode(&app);
        game.AddRaidNode(raidNode);

        game.GetBrigadeScheduler().SetFrameBin(0, 1);
        game.GetBrigadeScheduler().SetTimeBin(3, 0.5f);
        siegeLeader = sessiontest::Made<SessionBrigade>(0x10050, &app, true);
        game.AddBrigade(siegeLeader);
        auto marching = game.AddBrigade(sessiontest::Made<SessionBrigade>(0x10051, &app, false));
        game.GetBrigadeScheduler().Add(3, marching);

        burning = std::make_unique<kvworldtest::PileDefinition>("<autodestruct>1</autodestruct>");
        burningType = std::make_unique<kvworldtest::TestPileType>(burning->Node());
        game.AddCargoPile(new kvworldtest::TestPile(burningType.get(), &app, 5.0f));
        game.AddCargoPile(new kvworldtest::TestPile(&plainType, &app, 5.0f));
        game.GetCargoPileIndex().Insert(sessiontest::Made<kvworldtest::TestPile>(0x60, &plainType, &app, 1.0f));

        game.SetDiscoveredArea(RV3VRect{100.0f, 50.0f, 200.0f, 90.0f});
        game.GetRegionIndex().FindMapRegionById(3)->m_discovered = true;
        game.SetMessageLog(std::make_unique<RV3XMLTree>(L"messages"));
        game.SetAutosaveTimer(250.0);
        game.SetAITurn(2);
        KVWorldPatch& patch = *game.GetWorldPatch(15, 8);
        patch.fogCells[9] = 0;
        game.MarkWorldPatchDirty(patch);
        game.GetSelectGroup(4).members.push_back(game.FindCmdObject(0x20));
    }

    std::vector<uint32_t> Ids(auto& list) {
        std::vector<uint32_t> ids;
        for (auto it = list.Begin(); it.IsValid(); ++it) ids.push_back(it->GetID());
        return ids;
    }

    MapApp                                      app;
    MapCity*                                    mapCity = nullptr;
    MapBuilding*                                mapBuilding = nullptr;
    MapProp*                                    mapProp = nullptr;
    MapRaidNode*                                raidNode = nullptr;
    SessionBrigade*                             siegeLeader = nullptr;
    std::unique_ptr<kvworldtest::PileDefinition> burning;
    std::unique_ptr<kvworldtest::TestPileType>   burningType;
    kvworldtest::TestPileType                   plainType;
};

// Keeping the map: the map's objects stay and are reset, the session's go
// (a siege leader stays), no cargo pile is left, and the session's marks
// on the map are undone.
TEST_F(ClearTest, KeepingTheMapResetsItsObjectsAndDropsTheSessions) {
    KVGame& game = *app.game;
    EXPECT_EQ(game.ClearWorld(true), 1);

    EXPECT_EQ(Ids(game.GetCities().GetList()), std::vector<uint32_t>{0x20});
    EXPECT_EQ(Ids(game.GetBuildings().GetList()), std::vector<uint32_t>{0x30});
    EXPECT_EQ(Ids(game.GetTerrainProps().GetList()), std::vector<uint32_t>{0x40});
    EXPECT_EQ(mapCity->resets, 1);
    EXPECT_EQ(mapBuilding->resets, 1);
    EXPECT_EQ(mapProp->resets, 1);
    EXPECT_EQ(raidNode->resets, 1);
    EXPECT_EQ(game.GetObjectIds().count(0x10020), 0u);

    EXPECT_EQ(Ids(game.GetBrigades()), std::vector<uint32_t>{0x10050});
    EXPECT_EQ(siegeLeader->resets, 1);
    EXPECT_EQ(game.GetBrigadeScheduler().GetBin(3)->GetSize(), 0u);

    EXPECT_TRUE(game.GetCargoPiles().Empty());
    EXPECT_TRUE(game.GetCargoPileIndex().GetList().Empty());

    EXPECT_EQ(game.GetDiscoveredArea().left, 5000.0f);
    EXPECT_EQ(game.GetDiscoveredArea().right, -5000.0f);
    EXPECT_FALSE(game.GetRegionIndex().FindMapRegionById(3)->m_discovered);
    EXPECT_EQ(game.GetMessageLog(), nullptr);
    EXPECT_EQ(game.GetAutosaveTimer(), 0.0);
    EXPECT_EQ(game.GetAITurn(), 0);
    EXPECT_EQ(game.GetWorldPatch(15, 8)->fogCells[9], 0x30);
    EXPECT_TRUE(game.GetFogRedrawQueue().empty());
    EXPECT_FALSE(game.GetWorldPatch(15, 8)->queued);
    EXPECT_EQ(game.GetFogRedrawArea(), (std::array<int32_t, 4>{1023, 1023, 0, 0}));
    EXPECT_TRUE(game.GetSelectGroup(4).members.empty());

    // The map itself stands.
    EXPECT_EQ(game.GetRegionIndex().GetPathRegions().size(), 17u);
    EXPECT_EQ(game.GetRegionIndex().GetWorldPatches().size(), 16u);
    EXPECT_NE(game.GetTerrain(), nullptr);
    EXPECT_EQ(game.GetMapName(), MapLoadItem::kMapFile);
}

// A load clears the world first: what the session before it drew from an ID space must not
// move the IDs the loaded game's new objects draw.
TEST_F(ClearTest, TheNextSessionDrawsNewIdsAsTheFirstDid) {
    KVGame& game = *app.game;
    const auto made = [&] {
        auto* brigade = new SessionBrigade(&app, false);
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        game.AddBrigade(brigade);
        return brigade->GetID();
    };
    const uint32_t first = made();
    for (int i = 0; i < 3; ++i) made();
    game.ClearWorld(true);
    EXPECT_EQ(made(), first);
}

// A load reads its brigades in after clearing the world, at the loaded game's clocks. The order in
// which they then take their turns must come from the saved game alone, not from the pass a bin
// was in before: a pass that began at a later moment than those clocks (an earlier save loaded
// over a game run on from it) would put them behind its cursor in the order read, an earlier one
// before it in the reverse.
TEST_F(ClearTest, BrigadesReadInAfterClearingTakeTurnsInOneOrderWhateverPassTheBinWasIn) {
    KVGame& game = *app.game;
    std::vector<uint32_t> thinks;
    const auto turnsAfterClearing = [&](float passStartMs) {
        KVGameTime clock;
        clock.Update(passStartMs, 1000.0f);
        game.TakeRunningClocks(clock);
        game.GetBrigadeScheduler().StartPasses();
        KVGameTime loaded;
        loaded.Update(500.0f, 1000.0f);
        game.TakeRunningClocks(loaded);
        game.ClearWorld(true);
        for (const uint32_t id : {0x10060u, 0x10061u, 0x10062u})
            game.GetBrigadeScheduler().Add(3, game.AddBrigade(sessiontest::Made<SessionBrigade>(id, &app, false, &thinks)));
        game.GetBrigadeScheduler().StartPasses();
        // A whole pass of the half-second bin in one frame.
        loaded.Update(500.0f, 1000.0f);
        game.TakeRunningClocks(loaded);
        thinks.clear();
        game.GetBrigadeScheduler().Update();
        return thinks;
    };
    const std::vector<uint32_t> afterEarlierPass = turnsAfterClearing(0.0f);
    ASSERT_EQ(afterEarlierPass.size(), 3u);
    EXPECT_EQ(turnsAfterClearing(2000.0f), afterEarlierPass);
    EXPECT_EQ(turnsAfterClearing(500.0f), afterEarlierPass);
}

// Without the map nothing is left: no terrain, patch, region or map object.
TEST_F(ClearTest, ClearingWithoutTheMapLeavesNothing) {
    KVGame& game = *app.game;
    std::vector<int32_t> regionIds;
    for (const auto& region : game.GetRegionIndex().GetPathRegions()) regionIds.push_back(region->GetId());
    ASSERT_FALSE(regionIds.empty());
    EXPECT_EQ(game.ClearWorld(false), 1);
    EXPECT_TRUE(game.GetMapName().empty());
    EXPECT_EQ(game.GetTerrain(), nullptr);
    EXPECT_TRUE(game.GetRegionIndex().GetWorldPatchTypes().empty());
    EXPECT_TRUE(game.GetRegionIndex().GetWorldPatches().empty());
    EXPECT_TRUE(game.GetRegionIndex().GetPathRegions().empty());
    for (int32_t id : regionIds) EXPECT_EQ(game.GetRegionIndex().GetRegionById(id), nullptr) << id;
    EXPECT_TRUE(game.GetRegionIndex().GetMapRegions().empty());
    for (const KVGame::RegionTree& tree : game.GetRegionIndex().GetRegionTrees()) {
        EXPECT_TRUE(tree.GetEntries().empty());
        EXPECT_EQ(tree.GetChild(0), nullptr);
    }
    EXPECT_TRUE(game.GetCities().GetList().Empty());
    EXPECT_TRUE(game.GetBuildings().GetList().Empty());
    EXPECT_TRUE(game.GetTerrainProps().GetList().Empty());
    EXPECT_TRUE(game.GetRaidNodes().Empty());
    EXPECT_TRUE(game.GetBrigades().Empty());
    EXPECT_TRUE(game.GetObjectIds().empty());
}

// The fog the strategy map drew for the session goes with it.
TEST_F(ClearTest, ClearingTheWorldPaintsTheStrategyMapsFogOpaqueBlack) {
    KVGame& game = *app.game;
    KVVectorMap& map = game.GetVectorMap();
    map.CreateResources();
    ASSERT_TRUE(map.UpdateFogTexture());  // patch (15, 8), texels from (12, 8)
    auto texel = [&] {
        auto* texture = static_cast<gfx9::Texture*>(map.GetFogTexture()->GetTexture());
        gfx9::D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, gfx9::D3DLOCK_READONLY), gfx9::D3D_OK);
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + 10 * locked.Pitch + 14 * 4, 4);
        texture->UnlockRect(0);
        return value;
    };
    EXPECT_NE(texel(), 0xFF000000u);
    game.ClearWorld(true);
    EXPECT_EQ(texel(), 0xFF000000u);
}

// A map loaded under a game that has brigades frees the old map's path regions and patches: the
// path finder's open searches and the brigades standing in them let go of them first, and find
// the new map's.
TEST_F(ClearTest, AMapLoadedUnderBrigadesLeavesThemNothingOfTheOldMap) {
    KVGame& game = *app.game;
    KVPathRegionGraph& finder = game.MakePathRegionGraph();
    std::vector<int32_t> land;
    for (const auto& region : game.GetRegionIndex().GetPathRegions())
        if (region->GetFlags() & KVPathRegion::kLand) land.push_back(region->GetId());
    ASSERT_GE(land.size(), 2u);
    const auto centre = [&](int32_t id) { return game.GetRegionIndex().GetRegionById(id)->GetCentre(); };
    KVPathSearch* search =
        finder.RequestPath(centre(land.front()), centre(land.back()), false, 0.5f, true, true, false, nullptr, "march");
    ASSERT_NE(search->startRegion, nullptr);
    KVBrigade* marching = nullptr;
    for (auto it = game.GetBrigades().Begin(); it.IsValid(); ++it)
        if (it->GetID() == 0x10051) marching = &*it;
    ASSERT_NE(marching, nullptr);
    ASSERT_TRUE(marching->SetPosition(centre(land.front())));
    marching->UpdateRegionAndVisibility();
    ASSERT_EQ(marching->KVBrigade::GetPathRegion(), game.GetRegionIndex().GetRegionById(land.front()));
    ASSERT_NE(marching->GetWorldPatch(), nullptr);

    app.LoadMap();
    EXPECT_EQ(search->state, KVPathSearch::kFinished) << "the open search gives up";
    EXPECT_TRUE(search->failed);
    EXPECT_EQ(search->startRegion, nullptr);
    EXPECT_EQ(search->goalRegion, nullptr);
    EXPECT_TRUE(search->portals.empty());
    EXPECT_EQ(marching->KVBrigade::GetPathRegion(), nullptr);
    EXPECT_TRUE(marching->GetNearbyRegions().empty());
    EXPECT_EQ(marching->GetWorldPatch(), nullptr);
    finder.Think(16.0f);
    EXPECT_EQ(finder.GetSearches().size(), 1u) << "its holder lets it go";
    search->ReleaseReference();
    finder.Think(16.0f);
    EXPECT_TRUE(finder.GetSearches().empty());

    marching->UpdateRegion();
    EXPECT_EQ(marching->KVBrigade::GetPathRegion(), game.GetRegionIndex().GetRegionById(land.front()));
    marching->UpdateRegionAndVisibility();
    EXPECT_NE(marching->GetWorldPatch(), nullptr);
    EXPECT_EQ(game.ClearWorld(false), 1);
}

TEST(GameClear, ClearingAGameThatNeverLoadedAMapIsHarmless) {
    kvtest::GameApp app;
    EXPECT_EQ(app.game->ClearWorld(false), 1);
    EXPECT_EQ(app.game->ClearWorld(false), 1);
    EXPECT_EQ(app.game->ClearWorld(true), 1);
    EXPECT_EQ(app.game->GetTerrain(), nullptr);
}

}  // namespace kvgamecleartest
