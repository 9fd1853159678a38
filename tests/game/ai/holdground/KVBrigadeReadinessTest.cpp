// What the hold-ground goal asks of a brigade before it counts it in: can it fight hand to hand,
// was it hit lately, does it stand inside a place.
#include <gtest/gtest.h>

#include "../GoalSessionFixture.h"

namespace kvbrigadereadinesstest {

using namespace kvgoaltest;

class BrigadeReadinessTest : public GoalSession {};

}  // namespace kvbrigadereadinesstest

using namespace kvbrigadereadinesstest;

TEST_F(BrigadeReadinessTest, OnlyAFreeBrigadeWithAMeleeAttackCanMelee) {
    // A melee value of zero in a ranged kind leaves these archers without a melee attack, so they
    // must fail in all five states, even where the soldiers pass.
    Kind& unarmed = kinds.emplace_back(lineType.get(), Threat::LightRanged, 0.0f);
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& archers = Brigade(unarmed, {24.3f, 20.3f});
    const struct {
        Captive state;
        bool    melee;
    } cases[] = {{Captive::Normal, true}, {Captive::Routing, false}, {Captive::Surrendered, false},
                 {Captive::Slave, false}, {Captive::Rebel, true}};
    // Rebels still count as free to fight; routing, surrendered and enslaved brigades do not.
    for (const auto& c : cases) {
        men.SetCaptive(c.state);
        archers.SetCaptive(c.state);
        EXPECT_EQ(men.CanMelee(), c.melee) << static_cast<int>(c.state);
        EXPECT_FALSE(archers.CanMelee()) << static_cast<int>(c.state);
    }
}

TEST_F(BrigadeReadinessTest, ContactWithinAWindowReadsEitherHitTimerAndHabitationsHoldButShipsDoNot) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    const struct {
        float melee, brigadeHit, otherHit, window;
        bool  contact;
    } cases[] = {{0.0f, 1.0f, 1.0f, 0.5f, false},  // melee alone is no contact
                 {1.0f, 0.4f, 1.0f, 0.5f, true},
                 {1.0f, 1.0f, 0.4f, 0.5f, true},
                 {1.0f, 0.5f, 0.5f, 0.5f, false}};
    // Timer 0 is melee and must be ignored. Either of timers 1 and 2 is enough, and the comparison
    // is strict: 0.4 is within a window of 0.5, but 0.5 is not.
    for (const auto& c : cases) {
        men.SetCombatTimer(0, c.melee);
        men.SetCombatTimer(1, c.brigadeHit);
        men.SetCombatTimer(2, c.otherHit);
        EXPECT_EQ(men.HadContactWithin(c.window), c.contact) << c.brigadeHit << " " << c.otherHit;
    }

    EXPECT_FALSE(men.IsInHabitation());
    const float side = session.RegionSide();
    TickBrigade& ship = Brigade(ships, {side * (static_cast<float>(session.SeaColumn()) + 1.5f), side * 1.5f});
    // Being contained is not enough; the kind of container decides. The ship leaves the answer
    // false, while the city below turns it true.
    ship.AddContained(KVCmdObject::Ref(men.Self()));
    EXPECT_FALSE(men.IsInHabitation()) << "aboard a ship";
    // A second brigade is used for the city because the first is already aboard the ship.
    TickBrigade& garrison = Brigade(soldiers, {24.3f, 20.3f});
    kvsynth::City& city = *session.cities[0];
    city.AddContained(KVCmdObject::Ref(garrison.Self()));
    EXPECT_TRUE(garrison.IsInHabitation());
}
