// A computer faction's soldiers as a player meets them: in the demo campaign with Teos's
// hoplites on the fields east of the player's (resources\entities\campaigns\teosraid.xml, kept as
// a saved game with Abdera's walls up), each of Teos's brigades stands as a task force that holds
// its ground, while the player's own brigades are left to the player, and the city's catapults
// stone them; in the war by sea (resources\entities\campaigns\kymesea.xml) Kyme's
// marines board their trireme on the beach, it sails them to the landing of its raid, and there the
// raid turns on its targets and the marines go ashore and march inland.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PlayTest.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalRaid.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityTurret.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegion.h"
#include "game/routes/KVRaidNode.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnit.h"
#include "platform/DebugOutput.h"

namespace {

class ComputerSoldiers : public playtest::PlayTest {};

// Abdera, the capital on the ridge.
constexpr uint32_t kAbderaCSP = 700;

// The raid the brigade's task force serves, looked up afresh: a raid that ended is gone.
KVAIGoalRaid* RaidOfCSP(const KVBrigade& brigade) {
    if (!brigade.GetTaskForce().IsValid()) return nullptr;
    const auto& goal = brigade.GetTaskForce()->GetGoal();
    return goal.IsValid() ? dynamic_cast<KVAIGoalRaid*>(goal.Get()) : nullptr;
}

// Keeps the debugger's lines while it lives.
struct DebugLinesCSP {
    DebugLinesCSP() {
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    ~DebugLinesCSP() { plat::CaptureDebugOutput(false); }
};

// On a saved game of that raid with Abdera's walls standing whole.
TEST_F(ComputerSoldiers, TeossHoplitesHoldTheirGroundUnderGoalsOfTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {PlaceSavedGame("walledabdera")}}));
    ASSERT_TRUE(RunToGameScene());
    // The computer thinks only while time runs: the load's pause is lifted first.
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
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

    // Abdera's walls stand: a catapult stands on each of its four towers, and Teos's hoplites,
    // holding their ground within reach of the south-west tower, are stoned.
    KVCity* abdera = dynamic_cast<KVCity*>(game.FindCmdObject(kAbderaCSP).Get());
    ASSERT_NE(abdera, nullptr);
    KVBrigade* teos = game.FindBrigadeByTag("teoshoplites");
    ASSERT_NE(teos, nullptr);
    const auto health = [&] {
        float total = 0.0f;
        for (const KVBrigade::UnitEntry& entry : teos->GetUnits())
            if (const KVEntityUnit* unit = entry.unit.Get()) total += std::max(unit->health, 0.0f);
        return total;
    };
    const float whole = health();
    ASSERT_GT(whole, 0.0f);
    // The stones take a while to tell: frames of a machine that draws 15 a second cover the time in
    // a quarter of the frames.
    SetFrameWorkMs(67);
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    ASSERT_TRUE(RunFrames(2));
    std::size_t catapults = 0;
    for (const KVCity::TurretRef& ref : abdera->GetTurrets()) catapults += ref.Get() ? 1 : 0;
    EXPECT_EQ(catapults, 4u);
    const float raised = game.GetGameTime().GetDay();
    const auto shot = [&] {
        for (const KVCity::TurretRef& ref : abdera->GetTurrets())
            if (const KVEntityTurret* turret = ref.Get(); turret && turret->lastFireDay >= raised) return true;
        return false;
    };
    EXPECT_TRUE(RunUntil([&] { return shot() && health() < whole; }, 400)) << "no stone hit Teos's hoplites";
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
    KVAIGoalRaid* raid = RaidOfCSP(*ship);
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
        ASSERT_NO_FATAL_FAILURE(LetTimeRun());
        ASSERT_TRUE(RunFrames(25));
        sailed = aboard() && ship->GetPosition().DistanceSquared(harbour) > 25.0f;
    }
    ASSERT_TRUE(sailed) << "aboard " << aboard() << ", the trireme at " << ship->GetPosition().x << " "
                        << ship->GetPosition().y << " after " << FramesRun() << " frames";
    EXPECT_LT(ship->GetPosition().DistanceSquared(landing), harbour.DistanceSquared(landing)) << "towards the landing";
    // Still the raid's, on its way.
    const KVAIGoalRaid* still = RaidOfCSP(*ship);
    ASSERT_TRUE(still && still->GetId() == raidId);
    EXPECT_EQ(still->GetMode(), KVAIGoalRaid::kMoveNode);

    // At the landing the raiders aboard lie by the node: the raid learns the node's targets and
    // turns to raiding the player's farm, rather than finding none and sailing home.
    const DebugLinesCSP lines;
    bool raiding = false;
    for (int step = 0; step < 1200 && !raiding; ++step) {
        ASSERT_NO_FATAL_FAILURE(LetTimeRun());
        ASSERT_TRUE(RunFrames(1));
        const KVAIGoalRaid* now = RaidOfCSP(*ship);
        ASSERT_TRUE(now && now->GetId() == raidId)
            << "the raid ended, the trireme at " << ship->GetPosition().x << " " << ship->GetPosition().y << " after "
            << FramesRun() << " frames";
        raiding = now->GetMode() == KVAIGoalRaid::kRaid;
        if (now->GetMode() == KVAIGoalRaid::kRetreat) break;
    }
    EXPECT_TRUE(raiding) << "the trireme at " << ship->GetPosition().x << " " << ship->GetPosition().y << " after "
                         << FramesRun() << " frames";
    EXPECT_LT(ship->GetPosition().DistanceSquared(landing), 100.0f) << "it raids from the landing";
    // Its first target plan finds a way inland from the beach: the marines go ashore and march
    // off the beach towards the farm, the raid going on rather than retreating with no plan.
    bool inland = false;
    for (int step = 0; step < 80 && raiding && !inland; ++step) {
        ASSERT_NO_FATAL_FAILURE(LetTimeRun());
        ASSERT_TRUE(RunFrames(25));
        const KVAIGoalRaid* now = RaidOfCSP(*marines);
        ASSERT_TRUE(now && now->GetId() == raidId) << "the raid ended, the marines at " << marines->GetPosition().x
                                                   << " " << marines->GetPosition().y << " after " << FramesRun();
        ASSERT_NE(now->GetMode(), KVAIGoalRaid::kRetreat) << "after " << FramesRun() << " frames";
        const KVPathRegion* region = marines->GetPathRegion();
        inland = !aboard() && region && !(region->GetFlags() & KVPathRegion::kWater) &&
                 marines->GetPosition().DistanceSquared(landing) > 100.0f;
    }
    EXPECT_TRUE(inland) << "aboard " << aboard() << ", the marines at " << marines->GetPosition().x << " "
                        << marines->GetPosition().y << " after " << FramesRun() << " frames";
    for (const std::string& line : plat::CapturedDebugOutput()) {
        EXPECT_EQ(line.find("No valid targets"), std::string::npos) << line;
        EXPECT_EQ(line.find("No valid plans"), std::string::npos) << line;
    }
}

}  // namespace
