// The threat the AI weighs a brigade by against a threat table: its men by class, scaled down
// when shaken, with the brigades of its group chain behind it when asked.

#include <gtest/gtest.h>

#include <array>

#include "BrigadeFixture.h"
#include "BrigadeTickTestSupport.h"
#include "game/brigades/KVBrigade.h"

namespace kvthreattabletest {

// Makes brigades of one type, with real units, and weighs them against a table the test fills
// itself.
class aiinfluence : public testing::Test {
protected:
    aiinfluence() {
        // Gives each class a different value, 1.5, 2.5, 3.5 and so on, so reading the wrong entry
        // shows in the result.
        for (std::size_t i = 0; i < table.size(); ++i) table[i] = 1.5f + static_cast<float>(i);
    }
    kvticktest::TickBrigade& Make(uint32_t units, float morale = 1.0f) {
        auto* brigade = new kvticktest::TickBrigade(&types.app, types.Find("escort"));
        if (units > 0) brigade->SpawnUnits(static_cast<int32_t>(units));
        brigade->SetMorale(morale);
        return *brigade;
    }
    // The threat of one man: the table's entry for the class in the type's definition. The tests
    // multiply it by the number of men.
    float PerMan() const {
        return table[static_cast<std::size_t>(types.Find("escort")->GetDefinition().threatclass)];
    }

    kvbrigadetest::BrigadeTypes types;
    std::array<float, KVBrigade::kThreatClassCount> table{};
};

}  // namespace kvthreattabletest

using kvthreattabletest::aiinfluence;

TEST_F(aiinfluence, ABrigadesThreatIsItsMenByClassScaledBelowMorale075) {
    // From 0.75 up the threat is taken whole. Below that the scale is (morale - 0.1) / 0.65 + 0.1,
    // where the first part does not fall under 0, so 0.1 and -0.5 both end at 0.1.
    const struct {
        float       morale;
        float       scale;
        const char* what;
    } cases[] = {
        {1.0f, 1.0f, "full morale"},
        {0.75f, 1.0f, "0.75 is not scaled"},
        {0.74f, 0.64f / 0.65f + 0.1f, "0.74 is"},
        {0.1f, 0.1f, "a tenth at 0.1"},
        {-0.5f, 0.1f, "below 0 counts as 0"},
    };
    for (const auto& c : cases) {
        kvticktest::TickBrigade& brigade = Make(8, c.morale);
        ASSERT_EQ(brigade.GetUnitCount(), 8u);
        EXPECT_FLOAT_EQ(brigade.GetThreatFromTable(false, table.data()), PerMan() * 8.0f * c.scale) << c.what;
    }
    kvticktest::TickBrigade& brigade = Make(8);
    EXPECT_FLOAT_EQ(brigade.GetThreatFromTable(false, nullptr), 0.0f) << "no table";
    brigade.SetCaptive(KVBrigade::BrigadeCaptiveState::Routing);
    EXPECT_FLOAT_EQ(brigade.GetThreatFromTable(false, table.data()), 0.0f) << "routing";
    brigade.SetCaptive(KVBrigade::BrigadeCaptiveState::Surrendered);
    EXPECT_FLOAT_EQ(brigade.GetThreatFromTable(false, table.data()), 0.0f) << "surrendered";
    // Back to normal first, so that the 0 expected next comes from the dummy flag and not from the
    // surrender.
    brigade.SetCaptive(KVBrigade::BrigadeCaptiveState::Normal);
    brigade.SetDummy(true);
    EXPECT_FLOAT_EQ(brigade.GetThreatFromTable(false, table.data()), 0.0f) << "a group's dummy head";
}

// The sum starts at the brigade asked and runs down its followers, never up to those ahead of it,
// so the same chain gives a different answer at each link.
TEST_F(aiinfluence, WithFollowersTheGroupChainBehindTheBrigadeIsAdded) {
    kvticktest::TickBrigade& head = Make(0);
    head.SetDummy(true);
    kvticktest::TickBrigade& first = Make(8);
    kvticktest::TickBrigade& second = Make(4, 0.74f);
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, first);
    kvworldtest::LinkBrigades(first, KVBrigade::GroupLinkBack, second);
    ASSERT_EQ(head.GetFollower(0), &first);
    ASSERT_EQ(first.GetFollower(0), &second);
    // Each brigade is scaled by its own morale before the sum: the eight men count whole at 1, and
    // only the four at 0.74 are scaled.
    const float firstThreat = PerMan() * 8.0f, secondThreat = PerMan() * 4.0f * (0.64f / 0.65f + 0.1f);
    EXPECT_FLOAT_EQ(head.GetThreatFromTable(true, table.data()), firstThreat + secondThreat)
        << "a dummy head has no men, but its group counts";
    EXPECT_FLOAT_EQ(first.GetThreatFromTable(true, table.data()), firstThreat + secondThreat);
    // The same brigade without its followers, which shows that the second one counts only when
    // asked for.
    EXPECT_FLOAT_EQ(first.GetThreatFromTable(false, table.data()), firstThreat);
    EXPECT_FLOAT_EQ(second.GetThreatFromTable(true, table.data()), secondThreat) << "nobody behind it";
}
