// The goal that holds a force base with a land and a water task force: its life cycle, its mode
// decision, what it counts as enemies, its garrison work, its end and its saved form, on the
// synthetic session (faction 1 against faction 2; faction 0 is the player's).
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "../GoalSessionFixture.h"
#include "../../world/core/WorldTestKinds.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIGoalDefend.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAISession.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace kvdefendtest {

using namespace kvgoaltest;
using Defend = KVAIGoalDefend;

// Turns a raised RV3Exception into its message so that a test can compare it with the expected
// text. A call that raises nothing gives an empty string, which no expected message equals, so a
// missing error fails the comparison too. Exceptions of other types pass through to the test
// framework.
std::string RaisedDFT(const std::function<void()>& call) {
    try {
        call();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return {};
}

// A faction type whose factions build triremes: their coastal bases are defended on water too.
struct TriremeTypeDFT : kvworldtest::TestFactionType {
    // The flag sits on the faction type, so a test that wants a water defence needs a second
    // faction of this type; the fixture's own faction leaves it off and its goals defend on land
    // only.
    TriremeTypeDFT() : TestFactionType("carthage") { m_canBuildTriremes = true; }
};

// A city that tells when it last fought by the damage it took, as the game's cities do.
struct EmbattledCityDFT : kvsynth::City {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself,
    // whatever City passes on.
    EmbattledCityDFT(RV3App* app, const RV3Vector& at) : KVWorldObject(app), City(app, at) {}
    // The comparison is strict: damage 0.5 days old counts as a fight within 1 day, damage exactly
    // 1 day old no longer does.
    bool IsInCombat(float within) const override { return within > GetDamageAge(); }
    // The regions around its walls, where engines besieging it stand.
    void Surround(KVPathRegion* region) { m_nearbyRegions = {region}; }
};

// A farm of the synthetic land, whose stores an enemy in reach would eat.
struct FarmDFT : kvsynth::Place<PlainBuilding> {
    FarmDFT(RV3App* app, const RV3Vector& at) : KVWorldObject(app), kvsynth::Place<PlainBuilding>(app, at, 1) {}
    // Adds the farm code to what KVEntityBuilding answers to. It asks KVEntityBuilding directly,
    // so an answer from a class in between would be passed over.
    bool IsKindOf(int code) const override { return code == kTypeFarm || KVEntityBuilding::IsKindOf(code); }
    void StandIn(KVPathRegion* region) { m_region = region; }
};

// Siege engines that batter a city from where they stand.
struct EngineKindDFT : kvgoaltest::Kind {
    // The range of 5 is chosen with the siege test in mind, where the battery stands 4 from the
    // city's centre.
    explicit EngineKindDFT(KVEntityFormationType* line) : Kind(line) {
        m_subclass = Subclass::Catapult;
        SetMissileRange(5.0f);
    }
};

// Shared setup for the defend goal tests. Defending makes the goal, Own gives it brigades and
// Enemy sets faction 2's brigades before it; a test then either calls one step directly, such as
// UpdateModes or ManageGarrison, or drives the state machine through Update. Day sets the clock to
// an absolute day rather than advancing it, so a test can also turn it back.
class DefendTest : public GoalSession {
protected:
    DefendTest() {
        // The pointer leads into the AI session's own table, so these values hold for goals of the
        // seafaring factions too, which are given the same AI session. They are set before a goal
        // exists.
        float* constants = session.game.GetAISession().constants.Constants(KVAIGoal::kGoalDefend);
        constants[Defend::kSearchRange] = 10.0f;
        constants[Defend::kMaxBrigades] = 4.0f;
        constants[Defend::kMaxShips] = 3.0f;
        // The base stands at the south edge of the land, so that an enemy 40 beyond its edge
        // (radius 2) still stands on the map straight north of it.
        base.at = RV3Vector(20.0f, 2.0f);
        // The base was moved by writing its position, which does not touch its path region, so the
        // region under the new spot is looked up and set as well.
        base.SetPathRegion(session.RegionUnder(base.at));
        ships.SetWater(true);
    }
    // Gives a reference to a place or a brigade alike. A brigade hands out its own through Self,
    // other objects fill one in through GetTrackedSelf.
    static KVCmdObject::Ref RefOf(KVCmdObject& object) {
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) return KVCmdObject::Ref(brigade->Self());
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }
    // A goal of faction 1 defending its base and the base itself as target.
    Defend& Defending(bool target = true) {
        // The goal enters the faction's goal list as it is made, and that list holds it from then
        // on. The returned reference is good until the goal is taken off the list, as Drop does.
        auto* goal = new Defend(&faction, KVAIGoal::GoalRef(), RefOf(base));
        if (target) goal->AddTarget(RefOf(base));
        return *goal;
    }
    TickBrigade& Own(Kind& kind, const RV3Vector& at, Defend& goal, uint32_t units = 10) {
        TickBrigade& brigade = Brigade(kind, at, 1, units);
        brigade.SetSupplies(100.0f);
        // The goal sorts brigades by medium itself: a ship added with the same 0 ends up in task
        // force 1, a land brigade in task force 0. The first brigade of a medium also makes the
        // goal create that task force.
        goal.AddBrigade(&brigade, 0);
        return brigade;
    }
    // The point of interest ties the enemy to this one goal. A brigade made without it, or with a
    // point for another goal, does not show up in this goal's GetEnemies.
    TickBrigade& Enemy(Kind& kind, const RV3Vector& at, Defend& goal, uint32_t units = 10) {
        TickBrigade& brigade = Brigade(kind, at, 2, units);
        Point(brigade, goal);
        return brigade;
    }
    // Through the area rebuild to the first mode check, a quarter day on.
    void RunToModeCheck(Defend& goal) {
        // The first update leaves kRun for kRegions, and the area then grows over several updates.
        // The cap of 50 turns an area that never finishes into a failed state check below instead
        // of an endless loop.
        goal.Update(0.0f);
        for (int i = 0; i < 50 && goal.GetState() == Defend::kRegions; ++i) goal.Update(0.0f);
        // Mode checks are due a quarter day apart, so 0.3 is enough when the clock stood at 0. One
        // update then enters kModeCheck and the next one carries the check out.
        Day(0.3f);
        goal.Update(0.0f);
        // A failed ASSERT leaves just this helper, not the test that called it, so the caller goes
        // on and its own checks fail as well.
        ASSERT_EQ(goal.GetState(), Defend::kModeCheck);
        goal.Update(0.0f);
    }
    // Ends a goal by taking it off the faction's list; a goal not on the list is left alone.
    // References to the goal must not be used afterwards, so callers fetch its task force or
    // combat goal first.
    void Drop(KVAIGoal* g) {
        for (auto it = faction.GetGoals().Begin(); it.IsValid(); ++it)
            if (&*it == g) {
                // The return follows at once because the iterator may not be advanced after its
                // element was erased.
                faction.GetGoals().Erase(it);
                return;
            }
    }

    kvsynth::City& base = *session.cities[1];  // faction 1's
    // A land kind that adds nothing to the threat, to tell an enemy that is merely present from
    // one that is strong.
    Kind           harmless{lineType.get(), Threat::None};
    EngineKindDFT  engines{lineType.get()};
    Kind           eaters{lineType.get()};
};

}  // namespace kvdefendtest

using namespace kvdefendtest;

// Walks the state machine one update at a time: kRun, kRegions until the area is complete, kRun
// again, kModeCheck once a quarter day has passed, then kRestart, kPlan and kCollect, because a
// retreat needs a plan to bring the brigade in.
TEST_F(DefendTest, ANewGoalRebuildsItsAreaChecksItsModesAndRestartsToMakeItsRetreatPlan) {
    Defend& goal = Defending();
    EXPECT_EQ(goal.GetGoalType(), 7);
    EXPECT_EQ(goal.GetState(), Defend::kRun);
    EXPECT_EQ(goal.GetMode(0), Defend::kRetreat);
    EXPECT_FALSE(goal.DefendsWater()) << "this faction builds no triremes";
    // The brigade stands 6 from the base's centre, 4 beyond its edge. Being outside is what makes
    // the retreat need a plan; without it the mode check would have no reason to restart.
    TickBrigade& men = Own(soldiers, {20.0f, 8.0f}, goal);
    ASSERT_TRUE(goal.GetTaskForce(0).IsValid());
    EXPECT_EQ(goal.GetTaskForce(0)->GetGoal().Get(), &goal) << "the task force it made runs under it";
    EXPECT_EQ(goal.GetReinforcementTarget().Get(), goal.GetForceBasePOI().Get());

    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Defend::kRegions);
    EXPECT_FALSE(goal.TargetsChanged());
    // The base is the sole target, so the centre of the targets falls on the base and their radius
    // is 0.
    EXPECT_FLOAT_EQ(goal.GetTargetCentre().x, goal.GetForceBasePOI()->position.x);
    EXPECT_FLOAT_EQ(goal.GetTargetRadius(), 0.0f);
    for (int i = 0; i < 50 && goal.GetState() == Defend::kRegions; ++i) goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Defend::kRun);
    // The clock still stands at 0 here, so the update finds no mode check due and stays in kRun.
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Defend::kRun) << "not a quarter day yet";
    Day(0.26f);
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Defend::kModeCheck);
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Defend::kRestart) << "retreating with a brigade outside the base and no plan";
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Defend::kPlan);
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Defend::kCollect);
    ASSERT_TRUE(goal.GetCandidatePlan(0).IsValid()) << "the retreat plan";
    EXPECT_EQ(goal.GetCandidatePlan(0)->GetPlanType(), Defend::kRetreatPlan);
    // CheckPlan answers 1 for a plan that fits its medium's mode and 2 for no plan at all, so the
    // two checks pin different answers.
    EXPECT_EQ(Defend::CheckPlan(goal.GetCandidatePlan(0).Get()), 1) << "it fits a retreating medium";
    EXPECT_EQ(Defend::CheckPlan(nullptr), 2);
    (void)men;
}

TEST_F(DefendTest, TheModesOfLand) {
    // The arrangement is a function so that each case builds its goal and brigades just before it
    // is judged, not while the table is filled.
    struct Case {
        const char*                    name;
        std::function<Defend&()>       arrange;
        int32_t                        mode;
        std::size_t                    enemies;
    };
    // Distances run from the base's edge: its centre is at y 2 and its radius is 2, so an enemy at
    // y stands y - 4 away. At y 44 that is 40, at 24 it is 20 and at 10 it is 6.
    const Case cases[] = {
        {"no targets and no enemies",
         [&]() -> Defend& {
             Defend& g = Defending(false);
             Own(soldiers, {20.0f, 8.0f}, g);
             return g;
         },
         Defend::kRetreat, 0},
        {"a brigade in melee within 0.2 days",
         [&]() -> Defend& {
             // The timer reads 0.1 days, below the 0.2 limit, so the force engages although no
             // enemy is counted.
             Defend& g = Defending();
             Own(soldiers, {20.0f, 8.0f}, g).SetMeleeTimer(0.1f);
             return g;
         },
         Defend::kEngage, 0},
        {"an enemy 40.0 beyond the base's edge is not counted",
         [&]() -> Defend& {
             Defend& g = Defending();
             Own(soldiers, {20.0f, 8.0f}, g);
             Enemy(soldiers, {20.0f, 44.0f}, g);
             return g;
         },
         Defend::kRetreat, 0},
        {"one 39.9 beyond is, but farther than 30 the land force stays home",
         [&]() -> Defend& {
             Defend& g = Defending();
             Own(soldiers, {20.0f, 8.0f}, g);
             // At 43.9 the enemy is 39.9 away: close enough to be counted, beyond the 30 at which
             // the land force would act on it. Hence one enemy and still a retreat.
             Enemy(soldiers, {20.0f, 43.9f}, g);
             return g;
         },
         Defend::kRetreat, 1},
        {"land enemies of no threat within 12",
         [&]() -> Defend& {
             Defend& g = Defending();
             Own(soldiers, {20.0f, 8.0f}, g);
             Enemy(harmless, {20.0f, 14.0f}, g);
             return g;
         },
         Defend::kEngage, 1},
        {"and within 15",
         [&]() -> Defend& {
             Defend& g = Defending();
             Own(soldiers, {20.0f, 8.0f}, g);
             // This one stands 12.5 beyond the edge, past the limit of 12 in the case before but
             // still under 15.
             Enemy(harmless, {20.0f, 16.5f}, g);
             return g;
         },
         Defend::kEngage, 1},
        {"an even enemy 20 away: hold",
         [&]() -> Defend& {
             Defend& g = Defending();
             Own(soldiers, {20.0f, 8.0f}, g);
             Enemy(soldiers, {20.0f, 24.0f}, g);
             return g;
         },
         Defend::kHold, 1},
        {"a close enemy the force matches: engage",
         [&]() -> Defend& {
             Defend& g = Defending();
             Own(soldiers, {20.0f, 8.0f}, g);
             // Five units against ten gives the force two to one, enough to go out and meet the
             // enemy.
             Enemy(soldiers, {20.0f, 10.0f}, g, 5);
             return g;
         },
         Defend::kEngage, 1},
        {"a close enemy the force does not outmatch enough: hold",
         [&]() -> Defend& {
             Defend& g = Defending();
             Own(soldiers, {20.0f, 8.0f}, g);
             // The same place with ten against ten: the odds are even, so the force holds instead
             // of engaging.
             Enemy(soldiers, {20.0f, 10.0f}, g);
             return g;
         },
         Defend::kHold, 1},
        {"an enemy three times as strong: retreat",
         [&]() -> Defend& {
             Defend& g = Defending();
             Own(soldiers, {20.0f, 8.0f}, g);
             // Forty units against ten is four to one, beyond the point where holding is given up.
             Enemy(soldiers, {20.0f, 24.0f}, g, 40);
             return g;
         },
         Defend::kRetreat, 1},
    };
    // The goals and brigades of earlier cases stay in the session, and several old enemies stand
    // within reach. The expected counts of 0 and 1 hold because enemies are counted through the
    // points of each goal alone.
    for (const Case& c : cases) {
        Defend& goal = c.arrange();
        goal.UpdateModes();
        EXPECT_EQ(goal.GetMode(0), c.mode) << c.name;
        EXPECT_EQ(goal.GetEnemies(0).size(), c.enemies) << c.name;
        // An engagement is stamped with the current day, and the clock is never moved in this
        // test, so the stamp is 0.
        if (c.mode == Defend::kEngage) EXPECT_FLOAT_EQ(goal.GetEngageDay(0), 0.0f) << c.name;
    }
}

// The forces stay the same throughout and just the clock moves, so the change of mode can come
// from nothing but the three days. This goal never engages; its count therefore runs from day 0,
// and at day 3.1 it reads 3.1.
TEST_F(DefendTest, HoldTurnsToRetreatThreeDaysAfterTheLastEngagement) {
    Defend& goal = Defending();
    Own(soldiers, {20.0f, 8.0f}, goal);
    Enemy(soldiers, {20.0f, 24.0f}, goal);
    goal.UpdateModes();
    EXPECT_EQ(goal.GetMode(0), Defend::kHold);
    Day(2.9f);
    goal.UpdateModes();
    EXPECT_EQ(goal.GetMode(0), Defend::kHold);
    Day(3.1f);
    goal.UpdateModes();
    EXPECT_EQ(goal.GetMode(0), Defend::kRetreat);
    EXPECT_FLOAT_EQ(goal.GetDaysSinceEngaged(), 3.1f);
}

TEST_F(DefendTest, ShipsCountOnWaterAndOnLandFromAShoreAndWaterRetreatsInWinter) {
    // The type is declared before the faction that points to it, so it is destroyed after it.
    TriremeTypeDFT carthage;
    kvworldtest::TestFaction seafarers{&carthage};
    // A faction built by hand has none of the links the fixture gives its own. It takes index 1,
    // so the base and faction 1's brigades are its own, and it shares the plan manager and the AI
    // session.
    seafarers.SetIndex(1);
    seafarers.SetPlanManager(&plans);
    seafarers.SetAISession(&session.game.GetAISession());
    auto* goal = new Defend(&seafarers, KVAIGoal::GoalRef(), RefOf(base));
    goal->AddTarget(RefOf(base));
    ASSERT_TRUE(goal->DefendsWater()) << "a coastal city of a faction that builds triremes";
    Enemy(ships, {33.0f, 2.5f}, *goal);  // on the shore: land and water
    Enemy(ships, {40.0f, 2.5f}, *goal);  // at sea: water only
    goal->UpdateModes();
    EXPECT_EQ(goal->GetEnemies(0).size(), 1u);
    EXPECT_EQ(goal->GetEnemies(1).size(), 2u);
    // Two ships of ten units each make a threat of 20 on water, while on land just the one at the
    // shore is counted.
    EXPECT_FLOAT_EQ(goal->GetThreat(1), 20.0f);

    // Without water to defend, no ship at sea is counted at all.
    Defend& landOnly = Defending();
    Enemy(ships, {40.0f, 2.5f}, landOnly);
    landOnly.UpdateModes();
    EXPECT_TRUE(landOnly.GetEnemies(0).empty());
    EXPECT_TRUE(landOnly.GetEnemies(1).empty());

    // A fleet of its own with nothing to fight: in harbour while the winter weight lasts.
    auto* fleet = new Defend(&seafarers, KVAIGoal::GoalRef(), RefOf(base));
    fleet->AddTarget(RefOf(base));
    TickBrigade& ship = Brigade(ships, {36.0f, 2.5f}, 1);
    // The 0 passed here does not make it a land brigade; the goal goes by the kind.
    fleet->AddBrigade(&ship, 0);
    ASSERT_TRUE(fleet->GetTaskForce(1).IsValid()) << "a ship joins the water task force";
    // Nothing but the day differs between the two checks: with no enemy in sight the fleet
    // retreats on day 45 and holds on day 180.
    Day(45.0f);
    fleet->UpdateModes();
    EXPECT_EQ(fleet->GetMode(1), Defend::kRetreat);
    Day(180.0f);
    fleet->UpdateModes();
    EXPECT_EQ(fleet->GetMode(1), Defend::kHold);
    // A goal lets go of its task forces when it ends, so the goals are cleared while the forces
    // still exist, and both before the local faction goes out of scope.
    seafarers.GetGoals().Clear();
    seafarers.GetTaskForces().Clear();
}

// A target's ratio after each case's arrangement, in order.
struct TargetRatioCase {
    const char*           name;
    std::function<void()> arrange;
    KVAIGoal::POIRef      target;
    float                 ratio;
};

// Runs the table in order against one goal. What an arrangement changes stays in force for the
// cases after it, so a case may build on the one before, and reordering the table can change
// results. The table's size is deduced from the array.
template <typename Goal, std::size_t N>
void ExpectTargetRatios(Goal& goal, const TargetRatioCase (&cases)[N]) {
    for (const TargetRatioCase& c : cases) {
        c.arrange();
        EXPECT_FLOAT_EQ(goal.GetTargetRatio(c.target), c.ratio) << c.name;
    }
}

TEST_F(DefendTest, TargetRatios) {
    Defend& goal = Defending();
    kvworldtest::TestCommandType capture{KVEntityCommandType::kCapture, "capture"};
    kvworldtest::TestCommandType move{KVEntityCommandType::kMove, "move"};
    TickBrigade& other = Brigade(soldiers, {10.0f, 10.0f}, 1);
    const KVAIGoal::POIRef brigadePoint = Point(other, goal);
    // The base is the first target added, so the front of the list is the base; each later target
    // is picked up with back() right after it was added.
    const KVAIGoal::POIRef city = goal.GetTargets().front();
    auto& embattled = session.AddPlace(new EmbattledCityDFT(&session.app, {12.0f, 30.0f}), 1);
    embattled.SetPathRegion(session.RegionUnder(embattled.at));
    goal.AddTarget(RefOf(embattled));
    const KVAIGoal::POIRef fighting = goal.GetTargets().back();
    // Puts an object under a command whose last progress is on the given day, which is what the
    // capture cases are judged by. It works for the city and the brigade alike.
    const auto order = [&](KVCmdObject& object, kvworldtest::TestCommandType& type, float day) {
        auto* command = new KVEntityCommand(&type);
        command->SetLastProgressDay(day);
        object.SetRunningCommand(command);
    };
    // The clock will stand at day 10. A capture that progressed at 9.7 is 0.3 days old and counts;
    // one from 9.4 is 0.6 days old, past the half day, and the ratio falls back to the 100 of an
    // untroubled target.
    const TargetRatioCase cases[] = {
        {"no target", [] {}, KVAIGoal::POIRef(), 100.0f},
        {"a quiet city", [] {}, city, 100.0f},
        {"a city being captured now", [&] { order(base, capture, 9.7f); }, city, 0.0f},
        {"a capture ordered more than half a day ago", [&] { order(base, capture, 9.4f); }, city, 100.0f},
        {"a city that fought within the day, no siege damage coming", [&] { embattled.SetDamageAge(0.5f); },
         fighting, 1.5f},
        {"and one that fought longer ago", [&] { embattled.SetDamageAge(1.5f); }, fighting, 100.0f},
        {"a brigade of ours being captured", [&] { order(other, capture, 9.8f); }, brigadePoint, 1.5f},
        {"a brigade given another order", [&] { order(other, move, 9.8f); }, brigadePoint, 100.0f},
    };
    // The clock is set after the table is built but before its arrangements run, as those are
    // called inside ExpectTargetRatios.
    Day(10.0f);
    ExpectTargetRatios(goal, cases);
    // The running commands point to the two command types local to this test, so they are taken
    // off while those types still exist.
    base.SetRunningCommand(nullptr);
    other.SetRunningCommand(nullptr);
}

// A city under siege is held in proportion to the days its walls last at the damage coming in
// (three days and less: nothing more to send); a stocked farm with an enemy eating in reach of
// it needs 1.5 to 1.
TEST_F(DefendTest, TargetRatiosOfACityUnderSiegeAndAFarmBeingEaten) {
    Defend& goal = Defending();
    // Works on a copy of the tuning and puts it back as a whole; the change takes effect with
    // SetTuning, not before.
    KVTuning tuning = session.game.GetTuning();
    tuning.catapultSiegeDamage = 0.1f;  // two engines: 1 a day
    session.game.SetTuning(tuning);
    auto& embattled = session.AddPlace(new EmbattledCityDFT(&session.app, {12.0f, 30.0f}), 1);
    embattled.SetPathRegion(session.RegionUnder(embattled.at));
    // Damage half a day old keeps the city in combat for all its cases, so that the siege decides
    // the ratio rather than the quiet city's 100.
    embattled.SetDamageAge(0.5f);
    goal.AddTarget(RefOf(embattled));
    const KVAIGoal::POIRef besieged = goal.GetTargets().back();
    TickBrigade& battery = Brigade(engines, {12.0f, 34.0f}, 2, 2);
    KVPathRegion* siegeLines = session.RegionUnder(battery.GetPosition());
    // Placing the battery on the map is not enough: it also has to be listed in its region, and
    // the region has to be among those near the city's walls, for its damage to be counted against
    // the city.
    siegeLines->AddBrigade(KVPathRegion::ObjectRef(battery.Self()));
    embattled.Surround(siegeLines);

    auto& farm = session.AddPlace(new FarmDFT(&session.app, {30.0f, 20.0f}), 1);
    farm.StandIn(session.RegionUnder(farm.at));
    goal.AddTarget(RefOf(farm));
    const KVAIGoal::POIRef fields = goal.GetTargets().back();
    eaters.SetConsumesSupplies(true);
    // The enemy stands right on the farm, and its kind was just made to consume supplies; both are
    // needed for the farm to count as being eaten.
    Enemy(eaters, {30.0f, 20.0f}, goal);

    // At 1 damage a day the hit points are the days left. The results fit 0.3 for each day past
    // three: (6 - 3) x 0.3 = 0.9 and (11 - 3) x 0.3 = 2.4, where it stops growing, so 20 days give
    // 2.4 as well. For the farm, a store of exactly 5 is already enough.
    const TargetRatioCase cases[] = {
        {"walls for 6 days at 1 a day", [&] { embattled.SetHitPoints(6.0f); }, besieged, 0.9f},
        {"walls for 11 days or more: the most", [&] { embattled.SetHitPoints(20.0f); }, besieged, 2.4f},
        {"walls for 3 days", [&] { embattled.SetHitPoints(3.0f); }, besieged, 0.0f},
        {"a stocked farm, an enemy eating at it", [&] { farm.SetSupplies(5.0f); }, fields, 1.5f},
        {"a farm with less than 5 in store", [&] { farm.SetSupplies(4.9f); }, fields, 100.0f},
    };
    ExpectTargetRatios(goal, cases);
}

TEST_F(DefendTest, AShipRequestTakesTheFleetsOfShipsAloneWithinFiftyOfTheBase) {
    TriremeTypeDFT carthage;
    kvworldtest::TestFaction seafarers{&carthage};
    seafarers.SetIndex(1);
    seafarers.SetPlanManager(&plans);
    seafarers.SetAISession(&session.game.GetAISession());
    auto* goal = new Defend(&seafarers, KVAIGoal::GoalRef(), RefOf(base));
    goal->AddTarget(RefOf(base));
    // These two enemy ships set the size of the request: the goal asks for as many ships as it
    // counts enemies on water.
    Enemy(ships, {40.0f, 2.5f}, *goal);
    Enemy(ships, {40.0f, 6.5f}, *goal);
    goal->UpdateModes();
    ASSERT_EQ(goal->GetEnemies(1).size(), 2u);
    // Makes a task force of this faction with one ship and, if asked, a land brigade 8 to the
    // west. The forces belong to no goal, so they are free to be taken.
    const auto fleet = [&](const RV3Vector& at, bool withSoldiers) {
        KVAIGoal::TaskForceRef force = seafarers.MakeTaskForce(L"", at.x, at.y);
        force->AddBrigade(&Brigade(ships, at, 1), 0);
        if (withSoldiers) force->AddBrigade(&Brigade(soldiers, {at.x - 8.0f, at.y}, 1), 0);
        return force;
    };
    // This fleet is about 19.7 from the base and the mixed one about 25.5, so distance allows both
    // and the soldiers alone rule the second out.
    const KVAIGoal::TaskForceRef near = fleet({38.0f, 10.0f}, false);
    const KVAIGoal::TaskForceRef mixed = fleet({38.0f, 20.0f}, true);
    // Farther than 50 from the base, on the sea to the north.
    const KVAIGoal::TaskForceRef far = fleet({45.5f, 45.5f}, false);
    // The ship's number is noted before the request, because afterwards the ship is looked for in
    // the reinforcement, which need not be the task force it started in.
    const uint32_t nearShip = near->GetBrigades(1).front()->GetID();
    Day(4.0f);
    goal->RequestShips();
    EXPECT_FLOAT_EQ(goal->GetWaterRequestDay(), 4.0f);
    EXPECT_FLOAT_EQ(goal->GetWaterRequestCount(), 2.0f);
    ASSERT_EQ(goal->GetReinforcements().size(), 1u) << "only the near fleet of ships alone";
    const KVAIGoal::TaskForceRef sent = goal->GetReinforcements().front();
    ASSERT_TRUE(sent.IsValid());
    EXPECT_TRUE(sent->ContainsBrigade(nearShip));
    EXPECT_EQ(far->GetBrigades(1).size(), 1u);
    EXPECT_EQ(mixed->GetBrigades(1).size(), 1u);
    seafarers.GetGoals().Clear();
    seafarers.GetTaskForces().Clear();
}

TEST_F(DefendTest, TheLandRequestWaitsThreeDaysUnlessTheThreatGrewByMoreThanForty) {
    Defend& goal = Defending();
    // The area has to be complete first; while the goal is still in kRegions the updates below
    // would go into growing it.
    goal.Update(0.0f);  // the area
    for (int i = 0; i < 50 && goal.GetState() == Defend::kRegions; ++i) goal.Update(0.0f);
    Enemy(soldiers, {20.0f, 24.0f}, goal);
    goal.UpdateModes();
    ASSERT_EQ(goal.GetEnemies(0).size(), 1u);
    // The first request is due three days after day 0, so 3.01 lets it through. It records the day
    // and the threat, ten for ten units, and later requests are measured against both.
    Day(3.01f);
    goal.Update(0.0f);
    EXPECT_FLOAT_EQ(goal.GetLandRequestDay(), 3.01f);
    EXPECT_FLOAT_EQ(goal.GetLandRequestThreat(), 10.0f);
    Day(3.5f);
    goal.Update(0.0f);
    EXPECT_FLOAT_EQ(goal.GetLandRequestDay(), 3.01f) << "too soon, the threat the same";
    // The total rises from 10 to 51. That is 41 more than at the last request, just over the 40
    // that overrides the wait, as day 3.5 is a mere 0.49 days after it.
    Enemy(soldiers, {20.0f, 26.0f}, goal, 41);
    // The modes are updated first so that the new brigade is part of the threat when the update
    // compares it.
    goal.UpdateModes();
    goal.Update(0.0f);
    EXPECT_FLOAT_EQ(goal.GetLandRequestDay(), 3.5f) << "the threat grew by 41";
}

// Four brigades are on offer and two are fit to go. The fighting one and the unarmed one stand
// nearest the base, so a choice by distance alone would take them first; the score of -1000 keeps
// them out.
TEST_F(DefendTest, AWeakGarrisonReceivesTheBestScoredBrigadesEachUnderItsOwnEnterGoal) {
    Defend& goal = Defending();
    // A walled city taken from hostile faction 2 requires 5 natives x (0.5 + 0.4) x 4 = 18
    // garrison units, 20 in fives: two brigades of ten.
    session.game.EditTuning().incomePerCityPopPerDay = 4.0f;
    base.SetWalls(1.0f);
    base.SetCaptorFaction(2);
    base.SetUnrest(100.0f);
    base.SetRebelThreshold(0.0f);
    ASSERT_EQ(base.GetRequiredGarrison(), 20u);
    TickBrigade& near = Own(soldiers, {20.0f, 6.0f}, goal);
    TickBrigade& far = Own(soldiers, {20.0f, 30.0f}, goal);
    TickBrigade& fighting = Own(soldiers, {20.0f, 5.0f}, goal);
    fighting.SetMeleeTimer(0.01f);
    Kind unarmed{lineType.get(), Threat::LightMelee, 0.0f};
    TickBrigade& idle = Own(unarmed, {20.0f, 5.0f}, goal);
    for (TickBrigade* b : {&near, &far, &fighting, &idle}) b->SetNumReinforcements(1);
    EXPECT_FLOAT_EQ(goal.ScoreGarrisonReinforcement(&fighting), -1000.0f) << "in melee";
    EXPECT_FLOAT_EQ(goal.ScoreGarrisonReinforcement(&idle), -1000.0f) << "cannot fight";
    // Near and far are the same kind and size, 4 and 28 from the base's centre, so the distance
    // alone separates their scores.
    EXPECT_GT(goal.ScoreGarrisonReinforcement(&near), goal.ScoreGarrisonReinforcement(&far));

    Day(2.9f);
    goal.ManageGarrison();
    // The one goal in the list is the defend goal itself: on day 2.9 the pass has sent nobody.
    EXPECT_EQ(faction.GetGoals().Size(), 1u) << "the pass keeps its own three-day timer";
    Day(3.0f);
    goal.ManageGarrison();
    EXPECT_FLOAT_EQ(goal.GetGarrisonDay(), 3.0f);
    // The enter goals are gathered in the order of the faction's list. The checks on who went
    // first rest on that order being the order in which they were made.
    std::vector<KVAIGoalOffense*> enters;
    for (KVAIGoal& g : faction.GetGoals())
        if (auto* o = dynamic_cast<KVAIGoalOffense*>(&g)) enters.push_back(o);
    // The first ten units leave the garrison ten short of the 20 required, so a second brigade is
    // sent; after it the need is met.
    ASSERT_EQ(enters.size(), 2u) << "the two that may go, as the garrison is still short";
    for (KVAIGoalOffense* o : enters) {
        EXPECT_EQ(o->GetCommand(), KVEntityCommandType::kEnter);
        EXPECT_EQ(o->GetTarget()->object.Get(), &base);
        EXPECT_TRUE(o->GetDontReinforce());
        EXPECT_TRUE(o->GetDontLink());
        EXPECT_EQ(o->parentGoal.Get(), &goal);
        ASSERT_EQ(o->GetTaskForce(0)->GetBrigades(0).size(), 1u) << "each brigade under its own goal";
    }
    EXPECT_TRUE(enters[0]->GetTaskForce(0)->ContainsBrigade(near.GetID())) << "the best first";
    EXPECT_TRUE(enters[1]->GetTaskForce(0)->ContainsBrigade(far.GetID()));
    // The brigades that were passed over stay in the defend goal's own land task force.
    EXPECT_TRUE(goal.GetTaskForce(0)->ContainsBrigade(fighting.GetID()));
    EXPECT_TRUE(goal.GetTaskForce(0)->ContainsBrigade(idle.GetID()));
}

// Brigades are disbanded one at a time, the most depleted first, and both stopping conditions are
// looked at again after each.
TEST_F(DefendTest, AStarvingCityDisbandsTheMostDepletedUntilFoodLastsFiveDaysOrTheGarrisonIsDownToSize) {
    KVTuning& tuning = session.game.EditTuning();
    tuning.unitSupplyConsumption = 1.0f;
    tuning.citySupplyReduction = 0.0f;
    struct Case {
        const char* name;
        float       garrisonSize;  // the tuning's, the city's garrison size for its five natives
        float       food;
        bool        gone[3];       // full (10 of 10), most depleted (4), depleted (8)
    };
    // The garrison has 22 units eating 1 a day each, so five days take 110. With 100 in store the
    // brigade of 4 goes, and the remaining 18 need 90. With 10 in store food never suffices: 4 go,
    // then 8, and at 10 units the garrison is no longer above its size of 15. With 200 nobody has
    // to go.
    const Case cases[] = {
        {"food for five days once the most depleted is gone", 0.0f, 100.0f, {false, true, false}},
        {"down to the garrison size of 15 first", 15.0f, 10.0f, {false, true, true}},
        {"enough food: nobody goes", 0.0f, 200.0f, {false, false, false}},
    };
    for (const Case& c : cases) {
        tuning.cityGarrisonSize = c.garrisonSize;
        // The clock goes back to 0 before the goal is made and on to 3 afterwards, so that each
        // case's goal has its three-day garrison wait behind it when ManageGarrison is called.
        Day(0.0f);
        Defend& goal = Defending();
        Day(3.0f);
        KVCmdObject::Ref inside = RefOf(base);
        std::vector<TickBrigade*> garrison;
        for (uint32_t units : {10u, 4u, 8u}) {
            TickBrigade& b = Own(soldiers, {20.0f, 2.5f}, goal, units);
            b.SetNumReinforcements(1);
            // Being inside is kept on both sides, the brigade's container and the city's list of
            // contents, so both are set by hand here and both undone at the end of the case.
            b.SetContainerRef(inside);
            base.AddContained(RefOf(b));
            garrison.push_back(&b);
        }
        base.SetSupplies(c.food);  // what the brigades brought in left out
        goal.ManageGarrison();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(!goal.GetTaskForce(0)->ContainsBrigade(garrison[i]->GetID()), c.gone[i]) << c.name << " " << i;
        // The base is shared by the cases. Brigades left inside would add to the next case's 22
        // units and upset its food sums.
        for (TickBrigade* b : garrison) {
            b->SetContainerRef({});
            base.RemoveContained(b->GetID());
        }
    }
}

TEST_F(DefendTest, ALostBaseFinishesTheGoalAndItsEndReleasesItsForcesAndCancelsItsCombatGoals) {
    Defend& goal = Defending();
    // The recent melee makes the mode check engage whatever the odds, which gives the goal the
    // combat goal this test needs.
    Own(soldiers, {20.0f, 8.0f}, goal).SetMeleeTimer(0.1f);
    Enemy(soldiers, {20.0f, 10.0f}, goal);
    RunToModeCheck(goal);
    ASSERT_EQ(goal.GetMode(0), Defend::kEngage);
    const KVAIGoal::GoalRef combat = goal.GetCombatGoal(0);
    ASSERT_TRUE(combat.IsValid() && combat.Get());
    EXPECT_NE(goal.GetDebugText().find("land mode: 1 (combat goal: " + std::to_string(combat->GetId()) + ")"),
              std::string::npos);

    base.SetOwnFaction(2);
    // Ending takes two updates: the first notices that the base has changed hands and enters
    // kFinished, the second marks the goal as finished.
    goal.Update(0.0f);
    EXPECT_EQ(goal.GetState(), Defend::kFinished);
    goal.Update(0.0f);
    EXPECT_TRUE(goal.IsFinished());
    const KVAIGoal::TaskForceRef force = goal.GetTaskForce(0);
    // The goal is gone after this call. The combat goal can still be looked at because it stands
    // in the faction's list in its own right; it is merely told to finish.
    Drop(&goal);
    ASSERT_TRUE(combat.IsValid() && combat.Get());
    EXPECT_TRUE(combat->IsFinished()) << "it would otherwise raise on its next update";
    // The base goes back to faction 1, or the goal made next would find its base lost from the
    // start.
    base.SetOwnFaction(1);
    (void)force;

    // A task force the goal still runs itself is let go with it.
    Defend& holding = Defending();
    // With no enemy and no mode check there is no combat goal, so this task force still runs under
    // the defend goal itself, unlike the one above.
    Own(soldiers, {20.0f, 8.0f}, holding);
    const KVAIGoal::TaskForceRef own = holding.GetTaskForce(0);
    ASSERT_EQ(own->GetGoal().Get(), &holding);
    Drop(&holding);
    ASSERT_TRUE(own.IsValid() && own.Get());
    EXPECT_FALSE(own->GetGoal().IsValid() && own->GetGoal().Get());
}

TEST_F(DefendTest, TheDebugTextNamesTheBaseAndBothMedia) {
    Defend& goal = Defending();
    Own(soldiers, {20.0f, 8.0f}, goal);
    const std::string text = goal.GetDebugText();
    // A search backwards from position 0 can match at the very start alone, so this checks how the
    // text begins.
    EXPECT_EQ(text.rfind(std::to_string(goal.GetId()) + " - Defend\n", 0), 0u);
    EXPECT_NE(text.find("Base: " + std::to_string(base.GetID()) + " - city\n"), std::string::npos);
    // Mode 2 is the retreat a goal starts with, as no mode check has run yet; combat goal 0 means
    // there is none.
    EXPECT_NE(text.find("land threat: 0.00, num enemies: 0\nland mode: 2 (combat goal: 0)\nTaskforce: 1, 10.00\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("water threat: 0.00, num enemies: 0\nwater mode: 2 (combat goal: 0)\n\n"), std::string::npos)
        << "the water lines even without water to defend";
}

// Saves a goal that is in the middle of a fight, then loads the element into separate factions to
// check the good reading, the links to the manager and the refusals. Each reading calls LoadBase
// before LoadFields, in the order in which the parts were written.
TEST_F(DefendTest, TheSavedFormHoldsItsForcesAndTargetsAndLinksToTheManager) {
    Defend& goal = Defending();
    TickBrigade& men = Own(soldiers, {20.0f, 8.0f}, goal);
    men.SetMeleeTimer(0.1f);
    Enemy(soldiers, {20.0f, 10.0f}, goal);
    goal.UpdateModes();
    RunToModeCheck(goal);
    ASSERT_TRUE(goal.GetCombatGoal(0).IsValid());

    RV3XMLTree element(L"aigoal");
    goal.SaveBase(element);
    goal.SaveFields(element);
    EXPECT_NE(element.FindChild(L"defendtarget", false), nullptr);

    // The loader turns saved numbers into objects through these functions. Regions and objects
    // come from the running session, so the loaded goal shares them with the one that was saved;
    // the text handed to the third is dropped.
    KVAISavedLookups lookups{[&](int32_t id) { return session.game.GetRegionById(id); },
                             [&](uint32_t id) { return session.game.FindCmdObject(id); }, [](const std::string&) {}};
    // Each reading goes to a faction of its own: a faction numbers its points of interest, and
    // the saved ids are held by the goal that wrote them. Its fresh numbers start high, and it
    // holds a task force under the saved id.
    std::deque<kvworldtest::TestFaction> readers;
    // Makes the faction for one reading. The readers sit in a deque because adding to its end
    // leaves earlier elements where they are, while goals and managers keep pointing to their
    // faction.
    const auto fresh = [&](bool manager) -> kvworldtest::TestFaction& {
        kvworldtest::TestFaction& reader = readers.emplace_back(&type);
        reader.SetIndex(1);
        reader.SetPlanManager(&plans);
        reader.SetAISession(&session.game.GetAISession());
        reader.SetLastId(5000);
        // A goal's element names its task force by number without containing it, so the reader
        // must already hold one with that number or the load is refused.
        reader.MakeTaskForce(L"", 0.0f, 0.0f)->SetId(goal.GetTaskForce(0)->GetId());
        if (manager) {
            auto* made = new KVAIGoalDefenseManager(&reader);
            reader.SetDefenseManager(made->GetSelf());
        }
        return reader;
    };
    const auto managerOf = [](KVEntityFaction& f) {
        return dynamic_cast<KVAIGoalDefenseManager*>(f.GetDefenseManager().Get());
    };

    kvworldtest::TestFaction& unmanaged = fresh(false);
    auto* unlinked = new Defend(&unmanaged, KVAIGoal::GoalRef());
    unlinked->LoadBase(element, lookups);
    // LoadBase passes without a manager; it is LoadFields, which links the targets to the
    // manager's records, that raises.
    EXPECT_EQ(RaisedDFT([&] { unlinked->LoadFields(element, lookups); }), "Faction does not have defense manager goal.");

    kvworldtest::TestFaction& other = fresh(true);
    KVAIGoalDefenseManager* manager = managerOf(other);
    // The record is fetched before the load to watch the loader fill it in.
    KVAITargetRecord* record = manager->GetTargetData(RefOf(base));
    ASSERT_NE(record, nullptr);
    auto* loaded = new Defend(&other, KVAIGoal::GoalRef());
    loaded->LoadBase(element, lookups);
    loaded->LoadFields(element, lookups);
    EXPECT_EQ(loaded->GetForceBase().Get(), &base);
    ASSERT_TRUE(loaded->GetTaskForce(0).IsValid());
    EXPECT_EQ(loaded->GetTaskForce(0)->GetId(), goal.GetTaskForce(0)->GetId());
    ASSERT_EQ(loaded->GetTargets().size(), 1u);
    // The loaded goal starts in kRun with its targets marked as changed, so its next update grows
    // the area anew.
    EXPECT_TRUE(loaded->TargetsChanged());
    EXPECT_EQ(loaded->GetState(), Defend::kRun);
    EXPECT_EQ(record->assignedGoal.Get(), loaded);
    EXPECT_EQ(record->assignment, 0);
    EXPECT_EQ(loaded->parentGoal.Get(), manager);
    EXPECT_EQ(manager->GetManagedGoals().count(static_cast<uint32_t>(loaded->GetId())), 1u);
    ASSERT_TRUE(loaded->GetCombatGoal(0).IsValid());
    // The combat goal is restored as a child of the loaded goal and takes over the task force, so
    // the two stand to each other as they did when saved.
    EXPECT_EQ(loaded->GetCombatGoal(0)->parentGoal.Get(), loaded);
    EXPECT_EQ(loaded->GetTaskForce(0)->GetGoal().Get(), loaded->GetCombatGoal(0).Get()) << "the fight runs it again";
    {
        // Read back, the goal writes the same element again, but for the regions, which a read
        // leaves for the goal to grow again from its seeds.
        RV3XMLTree again(L"aigoal");
        loaded->SaveBase(again);
        loaded->SaveFields(again);
        // The regions are cut out of the first element's text before comparing; without that the
        // two could not match, since the second has none.
        const std::regex regions("<region><id>[0-9]+</id></region>");
        EXPECT_EQ(savedtext::Text(again), std::regex_replace(savedtext::Text(element), regions, ""));
    }

    // A target whose record another live goal holds.
    kvworldtest::TestFaction& taken = fresh(true);
    KVAITargetRecord* held = managerOf(taken)->GetTargetData(RefOf(base));
    // The saved goal itself serves as the other holder, so its number is the one expected in the
    // message.
    held->assignedGoal = goal.GetSelf();
    auto* second = new Defend(&taken, KVAIGoal::GoalRef());
    second->LoadBase(element, lookups);
    EXPECT_EQ(RaisedDFT([&] { second->LoadFields(element, lookups); }),
              FormatString("Error linking defend goal (%d) to faction (%s). Target (%u) already has goal %d.",
                           second->GetId(), taken.GetTypeName().c_str(), base.GetID(), goal.GetId()));
    held->assignedGoal.Reset();

    // Linking stops at a target the manager keeps no point for: a later target's record is left.
    kvsynth::City& second2 = *session.cities[3];
    // Taking the base out and adding it again puts it behind the other city. The order matters:
    // the target unknown to the manager has to come first for the stop to show.
    goal.RemoveTarget(base.GetID());
    goal.AddTarget(RefOf(second2));
    goal.AddTarget(RefOf(base));
    RV3XMLTree both(L"aigoal");
    goal.SaveBase(both);
    goal.SaveFields(both);
    kvworldtest::TestFaction& partial = fresh(true);
    KVAITargetRecord* later = managerOf(partial)->GetTargetData(RefOf(base));
    auto* stopped = new Defend(&partial, KVAIGoal::GoalRef());
    stopped->LoadBase(both, lookups);
    stopped->LoadFields(both, lookups);
    // Stopping the link does not stop the load: both targets are read, but neither a record nor a
    // parent is set.
    EXPECT_EQ(stopped->GetTargets().size(), 2u);
    EXPECT_FALSE(later->assignedGoal.IsValid()) << "the first target is none of the manager's points";
    EXPECT_FALSE(stopped->parentGoal.IsValid());
    goal.RemoveTarget(second2.GetID());

    // What the reader refuses: each element differs from the good one in one child.
    const auto broken = [&](const std::wstring& key, RV3XMLTree& copy) {
        goal.SaveBase(copy);
        const std::pair<const wchar_t*, uint32_t> fields[] = {
            {L"forcebase", base.GetID()}, {L"taskforceid", goal.GetTaskForce(0)->GetId()}, {L"defendtarget", base.GetID()}};
        for (const auto& [name, good] : fields) {
            uint32_t value = key == name ? 987654u : good;
            MakeBoundSerializer(&value).WriteElementNotify(name, copy);
        }
    };
    struct Case {
        const wchar_t* key;
        const char*    message;
    };
    const Case cases[] = {
        {L"forcebase", "Error loading defend goal. Force base not found."},
        {L"taskforceid", "Error loading defend goal. Task force not found."},
        {L"defendtarget", "Error loading defend goal. Defend target poi not found."},
    };
    for (const Case& c : cases) {
        RV3XMLTree bad(L"aigoal");
        broken(c.key, bad);
        // The reader has a manager and the right task force, so the spoiled number is the sole
        // reason for the refusal.
        kvworldtest::TestFaction& reader = fresh(true);
        auto* refused = new Defend(&reader, KVAIGoal::GoalRef());
        refused->LoadBase(bad, lookups);
        EXPECT_EQ(RaisedDFT([&] { refused->LoadFields(bad, lookups); }), c.message);
    }
    // The readers' goals are cleared before their task forces and while the session is still
    // there. This includes the goals whose load was refused, as they joined their faction's list
    // when they were made.
    for (kvworldtest::TestFaction& reader : readers) {
        reader.GetGoals().Clear();
        reader.GetTaskForces().Clear();
    }
}
