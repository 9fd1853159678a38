// A computer faction's soldiers as a player meets them: in the demo campaign with Teos's
// hoplites on the fields east of the player's (resources\entities\campaigns\teosraid.xml), each of
// Teos's brigades stands as a task force that holds its ground, while the player's own brigades
// are left to the player.

#include <gtest/gtest.h>

#include "PlayTest.h"
#include "game/ai/KVAIGoal.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/session/KVGame.h"

namespace {

class ComputerSoldiers : public playtest::PlayTest {};

TEST_F(ComputerSoldiers, TeossHoplitesHoldTheirGroundUnderGoalsOfTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {L"resources\\entities\\campaigns\\teosraid.xml"}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(60));
    KVGame& game = Game();
    for (const char* tag : {"teoshoplites", "teosreserve"}) {
        SCOPED_TRACE(tag);
        KVBrigade* brigade = game.FindBrigadeByTag(tag);
        ASSERT_NE(brigade, nullptr);
        ASSERT_TRUE(brigade->GetTaskForce().IsValid()) << "no task force";
        const auto& goal = brigade->GetTaskForce()->GetGoal();
        ASSERT_TRUE(goal.IsValid()) << "a task force without a goal";
        EXPECT_EQ(goal->GetGoalType(), KVAIGoal::kGoalHoldGround);
        EXPECT_EQ(goal->GetFaction(), game.GetFaction(brigade->GetFactionIndex()));
    }
    KVBrigade* hoplites = game.FindBrigadeByTag("westhoplites");
    ASSERT_NE(hoplites, nullptr);
    EXPECT_FALSE(hoplites->GetTaskForce().IsValid()) << "the player's own are left to him";
}

}  // namespace
