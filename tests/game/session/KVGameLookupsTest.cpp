/*
 * Checks how a game finds, tracks, adds and erases its world objects, and how it turns the camera
 * to them. Objects enter through lists and indexes kept by kind; those made with the game's
 * application also stand in its ID map, while those made with a null application are reached by
 * walking a list. Lookups hand out references that empty when the owning list drops the object.
 * The index tests work on a KVObjectIndex of their own, covering its state arrays, update cursor
 * and quadtree. The dummy-brigade and object-focus fixtures extend the lookup fixture and share
 * its game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../rv3/types/SznTestSupport.h"
#include "NavigationFixture.h"
#include "SessionTestKinds.h"
#include "game/session/KVGame.h"
#include "game/world/KVObjectIndex.h"

namespace {

using kvworldtest::TestBrigade;
using kvworldtest::TestBuilding;
using kvworldtest::TestPile;
using kvworldtest::TestPileType;
using sessiontest::Made;
using sessiontest::TestCity;
using sessiontest::TestRaidNode;
using sessiontest::TestRoute;
using sessiontest::TestUnit;

// The types outlive the game, whose objects refer to them.
class sessionLookupsTest : public testing::Test {
protected:
    // Members are destroyed from the bottom up, so the types have to stay above host for this to
    // hold.
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::General, 1.0f);
    TestPileType                 pileType;
    kvworldtest::TestApp         host;
    KVGame&                      game = host.game;
};

// Objects of the game's application stand in its ID map, through which
// FindCmdObject finds the reference their list handed out.
TEST_F(sessionLookupsTest, CommandObjectsAreFoundByIdThroughTheirListsAndNeverUnitsOrProps) {
    RV3App* app = &host.app;
    game.AddBrigade(Made<TestBrigade>(1, app, troops.get()));
    game.GetCities().Insert(Made<TestCity>(2, app));
    game.GetBuildings().Insert(Made<TestBuilding>(3, app, 1.0f, false));
    // The number is set after adding, so the lookup has to follow the ID the object carries now,
    // not the one it was added with.
    game.AddTradeRoute(new TestRoute(app))->SetID(4);
    game.GetCargoPileIndex().Insert(Made<TestPile>(5, &pileType, app, 1.0f));
    game.AddCargoPile(new TestPile(&pileType, app, 1.0f))->SetID(6);
    game.AddRaidNode(new TestRaidNode(app))->SetID(7);
    // The unit and the prop get the application as well, yet IDs 8 and 9 yield nothing below,
    // because FindCmdObject passes their kinds over.
    game.GetUnits().PushBack(Made<TestUnit>(8, app));
    game.GetTerrainProps().Insert(Made<KVEntityTerrainProp>(9, app));

    struct Case {
        uint32_t id;
        int      kind;  // of the object found; -1 for none
    };
    const Case cases[] = {
        {1, KVWorldObject::kTypeBrigade},    {2, KVWorldObject::kTypeCity},      {3, KVWorldObject::kTypeBuilding},
        {4, KVWorldObject::kTypeTradeRoute}, {5, KVWorldObject::kTypeCargoPile}, {6, KVWorldObject::kTypeCargoPile},
        {7, KVWorldObject::kTypeRaidNode},   {8, -1},                            {9, -1},
        {10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        KVGame::CmdObjectRef found = game.FindCmdObject(c.id);
        EXPECT_EQ(c.kind, found.IsValid() ? found->GetObjectType() : -1);
        if (found.IsValid()) {
            EXPECT_EQ(c.id, found->GetID());
        }
    }
    // A pile may live in the index or in the pile list, and both are searched: 5 comes from the
    // first, 6 from the second.
    EXPECT_EQ(game.GetCargoPileIndex().FindById(5).Get(), game.FindCmdObject(5).Get());
    EXPECT_EQ(game.GetCargoPiles().Begin().Get(), game.FindCmdObject(6).Get());
    EXPECT_TRUE(game.TrackUnitById(8).IsValid());
    EXPECT_EQ(game.GetBrigades().Begin().Get(), game.GetBrigadeById(1));
    // ID 2 belongs to a city, so the brigade lookup must answer null and not hand out a city as a
    // brigade.
    EXPECT_EQ(nullptr, game.GetBrigadeById(2));

    // The reference is the list's: it empties when the list lets the object go.
    KVGame::CmdObjectRef city = game.FindCmdObject(2);
    // Erasing has to end both the reference already held and the way to the city through its ID.
    game.GetCities().Erase(game.GetCities().FindById(2));
    EXPECT_FALSE(city.IsValid());
    EXPECT_FALSE(game.FindCmdObject(2).IsValid());
    // An object given another ID is found by that one only.
    game.GetBrigades().Begin()->SetID(0x10001);
    // SetID has to move the entry: leaving 1 behind would let the old number still reach the
    // brigade.
    EXPECT_FALSE(game.FindCmdObject(1).IsValid());
    EXPECT_EQ(KVWorldObject::kTypeBrigade, game.FindCmdObject(0x10001)->GetObjectType());
}

TEST_F(sessionLookupsTest, ScriptTagsMatchExactlyAndABrigadeComesBeforeACity) {
    // The null application keeps these objects out of the ID map, so the tags are matched by
    // walking the lists. Of the near misses below, sparta fails on case and Spart as a mere
    // prefix.
    TestBrigade* brigade = Made<TestBrigade>(1, nullptr, troops.get());
    brigade->SetScriptTag("athens");
    game.AddBrigade(brigade);
    TestCity* city = Made<TestCity>(2, nullptr);
    city->SetScriptTag("athens");
    game.GetCities().Insert(city);
    TestCity* other = Made<TestCity>(3, nullptr);
    other->SetScriptTag("Sparta");
    game.GetCities().Insert(other);
    TestRoute* route = Made<TestRoute>(4, nullptr);
    route->SetScriptTag("road");
    game.GetTradeRoutes().PushBack(route);

    EXPECT_EQ(brigade, game.FindCmdObjectByName("athens").Get());
    EXPECT_EQ(other, game.FindCmdObjectByName("Sparta").Get());
    EXPECT_FALSE(game.FindCmdObjectByName("sparta").IsValid());
    EXPECT_FALSE(game.FindCmdObjectByName("Spart").IsValid());
    EXPECT_FALSE(game.FindCmdObjectByName("road").IsValid()) << "trade routes are not searched by tag";
}

// A building is found by its name (its script tag) exactly as written, the first of two in list
// order; an index without buildings finds none.
TEST_F(sessionLookupsTest, BuildingsAreFoundByTheirExactNameFirstInListOrder) {
    EXPECT_FALSE(game.GetBuildings().FindByName("granary").IsValid()) << "no buildings yet";
    EXPECT_FALSE(game.GetBuildings().FindByName("").IsValid());
    struct Named {
        uint32_t    id;
        const char* name;
    };
    for (const Named& n : {Named{1, "granary"}, Named{2, "granary"}, Named{3, "Mine"}, Named{4, ""}}) {
        // Buildings 1 and 2 share a name and go in by rising ID, so finding 1 shows that the
        // earlier one wins.
        TestBuilding* building = Made<TestBuilding>(n.id, nullptr, 1.0f, false);
        building->SetScriptTag(n.name);
        game.GetBuildings().Insert(building);
    }
    struct Case {
        const char* name;
        uint32_t    found;  // 0: none
    };
    for (const Case& c : {Case{"granary", 1}, Case{"Mine", 3}, Case{"mine", 0}, Case{"GRANARY", 0}, Case{"granary ", 0},
                          Case{"", 4}}) {
        SCOPED_TRACE(c.name);
        const auto found = game.GetBuildings().FindByName(c.name);
        EXPECT_EQ(found.IsValid() ? found->GetID() : 0u, c.found);
        EXPECT_EQ(game.FindBuildingByTag(c.name).Get(), found.Get());
    }
}

TEST_F(sessionLookupsTest, APileOnlyInTheCargoPileIndexIsFoundAsACommandObjectOnly) {
    // The application puts the pile in the ID map, which is enough for FindCmdObject. The two
    // Track calls search the pile list, where this one does not stand, so they give an empty
    // reference.
    TestPile* pile = Made<TestPile>(40, &pileType, &host.app, 1.0f);
    game.GetCargoPileIndex().Insert(pile);
    EXPECT_EQ(pile, game.FindCmdObject(40).Get());
    EXPECT_FALSE(game.TrackWorldObject(pile).IsValid());
    EXPECT_FALSE(game.TrackCargoPileById(40).IsValid());

    // The reverse case: no application and so no ID map entry, but the pile list holds it and
    // tracking succeeds.
    TestPile* dropped = Made<TestPile>(41, &pileType, nullptr, 1.0f);
    game.GetCargoPiles().PushBack(dropped);
    EXPECT_EQ(dropped, game.TrackWorldObject(dropped).Get());
    EXPECT_EQ(dropped, game.TrackCargoPileById(41).Get());
}

TEST_F(sessionLookupsTest, WorldObjectsAreTrackedFromTheListOfTheirKind) {
    TestBrigade* brigade = Made<TestBrigade>(1, nullptr, troops.get());
    game.AddBrigade(brigade);
    TestUnit* unit = Made<TestUnit>(2, nullptr);
    game.GetUnits().PushBack(unit);
    TestCity* city = Made<TestCity>(3, nullptr);
    game.GetCities().Insert(city);
    TestBuilding* building = Made<TestBuilding>(4, nullptr, 1.0f, false);
    game.GetBuildings().Insert(building);
    KVEntityTerrainProp* prop = Made<KVEntityTerrainProp>(5, nullptr);
    game.GetTerrainProps().Insert(prop);
    // The route does stand in a list of the game, so the empty answer for it below depends on its
    // kind, not on its absence.
    TestRoute* route = Made<TestRoute>(6, nullptr);
    game.GetTradeRoutes().PushBack(route);

    EXPECT_EQ(static_cast<KVWorldObject*>(brigade), game.TrackWorldObject(brigade).Get());
    EXPECT_EQ(static_cast<KVWorldObject*>(unit), game.TrackWorldObject(unit).Get());
    EXPECT_EQ(static_cast<KVWorldObject*>(city), game.TrackWorldObject(city).Get());
    EXPECT_EQ(static_cast<KVWorldObject*>(building), game.TrackWorldObject(building).Get());
    EXPECT_EQ(static_cast<KVWorldObject*>(prop), game.TrackWorldObject(prop).Get());
    EXPECT_FALSE(game.TrackWorldObject(route).IsValid()) << "a kind without a place";
    EXPECT_FALSE(game.TrackWorldObject(nullptr).IsValid());
}

TEST_F(sessionLookupsTest, FactionsAreFoundByNameIgnoringCase) {
    std::unique_ptr<KVBrigadeType> unused = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::General, 0.0f);
    kvworldtest::TestFactionType type("Athens");
    KVGame gameOfItsOwn;  // goes, with its faction, before the type
    auto* athens = new kvworldtest::TestFaction(&type);
    // The table takes the bare pointer over, so the faction is deleted with the game and must not
    // be deleted here.
    gameOfItsOwn.GetFactionTable().AddFaction(athens);
    EXPECT_EQ(athens, gameOfItsOwn.GetFactionTable().FindFactionByName("ATHENS"));
    EXPECT_EQ(athens, gameOfItsOwn.GetFactionTable().FindFactionByName("athens"));
    EXPECT_EQ(nullptr, gameOfItsOwn.GetFactionTable().FindFactionByName("athen"));
}

TEST_F(sessionLookupsTest, AddingGivesRaidNodesAndDroppedPilesIdsOfTheirSpaces) {
    // Adding null is answered with an empty reference and must leave no empty entry in a list, as
    // the sizes show.
    EXPECT_FALSE(game.AddRaidNode(nullptr).IsValid());
    EXPECT_FALSE(game.AddCargoPile(nullptr).IsValid());
    EXPECT_FALSE(game.AddBrigade(nullptr).IsValid());
    EXPECT_EQ(0u, game.GetRaidNodes().Size());
    EXPECT_EQ(0u, game.GetCargoPiles().Size());

    auto first = game.AddRaidNode(new TestRaidNode(&host.app));
    auto second = game.AddRaidNode(new TestRaidNode(&host.app));
    auto pile = game.AddCargoPile(new TestPile(&pileType, &host.app, 3.0f));
    EXPECT_EQ(2u, game.GetRaidNodes().Size());
    for (uint32_t id : {first->GetID(), second->GetID()}) {
        // Raid node IDs share the high half 0x0001, which leaves the low sixteen bits to tell them
        // apart: 0x10000 to 0x1FFFF.
        EXPECT_GE(id, 0x10000u);
        EXPECT_LE(id, 0x1FFFFu);
    }
    EXPECT_NE(first->GetID(), second->GetID());
    EXPECT_EQ(second.Get(), game.TrackRaidNodeById(second->GetID()).Get()) << "the reference is to the last one";
    // Dropped piles draw from the space at 0x80000000: the mask cuts off the low half, so
    // 0x80000005, for example, reduces to 0x80000000.
    EXPECT_EQ(0x80000000u, pile->GetID() & 0xFFFF0000u);
    EXPECT_EQ(pile.Get(), game.TrackCargoPileById(pile->GetID()).Get());
}

TEST_F(sessionLookupsTest, ErasingFromAnIndexKeepsTheStateArraysInOrderAndMovesTheCursorOn) {
    KVObjectIndex<TestCity> index(4, 2);
    TestCity* cities[3];
    KVObjectIndex<TestCity>::Ref refs[3];
    for (uint32_t i = 0; i < 3; ++i) {
        cities[i] = Made<TestCity>(10 + i, nullptr);
        refs[i] = index.Insert(cities[i]);
    }
    // The arrays are filled by hand, the first with all three cities and the second with the
    // middle one. Erasing cities[1] then has to close a gap in the first, leaving cities 0 and 2
    // with count 2, and to empty the second.
    auto& b = index.GetStateArray(KVObjectIndex<TestCity>::kViewPrevious);
    auto& d = index.GetStateArray(KVObjectIndex<TestCity>::kNearPrevious);
    b.items[0] = cities[0];
    b.items[1] = cities[1];
    b.items[2] = cities[2];
    b.count = 3;
    d.items[0] = cities[1];
    d.count = 1;
    // The cursor is put on the very element about to go; left alone, it would refer to an erased
    // city.
    index.GetUpdateCursor() = refs[1];

    KVObjectIndex<TestCity>::Ref next = index.Erase(refs[1]);
    EXPECT_EQ(cities[2], next.Get());
    EXPECT_EQ(cities[2], index.GetUpdateCursor().Get()) << "the cursor moves to the next element";
    EXPECT_FALSE(refs[1].IsValid()) << "a reference to the erased element reads empty";
    EXPECT_TRUE(refs[0].IsValid());
    EXPECT_TRUE(refs[2].IsValid());
    ASSERT_EQ(2u, b.count);
    EXPECT_EQ(cities[0], b.items[0]);
    EXPECT_EQ(cities[2], b.items[1]);
    EXPECT_EQ(0u, d.count);
    EXPECT_EQ(0u, index.GetStateArray(KVObjectIndex<TestCity>::kViewCurrent).count);

    // The cursor stands on cities[2] after the first erasure. This one has no successor to move it
    // to, so both the cursor and the result become the end.
    KVObjectIndex<TestCity>::Ref end = index.Erase(refs[2]);
    EXPECT_FALSE(end.IsValid());
    EXPECT_TRUE(end == index.GetList().End()) << "erasing the last element gives the end";
    EXPECT_TRUE(index.GetUpdateCursor() == index.GetList().End());
    EXPECT_TRUE(index.Erase(index.GetList().End()) == index.GetList().End());
    EXPECT_EQ(1u, index.GetList().Size());
}

TEST_F(sessionLookupsTest, ClearingAnIndexDeletesItsElementsAndLeavesItUsable) {
    // Capacity 0 rules out the state arrays only; inserting, clearing and finding by ID work
    // without them.
    KVObjectIndex<TestCity> index(0, 0);
    EXPECT_EQ(nullptr, index.GetStateArray(KVObjectIndex<TestCity>::kViewCurrent).items) << "no arrays for capacity 0";
    auto ref = index.Insert(Made<TestCity>(1, nullptr));
    index.Clear();
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(0u, index.GetList().Size());
    index.Insert(Made<TestCity>(2, nullptr));
    EXPECT_TRUE(index.FindById(2).IsValid());
    EXPECT_FALSE(index.FindById(1).IsValid());

    KVObjectIndex<TestCity> sized(3, 1);
    TestCity* city = Made<TestCity>(3, nullptr);
    sized.Insert(city);
    city->MarkDrawn(2);
    // Reset keeps the city, which is still read through its pointer afterwards; it clears the draw
    // state and leaves the arrays allocated.
    sized.Reset();
    EXPECT_FALSE(city->IsDrawn(KVWorldObject::kAnyDetail)) << "a reset clears the draw words";
    EXPECT_NE(nullptr, sized.GetStateArray(KVObjectIndex<TestCity>::kNearCurrent).items);
}

// A city whose ground rectangle a test gives.
struct BoundedCity : TestCity {
    BoundedCity(uint32_t id, RV3VRect bounds) : TestCity(nullptr), bounds(bounds) { SetID(id); }
    RV3VRect GetBounds() const override { return bounds; }
    RV3VRect bounds;
};

TEST_F(sessionLookupsTest, TheIndexQuadtreeTakesElementsWhenAskedOrRebuiltAndLosesThemOnErasure) {
    KVObjectIndex<TestCity> index(4, 1);
    // The last argument enters the element in the tree at once; the next city is only listed and
    // stays out of the tree until a rebuild.
    auto near = index.Insert(new BoundedCity(1, {10.0f, 10.0f, 20.0f, 20.0f}), true);
    auto far = index.Insert(new BoundedCity(2, {1500.0f, 1500.0f, 1510.0f, 1510.0f}));
    auto all = [&] {
        // Eight slots exceed the two elements, and the area of 5000 each way takes in both, so the
        // count is the whole content of the tree.
        TestCity* found[8];
        TestCity** out = found;
        uint32_t capacity = 8;
        return index.GetTree().Query(-5000.0f, -5000.0f, 5000.0f, 5000.0f, nullptr, 0, out, capacity);
    };
    EXPECT_EQ(1u, all()) << "only the element entered with its bounds";
    index.Rebuild();
    EXPECT_EQ(2u, all());
    EXPECT_EQ(1510.0f, index.GetTree().GetX1()) << "rebuilt over its elements from the origin";
    // The tree spans the map and the elements together: x ends at max(4000, 1510) = 4000, y at
    // max(1000, 1510) = 1510. Without the widening, the second city would lie outside it.
    index.Rebuild(RV3VRect{0.0f, 0.0f, 4000.0f, 1000.0f});
    EXPECT_EQ(2u, all());
    EXPECT_EQ(4000.0f, index.GetTree().GetX1()) << "over the map";
    EXPECT_EQ(1510.0f, index.GetTree().GetY1()) << "widened to the element beyond the map";
    // Erasing must take the element out of the tree as well, or a query would return a deleted
    // city.
    index.Erase(far);
    EXPECT_EQ(1u, all());
    index.Clear();
    EXPECT_EQ(0u, all());
    EXPECT_FALSE(near.IsValid());
}

TEST(sessionFocusPositionTest, APointIsShownFromTheDefaultViewWhereUnexploredAndOffTheMapRaises) {
    kvtest::NavigationWorld world;
    KVGame& game = world.game;
    auto owned = std::make_unique<sessiontest::RecordingCamera>(2.0f, 1.0f);
    sessiontest::RecordingCamera& camera = *owned;
    game.SetCameraLogic(std::move(owned));
    KVWorldPatch& patch = *game.GetWorldPatch(0, 0);
    // (5, 5) lies in cell (3, 3) of the 1.44-wide cells of patch (0, 0).
    const RV3Vector point(5.0f, 5.0f);
    struct Case {
        const char* name;
        bool        unexplored, defaultView;
        float       distance, heading;
    };
    // 25 and 1 mark the view the camera already has, 125 and 4.712389 the default view. Either an
    // unexplored cell or the flag is enough to choose the default.
    const Case cases[] = {
        {"explored cell", false, false, 25.0f, 1.0f},
        {"unexplored cell", true, false, 125.0f, 4.712389f},
        {"default view asked", false, true, 125.0f, 4.712389f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cell 27 is 3 * 8 + 3: the patch is 11.52 wide, so it has 8 cells of 1.44 to a row, and 5
        // / 1.44 = 3.47 puts the point at index 3 both ways.
        patch.fogCells[27] = c.unexplored ? KVWorldPatch::kFogUnexplored : 0;
        camera.moves.clear();
        game.FocusCameraOnPosition(point, c.defaultView);
        ASSERT_EQ(1u, camera.moves.size());
        EXPECT_EQ(5.0f, camera.moves[0].point.x);
        EXPECT_EQ(5.0f, camera.moves[0].point.y);
        EXPECT_TRUE(camera.moves[0].jump);
        EXPECT_FLOAT_EQ(c.distance, camera.moves[0].distance);
        EXPECT_FLOAT_EQ(c.heading, camera.moves[0].heading);
        EXPECT_EQ(1.0f, camera.moves[0].timeScale);
    }
    camera.moves.clear();
    // The error reaches the caller here, unlike that of a failing link, which ends on the console;
    // the patch has to be looked up before the camera is touched.
    EXPECT_EQ("RV3Exception: Error trying to move camera to pos (100.50, 20.25). Patch not found at that location",
              szntest::Raised([&] { game.FocusCameraOnPosition(RV3Vector(100.5f, 20.25f), false); }));
    EXPECT_TRUE(camera.moves.empty()) << "nothing moved";
}

class sessionDummyBrigadeTest : public sessionLookupsTest {
protected:
    sessionDummyBrigadeTest() {
        game.SetDummyBrigadeTypes(&land, &water);
        game.DefineSchedulerBins();
        // The two factions differ, so that a mix-up of owner and captor in the copy would show.
        source.SetOwnFaction(2);
        source.SetCaptorFaction(3);
    }
    // The dummies go before their types.
    ~sessionDummyBrigadeTest() override { game.GetBrigades().Clear(); }
    // These members are destroyed before the game, which sits in the base fixture, so the dummies
    // that refer to them cannot be left to the game's own destructor.
    sessiontest::DummyBrigadeType land{&host.app, "dummy"};
    sessiontest::DummyBrigadeType water{&host.app, "waterdummy"};
    // Never added to the game, so the lists and IDs counted in the tests hold the dummies alone.
    TestBrigade                   source{&host.app, troops.get()};
};

TEST_F(sessionDummyBrigadeTest, ADummyTakesTheBrigadesFactionsAndJoinsTheGame) {
    for (bool onWater : {false, true}) {
        SCOPED_TRACE(onWater);
        source.onWater = onWater;
        auto* dummy = dynamic_cast<kvworldtest::TestBrigade*>(game.CreateDummyBrigade(&source));
        ASSERT_NE(nullptr, dummy);
        EXPECT_EQ(onWater ? static_cast<RV3EntityBaseType*>(&water) : &land, dummy->GetType());
        EXPECT_TRUE(dummy->IsDummy());
        EXPECT_EQ(0x10000u, dummy->GetID() & 0xFFFF0000u);
        EXPECT_EQ(2, dummy->GetOwnFactionIndex());
        EXPECT_EQ(3, dummy->GetCaptorFaction());
        EXPECT_EQ(0, dummy->GetPanelEntryCount()) << "made with a brigade's rows, rebuilt as a dummy's";
        EXPECT_EQ(3, dummy->GetSchedulerPriority()) << "idle on the map, out of view";
        EXPECT_EQ(dummy, game.GetBrigadeById(dummy->GetID()));
    }
}

// A type whose brigades enter the game's list as they are made, as brigades do.
struct SelfListingType : sessiontest::DummyBrigadeType {
    using DummyBrigadeType::DummyBrigadeType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        auto brigade = std::make_unique<kvworldtest::TestBrigade>(app, this, kvworldtest::TestBrigade::FromType{});
        // The brigade is listed before the caller gets the owning pointer, so CreateDummyBrigade
        // meets an object the list already holds and must not add it again. The cast holds because
        // the world of this application is the fixture's KVGame.
        static_cast<KVGame*>(brigade->GetWorld())->AddBrigade(brigade.get());
        return brigade;
    }
};

TEST_F(sessionDummyBrigadeTest, ADummyThatListsItselfAsItIsMadeIsListedOnce) {
    SelfListingType listing{&host.app, "dummy"};
    // Replaces the first type only; index 1 passes the water type set by the fixture back
    // unchanged.
    game.SetDummyBrigadeTypes(&listing, game.GetGlobals().dummyBrigadeTypes[1]);
    KVBrigade* dummy = game.CreateDummyBrigade(&source);
    ASSERT_NE(nullptr, dummy);
    EXPECT_EQ(1u, game.GetBrigades().Size());
    EXPECT_EQ(dummy, game.GetBrigadeById(dummy->GetID()));
    EXPECT_EQ(dummy, game.FindCmdObject(dummy->GetID()).Get());
    EXPECT_EQ(1u, game.GetObjectIds().size());
    game.GetBrigades().Clear();  // before its type goes
}

TEST_F(sessionDummyBrigadeTest, NoDummyWhenTheTypeMakesNoBrigade) {
    // The last argument makes this type yield no brigade. An ID may be registered only once a
    // brigade exists, or the map would keep an entry with no object.
    sessiontest::DummyBrigadeType barren{&host.app, "dummy", false};
    game.SetDummyBrigadeTypes(&barren, game.GetGlobals().dummyBrigadeTypes[1]);
    EXPECT_EQ(nullptr, game.CreateDummyBrigade(&source));
    EXPECT_EQ(0u, game.GetBrigades().Size());
    EXPECT_TRUE(game.GetObjectIds().empty()) << "no ID is taken";
}

class sessionFocusTest : public sessionLookupsTest {
protected:
    sessionFocusTest() {
        auto owned = std::make_unique<sessiontest::RecordingCamera>(2.0f, 1.0f);
        camera = owned.get();
        game.SetCameraLogic(std::move(owned));
    }
    sessiontest::RecordingCamera* camera;
};

TEST_F(sessionFocusTest, AnObjectThePlayerKnowsIsShownFromTheCurrentViewAnyOtherFromTheDefaultOne) {
    struct Case {
        const char* name;
        bool        brigade, hidden, discovered;
        float       distance, heading;
    };
    // The two kinds are judged by different flags: a city by discovered, so fog over a known one
    // does not matter, and a brigade by hidden, so an earlier discovery does not help it.
    const Case cases[] = {
        {"undiscovered city", false, true, false, 125.0f, 4.712389f},
        {"discovered city under fog", false, true, true, 25.0f, 1.0f},
        {"hidden brigade", true, true, true, 125.0f, 4.712389f},
        {"visible brigade never discovered", true, false, false, 25.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->moves.clear();
        KVCmdObject* object;
        if (c.brigade) {
            object = game.AddBrigade(Made<TestBrigade>(7, &host.app, troops.get())).Get();
        } else {
            object = game.GetCities().Insert(Made<TestCity>(7, &host.app, RV3Vector(12.0f, 34.0f))).Get();
            object->SetScriptTag("delphi");
        }
        object->SetFogFlags(c.hidden, c.discovered);
        // Brigades go through the ID and cities through the tag, so both ways of naming an object
        // are used.
        if (c.brigade) {
            game.FocusCameraOnId(7);
        } else {
            game.FocusCameraOnName("delphi");
        }
        ASSERT_EQ(1u, camera->moves.size());
        const sessiontest::RecordingCamera::Move& move = camera->moves.front();
        EXPECT_EQ(c.brigade ? 0.0f : 12.0f, move.point.x);
        EXPECT_EQ(c.brigade ? 0.0f : 34.0f, move.point.y);
        EXPECT_TRUE(move.jump);
        EXPECT_FLOAT_EQ(c.distance, move.distance);
        EXPECT_FLOAT_EQ(c.heading, move.heading);
        EXPECT_EQ(1.0f, move.timeScale);
        // ID 7 and the tag delphi are used again in the next round, so the objects must go first.
        game.GetBrigades().Clear();
        game.GetCities().Clear();
    }
    // The last round's move is still recorded, so the count must stay at 1, not 0.
    game.FocusCameraOnId(99);
    game.FocusCameraOnName("nowhere");
    EXPECT_EQ(1u, camera->moves.size()) << "an unknown object moves nothing";
}

}  // namespace
