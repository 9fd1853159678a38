/*
 * Exercises task forces through the faction that owns them: making and finding them, moving
 * brigades between them, querying and ranking their brigades, saving and loading, and their ties
 * to goals and reinforcements. The fixture creates real brigades in a game's list, and a task
 * force refers to them by reference, so an erased brigade must be passed over by the queries. A
 * brigade also links back to its task force and role, and several tests check that this link and
 * the task force's lists agree. Each task force keeps separate land and water lists and positions,
 * side 0 being land and side 1 water.
 */
#include "game/factions/KVFactionTaskForce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "../../brigades/BrigadeFixture.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIForceSelection.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAISession.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldRules.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvtaskforcetest {

using TaskForceRef = KVEntityFaction::TaskForceRef;

// Returns the message of an RV3Exception raised by the call, or an empty string when the call
// returns normally, so comparing with "" asserts that nothing was raised. Exceptions of other
// types pass through to the test framework.
std::string Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return {};
}

// A goal kind that runs the task force it is given.
struct RunningGoal : kvaitest::KindGoal {
    RunningGoal(KVEntityFaction* faction, const TaskForceRef& taskForce)
        : KindGoal(faction, KVAIGoal::kGoalDefend), taskForce(taskForce) {}
    // Only index 0 yields the task force; other indices give an empty reference. A goal built with
    // an empty reference therefore acts as one without a land task force.
    TaskForceRef GetTaskForce(int which) override { return which == 0 ? taskForce : TaskForceRef(); }
    TaskForceRef taskForce;
};

// A plan without debug output. The test only watches whether the reference to it stays valid.
struct QuietPlan : KVAIPlan {
    explicit QuietPlan(const GoalRef& goal) : KVAIPlan(nullptr, goal, "quiet", 3) {}
    void GetDebugLabels(KVDebugLabel*&, uint32_t&, uint32_t) override {}
    void DrawDebug(KVDebugLineVertex*&, uint32_t&, uint32_t) override {}
};

class TaskForceTest : public testing::Test {
protected:
    TaskForceTest() { faction.SetPlanManager(&plans); faction.SetAISession(&state); }
    // The task forces go first, while the brigades, plan manager and AI session they may refer to
    // are still alive; member destruction starts only after this body.
    ~TaskForceTest() override { faction.GetTaskForces().Clear(); }
    // A brigade of the game's own class (a trireme moves on water), which the game's list owns.
    KVBrigade& Make(bool ship = false) { return Make(ship ? "trireme" : "escort"); }
    // The qualified call runs KVBrigadeType's own CreateInstance even if the found type overrides
    // it. Releasing the returned pointer leaves ownership with the game's list, so a test must not
    // delete the brigade. Each brigade gets the next id from 7001 on and stands on the shared
    // region.
    KVBrigade& Make(const char* type) {
        auto* brigade = static_cast<KVBrigade*>(types.Find(type)->KVBrigadeType::CreateInstance().release());
        brigade->SetID(m_nextId++);
        brigade->SetPathRegion(&ground);
        return *brigade;
    }
    // Erasing from the game's list destroys the brigade, so the C++ reference passed in dangles
    // afterwards. Read its id or other values before calling this.
    void Kill(KVBrigade& brigade) { types.game->GetBrigades().Erase(brigade.GetSelfRef()); }

    uint32_t                     m_nextId = 7001;
    // The ground the brigades stand on, which the goals' points of them need; it outlasts them.
    KVPathRegion                 ground{nullptr, 1};
    // Declaration order matters: the AI session and plan manager are built from types and the
    // faction from its type, and destruction runs the other way round.
    kvbrigadetest::BrigadeTypes  types;
    KVAISession                  state{types.game};
    KVAIPlanManager              plans{&types.app};
    kvworldtest::TestFactionType factionType{"athens"};
    kvworldtest::TestFaction     faction{&factionType};
};

}  // namespace kvtaskforcetest

using namespace kvtaskforcetest;

TEST_F(TaskForceTest, TheFactionMakesFindsAndNumbersItsTaskForces) {
    const TaskForceRef first = faction.MakeTaskForce(L"north", 5.0f, 6.0f);
    const TaskForceRef second = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    const TaskForceRef third = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    // Ids count up from 1 in the order of making. The second and third share an empty tag, which
    // is not treated as a duplicate.
    EXPECT_EQ((std::vector<uint32_t>{first->GetId(), second->GetId(), third->GetId()}),
              (std::vector<uint32_t>{1, 2, 3}));
    // One starting position serves both sides: x is read back from water and y from land.
    EXPECT_EQ(first->GetPosition(KVFactionTaskForce::kWater).x, 5.0f);
    EXPECT_EQ(first->GetPosition(KVFactionTaskForce::kLand).y, 6.0f);
    EXPECT_EQ(Raised([&] { faction.MakeTaskForce(L"north", 0.0f, 0.0f); }),
              "Error making task force. Tag already used: north");
    EXPECT_EQ(faction.FindTaskForce(L"north").Get(), first.Get());
    EXPECT_EQ(faction.FindTaskForceById(3).Get(), third.Get());
    EXPECT_FALSE(faction.FindTaskForceById(9).IsValid());
    // Erasing the second task force frees id 2, so reserving it raises nothing; were it still
    // held, the message would not be empty.
    faction.GetTaskForces().Erase(second);
    EXPECT_EQ(Raised([&] { faction.ReserveId(2); }), "") << "a task force that goes gives its id back";
}

TEST_F(TaskForceTest, BrigadesJoinOneTaskForceAtATimeOnTheSideTheyMoveOn) {
    KVBrigade& foot = Make();
    KVBrigade& ship = Make(true);
    const TaskForceRef west = faction.MakeTaskForce(L"west", 5.0f, 5.0f);
    const TaskForceRef east = faction.MakeTaskForce(L"east", 9.0f, 9.0f);
    west->AddBrigade(&foot, 4);
    west->AddBrigade(&ship, 12);
    // The list is chosen by how the brigade moves, so the trireme lands in the water list although
    // both were added by the same call.
    EXPECT_EQ(west->GetBrigades(0).size(), 1u);
    EXPECT_EQ(west->GetBrigades(1).size(), 1u);
    EXPECT_EQ(foot.GetTaskForce().Get(), west.Get());
    EXPECT_EQ(west->GetPosition(0).x, foot.GetPosition().x) << "the first brigade sets its side's position";

    // No removal is asked for: adding to the second task force takes the brigade out of the first
    // and replaces its role, here 4 by 7.
    east->AddBrigade(&foot, 7);
    EXPECT_TRUE(west->GetBrigades(0).empty()) << "it left the first";
    EXPECT_EQ(foot.GetTaskForce().Get(), east.Get());
    EXPECT_EQ(foot.GetTaskForceRole(), 7);

    EXPECT_FALSE(east->RemoveBrigade(ship.GetID())) << "not in this one";
    // A brigade whose link names another task force cannot be taken out here.
    ship.SetTaskForce(east, 12);
    EXPECT_EQ(Raised([&] { west->RemoveBrigade(ship.GetID()); }),
              "Error removing brigade from taskforce. Brigade is in a different taskforce.");
    EXPECT_EQ(west->GetBrigades(1).size(), 1u);
    // Restores the link so that list and brigade agree again before the next step.
    ship.SetTaskForce(west, 12);
    // Leaving from the brigade's side has to undo all three: the entry in the list, the link and
    // the role, which returns to 0.
    foot.LeaveTaskForce();
    EXPECT_TRUE(east->GetBrigades(0).empty());
    EXPECT_FALSE(foot.GetTaskForce().IsValid());
    EXPECT_EQ(foot.GetTaskForceRole(), 0);
}

TEST_F(TaskForceTest, QueriesOnEmptyAndDeadOnlyListsAndShipsReady) {
    std::array<float, 10> table{};
    // A non-zero table means that a brigade wrongly counted would show up as a threat above 0.
    table.fill(2.0f);
    const TaskForceRef taskForce = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(taskForce->GetThreat(table.data(), 0), 0.0f);
    EXPECT_TRUE(taskForce->AreShipsReady({0.0f, 0.0f})) << "no ships";
    KVBrigade& dead = Make(true);
    taskForce->AddBrigade(&dead, 0);
    Kill(dead);
    EXPECT_FLOAT_EQ(taskForce->GetThreat(table.data(), 1), 0.0f);
    EXPECT_TRUE(taskForce->AreShipsReady({0.0f, 0.0f})) << "a dead ship is passed over";

    KVBrigade& ship = Make(true);
    // Without a region the ship cannot be on a shore, so one live ship is enough to turn the
    // answer to false.
    ship.SetPathRegion(nullptr);
    taskForce->AddBrigade(&ship, 0);
    EXPECT_FALSE(taskForce->AreShipsReady({0.0f, 0.0f})) << "not on a shore region";
    // Pushed straight into the water list, because AddBrigade would file a land brigade under
    // land. It goes to the front so that it is met before the ship without a region, which would
    // already answer false.
    taskForce->GetBrigades(KVFactionTaskForce::kWater).push_front(Make().GetSelfRef());
    EXPECT_EQ(Raised([&] { taskForce->AreShipsReady({0.0f, 0.0f}); }), "Ship is not a ship.");
}

TEST_F(TaskForceTest, RankingKeepsTiesInListOrder) {
    const TaskForceRef taskForce = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    std::vector<KVBrigade*> brigades;
    for (int i = 0; i < 4; ++i) {
        brigades.push_back(&Make());
        taskForce->AddBrigade(brigades.back(), 0);
    }
    // The third brigade dies after joining, so the ranking has to skip an entry from the middle of
    // the list.
    Kill(*brigades[2]);
    KVFactionTaskForce::Ranking ranking;
    // The context pointer names the favoured brigade, which scores the passed value; all others
    // score 1. With value 5 the fourth brigade ranks first, and the first and second, tied at 1,
    // keep their list order.
    auto score = [](void* context, float value, KVBrigade* brigade) {
        return brigade == static_cast<KVBrigade*>(context) ? value : 1.0f;
    };
    taskForce->RankBrigades(0, ranking, score, brigades[3], 5.0f);
    std::vector<KVBrigade*> order;
    for (const auto& [value, brigade] : ranking) order.push_back(brigade.Get());
    EXPECT_EQ(order, (std::vector<KVBrigade*>{brigades[3], brigades[0], brigades[1]}));
}

TEST_F(TaskForceTest, AGoalsPriorityGrowsWithItsLandThreatAndJoiningItRestartsItsPlanning) {
    std::array<float, 10> table{};
    table.fill(1.0f);
    types.game->SetBrigadeThreatTable(table);
    types.game->SetDifficulty(KVGame::Difficulty::Expert);
    const TaskForceRef taskForce = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    auto* goal = new RunningGoal(&faction, taskForce);
    auto* alone = new RunningGoal(&faction, TaskForceRef());
    EXPECT_FLOAT_EQ(alone->GetPriority(), 2.0f) << "no land task force";
    EXPECT_FLOAT_EQ(goal->GetPriority(), 2.0f) << "an empty one, no weight";

    // The task force has to know its goal before the brigade joins, since it is through this link
    // that joining reaches the goal's plans.
    taskForce->SetGoal(goal->GetSelf());
    const auto plan = plans.AddPlan(new QuietPlan(goal->GetSelf()), true);
    KVBrigade& foot = Make();
    foot.SpawnUnits(4);
    taskForce->AddBrigade(&foot, 4);
    EXPECT_FALSE(plan.IsValid()) << "a brigade that joins makes its goal plan afresh";
    EXPECT_EQ(foot.GetTaskForceGoal(), goal);

    const float threat = foot.GetThreatFromTable(false, table.data());
    ASSERT_GT(threat, 0.0f);
    // The weight is still unset here, and the threat must then add nothing to the base priority of
    // 2.
    EXPECT_FLOAT_EQ(goal->GetPriority(), 2.0f) << "a table without the weight adds nothing";
    KVGame::AIDifficulty expert;
    // Making the weight equal to the threat brings their quotient to exactly 1, so the priority
    // rises from 2 to 3 whatever the threat itself is. Entry 2 is the one read at Expert
    // difficulty.
    expert.managedGoalThreatWeight = threat;
    types.game->SetAIDifficulty(2, expert);
    EXPECT_FLOAT_EQ(goal->GetPriority(), 3.0f);

    // Erasing the goal leaves the local goal pointer dangling, so from here on only the brigade
    // and the task force are asked.
    faction.GetGoals().Erase(goal->GetSelf());
    EXPECT_EQ(foot.GetTaskForceGoal(), nullptr) << "the goal is gone";
    EXPECT_TRUE(taskForce.IsValid()) << "a goal does not take its task force with it";
}

TEST_F(TaskForceTest, TheSavedFormReadsBackAndRefusesWhatItCannotPlace) {
    KVBrigade& foot = Make();
    KVBrigade& ship = Make(true);
    const TaskForceRef saved = faction.MakeTaskForce(L"fleet", 2.0f, 3.0f);
    saved->AddBrigade(&foot, 4);
    saved->AddBrigade(&ship, 12);
    saved->SetScripted(true);
    // The land position is set by hand to a value apart from the brigade's, so reading it back
    // shows that it comes from the saved form and is not derived again when the brigade is added.
    saved->SetPosition(KVFactionTaskForce::kLand, RV3Vector(4.5f, 6.25f));
    RV3XMLTree element(L"aitaskforce");
    saved->Save(element);

    kvworldtest::TestFactionType otherType{"sparta"};
    kvworldtest::TestFaction other{&otherType};
    // Stands in for the game's lookup by id: it knows just these two brigades and answers an empty
    // reference for other ids.
    auto lookup = [&](uint32_t id) {
        for (KVBrigade* brigade : {&foot, &ship})
            if (brigade->GetID() == id) return brigade->GetSelfRef();
        return KVFactionTaskForce::BrigadeRef();
    };
    // Both brigades still belong to the saved task force, so loading stops at the first of them.
    // The new task force enters the faction's list on construction and stays there after the
    // failure, which is why the list is cleared before the next attempt.
    EXPECT_EQ(Raised([&] { (new KVFactionTaskForce(&other))->Load(element, lookup); }),
              "Error loading task force. Brigade is already in another taskforce. (" + std::to_string(foot.GetID()) +
                  ", escort)");
    other.GetTaskForces().Clear();
    // Without a lookup no brigade can be resolved, which is reported just like an id that is not
    // found.
    EXPECT_EQ(Raised([&] { (new KVFactionTaskForce(&other))->Load(element, nullptr); }), "Taskforce brigade not found.");
    other.GetTaskForces().Clear();

    faction.GetTaskForces().Erase(saved);
    // Loading refuses a brigade that is linked to another task force, so both links are emptied
    // first.
    foot.SetTaskForce({}, 0);
    ship.SetTaskForce({}, 0);
    auto* loaded = new KVFactionTaskForce(&other);
    loaded->Load(element, lookup);
    EXPECT_EQ(loaded->GetId(), 1u);
    EXPECT_EQ(loaded->GetScriptTag(), L"fleet");
    EXPECT_TRUE(loaded->IsScripted());
    EXPECT_EQ(loaded->GetPosition(KVFactionTaskForce::kLand), RV3Vector(4.5f, 6.25f));
    EXPECT_EQ(loaded->GetBrigades(0).size(), 1u);
    EXPECT_EQ(loaded->GetBrigades(1).front().Get(), &ship);
    EXPECT_EQ(ship.GetTaskForce().Get(), loaded);
    // The water position was never set by hand, so it is still the one the ship gave when it was
    // added.
    EXPECT_EQ(loaded->GetPosition(KVFactionTaskForce::kWater).x, ship.GetPosition().x);
    // The element carries id 1, which the loaded task force now holds in the same faction. The
    // collision is reported ahead of the complaint about brigades that are already taken.
    EXPECT_EQ(Raised([&] { (new KVFactionTaskForce(&other))->Load(element, lookup); }), "Faction id collision");
    other.GetTaskForces().Clear();
}

TEST_F(TaskForceTest, AGoalCountsItsReinforcementsShipsAndSumsTheirLandForces) {
    std::array<float, 10> table{};
    table.fill(1.0f);
    types.game->SetBrigadeThreatTable(table);
    auto* goal = new RunningGoal(&faction, TaskForceRef());
    const TaskForceRef first = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    const TaskForceRef second = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    KVBrigade& waiting = Make(true);  // a ship that has not set out
    KVBrigade& foot = Make();
    foot.SpawnUnits(3);
    first->AddBrigade(&waiting, KVAIForceDesc::kTransport);
    first->AddBrigade(&foot, KVAIForceDesc::kDefender);
    second->AddBrigade(&Make(true), KVAIForceDesc::kNavalCombat);
    // The empty reference at the end must be passed over. When the second task force is erased
    // below, its entry in this list goes dead too, and the count drops from 2 to 1.
    goal->GetReinforcements() = {first, second, TaskForceRef()};
    EXPECT_EQ(goal->CountMovingReinforcements(), 2);

    KVAIForceDesc force;
    goal->GetReinforcementForce(force);
    // The land brigade's threat is booked under the role it joined with. The total equals that
    // single role, so neither the transport nor the naval ship has added anything.
    EXPECT_FLOAT_EQ(force.GetRole(KVAIForceDesc::kDefender), foot.GetThreatFromTable(false, table.data()));
    EXPECT_FLOAT_EQ(force.GetTotal(), force.GetRole(KVAIForceDesc::kDefender)) << "the ships are not counted";
    faction.GetTaskForces().Erase(second);
    EXPECT_EQ(goal->CountMovingReinforcements(), 1);
}

TEST_F(TaskForceTest, EveryQueryAnswersForEmptyAndDeadOnlyLists) {
    const TaskForceRef empty = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    const TaskForceRef dead = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    KVBrigade& foot = Make();
    KVBrigade& ship = Make(true);
    dead->AddBrigade(&foot, 0);
    dead->AddBrigade(&ship, 0);
    // Taken before the kill, because the brigade can no longer be read afterwards.
    const uint32_t footId = foot.GetID();
    Kill(foot);
    Kill(ship);
    constexpr int both = KVFactionTaskForce::kBoth;
    const RV3Vector point{3.0f, 4.0f};
    using Query = std::function<double(const KVFactionTaskForce&)>;
    // Each row holds a query and its expected answers for a task force without brigades and for
    // one whose brigades are all dead. Results are widened to double so that flags, counts and
    // floats share one table; they are compared exactly, so the large distance is written as the
    // precise value of the float.
    const struct {
        const char* name;
        Query       query;
        // Callers should note how the answers differ when no brigade is left: the aboard-ships and
        // morale-of-all queries hold with nothing to disprove them, while all-melee and
        // all-in-one-container do not. Supply days and walk speed give 1000 and the reinforcement
        // state gives 2.
        double      empty, deadOnly;
    } cases[] = {
        {"nearest land", [&](auto& t) { return t.GetNearestDistanceSq(point, 0); }, 8999999488.0, 8999999488.0},
        {"nearest water", [&](auto& t) { return t.GetNearestDistanceSq(point, 1); }, 8999999488.0, 8999999488.0},
        {"nearest of no side", [&](auto& t) { return t.GetNearestDistanceSq(point, 2); }, 8999999488.0, 8999999488.0},
        {"contains", [&](auto& t) { return t.ContainsBrigade(footId); }, 0, 0},
        {"siege damage", [](auto& t) { return t.GetLandSiegeDamage(); }, 0, 0},
        {"fighter not catapult", [](auto& t) { return t.HasLandFighterNotCatapult(); }, 0, 0},
        {"worker or slave", [](auto& t) { return t.HasLandWorkerOrSlave(); }, 0, 0},
        {"worker or slave units", [](auto& t) { return t.CountLandWorkerOrSlaveUnits(); }, 0, 0},
        {"melee", [](auto& t) { return t.HasLandMelee(); }, 0, 0},
        {"all melee", [](auto& t) { return t.AreAllLandMelee(); }, 0, 0},
        {"missile", [](auto& t) { return t.HasLandMissile(); }, 0, 0},
        {"fighter not ship or catapult", [](auto& t) { return t.HasLandFighterNotShipOrCatapult(); }, 0, 0},
        {"non-combatant", [](auto& t) { return t.HasLandNonCombatant(); }, 0, 0},
        {"above first level", [&](auto& t) { return t.IsAnyBrigadeAboveFirstLevel(both, 0.2f); }, 0, 0},
        {"outside range", [&](auto& t) { return t.IsAnyBrigadeOutsideRange(both, 0.2f); }, 0, 0},
        {"total supplies", [](auto& t) { return t.GetTotalSupplies(); }, 0, 0},
        {"supply capacity", [&](auto& t) { return t.GetSupplyCapacity(both); }, 0, 0},
        {"daily need", [](auto& t) { return t.GetLandDailySupplyNeed(0); }, 0, 0},
        {"consumer out of supply", [](auto& t) { return t.IsAnyLandConsumerOutOfSupply(); }, 0, 0},
        {"supply days", [](auto& t) { return t.GetLandSupplyDays(0); }, 1000.0, 1000.0},
        {"all in one container", [&](auto& t) { return t.AreAllInOneContainer(nullptr, 1); }, 0, 0},
        {"aboard own ships", [](auto& t) { return t.AreLandBrigadesAboardOwnShips(); }, 1, 1},
        {"slowest walk", [](auto& t) { return t.GetSlowestWalkSpeed(0); }, 1000.0, 1000.0},
        {"morale of all", [](auto& t) { return t.MoraleTest(0.5f, true); }, 1, 1},
        {"morale of any", [](auto& t) { return t.MoraleTest(0.5f, false); }, 0, 0},
        {"common leader", [](auto& t) { return t.GetCommonLeader(0) != nullptr; }, 0, 0},
        {"besieging", [](auto& t) { return t.IsBesieging(1); }, 0, 0},
        {"reinforcement state", [](auto& t) { return t.GetReinforcementState(); }, 2, 2},
        {"attacker key", [&](auto& t) { return t.HasBrigadeWithKey(1, both); }, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.query(*empty), c.empty) << c.name << ", empty";
        EXPECT_EQ(c.query(*dead), c.deadOnly) << c.name << ", dead only";
    }
}

TEST_F(TaskForceTest, QueriesOverLiveBrigades) {
    const TaskForceRef army = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    KVBrigade& foot = Make();
    KVBrigade& engines = Make("catapult");
    KVBrigade& slaves = Make("workers");
    KVBrigade& ship = Make(true);
    foot.SpawnUnits(4);
    engines.SpawnUnits(2);
    slaves.SpawnUnits(3);
    ship.SpawnUnits(1);
    foot.StandAt({3.0f, 4.0f}, {0.0f, 1.0f});
    ship.StandAt({10.0f, 0.0f}, {0.0f, 1.0f});
    for (KVBrigade* brigade : {&foot, &engines, &slaves, &ship}) army->AddBrigade(brigade, 0);

    RV3Vector at;
    foot.GetGroupPosition(at);
    // The point lies 1 and 2 away from the brigade's group position, so the squared distance is 1
    // + 4 = 5. The water query below is 3 away on one axis, giving 9, and does not consider the
    // land brigades.
    EXPECT_FLOAT_EQ(army->GetNearestDistanceSq({at.x + 1.0f, at.y + 2.0f}, 0), 5.0f);
    ship.GetGroupPosition(at);
    EXPECT_FLOAT_EQ(army->GetNearestDistanceSq({at.x, at.y - 3.0f}, 1), 9.0f);
    EXPECT_TRUE(army->ContainsBrigade(ship.GetID()));
    EXPECT_TRUE(army->HasLandFighterNotCatapult());
    EXPECT_TRUE(army->HasLandWorkerOrSlave());
    // Units are counted, not brigades: one brigade of workers contributes all its units.
    EXPECT_EQ(army->CountLandWorkerOrSlaveUnits(), slaves.GetUnitCount());
    EXPECT_TRUE(army->HasLandMelee());
    EXPECT_FALSE(army->AreAllLandMelee()) << "the engines throw only";
    EXPECT_TRUE(army->HasLandNonCombatant());

    // Only the first weak brigade decides; levels compare with each brigade's own minima.
    EXPECT_FALSE(army->IsAnyBrigadeAboveFirstLevel(KVFactionTaskForce::kBoth, 0.2f));
    // A timer of 0.1 lies under the limit of 0.2 passed to the query, so the ship now decides the
    // answer when both sides are asked, but not when only land is.
    ship.SetCombatTimer(0, 0.1f);
    EXPECT_FALSE(army->IsAnyBrigadeAboveFirstLevel(KVFactionTaskForce::kLand, 0.2f)) << "a ship is not on land";
    EXPECT_TRUE(army->IsAnyBrigadeAboveFirstLevel(KVFactionTaskForce::kBoth, 0.2f));
    // The timer at index 2 puts the brigade under the third level and outside range, but not under
    // the second level.
    foot.SetCombatTimer(2, 0.1f);
    EXPECT_TRUE(army->IsAnyBrigadeOutsideRange(KVFactionTaskForce::kLand, 0.2f));
    EXPECT_TRUE(army->IsAnyBrigadeBelowThirdLevel(KVFactionTaskForce::kLand, 0.2f));
    EXPECT_FALSE(army->IsAnyBrigadeBelowSecondLevel(KVFactionTaskForce::kLand, 0.2f));

    // Supplies last what the eaters' stores give over what they eat a day.
    types.game->SetGamePhase(KVWorldRules::GamePhase::Rurevuz);
    KVTuning tuning = types.game->GetTuning();
    tuning.unitSupplyConsumption = 0.5f;
    types.game->SetTuning(tuning);
    const float need = army->GetLandDailySupplyNeed(0);
    // The supply days divide by this need, so a zero here would make the comparison below
    // meaningless.
    ASSERT_GT(need, 0.0f);
    // The stores are set so that the land sum is exactly 30; with a need of 6 a day that would
    // last 5 days. The ship's stores count towards the total supplies but not towards the land
    // days.
    foot.SetSupplies(30.0f);
    engines.SetSupplies(0.0f);
    slaves.SetSupplies(0.0f);
    EXPECT_FLOAT_EQ(army->GetLandSupplyDays(0), 30.0f / need);
    EXPECT_FLOAT_EQ(army->GetTotalSupplies(), 30.0f + ship.GetSupplies());

    EXPECT_FALSE(army->AreLandBrigadesAboardOwnShips()) << "they stand on land";
    EXPECT_FALSE(army->AreAllInOneContainer(nullptr, KVFactionTaskForce::kLand));
    // The minimum runs over the three land brigades; the ship is left out because side 0 is asked.
    EXPECT_FLOAT_EQ(army->GetSlowestWalkSpeed(0), std::min({foot.GetWalkSpeed(), engines.GetWalkSpeed(),
                                                             slaves.GetWalkSpeed()}));

    // Morale: a brigade at the level meets it.
    const float morale = foot.GetMorale();
    ASSERT_GT(morale, 0.0f);
    // The threshold is inclusive: a brigade exactly at the level passes, and 0.01 above it fails
    // even when any one brigade would be enough.
    EXPECT_TRUE(army->MoraleTest(morale, false));
    EXPECT_TRUE(army->MoraleTest(morale, true)) << "every brigade starts alike";
    EXPECT_FALSE(army->MoraleTest(morale + 0.01f, false));

    // Reinforcement: full or unable to recruit where they stand, they are ready; one brigade
    // without men answers 0 whatever the others are.
    EXPECT_EQ(army->GetReinforcementState(), 1);
    // No units are spawned for this one, so it is a live brigade without men, and it alone pulls
    // the state down from 1 to 0.
    KVBrigade& empty = Make("levy");
    army->AddBrigade(&empty, 0);
    EXPECT_EQ(army->GetReinforcementState(), 0);
}

namespace kvtaskforcetest {

// A goal kind whose forces gather at an object: for a defend goal, the object it defends.
struct BaseGoal : kvaitest::KindGoal {
    // Holds the base by reference and does not own it, so the reference goes invalid when the
    // brigade is killed while the goal itself lives on.
    BaseGoal(KVEntityFaction* faction, int32_t type, KVBrigade& base)
        : KindGoal(faction, type), base(KVCmdObject::Ref(base.GetSelfRef())) {}
    CmdObjectRef GetForceBase() override { return base; }
    CmdObjectRef base;
};

}  // namespace kvtaskforcetest

TEST_F(TaskForceTest, TheDefendGoalOfAnObjectIsTheFirstDefendGoalWhoseLiveBaseItIs) {
    KVBrigade& held = Make();
    KVBrigade& fallen = Make();
    const uint32_t fallenId = fallen.GetID();
    // The raid goal is made first so that matching on the object alone would return it. Two defend
    // goals then share the same base, and the earlier one has to win.
    new BaseGoal(&faction, KVAIGoal::kGoalRaid, held);
    auto* first = new BaseGoal(&faction, KVAIGoal::kGoalDefend, held);
    new BaseGoal(&faction, KVAIGoal::kGoalDefend, held);
    new BaseGoal(&faction, KVAIGoal::kGoalDefend, fallen);
    EXPECT_EQ(faction.FindDefendGoal(held.GetID()), first) << "the raid on it is no defence";
    EXPECT_NE(faction.FindDefendGoal(fallenId), nullptr);
    // The goal based on this brigade still exists; only its base is dead, and that is enough for
    // it not to be found, even by the old id.
    Kill(fallen);
    EXPECT_EQ(faction.FindDefendGoal(fallenId), nullptr) << "its object is gone";
    EXPECT_EQ(faction.FindDefendGoal(9999), nullptr);
}

TEST_F(TaskForceTest, AReinforcementTaskForceStandsAtItsFirstBrigadeAndGivesEachItsRole) {
    std::array<float, 10> table{};
    table.fill(1.0f);
    types.game->SetBrigadeThreatTable(table);
    KVBrigade& foot = Make();
    KVBrigade& ship = Make(true);
    foot.StandAt({7.0f, 8.0f}, {0.0f, 1.0f});
    foot.SpawnUnits(3);
    ship.SpawnUnits(1);
    const TaskForceRef old = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    // Joining with another role beforehand lets the checks below see both the move out of the old
    // task force and the change from raider to defender.
    old->AddBrigade(&foot, KVAIForceDesc::kRaider);

    KVAIForceSelection selection;
    // Each Add records the brigade with its role and also raises the running totals, which are
    // compared with a force summed from the brigade types and the same threat table.
    selection.Add(KVAIForceDesc::kDefender, foot.GetSelfRef());
    selection.Add(KVAIForceDesc::kTransport, ship.GetSelfRef());
    EXPECT_EQ(selection.count, 2u);
    KVAIForceDesc expected;
    expected.AddBrigadeType(*foot.GetBrigadeType(), KVAIForceDesc::kDefender, table.data());
    expected.AddBrigadeType(*ship.GetBrigadeType(), KVAIForceDesc::kTransport, table.data());
    EXPECT_FLOAT_EQ(selection.totals.GetTotal(), expected.GetTotal());
    ASSERT_GT(selection.totals.GetRole(KVAIForceDesc::kDefender), 0.0f);

    // The position comes from the first selected brigade, so the order of the Add calls matters:
    // the land brigade at (7, 8) places the water side as well.
    const TaskForceRef made = faction.MakeReinforcementTaskForce(L"relief", selection);
    EXPECT_EQ(made->GetScriptTag(), L"relief");
    EXPECT_EQ(made->GetPosition(KVFactionTaskForce::kWater), foot.GetPosition()) << "both sides at the first brigade";
    EXPECT_EQ(made->GetPosition(KVFactionTaskForce::kLand), foot.GetPosition());
    EXPECT_EQ(foot.GetTaskForce().Get(), made.Get());
    EXPECT_TRUE(old->GetBrigades(0).empty()) << "it left its old task force";
    EXPECT_EQ(foot.GetTaskForceRole(), KVAIForceDesc::kDefender);
    EXPECT_EQ(ship.GetTaskForceRole(), KVAIForceDesc::kTransport);

    const std::string refused = "Error getting reinforcement pos. Brigade list is empty or invalid.";
    EXPECT_EQ(Raised([&] { faction.MakeReinforcementTaskForce(L"", KVAIForceSelection{}); }), refused);
    KVAIForceSelection fallen;
    KVBrigade& gone = Make();
    // The dead brigade is first and a live one follows. The call is still refused, so the position
    // is not taken from the next live brigade.
    fallen.Add(KVAIForceDesc::kDefender, gone.GetSelfRef());
    fallen.Add(KVAIForceDesc::kDefender, foot.GetSelfRef());
    Kill(gone);
    EXPECT_EQ(Raised([&] { faction.MakeReinforcementTaskForce(L"", fallen); }), refused);
    // The refusal comes before brigades are moved, so the live one keeps its task force.
    EXPECT_EQ(foot.GetTaskForce().Get(), made.Get()) << "nothing was made";
}
