// What the brigade itself answers its units: its threat from the game's table, whether its group
// slot is free, and the values it keeps for their tick and its plates.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "BrigadeFixture.h"
#include "game/brigades/KVBrigade.h"
#include "game/nav/KVPressurePlateDynamic.h"
#include "game/session/KVGame.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;

class BrigadeUnitServicesTest : public testing::Test {
protected:
    // The brigade as the class row makes it; the game's list owns it.
    KVBrigade& Make(int32_t units) {
        auto* brigade = new KVBrigade(&types.app, types.Find("escort"));
        if (units > 0) brigade->SpawnUnits(units);
        return *brigade;
    }

    kvbrigadetest::BrigadeTypes types;
};

TEST_F(BrigadeUnitServicesTest, ThreatIsTheClassEntryPerManAndNothingForThoseOutOfTheFight) {
    std::array<float, 10> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = 1.5f + static_cast<float>(i);
    types.game->SetBrigadeThreatTable(table);
    KVBrigade& brigade = Make(8);
    ASSERT_EQ(brigade.GetUnitCount(), 8u);
    const auto cls = static_cast<std::size_t>(brigade.GetBrigadeType()->GetDefinition().threatclass);
    EXPECT_FLOAT_EQ(brigade.GetThreat(), table[cls] * 8.0f);

    const struct {
        Captive     state;
        bool        dummy;
        float       threat;
        const char* what;
    } cases[] = {
        {Captive::Normal, false, table[cls] * 8.0f, "fighting"},
        {Captive::Routing, false, 0.0f, "routing"},
        {Captive::Surrendered, false, 0.0f, "surrendered"},
        {Captive::Normal, true, 0.0f, "a group's dummy head"},
    };
    for (const auto& c : cases) {
        brigade.SetCaptiveState(c.state);
        brigade.SetDummy(c.dummy);
        EXPECT_FLOAT_EQ(brigade.GetThreat(), c.threat) << c.what;
    }
    EXPECT_FLOAT_EQ(Make(0).GetThreat(), 0.0f) << "no men";
}

TEST_F(BrigadeUnitServicesTest, TheGroupSlotIsFreeInTheFrontRowBehindTheHeadOnly) {
    KVBrigade& head = Make(0);
    head.SetDummy(true);
    KVBrigade& front = Make(0);
    KVBrigade& behind = Make(0);
    EXPECT_TRUE(front.IsGroupSlotFree()) << "ungrouped";
    front.GetGroupLinks().SetLink(KVBrigade::GroupLinkFront, 0, head.GetSelfRef());
    behind.GetGroupLinks().SetLink(KVBrigade::GroupLinkFront, 0, front.GetSelfRef());
    ASSERT_EQ(behind.GetGroupLeader(0), &head);
    EXPECT_TRUE(front.IsGroupSlotFree()) << "only the head stands in front";
    EXPECT_FALSE(behind.IsGroupSlotFree()) << "a member stands in front";
}

TEST_F(BrigadeUnitServicesTest, ANewBrigadeHasShownNoChargeTagAndFollowsEachDynamicPlateOnce) {
    KVBrigade& brigade = Make(0);
    // A day-0 mark would hold back the first charge tag of a battle fought early in the game.
    EXPECT_LT(brigade.GetChargeTagDay(), 0.0f);
    EXPECT_TRUE(brigade.UsesSeparation()) << "units keep apart from enemies unless told otherwise";
    EXPECT_FALSE(brigade.GetRallyObject().IsValid()) << "no task force to rally with";

    KVPressurePlateDynamic plate("follow", "hero");
    brigade.AddDynamicPressurePlate(&plate);
    brigade.AddDynamicPressurePlate(&plate);
    brigade.AddDynamicPressurePlate(nullptr);
    EXPECT_EQ(brigade.GetDynamicPressurePlates(), std::vector<KVPressurePlateDynamic*>{&plate});
}

}  // namespace
