// The defense manager's "defend" task on the synthetic session with the game's own factions: an
// own city it gives that task gets a defend goal of its faction, which it keeps.
#include <gtest/gtest.h>

#include "../defensemanager/DefenseManagerSession.h"
#include "game/ai/KVAIGoalDefend.h"

namespace kvdefendtest {
namespace {

using Manager = KVAIGoalDefenseManager;

class DefendTaskTest : public kvdefensetest::DefenseManagerSession {};

TEST_F(DefendTaskTest, AnAttackedOwnCityGetsADefendGoalThatTheNextStepKeeps) {
    KVAIGoalDefenseManager& manager = DefenseManagerSession::Manager(1);
    kvsynth::City& city = *session.cities[1];  // faction 1's
    const KVAIGoal::POIRef target = Target(manager, city);
    KVAITargetRecord* record = target->GetTargetData(false);
    ASSERT_NE(record, nullptr);
    record->task = Manager::kTaskDefend;
    ASSERT_EQ(Faction(1)->FindDefendGoal(city.GetID()), nullptr);

    EXPECT_EQ(manager.StepManagedTask(target), 1);
    auto* defend = dynamic_cast<KVAIGoalDefend*>(Faction(1)->FindDefendGoal(city.GetID()));
    ASSERT_NE(defend, nullptr);
    EXPECT_EQ(defend->parentGoal.Get(), &manager);
    ASSERT_EQ(defend->GetTargets().size(), 1u);
    EXPECT_EQ(defend->GetTargets().front()->object.Get(), &city);
    EXPECT_EQ(record->assignedGoal.Get(), defend);
    EXPECT_EQ(record->assignment, 0);
    EXPECT_EQ(manager.GetManagedGoals().count(static_cast<uint32_t>(defend->GetId())), 1u);

    const std::size_t goals = Faction(1)->GetGoals().Size();
    EXPECT_EQ(manager.StepManagedTask(target), 1);
    EXPECT_EQ(Faction(1)->GetGoals().Size(), goals) << "the goal at work is kept";
    EXPECT_EQ(record->assignedGoal.Get(), defend);
}

}  // namespace
}  // namespace kvdefendtest
