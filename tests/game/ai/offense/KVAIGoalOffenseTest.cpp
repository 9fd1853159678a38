// The goal that takes a task force against one target: its construction, its life cycle, the
// at-target and done tests, its planning steps, its saved form and its debug text, on the
// synthetic session (faction 1 against faction 2; faction 0 is the player's).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "../GoalSessionFixture.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAISession.h"
#include "game/cities/KVEntityMine.h"
#include "game/commands/KVEntityCommand.h"
#include "game/session/KVGameScenario.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVTarget.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace kvoffensetest {

using namespace kvgoaltest;
using Offense = KVAIGoalOffense;
using Command = KVEntityCommandType;
using Data = KVAIGoalOffense::POIOffenseData;

// Runs the call and returns the text of the RV3Exception it throws, or an empty string when it
// returns normally. One comparison therefore checks both that the call raised and what it said. An
// exception of another type passes through and fails the running test.
std::string RaisedOFT(const std::function<void()>& call) {
    try {
        call();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return {};
}

// A mine of the plain mine type (room for 40) standing on the land.
struct OffenseMineOFT : kvworldtest::TestKind<KVEntityMine> {
    // KVWorldObject is a virtual base, so the most derived class has to construct it. Leaving it
    // out of this list would not pass the app on through TestKind.
    OffenseMineOFT(RV3App* app, KVEntityMineType* type, const RV3Vector& at)
        : KVWorldObject(app), kvworldtest::TestKind<KVEntityMine>(app, type), at(at) {}
    RV3Vector GetPosition() const override { return at; }
    // Hands the tree back untouched, so a mine adds nothing to a message.
    RV3XMLTree* MakeMessage(RV3XMLTree* output, int32_t, KVCmdObject*) override { return output; }
    // Sets the region directly. It has to be the one under `at`, because position and region are
    // two separate values here and nothing keeps them in step.
    void StandIn(KVPathRegion* region) { m_region = region; }
    RV3Vector at;
};

// A brigade kind that serves an offense as support, worth its full strength (1 a man).
struct SupportKindOFT : Kind {
    // The support score of 1 multiplies the men, so a brigade of 10 is worth 10 and a brigade of 1
    // is worth 1. Base units and the brigade's own unit count should be given the same strength.
    SupportKindOFT(KVEntityFormationType* line, uint32_t strength) : Kind(line) {
        m_aiRoleScores.at(static_cast<std::size_t>(KVAIForceDesc::kOffenseSupport)) = 1.0f;
        SetBaseUnits(strength);
    }
};

// Outlives every session's brigades.
SupportKindOFT& SupportOFT(uint32_t strength) {
    // The line type is declared before the two kinds that keep a pointer to it. Statics are
    // destroyed in reverse order, so it also goes after them.
    static const std::unique_ptr<KVEntityFormationBoxType> line = kvformationtest::MakeType<KVEntityFormationBoxType>();
    // There are just two kinds, with base units of 1 and 10. Any strength above 1 gets the kind of
    // 10, so a new table row with another strength would need a kind of its own.
    static SupportKindOFT weak(line.get(), 1), strong(line.get(), 10);
    return strength > 1 ? strong : weak;
}

// Keeps the goal under test and its task force. Goals are made with a bare `new` and not deleted
// by the tests: the constructor registers them with the faction, whose list owns them from then
// on.
class OffenseTest : public GoalSession {
protected:
    OffenseTest() {
        float* constants = session.game.GetAISession().constants.Constants(KVAIGoal::kGoalOffense);
        // The limit of four is what stops the row with six brigades of strength 1 in the test of a
        // goal that draws on its base.
        constants[Offense::kMaxBrigades] = 4.0f;
        constants[Offense::kEvalPlanDays] = 1.0f;
        constants[Offense::kEvalPlanDaysDelta] = 0.5f;
    }
    // Gives a counted reference to any session object. A brigade hands out its own Self(), which
    // is converted; cities, forts and mines fill the reference through GetTrackedSelf instead.
    static KVCmdObject::Ref RefOf(KVCmdObject& object) {
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) return KVCmdObject::Ref(brigade->Self());
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }
    // Makes the force and the goal and keeps both in the fixture. A second call in the same test
    // moves the two fields on to the new pair, while the earlier goal stays registered with the
    // faction.
    Offense& Against(const std::vector<TickBrigade*>& members, KVCmdObject& target, int32_t command) {
        force = Force(members);
        goal = new Offense(&faction, KVAIGoal::GoalRef(), force, command, RefOf(target));
        return *goal;
    }
    // The faction's list owns its goals: a goal goes by leaving it.
    void Drop(KVAIGoal* g) {
        for (auto it = faction.GetGoals().Begin(); it.IsValid(); ++it)
            if (&*it == g) {
                // Erasing ends the goal's life and spoils the iterator, so the search returns at
                // once instead of stepping on.
                faction.GetGoals().Erase(it);
                return;
            }
    }
    // Steps the goal until it leaves the given state. The cap of 50 turns a state that does not
    // end into a failed expectation after the call, rather than a hanging test.
    void UpdateWhile(int32_t state) {
        for (int i = 0; i < 50 && goal->GetState() == state; ++i) goal->Update(0.0f);
    }

    KVAIGoal::TaskForceRef force;
    // A plain pointer that does not own the goal. After Drop(goal) it dangles until the next
    // Against.
    Offense*               goal = nullptr;
};

}  // namespace kvoffensetest

using namespace kvoffensetest;

// Covers the forms by what they are given: a task force or a force base, each with an object or a
// point, and the bare form used for loading. A goal with a force begins by watching; one with just
// a base has to request forces first.
TEST_F(OffenseTest, TheFiveFormsStartWhereTheyShouldAndRefuseWhatIsDead) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    kvsynth::City& base = *session.cities[1];

    Offense& attack = Against({&men}, foe, Command::kAttack);
    EXPECT_EQ(attack.GetState(), Offense::kWatch);
    EXPECT_EQ(force->GetGoal().Get(), &attack) << "the task force is handed to the goal";
    EXPECT_EQ(attack.GetTarget()->object.Get(), &foe);
    EXPECT_EQ(attack.GetGoalType(), 8);
    // The one force given goes into slot 0, so slot 1 stays empty.
    EXPECT_FALSE(attack.GetTaskForce(1).IsValid());

    // A task force without brigades is still a valid reference and is accepted. The refusals below
    // use a null TaskForceRef, which is a different case.
    auto* march = new Offense(&faction, KVAIGoal::GoalRef(), Force({}), Command::kMove, RV3Vector(10.0f, 10.0f));
    EXPECT_EQ(march->GetState(), Offense::kWatch);
    EXPECT_FALSE(march->GetTarget()->HasObject());

    auto* fromBase = new Offense(&faction, KVAIGoal::GoalRef(), RefOf(base), Command::kCapture, RefOf(foe));
    EXPECT_EQ(fromBase->GetState(), Offense::kRequestForces);
    EXPECT_EQ(fromBase->GetForceBase().Get(), &base);
    EXPECT_EQ(fromBase->GetForceBasePOI()->object.Get(), &base);
    auto* toPoint = new Offense(&faction, KVAIGoal::GoalRef(), RefOf(base), Command::kMove, RV3Vector(12.0f, 10.0f));
    EXPECT_EQ(toPoint->GetState(), Offense::kRequestForces);

    // The bare form holds defaults until LoadFields replaces them: the watch state and the siege
    // command.
    auto* loading = new Offense(&faction, KVAIGoal::GoalRef());
    EXPECT_EQ(loading->GetState(), Offense::kWatch);
    EXPECT_EQ(loading->GetCommand(), Command::kSiege);

    // Counted after the valid goals are in, so the check further down measures just what the
    // failing constructions leave behind.
    const std::size_t goals = faction.GetGoals().Size();
    // Each `make` throws inside a constructor. The language then frees the memory that `new` took,
    // so the lambdas have nothing to clean up.
    struct Case {
        std::function<void()> make;
        const char*           message;
    };
    const Case cases[] = {
        {[&] { new Offense(&faction, KVAIGoal::GoalRef(), Force({}), Command::kAttack, KVCmdObject::Ref()); },
         "Error creating offense goal. Target object is not valid."},
        {[&] { new Offense(&faction, KVAIGoal::GoalRef(), KVAIGoal::TaskForceRef(), Command::kAttack, RefOf(foe)); },
         "Error creating offense goal. Taskforce is not valid."},
        {[&] { new Offense(&faction, KVAIGoal::GoalRef(), KVAIGoal::TaskForceRef(), Command::kMove, RV3Vector(1, 1)); },
         "Error creating offense goal. Taskforce is not valid."},
        {[&] { new Offense(&faction, KVAIGoal::GoalRef(), KVCmdObject::Ref(), Command::kAttack, RefOf(foe)); },
         "Error creating offense goal. Force base must be defined if no task force is given."},
        // The target is checked before the force base.
        {[&] { new Offense(&faction, KVAIGoal::GoalRef(), KVCmdObject::Ref(), Command::kAttack, KVCmdObject::Ref()); },
         "Error creating offense goal. Target object is not valid."},
    };
    for (const Case& c : cases) EXPECT_EQ(RaisedOFT(c.make), c.message);
    // A target outside every path region raises once the goal has joined its faction.
    TickBrigade& adrift = Brigade(soldiers, {30.3f, 30.3f}, 2);
    // Without a region the constructor gets past its argument checks and fails later, after
    // registering. This is the case in which it has to take itself off the faction's list again.
    adrift.region = nullptr;
    EXPECT_NE(RaisedOFT([&] { new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), Command::kAttack, RefOf(adrift)); })
                  .find("region cannot be NULL"),
              std::string::npos);
    EXPECT_EQ(faction.GetGoals().Size(), goals) << "a goal that fails leaves nothing registered";
    // The count alone could match while an entry stood empty, so the list is walked as well.
    for (auto it = faction.GetGoals().Begin(); it.IsValid(); ++it) EXPECT_NE(it.Get(), nullptr);
}

// Follows the states in order: watch, regions, watch again, plan afresh, mark points, scan route.
// Apart from the region growth, which may take several updates, each move here takes one Update.
TEST_F(OffenseTest, AGoalWithATaskForceGrowsItsRegionsThenPlansAfterAThirdOfADay) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {40.3f, 20.3f}, 2);
    Against({&men}, foe, Command::kAttack);
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Offense::kRegions) << "the task force stands far from (0, 0)";
    EXPECT_FLOAT_EQ(goal->GetLandRegionPos().x, men.GetPosition().x);
    // The number of updates the growth needs is not fixed, so the test runs until the state
    // changes and then checks where it went.
    UpdateWhile(Offense::kRegions);
    EXPECT_EQ(goal->GetState(), Offense::kWatch);
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Offense::kWatch) << "not yet 0.3 days since day 0";
    // 0.31 is just past the 0.3 days that have to go by since day 0. The update before it, at day
    // 0, left the goal watching.
    Day(0.31f);
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Offense::kPlanAfresh) << "no active plan";
    // The round stores the day on which it began.
    EXPECT_FLOAT_EQ(goal->GetLastPlanDay(), 0.31f);
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Offense::kMarkPOIs);
    EXPECT_TRUE(force->GetFront(0).IsValid()) << "the plan round leads the task force";
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Offense::kScanRoute);
}

// With reinforcement forbidden, the request state has no way to get a force. Ending takes two
// updates: the first moves the state to kFinished, and the second acts on that state and sets the
// finished flag.
TEST_F(OffenseTest, AGoalFromABaseThatMayNotAskForForcesEnds) {
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    kvsynth::City& base = *session.cities[1];
    auto* fromBase = new Offense(&faction, KVAIGoal::GoalRef(), RefOf(base), Command::kAttack, RefOf(foe));
    fromBase->SetDontReinforce(true);
    fromBase->Update(0.0f);
    EXPECT_EQ(fromBase->GetState(), Offense::kFinished);
    // The state already reads kFinished here while the flag is still false, so callers that ask
    // IsFinished see the end one update later.
    EXPECT_FALSE(fromBase->IsFinished());
    fromBase->Update(0.0f);
    EXPECT_TRUE(fromBase->IsFinished());
}

// A goal from a base asks the base first for the force its target needs (support worth 5 against
// a brigade), at most its brigade limit of it, and ends when nothing can be found anywhere.
TEST_F(OffenseTest, AGoalFromABaseTakesItsForceFromTheBase) {
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    kvsynth::City& base = *session.cities[1];
    ASSERT_EQ(base.GetFactionIndex(), 1);
    // The need is 5. One brigade of 10 covers it, so the second stays home; three of 1 give 3, and
    // all of them go even though that falls short; six of 1 would call for five, but the limit of
    // 4 stops it.
    struct Row {
        const char* what;
        int inside;         // the base's brigades
        uint32_t strength;  // of each
        std::size_t taken;
        int32_t state;
    } rows[] = {
        {"an empty base", 0, 10, 0, Offense::kFinished},
        {"a base of one brigade of 10", 1, 10, 1, Offense::kWatch},
        {"a base of two of 10: the first is enough", 2, 10, 1, Offense::kWatch},
        {"a base of three of 1: all it has", 3, 1, 3, Offense::kWatch},
        {"a base of six of 1: four at most", 6, 1, 4, Offense::kWatch},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<TickBrigade*> held;
        for (int i = 0; i < row.inside; ++i) {
            TickBrigade& brigade = Brigade(SupportOFT(row.strength), base.GetPosition(), 1, row.strength);
            // Containment is written on both ends, in the place's list and in the brigade's own
            // reference, and it is undone on both ends after the row.
            base.AddContained(RefOf(brigade));
            brigade.SetContainerRef(RefOf(base));
            held.push_back(&brigade);
        }
        auto* fromBase = new Offense(&faction, KVAIGoal::GoalRef(), RefOf(base), Command::kAttack, RefOf(foe));
        // A single update both asks the base and settles the next state: the watch if something
        // was found, the end if nothing was.
        fromBase->Update(0.0f);
        EXPECT_EQ(fromBase->GetState(), row.state);
        std::size_t taken = 0;
        // The brigades taken arrive in task forces of their own, listed as reinforcements. They
        // are counted there and not in the goal's own force.
        for (const KVAIGoal::TaskForceRef& reinforcement : fromBase->GetReinforcements()) {
            ASSERT_TRUE(reinforcement.IsValid());
            for (const auto& member : reinforcement->GetBrigades(KVFactionTaskForce::kLand)) {
                ++taken;
                // Brigades are matched by id, so a brigade of the same strength from elsewhere
                // would not pass for one of the base's.
                EXPECT_TRUE(std::any_of(held.begin(), held.end(), [&](TickBrigade* b) { return b->GetID() == member->GetID(); }))
                    << "a brigade from outside the base";
            }
        }
        EXPECT_EQ(taken, row.taken);
        // The goal goes first, so it is no longer there to refer to the task forces when these are
        // cleared.
        Drop(fromBase);
        faction.GetTaskForces().Clear();  // the reinforcements left free would serve the next row
        for (TickBrigade* brigade : held) {
            base.RemoveContained(brigade->GetID());
            brigade->SetContainerRef(KVCmdObject::Ref());
            brigade->SetOwnFaction(2);  // out of the next rows
        }
    }
}

TEST_F(OffenseTest, ATaskForceAnotherGoalTookIsDroppedAndCancelLeavesTheFinishedFlag) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    Against({&men}, foe, Command::kAttack);
    // Starts in a state other than the watch, to show that the loss of the force is noticed in the
    // middle of planning and sends the goal back.
    goal->SetState(Offense::kScanRoute);
    auto* other = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    // A force points at the goal that runs it. Changing that pointer is all it takes to take the
    // force over, and the old goal finds out on its next update.
    force->SetGoal(other->GetSelf());
    goal->Update(0.0f);
    EXPECT_FALSE(goal->GetTaskForce(0).IsValid());
    // Sent to the watch, which ends a goal left with no forces and none on the way.
    EXPECT_EQ(goal->GetState(), Offense::kFinished);
    EXPECT_EQ(force->GetGoal().Get(), other) << "the other goal keeps it";

    // A child of the goal running the task force is no taker.
    auto* kept = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), Command::kAttack, RefOf(foe));
    auto* child = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalCombat, kept->GetSelf());
    // The force now names a goal other than `kept`, just as in the first half. The difference is
    // that this one has `kept` as its parent, so the force still counts as its own.
    kept->GetTaskForce(0)->SetGoal(child->GetSelf());
    kept->SetState(Offense::kScanRoute);
    kept->Update(0.0f);
    EXPECT_TRUE(kept->GetTaskForce(0).IsValid());

    // Cancel changes the task status and leaves the finished flag alone. A second call has no
    // further effect.
    kept->Cancel();
    EXPECT_EQ(kept->GetTaskStatus(), Offense::kCanceled);
    EXPECT_FALSE(kept->IsFinished());
    kept->Cancel();
    EXPECT_EQ(kept->GetTaskStatus(), Offense::kCanceled);
    // The watch is where a cancelled goal is brought to its end, so the state is set back to it
    // before the update.
    kept->SetState(Offense::kWatch);
    kept->Update(0.0f);
    EXPECT_EQ(kept->GetState(), Offense::kFinished) << "canceled, with no force base to go home to";
}

// The test divides the brigades at the target by those in the force and asks for more than 0.75.
// Three of four give exactly 0.75 and fail.
TEST_F(OffenseTest, ThreeOfFourBrigadesAtTheTargetAreNotAtTarget) {
    kvsynth::City& city = *session.cities[2];
    std::vector<TickBrigade*> members;
    for (int i = 0; i < 4; ++i) members.push_back(&Brigade(soldiers, {10.3f, 22.3f}));
    Against(members, city, Command::kCapture);
    for (int i = 0; i < 3; ++i) city.AddContained(RefOf(*members[static_cast<std::size_t>(i)]));
    goal->UpdateAtTarget();
    EXPECT_FALSE(goal->IsAtTarget()) << "0.75 is not above 0.75";
    // Removing the brigade left outside changes the share from 3/4 to 3/3 without moving anyone.
    force->RemoveBrigade(members[3]->GetID());
    goal->UpdateAtTarget();
    EXPECT_TRUE(goal->IsAtTarget()) << "three of three";
    // With the force emptied there is nothing to divide by. The answer has to be false, or a goal
    // that lost its men would look as if it had arrived.
    for (int i = 0; i < 3; ++i) force->RemoveBrigade(members[static_cast<std::size_t>(i)]->GetID());
    goal->UpdateAtTarget();
    EXPECT_FALSE(goal->IsAtTarget()) << "no brigade: not at the target";
}

TEST_F(OffenseTest, TheDoneTestByCommand) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    kvsynth::City& city = *session.cities[2];  // faction 2's
    kvsynth::Fort& fort = *session.forts[3];   // faction 2's
    // The rows share foe, city and fort, and what `arrange` sets stays set for the rows after it.
    // A row therefore has to set the value it depends on itself.
    struct Case {
        const char*  name;
        KVCmdObject* target;
        int32_t      command;
        std::function<void()> arrange;
        bool         done;
    };
    // A brigade counts as done once it is inside a place, for attack and move alike. A siege ends
    // at 0 hit points, and construction ends at a full 1, so walls at 0.9 are not enough. The
    // destruct row stands at stage 0 and still reads as not done.
    const Case cases[] = {
        {"move to a free brigade", &foe, Command::kMove, [] {}, false},
        {"attack a free brigade", &foe, Command::kAttack, [] {}, false},
        {"attack a brigade inside a city", &foe, Command::kAttack, [&] { city.AddContained(RefOf(foe)); }, true},
        {"move to a contained brigade", &foe, Command::kMove, [&] { city.AddContained(RefOf(foe)); }, true},
        {"siege a city with hit points", &city, Command::kSiege, [&] { city.SetHitPoints(5.0f); }, false},
        {"siege a city at 0", &city, Command::kSiege, [&] { city.SetHitPoints(0.0f); }, true},
        {"construct a fort at 0.5", &fort, Command::kConstruct, [&] { fort.SetConstructionStage(0.5f); }, false},
        {"construct a fort at 1", &fort, Command::kConstruct, [&] { fort.SetConstructionStage(1.0f); }, true},
        {"construct walls at 0.9", &city, Command::kConstruct, [&] { city.SetWalls(0.9f); }, false},
        {"construct walls at 1", &city, Command::kConstruct, [&] { city.SetWalls(1.0f); }, true},
        {"destruct never", &fort, Command::kDestruct, [&] { fort.SetConstructionStage(0.0f); }, false},
    };
    for (const Case& c : cases) {
        // Two rows leave foe inside the city. It has to be free again before the next row is
        // arranged.
        if (foe.GetContainer().IsValid()) city.RemoveContained(foe.GetID());
        c.arrange();
        auto* g = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), c.command, RefOf(*c.target));
        EXPECT_EQ(g->IsTargetDone(), c.done) << c.name;
        Drop(g);
    }

    // Entering: done once the whole force is inside, or when a mine has no room left for it.
    KVEntityMineType mineType(nullptr, nullptr);
    OffenseMineOFT& mine = session.AddPlace(new OffenseMineOFT(&session.app, &mineType, {22.3f, 20.3f}), 1);
    mine.SetConstructionStage(2.0f);
    // A mine needs a region before it can be a target: the goal's constructor raises for a target
    // outside every region.
    mine.StandIn(session.RegionUnder(mine.at));
    kvsynth::Fort& ownFort = *session.forts[1];
    TickBrigade& miners = Brigade(soldiers, {22.3f, 20.3f});
    // 40 men fill the mine's room for 40, so once the miners are in there is no place left for the
    // goal's force.
    miners.SetUnitCount(40);
    // The place is reached through the brigade's reference, so the place's list has to be changed
    // before that reference is cleared.
    const auto leave = [&](TickBrigade& brigade) {
        if (brigade.GetContainer().IsValid()) brigade.GetContainer()->RemoveContained(brigade.GetID());
        brigade.SetContainerRef(KVCmdObject::Ref());
    };
    const auto enter = [&](TickBrigade& brigade, KVCmdObject& place) {
        place.AddContained(RefOf(brigade));
        brigade.SetContainerRef(RefOf(place));
    };
    // `full` puts in miners who do not belong to the goal's force. The full mine is therefore done
    // because nobody else fits, not because the force has arrived.
    struct EnterCase {
        const char*  name;
        KVCmdObject* target;
        bool         forceInside;
        bool         full;
        bool         done;
    } enterCases[] = {
        {"a mine with room, the force outside", &mine, false, false, false},
        {"a mine with room, the force inside", &mine, true, false, true},
        {"a full mine, the force outside", &mine, false, true, true},
        {"a fort, the force outside", &ownFort, false, false, false},
        {"a fort, the force inside", &ownFort, true, false, true},
    };
    for (const EnterCase& c : enterCases) {
        // Both brigades serve every row, so they leave whatever place the last row put them in
        // before the new one is set up.
        leave(men);
        leave(miners);
        if (c.forceInside) enter(men, *c.target);
        if (c.full) enter(miners, *c.target);
        auto* g = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), Command::kEnter, RefOf(*c.target));
        EXPECT_EQ(g->IsTargetDone(), c.done) << "enter " << c.name;
        Drop(g);
    }
    leave(men);
    leave(miners);

    auto* orphan = new Offense(&faction, faction.GetGoals().Empty() ? KVAIGoal::GoalRef() : KVAIGoal::GoalRef(),
                               Force({&men}), Command::kMove, RV3Vector(20.0f, 25.0f));
    EXPECT_FALSE(orphan->IsTargetDone()) << "an open point";
    auto* sea = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), Command::kMove, RV3Vector(40.0f, 25.0f));
    EXPECT_TRUE(sea->IsTargetDone()) << "a point no land mover can stand on";
    // This goal read as not done just above and has no parent. Setting the flag is the one change,
    // and it turns the answer round.
    orphan->SetReinforcement(true);
    EXPECT_TRUE(orphan->IsTargetDone()) << "a reinforcement whose parent is gone";
    // The constructor accepts a siege of a brigade. The mismatch comes out in the done test, which
    // raises instead of answering false.
    auto* wrong = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), Command::kSiege, RefOf(foe));
    EXPECT_EQ(RaisedOFT([&] { wrong->IsTargetDone(); }), "Target of siege goal is not valid.");
}

// Points belonging to the own faction are neutral, and a routing brigade can be taken. An enemy
// place is takeable or defended depending on how far it is built.
TEST_F(OffenseTest, MarkedPointsTakeTheirKindFromWhatTheyHold) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    TickBrigade& routed = Brigade(soldiers, {32.3f, 20.3f}, 2);
    routed.SetCaptiveState(Captive::Routing);
    Against({&men}, foe, Command::kAttack);
    kvsynth::Fort& fort = *session.forts[3];
    kvsynth::City& city = *session.cities[2];
    kvsynth::City& own = *session.cities[1];
    // The points have to be known to the goal before it marks them; MarkPOIs works on what is
    // already there.
    const KVAIGoal::POIRef fortPoint = Point(fort, *goal), cityPoint = Point(city, *goal), ownPoint = Point(own, *goal);
    const KVAIGoal::POIRef foePoint = goal->GetTarget(), routedPoint = Point(routed, *goal);
    struct Case {
        float fortStage, walls;
        int32_t fortKind, cityKind;
    };
    // The two limits differ. A fort at 0.5 can still be taken and is defended at 1, while a city
    // is defended from walls of 0.5 on, with 0.49 just below that.
    for (const Case c : {Case{0.5f, 0.49f, Data::kTakeable, Data::kTakeable}, Case{1.0f, 0.5f, Data::kDefendedPlace,
                                                                                  Data::kDefendedPlace},
                         Case{0.0f, 1.0f, Data::kTakeable, Data::kDefendedPlace}}) {
        fort.SetConstructionStage(c.fortStage);
        city.SetWalls(c.walls);
        // Marking attaches data to the points and refuses to do it twice, as the last line of the
        // test shows. Data from the row before therefore has to go first.
        goal->ClearOffenseData();
        // A planning step answers 1 when it is complete. ScanRoute uses the same answer and gives
        // 0 while it still waits.
        ASSERT_EQ(goal->MarkPOIs(), 1);
        EXPECT_EQ(Offense::OffenseData(fortPoint, false)->kind, c.fortKind) << c.fortStage;
        EXPECT_EQ(Offense::OffenseData(cityPoint, false)->kind, c.cityKind) << c.walls;
        EXPECT_EQ(Offense::OffenseData(ownPoint, false)->kind, Data::kNeutral);
        EXPECT_EQ(Offense::OffenseData(routedPoint, false)->kind, Data::kTakeable);
        EXPECT_EQ(Offense::OffenseData(foePoint, false), nullptr) << "the target is not marked";
        // The distance starts at a far value and is brought down later by the route scan.
        EXPECT_EQ(Offense::OffenseData(fortPoint, false)->minDistSq, Offense::kFarSquared);
    }
    EXPECT_EQ(RaisedOFT([&] { goal->MarkPOIs(); }), "Can't set POI user data. Data of same type already exists.");
}

// The strength ratio decides, and the limit itself still allows a fight: 100 / 400 is 0.25 and
// fights, 100 / 401 is just under 0.25 and withdraws.
TEST_F(OffenseTest, EnemiesUpTo400StillAllowAFightAndBeyondItTheGoalWithdraws) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    TickBrigade& near = Brigade(soldiers, {21.3f, 20.3f}, 2, 400);
    Against({&men}, foe, Command::kAttack);
    // An enemy brigade enters the count through its point of interest. The target is no part of
    // it: with `near` pointed out, the list holds one enemy.
    Point(near, *goal);
    goal->Assess();
    EXPECT_FLOAT_EQ(goal->GetEnemyThreat(), 400.0f);
    EXPECT_EQ(goal->GetMode(), Offense::kFight) << "100 / 400 is 0.25";
    ASSERT_TRUE(goal->GetCombatGoal().IsValid());
    EXPECT_EQ(goal->GetEnemies().size(), 1u);
    near.SetUnitCount(401);
    goal->Assess();
    EXPECT_EQ(goal->GetMode(), Offense::kWithdraw);
    // With its one enemy routing, the goal falls back to advancing on the target instead of
    // staying in retreat.
    near.SetCaptiveState(Captive::Routing);
    goal->Assess();
    EXPECT_TRUE(goal->GetEnemies().empty()) << "a routing brigade is no enemy";
    EXPECT_EQ(goal->GetMode(), Offense::kAdvance);
}

TEST_F(OffenseTest, DestroyingTheGoalCancelsItsLiveCombatGoal) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    TickBrigade& near = Brigade(soldiers, {21.3f, 20.3f}, 2);
    Against({&men}, foe, Command::kAttack);
    Point(near, *goal);
    goal->Assess();
    // The reference is copied out before the drop, because `goal` may not be read afterwards.
    const KVAIGoal::GoalRef combat = goal->GetCombatGoal();
    ASSERT_TRUE(combat.IsValid());
    Drop(goal);
    // The combat goal is registered with the faction in its own right and outlives its parent.
    // That is why the parent has to finish it on the way out.
    ASSERT_TRUE(combat.IsValid() && combat.Get());
    EXPECT_TRUE(combat->IsFinished()) << "it would otherwise raise on its next update";
}

// A script may move a goal's base more than once; the goal must hold the last one only, and
// a base that is then destroyed must read as none rather than as a dangling object.
TEST_F(OffenseTest, TheLastForceBaseHoldsAndADestroyedBaseReadsEmpty) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    // Brigades stand in as bases here because one of them can be destroyed by erasing it from the
    // game's list.
    TickBrigade& first = Brigade(soldiers, {18.3f, 20.3f});
    TickBrigade& second = Brigade(soldiers, {16.3f, 20.3f});
    Against({&men}, foe, Command::kAttack);
    goal->SetForceBase(RefOf(first));
    goal->SetForceBase(RefOf(second));
    // Goal and point are checked separately: the base reference and the point of interest are two
    // records of the same thing and have to move together.
    ASSERT_EQ(goal->GetForceBase().Get(), &second);
    ASSERT_TRUE(goal->GetForceBasePOI().IsValid());
    EXPECT_EQ(goal->GetForceBasePOI()->object.Get(), &second);

    // From here on `second` names a destroyed object and may not be used; what follows asks the
    // goal alone.
    session.game.GetBrigades().Erase(second.Self());
    EXPECT_EQ(goal->GetForceBase().Get(), nullptr);
    // Either result is accepted, a point that has gone or one that remains with an empty object.
    EXPECT_FALSE(goal->GetForceBasePOI().IsValid() && goal->GetForceBasePOI()->object.Get())
        << "the base's point of interest must not name the destroyed brigade";
    goal->Update(0.0f);  // the goal goes on without its base
}

TEST_F(OffenseTest, TheForceRequirementByTarget) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2, 7);
    kvsynth::City& city = *session.cities[2];
    kvsynth::Fort& fort = *session.forts[3];
    std::array<float, 10> threat{};
    // With the same value in every entry, the expected figures do not depend on which entry a
    // brigade's kind reads.
    threat.fill(2.0f);
    session.game.SetBrigadeThreatTable(threat);  // u = 2
    city.SetHitPoints(0.0f);
    struct Case {
        const char*  name;
        KVCmdObject* target;
        int32_t      command;
        int32_t      role;
        float        minimum, wanted;
    };
    // Building work prefers far more than its minimum, 120 against 20 and 40 against 10. Siege and
    // attack give the same figure for both, so there required and preferred coincide.
    const Case cases[] = {
        {"construct a city", &city, Command::kConstruct, KVAIForceDesc::kBuilder, 20.0f, 120.0f},
        {"destruct a fort", &fort, Command::kDestruct, KVAIForceDesc::kBuilder, 10.0f, 40.0f},
        {"siege a city", &city, Command::kSiege, KVAIForceDesc::kSieger, 10.0f, 10.0f},
        {"attack a brigade", &foe, Command::kAttack, KVAIForceDesc::kOffenseSupport, 5.0f, 5.0f},
    };
    for (const Case& c : cases) {
        auto* g = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), c.command, RefOf(*c.target));
        const KVAINeeds needs = g->GetForceRequirement();
        EXPECT_FLOAT_EQ(needs.required.GetRole(c.role), c.minimum) << c.name;
        EXPECT_FLOAT_EQ(needs.preferred.GetRole(c.role), c.wanted) << c.name;
        // The total equals the one role's share, which shows that nothing was asked of the other
        // roles.
        EXPECT_FLOAT_EQ(needs.required.GetTotal(), c.minimum) << c.name << ": no other role";
        Drop(g);
    }
}

TEST_F(OffenseTest, TheDebugTextSaysDoneOnlyForACompletedTask) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    kvsynth::City& city = *session.cities[2];
    Against({&men}, city, Command::kSiege);
    // The goal has not been updated, so the head shows starting values: parent 0 for none, mode 0
    // and not at the target. It is the same for all three checks, and just the letter after it
    // changes.
    const std::string head = std::to_string(goal->GetId()) + " - Offense (Parent: 0)\n\nTarget: " +
                             std::to_string(city.GetID()) + " - city\nCmd: " + Command::GetCommandName(Command::kSiege) +
                             "\nMode: 0, AtTarget: N, Completed: ";
    EXPECT_EQ(goal->GetDebugText(), head + "A\nEnemies: \n");
    // A cancelled task still prints A, like an active one; D appears for kCompleted alone.
    goal->SetTaskStatus(Offense::kCanceled);
    EXPECT_EQ(goal->GetDebugText(), head + "A\nEnemies: \n");
    goal->SetTaskStatus(Offense::kCompleted);
    EXPECT_EQ(goal->GetDebugText(), head + "D\nEnemies: \n");
}

TEST_F(OffenseTest, TheSavedFormHoldsTheFlagsAndTheCombatGoalAndRefusesABaseWithoutObject) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    TickBrigade& near = Brigade(soldiers, {21.3f, 20.3f}, 2);
    Against({&men}, foe, Command::kCapture);
    goal->SetForceBase(RefOf(*session.cities[1]));
    // One flag is set and the other left false, so the element shows both sides: a true flag is
    // written, and a missing one has to be read as false.
    goal->SetDontInterrupt(true);
    goal->SetTaskStatus(Offense::kCanceled);
    Point(near, *goal);
    // Assessing with an enemy close by starts the combat goal, which is then saved inside this
    // goal's element.
    goal->Assess();
    ASSERT_TRUE(goal->GetCombatGoal().IsValid());

    RV3XMLTree element(L"aigoal");
    // The common part is written before the goal's own fields, and both go into the same element.
    // Loading follows the same order, since the fields refer by id to points that LoadBase has
    // restored.
    goal->SaveBase(element);
    goal->SaveFields(element);
    EXPECT_EQ(element.FindChild(L"dontreinforce", false), nullptr) << "a false flag is not written";
    EXPECT_NE(element.FindChild(L"combatgoal", false), nullptr);

    // Saved ids for regions and objects are resolved against the running session, so the loaded
    // goal finds the same objects. The text callback drops what it is given.
    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); }, [](const std::string&) {}};
    // Read into another faction: a faction numbers its points of interest, and the saved ids
    // are still held by the goal that wrote them.
    kvworldtest::TestFaction other{&type};
    other.SetIndex(1);
    other.SetPlanManager(&plans);
    other.SetAISession(&session.game.GetAISession());
    const KVAIGoal::TaskForceRef otherForce = other.MakeTaskForce(L"", 0.0f, 0.0f);
    // The saved goal names its task force by id. The new faction's empty force takes that id so
    // that loading can find it.
    otherForce->SetId(force->GetId());
    auto* loaded = new Offense(&other, KVAIGoal::GoalRef());
    loaded->LoadBase(element, lookups);
    // False leaves out the link to the faction's defense manager, which this faction does not
    // have. Further down, the same element is loaded with true and raises for that reason.
    loaded->LoadFields(element, lookups, false);
    EXPECT_EQ(loaded->GetTaskForce(0).Get(), otherForce.Get());
    EXPECT_EQ(otherForce->GetGoal().Get(), loaded->GetCombatGoal().Get()) << "the fight runs it again";
    EXPECT_EQ(loaded->GetState(), Offense::kWatch);
    EXPECT_EQ(loaded->GetCommand(), Command::kCapture);
    EXPECT_EQ(loaded->GetTarget()->object.Get(), &foe);
    EXPECT_EQ(loaded->GetForceBase().Get(), session.cities[1]);
    EXPECT_TRUE(loaded->GetDontInterrupt());
    EXPECT_EQ(loaded->GetTaskStatus(), Offense::kCanceled);
    ASSERT_TRUE(loaded->GetCombatGoal().IsValid());
    // The nested goal has to point back at the loaded goal and not at the one that was saved.
    EXPECT_EQ(loaded->GetCombatGoal()->parentGoal.Get(), loaded);
    EXPECT_EQ(loaded->GetCombatGoal()->GetGoalType(), KVAIGoal::kGoalCombat);
    {
        // Read back, the goal writes the same element again.
        RV3XMLTree again(L"aigoal");
        loaded->SaveBase(again);
        loaded->SaveFields(again);
        // Comparing the whole text also covers fields that have no expectation of their own above.
        EXPECT_EQ(savedtext::Text(again), savedtext::Text(element));
    }

    // Linking asks for the faction's defense manager.
    kvworldtest::TestFaction third{&type};
    third.SetIndex(1);
    third.SetPlanManager(&plans);
    third.SetAISession(&session.game.GetAISession());
    auto* linked = new Offense(&third, KVAIGoal::GoalRef());
    linked->LoadBase(element, lookups);
    EXPECT_EQ(RaisedOFT([&] { linked->LoadFields(element, lookups, true); }),
              "Faction does not have defense manager goal.");

    // A force base naming a point without an object.
    const KVAIGoal::POIRef bare = loaded->AddPositionPOI({20.0f, 25.0f}, session.RegionUnder({20.0f, 25.0f}), false);
    RV3XMLTree broken(L"aigoal");
    loaded->SaveBase(broken);
    uint32_t id = bare->id;
    // The force base is written by hand in place of SaveFields, because a goal's own base has an
    // object. LoadFields then finds the point by its id, sees no object and raises.
    MakeBoundSerializer(&id).WriteElementNotify(L"forcebase", broken);
    kvworldtest::TestFaction fourth{&type};
    fourth.SetIndex(1);
    fourth.SetPlanManager(&plans);
    fourth.SetAISession(&session.game.GetAISession());
    auto* refused = new Offense(&fourth, KVAIGoal::GoalRef());
    refused->LoadBase(broken, lookups);
    EXPECT_EQ(RaisedOFT([&] { refused->LoadFields(broken, lookups, false); }),
              "Error loading offense goal. Force base POI is not an object.");
    // These factions are locals. Their goals and then their task forces are cleared by hand while
    // the other factions, the plans and the session they refer to are still alive.
    for (KVEntityFaction* f : std::initializer_list<KVEntityFaction*>{&other, &third, &fourth}) {
        f->GetGoals().Clear();
        f->GetTaskForces().Clear();
    }
}

namespace kvoffensetest {

// A goal past its first plan round's first step: its task force led by a front.
class OffensePlansTest : public OffenseTest {
protected:
    // Sets the planning state directly and so skips the region growth and the 0.3 day wait. The
    // one update creates the front, from which the plans' steps start.
    Offense& Planning(const std::vector<TickBrigade*>& members, KVCmdObject& target, int32_t command) {
        Against(members, target, command);
        goal->SetState(Offense::kPlanAfresh);
        goal->Update(0.0f);
        EXPECT_TRUE(force->GetFront(0).IsValid());
        return *goal;
    }
    // The target plans once the route searches they wait for have run.
    std::vector<KVAIPlan*> TargetPlans() {
        // Routes are searched over several frames, so the request is repeated with a slice of
        // search in between. If nothing comes in 400 rounds the list is empty, and the caller's
        // check of the plan names fails.
        for (int frame = 0; frame < 400; ++frame) {
            goal->MakeTargetPlans();
            std::vector<KVAIPlan*> made = Queued(*goal);
            if (!made.empty()) return made;
            graph->Think(0.05f);
        }
        return {};
    }
    // Plans are compared as a list of names, so an extra plan or a different order fails as well.
    static std::vector<std::string> Names(const std::vector<KVAIPlan*>& plans) {
        std::vector<std::string> names;
        for (KVAIPlan* plan : plans) names.push_back(plan->GetName());
        return names;
    }
};

}  // namespace kvoffensetest

TEST_F(OffensePlansTest, AMoveOnACityGoesToItsApproachPointNotItsCentre) {
    TickBrigade& men = Brigade(soldiers, {5.3f, 5.3f});
    // A city whose gate lies 3 south of its centre.
    struct GatedCity : kvsynth::City {
        GatedCity(RV3App* app, const RV3Vector& at) : KVWorldObject(app), City(app, at) {}
        // The approach point is an offset from the centre and not a place on the map. For a city
        // at (20, 20) it gives (20, 17).
        RV3Vector GetApproachPoint(const RV3Vector&, const KVEntityCommand*, bool) const override {
            return RV3Vector(0.0f, -3.0f);
        }
    };
    auto& city = session.AddPlace(new GatedCity(&session.app, RV3Vector(20.0f, 20.0f)), 2);
    // The new city needs its region before a goal can be made against it.
    city.SetPathRegion(session.RegionUnder(city.at));
    Planning({&men}, city, Command::kMove);
    const std::vector<KVAIPlan*> plans = TargetPlans();
    ASSERT_EQ(Names(plans), std::vector<std::string>{"target move"});
    EXPECT_EQ(plans[0]->GetPlanType(), 1);
    const KVAISubPlan& step = Step(*plans[0]);
    EXPECT_FLOAT_EQ(step.target->position.x, city.GetPosition().x);
    EXPECT_FLOAT_EQ(step.target->position.y, city.GetPosition().y - 3.0f);
    // The step goes to a bare position. If it named the city, the offset to the gate would have no
    // effect.
    EXPECT_FALSE(step.target->HasObject());
    EXPECT_EQ(step.command->GetCommandKind(), Command::kMove);
}

// The brigades differ in distance alone: 20 away asks for a move first, 4 away is attacked
// directly.
TEST_F(OffensePlansTest, AnAttackClosesWithAFarBrigadeFirstAndAttacksANearOne) {
    TickBrigade& men = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& far = Brigade(soldiers, {25.3f, 5.3f}, 2);
    Planning({&men}, far, Command::kAttack);
    std::vector<KVAIPlan*> plans = TargetPlans();
    ASSERT_EQ(Names(plans), std::vector<std::string>{"move to enemy"});
    const KVAISubPlan& step = Step(*plans[0]);
    // With a straight route along y = 5.3 the step ends near x = 23.3. The 0.5 allows for a route
    // that does not follow the line exactly.
    EXPECT_NEAR(step.target->position.Distance(far.at), 2.0f, 0.5f) << "2 short of the route's end";
    EXPECT_EQ(step.command->GetCommandKind(), Command::kMove);

    TickBrigade& near = Brigade(soldiers, {9.3f, 5.3f}, 2);
    Planning({&men}, near, Command::kAttack);
    plans = TargetPlans();
    ASSERT_EQ(Names(plans), std::vector<std::string>{"target attack"});
    // The attack uses the goal's own target point, which names the brigade, where the move above
    // made a new position.
    EXPECT_EQ(Step(*plans[0]).target.Get(), goal->GetTarget().Get());
    EXPECT_EQ(Step(*plans[0]).command->GetCommandKind(), Command::kAttack);
}

TEST_F(OffensePlansTest, ACaptureOfABrigadeInsideAPlaceTakesTheBrigadeUnlessThePlaceHasWalls) {
    TickBrigade& men = Brigade(soldiers, {5.3f, 5.3f});
    kvsynth::Fort& fort = *session.forts[3];
    // At stage 0 the fort has no walls to take first, so the brigade inside can be reached.
    fort.SetConstructionStage(0.0f);
    TickBrigade& inside = Brigade(soldiers, {fort.at.x, fort.at.y}, 2);
    fort.AddContained(RefOf(inside));
    Planning({&men}, inside, Command::kCapture);
    std::vector<KVAIPlan*> plans = TargetPlans();
    ASSERT_EQ(Names(plans), std::vector<std::string>{"target capture"});
    EXPECT_EQ(Step(*plans[0]).target.Get(), goal->GetTarget().Get()) << "the brigade itself";

    // Built walls: the fort is besieged, and nothing is sent against the brigade.
    fort.SetConstructionStage(1.0f);
    // The same goal is asked again after the fort has changed, so the choice has to follow the
    // fort's present state and not the first answer.
    goal->MakeTargetPlans();
    for (const std::string& name : Names(Queued(*goal))) EXPECT_NE(name, "target capture");
}

// ScorePlan answers 0 while a route is still being searched, 1 once the plan has its score and 2
// when there is no plan. The score may be read after a 1.
TEST_F(OffensePlansTest, AWithdrawalScoresFiveAStepAndAPlanWaitsForItsRoutes) {
    TickBrigade& men = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& far = Brigade(soldiers, {25.3f, 5.3f}, 2);
    Planning({&men}, far, Command::kAttack);
    const KVAIGoal::POIRef front = force->GetFront(0);
    auto* plan = new KVAIPlan(&Offense::ScorePlan, goal->GetSelf(), "two steps", 2);
    plans.AddPlan(plan, false);
    // Two steps from the same front to two points. At 5 a step they make the expected score of 10.
    for (const RV3Vector& at : {RV3Vector(7.3f, 9.3f), RV3Vector(9.3f, 9.3f)}) {
        const KVAIGoal::POIRef to = goal->AddPositionPOI(at, session.RegionUnder(at), false);
        plan->AddSubPlan(new KVAISubPlan(front, force->GetAgents(0), to,
                                         KVEntityCommand::Create(*session.app.GetEntityManager(), "move", KVTarget(at)),
                                         false, 3.0f));
    }
    goal->SetMode(Offense::kWithdraw);
    // A single direct call shows the waiting answer. The Score helper on the next line carries the
    // same plan on to its result.
    EXPECT_EQ(Offense::ScorePlan(plan), 0) << "the first route is still searched";
    EXPECT_EQ(Score(&Offense::ScorePlan, plan), 1);
    EXPECT_FLOAT_EQ(plan->score, 10.0f);

    goal->SetMode(Offense::kFight);
    EXPECT_EQ(Score(&Offense::ScorePlan, plan), 1);
    EXPECT_FLOAT_EQ(plan->score, 10.0f) << "a side plan in a fight: 5 a step";
    EXPECT_EQ(Offense::ScorePlan(nullptr), 2);
}

// The route runs about 28 along y = 5.3. `early` stands 7 along it and 1 to the side; `late`
// stands 23 along, past the 20 that are looked at.
TEST_F(OffensePlansTest, TheRouteScanLooksOnlyAtItsFirstTwentyUnits) {
    TickBrigade& men = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& far = Brigade(soldiers, {33.3f, 5.3f}, 2);
    TickBrigade& early = Brigade(soldiers, {12.3f, 6.3f}, 2);
    TickBrigade& late = Brigade(soldiers, {28.3f, 6.3f}, 2);
    Planning({&men}, far, Command::kAttack);
    const KVAIGoal::POIRef earlyPoint = Point(early, *goal), latePoint = Point(late, *goal);
    int answer = 0;
    // The answer is assigned inside the condition, so the loop stops at the first one that is not
    // 0, and the search runs on just while the scan is waiting.
    for (int frame = 0; frame < 400 && (answer = goal->ScanRoute()) == 0; ++frame) graph->Think(0.05f);
    ASSERT_EQ(answer, 1);
    const Data* nearData = Offense::OffenseData(earlyPoint, false);
    const Data* lateData = Offense::OffenseData(latePoint, false);
    ASSERT_TRUE(nearData && lateData);
    EXPECT_TRUE(nearData->onRoute);
    // The straight distance is 7; the bounds of 4 and 10 leave room for the steps in which the
    // route is followed.
    EXPECT_GE(nearData->routeDistance, 4.0f);
    EXPECT_LT(nearData->routeDistance, 10.0f);
    EXPECT_FALSE(lateData->onRoute) << "it lies near the route only past 20";
    // On a straight route the scan ends near x = 25.3, about 3 along and 1 across from `late`. The
    // squared distance is then around 10, well below 100.
    EXPECT_LT(lateData->minDistSq, 100.0f) << "the scan came within 10 of it, not within its reach";
}

TEST_F(OffenseTest, LinkingTakesTheManagersRecordOfTheTargetAndTheSiegeOfAPlayersCityJoinsPoolZero) {
    auto* manager = new KVAIGoalDefenseManager(&faction);
    // The faction has to know its manager before any goal links, since linking asks the faction
    // for it.
    faction.SetDefenseManager(manager->GetSelf());
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    kvsynth::City& players = *session.cities[0];  // faction 0, the player's
    kvsynth::City& theirs = *session.cities[2];
    KVAITargetRecord* record = manager->GetTargetData(RefOf(players));
    ASSERT_NE(record, nullptr);
    // The other city's record is fetched now so that it can be watched staying empty while the
    // skipped goals try to link.
    KVAITargetRecord* other = manager->GetTargetData(RefOf(theirs));

    Against({&men}, players, Command::kCapture);
    // Linking changes several places at once: the target's record, the goal's parent, the
    // manager's list of goals and, for a siege or capture of the player's city, the shared pool.
    goal->LinkToDefenseManager();
    EXPECT_EQ(record->assignment, 0);
    EXPECT_EQ(record->assignedGoal.Get(), goal);
    EXPECT_EQ(goal->parentGoal.Get(), manager);
    EXPECT_EQ(manager->GetManagedGoals().count(static_cast<uint32_t>(goal->GetId())), 1u);
    ASSERT_EQ(session.game.GetAISession().Pools().pools[KVAIGoalDefenseManager::kPoolPlayer].goals.size(), 1u);
    EXPECT_EQ(session.game.GetAISession().Pools().pools[KVAIGoalDefenseManager::kPoolPlayer].goals.front().Get(), goal);

    // A record holds one goal. A second goal on the same target is refused, and the message names
    // the goal that already has it.
    auto* second = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), Command::kSiege, RefOf(players));
    EXPECT_EQ(RaisedOFT([&] { second->LinkToDefenseManager(); }),
              FormatString("Error linking offense goal (%d) to faction (%s). Target (%u) already has goal %d.",
                           second->GetId(), faction.GetTypeName().c_str(), players.GetID(), goal->GetId()))
        << "the test faction has no title: its type names it";

    // What is not linked: a goal told not to, a reinforcement, a task no longer active; a goal
    // against another faction's city is linked but joins no pool.
    for (const auto& arrange : std::vector<std::function<void(Offense&)>>{
             [](Offense& g) { g.SetDontLink(true); }, [](Offense& g) { g.SetReinforcement(true); },
             [](Offense& g) { g.SetTaskStatus(Offense::kCanceled); }}) {
        // The same command against the same city as `capture` below, which does link. What keeps
        // these out is therefore the one setting that `arrange` changes.
        auto* skipped = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), Command::kCapture, RefOf(theirs));
        arrange(*skipped);
        skipped->LinkToDefenseManager();
        EXPECT_FALSE(other->assignedGoal.IsValid());
        EXPECT_FALSE(skipped->parentGoal.IsValid());
    }
    auto* capture = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), Command::kCapture, RefOf(theirs));
    capture->LinkToDefenseManager();
    EXPECT_EQ(other->assignedGoal.Get(), capture);
    EXPECT_FALSE(capture->IsInterruptible());
    // The pool still holds the first goal alone, and the other pool has stayed empty as well.
    EXPECT_EQ(session.game.GetAISession().Pools().pools[KVAIGoalDefenseManager::kPoolPlayer].goals.size(), 1u);
    EXPECT_TRUE(session.game.GetAISession().Pools().pools[KVAIGoalDefenseManager::kPoolOthers].goals.empty());
}

// Interrupting takes a siege or a capture, of the player's city, by a goal that is no
// reinforcement and has not been cancelled. Each row after the first two breaks one of these
// conditions.
TEST_F(OffenseTest, WhoMayBeInterruptedAndWhoMayTakeBrigades) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    kvsynth::City& players = *session.cities[0];
    kvsynth::Fort& fort = *session.forts[0];  // the player's too
    struct Case {
        const char*  name;
        KVCmdObject* target;
        int32_t      command;
        bool         reinforcement;
        bool         interruptible;
    };
    for (const Case& c : {Case{"siege of the player's city", &players, Command::kSiege, false, true},
                          Case{"capture of the player's city", &players, Command::kCapture, false, true},
                          Case{"a reinforcement's siege", &players, Command::kSiege, true, false},
                          Case{"an attack on the player's city", &players, Command::kAttack, false, false},
                          Case{"siege of the player's fort", &fort, Command::kSiege, false, false}}) {
        auto* g = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), c.command, RefOf(*c.target));
        g->SetReinforcement(c.reinforcement);
        EXPECT_EQ(g->IsInterruptible(), c.interruptible) << c.name;
        g->Cancel();
        EXPECT_FALSE(g->IsInterruptible()) << c.name << ", canceled";
        Drop(g);
    }

    const auto made = [&](int32_t command, bool dontInterrupt) {
        auto* g = new Offense(&faction, KVAIGoal::GoalRef(), Force({&men}), command, RefOf(players));
        g->SetDontInterrupt(dontInterrupt);
        return g;
    };
    Offense* builder = made(Command::kConstruct, true);
    Offense* attacker = made(Command::kSiege, true);
    Offense* quiet = made(Command::kSiege, false);
    Offense* otherBuilder = made(Command::kDestruct, false);
    auto* defend = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    auto* raid = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalRaid);
    // A taker must be marked as not to be interrupted. It may then take from a raid; taking from a
    // defend goal or another offense also needs a building command, and a goal that is building
    // itself gives nothing up.
    struct Take {
        const char* name;
        Offense*    taker;
        KVAIGoal*   from;
        bool        takes;
    };
    for (const Take& t : {Take{"without dontinterrupt", quiet, raid, false},
                          Take{"from a raid", attacker, raid, true},
                          Take{"from a defend goal", attacker, defend, false},
                          Take{"a builder from a defend goal", builder, defend, true},
                          Take{"from another offense", attacker, quiet, false},
                          Take{"a builder from another offense", builder, quiet, true},
                          Take{"from a builder", builder, otherBuilder, false}})
        EXPECT_EQ(t.taker->CanTakeBrigadesFrom(t.from), t.takes) << t.name;
}

TEST_F(OffenseTest, AGameIsSavedWithItsOffenseGoalsButNotTheEscortsOfReinforcements) {
    // Uses the game's own faction 1 and not the fixture's, because the scenario serializer writes
    // the factions that the session holds.
    KVEntityFaction& own = *session.game.GetFactions().at(1);
    own.SetPlanManager(&plans);
    own.SetAISession(&session.game.GetAISession());
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& escorted = Brigade(soldiers, {22.3f, 20.3f});
    TickBrigade& foe = Brigade(soldiers, {30.3f, 20.3f}, 2);
    const auto forceOf = [&](TickBrigade& b) {
        KVAIGoal::TaskForceRef f = own.MakeTaskForce(L"", 0.0f, 0.0f);
        f->AddBrigade(&b, 0);
        return f;
    };
    auto* attack = new Offense(&own, KVAIGoal::GoalRef(), forceOf(men), Command::kAttack, RefOf(foe));
    // The escort is a registered goal like the attack and a child of it. It would be written too
    // if the reinforcement flag did not keep it out.
    auto* escort = new Offense(&own, attack->GetSelf(), forceOf(escorted), Command::kMove, RV3Vector(20.0f, 25.0f));
    escort->SetReinforcement(true);

    RV3XMLTree document(L"scenario");
    MakeScenarioSerializer(session.game).WriteXML(document);
    std::vector<int32_t> written;
    // The document has children of many kinds. Those that are not trees give null and are passed
    // over, and the goal type then picks the offense goals out of the rest.
    for (const RV3XMLElement* child : document.GetChildren())
        if (const RV3XMLTree* element = child->AsTree(); element && element->GetName() == L"aigoal") {
            std::string type;
            MakeBoundSerializer(&type).ReadAttributeNotify(L"goaltype", *element);
            if (type == "offense") written.push_back(static_cast<int32_t>(element->GetChildren().size()));
        }
    EXPECT_EQ(written.size(), 1u) << "the escort is not saved";
    // This faction was lent the fixture's plan manager, so its goals and forces are cleared before
    // the test ends and while that manager is still there.
    own.GetGoals().Clear();
    own.GetTaskForces().Clear();
}
