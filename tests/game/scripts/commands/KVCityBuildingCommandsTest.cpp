// The commands that set a city's walls, natives and defence, a building's stage and fire, an
// object's cargo and ore, and the console's "processcommand": each line's effect on the map's
// objects, and every refused line leaves them as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrigadeCommandFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityMine.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/scripts/KVObjectStateScriptCommands.h"
#include "game/scripts/KVRosterScriptCommands.h"
#include "game/scripts/KVUnitGeneralScriptCommands.h"
#include "game/session/KVGame.h"
#include "game/world/KVTuning.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3SznErrors.h"

namespace {

using scriptstest::Raised;
constexpr int kCityDone = RV3ScriptCommand::kDone;

// Raises the reader's own error and catches its text, so the expected message follows the
// library's wording and is not copied here.
std::string CityEndOfParameters() { return Raised([] { RV3SznThrowEndOfParams(); }); }

// The command map with Abdera's two parts (halls 701 and 702, two stages each), a farm (310,
// "field1") and a tower of three stages (330); the fixture adds a mine (320, "mine2"), which maps
// cannot hold yet.
kvtest::SessionSpec CityCommandSpec() {
    kvtest::SessionSpec spec = brigadecommandstest::CommandMapSpec();
    spec.mapBytes = mapgametest::MapBytes(mapgametest::SmallDescription(), [](KVMapFile::Contents& contents) {
        contents.buildings = savedsession::SessionBuildings();
        contents.buildings.push_back(savedsession::SessionFortRecord());
        contents.cities = savedsession::SessionCities();
        contents.raidNodes = {savedsession::SessionRaidNode()};
        // The first city of the session is Abdera, which the tests reach by the ID 700. Its two
        // halls give the four stages that PartStages adds up.
        KVMapFile::City& abdera = contents.cities[0];
        for (uint32_t k = 0; k < 2; ++k) mapgametest::AddHall(abdera, 701 + k, k == 0 ? 1.0f : -1.0f);
        mapgametest::AddBuildings(contents, {{"farm", "cmdfarm", 310, 2, {178.56f, 86.4f}},
                                             {"building", "cmdtower", 330, 9, {167.04f, 109.44f}}});
    });
    // The earlier hook is copied out before spec.beforeMap is replaced, and the new one holds that
    // copy. Calling spec.beforeMap from inside the new hook would instead make it call itself.
    const auto commandClasses = spec.beforeMap;
    spec.beforeMap = [commandClasses](RV3App& app) {
        commandClasses(app);
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        // The classes are registered before the definitions that name them are loaded, and both
        // happen before the map is read, whose farm and tower are of the types defined here.
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFarmType>::Instance(), "farm");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityMineType>::Instance(), "mine");
        // The number of buildingstage elements is the type's stage count: one for the farm, two
        // for the mine and three for the tower. The limits tested for "buildingstage" come from
        // these counts.
        brigadecommandstest::LoadDefinitions(
            app, "<entities>"
                 "<entity><class>farm</class><type>cmdfarm</type><buildingstage></buildingstage></entity>"
                 "<entity><class>mine</class><type>cmdmine</type><buildingstage></buildingstage>"
                 "<buildingstage></buildingstage></entity>"
                 "<entity><class>building</class><type>cmdtower</type><buildingstage></buildingstage>"
                 "<buildingstage></buildingstage><buildingstage></buildingstage></entity>"
                 "</entities>");
    };
    return spec;
}

// What the commands change, read off every object they may touch.
struct CityWorldState {
    // Compared value by value and exactly, without a tolerance, so two states are equal only if
    // State() listed the same numbers in the same order.
    std::vector<float> values;
    bool operator==(const CityWorldState&) const = default;
};

// Sets up a known starting point for the tests: Abdera with 300 natives and room for 400, whole
// walls, 20 hit points and 80 supplies. The sums in the tests start from these numbers, so
// changing one here means working them out again.
class scriptCityBuildings : public brigadecommandstest::BrigadeCommandTest {
protected:
    scriptCityBuildings() : BrigadeCommandTest(CityCommandSpec()) {
        KVTuning tuning = game().GetTuning();
        tuning.wallDefenseVal = 10.0f;  // walls worth defending: a maximum above none
        game().SetTuning(tuning);
        abdera().SetMaxPopulation(400);
        abdera().SetNativePopulation(300.0f);
        abdera().SetWalls(1.0f);
        abdera().SetHitPoints(20.0f);
        abdera().SetSupplies(80.0f);
        // Delos goes to the second faction, so that "changecitypop kyme Delos" meets that
        // faction's own city while "kyme Abdera" meets another's.
        game().GetCities().FindById(710)->SetOwnFaction(2);
        std::unique_ptr<RV3EntityBase> made =
            host.GetEntityManager()->CreateEntity("mine", "cmdmine", KVEntityMineType::kClassId);
        // The cast is tried while the pointer still owns the entity. Only when it is a mine is it
        // released and put on the map; otherwise the unique_ptr deletes it.
        auto* mine = dynamic_cast<KVEntityMine*>(made.get());
        if (mine) {
            made.release();
            // The ID is set before the mine enters the list, since Building(320) finds it there by
            // that number.
            mine->SetID(320);
            game().GetBuildings().Insert(mine);
        }
        // The tags let lines name a building by a word as well as by its number, as in "ignite
        // field1" and "ignite 320".
        Building(310).SetScriptTag("field1");
        Building(320).SetScriptTag("mine2");
        Building(330).SetConstructionStage(1.0f);
    }

    // Looked up anew at each call and dereferenced unchecked, so the map must hold city 700.
    KVCity& abdera() { return *game().GetCities().FindById(700); }
    KVEntityBuilding& Building(uint32_t id) {
        KVEntityBuilding* building = game().GetBuildings().FindById(id).Get();
        EXPECT_NE(building, nullptr) << id;
        return *building;
    }
    // How often the city's faction counted its totals again.
    static int Recounts(KVCity& city) { return dynamic_cast<kvworldtest::TestFaction&>(*city.GetFaction()).totalsRecounts; }
    // The sum over Abdera's two halls, which runs from 0 with both empty to 4 with both at their
    // second stage.
    float PartStages() {
        float stages = 0.0f;
        for (const KVCity::BuildingRef& part : abdera().GetBuildingParts()) stages += part->GetConstructionStage();
        return stages;
    }
    // Lists 28 numbers: six of Abdera, five for each of four buildings and two of Delos. A new
    // command whose effect is not among them needs its value added here, or ExpectRefused will not
    // notice a change.
    CityWorldState State() {
        CityWorldState state;
        KVCity& city = abdera();
        state.values = {city.GetWalls(), city.GetNativePopulation(), city.GetHitPoints(), city.GetSupplies(),
                        static_cast<float>(city.GetMaxPopulation()), PartStages()};
        // Building 520 is included because some refused lines name it where a city is wanted.
        for (uint32_t id : {310u, 320u, 330u, 520u}) {
            KVEntityBuilding& building = Building(id);
            state.values.insert(state.values.end(),
                                {building.GetConstructionStage(), building.GetBurnLevel(), building.GetActiveBurnLevel(),
                                 building.GetCargo(KVCmdObject::kCargoSupplies), building.GetCargo(KVCmdObject::kCargoOre)});
        }
        KVCity& delos = *game().GetCities().FindById(710);
        state.values.insert(state.values.end(), {delos.GetNativePopulation(), delos.GetHitPoints()});
        return state;
    }

    struct Refused {
        std::wstring line;
        std::string  message;
    };
    // Each line raises its text and leaves every object as it stood.
    void ExpectRefused(const std::vector<Refused>& lines) {
        // Taken once, before the first line, and not again for each line. If one line changes
        // something, the lines after it are reported too, so the first failure is the one to look
        // at.
        const CityWorldState before = State();
        for (const Refused& c : lines) {
            SCOPED_TRACE(ToUTF8(c.line));
            // The whole message must match. A line that raises nothing also fails here, because
            // Raised then returns "<nothing raised>".
            EXPECT_EQ(Raised([&] { Run(c.line); }), c.message);
            EXPECT_TRUE(State() == before) << "nothing changed";
        }
    }
};

// The walls are their completion, none to whole: a value past either end is held there, and
// defence is held to the city's maximum, which without walls is none.
TEST_F(scriptCityBuildings, EditCitySetsWallsNativesAndDefence) {
    struct Case {
        const wchar_t*               line;
        std::function<void(KVCity&)> check;
    };
    // Walls are held between 0 and 1, while defence has only an upper bound, so -3 stays. A
    // population loses its fraction (100.9 gives 100), and -5 gives 0. The value 1e12 stops at the
    // largest unsigned 32-bit number, far past the 400 the city has room for: this command does
    // not look at the room.
    const Case cases[] = {
        {L"editcity Abdera walls 5", [](KVCity& c) { EXPECT_FLOAT_EQ(c.GetWalls(), 1.0f); }},
        {L"editcity -dontupdate Abdera walls -1", [](KVCity& c) { EXPECT_FLOAT_EQ(c.GetWalls(), 0.0f); }},
        {L"editcity 700 walls 0.5 -dontupdate", [](KVCity& c) { EXPECT_FLOAT_EQ(c.GetWalls(), 0.5f); }},
        {L"editcity Abdera defense 1000000", [](KVCity& c) {
             // Without this the next check could pass with both values at 0, which would not show
             // that a million was cut down to a real maximum.
             EXPECT_GT(c.GetMaxHitPoints(), 0.0f);
             EXPECT_FLOAT_EQ(c.GetHitPoints(), c.GetMaxHitPoints());
         }},
        {L"editcity Abdera defense -3", [](KVCity& c) { EXPECT_FLOAT_EQ(c.GetHitPoints(), -3.0f); }},
        {L"editcity Abdera pop 100.9", [](KVCity& c) { EXPECT_FLOAT_EQ(c.GetNativePopulation(), 100.0f); }},
        {L"editcity Abdera pop -5", [](KVCity& c) { EXPECT_FLOAT_EQ(c.GetNativePopulation(), 0.0f); }},
        {L"editcity Abdera pop 1e12", [](KVCity& c) { EXPECT_FLOAT_EQ(c.GetNativePopulation(), 4294967295.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // Each case starts from the same values. Otherwise the walls left at 0.5 by one line would
        // lower the maximum defence for the next.
        abdera().SetWalls(1.0f);
        abdera().SetNativePopulation(300.0f);
        abdera().SetHitPoints(20.0f);
        ASSERT_EQ(Run(c.line), kCityDone);
        c.check(abdera());
    }
    // The same line as in the table, now with the walls gone. The maximum falls to 0, and so does
    // the result.
    abdera().SetWalls(0.0f);
    ASSERT_EQ(Run(L"editcity Abdera defense 1000000"), kCityDone);
    EXPECT_FLOAT_EQ(abdera().GetHitPoints(), 0.0f) << "no walls, no defence";
}

// A new population puts the residents into the parts again: fewer natives, lower parts.
TEST_F(scriptCityBuildings, EditCityPopulationRestagesTheCitysParts) {
    // The sums below need exactly two parts. Their four stages are filled by the share of natives
    // to room: 400 of 400 gives 4, and 100 of 400 gives 1.
    ASSERT_EQ(abdera().GetBuildingParts().size(), 2u);
    ASSERT_EQ(Run(L"editcity Abdera pop 400"), kCityDone);
    EXPECT_FLOAT_EQ(PartStages(), 4.0f) << "a full city fills both parts of two stages";
    ASSERT_EQ(Run(L"editcity Abdera pop 100"), kCityDone);
    EXPECT_FLOAT_EQ(PartStages(), 1.0f);
    // Counted after the first two lines, so the difference at the end belongs to the last line
    // alone.
    const int recounts = Recounts(abdera());
    ASSERT_EQ(Run(L"editcity Abdera pop -5"), kCityDone);
    EXPECT_FLOAT_EQ(PartStages(), 0.0f) << "a negative population is none, not four billion";
    EXPECT_EQ(Recounts(abdera()), recounts + 1) << "the faction's totals follow its natives";
}

// The type's count itself is allowed, as are fractions and negative stages. The tower has three
// stages, so 3 passes here, while 3.5 and 4 are among the refused lines further down.
TEST_F(scriptCityBuildings, BuildingStageTakesAnyStageUpToTheTypesCount) {
    for (const auto& [line, stage] : {std::pair{L"buildingstage 330 2.5", 2.5f}, std::pair{L"buildingstage 330 3", 3.0f},
                                      std::pair{L"buildingstage 330 -1", -1.0f}, std::pair{L"buildingstage mine2 0.5", 0.5f}}) {
        SCOPED_TRACE(ToUTF8(line));
        ASSERT_EQ(Run(line), kCityDone);
        // The word "buildingstage" and its space take up 14 characters, so index 14 is the first
        // letter of the target: 'm' for mine2 and '3' for 330. A line with another spacing or tag
        // would need a different test.
        EXPECT_FLOAT_EQ(Building(line[14] == L'm' ? 320 : 330).GetConstructionStage(), stage);
    }
}

TEST_F(scriptCityBuildings, ChangeCityPopAddsUpToTheRoomOrSetsTheFactionsCity) {
    struct Case {
        const wchar_t* line;
        float          natives;
    };
    // Selects Abdera, which the line with an empty city name then acts on. Without a selection the
    // same form of line is refused, as the test of refused lines shows.
    game().GetSelection().SelectObject(700);
    // Both cities start each case at 300. An added amount is held between 0 and the room of 400:
    // 50 gives 350, 500 gives 400 and -500 gives 0. With -abs the amount is the new population
    // itself and the room is not applied. The faction's name is matched without regard to case.
    const Case cases[] = {
        {L"changecitypop abdera Abdera 50", 350.0f},
        {L"changecitypop ABDERA Abdera 500", 400.0f},  // the room the city has
        {L"changecitypop abdera Abdera -500", 0.0f},
        {L"changecitypop abdera Abdera -100", 200.0f},
        {L"changecitypop abdera Abdera 0", 300.0f},
        {L"changecitypop abdera 700 25", 325.0f},
        {L"changecitypop abdera Abdera 1000 -abs", 1000.0f},  // beyond the room
        {L"changecitypop abdera '' 10", 310.0f},              // the selected city
        {L"changecitypop kyme Abdera 50", 300.0f},            // another faction's city: nothing
        {L"changecitypop kyme Delos 5 -abs", 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        abdera().SetNativePopulation(300.0f);
        game().GetCities().FindById(710)->SetNativePopulation(300.0f);
        const bool delos = std::wstring(c.line).find(L"Delos") != std::wstring::npos;
        // The recounts are read from the faction of the city the line names, so the right city has
        // to be picked before the line runs.
        KVCity&    city = *game().GetCities().FindById(delos ? 710 : 700);
        const int  recounts = Recounts(city);
        ASSERT_EQ(Run(c.line), kCityDone);
        EXPECT_FLOAT_EQ(city.GetNativePopulation(), c.natives);
        // A city of another faction is no error. The line is done, but neither the natives nor the
        // totals are touched. An amount of 0, by contrast, leaves the natives alone and still
        // brings a recount.
        const bool othersCity = std::wstring(c.line).starts_with(L"changecitypop kyme Abdera");
        EXPECT_EQ(Recounts(city), recounts + (othersCity ? 0 : 1)) << "the faction's totals follow its natives";
    }
}

TEST_F(scriptCityBuildings, HitPointsBurnLevelsAndFire) {
    ASSERT_EQ(Run(L"sethitpoints 700 -5"), kCityDone);
    EXPECT_FLOAT_EQ(abdera().GetHitPoints(), -5.0f) << "no bounds";
    ASSERT_EQ(Run(L"sethitpoints Abdera 1e6"), kCityDone);
    EXPECT_FLOAT_EQ(abdera().GetHitPoints(), 1e6f);

    KVEntityBuilding& farm = Building(310);
    // The first value is the burn level and the second the active one. They are set apart from
    // each other so that a command that mixes them up is caught.
    farm.SetBurnLevels(0.25f, 0.0f);
    ASSERT_EQ(Run(L"setburnlevel 310 -active 0.5"), kCityDone);
    EXPECT_FLOAT_EQ(farm.GetBurnLevel(), 0.25f) << "a level left out stays";
    EXPECT_FLOAT_EQ(farm.GetActiveBurnLevel(), 0.5f);
    ASSERT_EQ(Run(L"setburnlevel field1 -burnlevel 0.75"), kCityDone);
    EXPECT_FLOAT_EQ(farm.GetBurnLevel(), 0.75f);
    EXPECT_FLOAT_EQ(farm.GetActiveBurnLevel(), 0.5f);
    // The two options may come in either order.
    ASSERT_EQ(Run(L"setburnlevel 330 -active 0 -burnlevel 0.1"), kCityDone);
    EXPECT_FLOAT_EQ(Building(330).GetBurnLevel(), 0.1f);

    // The line above left the active level at 0.5. It goes back to 0 so that the 1 found after
    // "ignite" is plainly that command's doing.
    farm.SetBurnLevels(0.25f, 0.0f);
    ASSERT_EQ(Run(L"ignite field1"), kCityDone);
    EXPECT_FLOAT_EQ(farm.GetActiveBurnLevel(), 1.0f);
    EXPECT_FLOAT_EQ(farm.GetBurnLevel(), 0.25f);
    EXPECT_TRUE(dynamic_cast<KVEntityFarm&>(farm).IsBurning());
}

TEST_F(scriptCityBuildings, RefusedCityAndBuildingLinesChangeNothing) {
    abdera().SetSupplies(80.0f);
    const std::string editUsage = "Usage: editcity [-dontupdate] selected|<id>|<tag> walls|pop|defense <Value>";
    const std::string stageUsage = "Usage: buildingstage selected|<id>|<tag> <Stage>";
    const std::string burnUsage =
        "Usage: setburnlevel selected|<id>|<tag> [-burnlevel <burnlevel>] [-active <activeburnlevel>]";
    // Nothing is selected in this test, which is why "selected" and the empty city name find no
    // object. The lines cover wrong words, missing or unreadable values, unknown names, and
    // objects of the wrong kind. In "Abdera -abs 5" the flag stands where the amount is read, so
    // it fails as a number.
    ExpectRefused({
        {L"editcity Abdera Walls 2", editUsage},  // the words are case-sensitive
        {L"editcity Abdera height 2", editUsage},
        {L"editcity Abdera walls", editUsage},
        {L"editcity Abdera walls high", "Bad lexical cast."},
        {L"editcity 520 walls 1", "Object is not a city."},
        {L"editcity Atlantis walls 1", "Object ID not found (Atlantis)"},
        {L"editcity selected pop 5", "Object ID not found (selected)"},
        {L"buildingstage 330 4", "Building cannot be set to stage 4"},
        {L"buildingstage 330 3.5", "Building cannot be set to stage 3.5"},
        {L"buildingstage 700 1", "Object is not a building."},
        {L"buildingstage 330", stageUsage},
        {L"buildingstage 330 x", "Bad lexical cast."},
        {L"changecitypop abdera Abdera 1 -abs", "Error changing city (Abdera) pop. Absolute pop can't be less than 2"},
        {L"changecitypop Sparta Abdera 5", "Unknown faction: Sparta"},
        {L"changecitypop abdera Atlantis 5", "Could not find city (Atlantis)"},
        {L"changecitypop abdera 520 5", "Could not find city (520)"},
        {L"changecitypop abdera '' 5", "Could not find city ()"},  // nothing selected
        {L"changecitypop abdera Abdera -abs 5", "Bad lexical cast."},  // the flag stands after the amount
        {L"sethitpoints nowhere 5", "City not found!"},
        {L"sethitpoints 520 5", "City not found!"},
        {L"sethitpoints Abdera", "Usage: sethitpoints <city> <hitpoints>"},
        {L"sethitpoints Abdera many", "Usage: sethitpoints <city> <hitpoints>"},
        {L"setburnlevel -active 0.5 310", "Object ID not found (-active)"},  // the building is the first word
        {L"setburnlevel 700 -active 1", "Object is not a building!"},
        {L"setburnlevel 310 -active x", burnUsage},
        {L"setburnlevel", burnUsage},
        {L"ignite 320", "Target must be a farm."},
        {L"ignite 700", "Target must be a farm."},
        {L"ignite nowhere", "Farm not found."},
        {L"ignite 999", "Farm not found."},
    });
}

TEST_F(scriptCityBuildings, CargoAndOreCommandsChangeTheStores) {
    KVEntityBuilding& farm = Building(310);
    // A known 10 supplies, so that the ore line can be seen to leave them alone and the later sums
    // can be followed: 10 + 25 = 35, then doubled to 70.
    farm.SetCargoAmount(KVCmdObject::kCargoSupplies, 10.0f);
    ASSERT_EQ(Run(L"addcargo -set 310 100 ore"), kCityDone);
    EXPECT_FLOAT_EQ(farm.GetCargo(KVCmdObject::kCargoOre), 100.0f);
    EXPECT_FLOAT_EQ(farm.GetSupplies(), 10.0f);
    // With no cargo named the amount goes to the supplies, and without -set it is added to what is
    // there.
    ASSERT_EQ(Run(L"addcargo 310 25"), kCityDone);
    EXPECT_FLOAT_EQ(farm.GetSupplies(), 35.0f);
    // A negative amount takes away: 100 - 5 = 95.
    ASSERT_EQ(Run(L"addcargo field1 -5 ore"), kCityDone);
    EXPECT_FLOAT_EQ(farm.GetCargo(KVCmdObject::kCargoOre), 95.0f);

    // Abdera starts with 80 supplies, so half of them is 40.
    ASSERT_EQ(Run(L"multiplycargo 700 0.5"), kCityDone);
    EXPECT_FLOAT_EQ(abdera().GetSupplies(), 40.0f) << "a city's supplies too";
    ASSERT_EQ(Run(L"multiplycargo field1 2"), kCityDone);
    EXPECT_FLOAT_EQ(farm.GetSupplies(), 70.0f);
    EXPECT_FLOAT_EQ(farm.GetCargo(KVCmdObject::kCargoOre), 95.0f) << "only the supplies";

    KVEntityBuilding& mine = Building(320);
    ASSERT_EQ(Run(L"rewardore mine2 40"), kCityDone);
    // A second reward shows that the ore adds up, 40 + 2.5, and does not replace what the mine
    // had.
    ASSERT_EQ(Run(L"rewardore mine2 2.5"), kCityDone);
    EXPECT_FLOAT_EQ(mine.GetCargo(KVCmdObject::kCargoOre), 42.5f);

    // Lines that find nothing to change are done and change nothing.
    const CityWorldState before = State();
    // An unknown object is no error for "addcargo", unlike "multiplycargo" and "rewardore" below.
    // The cargo "none" likewise changes nothing, whether added or set.
    for (const wchar_t* line : {L"addcargo nosuchtag 25", L"addcargo 999 25 ore", L"addcargo 310 5 none",
                                L"addcargo -set 310 7 none"}) {
        SCOPED_TRACE(ToUTF8(line));
        EXPECT_EQ(Run(line), kCityDone);
        EXPECT_TRUE(State() == before);
    }
    ExpectRefused({
        {L"multiplycargo nowhere 2", "Building not found."},
        {L"multiplycargo 310 half", "Bad lexical cast."},
        {L"rewardore Abdera 40", "TODO: Make error message"},  // only buildings bear the tag looked for
        {L"rewardore nowhere 40", "TODO: Make error message"},
        {L"rewardore mine2", CityEndOfParameters()},  // not a script error: it passes as it is
    });
}

// The object carries out the named command of the entity files, its target taken as chosen.
TEST_F(scriptCityBuildings, ProcessCommandHandsTheObjectANamedCommand) {
    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -tag campers cmdfoot"), kCityDone);
    KVBrigade& campers = *Tagged("campers");
    // The ID is given when the brigade is made, so the line has to be put together from it. This
    // command takes a number and no tag.
    const std::wstring id = std::to_wstring(campers.GetID());
    ASSERT_EQ(Run(L"processcommand " + id + L" camp"), kCityDone);
    // Stops the test when no command is pending, since the next lines read through the pointer.
    ASSERT_NE(campers.GetPendingCommand(), nullptr);
    EXPECT_EQ(campers.GetPendingCommand()->GetCommandKind(), KVEntityCommandType::kCamp);
    EXPECT_TRUE(campers.GetPendingCommand()->IsTargetChosen());

    ASSERT_EQ(Run(L"addbrigade -pos 190 86 -tag idle cmdfoot"), kCityDone);
    // The refused lines use a second brigade. The first already has a pending command, so it could
    // not show that a refusal gives none.
    KVBrigade& idle = *Tagged("idle");
    const std::wstring idleId = std::to_wstring(idle.GetID());
    EXPECT_EQ(Raised([&] { Run(L"processcommand 999 camp"); }), "Unknown Object ID: 999");
    // Only checks that something is raised, whatever its text, by ruling out what Raised returns
    // when nothing was.
    EXPECT_NE(Raised([&] { Run(L"processcommand " + idleId + L" dance"); }), "<nothing raised>")
        << "a command the entity files lack";
    // A tag in place of the ID is refused while reading the number, before any object is looked
    // for.
    EXPECT_EQ(Raised([&] { Run(L"processcommand scouts camp"); }), "Bad lexical cast.");
    const std::string missing = Raised([&] { Run(L"processcommand " + idleId); });
    // The message is the reader's own text with the syntax line added at its end. The end is
    // checked first, and then that something stands before it.
    EXPECT_TRUE(missing.ends_with("\nSyntax: processcommand [objid] [command]")) << missing;
    EXPECT_GT(missing.size(), std::string("\nSyntax: processcommand [objid] [command]").size())
        << "the reading's own text comes first";
    // Checked after the refusals, so it covers the unknown command and the missing one together.
    EXPECT_EQ(idle.GetPendingCommand(), nullptr);
}

}  // namespace
