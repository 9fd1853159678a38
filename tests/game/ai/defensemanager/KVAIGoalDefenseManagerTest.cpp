/*
 * Drives a live synthetic session of one player faction and computer factions 1 and 2, whose
 * defense managers come from the scenario document. The tests step a manager with Update, set the
 * game phase and day by hand, and read back its phase, its points and their target records. A
 * record hangs on a point of interest, so making, releasing, saving and loading it are checked
 * through the manager and the point together. The order of calls matters: new records leave a
 * dirty mark that the next Update takes, and an evaluation begins only in the main game phase.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DefenseManagerSession.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "rv3/core/RV3Exception.h"

namespace kvdefensetest {
namespace {

using Phase = KVWorldRules::GamePhase;

class DefenseManagerTest : public DefenseManagerSession {};

TEST_F(DefenseManagerTest, EachComputerFactionGetsTheManagerItsDocumentNamesAndASecondIsRefused) {
    for (int32_t index : {1, 2}) {
        const KVAIGoal::GoalRef& link = Faction(index)->GetDefenseManager();
        ASSERT_TRUE(link.IsValid() && link.Get()) << "faction " << index;
        EXPECT_EQ(link->GetGoalType(), KVAIGoal::kGoalDefenseManager);
        EXPECT_EQ(link->GetFaction(), Faction(index));
    }
    EXPECT_FALSE(Faction(0)->GetDefenseManager().IsValid());

    // Read again over the live session, the document's manager of faction 1 is refused and the
    // faction keeps the one it has.
    const KVAIGoal* before = Faction(1)->GetDefenseManager().Get();
    // A plain try block is used because the message is checked as well as the type. ADD_FAILURE
    // records the missing exception without throwing, so the handler below does not see it.
    try {
        Read("<scenario><aigoal goaltype='defensemanager' faction='faction1'/></scenario>");
        ADD_FAILURE() << "a second manager of one faction was read";
    } catch (const RV3Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Faction already has a defense manager."), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Faction(1)->GetDefenseManager().Get(), before);

    // The reader's own refusal, for a manager made past the check.
    auto* second = new KVAIGoalDefenseManager(Faction(1));
    // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
    // exception and checks its type.
    EXPECT_THROW(
        {
            try {
                second->LoadFields(ParseDocument("<aigoal/>"));
            } catch (const RV3Exception& e) {
                EXPECT_NE(std::string(e.what()).find(
                              "Error loading defense manager. Faction already has a defense manager."),
                          std::string::npos);
                throw;
            }
        },
        RV3Exception);
    EXPECT_EQ(Faction(1)->GetDefenseManager().Get(), before);
}

TEST_F(DefenseManagerTest, EvaluationWaitsForPhaseThreeAndVisitsFivePointsACall) {
    KVAIGoalDefenseManager& manager = Manager(1);
    int targets = 0;
    for (kvsynth::City* city : session.cities) {
        Target(manager, *city);
        ++targets;
    }
    ASSERT_GT(targets, 5);
    // The first update after new records refreshes the region links.
    session.game.SetGamePhase(Phase::Prelude);
    session.game.SetGameDay(5.0f);
    // The day is already 5, so the Prelude phase is what holds the evaluation back through all 40
    // updates.
    for (int call = 0; call < 40; ++call) {
        manager.Update(0.1f);
        EXPECT_NE(manager.GetPhase(), KVAIGoalDefenseManager::kPhaseEvaluate) << "call " << call;
    }
    EXPECT_EQ(manager.GetPhase(), KVAIGoalDefenseManager::kPhaseIdle);
    EXPECT_FALSE(manager.AreTargetsDirty());

    session.game.SetGamePhase(Phase::Game);
    manager.Update(0.1f);
    ASSERT_EQ(manager.GetPhase(), KVAIGoalDefenseManager::kPhaseEvaluate);
    EXPECT_FLOAT_EQ(manager.GetLastEvaluationDay(), 5.0f);
    const int points = static_cast<int>(manager.GetPOIs().Size());
    // Rounds up: with 5 points a call, 12 points give (12 + 4) / 5 = 3 calls, the last of them for
    // 2 points.
    const int calls = (points + KVAIGoalDefenseManager::kPOIsPerCall - 1) / KVAIGoalDefenseManager::kPOIsPerCall;
    // The update that entered the phase visits no points. Of the calls that follow, all but the
    // last stay in the phase: for 3 calls, two are checked here and the third, below, moves on.
    for (int call = 1; call < calls; ++call) {
        manager.Update(0.1f);
        EXPECT_EQ(manager.GetPhase(), KVAIGoalDefenseManager::kPhaseEvaluate) << "call " << call << " of " << calls;
    }
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetPhase(), KVAIGoalDefenseManager::kPhaseToTasks);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetPhase(), KVAIGoalDefenseManager::kPhaseTasks);
    // The tasks get as many updates as the evaluation took. The day is still 5, so a spare update
    // after the return to idle could not start a new round.
    for (int call = 0; call < calls; ++call) manager.Update(0.1f);
    EXPECT_EQ(manager.GetPhase(), KVAIGoalDefenseManager::kPhaseIdle);
    // Not again within half a day.
    session.game.SetGameDay(5.4f);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetPhase(), KVAIGoalDefenseManager::kPhaseIdle);
    // The last evaluation was on day 5.0: 5.4 is 0.4 days later and too early, 5.6 is 0.6 days
    // later and past the half day.
    session.game.SetGameDay(5.6f);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetPhase(), KVAIGoalDefenseManager::kPhaseEvaluate);
}

TEST_F(DefenseManagerTest, TargetRecordsAreMadeOnceReleasedAndAnsweredByTheFaction) {
    KVAIGoalDefenseManager& manager = Manager(1);
    kvsynth::City& city = *session.cities.front();
    EXPECT_FALSE(Faction(1)->IsDefenseTarget(city.GetID()));
    // The first request makes the record and the second must return the same pointer. The values
    // checked below are those of a record that no evaluation has touched.
    KVAITargetRecord* record = manager.GetTargetData(Tracked(city));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(manager.GetTargetData(Tracked(city)), record) << "one record a point";
    EXPECT_EQ(record->task, KVAIGoalDefenseManager::kTaskNone);
    EXPECT_EQ(record->assignment, 2);
    EXPECT_FLOAT_EQ(record->responseTime, 20.0f);
    EXPECT_TRUE(Faction(1)->IsDefenseTarget(city.GetID()));
    EXPECT_FALSE(Faction(2)->IsDefenseTarget(city.GetID())) << "another faction's manager keeps its own";
    const KVAIGoal::POIRef poi = manager.FindPOI(city.GetID());
    // The point already carries a record, and a second one is refused instead of replacing the
    // first, to which others may hold pointers.
    EXPECT_THROW(poi->SetUserData(std::make_unique<KVAITargetRecord>(poi.Get())), RV3Exception);

    manager.Update(0.1f);  // takes the dirty mark
    // Making the record had set the dirty mark. Had the update above not taken it, the next check
    // could not tell that the release sets it again.
    manager.ReleaseTargetData(city.GetID());
    EXPECT_TRUE(manager.AreTargetsDirty());
    EXPECT_FALSE(Faction(1)->IsDefenseTarget(city.GetID()));
    // Releasing drops the record but keeps the point, which is still found by the city's id. The
    // argument false asks for a record without making one.
    EXPECT_EQ(manager.FindPOI(city.GetID())->GetTargetData(false), nullptr);
    EXPECT_EQ(manager.GetTargetData(KVCmdObject::Ref()), nullptr);
}

TEST_F(DefenseManagerTest, ASavedTargetKeepsOnlyItsTwoFlags) {
    KVAIGoalDefenseManager& manager = Manager(1);
    kvsynth::City& city = *session.cities.front();
    const KVAIGoal::POIRef poi = Target(manager, city);
    KVAITargetRecord& record = *poi->GetTargetData(false);
    // Each value differs from that of a fresh record, so a field that was wrongly saved would show
    // after loading: assignment 0 against 2, threat 12 against 0, exposure 0 against 2.
    record.dontCapture = true;
    record.task = KVAIGoalDefenseManager::kTaskCapture;
    record.assignment = 0;
    record.threat = 12.0f;
    record.exposure = 0;

    RV3XMLTree goal(L"aigoal");
    poi->Save(goal);
    std::stringbuf text;
    goal.WriteText(text);
    const std::string written = text.str();
    EXPECT_NE(written.find("datatype"), std::string::npos) << written;
    EXPECT_NE(written.find("target"), std::string::npos) << written;
    // The search covers the whole text, so nothing else that the point saves may contain the
    // digits 12.
    EXPECT_EQ(written.find("12"), std::string::npos) << "no evaluated field is written: " << written;

    KVAISavedLookups lookups;
    // The saved point names its region and object by id. These lookups resolve the ids against the
    // same live session.
    lookups.region = [this](int32_t id) { return session.game.GetRegionIndex().GetRegionById(id); };
    lookups.object = [this](uint32_t id) { return session.game.FindCmdObject(id); };
    const RV3XMLTree* saved = goal.GetChildren().front()->AsTree();
    ASSERT_NE(saved, nullptr);
    const std::unique_ptr<KVAIPointOfInterest> read = KVAIPointOfInterest::Load(*saved, lookups);
    const KVAITargetRecord* loaded = read->GetTargetData(false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->dontCapture);
    EXPECT_FALSE(loaded->dontBuild);
    EXPECT_EQ(loaded->task, KVAIGoalDefenseManager::kTaskNone);
    EXPECT_EQ(loaded->assignment, 2);
    EXPECT_FLOAT_EQ(loaded->threat, 0.0f);
    EXPECT_EQ(loaded->exposure, 2);
}

TEST_F(DefenseManagerTest, TheDebugLabelShowsTheRecord) {
    KVAITargetRecord record(nullptr);
    record.task = KVAIGoalDefenseManager::kTaskRaid;
    record.exposure = 1;
    record.threat = 1.5f;
    record.garrisonThreat = 2.25f;
    record.value = 3.0f;
    record.defense = 4.25f;
    record.garrisonUnits = 40;
    record.garrisonCombatants = 2;
    record.offenseConfirmDay = 12.5f;
    // The second line holds threat, garrison threat, value and defense with two decimals, the
    // third the garrison's units and combatants, the last the confirm day. The record has no
    // point, so the label must come from the record alone.
    EXPECT_EQ(KVAIGoalDefenseManager::FormatDebugLabel(record),
              "T: 7, S: 2, A: 1, G: 0\n1.50, 2.25, 3.00, 4.25\n40, 2\n12.50");
    EXPECT_STREQ(KVAIGoalDefenseManager::TaskKey(KVAIGoalDefenseManager::kTaskTradeRoute), "traderoute");
    EXPECT_STREQ(KVAIGoalDefenseManager::TaskKey(99), "");
}

TEST_F(DefenseManagerTest, OnlyRaidsBlockadesAndCitiesToCaptureArePooled) {
    kvsynth::City& city = *session.cities.front();
    kvsynth::Fort& fort = *session.forts.front();
    // A raid is pooled even without an object, while a capture depends on the object: a city
    // passes, a fort or null does not.
    struct Case {
        const KVCmdObject*                  object;
        KVAIGoalDefenseManager::ManagedTask task;
        bool                                pooled;
    } cases[] = {
        {nullptr, KVAIGoalDefenseManager::kTaskRaid, true},
        {&fort, KVAIGoalDefenseManager::kTaskBlockade, true},
        {&city, KVAIGoalDefenseManager::kTaskCapture, true},
        {&fort, KVAIGoalDefenseManager::kTaskCapture, false},
        {nullptr, KVAIGoalDefenseManager::kTaskCapture, false},
        {&city, KVAIGoalDefenseManager::kTaskDefend, false},
        {&city, KVAIGoalDefenseManager::kTaskKill, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KVAIGoalDefenseManager::IsPooledTask(c.object, c.task), c.pooled)
            << KVAIGoalDefenseManager::TaskKey(c.task);
}

}  // namespace
}  // namespace kvdefensetest
