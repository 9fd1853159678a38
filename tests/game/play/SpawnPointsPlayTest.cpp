// The independents' spawn points in the demo campaign as the program runs it: a band of migrants
// comes to camp at each of the two camps in the first frames, each pasture stands marked by its
// stone in a ring of props, and once the year turns the flocks appear on the pastures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "PlayTest.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/ai/KVAIGoalManageSheep.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVEntityTerrainProp.h"

namespace spawn_points_play {

class SpawnPoints : public playtest::PlayTest {
protected:
    KVEntityFaction& Independents() const { return *Game().GetFactions().at(0); }
    KVAIGoalManageMigrants* Migrants() const {
        return dynamic_cast<KVAIGoalManageMigrants*>(Independents().FindGoalByType(KVAIGoal::kGoalManageMigrants));
    }
    KVAIGoalManageSheep* Sheep() const {
        return dynamic_cast<KVAIGoalManageSheep*>(Independents().FindGoalByType(KVAIGoal::kGoalManageSheep));
    }
    static std::size_t LiveMigrants(const KVAIGoalManageMigrants::SpawnPoint& point) {
        std::size_t live = 0;
        for (const auto& migrant : point.migrants) live += migrant.IsValid() && !migrant->IsPendingRemoval() ? 1 : 0;
        return live;
    }
};

TEST_F(SpawnPoints, MigrantsCampAtTheirCampsAndFlocksComeToThePasturesAsTheYearTurns) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    // The campaign opens paused: the player lets the time run.
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    KVAIGoalManageMigrants* migrants = Migrants();
    KVAIGoalManageSheep* sheep = Sheep();
    ASSERT_NE(migrants, nullptr) << "the campaign gives the independents their migrant camps";
    ASSERT_NE(sheep, nullptr);
    ASSERT_EQ(migrants->GetSpawnPoints().size(), 2u);
    ASSERT_EQ(sheep->GetSpawnPoints().size(), 3u);

    // Day 150: each camp soon has its band of the independents, camping on it.
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const auto& point : migrants->GetSpawnPoints())
                if (LiveMigrants(point) == 0 || !point.migrants.front()->IsCamping()) return false;
            return true;
        },
        600));
    for (const auto& point : migrants->GetSpawnPoints()) {
        ASSERT_EQ(LiveMigrants(point), 1u);
        const KVBrigade& band = *point.migrants.front();
        EXPECT_LT(band.GetPosition().DistanceSquared(point.pos), 25.0f);
        EXPECT_EQ(band.GetBrigadeType()->GetTypeName(), "migrantbrigade");
        EXPECT_EQ(band.GetOwnFactionIndex(), 0);
        EXPECT_EQ(band.GetUnitCount(), 3u);
        EXPECT_EQ(point.props.size(), 1u) << "the camp's stone";
    }
    // The pastures are marked, but out of season no flock comes.
    for (const auto& point : sheep->GetSpawnPoints()) {
        ASSERT_FALSE(point.props.empty());
        EXPECT_EQ(point.props.front()->GetPosition(), point.pos);
        EXPECT_GE(point.props.size(), 6u) << "the centre and a ring of props 4 to 8 apart, 7 from it";
    }
    ASSERT_TRUE(RunFrames(60));
    EXPECT_TRUE(sheep->GetSheep().empty());
    const std::size_t bands = Independents().GetBrigades().size();

    // The year's last hours run out: the flocks come, one a frame, at most four.
    Game().SetGameDay(359.95f);
    ASSERT_TRUE(RunUntil([&] { return sheep->GetSheep().size() >= 3; }, 1500))
        << "day " << Game().GetGameDay() << ", " << sheep->GetSheep().size() << " flocks";
    EXPECT_LT(std::fmod(Game().GetGameDay(), 360.0f), 90.0f);
    for (const auto& flock : sheep->GetSheep()) {
        ASSERT_TRUE(flock.IsValid());
        bool onPasture = false;
        for (const auto& point : sheep->GetSpawnPoints())
            onPasture = onPasture || flock->GetPosition().DistanceSquared(point.pos) < 36.0f;
        EXPECT_TRUE(onPasture);
    }
    EXPECT_EQ(Independents().GetBrigades().size(), bands) << "flocks join no faction";
}

}  // namespace spawn_points_play
