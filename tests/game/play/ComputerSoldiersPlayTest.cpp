// A computer faction's soldiers as a player meets them: in the demo campaign with Teos's
// hoplites on the fields east of the player's (resources\entities\campaigns\teosraid.xml), each of
// Teos's brigades stands as a task force that holds its ground, while the player's own brigades
// are left to the player; in the war by sea (resources\entities\campaigns\kymesea.xml) Kyme's
// marines board their trireme on the beach and it sails them towards the landing of its raid.

#include <gtest/gtest.h>

#include "PlayTest.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalRaid.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/routes/KVRaidNode.h"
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

TEST_F(ComputerSoldiers, KymesMarinesBoardTheirTriremeAndItSailsForTheLandingOfTheirRaid) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {L"resources\\entities\\campaigns\\kymesea.xml"}}));
    ASSERT_TRUE(RunToGameScene());
    KVGame& game = Game();
    KVBrigade* ship = game.FindBrigadeByTag("kymetrireme");
    KVBrigade* marines = game.FindBrigadeByTag("kymemarines");
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(marines, nullptr);
    ASSERT_TRUE(ship->GetTaskForce().IsValid());
    KVAIGoalRaid* raid = nullptr;
    if (const auto& goal = ship->GetTaskForce()->GetGoal(); goal.IsValid())
        raid = dynamic_cast<KVAIGoalRaid*>(goal.Get());
    ASSERT_NE(raid, nullptr) << "the trireme serves the raid";
    EXPECT_TRUE(raid->IsAmphibious());
    ASSERT_NE(raid->GetRaidNode(), nullptr);
    const RV3Vector landing = raid->GetRaidNode()->GetLandingPoint();
    const int32_t raidId = raid->GetId();
    const RV3Vector harbour = ship->GetPosition();
    const auto aboard = [&] { return marines->GetContainer().IsValid() && marines->GetContainer().Get() == ship; };
    // The raid falls on the player's farm, and its tip pauses the game: the player plays on.
    bool sailed = false;
    for (int step = 0; step < 40 && !sailed; ++step) {
        if (game.GetGameTime().IsPaused()) PressBinding(L"Pause");
        ASSERT_TRUE(RunFrames(25));
        sailed = aboard() && ship->GetPosition().DistanceSquared(harbour) > 25.0f;
    }
    ASSERT_TRUE(sailed) << "aboard " << aboard() << ", the trireme at " << ship->GetPosition().x << " "
                        << ship->GetPosition().y << " after " << FramesRun() << " frames";
    EXPECT_LT(ship->GetPosition().DistanceSquared(landing), harbour.DistanceSquared(landing)) << "towards the landing";
    // Still the raid's, on its way: the goal is found again, since one that ended is gone.
    ASSERT_TRUE(ship->GetTaskForce().IsValid());
    const auto& still = ship->GetTaskForce()->GetGoal();
    ASSERT_TRUE(still.IsValid() && still->GetId() == raidId);
    EXPECT_EQ(static_cast<KVAIGoalRaid&>(*still).GetMode(), KVAIGoalRaid::kMoveNode);
}

}  // namespace
