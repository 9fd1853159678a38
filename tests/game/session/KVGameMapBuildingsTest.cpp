/*
 * Puts building records through the map loader and the session save and load, and checks the game
 * objects that come out. The base fixture registers a building kind and two dummy brigade types,
 * since a map can be loaded only after its types are known; tests then set a map made from the
 * Hall record, load it and find the building by its object id. The derived fixtures load their map
 * while being constructed, and their tests save, change the live buildings, load the file and
 * compare. The test kinds make their objects for the application in g_app, which the base fixture
 * sets and clears.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../cities/PlainBuilding.h"
#include "../map/OldMapBytes.h"
#include "KVGameTestSupport.h"
#include "MapGameFixture.h"
#include "SavedSessionWorld.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityOutpost.h"
#include "game/cities/KVEntityShrine.h"
#include "game/nav/KVPathRegion.h"
#include "game/present/KVBrigadeTypePrototype.h"
#include "game/session/KVScenarioCheck.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace mapbuildingstest {

using mapgametest::MapApp;
using mapgametest::MapBytes;

// The application the kinds below make their objects for: the one test's.
RV3App* g_app = nullptr;

struct MapBuilding : PlainBuilding {
    // KVWorldObject is a virtual base, so this most derived class has to initialise it itself; the
    // initialiser inside PlainBuilding is ignored here.
    MapBuilding(RV3App* app, KVEntityBuildingType* type) : KVWorldObject(app), PlainBuilding(app, type) {}
    // A fixed answer, whatever argument is passed, so combat plays no part in these tests.
    bool IsInCombat(float) const override { return false; }
};
struct TestBuildingKind : KVEntityBuildingType {
    using KVEntityBuildingType::KVEntityBuildingType;
    // Reads g_app at the moment of the call, so a building can be made only while a fixture is
    // alive.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<MapBuilding>(g_app, this);
    }
};
class mapobj_buildings_load : public testing::Test {
protected:
    // The classes are registered before the definitions are read, because the definitions name
    // them: "building" for the hall, "brigade" for the two dummies.
    mapobj_buildings_load() {
        g_app = &app;
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        entities.RegisterClass(&RV3EntityTypePrototypeOf<TestBuildingKind>::Instance(), "building");
        entities.RegisterClass(&KVBrigadeTypePrototype<>::Instance(), "brigade");
        // The siege lines' dummies are workers of no attack, read as the game reads its types.
        const std::string text = "<entities><entity><class>building</class><type>hall</type>"
                                 "<entranceoffset type=\"stringlist\">0, 2</entranceoffset>"
                                 "<buildingstage></buildingstage></entity>"
                                 "<entity><class>brigade</class><type>dummy</type><article></article>"
                                 "<subclass>worker</subclass></entity>"
                                 "<entity><class>brigade</class><type>waterdummy</type><article></article>"
                                 "<subclass>worker</subclass></entity></entities>";
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        // The parsed root holds the <entities> element and that one holds the definitions, hence
        // two levels of children.
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    }
    // This body runs before the member app is destroyed, so g_app never points at a dead
    // application.
    ~mapobj_buildings_load() override { g_app = nullptr; }

    // Turns the result into text, so that a success and a refusal are compared in the same way. An
    // exception of another type is not caught and fails the test.
    std::string LoadError() {
        try {
            app.LoadMap();
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return "(loaded)";
    }
    // Null for an id the game has no building under; tests that use the pointer at length assert
    // it first. The pointer is borrowed from the game.
    KVEntityBuilding* Building(uint32_t id) {
        auto found = app.game->GetBuildings().FindById(id);
        return found.IsValid() ? found.Get() : nullptr;
    }
    // Keeps the order of the building's contents and skips whatever is not a brigade. The tests
    // index the result, so the order matters.
    std::vector<KVBrigade*> Dummies(const KVEntityBuilding& building) {
        std::vector<KVBrigade*> out;
        for (const KVCmdObject::Ref& content : building.GetContents())
            if (auto* brigade = dynamic_cast<KVBrigade*>(content.Get())) out.push_back(brigade);
        return out;
    }

    MapApp app;
};

// A hall just inside region 5, whose ground a test marks as a city's, with
// its entrance two units along +x in region 6; a water and a land siege line.
KVMapFile::Building Hall() {
    // The numbers are tied to the map's regions: the edge between regions 5 and 6 lies at x 172.8,
    // so the hall at 172.3 stands half a unit west of it.
    KVMapFile::Building hall;
    hall.className = "building";
    hall.typeName = "hall";
    hall.objectId = 300;
    hall.position = {172.3f, 97.92f};
    // The record names the region of the entrance, not the one under the hall's position.
    hall.regionId = 6;
    hall.entrance = {174.3f, 97.92f};
    hall.heading = 3.14159265f;
    auto line = std::make_shared<RV3LineSegment>();
    // A straight line along y from 95 to 100, so its length is 5, which the load test checks on
    // both dummies.
    line->SetPoints(170.0f, 95.0f, 170.0f, 100.0f);
    KVMapFile::DummyBrigade water;
    water.objectId = 301;
    // This flag decides the type the loader picks: "waterdummy" when set, "dummy" for the land
    // record that leaves it alone.
    water.water = true;
    water.path = line;
    KVMapFile::DummyBrigade land;
    land.objectId = 302;
    // Both records share one segment object. Resetting the path of one record drops only that
    // record's reference.
    land.path = line;
    // Water goes first; the tests expect the brigades in the same order, 301 and then 302.
    hall.dummyBrigades = {water, land};
    return hall;
}

}  // namespace mapbuildingstest

using namespace mapbuildingstest;

TEST_F(mapobj_buildings_load, TheMapLoadMakesItsBuildingsAndTheirDummyBrigades) {
    // The lambda edits the map's contents before they become bytes, so the hall passes through the
    // real reader.
    app.SetMap(MapBytes(mapgametest::SmallDescription(), [](KVMapFile::Contents& contents) {
        contents.buildings = {Hall()};
    }));
    ASSERT_EQ(LoadError(), "(loaded)");
    KVEntityBuilding* hall = Building(300);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->GetPosition(), RV3Vector(172.3f, 97.92f));
    ASSERT_NE(hall->GetPathRegion(), nullptr);
    EXPECT_EQ(hall->GetPathRegion()->GetId(), 6);
    // The link runs both ways: the hall knows region 6, and region 6 lists the hall once.
    ASSERT_EQ(hall->GetPathRegion()->GetBuildings().size(), 1u);
    EXPECT_FALSE(hall->GetNearbyRegions().empty());

    const std::vector<KVBrigade*> dummies = Dummies(*hall);
    ASSERT_EQ(dummies.size(), 2u);
    EXPECT_EQ(dummies[0]->GetID(), 301u);
    // The type name shows which way the water flag was read.
    EXPECT_EQ(dummies[0]->GetType()->GetKey().typeName, "waterdummy");
    EXPECT_EQ(dummies[1]->GetType()->GetKey().typeName, "dummy");
    for (KVBrigade* dummy : dummies) {
        EXPECT_TRUE(dummy->IsDummy());
        // Asserted, not expected, because the next line dereferences the path segment.
        ASSERT_TRUE(dummy->HasSiegePath());
        EXPECT_FLOAT_EQ(dummy->GetPathSegment()->GetLength(), 5.0f);
        // The hall lists the dummy in its contents, and the dummy names the hall as its container;
        // both ends have to agree.
        EXPECT_EQ(dummy->GetContainer().Get(), hall);
    }
}

TEST_F(mapobj_buildings_load, AnEntranceOnBlockedGroundMovesOntoTheEdgeOfItsRegion) {
    app.SetMap(MapBytes(mapgametest::SmallDescription(), [](KVMapFile::Contents& contents) {
        contents.buildings = {Hall()};
        // The siege lines have no part in placing the entrance, so they are left out.
        contents.buildings[0].dummyBrigades.clear();
        // Only region 5, the ground under the hall, becomes a city's. Region 6 keeps its flags and
        // can still take the entrance.
        for (KVMapFile::PathRegion& region : contents.pathRegions)
            if (region.id == 5) region.flags = KVPathRegion::kLand | KVPathRegion::kCity;
    }));
    ASSERT_EQ(LoadError(), "(loaded)");
    KVEntityBuilding* hall = Building(300);
    ASSERT_NE(hall, nullptr);
    hall->RecomputeEntrance();
    // The segment from the hall one unit towards the entrance crosses region
    // 6's western edge at x 172.8; the entrance stands 0.2 past it and faces
    // out of that edge.
    EXPECT_NEAR(hall->GetEntrancePoint().x, 173.0f, 1e-4f);
    EXPECT_NEAR(hall->GetEntrancePoint().y, 97.92f, 1e-4f);
    EXPECT_NEAR(hall->GetEntranceDir().x, 1.0f, 1e-5f);
    EXPECT_NEAR(hall->GetEntranceDir().y, 0.0f, 1e-5f);
    EXPECT_EQ(hall->GetPathRegion()->GetId(), 6);
}

TEST_F(mapobj_buildings_load, AVersion43RecordGivesItsDummiesNoId) {
    KVMapFile::Building hall = Hall();
    // The map built below has region 1 alone. The hall's usual 6 would not be found there, and a
    // record with an unknown region is refused.
    hall.regionId = 1;
    for (KVMapFile::DummyBrigade& dummy : hall.dummyBrigades) dummy.path.reset();
    app.SetMap(oldmaps::OldMapBytes(43, {{1, 1, {160, 90, 180, 90, 180, 110, 160, 110}, 170, 100, 15}}, {}, 1, {},
                                    {hall}));
    ASSERT_EQ(LoadError(), "(loaded)");
    KVEntityBuilding* building = Building(300);
    ASSERT_NE(building, nullptr);
    const std::vector<KVBrigade*> dummies = Dummies(*building);
    ASSERT_EQ(dummies.size(), 2u);
    // The records carry 301 and 302, yet both brigades come out with 0, so two dummies with the
    // same id have to be accepted in one building.
    EXPECT_EQ(dummies[0]->GetID(), 0u);
    EXPECT_EQ(dummies[1]->GetID(), 0u);
}

TEST_F(mapobj_buildings_load, ARecordNamingAnUnknownRegionIsRefused) {
    app.SetMap(MapBytes(mapgametest::SmallDescription(), [](KVMapFile::Contents& contents) {
        contents.buildings = {Hall()};
        contents.buildings[0].regionId = 99;
    }));
    // The message gives the region, the object id, the position to two decimals and the type name,
    // so 172.3 appears as 172.30.
    EXPECT_EQ(LoadError(), "Error loading building. Region not found: 99, 300, (172.30, 97.92), hall");
}

namespace mapbuildingstest {

// A game with two buildings already loaded: hall 300, which the tests change, and building 400,
// which they leave as the map made it.
class buildings_saved : public mapobj_buildings_load {
protected:
    buildings_saved() {
        // m_folder has its value by now, since member initialisers run before the constructor's
        // body. A folder left from an earlier run is no error.
        std::filesystem::create_directories(m_folder);
        app.SetMap(MapBytes(mapgametest::SmallDescription(), [](KVMapFile::Contents& contents) {
            KVMapFile::Building second = Hall();
            // A copy of the hall needs its own id, because the tests find buildings by id.
            second.objectId = 400;
            second.position = {190.0f, 110.0f};
            second.regionId = 11;
            second.dummyBrigades.clear();
            contents.buildings = {Hall(), second};
            contents.buildings[0].dummyBrigades.clear();
        }));
        // An expectation, because the ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_EQ(LoadError(), "(loaded)");
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    // Saves under the name and returns the file's text, so two saves can be compared as strings.
    // The file stays on disk for Outcome to load.
    std::string Saved(const std::string& name) {
        app.Save(Path(name), true);
        return mapgametest::FileText(Path(name));
    }
    // The prefix tells a recoverable refusal from an error of the other kind. Handlers are tried
    // in order, so the recoverable type has to come first.
    std::string Outcome(const std::string& path) {
        try {
            app.Load(path);
        } catch (const KVScenarioLoadRecoverableException& error) {
            return std::string("recoverable: ") + error.what();
        } catch (const RV3Exception& error) {
            return std::string("while applying: ") + error.what();
        }
        return "accepted";
    }

    savedsession::BuiltStringTables tables;  // the refusals' texts
    std::filesystem::path m_folder = std::filesystem::path(KESTRION_TEST_HOME) / "buildings-saved";
};

TEST_F(buildings_saved, BuildingsSaveLoadAndSaveToTheSameDocument) {
    KVEntityBuilding* hall = Building(300);
    ASSERT_NE(hall, nullptr);
    // The values set here are exact in binary, such as 0.5 and 12.5, so they survive the way
    // through text unchanged.
    hall->SetConstructionStage(0.5f);
    hall->SetHitPoints(12.5f);
    hall->SetBurnLevels(0.25f, 0.75f);
    hall->AddCargo(KVCmdObject::kCargoSupplies, 30.0f);
    const std::string first = Saved("first");
    EXPECT_NE(first.find("<stage>0.5</stage>"), std::string::npos) << first;
    EXPECT_NE(first.find("<activeburnlevel>0.75</activeburnlevel>"), std::string::npos);

    // Moves the live values away from the saved ones; otherwise the checks after the load would
    // pass even if the load changed nothing.
    hall->SetConstructionStage(1.0f);
    hall->SetHitPoints(0.0f);
    ASSERT_EQ(Outcome(Path("first")), "accepted");
    // The building is looked up again after the load instead of going through the earlier pointer.
    EXPECT_FLOAT_EQ(Building(300)->GetConstructionStage(), 0.5f);
    EXPECT_FLOAT_EQ(Building(300)->GetHitPoints(), 12.5f);
    EXPECT_FLOAT_EQ(Building(300)->GetCargo(KVCmdObject::kCargoSupplies), 30.0f);
    EXPECT_FLOAT_EQ(Building(400)->GetConstructionStage(), 1.0f) << "a default stage is not written";
    // Equal text also covers what is not checked by name above, such as the burn levels.
    EXPECT_EQ(Saved("second"), first);
}

// A building's stage is 0 (ruins) or more: a saved negative one is refused
// before the session changes, naming the building; so is an id the map has
// no building under.
TEST_F(buildings_saved, TheCheckRefusesANegativeStageAndAnUnknownBuilding) {
    // A stage of 1 is the default and is not written, so another value is needed for the document
    // to hold the <stage> element the first case edits.
    Building(300)->SetConstructionStage(0.5f);
    const std::string saved = Saved("good");
    const struct {
        const char* what;
        const char* find;
        const char* replacement;
        const char* outcome;
    } cases[] = {
        {"negative stage", "<stage>0.5</stage>", "<stage>-1</stage>",
         "\"building\" 300 has stage -1; a building's stage is 0 (ruins) or more."},
        {"unknown building", "<building id='300'", "<building id='301'",
         "\"building\" names building 301, which is not a building of the map."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the good document, so it carries one fault and not those of
        // earlier cases.
        std::string text = saved;
        const std::size_t at = text.find(c.find);
        // If the saved form changes, the test stops here instead of loading an unedited document.
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, std::strlen(c.find), c.replacement);
        {
            // The inner block closes the stream, so the text is on disk before Outcome opens the
            // file.
            std::ofstream out(Path("bad"), std::ios::binary);
            out << text;
        }
        // 2 differs from both 0.5 and -1, so a load that had touched the stage would show below.
        Building(300)->SetConstructionStage(2.0f);
        const std::string outcome = Outcome(Path("bad"));
        // rfind from position 0 yields 0 only when the text begins with the prefix.
        EXPECT_EQ(outcome.rfind("recoverable: ", 0), 0u) << outcome;
        EXPECT_TRUE(outcome.ends_with(c.outcome)) << outcome;
        EXPECT_FLOAT_EQ(Building(300)->GetConstructionStage(), 2.0f) << "the session is left as it was";
    }
}

}  // namespace mapbuildingstest

namespace mapbuildingstest {

// A map holding one building of each kind, the game's own kinds made from their definitions.
class building_kinds_saved : public buildings_saved {
protected:
    // The base constructor has already loaded its own map. This one adds three more kinds and then
    // loads a second map into the same application.
    building_kinds_saved() {
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFarmType>::Instance(), "farm");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityOutpostType>::Instance(), "outpost");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityShrineType>::Instance(), "shrine");
        const std::string text = "<entities>"
                                 "<entity><class>farm</class><type>field</type><buildingstage></buildingstage></entity>"
                                 "<entity><class>outpost</class><type>post</type><buildingstage></buildingstage></entity>"
                                 "<entity><class>shrine</class><type>altar</type><buildingstage></buildingstage></entity>"
                                 "</entities>";
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
        app.SetMap(MapBytes(mapgametest::SmallDescription(), [](KVMapFile::Contents& contents) {
            KVMapFile::Building hall = Hall();
            hall.dummyBrigades.clear();
            contents.buildings = {hall};
            // Ids 310, 320 and 330 are the farm, the outpost and the shrine; the hall keeps 300.
            mapgametest::AddBuildings(contents, {{"farm", "field", 310, 2, {178.56f, 86.4f}},
                                                 {"outpost", "post", 320, 3, {190.08f, 86.4f}},
                                                 {"shrine", "altar", 330, 8, {201.6f, 97.92f}}});
        }));
        EXPECT_EQ(LoadError(), "(loaded)");
    }
};

// Each kind's saved parts come back: the farm's burn level among them, and the document written
// again is the one read.
TEST_F(building_kinds_saved, OneBuildingOfEachKindSavesLoadsAndSavesToTheSameDocument) {
    // The casts show that each record was made by its own class's kind and not by the plain
    // building kind.
    ASSERT_NE(dynamic_cast<KVEntityFarm*>(Building(310)), nullptr);
    ASSERT_NE(dynamic_cast<KVEntityOutpost*>(Building(320)), nullptr);
    ASSERT_NE(dynamic_cast<KVEntityShrine*>(Building(330)), nullptr);
    Building(300)->SetConstructionStage(0.5f);
    Building(310)->SetBurnLevels(0.4f, 0.0f);
    Building(320)->SetConstructionStage(0.25f);
    Building(330)->SetHitPoints(3.0f);
    const std::string first = Saved("kinds-first");
    EXPECT_NE(first.find("<burnlevel>0.4</burnlevel>"), std::string::npos) << first;

    // The farm's and the outpost's values are changed, so 0.4 and 0.25 can come back only from the
    // file.
    Building(310)->SetBurnLevels(0.0f, 0.0f);
    Building(320)->SetConstructionStage(1.0f);
    ASSERT_EQ(Outcome(Path("kinds-first")), "accepted");
    EXPECT_FLOAT_EQ(Building(310)->GetBurnLevel(), 0.4f);
    EXPECT_FLOAT_EQ(Building(320)->GetConstructionStage(), 0.25f);
    EXPECT_FLOAT_EQ(Building(330)->GetHitPoints(), 3.0f);
    EXPECT_EQ(Saved("kinds-second"), first);
}

}  // namespace mapbuildingstest
