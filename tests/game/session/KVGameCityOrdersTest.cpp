// The city orders on a city of a map: the small map with a city of the game's own kind at its
// middle east (region 11, a wall ring with no walls raised), the data set's brigade types and
// commands, and the scenario of tests/data/scenario/city-orders.xml placing the player's brigades
// around it. The context wheel
// offers each order on the city, the order is made as the wheel makes it and handed to a brigade,
// the brigades think tick by tick, and the city's state shows the order carried out.

#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "DemoWorld.h"
#include "MapGameFixture.h"
#include "SavedSessionWorld.h"
#include "TestSession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVContextOrderCodes.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTarget.h"
#include "game/world/KVTuning.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/xml/RV3XMLTree.h"

namespace cityorderstest {

namespace fs = std::filesystem;

constexpr uint32_t kCityId = 700;
constexpr float    kCentreX = 190.08f, kCentreZ = 109.44f, kHalf = 5.5f;
constexpr float    kTickDays = 0.002f;

// Two kinds of the test's own, of the data set's soldiers: porters, who carry cargo and eat none of
// it (a carrier that ate would fill up again from the city it unloads into, which reaches them),
// and levies, who carry four a man and eat from stores.
constexpr const char* kTypes =
    "<entity><class>brigade</class><type>porters</type>"
    "<formation type=\"stringlist\">Line, formationbox, line</formation>"
    "<formation type=\"stringlist\">Column, formationbox, column</formation>"
    "<article>BrigadeWorkers</article><carrycargo>true</carrycargo><consumesupplies>false</consumesupplies>"
    "<basenumunits type=\"int\">6</basenumunits><unit>hoplite, 6, 12, 1</unit></entity>"
    "<entity><class>brigade</class><type>levies</type>"
    "<formation type=\"stringlist\">Line, formationbox, line</formation>"
    "<formation type=\"stringlist\">Column, formationbox, column</formation>"
    "<article>BrigadeLevy</article>"
    "<basenumunits type=\"int\">6</basenumunits><unit>hoplite, 6, 12, 1</unit></entity>";

constexpr const char* kTypeConstants =
    "<globals><brigadeconst brigadetype=\"porters\"><consthitpoints>10</consthitpoints>"
    "<constcargocapacityperunit>4</constcargocapacityperunit><constviewrange>40</constviewrange>"
    "<constwalkspeed>6</constwalkspeed><construnspeed>12</construnspeed></brigadeconst>"
    "<brigadeconst brigadetype=\"levies\"><consthitpoints>10</consthitpoints>"
    "<constcargocapacityperunit>4</constcargocapacityperunit><constviewrange>40</constviewrange>"
    "<constwalkspeed>6</constwalkspeed><construnspeed>12</construnspeed></brigadeconst></globals>";

// The city of the map: the data set's city name, a diamond ring with its east corner a gate onto
// region 12, no building parts.
KVMapFile::City CityRecord() {
    KVMapFile::City city;
    city.scriptName = "Abdera";
    city.nameKey = "Abdera";
    city.objectId = kCityId;
    city.position = {kCentreX, kCentreZ};
    city.regionId = 11;
    city.mapId = 1;
    city.highWall = {{{"loftmesh", "WallWhiteTall"}, {"objectmesh", "WallTower02"}, {"objectmesh", "Gate01"}}};
    city.corners = {{kHalf, 0.0f, true, 0.0f}, {0.0f, kHalf, false, 0.0f}, {-kHalf, 0.0f, false, 0.0f},
                    {0.0f, -kHalf, false, 0.0f}};
    return city;
}

// The sappers' place, as the scenario writes a brigade: south of the archers before the gate.
constexpr const char* kSappersRecord =
    "<brigade enttype='hoplites'><scripttag>sappers</scripttag><id>65540</id><faction/><captorfaction/>"
    "<pos>201 106</pos><dir>-1 0</dir><region>12</region></brigade>";

kvtest::SessionSpec Spec() {
    kvtest::SessionSpec spec = mapgametest::MapSessionSpec();
    spec.mapBytes = mapgametest::MapBytes(mapgametest::SmallDescription(),
                                          [](KVMapFile::Contents& contents) { contents.cities = {CityRecord()}; });
    spec.beforeMap = [](RV3App& app) {
        demoworld::LoadDataSetTypes(app);
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityCommandType>::Instance(), "command");
        demoworld::LoadDataFiles(app, {"commands.xnt"});
        const std::string types = std::string("<file>") + kTypes + "</file>";
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(types.c_str(), types.size());
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
        const std::string globals = kTypeConstants;
        RV3ConfigNode constants(&app, std::string(), 0);
        constants.ParseText(globals.c_str(), globals.size());
        for (const auto& table : constants.Children()) KVBrigadeType::LoadConstantBlocks(*table, &entities);
    };
    return spec;
}

// The session with the scenario read into it: the brigades by their script tags.
class CityOrders : public testing::Test {
protected:
    CityOrders() {
        EXPECT_EQ(game.LoadGlobals(), 1);
        // The rates the data set's table leaves out: how far a city sees (the patches whose
        // brigades it supplies), walls raised and pulled down.
        KVTuning tuning = game.GetTuning();
        tuning.cityViewRange = 20.0f;
        tuning.wallConstructDays = 1.0f;
        tuning.destructMult = 2.0f;
        game.SetTuning(tuning);
        game.DefineSchedulerBins();
        game.MakePathRegionGraph();
        const fs::path scenario = fs::path(KESTRION_TEST_DATA_DIR) / "scenario" / "city-orders.xml";
        game.LoadGame(ToWide(scenario.string()), true);
        game.SetPaused(false);
        city = game.GetCities().FindById(kCityId).Get();
        auto* hoplites = dynamic_cast<KVBrigadeType*>(
            dynamic_cast<RV3EntityManager&>(*session.GetEntityManager()).FindEntityType("brigade", "hoplites", KVBrigadeType::kClassId));
        RV3XMLTree record;
        record.LoadTextFromMemory(kSappersRecord);
        (new KVBrigade(&session, hoplites))->Load(record);  // the game's brigade list owns it
        // The scenario's side is the player's, as the demo campaign's is.
        game.GetFactionTable().SetPlayerFactionIndex(Brigade("archers").GetFactionIndex());
    }
    ~CityOrders() override { game.GetSelection().Reset(); }

    KVBrigade& Brigade(const std::string& tag) {
        for (KVBrigade& brigade : game.GetBrigades())
            if (brigade.GetScriptTag() == tag) return brigade;
        throw std::runtime_error("no brigade " + tag);
    }
    static KVCmdObject::Ref RefOf(KVCmdObject& object) {
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }
    // The wheel's offer in the slot for the brigade alone selected and the city under the mouse.
    KVCommandButtonInfo Offer(KVBrigade& brigade, std::size_t slot) {
        game.GetSelection().SetSelection({RefOf(brigade)}, false, false);
        game.GetSelection().Highlight(RefOf(*city), false);
        brigade.UpdateContextOrderCodes();
        KVContextWheelSlots slots;
        int32_t defaultSlot = 0;
        KVBrigade::GetContextCommands(&session, game, brigade.GetContextOrderCodes(), slots, defaultSlot, city->GetPosition());
        game.GetSelection().ClearHighlighted(0);
        return slots[slot];
    }
    // The offer made into an order as the wheel makes it (aimed at the city's way in on the
    // brigade's side) and handed to the brigade; the brigade's answer.
    int32_t Order(KVBrigade& brigade, const std::string& name) {
        std::unique_ptr<KVEntityCommand> order =
            KVEntityCommand::Create(*session.GetEntityManager(), name);
        order->SetTarget(KVTarget(RefOf(*city), city->GetApproachPoint(brigade.GetPosition(), order.get(), false)));
        return brigade.ExecuteCommand(order.get());
    }
    // Ticks of the world until the test says stop or the ticks run out; the ticks taken.
    template <class Done>
    int Run(int ticks, Done done) {
        for (int tick = 0; tick < ticks; ++tick) {
            if (done()) return tick;
            game.StepWorld(KVFrameStep::ClockOnly(kTickDays * game.GetTuning().msecInDay));
            game.GetPathRegionGraph()->Think(kTickDays);
            for (KVBrigade& brigade : game.GetBrigades()) brigade.Think();
            for (KVBrigade& brigade : game.GetBrigades()) brigade.StampTime();
        }
        return done() ? ticks : -1;
    }
    // The scenario's other soldiers round the city carry rations and draw on its stores as they
    // eat: they start full, so that what the city holds moves only with the brigade under test.
    void FillOthers(const KVBrigade& except) {
        for (KVBrigade& other : game.GetBrigades())
            if (&other != &except && other.ConsumesSupplies())
                other.AddCargo(KVCmdObject::kCargoSupplies, other.GetSupplyCapacity() - other.GetCargoTotal());
    }
    float OthersFood(const KVBrigade& except) {
        float food = 0.0f;
        for (KVBrigade& other : game.GetBrigades())
            if (&other != &except) food += other.GetSupplies();
        return food;
    }
    // The most the others can have eaten since the day given.
    float OthersEaten(const KVBrigade& except, float since) {
        float perDay = 0.0f;
        for (KVBrigade& other : game.GetBrigades())
            if (&other != &except) perDay += other.GetUpkeep();
        return (game.GetGameTime().GetDay() - since) * perDay;
    }
    bool Contains(const KVBrigade& brigade) const {
        return std::any_of(city->GetContents().begin(), city->GetContents().end(),
                           [&](const KVCmdObject::Ref& ref) { return ref.Get() == &brigade; });
    }

    savedsession::BuiltStringTables tables;
    kvtest::TestSession             session{Spec()};
    KVGame&                         game = *session.game;
    KVCity*                         city = nullptr;
};

}  // namespace cityorderstest

using cityorderstest::CityOrders;

TEST_F(CityOrders, TheMapMakesACityOfTheGamesOwnKind) {
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(typeid(*city), typeid(KVCity));
    EXPECT_TRUE(game.IsPlayerFaction(city->GetFactionIndex()));
    EXPECT_FLOAT_EQ(city->GetSupplies(), 30.0f);
}

// The archers east of the city are offered "entercity", walk to its way in on their side and go
// in: the city holds them.
TEST_F(CityOrders, ArchersOrderedIntoTheCityAreTakenIn) {
    ASSERT_NE(city, nullptr);
    KVBrigade& archers = Brigade("archers");
    const KVCommandButtonInfo offer = Offer(archers, 0);
    EXPECT_EQ(offer.name, "entercity");
    EXPECT_EQ(offer.errorCode, 0);
    EXPECT_EQ(Order(archers, offer.name), 1);
    ASSERT_NE(archers.GetPendingCommand(), nullptr);
    EXPECT_GE(Run(2000, [&] { return Contains(archers); }), 0) << "never went in";
    EXPECT_EQ(archers.GetContainer().Get(), city);
}

// Levies without food are offered "movesupplyrange", march into the city's reach and draw on its
// stores.
TEST_F(CityOrders, LeviesMovedIntoTheCitysSupplyRangeDrawOnItsStores) {
    ASSERT_NE(city, nullptr);
    KVBrigade& levies = Brigade("levies");
    const KVCommandButtonInfo offer = Offer(levies, 5);
    EXPECT_EQ(offer.name, "movesupplyrange");
    EXPECT_EQ(offer.errorCode, 0);
    EXPECT_EQ(Order(levies, offer.name), 1);
    FillOthers(levies);
    const float before = city->GetSupplies();
    const float othersBefore = OthersFood(levies);
    const float ordered = game.GetGameTime().GetDay();
    EXPECT_GE(Run(4000, [&] { return levies.GetSupplies() > 0.0f; }), 0) << "the levies never drew food";
    // They fill up at the table's rate of drawing.
    const float fillDays = levies.GetSupplyCapacity() / game.GetTuning().brigadeTransferRate;
    Run(static_cast<int>(std::ceil(fillDays / cityorderstest::kTickDays)) + 20, [] { return false; });
    // The levies eat as they go: full less a frame's meal, and nothing lost but what they ate.
    const float eaten = (game.GetGameTime().GetDay() - ordered) * levies.GetUpkeep();
    EXPECT_GT(levies.GetUpkeep(), 0.0f);
    EXPECT_NEAR(levies.GetSupplies(), levies.GetSupplyCapacity(), 0.01f * levies.GetUpkeep() + 1e-3f) << "filled up";
    const float food = levies.GetSupplies() + city->GetSupplies() + OthersFood(levies);
    EXPECT_LE(food, before + othersBefore + 1e-3f);
    EXPECT_GE(food, before + othersBefore - eaten - OthersEaten(levies, ordered) - 1e-3f);
    ASSERT_EQ(levies.GetSharedSuppliers().size(), 1u);
    EXPECT_EQ(levies.GetSharedSuppliers().front().Get(), city);
}

// Porters are offered "dropcargocity" and unload their supplies into the city.
TEST_F(CityOrders, PortersUnloadTheirSuppliesIntoTheCity) {
    ASSERT_NE(city, nullptr);
    KVBrigade& porters = Brigade("porters");
    const KVCommandButtonInfo offer = Offer(porters, 1);
    EXPECT_EQ(offer.name, "dropcargocity");
    EXPECT_EQ(offer.errorCode, 0);
    const float carried = porters.GetSupplies();
    ASSERT_GT(carried, 0.0f);
    FillOthers(porters);
    const float before = city->GetSupplies() + OthersFood(porters);
    const float ordered = game.GetGameTime().GetDay();
    EXPECT_EQ(Order(porters, offer.name), 1);
    EXPECT_GE(Run(2000, [&] { return porters.GetSupplies() <= 0.0f; }), 0) << "still carries " << porters.GetSupplies();
    // All they carried went into the city, less only what the soldiers round it ate of it.
    const float after = city->GetSupplies() + OthersFood(porters);
    EXPECT_LE(after, before + carried + 1e-3f);
    EXPECT_GE(after, before + carried - OthersEaten(porters, ordered) - 1e-3f);
}

// "dismantlecitydefenses" waits for walls; with walls up the sappers are offered it, go to the
// gate, settle there and pull the walls down, and the order ends with them.
TEST_F(CityOrders, SappersPullTheWallsDown) {
    ASSERT_NE(city, nullptr);
    KVBrigade& sappers = Brigade("sappers");
    EXPECT_EQ(Offer(sappers, 6).errorCode, KVEntityCommandType::kErrWallsalreadyruined);
    city->SetWalls(1.0f);
    const KVCommandButtonInfo offer = Offer(sappers, 6);
    EXPECT_EQ(offer.name, "dismantlecitydefenses");
    EXPECT_EQ(offer.errorCode, 0);
    EXPECT_EQ(Order(sappers, offer.name), 1);
    ASSERT_GE(Run(4000, [&] { return city->GetRunningCommand() != nullptr; }), 0) << "no work began";
    EXPECT_EQ(city->GetRunningCommand()->GetCommandKind(), KVEntityCommandType::kDestruct);
    EXPECT_LT(city->GetWalls(), 1.0f);
    EXPECT_GE(Run(4000, [&] { return city->GetWalls() <= 0.0f; }), 0) << "the walls stand at " << city->GetWalls();
    EXPECT_GE(Run(10, [&] { return sappers.GetPendingCommand() == nullptr; }), 0) << "the order outlived the walls";
    EXPECT_EQ(city->GetRunningCommand(), nullptr);
}
