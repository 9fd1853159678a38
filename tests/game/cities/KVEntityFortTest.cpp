// The fort: its definition, food store, hit-point gauge, turret upkeep, commands and panel rows.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "BuildingKinds.h"
#include "BuildingTestCommands.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVEntityTurretType.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/core/RV3Exception.h"

using namespace kvbuildingtest;

namespace kvforttest {

using Cmd = KVEntityCommandType;

// A fort definition whose hit points per stage a test sets.
struct FortKind : KVEntityFortType {
    using KVEntityFortType::KVEntityFortType;
    // The tests build their forts by hand in the fixture's Fort(), so nothing needs to be created
    // through the type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
    void SetHitPoints(float hitPoints) { m_constants[kHitPoints] = hitPoints; }
};

// Opens the protected state of a fort, so that a test can put it into a given stage, garrison,
// fire or food level directly instead of playing its way there. KVWorldObject is a virtual base,
// which is why this most derived class has to construct it itself.
struct TestFort : kvworldtest::KindAnswers<KVEntityFort> {
    TestFort(RV3App* app, KVEntityFortType* type) : KVWorldObject(app), kvworldtest::KindAnswers<KVEntityFort>(app, type) {}
    void SetStage(float stage) { m_constructionStage = stage; }
    void SetGarrison(uint32_t units) { m_garrison = units; }
    void SetDamage(float age, float activeBurn) {
        m_damageAge = age;
        m_activeBurnLevel = activeBurn;
    }
    void SetFood(float food) {
        // An amount of -1 empties the store. Without this the food would be added to what is
        // already there, and the test at the exact food floor of 0.45 would start from 50.45.
        RemoveCargo(kCargoSupplies, -1.0f);
        AddCargo(kCargoSupplies, food);
    }
};

// Two fort types and the parts that the first one needs. The stockade has two building stages, a
// turret and only the first of its two trade nodes, while the palisade has one stage and names
// neither turret nor node. The pole mesh and the bow skeleton exist just so that the turret has
// something to refer to.
const char* const kFortTypes =
    "<entity><class>objectmesh</class><type>pole</type></entity>"
    "<entity><class>skeleton</class><type>bow</type><numbones type=\"int\">1</numbones>"
    "<restoffsets type=\"float\" numvals=\"16\">1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1</restoffsets>"
    "<skeletonstate><duration type=\"float\">0.1</duration></skeletonstate></entity>"
    "<entity><class>turret</class><type>fortturret</type>"
    "<basemeshent type=\"stringlist\">objectmesh, pole</basemeshent>"
    "<bowmeshent type=\"stringlist\">objectmesh, pole</bowmeshent>"
    "<skeletonent type=\"stringlist\">skeleton, bow</skeletonent></entity>"
    "<entity><class>testfort</class><type>stockade</type><article>BuildingHouses</article>"
    "<numportraits type=\"int\">3</numportraits><unitcapacity type=\"int\">25</unitcapacity>"
    "<turretent type=\"stringlist\">turret, fortturret</turretent>"
    "<turretpos type=\"stringlist\">1, 0, 0</turretpos>"
    "<tradenode1ent type=\"stringlist\">building, barracks</tradenode1ent>"
    "<buildingstage><meshlayer>1</meshlayer></buildingstage><buildingstage><meshlayer>2</meshlayer></buildingstage>"
    "</entity>"
    "<entity><class>testfort</class><type>palisade</type><article>BuildingHouses</article>"
    "<buildingstage><meshlayer>1</meshlayer></buildingstage></entity>";

// Sets up a world with the fort types above and a tuning with round results. Fort() then gives a
// test a fort of faction 1 that stands in the game's building list, and the test drives it either
// by single calls such as UpdateTurret or by a whole Think. The turrets that forts raise go into a
// list of the game's own.
class Forts : public ::testing::Test {
protected:
    Forts() {
        // The class must be known before the text is loaded, since the entries name it as
        // testfort.
        world.entities.RegisterClass(&RV3EntityTypePrototypeOf<FortKind>::Instance(), "testfort");
        // A constructor can't use the ASSERT macros, which return from the function. A failed load
        // is therefore only noted here, and a type left null is caught by the ASSERT in the first
        // test.
        EXPECT_EQ(world.Load(kFortTypes), "");
        type = dynamic_cast<FortKind*>(world.entities.FindEntityType("testfort", "stockade", KVEntityFortType::kClassId));
        KVTuning tuning;
        tuning.fortGarrisonSize = 10.0f;
        // Per man and day: 10 men * 360 days / 36 = 100.
        tuning.unitSupplyConsumption = 1.0f / 36.0f;  // a garrison of 10 eats 100 a year
        tuning.firingRatePerFortGarrisonUnit = 0.5f;
        tuning.fortCatapultRange = 8.0f;
        world.game->SetTuning(tuning);
    }
    // A turret keeps its fort as owner, so the turrets are cleared while the world and its
    // buildings still exist.
    ~Forts() override { world.game->GetTurrets().Clear(); }

    TestFort& Fort(uint32_t id = 0x20) {
        auto* fort = new TestFort(&world.app, type);
        fort->SetID(id);
        fort->SetOwnFaction(1);
        // From here on the fort belongs to the game's list. Tests that need several forts under
        // the default id clear that list between cases.
        world.game->GetBuildings().Insert(fort);
        return *fort;
    }

    BuildingWorld world;
    FortKind*     type = nullptr;
};

}  // namespace kvforttest

using namespace kvforttest;

TEST_F(Forts, ReadsItsDefinitionWithEightPortraitSlots) {
    ASSERT_NE(type, nullptr);
    // The file asks for 3 portraits, but a fort type answers its fixed number of slots whatever
    // the entry says.
    EXPECT_EQ(type->GetPortraitCount(), KVEntityFortType::kPortraitSlots);
    EXPECT_EQ(type->GetUnitCapacity(), 25);
    EXPECT_EQ(type->GetTurretEntity().typeName, "fortturret");
    EXPECT_FLOAT_EQ(type->GetTurretPos()[0], 1.0f);
    EXPECT_EQ(type->GetTradeNodeEntities()[0].typeName, "barracks");
    // Only the first node is named in the entry, and the second stays empty instead of repeating
    // the first.
    EXPECT_TRUE(type->GetTradeNodeEntities()[1].typeName.empty());
    TestFort& fort = Fort();
    EXPECT_TRUE(fort.IsKindOf(KVWorldObject::kTypeFort));
    EXPECT_TRUE(fort.IsKindOf(KVWorldObject::kTypeBuilding));
    // One route for each of the two trade nodes.
    EXPECT_EQ(fort.GetMaxRoutes(), 2);
}

TEST_F(Forts, StoresAYearOfFoodRoundedUpToTheNextFifty) {
    struct Case {
        float garrisonSize;
        float capacity;
    };
    // A need of 100 a year (10 men) gives 150; 9.9 men need 99 and get 100; none get 50.
    const Case cases[] = {{10.0f, 150.0f}, {9.0f, 100.0f}, {0.0f, 50.0f}, {20.0f, 250.0f}};
    for (const Case& c : cases) {
        KVTuning tuning = world.game->GetTuning();
        tuning.fortGarrisonSize = c.garrisonSize;
        world.game->SetTuning(tuning);
        EXPECT_FLOAT_EQ(Fort().GetSupplyCapacity(), c.capacity) << c.garrisonSize;
        // Drops the fort so that the next case can use the same id again.
        world.game->GetBuildings().Clear();
    }
}

TEST_F(Forts, HitPointGaugeStaysWithinZeroAndOneAtEveryStage) {
    // This is the value for one stage, so a fort at stage 1.5 is whole at 300 hit points and one
    // at stage 2 at 400.
    type->SetHitPoints(200.0f);
    struct Case {
        float stage;
        float hitPoints;
        float gauge;
        int   shownMax;  // the status row's %MAXHITPOINTS%: the stage's share
    };
    // The gauge compares the hit points with the stage reached times 200: at stage 1.5, 150 of 300
    // gives 0.5. At stage 2, 500 of 400 is held at 1. The shown maximum covers only the newest
    // stage, so stage 1.5 shows 100 for its half and stage 2 shows 200 again.
    const Case cases[] = {{1.0f, 200.0f, 1.0f, 200}, {1.5f, 300.0f, 1.0f, 100}, {2.0f, 400.0f, 1.0f, 200},
                          {1.5f, 150.0f, 0.5f, 100}, {2.0f, 500.0f, 1.0f, 200}};
    for (const Case& c : cases) {
        TestFort& fort = Fort();
        fort.SetStage(c.stage);
        fort.SetHitPoints(c.hitPoints);
        // Starts at a value that is no bar, so the check below proves the call filled it in.
        int32_t bar = -1;
        EXPECT_FLOAT_EQ(fort.GetStatGauge(KVEntityFort::kRowHitPoints, bar), c.gauge) << c.stage;
        EXPECT_EQ(bar, KVEntityFort::kHitPointBar);
        RV3MacroString* status = fort.GetStatusText(KVEntityFort::kRowHitPoints, 0);
        ASSERT_NE(status, nullptr);
        // Without this flag a status text that lacks the argument would pass, because the loop
        // would simply compare nothing.
        bool found = false;
        for (const auto& argument : status->Arguments())
            if (argument->Name() == L"%MAXHITPOINTS%") {
                EXPECT_EQ(argument->ValueText(), std::to_wstring(c.shownMax)) << c.stage;
                found = true;
            }
        EXPECT_TRUE(found);
        world.game->GetBuildings().Clear();
    }
}

TEST_F(Forts, TurretComesWithAGarrisonAndGoesWithoutOne) {
    TestFort& fort = Fort();
    // The third value is the height, which the turret takes as its base of 2.0, since the type
    // places it at height 0 on the fort.
    fort.SetPlacement(10.0f, 20.0f, 2.0f, 0.0f);
    fort.SetFood(50.0f);
    fort.UpdateTurret(true);
    EXPECT_FALSE(fort.GetTurretRef().IsValid());  // no garrison
    fort.SetGarrison(4);
    fort.UpdateTurret(true);
    // The reference tells whether a turret exists. GetTurret, checked further down, is stricter
    // and gives null until the turret is ready to shoot.
    ASSERT_TRUE(fort.GetTurretRef().IsValid());
    KVEntityTurret& turret = *fort.GetTurretRef().Get();
    EXPECT_EQ(world.game->GetTurrets().Size(), 1u);
    EXPECT_EQ(turret.GetOwner(), &fort);
    EXPECT_FLOAT_EQ(turret.range, 8.0f);  // a fort's
    EXPECT_FLOAT_EQ(turret.GetBaseHeight(), 2.0f);
    // The cosine of a half turn to either side, so the turret can aim all round.
    EXPECT_FLOAT_EQ(turret.arcCos, -1.0f);
    EXPECT_EQ(turret.supplyState, KVEntityTurret::kSupplied);
    // Four men at 0.5 each. The rate falls to zero when the food is out, although the men are
    // still there.
    EXPECT_FLOAT_EQ(fort.GetFiringRate(), 2.0f);
    EXPECT_EQ(fort.GetTurret(), nullptr);  // not ready: nothing to shoot at

    fort.SetFood(0.45f);  // exactly the floor is out of food
    fort.UpdateTurret(true);
    // Running out of food silences the turret but doesn't remove it, so the same object is looked
    // at again.
    EXPECT_EQ(turret.supplyState, KVEntityTurret::kOutOfSupply);
    EXPECT_FLOAT_EQ(fort.GetFiringRate(), 0.0f);

    fort.SetGarrison(0);
    // This takes the turret out of the game's list, so the local reference to it must not be used
    // from here on.
    fort.UpdateTurret(true);
    EXPECT_FALSE(fort.GetTurretRef().IsValid());
    EXPECT_EQ(world.game->GetTurrets().Size(), 0u);
    fort.SetGarrison(2);
    fort.SetStage(0.5f);  // unfinished
    fort.UpdateTurret(true);
    EXPECT_FALSE(fort.GetTurretRef().IsValid());
}

TEST_F(Forts, ATypeNamingAMissingTurretIsRefusedOnceTheEntityFilesHaveLoaded) {
    // The palisade names no turret and passes, so the check is only about names that lead nowhere.
    EXPECT_NO_THROW(KVEntityFortType::CheckTurretEntities(world.entities));
    // Loading the broken type reports no error. The missing turret comes out only in the separate
    // check, which therefore has to run after all entities are in.
    EXPECT_EQ(world.Load("<entity><class>testfort</class><type>broken</type><article>BuildingHouses</article>"
                         "<turretent type=\"stringlist\">turret, nosuch</turretent>"
                         "<buildingstage><meshlayer>1</meshlayer></buildingstage></entity>"),
              "");
    // Caught by hand because the message is compared too, and it names the type before the class,
    // the reverse of the order in the entry.
    try {
        KVEntityFortType::CheckTurretEntities(world.entities);
        FAIL() << "a fort type with a missing turret was let through";
    } catch (const RV3Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Turret entity not found: nosuch, turret");
    }
}

TEST_F(Forts, FoodCommandsAnswerTheSelectedBrigade) {
    TestFort& fort = Fort();
    // Picks four orders out of the full list by position and asks afresh at each call, so the
    // answers follow the current selection and store. Zero means the order can be given, anything
    // else is the reason for refusing it.
    auto codes = [&] {
        std::vector<KVEntityBuilding::CommandEntry> list;
        fort.GetCommands(list);
        return std::vector<int32_t>{list[3].code, list[4].code, list[5].code, list[8].code};
    };
    EXPECT_EQ(codes(), (std::vector<int32_t>{Cmd::kErrUnknown, Cmd::kErrUnknown, Cmd::kErrUnknown, Cmd::kErrUnknown}));

    auto& levy = world.Make("levy");  // carries no cargo
    levy.SetID(0x30);
    levy.SetOwnFaction(1);
    for (int32_t level = 0; level < 6; ++level) world.game->GetBrigadeScheduler().SetFrameBin(level, 1);
    auto select = [&](KVCmdObject& object) {
        // The selection holds a tracked reference and not a plain pointer, so the brigade is asked
        // for one to itself.
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        world.game->SelectOnly(ref);
    };
    select(levy);
    // The store is empty here as well, yet the levy is refused for carrying no cargo: whether the
    // brigade can carry is judged before what the fort has.
    EXPECT_EQ(codes(), (std::vector<int32_t>{Cmd::kErrCantcarrycargo, Cmd::kErrCantcarrycargo, Cmd::kErrUnknown, 0}));

    auto& workers = world.Make("workers");
    workers.SetID(0x31);
    workers.SetOwnFaction(1);
    select(workers);
    EXPECT_EQ(codes()[0], Cmd::kErrNosupply);  // an empty store
    fort.SetFood(5.0f);
    EXPECT_EQ(codes()[0], 0);
    EXPECT_EQ(codes()[1], Cmd::kErrCantcarrycargo);  // nothing to unload
}

// An unfinished fort refuses entry, but ruins and a rising fort take construction until the last
// of its two stages stands; a fort short of whole, as a pulling down leaves it after the first
// blow, may go on being pulled down until it lies in ruins.
TEST_F(Forts, UnfinishedShowsConstructionRefusesEntryAndTakesConstructionAndPullingDown) {
    TestFort& fort = Fort();
    fort.SetStage(0.0f);
    EXPECT_EQ(fort.GetPanelEntryCount(), 0);
    EXPECT_EQ(fort.GetConstructAvailability(), 0) << "ruins";
    EXPECT_EQ(fort.GetDestructAvailability(), Cmd::kErrWallsalreadyruined);
    fort.SetStage(0.5f);
    // A rising fort shows a short panel led by its construction. Ruins, just above, show none at
    // all.
    EXPECT_EQ(fort.GetPanelEntryCount(), 2);
    EXPECT_EQ(fort.GetPanelEntry(0), KVEntityFort::kRowConstruction);
    EXPECT_EQ(fort.GetPortraitCount(), 1);
    EXPECT_EQ(fort.GetEnterAvailability(), Cmd::kErrUnfinished);
    EXPECT_EQ(fort.GetDestructAvailability(), 0) << "pulled down to half";
    EXPECT_EQ(fort.GetConstructAvailability(), 0) << "under construction";
    // One finished stage is enough to open the fort: the normal rows appear and entry is allowed,
    // although the second stage can still be built.
    fort.SetStage(1.0f);
    EXPECT_EQ(fort.GetPanelEntry(0), KVEntityFort::kRowHitPoints);
    EXPECT_EQ(fort.GetPanelEntry(1), KVEntityFort::kRowUnits);
    EXPECT_EQ(fort.GetPanelEntry(6), 4);
    EXPECT_EQ(fort.GetPortraitCount(), 2);
    EXPECT_EQ(fort.GetEnterAvailability(), 0);
    EXPECT_EQ(fort.GetConstructAvailability(), 0) << "the second stage to build";
    // Two is the number of building stages in the stockade's entry, which makes this the end of
    // construction.
    fort.SetStage(2.0f);
    EXPECT_EQ(fort.GetConstructAvailability(), Cmd::kErrWallsalreadybuilt);
}

TEST_F(Forts, TradeNodesCarryTheRoutesAndAHardFireJustLitCutsThem) {
    TestFort& fort = Fort();
    fort.SetPlacement(10.0f, 20.0f, 1.0f, 0.0f);
    fort.SetFood(10.0f);  // no "nosupply" buff to raise
    auto& land = world.Make<TestPlain>("barracks", "building", 0x21, 1);
    auto& water = world.Make<TestPlain>("harbour", "building", 0x22, 1);
    // The offset is added to the fort's position, so the land node comes to stand at 10 + 2 and
    // the water node at 20 + 3. Slot 0 is the land node and slot 1 the water node.
    fort.SetTradeNode(0, world.game->GetBuildings().FindById(0x21), 2.0f, 0.0f, 0.0f, 1.0f);
    fort.SetTradeNode(1, world.game->GetBuildings().FindById(0x22), 0.0f, 3.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(land.GetPosition().x, 12.0f);
    EXPECT_FLOAT_EQ(water.GetPosition().y, 23.0f);
    EXPECT_FLOAT_EQ(land.GetConstructionStage(), 1.0f);

    RV3PtrList<KVTradeRoute> routes;
    auto* route = new kvbuildingtest::TestRoute(&world.app);
    // One end is the land node and the other a place that isn't in this world. The fort finds the
    // route by that far end, looking through its nodes, since it holds no route itself.
    route->ends = {0x21, 0x99};
    const KVEntityBuilding::RouteRef ref(routes.PushBack(route));
    land.SetTradeRoute(ref);
    KVEntityBuilding::RouteRef found;
    fort.GetRoute(found, 0x99);
    EXPECT_EQ(found.Get(), route);
    KVTradeRoute* listed[2] = {};
    EXPECT_EQ(fort.ListRoutes(listed, 2), 1);
    // The node that has a route is no free route end; the water node is the only one of its kind.
    EXPECT_FALSE(fort.FindNearestRouteNode({12.0f, 20.0f}, false).IsValid());
    EXPECT_EQ(fort.FindNearestRouteNode({12.0f, 20.0f}, true).Get(), &water);

    fort.Think();
    EXPECT_FLOAT_EQ(land.GetConstructionStage(), 2.0f);  // a node with a route shows it
    EXPECT_FLOAT_EQ(water.GetConstructionStage(), 1.0f);
    EXPECT_FALSE(route->marked);

    // An age of 0.05 and a fire of 0.6 together cut the routes: the route is marked, the node lets
    // go of it, and the node's stage falls back to that of the fort.
    fort.SetDamage(0.05f, 0.6f);  // set on fire just now, burning hard
    fort.Think();
    EXPECT_TRUE(route->marked);
    EXPECT_FALSE(land.GetTradeRoute().IsValid());
    EXPECT_FLOAT_EQ(land.GetConstructionStage(), fort.GetConstructionStage());
}

TEST_F(Forts, CaptureCutsTheNodesRoutesUnlessQuietAndBrigadesBringTheirFood) {
    const auto soldiers = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    // Mode 3 is the quiet capture: the fort changes hands but its node keeps the route. Mode 0
    // marks the route and clears it from the node.
    for (const int32_t mode : {0, 3}) {
        SCOPED_TRACE(mode);
        // The mode is added to the ids so that the second pass doesn't meet the fort and node of
        // the first, which are still in the game.
        TestFort& fort = Fort(0x20 + static_cast<uint32_t>(mode));
        world.Make<TestPlain>("barracks", "building", 0x60 + static_cast<uint32_t>(mode), 1);
        auto node = world.game->GetBuildings().FindById(0x60 + static_cast<uint32_t>(mode));
        fort.SetTradeNode(0, node, 1.0f, 0.0f, 0.0f, 0.0f);
        RV3PtrList<KVTradeRoute> routes;
        auto* route = new kvbuildingtest::TestRoute(&world.app);
        node->SetTradeRoute(KVEntityBuilding::RouteRef(routes.PushBack(route)));
        fort.Capture(2, mode);
        EXPECT_EQ(fort.GetOwnFactionIndex(), 2);
        EXPECT_EQ(route->marked, mode != 3);
        EXPECT_EQ(node->GetTradeRoute().IsValid(), mode == 3);
    }

    // Food moves in with a brigade up to the store's room: capacity 150, 120 stored.
    TestFort& fort = Fort(0x30);
    fort.SetFood(120.0f);
    auto* workers = new kvworldtest::TestBrigade(&world.app, world.Find("workers"), 5);
    workers->SetID(0x70);
    workers->AddCargo(KVCmdObject::kCargoSupplies, 80.0f);
    RV3PtrList<KVCmdObject> held;
    fort.AddContained(KVCmdObject::Ref(held.PushBack(workers)));
    // Of the 80 carried only 30 fit, which fills the store to 150 and leaves the brigade with 50.
    EXPECT_FLOAT_EQ(fort.GetCargo(KVCmdObject::kCargoSupplies), 150.0f);
    EXPECT_FLOAT_EQ(workers->GetCargo(KVCmdObject::kCargoSupplies), 50.0f);
    EXPECT_EQ(fort.GetGarrison(), 0u) << "workers hold no garrison";

    // Soldiers are the garrison, counted as they come and go.
    auto* levy = new kvworldtest::TestBrigade(&world.app, soldiers.get(), 7);
    levy->SetID(0x71);
    fort.AddContained(KVCmdObject::Ref(held.PushBack(levy)));
    EXPECT_EQ(fort.GetGarrison(), 7u);
    // The brigade is taken out by its id. The count of men drops with it at once, without waiting
    // for a Think.
    fort.RemoveContained(0x71);
    EXPECT_EQ(fort.GetGarrison(), 0u);
    // The brigades are destroyed while their type and the fort are still there, as the workers are
    // still inside.
    held.Clear();
}
