/*
 * Puts units at chosen places in test brigades and checks what the brigade answers about them: the
 * closest unit, the closest to a line, a random one, distances, blocked space and shares. Brigades
 * made by Add share one formation, whose spacing and rows feed the space and front-row answers. A
 * brigade's unit count is set apart from its list of units, and several tests let the two differ
 * on purpose. Most distances stand just on either side of a limit, or close to a rival's cost, so
 * a small change in the weighing changes the answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BrigadeHelperTestSupport.h"
#include "game/units/KVUnitAction.h"
#include "platform/CrtRand.h"

namespace {

using kvhelpertest::HelperBrigade;
using kvhelpertest::HelperType;
using kvworldtest::ThrownMessage;

// Places in rows: what the front-row queries read.
struct RowFormation : kvformationtest::SizedFormation {
    using SizedFormation::SizedFormation;
    void AddRowPlace(uint32_t row) {
        AddPosition(RV3Vector(0.0f, -static_cast<float>(row)), RV3Vector(0.0f, 1.0f), row);
        m_count = static_cast<uint32_t>(m_positions.size());
    }
};

class BrigadeUnitQueriesTest : public ::testing::Test {
protected:
    BrigadeUnitQueriesTest() {
        // The limits in the line and space tests depend on this spacing, so changing it moves
        // their expected values.
        formation.SetSpacing(0.5f, 0.6f);
        dying.type = KVUnitAction::Dying;
        dead.type = KVUnitAction::Dead;
    }

    // The unit count given here adds nothing to the list: until a test calls AddUnitAt, the
    // brigade has a count but no units.
    HelperBrigade& Add(uint32_t id, uint32_t units = 10) {
        HelperBrigade& b = brigades.Add(id, type, units);
        b.current = &formation;
        return b;
    }
    // A unit at squared distance d from the origin, the angle (degrees) off the y axis.
    static RV3Vector At(float squared, float degrees) {
        const float r = std::sqrt(squared), a = degrees * 3.14159265f / 180.0f;
        return RV3Vector(r * std::sin(a), r * std::cos(a));
    }

    HelperType                              type;
    // Before the session: the units of its list leave the actions they play as they go.
    KVUnitAction                            dying, dead;
    // The formation is built from this type, so the type must be declared first. In the same way
    // the host must come before the brigades, which use its game.
    std::unique_ptr<KVEntityFormationType>  rows = kvformationtest::MakeType<KVEntityFormationType>();
    RowFormation                            formation{rows.get(), 1.0f, 1.0f};
    kvworldtest::TestApp                    host;
    kvhelpertest::HelperWorld               brigades{host.game};
    const RV3Vector                         origin{0.0f, 0.0f};
    const RV3Vector                         ahead{0.0f, 1.0f};
};

TEST_F(BrigadeUnitQueriesTest, AnUncachedBrigadeRefusesEveryQueryButTheEmptyAnswers) {
    HelperBrigade& b = Add(1);
    const HelperBrigade& other = Add(2);
    struct Case {
        const char*           message;
        std::function<void()> query;
    };
    for (const Case& c : {
             // Naming the base class runs KVBrigade's own search even if the helper class
             // overrides it.
             Case{"Cannot find closest unit when brigade is not cached", [&] { b.KVBrigade::FindClosestUnit(origin, ahead, nullptr, 0); }},
             Case{"Cannot find closest enemy to line when brigade is not cached",
                  [&] { b.KVBrigade::FindClosestEnemyToLine(origin, ahead, nullptr); }},
             Case{"Cannot get random unit when brigade is not cached.", [&] { b.GetRandomUnit(); }},
             Case{"Cannot calculate distance between brigades when not cached.",
                  [&] { b.GetUnitDistanceToBrigade(other); }},
             Case{"Can't calculate brigade line intersect when units aren't cached.", [&] { b.IntersectsLine(origin, ahead); }},
             Case{"Can't calculate if unit space is blocked when units aren't cached.",
                  [&] { b.IsUnitSpaceBlocked(origin, 1.0f, nullptr, nullptr); }},
             Case{"Can't determine percent of front units blocked when brigade is not cached.",
                  [&] { b.GetFrontUnitsBlockedRatio(); }},
             Case{"Can't determine percent of units blocked when brigade is not cached.", [&] { b.GetUnitsBlockedRatio(); }},
             Case{"Can't calculate the number of pack units when brigade is not cached.", [&] { b.CountPackUnits(); }}}) {
        EXPECT_EQ(ThrownMessage(c.query), c.message);
    }
    // With a count of 0 these two queries answer before they look at the cache, so an empty
    // brigade does not throw.
    HelperBrigade& empty = Add(3, 0);
    EXPECT_EQ(empty.GetRandomUnit(), nullptr);
    EXPECT_EQ(empty.GetUnitsBlockedRatio(), 0.0f);
}

TEST_F(BrigadeUnitQueriesTest, TheClosestUnitIsEligibleWeighedAndFacing) {
    HelperBrigade& b = Add(1);
    // This unit and the fading one stay in the list for the whole test at 0.1, nearer than all
    // that follow, so each later answer also shows that they are still passed over.
    KVEntityUnit&  hidden = b.AddUnitAt(At(0.1f, 0.0f));
    hidden.SetFlags(KVEntityUnit::kFlagHidden);
    KVEntityUnit& fading = b.AddUnitAt(At(0.1f, 0.0f));
    fading.fading.fade = 0.99f;
    // A value no distance can take, so that a write on failure would show.
    float distance = -1.0f;
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, ahead, &distance, 0), nullptr) << "hidden or fading units are not found";
    EXPECT_EQ(distance, -1.0f) << "nothing written";

    // Four attackers make this unit cheaper when the last argument is 3: its 1.0 counts as 0.6 and
    // beats 0.8. With 0 the plain distances decide and the idle unit wins. The distance handed
    // back is the unweighed one, so it must not be read as the cost.
    KVEntityUnit& busy = b.AddUnitAt(At(1.0f, 0.0f));
    busy.combatTarget.attackers.resize(4);
    KVEntityUnit& idle = b.AddUnitAt(At(0.8f, 0.0f));
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, ahead, &distance, 3), &busy) << "0.6 against 0.8";
    EXPECT_FLOAT_EQ(distance, 1.0f) << "the plain squared distance";
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, ahead, nullptr, 0), &idle);
    // The fifth attacker turns the advantage round: the unit is now passed over for the idle one.
    busy.combatTarget.attackers.resize(5);
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, ahead, nullptr, 3), &idle) << "five attackers are avoided";

    // A dying action that is merely next is enough to leave the unit out, and so is low health.
    // With both near units gone the one at 4.0 is found, but an argument of 0 skips these tests
    // and the 0.8 unit wins again.
    idle.nextAction = &dying;
    busy.health = -51.0f;
    KVEntityUnit& far = b.AddUnitAt(At(4.0f, 0.0f));
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, ahead, nullptr, 1), &far) << "dying and killed units are left out";
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, ahead, nullptr, 0), &idle) << "unless asked";
}

TEST_F(BrigadeUnitQueriesTest, AUnitCloseByPaysForStandingOffTheDirection) {
    HelperBrigade& b = Add(1);
    KVEntityUnit&  straight = b.AddUnitAt(At(2.0f, 0.0f));
    KVEntityUnit&  aside = b.AddUnitAt(At(1.49f, 60.0f));
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, ahead, nullptr, 0), &straight) << "1.49 + 1 against 2";
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, RV3Vector(0.0f, 0.5f), nullptr, 0), &aside)
        << "no term for a direction that is not a unit vector";
    // The limit is strict: at exactly 1.5 the direction no longer costs anything, so 1.5 beats 2,
    // where 1.49 had lost with 2.49.
    aside.position = At(1.5f, 60.0f);
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, ahead, nullptr, 0), &aside) << "no term from 1.5 on";
}

TEST_F(BrigadeUnitQueriesTest, LinkedUnitsCountForTheirNearnessButTheLineAnswersTheirOwner) {
    HelperBrigade& b = Add(1);
    KVEntityUnit&  owner = b.AddUnitAt(RV3Vector(0.0f, 5.0f));
    // Nearer than the owner, 3 against 5, so this unit would be the answer if the linked unit's
    // nearness did not count.
    KVEntityUnit&  other = b.AddUnitAt(RV3Vector(0.0f, 3.0f));
    auto           towed = host.game.AddUnit(std::make_unique<KVEntityUnit>(&host.app, nullptr));
    towed->position = RV3Vector(0.0f, 1.0f);
    owner.linkedUnits.push_back({towed, nullptr});
    float d = 0.0f;
    EXPECT_EQ(b.KVBrigade::FindClosestUnit(origin, ahead, &d, 0), towed.Get());
    EXPECT_FLOAT_EQ(d, 1.0f);
    // The linked unit's cost of 1 wins the search for its owner, who is then returned with his own
    // distance of 5. The caller therefore gets a unit that may stand farther off than others.
    EXPECT_EQ(b.KVBrigade::FindClosestEnemyToLine(origin, ahead, &d), &owner);
    EXPECT_FLOAT_EQ(d, 5.0f) << "the distance to the owner, not squared";
    (void)other;
}

TEST_F(BrigadeUnitQueriesTest, TheLineCostIsTheDistanceOffTheLinePlusAlongIt) {
    HelperBrigade& b = Add(1);
    KVEntityUnit&  offLine = b.AddUnitAt(RV3Vector(1.5f, 1.0f));  // 1.5 + 1
    KVEntityUnit&  onLine = b.AddUnitAt(RV3Vector(0.0f, 3.0f));   // 0 + 3
    EXPECT_EQ(b.KVBrigade::FindClosestEnemyToLine(origin, ahead, nullptr), &offLine);
    // The part along the line is signed, so a unit behind the start lowers its cost: 1 - 1 = 0
    // beats 2.5.
    KVEntityUnit& behind = b.AddUnitAt(RV3Vector(1.0f, -1.0f));  // 1 - 1
    EXPECT_EQ(b.KVBrigade::FindClosestEnemyToLine(origin, ahead, nullptr), &behind) << "behind the start costs less";
    // The dead action removes this unit, and the next best, at 2.5, is returned despite its health
    // of -100.
    behind.currentAction = &dead;
    offLine.health = -100.0f;
    EXPECT_EQ(b.KVBrigade::FindClosestEnemyToLine(origin, ahead, nullptr), &offLine) << "no health test, only the action";
    (void)onLine;
}

// The draw is taken from the count of 100, not from the two listed units. A draw of 0 gives the
// first, and a higher one walks on and stops at the last instead of running off the list.
TEST_F(BrigadeUnitQueriesTest, ARandomUnitRunsToTheLastWhenTheCountIsLargerThanTheList) {
    HelperBrigade& b = Add(1, 100);
    KVEntityUnit&  first = b.AddUnitAt(origin);
    KVEntityUnit&  last = b.AddUnitAt(origin);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        plat::crt::srand(seed);
        const int draw = plat::crt::rand() % 100;
        // The same seed is set again so that the brigade draws the number the test has just seen.
        // This holds as long as the query takes its unit from the first draw.
        plat::crt::srand(seed);
        EXPECT_EQ(b.GetRandomUnit(), draw == 0 ? &first : &last) << "seed " << seed;
    }
}

TEST_F(BrigadeUnitQueriesTest, DistancesAndSpaceAreMeasuredBetweenUnits) {
    HelperBrigade& a = Add(1);
    HelperBrigade& b = Add(2);
    a.AddUnitAt(RV3Vector(0.0f, 0.0f));
    a.AddUnitAt(RV3Vector(2.0f, 0.0f));
    b.AddUnitAt(RV3Vector(5.0f, 4.0f));
    b.AddUnitAt(RV3Vector(5.0f, 0.0f));
    // The nearest pair is (2, 0) and (5, 0). The other pairs are 5 or more apart, so neither the
    // first units nor the last added ones of both would give 3 by chance.
    EXPECT_FLOAT_EQ(a.GetUnitDistanceToBrigade(b), 3.0f);

    // The spacing is 0.5 by 0.6: a unit nearer than 0.5 to the segment crosses it.
    EXPECT_TRUE(a.IntersectsLine(RV3Vector(-1.0f, 0.49f), RV3Vector(1.0f, 0.49f)));
    EXPECT_FALSE(a.IntersectsLine(RV3Vector(-1.0f, 0.51f), RV3Vector(1.0f, 0.51f)));

    HelperBrigade& c = Add(3);
    KVEntityUnit&  near = c.AddUnitAt(RV3Vector(0.149f, 0.0f));
    KVEntityUnit*  found = nullptr;
    EXPECT_TRUE(c.IsUnitSpaceBlocked(origin, 0.0f, nullptr, &found));
    EXPECT_EQ(found, &near);
    EXPECT_FALSE(c.IsUnitSpaceBlocked(origin, 0.0f, &near, nullptr)) << "the excluded unit";
    // The limit here is strict as well: with no extra radius, 0.149 blocks and 0.15 does not.
    near.position = RV3Vector(0.15f, 0.0f);
    EXPECT_FALSE(c.IsUnitSpaceBlocked(origin, 0.0f, nullptr, nullptr));
}

TEST_F(BrigadeUnitQueriesTest, BlockedSharesAndPackUnitsCountTheUnits) {
    for (uint32_t row : {0u, 0u, 1u, 1u}) formation.AddRowPlace(row);
    HelperBrigade& b = Add(1, 5);  // one more unit counted than listed
    // The formation index ties each unit to a place, so units 0 and 1 stand in row 0 and units 2
    // and 3 in row 1.
    for (int32_t index = 0; index < 4; ++index) b.AddUnitAt(origin).targets.formationIndex = index;
    auto unit = [&](int i) { return std::next(b.GetUnits().begin(), i)->unit.Get(); };
    unit(0)->blocking.blocked = true;
    unit(2)->blocking.blocked = true;
    unit(3)->blocking.blocked = true;
    // Units 0 and 1 make up the front and only unit 0 is blocked: 1 / 2. The whole brigade's share
    // divides three blocked units by the count of 5, not by the four listed.
    EXPECT_FLOAT_EQ(b.GetFrontUnitsBlockedRatio(), 0.5f) << "one of the two in row 0";
    EXPECT_FLOAT_EQ(b.GetUnitsBlockedRatio(), 3.0f / 5.0f) << "over the unit count";
    // Without its brigade, unit 0 leaves both sides of the ratio. Unit 1 is then the whole front
    // and is free: 0 / 1.
    unit(0)->brigade.Reset();
    EXPECT_FLOAT_EQ(b.GetFrontUnitsBlockedRatio(), 0.0f) << "a unit without its brigade is no front unit";

    EXPECT_EQ(b.CountPackUnits(), 0u);
    unit(1)->SetFlags(KVEntityUnit::kFlagCargo);
    // A hidden cargo unit still counts as a pack unit, though the closest-unit search would pass
    // it over.
    unit(3)->SetFlags(KVEntityUnit::kFlagCargo | KVEntityUnit::kFlagHidden);
    EXPECT_EQ(b.CountPackUnits(), 2u);
}

}  // namespace
