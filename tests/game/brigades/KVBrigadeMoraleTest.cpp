/*
 * Checks how a brigade's morale moves towards its target and what sets its ceiling. The fixture
 * fixes round tuning figures so that expected values can be worked out by hand. A test sets up
 * supplies, fights, crowding, buffs or a captor, then sets how many days the frame covers and
 * calls UpdateMorale once for each step. Morale carries over from step to step, so the order of
 * the rows matters where one brigade runs through a table. Later tests follow the results
 * outwards, to the selection panel and the tutorial tips, and the last one swaps in the data set's
 * own figures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../session/ShippedTuning.h"
#include "../session/SyntheticSession.h"
#include "../world/SilentWorldEvents.h"
#include "BrigadeTickTestSupport.h"
#include "game/session/KVGame.h"
#include "game/world/KVSelectionRefresh.h"

namespace {

using kvticktest::TickBrigade;
using kvticktest::TickBrigadeType;

// The buff numbers under which the tests give a brigade its shrine bonus and its rebellion status.
constexpr int32_t kMoraleBuff = 12, kRebellionBuff = 26;

class BrigadeMoraleTest : public ::testing::Test {
protected:
    BrigadeMoraleTest() {
        // Rates are per day and the other figures are added to the ceiling. Most tests step half a
        // day, so healing at 0.1 gives 0.05 a step and starving at -0.2 takes 0.1.
        KVTuning tuning;
        tuning.moraleHealRate = 0.1f;
        tuning.moraleLowSupplyBuff = -0.2f;
        tuning.moraleHeroicsBuff = 0.5f;
        tuning.moraleShrineBuff = 0.3f;
        tuning.moraleMercenaryBuff = -0.25f;
        tuning.moraleAllyBuff = 0.2f;
        host.game.SetTuning(tuning);
        host.game.DefineSchedulerBins();
        // Added first, so this faction has index 0 and the next one index 1, which the tests use
        // as captor and rival.
        faction = &host.app.AddFaction("athens");
        host.app.AddFaction("sparta");
        ships.SetWater(true);
    }
    // Destroys the brigades while the types, the buffs and the app they refer to still stand.
    ~BrigadeMoraleTest() override { host.game.GetBrigades().Clear(); }
    TickBrigade& Make(TickBrigadeType* of = nullptr) {
        // No owner is kept here: the game's list owns the brigade, and clearing that list deletes
        // it.
        auto& brigade = *new TickBrigade(&host.app, of ? of : &type);
        // Stocked from the start, so a brigade starves only where a test takes the supplies away.
        brigade.AddCargo(KVCmdObject::kCargoSupplies, 10.0f);
        return brigade;
    }
    // The update reads its elapsed time from the frame age, so the age has to be set before each
    // call.
    void Step(TickBrigade& brigade, float days) {
        kvworldtest::SetFrameAge(brigade, days);
        brigade.UpdateMorale();
    }

    kvworldtest::TestBuffType   moraleBuff{kMoraleBuff, 1.0f};
    kvworldtest::TestBuffType   rebellion{kRebellionBuff, 1.0f};
    TickBrigadeType           type;
    TickBrigadeType           steady;
    TickBrigadeType           ships;  // the containers that take soldiers aboard
    kvworldtest::TestApp        host;
    kvworldtest::TestFaction*   faction = nullptr;
};

TEST_F(BrigadeMoraleTest, TheCeilingAddsItsBuffs) {
    struct Case {
        const char*                          what;
        std::function<void(TickBrigade&)> set;
        float                                ceiling;
    };
    // The ceiling starts at 1 and the buffs are added. A captor costs 0.25, which gives 0.75.
    // Under allied control that loss does not apply and 0.2 is added, giving 1.2 and not 0.95.
    // Heroics are scaled by their total: 0.5 * 0.375 = 0.1875. The shrine adds 0.3.
    const Case cases[] = {
        {"plain", [](TickBrigade&) {}, 1.0f},
        {"held by a captor", [](TickBrigade& b) { b.SetCaptorFaction(1); }, 0.75f},
        {"held by a captor, under allied control", [](TickBrigade& b) { b.SetCaptorFaction(1); b.alliedControl = true; },
         1.2f},
        {"heroics total 0.375", [](TickBrigade& b) { b.SetHeroics(2, 1); }, 1.1875f},
        {"at a shrine", [](TickBrigade& b) { b.AddBuff(kMoraleBuff, 1.0f, -1.0f); }, 1.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickBrigade& brigade = Make();
        c.set(brigade);
        EXPECT_FLOAT_EQ(c.ceiling, brigade.GetMoraleCeiling());
    }
    // This changes the type shared by the brigades above, so it has to come after the table, where
    // a captor still costs 0.25.
    type.SetBuildsForCaptor(true);
    TickBrigade& built = Make();
    built.SetCaptorFaction(1);
    EXPECT_FLOAT_EQ(1.0f, built.GetMoraleCeiling()) << "built for its captor, it is no mercenary";
    // Inside a container the container's shrine counts.
    TickBrigade& ship = Make(&ships);
    // The buff is given to the ship alone, so the 1.3 read from the passenger can come only from
    // its container.
    ship.AddBuff(kMoraleBuff, 1.0f, -1.0f);
    TickBrigade& carried = Make();
    ship.AddContained(KVCmdObject::Ref(carried.Self()));
    EXPECT_FLOAT_EQ(1.3f, carried.GetMoraleCeiling());
}

// Target 0.7 (an overextension of 0.4), half a day a step: the value after each step,
// worked out by hand from the rules of the step.
TEST_F(BrigadeMoraleTest, ASeriesOfStepsFallsHealsHoldsAndCrowds) {
    faction->SetOverextension(0.4f);
    TickBrigade& brigade = Make();
    struct Expected {
        const char* what;
        float       supplies;
        float       fightTimer;
        float       crowding;
        float       morale;
    };
    // Morale starts at 1 and falls 0.1 a step while above the target, stopping at 0.7. Below it,
    // healing adds 0.05, but only from half a day after a fight: 0.49 holds and 0.5 heals.
    // Supplies of 0.1 still count as starving. Crowding is taken off before healing, as in 0.7 -
    // 0.25 + 0.05 = 0.5. With crowding at 1 the loss stops at 0 and healing then gives 0.05.
    const Expected steps[] = {
        {"above target: falls by 0.1", 10, 5, 0, 0.9f},
        {"above target, fought recently: still falls", 10, 0.2f, 0, 0.8f},
        {"above target", 10, 5, 0, 0.7f},
        {"at target: heals no higher", 10, 5, 0, 0.7f},
        {"starving: below target too", 0, 5, 0, 0.6f},
        {"starving", 0.1f, 5, 0, 0.5f},
        {"fought 0.3 days ago: holds", 10, 0.3f, 0, 0.5f},
        {"fought 0.49 days ago: holds", 10, 0.49f, 0, 0.5f},
        {"fought 0.5 days ago: heals", 10, 0.5f, 0, 0.55f},
        {"heals", 10, 5, 0, 0.6f},
        {"heals", 10, 5, 0, 0.65f},
        {"heals", 10, 5, 0, 0.7f},
        {"heals no higher", 10, 5, 0, 0.7f},
        {"crowded 0.25: loses 0.25, heals 0.05", 10, 5, 0.25f, 0.5f},
        {"crowded", 10, 5, 0.25f, 0.3f},
        {"crowded", 10, 5, 0.25f, 0.1f},
        {"crowded 1: never below 0", 10, 5, 1.0f, 0.05f},
        {"heals", 10, 5, 0, 0.1f},
        {"starving at 0.1: stays at 0", 0, 5, 0, 0.0f},
        {"starving at 0", 0, 5, 0, 0.0f},
    };
    for (const Expected& step : steps) {
        SCOPED_TRACE(step.what);
        // AddCargo takes a change and not a new amount, so the stock already held is subtracted
        // from the wanted one.
        brigade.AddCargo(KVCmdObject::kCargoSupplies, step.supplies - brigade.GetCargo(KVCmdObject::kCargoSupplies));
        brigade.SetCombatTimer(0, step.fightTimer);
        brigade.SetCrowdingLevel(step.crowding);
        Step(brigade, 0.5f);
        EXPECT_NEAR(step.morale, brigade.GetMorale(), 1e-5f);
    }
}

TEST_F(BrigadeMoraleTest, StarvingNeedsBothTheBrigadeAndItsContainerEmptyAndNeverInACityOrFort) {
    struct Case {
        const char* what;
        int         container;  // 0 none, 1 a ship, 2 a city
        float       containerSupplies;
        float       morale;
    };
    // Half a day of starving costs 0.2 * 0.5 = 0.1, so 0.9 means starving and 1.0 means fed. The
    // city row has no supplies on either side and still loses nothing, so there the place decides
    // and not the stock.
    const Case cases[] = {
        {"on the map", 0, 0, 0.9f},
        {"aboard an empty ship", 1, 0, 0.9f},
        {"aboard a stocked ship", 1, 5, 1.0f},
        {"in a city", 2, 0, 1.0f},
    };
    kvworldtest::TestWorld world{host.game};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickBrigade& brigade = Make();
        // Takes away exactly the 10 that Make puts in, leaving the brigade itself empty in all the
        // cases.
        brigade.AddCargo(KVCmdObject::kCargoSupplies, -10.0f);
        KVCmdObject* holder = nullptr;
        if (c.container == 1) holder = &Make(&ships);
        if (c.container == 2) holder = &world.Add(new kvsynth::City(&host.app, RV3Vector()), 700 + c.container);
        if (holder) {
            // A ship from Make already carries 10, so the change is worked out from what the
            // holder has: -10 for the empty ship and -5 for the stocked one.
            holder->AddCargo(KVCmdObject::kCargoSupplies, c.containerSupplies - holder->GetCargo(KVCmdObject::kCargoSupplies));
            holder->AddContained(KVCmdObject::Ref(brigade.Self()));
        }
        Step(brigade, 0.5f);
        EXPECT_NEAR(c.morale, brigade.GetMorale(), 1e-5f);
        // Parts the two at the end of the case. The local world goes when the test body ends,
        // before the fixture clears the brigades.
        if (holder) holder->RemoveContained(brigade.GetID());
    }
}

TEST_F(BrigadeMoraleTest, PinnedBrigadesSitAtTheirCeilingAndLoseTheRebellionStatus) {
    struct Case {
        const char*                          what;
        std::function<void(TickBrigade&)> set;
    };
    // A type of its own, so that switching morale off does not touch the brigades in the other
    // cases.
    steady.SetUsesMorale(false);
    const Case cases[] = {
        {"stays happy", [](TickBrigade& b) { b.SetFlag(KVBrigade::kFlagStayHappy, true); }},
        {"a rebel", [](TickBrigade& b) { b.SetCaptive(KVBrigade::BrigadeCaptiveState::Rebel); }},
        {"a type without morale", [&](TickBrigade& b) { b.SetBrigadeType(&steady); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickBrigade& brigade = Make();
        c.set(brigade);
        // Lifts the ceiling to 1 + 0.2 = 1.2. A brigade merely reset to full morale would show
        // 1.0, so this tells the two apart.
        brigade.alliedControl = true;
        // Low morale, no supplies, full crowding and the rebellion buff would all keep an ordinary
        // brigade down. One step must still bring this one to its ceiling and remove the buff.
        brigade.SetMorale(0.1f);
        brigade.AddCargo(KVCmdObject::kCargoSupplies, -10.0f);
        brigade.SetCrowdingLevel(1.0f);
        brigade.AddBuff(kRebellionBuff, 0.5f, -1.0f);
        Step(brigade, 0.5f);
        EXPECT_FLOAT_EQ(1.2f, brigade.GetMorale());
        EXPECT_FALSE(brigade.HasBuff(kRebellionBuff));
    }
}

TEST_F(BrigadeMoraleTest, ASelectedBrigadeRefreshesThePanelOnlyWhenTheShownValueChanges) {
    TickBrigade& brigade = Make();
    brigade.Select();
    // The target drops with overextension: 0.4 gave 0.7 in the steps above and 0.5 gives 0.625,
    // both of which fit 1 - 0.75 * overextension.
    faction->SetOverextension(0.5f);  // target 0.625
    brigade.SetMorale(0.625f);
    KVSelectionRefresh& refresh = brigade.GetWorld()->Selection().GetSelectionRefresh();
    // Cleared after selecting and setting up, so that a bit found later was raised by a step.
    refresh.SetMask(0);
    Step(brigade, 0.5f);
    EXPECT_EQ(0u, refresh.GetMask()) << "at its target it stays";
    // The panel shows the percentage rounded up, so 0.631 reads 64. A thousandth of a day takes
    // off about 0.0002, which still reads 64. The half day then brings morale down to the target
    // of 0.625, which reads 63, and the panel is refreshed.
    brigade.SetMorale(0.631f);
    Step(brigade, 0.001f);
    EXPECT_EQ(0u, refresh.GetMask()) << "64 shown before and after";
    Step(brigade, 0.5f);
    EXPECT_NE(0u, refresh.GetMask()) << "64 to 63";
}

// Keeps the tutorial topics the world raises.
struct TipEvents : kvtest::SilentWorldEvents {
    void ShowTip(int32_t topic) override { tips.push_back(topic); }
    std::vector<int32_t> tips;
};

// The tutorial explains low morale when one of the player's own brigades falls below half, and
// never for a rival's brigade. Real brigades of a type that eats, starving on open ground: each
// loses a whole morale a day.
TEST_F(BrigadeMoraleTest, APlayersBrigadeBelowHalfMoraleRaisesTheLowMoraleTip) {
    auto owned = std::make_unique<TipEvents>();
    // Taken before ownership passes to the game, so that the test can still read the recorded
    // tips.
    TipEvents& events = *owned;
    host.game.SetWorldEvents(std::move(owned));
    host.game.GetFactionTable().SetPlayerFactionIndex(0);
    KVTuning tuning = host.game.GetTuning();
    tuning.moraleLowSupplyBuff = -1.0f;
    host.game.SetTuning(tuning);
    // The type outlives the game's list, which owns the brigades made of it.
    const std::unique_ptr<KVBrigadeType> eaters = kvworldtest::BrigadeTypeOf(
        KVBrigadeType::Subclass::None, 1.0f, 0, "<usemorale>1</usemorale><consumesupplies>1</consumesupplies>");
    // Neither brigade is given supplies, so both starve from the first step.
    KVBrigade& own = *new KVBrigade(&host.app, eaters.get());
    own.SetOwnFaction(0);
    KVBrigade& rival = *new KVBrigade(&host.app, eaters.get());
    rival.SetOwnFaction(1);
    struct Step {
        const char* what;
        float       days;
        float       morale;
        bool        tip;
    };
    // At a loss of 1 a day the values are 1 - 0.3 = 0.7, then 0.55, then 0.45, and the last full
    // day stops at 0. The final row expects the tip again, so it is raised on an update below half
    // and not just on the one that crosses it.
    const Step steps[] = {
        {"well above half", 0.3f, 0.7f, false},
        {"just above half", 0.15f, 0.55f, false},
        {"below half", 0.1f, 0.45f, true},
        {"broken", 1.0f, 0.0f, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        events.tips.clear();
        for (KVBrigade* brigade : {&own, &rival}) {
            kvworldtest::SetFrameAge(*brigade, step.days);
            brigade->UpdateMorale();
        }
        // The rival starves alike, and its morale raises nothing.
        ASSERT_NEAR(step.morale, own.GetMorale(), 1e-4f);
        ASSERT_NEAR(step.morale, rival.GetMorale(), 1e-4f);
        // The list must hold topic 4 exactly once although both brigades are below half, which
        // shows that the rival added none.
        EXPECT_EQ(step.tip ? std::vector<int32_t>{4} : std::vector<int32_t>{}, events.tips);
    }
    // Cleared here and not left to the fixture's destructor, which runs only after the local type
    // is gone.
    host.game.GetBrigades().Clear();
}

// On the data set's own figures a broken brigade left in peace heals whole in days, frame by frame
// as the program steps it, and a starving one breaks in days; a mercenary's ceiling stays above
// half.
TEST_F(BrigadeMoraleTest, OnTheShippedFiguresMoraleHealsInDaysAndStarvingBreaksABrigadeInDays) {
    // Replaces the round figures set by the fixture, so the checks below give ranges of days and
    // not exact values.
    kvtest::UseShippedConstants(host.game);
    TickBrigade& brigade = Make();
    // The last fight is put well back, because a recent one would hold healing off.
    brigade.SetCombatTimer(0, 5.0f);
    brigade.SetMorale(0.0f);
    constexpr float kFrame = 1.0f / 150.0f;  // a frame of 33 ms in a day of 5 s
    int frames = 0;
    // The limit of 60 days keeps the loop from running on for good if morale never reaches 1. The
    // checks after it ask for 2 to 20 days, which is 300 to 3000 frames.
    while (brigade.GetMorale() < 1.0f && frames < 150 * 60) {
        Step(brigade, kFrame);
        ++frames;
        if (frames == 150) EXPECT_LT(brigade.GetMorale(), 0.5f) << "a day heals less than half";
    }
    EXPECT_FLOAT_EQ(1.0f, brigade.GetMorale());
    EXPECT_GE(frames, 150 * 2) << "whole again only after days";
    EXPECT_LE(frames, 150 * 20);

    brigade.AddCargo(KVCmdObject::kCargoSupplies, -brigade.GetCargo(KVCmdObject::kCargoSupplies));
    int starved = 0;
    // Whole days are enough here. Morale starts from the 1 reached above, and the count again has
    // a limit, so a brigade that never breaks fails the last check instead of hanging.
    while (brigade.GetMorale() > 0.0f && starved < 60) {
        Step(brigade, 1.0f);
        ++starved;
    }
    EXPECT_GE(starved, 2);
    EXPECT_LT(starved, 60);

    // A captor without allied control makes the brigade a mercenary, so the ceiling has to drop
    // below 1 while staying above half.
    brigade.SetCaptorFaction(1);
    EXPECT_GT(brigade.GetMoraleCeiling(), 0.5f);
    EXPECT_LT(brigade.GetMoraleCeiling(), 1.0f);
}

}  // namespace
