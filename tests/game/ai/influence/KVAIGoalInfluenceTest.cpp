#include "game/ai/KVAIGoal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "../../brigades/BrigadeFixture.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/brigades/KVBrigade.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Exception.h"

namespace kvinfluencetest {

// A goal kind whose constants the test sets.
struct TunedGoal : kvaitest::KindGoal {
    explicit TunedGoal(KVEntityFaction* faction) : KindGoal(faction, KVAIGoal::kGoalDefend) {}
    const float* GetConstants() const override { return tuned ? constants.data() : nullptr; }
    std::array<float, 36> constants{};
    bool                  tuned = true;
};

class CombatInfluenceTest : public testing::Test {
protected:
    CombatInfluenceTest() {
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        std::array<float, 10> table{};
        table.fill(1.0f);
        types.game->SetBrigadeThreatTable(table);
        goal = new TunedGoal(&faction);
        goal->constants[0] = 0.5f;   // friendly weight
        goal->constants[1] = 20.0f;  // friendly reach
        goal->constants[2] = 12.0f;  // enemy reach
    }
    // A brigade of the game's own class with men of the faction.
    KVBrigade& Make(const char* type, int32_t units, int32_t factionIndex) {
        auto* brigade = static_cast<KVBrigade*>(types.Find(type)->KVBrigadeType::CreateInstance().release());
        brigade->SpawnUnits(units);
        brigade->SetOwnFaction(factionIndex);
        return *brigade;
    }
    float At(float distance, KVBrigade& brigade) {
        return goal->GetCombatInfluence({distance, 0.0f}, brigade, {0.0f, 0.0f});
    }

    kvaitest::AIProcessState     state;
    kvbrigadetest::BrigadeTypes  types;
    KVAIPlanManager              plans{&types.app};
    kvworldtest::TestFactionType factionType{"athens"};
    kvworldtest::TestFaction     faction{&factionType};
    TunedGoal*                   goal = nullptr;
};

}  // namespace kvinfluencetest

using kvinfluencetest::CombatInfluenceTest;

// The escort throws missiles (a core of 4); the levy does not (2). Every class counts 1 a man.
TEST_F(CombatInfluenceTest, ABrigadesWeightFallsOffFromItsCoreToItsReach) {
    KVBrigade& enemy = Make("escort", 8, 2);
    ASSERT_TRUE(enemy.IsAvailable());
    const float threat = enemy.GetThreatFromTable(false, types.game->GetBrigadeThreatTable().data());
    ASSERT_GT(threat, 0.0f);
    const struct {
        float distance, share;
    } cases[] = {{0.0f, 1.0f}, {4.0f, 1.0f}, {8.0f, 0.5f}, {12.0f, 0.0f}, {30.0f, 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(At(c.distance, enemy), -threat * c.share) << c.distance;

    KVBrigade& friendly = Make("escort", 8, 1);
    EXPECT_FLOAT_EQ(At(12.0f, friendly), threat * 0.5f * (1.0f - 8.0f / 16.0f)) << "its reach, times the weight";
    enemy.SetDummy(true);
    EXPECT_FLOAT_EQ(At(0.0f, enemy), 0.0f) << "a dummy";
    goal->tuned = false;
    EXPECT_THROW(At(0.0f, friendly), RV3Exception);
}

TEST_F(CombatInfluenceTest, AReachNotBeyondTheCoreCountsInsideTheCoreOnly) {
    KVBrigade& enemy = Make("escort", 8, 2);
    const float threat = enemy.GetThreatFromTable(false, types.game->GetBrigadeThreatTable().data());
    for (float reach : {4.0f, 2.0f, 0.0f}) {
        goal->constants[2] = reach;
        EXPECT_FLOAT_EQ(At(3.0f, enemy), -threat) << "within the core, reach " << reach;
        EXPECT_FLOAT_EQ(At(4.0f, enemy), -threat) << "at the core, reach " << reach;
        EXPECT_FLOAT_EQ(At(5.0f, enemy), 0.0f) << "beyond it, reach " << reach;
    }
}
