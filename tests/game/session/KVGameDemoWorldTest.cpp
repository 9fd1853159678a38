// The demo world of the data set: the map the build makes from data/maps/Halvoria.xml goes
// through every step of the map load with the data set's types, and the campaign the game picks
// (resources\entities\campaigns\corvane.xml) places its city and brigades on it.

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DemoWorld.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVWorldObject.h"
#include "MapGameFixture.h"
#include "SavedSessionWorld.h"
#include "TestSession.h"
#include "WorldRun.h"
#include "game/brigades/KVFormationBox.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityFort.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVTarget.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntityPrimitiveMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/map/KVMapRegion.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/routes/KVRaidNode.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVGame.h"
#include "game/session/MapLoadItem.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestTask.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/session/KVSessionHost.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVEntityCargoPile.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using demoworld::Spec;

// What the program sets up before a campaign loads: the scheduler bins the game defines as it
// starts, which placed brigades are filed into, and the caravans' types, which the program's
// globals look up by name.
void PrepareForCampaign(kvtest::TestSession& session) {
    KVGame& game = *session.game;
    for (int32_t level = 0; level < 6; ++level) game.GetBrigadeScheduler().SetFrameBin(level, 1);
    auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
    for (std::size_t kind : {KVSession::kBrigadeLandCaravan, KVSession::kBrigadeSeaCaravan})
        game.EditTuning().specialBrigadeTypes[kind] = dynamic_cast<KVBrigadeType*>(
            entities.FindEntityType("brigade", KVSession::kSpecialBrigades[kind].typeName, KVBrigadeType::kClassId));
}

// The campaign read onto the demo map as the program reads it, after the shipped globals table
// when asked.
void LoadCampaign(kvtest::TestSession& session, bool shippedGlobals = false) {
    KVGame& game = *session.game;
    if (shippedGlobals) ASSERT_EQ(game.LoadGlobals(), 1);
    PrepareForCampaign(session);
    ASSERT_NO_THROW(game.LoadGame(ToWide(demoworld::CampaignFile().string()), true));
}

TEST(DemoWorld, TheMapLoadsWithItsRegionsCitiesTradeNodesRaidNodesAndProps) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    const KVRegionIndex& regions = game.GetRegionIndex();

    // Five named regions; the lake's path region is water and carries its polygon.
    for (const char* name : {"westfields", "eastridge", "lakeshore", "kymelands", "abderalands"})
        EXPECT_NE(regions.FindMapRegionByName(name), nullptr) << name;
    ASSERT_EQ(regions.GetPathRegions().size(), 12u);
    const KVPathRegion* lake = regions.FindPathRegionAt(RV3Vector(110.0f, 110.0f));
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(regions.FindMapRegionAt(RV3Vector(110.0f, 110.0f)), regions.FindMapRegionByName("lakeshore"));
    EXPECT_NE(lake, regions.FindPathRegionAt(RV3Vector(20.0f, 20.0f)));

    // The city of the ridge with its temple, and the props of the fields.
    KVCity* city = game.GetCities().FindById(700).Get();
    ASSERT_NE(city, nullptr);
    const KVEntityBuilding* temple = game.GetCityParts().FindById(701).Get();
    ASSERT_NE(temple, nullptr);
    // Standing on the ridge's ground, not under it (a building's height is the map's, not the terrain's).
    EXPECT_NEAR(temple->GetHeight(), game.GetTerrainHeight(96.0f, 40.0f), 0.3f);
    for (uint32_t id = 801; id <= 805; ++id) EXPECT_NE(game.GetTerrainProps().FindById(id).Get(), nullptr) << id;

    // Kyme on ground of its own; the trade nodes of both cities and the farm, of their kinds.
    KVCity* kyme = game.GetCities().FindById(720).Get();
    ASSERT_NE(kyme, nullptr);
    EXPECT_NE(kyme->GetPathRegion(), city->GetPathRegion());
    // A city is taken from anywhere within its named region: Kyme's holds the road before its
    // gate, not the fields where the player's soldiers and general start.
    ASSERT_EQ(kyme->GetMapRegion(), regions.FindMapRegionByName("kymelands"));
    EXPECT_TRUE(kyme->GetMapRegion()->Contains(RV3Vector(30.0f, 96.0f)));
    for (const RV3Vector& start : {RV3Vector(40.0f, 60.0f), RV3Vector(50.0f, 68.0f), RV3Vector(44.0f, 52.0f)})
        EXPECT_GT(kyme->GetMapRegion()->m_outline.DistanceTo(start, nullptr), 15.0f) << start.x << " " << start.y;
    // Abdera's holds the ground before its gates and the raid node raiders strike it from, not the
    // ridge's far north nor its foot by the lake, which stay the ridge's.
    ASSERT_EQ(city->GetMapRegion(), regions.FindMapRegionByName("abderalands"));
    for (const RV3Vector& near : {RV3Vector(96.0f, 31.0f), RV3Vector(84.0f, 60.0f), RV3Vector(112.0f, 60.0f)})
        EXPECT_TRUE(city->GetMapRegion()->Contains(near)) << near.x << " " << near.y;
    for (const RV3Vector& far : {RV3Vector(96.0f, 10.0f), RV3Vector(100.0f, 84.0f), RV3Vector(66.0f, 45.0f)}) {
        EXPECT_EQ(regions.FindMapRegionAt(far), regions.FindMapRegionByName("eastridge")) << far.x << " " << far.y;
        EXPECT_GT(city->GetMapRegion()->m_outline.DistanceTo(far, nullptr), 5.0f) << far.x << " " << far.y;
    }
    using Node = KVEntityBuildingType::TradeNode;
    for (auto [id, kind] : {std::pair{702u, Node::Land}, {703u, Node::Water}, {721u, Node::Land}, {722u, Node::Water},
                            {723u, Node::Land}, {730u, Node::Land}}) {
        const KVEntityBuilding* node = game.GetBuildings().FindById(id).Get();
        ASSERT_NE(node, nullptr) << id;
        EXPECT_EQ(node->GetBuildingType()->GetTradeNode(), kind) << id;
    }
    // A docks' entrance lies on the lake, where its ships set out.
    for (uint32_t id : {703u, 722u})
        EXPECT_EQ(regions.FindPathRegionAt(game.GetBuildings().FindById(id)->GetExit()), lake) << id;

    // The raid nodes stand for the cities, Kyme's for its farm too, in map order.
    ASSERT_EQ(game.GetRaidNodes().Size(), 2u);
    const KVRaidNode* coast = game.TrackRaidNodeById(900).Get();
    ASSERT_NE(coast, nullptr);
    std::vector<uint32_t> targets;
    for (const KVCmdObject::Ref& target : coast->GetTargets()) targets.push_back(target->GetID());
    EXPECT_EQ(targets, (std::vector<uint32_t>{720, 730}));
    // The node stands on plain land by the city, where the raiders it sends can march.
    EXPECT_EQ(coast->GetPathRegion(), regions.FindPathRegionAt(coast->GetPosition()));
    EXPECT_EQ(coast->GetPathRegion()->GetFlags() & (KVPathRegion::kLand | KVPathRegion::kCity), KVPathRegion::kLand);
    // A city knows the regions around its walls, where catapults besiege it from, and a
    // raid node aiming at it looks there.
    for (const KVCity* c : {city, kyme}) {
        const std::vector<KVPathRegion*>& near = c->GetNearbyRegions();
        EXPECT_NE(std::find(near.begin(), near.end(), c->GetPathRegion()), near.end()) << c->GetID();
    }
    const std::vector<KVPathRegion*>& aimed = coast->GetNearbyRegions();
    EXPECT_NE(std::find(aimed.begin(), aimed.end(), kyme->GetPathRegion()), aimed.end());
    // It lands on the lake's beach, ground of both land and water.
    ASSERT_TRUE(coast->HasLandingPoint());
    EXPECT_EQ(coast->GetLandingRegion(), regions.FindPathRegionAt(coast->GetLandingPoint()));
    EXPECT_EQ(coast->GetLandingRegion()->GetFlags() & (KVPathRegion::kLand | KVPathRegion::kWater),
              KVPathRegion::kLand | KVPathRegion::kWater);
}

namespace {

bool DemoIsOpenLand(const KVPathRegion* region) {
    return region && (region->GetFlags() & KVPathRegion::kLand) && !(region->GetFlags() & KVPathRegion::kCity) &&
           !region->IsBlocked();
}

// The edge of the other region that runs along this one the other way round, or null.
const KVPathRegionEdge* DemoSharedEdge(const KVPathRegionEdge& edge, const KVPathRegion& other) {
    for (uint32_t k = 0; k < other.GetCount(); ++k) {
        const KVPathRegionEdge* back = other.GetEdge(k);
        if (back->GetStartPoint() == edge.GetEndPoint() && back->GetEndPoint() == edge.GetStartPoint()) return back;
    }
    return nullptr;
}

}  // namespace

// The map's regions fit together: each border two regions share is linked from both sides and
// only there, every point of a border inland lies in a region the game finds, each city holds a
// small region of its own, and a land brigade anywhere off the cities can march anywhere else.
TEST(DemoWorld, ACitysSiegeLeaderStandsInTheCitysRegion) {
    // A goal that builds or besieges the city takes the leader as a point of interest, which
    // needs a region.
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVCity* city = session.game->GetCities().FindById(700).Get();
    ASSERT_NE(city, nullptr);
    const KVBrigade* leader = city->FindSiegeBrigade(0);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->GetID(), 710u);
    ASSERT_NE(city->GetPathRegion(), nullptr);
    EXPECT_EQ(leader->GetPathRegion(), city->GetPathRegion());
}

TEST(DemoWorld, ItsRegionsAreLinkedBothWaysAndLeaveNoLandCutOff) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    const KVRegionIndex& regions = game.GetRegionIndex();

    std::vector<const KVPathRegion*> open;
    for (const auto& region : regions.GetPathRegions()) {
        SCOPED_TRACE(region->GetId());
        if (DemoIsOpenLand(region.get())) open.push_back(region.get());
        for (uint32_t i = 0; i < region->GetCount(); ++i) {
            const KVPathRegionEdge& edge = *region->GetEdge(i);
            SCOPED_TRACE(i);
            const KVPathRegion* linked = edge.neighbour;
            for (const auto& other : regions.GetPathRegions()) {
                if (other.get() == region.get()) continue;
                const KVPathRegionEdge* back = DemoSharedEdge(edge, *other);
                if (!back) continue;
                EXPECT_EQ(linked, other.get()) << "a shared border links to the region behind it";
                EXPECT_EQ(back->neighbour, region.get()) << "and back from " << other->GetId();
            }
            if (linked) EXPECT_NE(DemoSharedEdge(edge, *linked), nullptr) << "a link runs along a shared border";
            // The edge's ends and middle, off the map's rim, lie in some region.
            const RV3Vector a = edge.GetStartPoint(), b = edge.GetEndPoint();
            for (const RV3Vector& at : {a, b, RV3Vector((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f)}) {
                if (at.x <= 0.0f || at.y <= 0.0f || at.x >= 128.0f || at.y >= 128.0f) continue;
                EXPECT_NE(regions.FindPathRegionAt(at), nullptr) << at.x << " " << at.y;
            }
        }
    }

    // Each city's region is its own footprint, and it leaves by land into open land towards any
    // target; Kyme, on the shore, by water too.
    for (uint32_t id : {700u, 720u}) {
        SCOPED_TRACE(id);
        KVCity* city = game.GetCities().FindById(id).Get();
        ASSERT_NE(city, nullptr);
        const KVPathRegion* own = city->GetPathRegion();
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->GetFlags() & KVPathRegion::kCity);
        EXPECT_TRUE(own->Contains(city->GetPosition()));
        EXPECT_LT(own->GetRadius(), 30.0f);
        for (const KVPathRegion* target : open) {
            RV3Vector at, direction;
            int32_t exit = -1;
            ASSERT_TRUE(city->FindEntrancePoint(target->GetCentre(), at, direction, exit, false, false)) << target->GetId();
            EXPECT_TRUE(DemoIsOpenLand(regions.FindPathRegionAt(at))) << target->GetId() << ": " << at.x << " " << at.y;
        }
    }
    KVCity* kyme = game.GetCities().FindById(720).Get();
    RV3Vector at, direction;
    int32_t exit = -1;
    ASSERT_TRUE(kyme->FindEntrancePoint(RV3Vector(100.0f, 108.0f), at, direction, exit, true, false));
    const KVPathRegion* shore = regions.FindPathRegionAt(at);
    ASSERT_NE(shore, nullptr);
    EXPECT_TRUE(shore->GetFlags() & KVPathRegion::kWater);

    // Every open land region reaches every other by the path search.
    KVPathRegionGraph& finder = game.GetPathRegionGraph() ? *game.GetPathRegionGraph() : game.MakePathRegionGraph();
    ASSERT_GE(open.size(), 9u);
    for (const KVPathRegion* from : open)
        for (const KVPathRegion* to : open) {
            if (from == to) continue;
            KVPathSearch* search =
                finder.RequestPath(from->GetCentre(), to->GetCentre(), false, 0.5f, true, true, false, nullptr, "march");
            for (int frame = 0; frame < 20 && search->state != KVPathSearch::kFinished; ++frame) finder.Think(0.016f);
            EXPECT_TRUE(search->Succeeded()) << from->GetId() << " to " << to->GetId();
            search->ReleaseReference();
        }
    finder.Think(0.016f);
}

// A campaign may set any of the map's buildings outside the cities to its ruins or raise it:
// pointing at one shows its name and tooltip, whose texts its kind must have in both states.
TEST(DemoWorld, EveryBuildingOfTheMapIsNamedAndDescribedAsRuinsAndStanding) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    std::set<const KVEntityBuilding*> cityParts;
    for (const KVCity& city : session.game->GetCities().GetList())
        for (const auto& part : city.GetBuildingParts()) cityParts.insert(part.Get());
    int buildings = 0;
    for (KVEntityBuilding& building : session.game->GetBuildings().GetList()) {
        if (cityParts.count(&building) != 0) continue;
        for (const float stage : {0.0f, 1.0f}) {
            building.SetConstructionStage(stage);
            std::wstring title, tooltip;
            EXPECT_NO_THROW({
                title = building.GetDisplayName().Expand();
                tooltip = building.FillTooltip().Expand();
            }) << building.GetID() << " at stage " << stage;
            EXPECT_FALSE(title.empty()) << building.GetID() << " at stage " << stage;
        }
        ++buildings;
    }
    EXPECT_GT(buildings, 0);
}

// The cities' own buildings (their temples, markets and docks) are picked out by the pointer as
// well, standing or in ruins: each shows its name and tooltip.
TEST(DemoWorld, EveryBuildingOfTheCitiesIsNamedAndDescribedAsRuinsAndStanding) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    int parts = 0;
    for (KVCity& city : session.game->GetCities().GetList())
        for (const auto& ref : city.GetBuildingParts()) {
            KVEntityBuilding* part = ref.Get();
            if (!part) continue;
            const std::string name = part->GetBuildingType() ? part->GetBuildingType()->GetTypeName() : std::string();
            for (const float stage : {0.0f, 1.0f}) {
                part->SetConstructionStage(stage);
                std::wstring title, tooltip;
                EXPECT_NO_THROW({
                    title = part->GetDisplayName().Expand();
                    tooltip = part->FillTooltip().Expand();
                }) << name << " of city " << city.GetID() << " at stage " << stage;
                EXPECT_FALSE(title.empty()) << name << " at stage " << stage;
            }
            ++parts;
        }
    EXPECT_GT(parts, 0);
}

TEST(DemoWorld, TheCampaignPlacesTheCitiesTheBrigadesTheGeneralAndTheTradeRoutes) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session));

    std::map<std::string, RV3Vector> placed;
    std::map<std::string, int> caravans;
    for (KVBrigade& brigade : game.GetBrigades()) {
        if (brigade.IsDummy()) continue;
        if (brigade.GetTradeRoute().IsValid()) ++caravans[brigade.GetBrigadeType()->GetTypeName()];
        else if (!brigade.GetScriptTag().empty()) placed[brigade.GetScriptTag()] = brigade.GetPosition();
    }
    // The player's three and the computer's two, one of each computer faction.
    ASSERT_EQ(placed.size(), 5u);
    for (const char* tag : {"westhoplites", "ridgearchers", "strategos", "kymehoplites", "teosguard"})
        ASSERT_TRUE(placed.count(tag)) << tag;
    EXPECT_FLOAT_EQ(placed["westhoplites"].x, 40.0f);
    EXPECT_FLOAT_EQ(placed["ridgearchers"].y, 60.0f);
    EXPECT_FLOAT_EQ(placed["strategos"].x, 50.0f);
    EXPECT_EQ(game.FindBrigadeByTag("kymehoplites")->GetFaction()->GetName(), L"Kyme");
    EXPECT_EQ(game.FindBrigadeByTag("teosguard")->GetFaction()->GetName(), L"Teos");
    EXPECT_EQ(game.GetCities().FindById(720)->GetFaction()->GetName(), L"Kyme");
    EXPECT_EQ(game.FindCmdObject(3270)->GetFaction()->GetName(), L"Teos");
    KVCity* city = game.GetCities().FindById(700).Get();
    ASSERT_NE(city, nullptr);
    EXPECT_TRUE(city->IsCapital());
    // The map's own objects carry map IDs, so putting the session back to the map before the
    // campaign keeps them (props with IDs of the transient space would be erased).
    // The independents' spawn points add their marks, with IDs of play.
    std::size_t mapProps = 0;
    for (const KVEntityTerrainProp& prop : game.GetTerrainProps().GetList())
        mapProps += prop.GetID() < KVWorldObject::kPlayIdOrMask ? 1 : 0;
    EXPECT_EQ(mapProps, 5u);
    EXPECT_NE(game.GetCityParts().FindById(701).Get(), nullptr);

    // Two active routes, each a farm's road to its city's market with its cart: Abdera's on the
    // ridge, Kyme's to its west market.
    const struct {
        uint32_t id, start, end;
        bool     water;
        uint32_t upgrade;
        size_t   caravans;
    } routes[] = {{65600, 3248, 702, false, 0, 1}, {65601, 730, 723, false, 0, 1}};
    ASSERT_EQ(game.GetTradeRoutes().Size(), 2u);
    for (const auto& r : routes) {
        SCOPED_TRACE(r.id);
        KVTradeRoute* route = game.TrackTradeRouteById(r.id).Get();
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->GetState(), KVTradeRoute::RouteState::Active);
        EXPECT_EQ(route->GetStartNodeId(), r.start);
        EXPECT_EQ(route->GetEndNodeId(), r.end);
        EXPECT_EQ(route->IsWaterRoute(), r.water);
        EXPECT_EQ(route->GetUpgradeLevel(), r.upgrade);
        ASSERT_EQ(route->GetCaravans().size(), r.caravans);
        for (KVTradeCaravan& caravan : route->GetCaravans()) {
            ASSERT_TRUE(caravan.brigade.IsValid());
            EXPECT_GT(caravan.brigade->GetUnitCount(), 0u) << "a caravan the world can draw";
        }
    }
    EXPECT_EQ(caravans["landcaravanbrigade"], 2);
}

// Every kind of brigade that has men to beat has a rout formation, which a beaten brigade, a
// caravan or a flock among them, flees or gives itself up in: without one the rout raised out of
// the frame and ended the game. Group heads have no men of their own.
TEST(DemoWorld, EveryBrigadeTypeThatCanBeBeatenHasARoutFormation) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
    int checked = 0;
    for (const auto& [key, type] : entities.Types()) {
        const auto* brigade = dynamic_cast<const KVBrigadeType*>(type.get());
        if (!brigade || brigade->GetTypeName() == "dummy" || brigade->GetTypeName() == "waterdummy") continue;
        EXPECT_NE(brigade->GetFormationType(FormationKind::Rout), nullptr) << brigade->GetTypeName();
        ++checked;
    }
    EXPECT_GE(checked, 10) << "the soldiers, the workers, the ships, the caravans, the migrants and the flocks";
}

// The campaign as it stood when Kyme was the player's too: Kyme's city and farm Abdera's, and
// the ship of the lake route between the two cities' docks, which the campaign itself no longer
// runs (a route's ends belong to one faction, and Kyme is the enemy's). A sea caravan's cases
// need it.
void LoadCampaignWithTheLakeShip(kvtest::TestSession& session, bool shippedGlobals = false) {
    KVGame& game = *session.game;
    if (shippedGlobals) ASSERT_EQ(game.LoadGlobals(), 1);
    PrepareForCampaign(session);
    std::string text = demoworld::FileBytes(demoworld::CampaignFile());
    const std::string kyme = "<faction>Kyme</faction>";
    std::size_t at = text.find("<city id='720'>");
    for (const char* holding : {"<city id='720'>", "<building id='730'>"}) {
        at = text.find(kyme, text.find(holding));
        ASSERT_NE(at, std::string::npos) << holding;
        text.replace(at, kyme.size(), "<faction>Abdera</faction>");
    }
    const std::size_t end = text.rfind("</scenario>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, R"(<traderoute id='65602'><state>active</state><pathlength>32.4362</pathlength>
<startnodeid>722</startnodeid><startobjid>720</startobjid><startpos>74 110</startpos>
<endnodeid>703</endnodeid><endobjid>700</endobjid><endpos>102 94</endpos><waterroute>true</waterroute>
<path segmenttype='l'><pt1>74 110</pt1><pt2>88 100</pt2><len>17.2047</len><dir>0.813733 -0.581238</dir>
<nextsegment segmenttype='l'><pt1>88 100</pt1><pt2>102 94</pt2><len>15.2315</len><dir>0.919145 -0.393919</dir></nextsegment></path>
<caravan><state>normal</state><fwd>true</fwd><trgtpathpos>20</trgtpathpos><pathpos>20</pathpos><alpha>1</alpha><cargo>6</cargo></caravan>
</traderoute>
)");
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "demo-world-lake-ship";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "lakeship.xml";
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_NO_THROW(game.LoadGame(ToWide(file.string()), true));
    std::filesystem::remove_all(folder);
}

// A beaten caravan, cart or ship, gives itself up or flees as soldiers do, and the game goes on.
TEST(DemoWorld, ABeatenCaravanSurrendersOrFleesAndTheGameGoesOn) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session));
    std::vector<KVBrigade*> caravans;
    for (KVBrigade& brigade : game.GetBrigades())
        if (brigade.GetTradeRoute().IsValid()) caravans.push_back(&brigade);
    ASSERT_GE(caravans.size(), 2u);
    for (std::size_t i = 0; i < caravans.size(); ++i) {
        KVBrigade& caravan = *caravans[i];
        SCOPED_TRACE(caravan.GetBrigadeType()->GetTypeName() + " " + std::to_string(caravan.GetID()));
        try {
            if (i % 2 == 0) caravan.ExecuteSurrender();
            else caravan.ExecuteRout();
        } catch (const RV3Exception& e) {
            FAIL() << e.NarrowMessage();
        }
    }
}

// The unit pass takes a man who is dying or dead out of his brigade's ranks, unless the
// action-debug filter picks him: then he stays, to be watched playing it.
TEST(DemoWorld, ADyingManLeavesTheRanksUnlessTheActionDebugFilterPicksHim) {
    savedsession::BuiltStringTables tables;
    kvtest::SessionSpec spec = Spec();
    spec.dataFolder = KESTRION_BUILD_DATA_DIR;  // the men draw with the build's pictures
    // The action the men die by outlives the session, which ends the one who is let die.
    KVUnitAction dying;
    dying.type = KVUnitAction::Dying;
    kvtest::TestSession session(spec);
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session));
    KVBrigade* hoplites = game.FindBrigadeByTag("westhoplites");
    ASSERT_NE(hoplites, nullptr);
    if (!hoplites->AreUnitsCached()) hoplites->SetCached();
    ASSERT_GE(hoplites->GetUnits().size(), 2u);
    struct Restore {
        ~Restore() { KVUnitActionDebugFilter::Get() = KVUnitActionDebugFilter(); }
    } restore;
    for (const bool picked : {true, false}) {
        SCOPED_TRACE(picked ? "picked by the filter" : "not picked");
        KVEntityUnit* man = hoplites->GetUnits().front().unit.Get();
        ASSERT_NE(man, nullptr);
        KVUnitActionDebugFilter::Get() = KVUnitActionDebugFilter();
        if (picked) {
            KVUnitActionDebugFilter::Get().actionType = KVUnitAction::Dying;
            KVUnitActionDebugFilter::Get().unitId = static_cast<int32_t>(man->GetID());
        }
        const std::size_t before = hoplites->GetUnits().size();
        KVUnitAction* const was = man->currentAction;
        man->currentAction = &dying;
        hoplites->UpdateUnits();
        EXPECT_EQ(hoplites->GetUnits().size(), picked ? before : before - 1);
        if (picked) man->currentAction = was;
    }
}

// The shipped capture order reaches every building of the world from its gate, where a brigade's
// walk to it ends: with no reach a brigade sent to take a farm stood at its gate for the rest of
// the game.
TEST(DemoWorld, ABrigadeAtABuildingsGateIsInReachToCaptureIt) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    PrepareForCampaign(session);
    auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityCommandType>::Instance(), "command");
    demoworld::LoadDataFiles(session, {"commands.xnt"});
    ASSERT_NO_THROW(game.LoadGame(ToWide(demoworld::CampaignFile().string()), true));
    KVBrigade* hoplites = game.FindBrigadeByTag("westhoplites");
    ASSERT_NE(hoplites, nullptr);
    std::set<const KVEntityBuilding*> cityParts;
    for (const KVCity& city : game.GetCities().GetList())
        for (const auto& part : city.GetBuildingParts()) cityParts.insert(part.Get());
    int buildings = 0;
    for (KVEntityBuilding& building : game.GetBuildings().GetList()) {
        if (cityParts.count(&building) != 0) continue;
        KVCmdObject::Ref ref;
        building.GetTrackedSelf(ref);
        std::unique_ptr<KVEntityCommand> capture =
            KVEntityCommand::Create(entities, "capture", KVTarget(ref, building.GetEntrancePoint()));
        ASSERT_NE(capture, nullptr);
        hoplites->PlaceAt(building.GetEntrancePoint());
        const float reach = capture->GetCommandType()->GetMinTargetDistance();
        EXPECT_LE(hoplites->GetEngageDistance(&building, capture.get()), reach * reach)
            << "building " << building.GetID() << " of kind " << building.GetObjectType();
        ++buildings;
    }
    EXPECT_GE(buildings, 4) << "the farms, the outpost, the fort and the mine";
}

// The campaign discovers the fields and the ridge as it starts: their cities come out of the fog
// in the first frames, though nothing of the player's has moved near them.
// A defeated caravan, cart or ship, leaves its cargo in a pile of the data set's pile type, which
// the brigade types name by default.
TEST(DemoWorld, ADefeatedCaravanLeavesItsSuppliesInAPileOnLandAndAtSea) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaignWithTheLakeShip(session));
    for (const char* kind : {"landcaravanbrigade", "seacaravanbrigade"}) {
        KVBrigade* caravan = nullptr;
        for (KVBrigade& brigade : game.GetBrigades())
            if (!caravan && brigade.GetTradeRoute().IsValid() && brigade.GetBrigadeType()->GetTypeName() == kind)
                caravan = &brigade;
        ASSERT_NE(caravan, nullptr) << kind;
        const float supplies = caravan->GetSupplies();
        ASSERT_GT(supplies, 1.0f) << kind;
        const std::size_t before = game.GetCargoPiles().Size();
        try {
            caravan->OnDefeated(0, {});
        } catch (const RV3Exception& e) {
            FAIL() << kind << ": " << e.NarrowMessage();
        }
        ASSERT_EQ(game.GetCargoPiles().Size(), before + 1) << kind;
        const KVEntityCargoPile* pile = nullptr;
        for (const KVEntityCargoPile& each : game.GetCargoPiles()) pile = &each;
        ASSERT_NE(pile, nullptr);
        EXPECT_FLOAT_EQ(pile->GetAmount(), supplies) << kind;
        EXPECT_EQ(pile->GetCargoType(), KVCmdObject::kCargoSupplies) << kind;
    }
}

TEST(DemoWorld, TheCitiesOfTheRegionsTheCampaignDiscoversComeOutOfTheFogWithinTwoFrames) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    PrepareForCampaign(session);
    ASSERT_TRUE(game.GetTuning().fogOfWar);
    ASSERT_NO_THROW(game.LoadGame(ToWide(demoworld::CampaignFile().string()), true));
    for (const char* name : {"westfields", "eastridge", "kymelands", "abderalands"})
        ASSERT_TRUE(game.GetRegionIndex().FindMapRegionByName(name)->m_discovered) << name;

    // The fog the discovery cleared is redrawn at the end of the first frame; the cities look at it on the next.
    kvtest::Run(game, 2);
    for (uint32_t id : {700u, 720u}) {
        const KVCity* city = game.GetCities().FindById(id).Get();
        ASSERT_NE(city, nullptr) << id;
        EXPECT_TRUE(city->IsDiscovered()) << id;
    }
    for (uint32_t id : {702u, 721u}) EXPECT_TRUE(game.GetBuildings().FindById(id)->IsDiscovered()) << id;
}

}  // namespace

namespace {

// A saved game lists a brigade's container after the brigade, which is read first as if it stood
// on the map. Once inside, it watches no ground: a soldier nearby that found it there would make
// its men in the field, and a recruit they took in the city would find no place in a formation.
TEST(DemoWorld, ABrigadeLoadedInsideACityWatchesNoGroundAndNoOneNearbyFindsIt) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    PrepareForCampaign(session);
    ASSERT_TRUE(game.GetTuning().fogOfWar);
    std::string text = demoworld::FileBytes(demoworld::CampaignFile());
    const std::size_t end = text.rfind("</scenario>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "<xref-brigade-container brigade-id='65536' container-id='700'/>");
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "demo-world-garrison";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "garrisoned.xml";
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_NO_THROW(game.LoadGame(ToWide(file.string()), true));

    auto& garrison = dynamic_cast<KVBrigade&>(game.GetObjectById(65536));
    ASSERT_TRUE(garrison.GetContainer().IsValid());
    EXPECT_EQ(garrison.GetContainer()->GetID(), 700u);
    EXPECT_TRUE(garrison.GetWorldPatches().empty());
    // Read in before its container was, the brigade goes on at the level of one inside it, as every
    // scheduled brigade goes on at the level its whole loaded state gives.
    for (KVBrigade& brigade : game.GetBrigades()) {
        const int32_t loaded = brigade.GetSchedulerPriority();
        if (loaded < 0) continue;
        brigade.UpdateSchedulerPriority();
        EXPECT_EQ(brigade.GetSchedulerPriority(), loaded) << brigade.GetID();
    }
    EXPECT_EQ(garrison.GetSchedulerPriority(), 4) << "a day's bin: inside, full and given no order";
    auto& strategos = dynamic_cast<KVBrigade&>(game.GetObjectById(65540));
    ASSERT_FALSE(strategos.GetWorldPatches().empty()) << "the general in the field watches the ground around it";
    for (KVBrigade& other : game.GetBrigades()) {
        std::vector<KVBrigade*> nearby;
        other.GetNearbyBrigades(nearby);
        EXPECT_TRUE(std::find(nearby.begin(), nearby.end(), &garrison) == nearby.end()) << other.GetID();
    }
    kvtest::Run(game, 2);
    EXPECT_FALSE(garrison.AreUnitsCached()) << "inside its city the brigade has no men in the field";
    std::filesystem::remove_all(folder);
}

// A game goes on from a load as it would have from the frame it was saved after: the first frame
// moves every brigade its bin holds, as every frame of the game does.
TEST(DemoWorld, TheFirstFrameAfterALoadUpdatesEveryScheduledBrigade) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session));
    game.SetPaused(false);
    kvtest::Run(game, 1);
    int scheduled = 0;
    for (KVBrigade& brigade : game.GetBrigades()) {
        if (brigade.GetSchedulerPriority() < 0) continue;
        ++scheduled;
        EXPECT_EQ(brigade.GetClockStamp(), game.GetGameTime().GetRealClock()) << brigade.GetID();
    }
    EXPECT_GT(scheduled, 0);
}

// A saved game edited by hand may put the general inside the hoplites, whose ranks hold no man of
// his: the load takes him in as their merged general, and the game plays on.
TEST(DemoWorld, AGeneralASaveOfTheCampaignPutsInsideTheHoplitesLoadsAndPlays) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session));
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "demo-world-general";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "general.KestrionSaveGame";
    ASSERT_NO_THROW(game.SaveGame(ToWide(file.string()), true, true));
    std::string text = demoworld::FileBytes(file);
    const std::size_t end = text.rfind("</scenario>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "<xref-brigade-container brigade-id='65540' container-id='65536'/>");
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_NO_THROW(game.LoadGame(ToWide(file.string()), true));

    auto& hoplites = dynamic_cast<KVBrigade&>(game.GetObjectById(65536));
    auto& general = dynamic_cast<KVBrigade&>(game.GetObjectById(65540));
    EXPECT_EQ(general.GetMergedGeneralHost(), &hoplites);
    game.SetPaused(false);
    try {
        kvtest::Run(game, 3);
    } catch (const RV3Exception& error) {
        FAIL() << error.NarrowMessage();
    }
    std::filesystem::remove_all(folder);
}

// The hoplites take no one into their ranks but a general. The strategos who joins them marches at
// their front, his man theirs, leading them with his skills, and the selection goes with him; as he
// leaves, or is released, he takes his man back: with the men on the map the very man, and stands
// where he stood; without them a rank of his kind, and stands where the hoplites stand.
TEST(DemoWorld, TheStrategosMarchesInTheHoplitesRanksUntilHeLeavesOrIsReleased) {
    savedsession::BuiltStringTables tables;
    kvtest::SessionSpec spec = Spec();
    spec.dataFolder = KESTRION_BUILD_DATA_DIR;  // the men draw with the build's pictures
    kvtest::TestSession session(spec);
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session));
    KVBrigade* hoplites = game.FindBrigadeByTag("westhoplites");
    KVBrigade* strategos = game.FindBrigadeByTag("strategos");
    KVBrigade* archers = game.FindBrigadeByTag("ridgearchers");
    ASSERT_TRUE(hoplites && strategos && archers);
    const std::size_t ranks = hoplites->GetUnits().size();

    try {
        hoplites->AddContained(KVCmdObject::Ref(archers->GetSelfRef()));
        ADD_FAILURE() << "the archers joined the hoplites";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.NarrowMessage(),
                  "Error trying to add non-general (65538, archers) to a brigade (65536, hoplites).");
    }
    EXPECT_FALSE(archers->GetContainer().IsValid());
    EXPECT_EQ(hoplites->GetUnits().size(), ranks);

    ASSERT_EQ(strategos->GetUnits().size(), 1u);
    const KVEntityUnitType* his = strategos->GetUnits().front().type;
    strategos->SetSkillLevel(2, 3);
    const std::array<int32_t, KVBrigade::kSkillCount> none{};
    ASSERT_EQ(hoplites->GetGroupSkills(), none);
    for (const bool cached : {true, false}) {
        for (const bool released : {false, true}) {
            SCOPED_TRACE(std::string(cached ? "men on the map, " : "no men on the map, ") +
                         (released ? "released" : "leaving"));
            if (cached) {
                hoplites->SetCached();
            } else {
                hoplites->ClearCached();
                strategos->ClearCached();
            }
            ASSERT_EQ(hoplites->AreUnitsCached(), cached);
            game.SelectOnly(KVCmdObject::Ref(strategos->GetSelfRef()));
            hoplites->AddContained(KVCmdObject::Ref(strategos->GetSelfRef()));

            EXPECT_EQ(strategos->GetMergedGeneralHost(), hoplites);
            EXPECT_EQ(strategos->AreUnitsCached(), cached);
            ASSERT_EQ(hoplites->GetUnits().size(), ranks + 1);
            EXPECT_EQ(hoplites->GetUnits().front().type, his) << "he marches at the front";
            KVEntityUnit* man = hoplites->GetUnits().front().unit.Get();
            if (cached) {
                ASSERT_NE(man, nullptr);
                EXPECT_EQ(man, strategos->GetUnits().front().unit.Get());
                EXPECT_EQ(man->brigade.Get(), hoplites);
            } else {
                EXPECT_EQ(man, nullptr);
            }
            EXPECT_EQ(hoplites->GetGroupSkills(), strategos->GetSkillLevels());
            EXPECT_EQ(game.GetFirstSelected(), hoplites);
            EXPECT_EQ(game.CountSelected(0), 1u);

            if (released) {
                std::vector<KVBrigade::BrigadeRef> out;
                hoplites->ReleaseContents(out);
                ASSERT_EQ(out.size(), 1u);
                EXPECT_EQ(out.front().Get(), strategos);
            } else {
                hoplites->RemoveContained(strategos->GetID());
            }
            EXPECT_FALSE(strategos->GetContainer().IsValid());
            EXPECT_EQ(hoplites->GetUnits().size(), ranks);
            EXPECT_TRUE(std::none_of(hoplites->GetUnits().begin(), hoplites->GetUnits().end(),
                                     [his](const KVBrigade::UnitEntry& entry) { return entry.type == his; }));
            EXPECT_EQ(hoplites->GetGroupSkills(), none);
            RV3Vector at, host;
            strategos->GetPosition2D(at);
            hoplites->GetPosition2D(host);
            if (cached) {
                EXPECT_EQ(man->brigade.Get(), strategos);
                EXPECT_EQ(strategos->GetUnits().front().unit.Get(), man);
                EXPECT_FLOAT_EQ(at.x, man->position.x);
                EXPECT_FLOAT_EQ(at.y, man->position.y);
            } else {
                EXPECT_FLOAT_EQ(at.x, host.x);
                EXPECT_FLOAT_EQ(at.y, host.y);
            }
        }
    }
}

// Joined in the field and saved, the strategos comes back in the hoplites' ranks, once, and the
// game plays on with him at their head.
TEST(DemoWorld, TheStrategosInTheHoplitesRanksSavesLoadsAndPlays) {
    savedsession::BuiltStringTables tables;
    kvtest::SessionSpec spec = Spec();
    spec.dataFolder = KESTRION_BUILD_DATA_DIR;
    kvtest::TestSession session(spec);
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session));
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "demo-world-merged";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "merged.KestrionSaveGame";
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "men on the map" : "no men on the map");
        KVBrigade* hoplites = game.FindBrigadeByTag("westhoplites");
        KVBrigade* strategos = game.FindBrigadeByTag("strategos");
        ASSERT_TRUE(hoplites && strategos);
        if (strategos->GetContainer().IsValid()) strategos->GetContainer()->RemoveContained(strategos->GetID());
        if (cached) {
            hoplites->SetCached();
        } else {
            hoplites->ClearCached();
            strategos->ClearCached();
        }
        const std::size_t ranks = hoplites->GetUnits().size();
        hoplites->AddContained(KVCmdObject::Ref(strategos->GetSelfRef()));
        ASSERT_EQ(hoplites->GetUnits().size(), ranks + 1);
        ASSERT_NO_THROW(game.SaveGame(ToWide(file.string()), true, true));
        ASSERT_NO_THROW(game.LoadGame(ToWide(file.string()), true));

        auto& loaded = dynamic_cast<KVBrigade&>(game.GetObjectById(65536));
        auto& general = dynamic_cast<KVBrigade&>(game.GetObjectById(65540));
        EXPECT_EQ(general.GetMergedGeneralHost(), &loaded);
        ASSERT_EQ(loaded.GetUnits().size(), ranks + 1) << "his rank once, beside the hoplites' own";
        EXPECT_EQ(loaded.GetUnits().front().type, general.GetUnits().front().type);
        game.SetPaused(false);
        try {
            kvtest::Run(game, 3);
        } catch (const RV3Exception& error) {
            FAIL() << error.NarrowMessage();
        }
        game.SetPaused(true);
        EXPECT_EQ(general.GetMergedGeneralHost(), &loaded);
        EXPECT_EQ(loaded.GetUnits().size(), ranks + 1);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

// On the shipped table a farm of the map grows autumn's crop a day and fills up to its store, no
// further; a captive city of any size has room for the garrison it needs to stay quiet, however
// hostile its captor; and the hill fort houses a whole brigade of the data set's soldiers.
TEST(DemoWorld, TheShippedTableGrowsTheFarmsAndHousesTheGarrisons) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session, true));
    game.SetPaused(false);
    const KVTuning& tuning = game.GetTuning();

    auto* farm = dynamic_cast<KVEntityFarm*>(game.GetBuildings().FindById(730).Get());
    ASSERT_NE(farm, nullptr);
    // The first day of autumn, the store emptied.
    game.SetGameDay(3.0f * 0.25f * tuning.daysInYear + tuning.daysInYear);
    farm->RemoveCargo(KVCmdObject::kCargoSupplies, farm->GetCargo(KVCmdObject::kCargoSupplies));
    farm->StampTime();
    const auto days = [&](int count) {
        for (int day = 0; day < count; ++day) {
            game.StepWorld(KVFrameStep::ClockOnly(tuning.msecInDay));
            farm->Think();
            farm->StampTime();
        }
    };
    days(10);
    EXPECT_NEAR(farm->GetCargo(KVCmdObject::kCargoSupplies), 10.0f * tuning.fallFarmRate, 0.05f * tuning.fallFarmRate);
    days(static_cast<int>(std::ceil(tuning.farmCapacity / tuning.fallFarmRate)));
    const float full = farm->GetCargo(KVCmdObject::kCargoSupplies);
    EXPECT_GE(full, tuning.farmCapacity);
    days(5);
    EXPECT_LE(farm->GetCargo(KVCmdObject::kCargoSupplies), full + 1e-3f) << "a full farm stops filling";

    ASSERT_GE(game.GetFactions().size(), 2u);
    for (KVCity& city : game.GetCities().GetList()) {
        const int32_t own = city.GetOwnFactionIndex();
        const int32_t captor = own == 0 ? 1 : 0;
        game.GetFactionRelation(static_cast<uint32_t>(own), static_cast<uint32_t>(captor)).hostility = 1.0f;
        city.SetCaptorFaction(captor);
        for (const float natives : {1.0f, 3.0f, 5.0f, 10.0f, 27.0f}) {
            city.SetNativePopulation(natives);
            EXPECT_GT(city.GetGarrisonCapacity(), 0u) << city.GetID() << " of " << natives;
            EXPECT_GE(city.GetGarrisonCapacity(), city.ComputeRequiredGarrison(true)) << city.GetID() << " of " << natives;
        }
    }
    auto* fort = dynamic_cast<KVEntityFort*>(game.GetBuildings().FindById(3270).Get());
    ASSERT_NE(fort, nullptr);
    for (const char* soldiers : {"hoplites", "archers"}) {
        const auto* type = dynamic_cast<const KVBrigadeType*>(dynamic_cast<RV3EntityManager&>(*session.GetEntityManager())
                                                                   .FindEntityType("brigade", soldiers, KVBrigadeType::kClassId));
        ASSERT_NE(type, nullptr) << soldiers;
        EXPECT_GE(fort->GetMaxGarrison(), type->GetBuildValues().unitCount) << soldiers;
    }
}

// Every brigade of the campaign that eats carries its food: it holds the rations it starts with
// and weeks more, and a caravan holds what its route loads it with, so the brigade panel's bars
// and a soldier's taking on of supplies mean something.
TEST(DemoWorld, EveryBrigadeThatEatsCarriesWeeksOfFoodAndEveryCaravanItsLoad) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadCampaignWithTheLakeShip(session, true));
    const float perManADay = game.GetTuning().unitSupplyConsumption;
    ASSERT_GT(perManADay, 0.0f);
    std::set<std::string> seen;
    for (KVBrigade& brigade : game.GetBrigades()) {
        if (brigade.IsDummy() || brigade.GetUnitCount() == 0) continue;
        const std::string type = brigade.GetBrigadeType()->GetTypeName();
        SCOPED_TRACE(type);
        seen.insert(type);
        const float capacity = brigade.GetSupplyCapacity();
        EXPECT_GE(capacity, brigade.GetCargoTotal()) << "it holds what it starts with";
        if (brigade.ConsumesSupplies())
            EXPECT_GE(capacity / (perManADay * static_cast<float>(brigade.GetUnitCount())), 20.0f) << "days of food";
        if (brigade.IsCaravan()) EXPECT_GE(capacity, 50.0f) << "a caravan's fullest load";
    }
    for (const char* type : {"hoplites", "archers", "general", "landcaravanbrigade", "seacaravanbrigade"})
        EXPECT_TRUE(seen.count(type)) << type;
}

// Abdera's walls, raised by the campaign's record of the city: the ring of the map stands with a
// catapult of the data set on each of its four towers (its two gatehouses carry none), and each
// gate leads out onto the ridge's open land.
TEST(DemoWorld, AWalledCityStandsWithACatapultOnEachTowerAndAWayOutOfEachGate) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_EQ(game.LoadGlobals(), 1);
    PrepareForCampaign(session);
    std::string text = demoworld::FileBytes(demoworld::CampaignFile());
    const std::size_t walls = text.find("<walls>0</walls>", text.find("<scripttag>Abdera</scripttag>"));
    ASSERT_NE(walls, std::string::npos);
    text.replace(walls, 16, "<walls>1</walls>");
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "demo-world-walled";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "walled.xml";
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_NO_THROW(game.LoadGame(ToWide(file.string()), true));
    std::filesystem::remove_all(folder);

    KVCity* abdera = game.GetCities().FindById(700).Get();
    ASSERT_NE(abdera, nullptr);
    ASSERT_EQ(abdera->GetWalls(), 1.0f);
    ASSERT_EQ(abdera->GetOutline().size(), 6u);
    ASSERT_EQ(abdera->GetExits().size(), 2u) << "a gate found no way out";
    for (const KVCity::Exit& exit : abdera->GetExits()) {
        const KVPathRegion* outside = game.GetRegionIndex().FindPathRegionAt(exit.position);
        ASSERT_NE(outside, nullptr);
        EXPECT_EQ(outside->GetFlags() & (KVPathRegion::kLand | KVPathRegion::kCity), KVPathRegion::kLand);
    }
    // A land brigade outside enters by the nearer gate.
    RV3Vector at, direction;
    int32_t gate = -1;
    ASSERT_TRUE(abdera->FindEntrancePoint(RV3Vector(96.0f, 80.0f), at, direction, gate, false, false));
    EXPECT_EQ(at, abdera->GetExits()[static_cast<std::size_t>(gate)].position);
    EXPECT_GT(at.y, 55.5f) << "the way in from the south is not the south gate's";
    // The catapults stand once the wall's level is set, as the city's tick does.
    kvtest::Run(game, 1);
    std::size_t catapults = 0;
    for (const KVCity::TurretRef& ref : abdera->GetTurrets()) catapults += ref.Get() ? 1 : 0;
    EXPECT_EQ(catapults, 4u);
}

// Each city's region reaches just past its wall ring, so that the step out of a gate crosses into
// the open land around it: the way out stands there, by the gate, and the load finds no gate
// that misses its region's edge. A ring beyond its region put each way out a stride and a half
// off and noted every gate on each start.
TEST(DemoWorld, EachCityGateStepsOutAcrossItsRegionsEdge) {
    savedsession::BuiltStringTables tables;
    // The ways out are found once the map's regions stand, as the session loads the map.
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    kvtest::TestSession session(Spec());
    const std::vector<std::string> notes = plat::CapturedDebugOutput();
    plat::CaptureDebugOutput(false);
    for (const std::string& note : notes) EXPECT_EQ(note.find("entrance does not intersect"), std::string::npos) << note;

    KVGame& game = *session.game;
    for (uint32_t id : {700u, 720u}) {
        SCOPED_TRACE(id);
        KVCity* city = game.GetCities().FindById(id).Get();
        ASSERT_NE(city, nullptr);
        std::vector<RV3Vector> gates;
        for (const KVCity::OutlinePoint& corner : city->GetOutline())
            if (corner.gate) gates.emplace_back(city->GetPosition().x + corner.dx, city->GetPosition().y + corner.dz);
        ASSERT_EQ(city->GetExits().size(), gates.size());
        for (std::size_t i = 0; i < gates.size(); ++i) {
            const RV3Vector& exit = city->GetExits()[i].position;
            EXPECT_LT(std::hypot(exit.x - gates[i].x, exit.y - gates[i].y), 1.0f) << exit.x << " " << exit.y;
            EXPECT_TRUE(DemoIsOpenLand(game.GetRegionIndex().FindPathRegionAt(exit))) << exit.x << " " << exit.y;
        }
    }
}

namespace {

// The brigades whose store holds goods for others rather than their own food: a cart's or ship's
// load, labourers' building stores, a flock, a trireme's stores for the men it carries.
bool RationsStoreCarriesGoods(const KVBrigade& brigade) {
    using Subclass = KVBrigadeType::Subclass;
    for (Subclass kind : {Subclass::Caravan, Subclass::Worker, Subclass::Sheep, Subclass::Trireme})
        if (brigade.IsOfSubclass(kind)) return true;
    return false;
}

// The data set's buff kinds, which a brigade short of food shows, out of the effects file
// whose particle kinds need a display.
void LoadRationsBuffTypes(kvtest::TestSession& session) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityBuffType>::Instance(), "buff");
    const std::string effects = demoworld::FileBytes(demoworld::DataFolder() / "effects.xnt");
    std::string buffs = "<file>";
    for (std::size_t at = effects.find("<entity>"); at != std::string::npos; at = effects.find("<entity>", at)) {
        const std::size_t end = effects.find("</entity>", at);
        ASSERT_NE(end, std::string::npos);
        const std::string entity = effects.substr(at, end + 9 - at);
        if (entity.find("<class>buff</class>") != std::string::npos) buffs += entity;
        at = end;
    }
    buffs += "</file>";
    RV3ConfigNode root(&session, std::string(), 0);
    root.ParseText(buffs.c_str(), buffs.size());
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    ASSERT_NE(KVEntityBuffType::Find(KVEntityBuff::kNoSupply), nullptr);
}

}  // namespace

// A brigade a campaign places starts with the food its men carry: a scenario that leaves it out
// leaves the brigade empty, and then it fills up from every store in its reach, the cities'
// first. Each campaign of the data set, with what it includes, fills its soldiers' and generals'
// stores exactly, and no brigade starts with more than it can carry (the sharing of supplies would
// make a general holding a dozen men's food the larder of every brigade beside him).
TEST(DemoWorld, EveryCampaignsBrigadesThatEatStartWithFullRations) {
    savedsession::BuiltStringTables tables;
    std::vector<std::filesystem::path> campaigns;
    for (const auto& entry : std::filesystem::directory_iterator(demoworld::CampaignFile().parent_path()))
        if (entry.path().extension() == ".xml") campaigns.push_back(entry.path());
    std::sort(campaigns.begin(), campaigns.end());
    ASSERT_GE(campaigns.size(), 2u);
    for (const std::filesystem::path& campaign : campaigns) {
        SCOPED_TRACE(campaign.filename().string());
        kvtest::TestSession session(Spec());
        KVGame& game = *session.game;
        PrepareForCampaign(session);
        ASSERT_NO_THROW(game.LoadGame(ToWide(campaign.string()), true));
        int eaters = 0;
        for (KVBrigade& brigade : game.GetBrigades()) {
            if (brigade.IsDummy() || brigade.GetTradeRoute().IsValid()) continue;
            SCOPED_TRACE(brigade.GetID());
            const float capacity = brigade.GetSupplyCapacity();
            const float supplies = brigade.GetCargo(KVCmdObject::kCargoSupplies);
            EXPECT_LE(supplies, capacity + 1e-3f) << "more than it can carry";
            if (!brigade.ConsumesSupplies() || RationsStoreCarriesGoods(brigade)) continue;
            ++eaters;
            EXPECT_GT(capacity, 0.0f);
            // The tutorial's Companions start half fed, out of every store's reach: its resupply
            // lesson has them fill up at the farm.
            if (campaign.filename() == "tutorial.xml" && brigade.GetScriptTag() == "Companions") {
                EXPECT_NEAR(supplies, 0.5f * capacity, 1e-3f) << "the resupply lesson's Companions";
                continue;
            }
            EXPECT_NEAR(supplies, capacity, 1e-3f) << "its men's rations";
        }
        EXPECT_GT(eaters, 0);
    }
}

// Fed from the start, the demo campaign's soldiers draw from the player's two cities only what
// they eat, and the carts and ship of its trade routes take nothing from the markets they pass:
// through the first days both cities keep most of their food (the soldiers left empty had
// Kyme's emptied within half a day, the caravans filling up from Abdera's market its own within
// two).
TEST(DemoWorld, ThePlayersCitiesKeepTheirFoodThroughTheDemoCampaignsFirstDays) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadRationsBuffTypes(session));
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session, true));
    game.SetPaused(false);
    std::map<uint32_t, float> held;
    for (uint32_t id : {700u, 720u}) {
        const KVCity* city = game.GetCities().FindById(id).Get();
        ASSERT_NE(city, nullptr) << id;
        ASSERT_GT(city->GetSupplies(), 0.0f) << id;
        held[id] = city->GetSupplies();
    }
    const float dayStart = game.GetGameDay();
    kvtest::Run(game, 150, 100.0f);
    ASSERT_GE(game.GetGameDay() - dayStart, 2.5f) << "the first days";
    for (const auto& [id, before] : held)
        EXPECT_GE(game.GetCities().FindById(id)->GetSupplies(), 0.75f * before) << id;
}

// The campaign's ends as its objectives hold them. Victory: Kyme and its farm taken by the
// player complete both critical tasks, so the critical-complete script (the victory) is due.
// Defeat: the strategos beaten in the field, or Abdera's capital taken while it is all the player
// holds, completes the task whose completion script ends the campaign; the victory stays undone.
TEST(DemoWorld, TakingKymeAndItsFarmWinsTheCampaignLosingTheStrategosOrTheCapitalLosesIt) {
    const auto task = [](KVGame& game, const wchar_t* name) {
        KVQuestObjective* objective = nullptr;
        KVQuestTask*      found = nullptr;
        game.GetQuestManager()->FindTask(name, objective, found);
        return found;
    };
    const int32_t player = 1;
    {
        savedsession::BuiltStringTables tables;
        kvtest::TestSession session(Spec());
        KVGame& game = *session.game;
        ASSERT_NO_FATAL_FAILURE(LoadCampaign(session, true));
        KVQuestManager& quests = *game.GetQuestManager();
        EXPECT_EQ(quests.GetCriticalCompleteScriptFile(), L"resources\\scripts\\corvanewon.gsc");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KESTRION_DATA_DIR) / "resources" / "scripts" / "corvanewon.gsc"));
        ASSERT_EQ(quests.GetCriticalTaskCount(), 2u);
        quests.EvaluateActiveSubTasks();
        ASSERT_FALSE(task(game, L"kyme.hold")->IsComplete()) << "Kyme is the player's from the start";
        ASSERT_FALSE(task(game, L"abdera.stand")->IsComplete());
        ASSERT_EQ(game.GetPlayerFactionIndex(), player);

        game.GetCities().FindById(720)->Capture(player, KVCity::kCaptureForce);
        EXPECT_TRUE(task(game, L"kyme.hold")->IsComplete());
        EXPECT_EQ(quests.GetCompletedCriticalCount(), 1u);
        // The session here has the engine's script commands, not the game's: the victory script is
        // read when it is due, and its first game command stops it there.
        std::string victory;
        try {
            game.FindCmdObject(730)->Capture(player, 0);
            quests.EvaluateActiveSubTasks();
        } catch (const RV3Exception& e) {
            victory = e.NarrowMessage();
        }
        EXPECT_NE(victory.find("corvanewon.gsc"), std::string::npos) << "the victory script was not read: " << victory;
        EXPECT_TRUE(task(game, L"kyme.farm")->IsComplete());
        EXPECT_EQ(quests.GetCompletedCriticalCount(), 2u) << "the victory script is not due";
        EXPECT_FALSE(task(game, L"abdera.stand")->IsComplete());
    }
    for (const bool generalFalls : {true, false}) {
        SCOPED_TRACE(generalFalls ? "the strategos falls" : "the capital falls");
        savedsession::BuiltStringTables tables;
        kvtest::TestSession session(Spec());
        KVGame& game = *session.game;
        ASSERT_NO_FATAL_FAILURE(LoadCampaign(session, true));
        KVQuestManager& quests = *game.GetQuestManager();
        quests.EvaluateActiveSubTasks();
        if (generalFalls) game.FindBrigadeByTag("strategos")->OnDefeated(0, {});
        else game.GetCities().FindById(700)->Capture(game.GetFactionTable().FindFactionByName("Kyme")->GetIndex(), KVCity::kCaptureForce);
        EXPECT_TRUE(task(game, L"abdera.stand")->IsComplete()) << "the campaign is not lost";
        EXPECT_EQ(quests.GetCompletedCriticalCount(), 0u);
    }
}

namespace {

// The program's share of a running session that the computer's factions need: the plan manager
// their goals plan through, and the path finder that scores each plan's route (a plan without a
// route fails, so no order is ever given). The scene stands for the game scene, without which the game leaves the factions'
// think out (as it does while a menu is shown).
class ComputerPlaysSession : public kvtest::TestSession, public KVSessionHost {
public:
    explicit ComputerPlaysSession(const kvtest::SessionSpec& spec) : kvtest::TestSession(spec) {
        game->MakePathRegionGraph();
    }
    ~ComputerPlaysSession() override {
        game->SetGameScene(nullptr);
        plans.Clear();
    }

    const std::vector<std::wstring>& GetArguments() const override { return arguments; }
    KVSettings& GetSettings() override { return settings; }
    KVAIPlanManager* GetAIPlanManager() const override { return &plans; }
    KVSessionSound* GetSoundDesigner() const override { return nullptr; }

    std::vector<std::wstring> arguments{L"kestrion"};
    mutable KVAIPlanManager   plans{this};
    RV3EntityGUIScene         scene{nullptr};
};

// A soldier that eats, out in the field, with nothing left to eat, within reach of a city of its
// own faction that has food in store.
bool StarvesBesideItsOwnFood(const KVGame& game, KVBrigade& brigade) {
    if (brigade.IsDummy() || brigade.IsDefeated() || !brigade.ConsumesSupplies()) return false;
    if (brigade.GetContainer().IsValid() || brigade.GetSupplies() > 0.0f) return false;
    for (const KVCity& city : game.GetCities().GetList())
        if (city.GetFactionIndex() == brigade.GetFactionIndex() && city.GetSupplies() > 1.0f && city.IsInReach(&brigade))
            return true;
    return false;
}

}  // namespace

// The demo campaign left to itself for a hundred game days with time running: Kyme and Teos, the
// computer's factions, order their own brigades about under goals of their own, so that their
// soldiers stand elsewhere at the end; and no brigade starves beside a city of its own that holds
// food. Each city's store at the end is told in the test's output.
TEST(DemoWorld, AHundredDaysOfTheCampaignTheComputerMovesItsSoldiers) {
    savedsession::BuiltStringTables tables;
    kvtest::SessionSpec spec = Spec();
    spec.playing = true;
    // The soldiers the computer raises and leads out draw with the build's pictures.
    spec.dataFolder = KESTRION_BUILD_DATA_DIR;
    // The orders the computer gives are the data set's commands.
    spec.beforeMap = [](RV3App& app) {
        demoworld::LoadDataSetTypes(app);
        dynamic_cast<RV3EntityManager&>(*app.GetEntityManager())
            .RegisterClass(&RV3EntityTypePrototypeOf<KVEntityCommandType>::Instance(), "command");
        demoworld::LoadDataFiles(app, {"commands.xnt"});
    };
    ComputerPlaysSession session(spec);
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadRationsBuffTypes(session));
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session, true));
    game.SetGameScene(&session.scene);
    game.SetGamePhase(KVGame::GamePhase::Game);
    game.SetPaused(false);
    const int32_t kyme = game.GetFactionTable().FindFactionByName("Kyme")->GetIndex();
    const int32_t teos = game.GetFactionTable().FindFactionByName("Teos")->GetIndex();
    const auto computers = [&](int32_t faction) { return faction == kyme || faction == teos; };

    std::map<uint32_t, RV3Vector> startedAt;
    for (const KVBrigade& brigade : game.GetBrigades())
        if (!brigade.IsDummy() && computers(brigade.GetOwnFactionIndex())) startedAt[brigade.GetID()] = brigade.GetPosition();
    ASSERT_FALSE(startedAt.empty()) << "the computer has no soldiers";

    // A quarter of a second a frame at the default rate: a day is two dozen frames, sampled
    // once a day; one starving at two samples running has stood beside the food without drawing it.
    constexpr float kFrameMs = 250.0f;
    const float firstDay = game.GetGameDay();
    std::set<uint32_t> starvingLastTime;
    std::ostringstream starved;
    std::set<int32_t> ordered;  // the computer's factions seen with a brigade carrying out an order
    const auto seeOrders = [&] {
        for (const KVBrigade& brigade : game.GetBrigades())
            if (computers(brigade.GetOwnFactionIndex()) && !brigade.GetTradeRoute().IsValid() && brigade.GetPendingCommand())
                ordered.insert(brigade.GetOwnFactionIndex());
    };
    for (int day = 0; game.GetGameDay() < firstDay + 100.0f; ++day) {
        ASSERT_LT(day, 150) << "the days do not pass";
        const float dayEnd = std::floor(game.GetGameDay() - firstDay) + firstDay + 1.0f;
        for (int frame = 0; frame < 200 && game.GetGameDay() < dayEnd; ++frame) {
            kvtest::Run(game, 1, kFrameMs);
            seeOrders();
        }
        std::set<uint32_t> starving;
        for (KVBrigade& brigade : game.GetBrigades()) {
            if (StarvesBesideItsOwnFood(game, brigade)) {
                if (starvingLastTime.count(brigade.GetID()))
                    starved << " " << brigade.GetScriptTag() << " (" << brigade.GetID() << ") on day "
                            << game.GetGameDay() - firstDay << ";";
                starving.insert(brigade.GetID());
            }
        }
        starvingLastTime = starving;
    }
    std::cout << "after a hundred days: starving beside their own city's food:"
              << (starved.str().empty() ? std::string(" none") : starved.str()) << "\n";
    for (const KVCity& city : game.GetCities().GetList())
        std::cout << "  " << city.GetName() << " (" << city.GetID() << "), of faction "
                  << city.GetFactionIndex() << ", holds " << city.GetSupplies() << " food\n";
    EXPECT_EQ(starved.str(), "") << "brigades starve beside a city of their own that holds food";
    EXPECT_TRUE(ordered.count(kyme)) << "no brigade of Kyme's was ever given an order";
    EXPECT_TRUE(ordered.count(teos)) << "no brigade of Teos's was ever given an order";

    // Each computer faction moved its soldiers about: one of its brigades stands now far from
    // where any of its brigades started (a brigade it raised counts too).
    std::set<int32_t> moved;
    for (const KVBrigade& brigade : game.GetBrigades()) {
        const int32_t faction = brigade.GetOwnFactionIndex();
        // Carts walk their route by themselves, whatever the goals do.
        if (brigade.IsDummy() || brigade.GetTradeRoute().IsValid() || !computers(faction)) continue;
        bool away = true;
        for (const auto& [id, at] : startedAt) {
            const auto* first = dynamic_cast<const KVBrigade*>(game.FindCmdObject(id).Get());
            if (first && first->GetOwnFactionIndex() == faction && brigade.GetPosition().Distance(at) <= 10.0f) away = false;
        }
        if (away) moved.insert(faction);
    }
    EXPECT_TRUE(moved.count(kyme)) << "Kyme's soldiers stand where they started";
    EXPECT_TRUE(moved.count(teos)) << "Teos's soldiers stand where they started";
}

// A brigade standing beside its own city, on the ridge south of Abdera, with time running: it
// fills its empty store from the city's and is still fed days later, while the city pays for it.
TEST(DemoWorld, ABrigadeBesideItsOwnCityThatHoldsFoodIsFedDayAfterDay) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    ASSERT_NO_FATAL_FAILURE(LoadRationsBuffTypes(session));
    ASSERT_NO_FATAL_FAILURE(LoadCampaign(session, true));
    game.SetPaused(false);
    KVBrigade* hoplites = game.FindBrigadeByTag("westhoplites");
    KVCity* abdera = game.GetCities().FindById(700).Get();
    ASSERT_NE(hoplites, nullptr);
    ASSERT_NE(abdera, nullptr);
    hoplites->PlaceAt(RV3Vector(abdera->GetPosition().x, abdera->GetPosition().y + abdera->GetRadius() + 2.0f));
    ASSERT_TRUE(abdera->IsInReach(hoplites));
    hoplites->SetSupplies(0.0f);
    abdera->SetSupplies(100.0f);
    const float capacity = hoplites->GetSupplyCapacity();
    ASSERT_GT(capacity, 0.0f);
    const float dayStart = game.GetGameDay();
    kvtest::Run(game, 300, 100.0f);
    ASSERT_GE(game.GetGameDay() - dayStart, 5.0f) << "some days";
    EXPECT_GE(hoplites->GetCargo(KVCmdObject::kCargoSupplies), 0.9f * capacity) << "fed from the city";
    EXPECT_LT(abdera->GetSupplies(), 100.0f - 0.9f * capacity) << "the city paid for it";
    EXPECT_GT(hoplites->GetMorale(), 0.5f);
}
