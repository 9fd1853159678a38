// The commands that steer the factions and their computer players, and the AI
// debug commands, on the command map's four factions (0 "Independent", 1
// "Abdera" the player's, 2 "Kyme", 3 "Teos"): Kyme and Teos with defense
// managers, the independents with a migrant goal of two spawn points and a
// sheep goal, brigades of Kyme and Teos. A refused line leaves what it would
// have changed as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../ai/AITestKinds.h"
#include "BrigadeCommandFixture.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalHoldGround.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/ai/KVAIGoalManageSheep.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/scripts/KVAIDebugScriptCommands.h"
#include "game/scripts/KVAIDirectionScriptCommands.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using brigadecommandstest::BrigadeCommandTest;
using scriptstest::Raised;
using AIRelation = KVEntityFactionRelation;
// Runs script lines that steer the factions and their AI in a live session, then checks the goals,
// target records, relations, task forces and debug choices they leave. Errors are compared as text
// through Raised: some lines fail when they run, others already in CreateCommand, before there is
// a command to run. Tables of lines share one session, so a row either starts from a reset or
// shows that a refused line changed nothing. A second, bare fixture has two factions and is used
// to take the game away altogether. The last tests save scripts with waiting lines and load them
// again, which matters most for pauseai, since it acts while it is read.
constexpr int kAIDone = RV3ScriptCommand::kDone;
constexpr int kAIFailed = RV3ScriptCommand::kFailed;
// These IDs belong to the command map. Many lines below spell them out as 700 and 520, so the
// numbers have to agree.
constexpr uint32_t kAbderaCity = 700;
constexpr uint32_t kKymeFort = 520;

// Goals are made with a bare new and not deleted here: making one enters it in its faction's goal
// list, which holds it until the destructor clears that list.
class scriptFactionAI : public BrigadeCommandTest {
protected:
    // The path regions, the plan manager and the AI session are put in place first, so that the
    // goals and brigades made afterwards find them.
    scriptFactionAI() {
        game().MakePathRegionGraph();
        for (KVEntityFaction* faction : game().GetFactions()) {
            faction->SetPlanManager(&plans);
            faction->SetAISession(&game().GetAISession());
        }
        // Lets commands such as enableai reach this fixture's plan manager. The pointer is taken
        // back in the destructor.
        host.aiPlans = &plans;
        kymeManager = MakeManager(2);
        teosManager = MakeManager(3);
        migrants = new KVAIGoalManageMigrants(Faction(0));
        for (const wchar_t* tag : {L"Coast_Spawn", L"Hill_Spawn"}) {
            KVAIGoalManageMigrants::SpawnPoint point;
            point.scriptTag = tag;
            // Any value but 0 would do: addmigrants sets the day to 0, and this makes the change
            // visible.
            point.lastSpawnDay = 7.0f;
            migrants->GetSpawnPoints().push_back(point);
        }
        new KVAIGoalManageSheep(Faction(0));
        EXPECT_EQ(Run(L"addbrigade -faction Kyme -pos 190 86 -tag scouts cmdfoot"), kAIDone);
        EXPECT_EQ(Run(L"addbrigade -faction Kyme -pos 190 86 -tag riders cmdfoot"), kAIDone);
        // A brigade of another faction, needed for the refusals that depend on who owns a brigade.
        EXPECT_EQ(Run(L"addbrigade -faction Teos -pos 190 86 -tag strangers cmdfoot"), kAIDone);
    }
    // The plan manager is a member of this class and goes before the base class takes down the
    // game. What refers to it is therefore emptied here, while the session still lives: the pools
    // first, then goals and task forces, then the plans and the host's pointer.
    ~scriptFactionAI() override {
        game().GetAISession().Pools().Reset();
        for (KVEntityFaction* faction : game().GetFactions()) {
            faction->GetGoals().Clear();
            faction->GetTaskForces().Clear();
        }
        plans.Clear();
        host.aiPlans = nullptr;
    }

    KVEntityFaction* Faction(int index) { return game().GetFactions()[static_cast<std::size_t>(index)]; }
    // Only factions 2 and 3 get a manager. The tests count on faction 1, Abdera, having none.
    KVAIGoalDefenseManager* MakeManager(int faction) {
        auto* manager = new KVAIGoalDefenseManager(Faction(faction));
        Faction(faction)->SetDefenseManager(manager->GetSelf());
        return manager;
    }
    KVCmdObject::Ref Object(uint32_t id) { return game().FindCmdObject(id); }
    KVCity& Abdera() { return *game().GetCities().FindById(kAbderaCity); }
    // The target record the manager keeps for the object; null for none.
    static KVAITargetRecord* Record(KVAIGoal& manager, uint32_t id) {
        // Passing false asks for the record without making one. Otherwise the check itself would
        // create what it looks for, and no test could see a record missing.
        const KVAIGoal::POIRef poi = manager.FindPOI(id);
        return poi.IsValid() && poi.Get() ? poi->GetTargetData(false) : nullptr;
    }
    std::size_t GoalCount(int faction) { return Faction(faction)->GetGoals().Size(); }
    uint32_t BrigadeId(const std::string& tag) { return Tagged(tag)->GetID(); }

    KVAIPlanManager          plans{&host};
    KVAIGoalDefenseManager*  kymeManager = nullptr;
    KVAIGoalDefenseManager*  teosManager = nullptr;
    KVAIGoalManageMigrants*  migrants = nullptr;
};

// --- The factions and their AI ---

TEST_F(scriptFactionAI, AddMigrantsRaisesTheNamedPointsCountAndLetsItSpawnAtOnce) {
    struct Case {
        const wchar_t* line;
        int32_t        coast;  // the point's count after the line
        std::string    error;  // empty: the line is done
    };
    // The count carries over from row to row: 0 + 1 = 1 when no number is given, then 1 + 5 = 6,
    // and the refused lines leave it at 6. The point's name is matched with its letter case, so
    // coast_spawn is not found.
    const Case cases[] = {
        {L"addmigrants Coast_Spawn", 1, ""},
        {L"addmigrants Coast_Spawn 5", 6, ""},
        {L"addmigrants coast_spawn 2", 6, "Error spawning migrants. Spawn point not found: coast_spawn"},
        {L"addmigrants Coast_Spawn two", 6, "Bad lexical cast."},
        {L"addmigrants", 6, "A command is missing an argument."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // Set back for each row, so a day of 0 afterwards can only come from this row's line.
        migrants->FindSpawnPoint(L"Coast_Spawn")->lastSpawnDay = 7.0f;
        if (c.error.empty()) {
            EXPECT_EQ(Run(c.line), kAIDone);
        } else {
            const std::string raised = Raised([&] { Run(c.line); });
            // Only the beginning is compared, as the message may run on after the expected words.
            EXPECT_EQ(raised.substr(0, c.error.size()), c.error) << raised;
        }
        const KVAIGoalManageMigrants::SpawnPoint& coast = *migrants->FindSpawnPoint(L"Coast_Spawn");
        EXPECT_EQ(coast.numMigrants, c.coast);
        EXPECT_FLOAT_EQ(coast.lastSpawnDay, c.error.empty() ? 0.0f : 7.0f);
        EXPECT_EQ(migrants->FindSpawnPoint(L"Hill_Spawn")->numMigrants, 0);
    }
}

TEST_F(scriptFactionAI, AddMigrantsNeedsAMigrantGoalOfTheFirstFaction) {
    // Takes the fixture's migrant goal away from the faction, so migrants must not be used in the
    // rest of this test.
    Faction(0)->GetGoals().Clear();
    EXPECT_EQ(Raised([&] { Run(L"addmigrants Coast_Spawn"); }), "Spawn migrant goal not found in faction.");
    // This goal reports the migrant kind without being a KVAIGoalManageMigrants. It is found by
    // its kind and then refused by its real type, hence the different error.
    new kvaitest::KindGoal(Faction(0), KVAIGoal::kGoalManageMigrants);
    EXPECT_EQ(Raised([&] { Run(L"addmigrants Coast_Spawn"); }), "Spawn migrant goal not valid in faction.");
}

TEST_F(scriptFactionAI, SpawnSheepSpawnsNothingAtAnUnknownPointAndNeedsItsOneWord) {
    const std::size_t brigades = game().GetBrigades().Size();
    // An unknown point is no error: the line is done and the number of brigades stays the same.
    EXPECT_EQ(Run(L"spawnsheep Meadow"), kAIDone);
    EXPECT_EQ(game().GetBrigades().Size(), brigades);
    EXPECT_EQ(Raised([&] { CreateCommand(L"spawnsheep"); }), "Usage: spawnsheep <spawnpoint>");
}

TEST_F(scriptFactionAI, ConvertCapturedCitiesKeepsThePlayersCitiesOfThatFactionFromRebelling) {
    // Abdera came from Kyme: Kyme's own city, held by the player.
    KVCity& city = Abdera();
    // The city is taken out of the player's faction before its owner and captor change, then
    // entered again by hand. The list so holds it exactly once, now owned by Kyme and held by the
    // player.
    Faction(1)->RemoveObject(Object(kAbderaCity));
    city.SetOwnFaction(2);
    city.SetCaptorFaction(1);
    Faction(1)->GetCities().push_back(KVEntityFaction::CityRef(Object(kAbderaCity)));
    // The bit the command sets is cleared first, and the remaining bits are kept for comparison,
    // so the test also sees any other flag being changed.
    const uint32_t before = city.GetFlags() & ~0x08u;
    city.SetFlags(before);
    ASSERT_EQ(Faction(1)->GetCities().size(), 1u);
    ASSERT_EQ(Faction(1)->GetCities().front()->GetOwnFactionIndex(), 2);

    // Teos exists but owns none of the player's cities, so the line is done without effect. The
    // faction's name is matched without regard to letter case, as KYME below shows too.
    EXPECT_EQ(Run(L"convertcapturedcities teos"), kAIDone);
    EXPECT_EQ(city.GetFlags(), before) << "a city of another faction keeps its flags";
    EXPECT_EQ(Raised([&] { Run(L"convertcapturedcities persia"); }), "Target faction not found!");
    EXPECT_EQ(city.GetFlags(), before);
    EXPECT_EQ(Run(L"convertcapturedcities KYME"), kAIDone);
    EXPECT_EQ(city.GetFlags(), before | 0x08u);
    EXPECT_EQ(city.GetFactionIndex(), 1) << "no city changes hands";
    EXPECT_EQ(Raised([&] { CreateCommand(L"convertcapturedcities"); }),
              "Usage: convertcapturedcities <TargetFactionName>");
}

TEST_F(scriptFactionAI, SetFactionRelationsAppliesEachGivenSettingAndLeavesTheRestAlone) {
    AIRelation& kymeTeos = game().GetFactionRelation(2, 3);
    // Gives all six pairs the same start before each row, so nothing one row applied can pass for
    // the result of the next.
    const auto reset = [&] {
        for (uint32_t a = 0; a < 4; ++a)
            for (uint32_t b = a + 1; b < 4; ++b) {
                AIRelation& relation = game().GetFactionRelation(a, b);
                relation.status = AIRelation::Status::Friendly;
                relation.hostility = 0.8f;
                relation.intimidation = 0.2f;
                relation.activeCost = 20;
                relation.fixedCost = false;
            }
    };
    struct Case {
        const wchar_t*    line;
        AIRelation::Status status;
        float             hostility;
        float             intimidation;
        int32_t           cost;
        bool              fixed;
        std::string       error;
    };
    using S = AIRelation::Status;
    // Each row lists the relation of Kyme and Teos after its line. Settings the line does not name
    // keep the values from reset, and options may stand before or after the two names.
    const Case cases[] = {
        {L"setfactionrelations -hostility 0.3 -relative Kyme Teos", S::Friendly, 1.0f, 0.2f, 20, false, ""},
        {L"setfactionrelations Kyme Teos -intimidation 0.1 -relative", S::Friendly, 0.8f, 0.3f, 20, false, ""},
        {L"setfactionrelations -hostility -2 -intimidation 0.4 Kyme Teos", S::Friendly, 0.0f, 0.4f, 20, false, ""},
        {L"setfactionrelations -cost 50 -usebestcost Kyme Teos", S::Friendly, 0.8f, 0.2f, 20, false, ""},
        {L"setfactionrelations -cost 5 -usebestcost -fixedcost Kyme Teos", S::Friendly, 0.8f, 0.2f, 5, true, ""},
        {L"setfactionrelations -fixedcost Kyme Teos", S::Friendly, 0.8f, 0.2f, 20, true, ""},
        // Status words are exact: the error comes after both names were found, and nothing changed.
        {L"setfactionrelations -status Truce -hostility 0 Kyme Teos", S::Friendly, 0.8f, 0.2f, 20, false, "Truce"},
        // What was applied before a bad number stays: the war, which costs nothing.
        {L"setfactionrelations -status hostile -cost 5x Kyme Teos", S::Hostile, 0.8f, 0.2f, 0, false,
         "Bad lexical cast."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        reset();
        if (c.error.empty())
            EXPECT_EQ(Run(c.line), kAIDone);
        else
            EXPECT_NE(Raised([&] { Run(c.line); }).find(c.error), std::string::npos);
        EXPECT_EQ(kymeTeos.status, c.status);
        // The result is held between 0 and 1: with -relative, 0.8 + 0.3 would be 1.1 and becomes
        // 1, while an absolute -2 becomes 0.
        EXPECT_FLOAT_EQ(kymeTeos.hostility, c.hostility);
        // With -relative the intimidation is added as well: 0.2 + 0.1 = 0.3.
        EXPECT_FLOAT_EQ(kymeTeos.intimidation, c.intimidation);
        // With -usebestcost the lower cost wins: 50 against the present 20 leaves 20, while 5
        // replaces it.
        EXPECT_EQ(kymeTeos.activeCost, c.cost);
        EXPECT_EQ(kymeTeos.fixedCost, c.fixed);
    }

    reset();
    // The primary faction is stored as a place within the pair, not as a faction index. The names
    // below come in the order Teos, Kyme, the reverse of the pair's own order, so the command has
    // to translate the place: the payer becomes faction 3.
    game().GetFactionRelation(2, 3).primaryFaction = 0;  // Kyme, the lower index, pays...
    ASSERT_EQ(Run(L"setfactionrelations -status truce Teos Kyme"), kAIDone);
    EXPECT_EQ(kymeTeos.status, S::Truce);
    EXPECT_EQ(kymeTeos.GetPrimaryFaction(), Faction(3)) << "...until Teos makes the truce";
}

TEST_F(scriptFactionAI, SetFactionRelationsWithInvertMatchChangesEveryOtherFactionButTheIndependents) {
    // One value for all pairs, so 0.9 afterwards marks exactly the relations the line reached.
    for (uint32_t a = 0; a < 4; ++a)
        for (uint32_t b = a + 1; b < 4; ++b) game().GetFactionRelation(a, b).hostility = 0.5f;
    // With -invertmatch Teos is the one left out: Kyme's relations with all others change, except
    // with the independents. On four factions that leaves only Kyme and Abdera.
    ASSERT_EQ(Run(L"setfactionrelations -invertmatch -hostility 0.9 Kyme Teos"), kAIDone);
    EXPECT_FLOAT_EQ(game().GetFactionRelation(2, 1).hostility, 0.9f);
    EXPECT_FLOAT_EQ(game().GetFactionRelation(2, 0).hostility, 0.5f);
    EXPECT_FLOAT_EQ(game().GetFactionRelation(2, 3).hostility, 0.5f);
    // A relation Kyme has no part in stays as it was, although it involves the named Teos.
    EXPECT_FLOAT_EQ(game().GetFactionRelation(1, 3).hostility, 0.5f);
}

TEST_F(scriptFactionAI, SetFactionRelationsNamesTheUnknownFactionAndReadsOnlyWithBothNames) {
    // The game's own wording, with the name in it.
    const auto expected = [](const std::string& name) {
        try {
            std::wstring text = GetLanguageText("Strings::ScriptSwitchFactionExceptionFactionNotFound");
            ReplaceAll(text, L"%NAME%", ToWide(name));
            return ToUTF8(text);
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    };
    game().GetFactionRelation(2, 3).hostility = 0.5f;
    EXPECT_EQ(Raised([&] { Run(L"setfactionrelations -hostility 1 Atlantis Teos"); }), expected("Atlantis"));
    // The first name is found here and only the second fails, yet the hostility is still not
    // applied: both names are resolved before any setting.
    EXPECT_EQ(Raised([&] { Run(L"setfactionrelations -hostility 1 Kyme Lemuria"); }), expected("Lemuria"));
    EXPECT_FLOAT_EQ(game().GetFactionRelation(2, 3).hostility, 0.5f);
    const std::string usage = Raised([&] { CreateCommand(L"setfactionrelations -status truce Kyme"); });
    // The first 35 characters reach just past the first option's name, so the rest of the usage
    // text can change freely.
    EXPECT_EQ(usage.substr(0, 35), "Usage: setfactionrelations [-status");
}

TEST_F(scriptFactionAI, AddFactionTargetGivesTheObjectATargetRecordOrDropsIt) {
    // A line that names no object falls back on the selection. With nothing selected, the first
    // refused row has no target at all.
    game().GetSelection().ClearSelection();
    struct Case {
        const wchar_t* line;
        std::string    error;
    };
    // Among these rows _x and harbour fail as numbers, whereas Atlantis is looked up as a name and
    // fails as an object that is not there.
    const Case refused[] = {
        {L"addfactiontarget Kyme", "Could not find target object."},
        {L"addfactiontarget Kyme _x", "Bad lexical cast."},
        {L"addfactiontarget Kyme -remove harbour", "Bad lexical cast."},
        {L"addfactiontarget Kyme 1234", "Could not find target object."},
        {L"addfactiontarget Kyme Atlantis", "Could not find target object."},
        {L"addfactiontarget Lemuria 700", "Unknown faction: Lemuria"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.error);
        // A refused line must not leave even an empty point behind.
        EXPECT_EQ(kymeManager->GetPOIs().Size(), 0u);
    }

    // The target can come from the selection, from an ID or from a name. The lines below use each
    // way once.
    game().GetSelection().SelectObject(kAbderaCity);
    ASSERT_EQ(Run(L"addfactiontarget kyme"), kAIDone);
    EXPECT_NE(Record(*kymeManager, kAbderaCity), nullptr) << "the selection";
    EXPECT_EQ(Record(*teosManager, kAbderaCity), nullptr);
    const std::wstring strangers = std::to_wstring(BrigadeId("strangers"));
    ASSERT_EQ(Run(L"addfactiontarget Kyme " + strangers), kAIDone);
    EXPECT_NE(Record(*kymeManager, BrigadeId("strangers")), nullptr);
    ASSERT_EQ(Run(L"addfactiontarget Kyme Abdera -remove"), kAIDone);
    EXPECT_EQ(Record(*kymeManager, kAbderaCity), nullptr);
    EXPECT_NE(Record(*kymeManager, BrigadeId("strangers")), nullptr) << "only the named object's record goes";
    // A faction without a live manager takes nothing.
    EXPECT_EQ(Run(L"addfactiontarget Abdera 520"), kAIDone);
}

TEST_F(scriptFactionAI, ResetFactionTargetsDropsTheRecordsOfOneFactionOrOfAll) {
    // Asking the manager for an object's target data makes the record if there is none, so both
    // managers start with one for the city.
    for (KVAIGoalDefenseManager* manager : {kymeManager, teosManager}) manager->GetTargetData(Object(kAbderaCity));
    ASSERT_EQ(Run(L"resetfactiontargets teos"), kAIDone);
    EXPECT_EQ(Record(*teosManager, kAbderaCity), nullptr);
    EXPECT_NE(Record(*kymeManager, kAbderaCity), nullptr);
    // Gives Teos its record back, so the refused line has something it could wrongly drop.
    teosManager->GetTargetData(Object(kAbderaCity));
    EXPECT_EQ(Raised([&] { Run(L"resetfactiontargets Lemuria"); }), "Unknown faction: Lemuria");
    EXPECT_NE(Record(*teosManager, kAbderaCity), nullptr);
    // Without a name the line goes over all factions.
    ASSERT_EQ(Run(L"resetfactiontargets"), kAIDone);
    EXPECT_EQ(Record(*teosManager, kAbderaCity), nullptr);
    EXPECT_EQ(Record(*kymeManager, kAbderaCity), nullptr);
}

TEST_F(scriptFactionAI, AddOffenseGoalSendsTheTaskForceAtTheTarget) {
    KVEntityFaction& kyme = *Faction(2);
    // Every line that should get past the task force check needs this force to exist.
    kyme.MakeTaskForceFromBrigades(L"north", {Tagged("scouts")}, 0.0f, 0.0f);
    struct Case {
        const wchar_t* line;
        std::string    error;
    };
    // Each row breaks one part of an otherwise usable line. With -targetcmd left out, the
    // command's name is empty and the message ends after its colon.
    const Case refused[] = {
        {L"addoffensegoal Kyme x -taskforce south -targetobj 700 -targetcmd attack",
         "Task force for offense AI goal not found: south"},
        {L"addoffensegoal Kyme x -taskforce north -targetobj 700 -targetcmd waltz",
         "Error adding offense goal. Target command not found: waltz"},
        {L"addoffensegoal Kyme x -taskforce north -targetobj 700", "Error adding offense goal. Target command not found: "},
        {L"addoffensegoal Kyme x -taskforce north -targetobj 999 -targetcmd attack",
         "Error adding offense goal. Target object not found: 999"},
        // A force base is a name, never an ID.
        {L"addoffensegoal Kyme x -taskforce north -targetobj 700 -targetcmd attack -forcebase 520",
         "Error adding offense goal. Force base not found: 520"},
        {L"addoffensegoal Kyme x -taskforce north -targetobj 700 -targetcmd attack -forcebase strangers",
         "Error adding offense goal. Force base must be a city or fort. (strangers)"},
        {L"addoffensegoal Kyme x -taskforce north -targetcmd attack", "Error creating offense goal. Target object is not valid."},
        {L"addoffensegoal Lemuria x -taskforce north -targetobj 700 -targetcmd attack", "Unknown faction: Lemuria"},
    };
    // Counted before the refused lines, since Kyme already has its defense manager among its
    // goals.
    const std::size_t goals = GoalCount(2);
    for (const Case& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.error);
        EXPECT_EQ(GoalCount(2), goals);
    }

    // The target and the base are given by name here, and ATTACK shows that the target command is
    // matched without regard to letter case.
    ASSERT_EQ(Run(L"addoffensegoal Kyme x -taskforce north -targetobj Abdera -targetcmd ATTACK -forcebase Abdera "
                  L"-tag raid -dontinterrupt -alwayssprint"),
              kAIDone);
    ASSERT_EQ(GoalCount(2), goals + 1);
    KVAIGoalOffense* goal = nullptr;
    // Each pass overwrites the result, so what remains is the cast of the last goal in the list.
    // That works because a new goal joins at the end: were another kind last, goal would be null.
    for (KVAIGoal& each : kyme.GetGoals()) goal = dynamic_cast<KVAIGoalOffense*>(&each);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->GetScriptTag(), L"raid");
    // The line gives two of the three switches. The one left out has to stay false.
    EXPECT_FALSE(goal->GetDontReinforce());
    EXPECT_TRUE(goal->GetDontInterrupt());
    EXPECT_TRUE(goal->GetAlwaysSprint());
    EXPECT_EQ(goal->GetTaskForce(0).Get(), kyme.FindTaskForce(L"north").Get());
    EXPECT_EQ(goal->GetForceBase().Get(), &Abdera());
    // Making the goal also enters the target among its points of interest.
    EXPECT_TRUE(goal->FindPOI(kAbderaCity).IsValid());
}

// A target or base without a path region would make the goal fail half-made, after it had joined
// its faction: the line is refused before any goal is made.
TEST_F(scriptFactionAI, AddOffenseGoalRefusesATargetOrBaseOutsideThePathRegions) {
    KVEntityFaction& kyme = *Faction(2);
    kyme.MakeTaskForceFromBrigades(L"north", {Tagged("scouts")}, 0.0f, 0.0f);
    const uint32_t lost = BrigadeId("strangers");
    // The brigade can still be found by its ID and only lacks a region, so the refusal comes from
    // the region check and not from the lookup.
    Tagged("strangers")->SetPathRegion(nullptr);
    const std::size_t goals = GoalCount(2);
    const std::string raised =
        Raised([&] { Run(L"addoffensegoal Kyme x -taskforce north -targetobj " + std::to_wstring(lost) + L" -targetcmd attack"); });
    // The compared part ends at the opening bracket, as what follows depends on the object.
    EXPECT_EQ(raised.substr(0, 49), "Error adding object POI, region cannot be NULL. (") << raised;
    EXPECT_EQ(GoalCount(2), goals);
    // This time the target, riders, has a region and the base has none, so the base's own check is
    // reached.
    Abdera().SetPathRegion(nullptr);
    EXPECT_NE(Raised([&] { Run(L"addoffensegoal Kyme x -taskforce north -targetobj riders -targetcmd attack -forcebase Abdera"); })
                  .find("region cannot be NULL"),
              std::string::npos);
    EXPECT_EQ(GoalCount(2), goals);
    EXPECT_EQ(kyme.FindTaskForce(L"north")->GetGoal().Get(), nullptr) << "the task force runs no goal";
}

TEST_F(scriptFactionAI, AddAiPoiGivesTheFactionsFirstGoalOfTheTypeAPoint) {
    struct Case {
        const wchar_t* line;
        std::string    error;
    };
    // The goal type is matched with its letter case, unlike the faction's name. Kyme has no
    // offense goal, so a correct type word can still fail. An empty target passes the lookup and
    // is refused only when the point is made.
    const Case refused[] = {
        {L"addaipoi Kyme DefenseManager -targetobj 700", "Bad goal type."},
        {L"addaipoi Kyme offense -targetobj 700", "Could not find goal in specified faction."},
        {L"addaipoi Kyme defensemanager -targetobj 999", "Error adding POI. Target object not found: 999"},
        {L"addaipoi Kyme defensemanager -targetobj ''", "Object is invalid when creating object POI."},
        {L"addaipoi Lemuria defensemanager -targetobj 700", "Unknown faction: Lemuria"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.error);
        EXPECT_EQ(kymeManager->GetPOIs().Size(), 0u);
    }
    // Raised gives this text when nothing is thrown, so the check asks only for some error,
    // whatever its wording.
    EXPECT_NE(Raised([&] { CreateCommand(L"addaipoi Kyme defensemanager"); }), "<nothing raised>");
    ASSERT_EQ(Run(L"addaipoi Kyme defensemanager -targetobj Abdera"), kAIDone);
    EXPECT_TRUE(kymeManager->FindPOI(kAbderaCity).IsValid());
    // Teos has a goal of the same type, and the line must not reach it.
    EXPECT_FALSE(teosManager->FindPOI(kAbderaCity).IsValid());
}

TEST_F(scriptFactionAI, CancelGoalCancelsEveryGoalOfExactlyThatTag) {
    std::vector<kvaitest::KindGoal*> made;
    // The first and third tags match exactly. The second differs in letter case and the fourth
    // only begins with the tag.
    for (const wchar_t* tag : {L"north", L"North", L"north", L"northern"}) {
        made.push_back(new kvaitest::KindGoal(Faction(2), KVAIGoal::kGoalHoldGround));
        made.back()->SetScriptTag(tag);
    }
    // The same tag in another faction, to show that the search stays within the named one.
    auto* elsewhere = new kvaitest::KindGoal(Faction(3), KVAIGoal::kGoalHoldGround);
    elsewhere->SetScriptTag(L"north");
    ASSERT_EQ(Run(L"cancelgoal kyme north"), kAIDone);
    // Cancelling marks a goal as finished and does not destroy it at once, so the goals can still
    // be asked here.
    EXPECT_TRUE(made[0]->IsFinished());
    EXPECT_FALSE(made[1]->IsFinished());
    EXPECT_TRUE(made[2]->IsFinished());
    EXPECT_FALSE(made[3]->IsFinished());
    EXPECT_FALSE(elsewhere->IsFinished());
    // A tag no goal carries is not an error.
    EXPECT_EQ(Run(L"cancelgoal Kyme nobody"), kAIDone);
    EXPECT_EQ(Raised([&] { Run(L"cancelgoal Lemuria north"); }), "Unknown faction: Lemuria");
}

TEST_F(scriptFactionAI, CreateTaskForceTakesItsBrigadesInLineOrderOnceAllOfThemPass) {
    KVEntityFaction& kyme = *Faction(2);
    // The ID as text, so one line can name one brigade by ID and another by tag.
    const std::wstring riders = std::to_wstring(BrigadeId("riders"));
    struct Case {
        std::wstring line;
        std::string  error;
    };
    // In the first three rows scouts is valid and comes first. No force may exist afterwards, so
    // all brigades have to pass before the force is made.
    const Case refused[] = {
        {L"createtaskforce Kyme -tag west -brigade scouts -brigade ghost", "Error creating task force. Tag not found: ghost"},
        {L"createtaskforce Kyme -tag west -brigade scouts -brigade Abdera",
         "Error creating task force. Tag object is not brigade: Abdera"},
        {L"createtaskforce Kyme -tag west -brigade scouts -brigade strangers",
         "Error creating task force. Tag object does not belong to faction: strangers"},
        {L"createtaskforce Kyme -brigade 12x", "Bad lexical cast."},
        {L"createtaskforce Lemuria -brigade scouts", "Unknown faction: Lemuria"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(ToUTF8(c.line));
        EXPECT_EQ(Raised([&] { Run(c.line); }), c.error);
        EXPECT_EQ(kyme.GetTaskForces().Size(), 0u);
    }

    // The fixture made scouts before riders, while this line names riders first. The members
    // checked below therefore show the order of the line and not that of creation.
    ASSERT_EQ(Run(L"createtaskforce Kyme -tag north -pos 3 4 -brigade " + riders + L" -brigade scouts"), kAIDone);
    const KVEntityFaction::TaskForceRef force = kyme.FindTaskForce(L"north");
    ASSERT_TRUE(force.IsValid());
    std::vector<KVBrigade*> members;
    for (const auto& brigade : force->GetBrigades(0)) members.push_back(brigade.Get());
    EXPECT_EQ(members, (std::vector<KVBrigade*>{Tagged("riders"), Tagged("scouts")}));
    // The tag is refused even though this line names no brigades, and the list keeps its one
    // force.
    EXPECT_EQ(Raised([&] { Run(L"createtaskforce Kyme -tag north"); }), "Error making task force. Tag already used: north");
    EXPECT_EQ(kyme.GetTaskForces().Size(), 1u);
    EXPECT_EQ(Run(L"createtaskforce Kyme"), kAIDone);
    EXPECT_EQ(Run(L"createtaskforce Kyme"), kAIDone) << "empty tags may repeat";
    // The force north and the two without a tag make three.
    EXPECT_EQ(kyme.GetTaskForces().Size(), 3u);
}

TEST_F(scriptFactionAI, EnableAISetsThePlanManagersSwitch) {
    ASSERT_TRUE(plans.GetAIEnabled());
    // The line takes on and off as well as the words its syntax text names, in any letter case.
    EXPECT_EQ(Run(L"enableai off"), kAIDone);
    EXPECT_FALSE(plans.GetAIEnabled());
    EXPECT_EQ(Run(L"enableai ON"), kAIDone);
    EXPECT_TRUE(plans.GetAIEnabled());
    // A wrong word is refused while the line is read, so the switch cannot change.
    EXPECT_EQ(Raised([&] { CreateCommand(L"enableai maybe"); }), "Syntax: enableai [true|false]");
    EXPECT_EQ(Raised([&] { CreateCommand(L"enableai"); }), "Syntax: enableai [true|false]");
}

// A game of two factions, neither of them "Independent".
class scriptFactionAIBare : public scriptstest::ScriptCommandTest {
protected:
    static kvtest::SessionSpec TwoFactions() {
        kvtest::SessionSpec spec;
        spec.factions = {"Athens", "Sparta"};
        return spec;
    }
    scriptFactionAIBare() : ScriptCommandTest(TwoFactions()) {}
    // Reads a line and executes it at once, with an empty script as the one it belongs to.
    int RunBare(const std::wstring& line) { return CreateCommand(line)->Execute(33.0f, 33.0f, CreateScript(L"")); }
};

TEST_F(scriptFactionAIBare, WithoutTheIndependentsOrAGameTheCommandsFail) {
    ASSERT_NE(host.game, nullptr);
    // The independents are sought by name, not by index 0. With no such faction the command
    // returns failure, where other bad input raises an error.
    EXPECT_EQ(RunBare(L"spawnsheep Meadow"), kAIFailed) << "no faction named Independent";
    std::vector<std::unique_ptr<RV3ScriptCommand>> commands;
    const wchar_t* const lines[] = {
        L"addmigrants Coast_Spawn", L"spawnsheep Meadow", L"convertcapturedcities Athens",
        L"setfactionrelations Athens Sparta", L"addfactiontarget Athens 700", L"resetfactiontargets",
        L"addoffensegoal Athens x", L"addaipoi Athens rout -targetobj 1", L"cancelgoal Athens north",
        L"createtaskforce Athens"};
    // The commands are created while the game is still there, since the test is about running them
    // without one.
    for (const wchar_t* line : lines) commands.push_back(CreateCommand(line));
    // The host has two hold on the game: what it adopted and the plain pointer the commands ask.
    // Both have to be emptied.
    host.AdoptGame(nullptr);
    host.game = nullptr;
    RV3Script* script = CreateScript(L"", L"nogame");
    for (std::size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(commands[i]->Execute(33.0f, 33.0f, script), kAIFailed) << ToUTF8(lines[i]);
    // The debug commands need no game.
    EXPECT_EQ(RunBare(L"debugaigoal 0"), kAIDone);
    EXPECT_EQ(RunBare(L"debugmanagedgoaltype ai"), kAIDone);
    EXPECT_EQ(RunBare(L"debugpathsearch 3"), kAIDone);
    // An ID other than 0 has to be searched for, and with no game there is no goal to find.
    EXPECT_EQ(Raised([&] { RunBare(L"debugaigoal 3"); }), "Goal not found.");
}

// --- The AI's debug views ---

TEST_F(scriptFactionAI, DebugAIGoalFindsTheGoalByIdAcrossTheFactions) {
    ASSERT_EQ(Run(L"debugaigoal " + std::to_wstring(teosManager->GetId())), kAIDone);
    EXPECT_EQ(game().GetAISession().DebugGoal().Get(), teosManager);
    EXPECT_EQ(Raised([&] { Run(L"debugaigoal 4711"); }), "Goal not found.");
    // A failed search keeps the goal chosen before.
    EXPECT_EQ(game().GetAISession().DebugGoal().Get(), teosManager);
    EXPECT_EQ(Run(L"debugaigoal 0"), kAIDone);
    EXPECT_FALSE(game().GetAISession().DebugGoal().IsValid());
    // Chooses a goal again, so that the line without an ID has something to clear, as the line
    // with 0 had.
    ASSERT_EQ(Run(L"debugaigoal " + std::to_wstring(kymeManager->GetId())), kAIDone);
    EXPECT_EQ(Run(L"debugaigoal"), kAIDone);
    EXPECT_FALSE(game().GetAISession().DebugGoal().IsValid());
    EXPECT_EQ(Raised([&] { CreateCommand(L"debugaigoal x"); }), "Bad lexical cast.");
}

TEST_F(scriptFactionAI, DebugFactionGoalShowsTheFactionsDefenseManager) {
    ASSERT_EQ(Run(L"debugfactiongoal KYME"), kAIDone);
    EXPECT_EQ(game().GetAISession().DebugGoal().Get(), kymeManager);
    EXPECT_EQ(Raised([&] { Run(L"debugfactiongoal Lemuria"); }), "Faction not found.");
    // The faction exists but has no manager. This error is kept apart from that of an unknown
    // name, and neither changes the goal shown.
    EXPECT_EQ(Raised([&] { Run(L"debugfactiongoal Abdera"); }), "Faction does not have defense manager goal.");
    EXPECT_EQ(game().GetAISession().DebugGoal().Get(), kymeManager);
    const std::string missing = Raised([&] { CreateCommand(L"debugfactiongoal"); });
    EXPECT_NE(missing.find("\nSyntax: debugfactionai [faction]"), std::string::npos) << missing;
}

TEST_F(scriptFactionAI, DebugFactionTargetGoalShowsTheGoalServingTheObjectsTarget) {
    KVCmdObject::Ref fort = Object(kKymeFort);
    kymeManager->AddObjectPOI(fort, false);  // a point without a target record
    KVAITargetRecord* record = kymeManager->GetTargetData(Object(kAbderaCity));
    ASSERT_NE(record, nullptr);
    auto* serving = new kvaitest::KindGoal(Faction(2), KVAIGoal::kGoalDefend);
    // Ties the city's record to the goal that serves it, which is what the last line has to
    // follow: from object to point, to record, to goal.
    record->assignedGoal = serving->GetSelf();

    // In the order the command checks them.
    const std::pair<const wchar_t*, std::string> refused[] = {
        {L"debugfactiontargetgoal Kyme", "Usage: DebugFactionTargetGoal <faction> selected|<id>|<tag>"},
        {L"debugfactiontargetgoal Lemuria ghost", "Object ID not found (ghost)"},
        {L"debugfactiontargetgoal Lemuria 700", "Faction not found."},
        {L"debugfactiontargetgoal Abdera 700", "Faction does not have defense manager goal."},
        {L"debugfactiontargetgoal Kyme scouts", "Object not found in goal."},
        {L"debugfactiontargetgoal Kyme 520", "Object does not have target data."},
    };
    // The row with both Lemuria and ghost wrong reports the object, so the object is looked up
    // before the faction. The fort fails last, as it has a point but no record.
    for (const auto& c : refused) {
        SCOPED_TRACE(ToUTF8(c.first));
        EXPECT_EQ(Raised([&] { Run(c.first); }), c.second);
        EXPECT_FALSE(game().GetAISession().DebugGoal().IsValid());
    }
    ASSERT_EQ(Run(L"debugfactiontargetgoal kyme Abdera"), kAIDone);
    EXPECT_EQ(game().GetAISession().DebugGoal().Get(), serving);
}

TEST_F(scriptFactionAI, PauseAIActsWhileItsLineIsRead) {
    // Without a word the line means a step, and the words are matched in any letter case.
    const struct {
        const wchar_t* line;
        int32_t        mode;
    } words[] = {{L"pauseai PAUSE", KVAIGoal::kPause}, {L"pauseai play", KVAIGoal::kPlay},
                 {L"pauseai", KVAIGoal::kStep},        {L"pauseai Act", KVAIGoal::kAct}};
    for (const auto& w : words) {
        SCOPED_TRACE(ToUTF8(w.line));
        // Set before each line, so the mode of the row before cannot pass for this one's.
        game().GetAISession().pauseMode = -1;
        auto command = CreateCommand(w.line);
        EXPECT_EQ(game().GetAISession().pauseMode, w.mode) << "before the command runs";
        // Running the command afterwards is still valid and simply done.
        EXPECT_EQ(command->Execute(33.0f, 33.0f, CreateScript(L"")), kAIDone);
    }
    game().GetAISession().pauseMode = KVAIGoal::kPlay;
    std::unique_ptr<RV3ScriptCommand> none;
    // The assignment stands inside the call: when CreateCommand throws, none is never assigned and
    // stays null.
    EXPECT_EQ(Raised([&] { none = CreateCommand(L"pauseai halt"); }),
              "Unknown parameter halt. Syntax: pauseai [pause|play|step|act]");
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(game().GetAISession().pauseMode, KVAIGoal::kPlay);
}

// Two of Kyme's forces hold their ground, one of them under the debugger, both about to choose.
TEST_F(scriptFactionAI, PauseAIStepsAndActsOnTheGoalUnderDebug) {
    using Hold = KVAIGoalHoldGround;
    KVEntityFaction& kyme = *Faction(2);
    // Each goal gets a force of one brigade. Both forces have an empty tag, which may repeat.
    auto* watched = new Hold(&kyme, KVAIGoal::GoalRef(), kyme.MakeTaskForceFromBrigades(L"", {Tagged("scouts")}, 0, 0));
    auto* other = new Hold(&kyme, KVAIGoal::GoalRef(), kyme.MakeTaskForceFromBrigades(L"", {Tagged("riders")}, 0, 0));
    // Each goal gets one update first, so it is under way before its state is set by hand.
    for (Hold* goal : {watched, other}) goal->Update(0.0f);
    ASSERT_EQ(Run(L"debugaigoal " + std::to_wstring(watched->GetId())), kAIDone);
    // Puts both goals back at the choice before each part, since the update of an unpaused goal
    // moves it on.
    const auto choose = [&] {
        for (Hold* goal : {watched, other}) goal->SetState(Hold::kChoose);
    };

    choose();
    Run(L"pauseai pause");
    watched->Update(0.0f);
    EXPECT_EQ(watched->GetState(), Hold::kChoose) << "paused";
    other->Update(0.0f);
    EXPECT_EQ(other->GetState(), Hold::kWatch) << "the pause is the watched goal's alone";

    choose();
    Run(L"pauseai step");
    // The unwatched goal is updated first on purpose: it must go its own way without using up the
    // step.
    other->Update(0.0f);
    EXPECT_EQ(game().GetAISession().pauseMode, KVAIGoal::kStep) << "a step is the watched goal's";
    watched->Update(0.0f);
    EXPECT_EQ(watched->GetState(), Hold::kWatch) << "one step: on to watching, nothing chosen";
    // A step is good for one update and then falls back to a pause.
    EXPECT_EQ(game().GetAISession().pauseMode, KVAIGoal::kPause);

    choose();
    Run(L"pauseai act");
    // The order matters here: an act is taken by whichever goal chooses first, watched or not.
    // This goal takes it and the mode falls back to a pause, so the watched goal then stays where
    // it is.
    other->Update(0.0f);
    EXPECT_EQ(other->GetState(), Hold::kWatch);
    EXPECT_EQ(game().GetAISession().pauseMode, KVAIGoal::kPause) << "the first goal to choose took the act";
    watched->Update(0.0f);
    EXPECT_EQ(watched->GetState(), Hold::kChoose);
}

TEST_F(scriptFactionAI, DebugManagedGoalTypeChoosesTheListAndImplementTakesItsEntry) {
    KVAIManagedPools& pools = game().GetAISession().Pools();
    ASSERT_EQ(Run(L"debugmanagedgoaltype AI"), kAIDone);
    // The AI's list is number 1 and the player's number 0. The word is matched in any letter case.
    EXPECT_EQ(pools.debugList, 1);
    EXPECT_EQ(Raised([&] { Run(L"debugmanagedgoaltype enemy"); }), "Unknown managed goal type: enemy");
    EXPECT_EQ(pools.debugList, 1);

    // Requests of no faction: implementing one only takes it out of the list.
    auto& pool = pools.pools[1];
    const auto request = [&](uint32_t id, float priority) {
        KVAIGoalDefenseManager::ManagedGoalAssignment entry;
        entry.id = id;
        entry.priority = priority;
        pool.Insert(entry);
    };
    // The priorities come out as 9, 8 and 7 for the IDs 1, 2 and 3.
    for (uint32_t id = 1; id <= 3; ++id) request(id, 10.0f - static_cast<float>(id));
    // Entries count from 0, so 3 asks for a fourth. An entry that is not there is no error and
    // takes nothing out.
    ASSERT_EQ(Run(L"implementmanagedgoal 3"), kAIDone);
    EXPECT_EQ(pool.Size(), 3u) << "a list of three has no fourth entry";
    // With priority 1 this request ranks below the others and becomes entry 3, which the same line
    // now takes out.
    request(4, 1.0f);
    ASSERT_EQ(Run(L"implementmanagedgoal 3"), kAIDone);
    EXPECT_EQ(pool.Size(), 3u);
    EXPECT_EQ(pool.Find(4), nullptr);
    ASSERT_EQ(Run(L"debugmanagedgoaltype Player"), kAIDone);
    EXPECT_EQ(pools.debugList, 0);
    // Entry 0 exists in the AI's list but must stay there, as the line now looks in the other
    // list.
    ASSERT_EQ(Run(L"implementmanagedgoal 0"), kAIDone);
    EXPECT_EQ(pool.Size(), 3u) << "the player's list is the one addressed now";
    const std::string missing = Raised([&] { CreateCommand(L"implementmanagedgoal"); });
    EXPECT_NE(missing.find("\nSyntax: implementedmanagedgoal [ goalassignmentnum ]"), std::string::npos) << missing;
}

TEST_F(scriptFactionAI, DebugPathSearchChoosesTheSearchTheWorldSceneDraws) {
    KVPathRegionGraph& graph = *game().GetPathRegionGraph();
    // The request leaves this test holding a reference to the search, which is given back at the
    // end. Until then the pointer can be compared.
    KVPathSearch* search =
        graph.RequestPath(RV3Vector(190.0f, 86.0f), RV3Vector(200.0f, 90.0f), false, 1.0f, false, false, false, nullptr,
                          "watched");
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(Run(L"debugpathsearch " + std::to_wstring(search->serial)), kAIDone);
    EXPECT_EQ(graph.debugSearch, search);
    ASSERT_EQ(graph.FindSearch(987654), nullptr);
    // An unknown ID is no error: it clears the choice, where debugaigoal would raise one and keep
    // it.
    ASSERT_EQ(Run(L"debugpathsearch 987654"), kAIDone);
    EXPECT_EQ(graph.debugSearch, nullptr) << "no search has that id";
    // The word cmd counts only in small letters. Anything else is read as a number.
    EXPECT_EQ(Raised([&] { Run(L"debugpathsearch CMD"); }), "Bad lexical cast.");
    // The selected brigade waits for no search: none is drawn.
    ASSERT_EQ(Run(L"addbrigade -faction Abdera -pos 190 86 -tag guards cmdfoot"), kAIDone);
    // Chosen by hand, so that the line with cmd has something to clear.
    graph.debugSearch = search;
    game().GetSelection().SelectObject(BrigadeId("guards"));
    ASSERT_EQ(game().GetSelectedBrigade(), Tagged("guards"));
    ASSERT_EQ(Run(L"debugpathsearch cmd"), kAIDone);
    EXPECT_EQ(graph.debugSearch, nullptr);
    // Pairs with the request above, and comes last because the checks still compare against
    // search.
    search->ReleaseReference();
}

// Every line waits behind a blocked first line, is saved with the game, read back and written as it
// was: the pause word too, so a loaded game pauses as the saved one did.
TEST_F(scriptFactionAI, EveryPendingLineComesBackFromASavedGameAsItWasWritten) {
    const KVScriptCommandRow rows[] = {KVLiveRow<scriptstest::RecordCommand>(L"record")};
    // Adds the record command, whose blocked line keeps the script at its first entry.
    KVRegisterScriptCommandRows(Scripts(), rows);
    // The result is compared letter by letter, so each line is spelled as the writer puts it,
    // options in its order and empty words as ''.
    const std::wstring lines =
        L"record hold blocked\n"
        L"addmigrants Coast_Spawn\naddmigrants Coast_Spawn 5\nspawnsheep Meadow\nconvertcapturedcities Kyme\n"
        L"setfactionrelations -status truce -cost 50 -hostility -2 -intimidation 0.5 -relative -fixedcost "
        L"-usebestcost -invertmatch Kyme Teos\nsetfactionrelations Kyme Teos\n"
        L"addfactiontarget Kyme\naddfactiontarget Kyme 700\naddfactiontarget Kyme '' -remove\n"
        L"addfactiontarget Kyme Abdera -remove\nresetfactiontargets\nresetfactiontargets Teos\n"
        L"addoffensegoal Kyme x -taskforce north -forcebase Abdera -targetobj 700 -targetcmd attack -tag raid "
        L"-dontreinforce -dontinterrupt -alwayssprint\naddoffensegoal Kyme x\n"
        L"addaipoi Kyme defensemanager -targetobj 700\ncancelgoal Kyme north\n"
        L"createtaskforce Kyme -tag north -pos 3 4 -brigade 12 -brigade scouts\ncreatetaskforce Kyme\n"
        L"enableai true\nenableai false\n"
        L"debugaigoal\ndebugaigoal 12\ndebugfactiongoal Kyme\ndebugfactiontargetgoal Kyme selected\n"
        L"pauseai pause\npauseai\npauseai act\ndebugmanagedgoaltype AI\nimplementmanagedgoal 3\n"
        L"debugpathsearch 12\ndebugpathsearch cmd\n";
    CreateScript(lines, L"pending");
    // One round runs the first line, which blocks, so the others are still waiting when the
    // scripts are written.
    Think();
    ASSERT_EQ(host.record, std::vector<std::wstring>{L"hold"});
    std::wstring written;
    for (RV3Script& script : Scripts().GetScripts()) written += WriteScriptText(Scripts(), script);
    EXPECT_EQ(written, lines);

    RV3XMLTree element(L"scriptmanager");
    MakeBoundSerializer(&Scripts()).WriteXML(element);
    // Creating the script has already set the mode, so it is changed here. Only the reading below
    // can then bring the saved one back.
    game().GetAISession().pauseMode = KVAIGoal::kPlay;
    MakeBoundSerializer(&Scripts()).ReadXML(element);
    // The pauseai lines set a pause, a step and an act in turn, so the last one read decides.
    EXPECT_EQ(game().GetAISession().pauseMode, KVAIGoal::kAct) << "the saved lines' words, read in order";
    std::wstring again;
    for (RV3Script& script : Scripts().GetScripts()) again += WriteScriptText(Scripts(), script);
    EXPECT_EQ(again, lines);
}

// A saved game's "pauseai pause" pauses the loaded one; it used to come back as a step.
TEST_F(scriptFactionAI, ASavedPauseComesBackAsAPause) {
    const KVScriptCommandRow rows[] = {KVLiveRow<scriptstest::RecordCommand>(L"record")};
    KVRegisterScriptCommandRows(Scripts(), rows);
    CreateScript(L"record hold blocked\npauseai pause\n", L"paused");
    // Only the record line runs. The pauseai line is still waiting and is therefore part of what
    // is saved.
    Think();
    RV3XMLTree element(L"scriptmanager");
    MakeBoundSerializer(&Scripts()).WriteXML(element);
    // Creating the script already paused the AI, and without this the check at the end would pass
    // even if loading did nothing.
    game().GetAISession().pauseMode = KVAIGoal::kPlay;
    MakeBoundSerializer(&Scripts()).ReadXML(element);
    EXPECT_EQ(game().GetAISession().pauseMode, KVAIGoal::kPause);
}

}  // namespace
