// Who fights whom: pair scores against hand-worked values, the attack directions that spread
// melee attackers around an enemy, and the assignment of tasks from the scores.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CombatTestFixture.h"
#include "game/ai/KVPOIRoute.h"
#include "platform/CrtRand.h"

using namespace kvaicombattest;

namespace {

// The logistic fall the scores use, for the hand values.
float Fall(float a, float b, float x) { return 1.0f / (1.0f + std::exp(10.0f * (x - a) / (b - a) - 5.0f)); }

}  // namespace

// One goal serves all the cases. A score is the sum of a distance term of up to 10, a strength
// term of up to 4 and a weapon term, 2 for melee or up to 10 for shooting. The "near" case gives
// 10 x 0.9933 + 4 x 0.9526 + 2, about 15.74, and "far" drops to about 5.88 because the distance
// term has almost vanished at 15.
TEST_F(CombatTest, APairScoresItsDistanceStrengthAndWeaponTerms) {
    shields.SetMissileDefence(0.5f);
    TickBrigade& melee = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& shooter = Own(archers, {5.0f, 9.0f});
    TickBrigade& foe = Foe(session.troops, {12.0f, 5.0f});
    TickBrigade& weak = Foe(session.troops, {12.0f, 9.0f}, 5);
    // Without units it poses no threat. As the other enemies are armed, the pair is still answered
    // with 1 but yields no candidate.
    TickBrigade& harmless = Foe(session.troops, {12.0f, 13.0f}, 0);
    TickBrigade& shielded = Foe(shields, {12.0f, 17.0f});
    KVAIGoalCombat* fight = Fight(Army({&melee, &shooter}), {&foe, &weak, &harmless, &shielded});
    ASSERT_TRUE(fight->HasArmedEnemy());

    // The strength term falls with the enemy's strength over the agent's. Ten units against ten is
    // a ratio of 1, so the exponent is 10 x 0.5 / 2.5 - 5 = -3 and the term about 3.81. The weaker
    // enemy, 5 against 10, has a ratio of 0.5 and gets about 3.97.
    const float sameStrength = 4.0f * Fall(0.5f, 3.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An answer of 1 means the pair was dealt with, 2 that it cannot be used now. The timers 0.04
    // and 0.05 bracket the limit below which an agent counts as being in melee. Half a missile
    // defence halves the shooting term from 10 to 5. For an agent already fighting the enemy the
    // distance term is a flat 10, so neither the block nor the cost of 40 changes its score.
    const struct {
        const char* what;
        TickBrigade* agent;
        TickBrigade* enemy;
        float length;
        bool blocked, attacked;
        float meleeTimer;
        int answer;
        float score;  // NaN: no candidate
    } cases[] = {
        {"near", &melee, &foe, 2.0f, false, false, 10.0f, 1, 10.0f * Fall(2.0f, 15.0f, 2.0f) + sameStrength + 2.0f},
        {"far", &melee, &foe, 15.0f, false, false, 10.0f, 1, 10.0f * Fall(2.0f, 15.0f, 15.0f) + sameStrength + 2.0f},
        {"weaker enemy", &melee, &weak, 2.0f, false, false, 10.0f, 1,
         10.0f * Fall(2.0f, 15.0f, 2.0f) + 4.0f * Fall(0.5f, 3.0f, 0.5f) + 2.0f},
        {"blocked", &melee, &foe, 2.0f, true, false, 10.0f, 2, nan},
        {"in melee elsewhere", &melee, &foe, 2.0f, false, false, 0.04f, 2, nan},
        {"melee long enough ago", &melee, &foe, 2.0f, false, false, 0.05f, 1,
         10.0f * Fall(2.0f, 15.0f, 2.0f) + sameStrength + 2.0f},
        {"no threat while another fights back", &melee, &harmless, 2.0f, false, false, 10.0f, 1, nan},
        {"shooting", &shooter, &foe, 2.0f, false, false, 10.0f, 1, 10.0f * Fall(2.0f, 15.0f, 2.0f) + sameStrength + 10.0f},
        {"shooting at shields", &shooter, &shielded, 2.0f, false, false, 10.0f, 1,
         10.0f * Fall(2.0f, 15.0f, 2.0f) + sameStrength + 5.0f},
        {"fighting it, blocked or not", &melee, &foe, 40.0f, true, true, 0.01f, 1, 10.0f + sameStrength + 2.0f},
    };
    for (const auto& c : cases) {
        const POIRef agent = PointOf(*fight, *c.agent), enemy = PointOf(*fight, *c.enemy);
        KVAIGoalCombat::POIAgentCombatData& record = Agent(*fight, *c.agent);
        // The goal and its records outlive a case, so both lists are emptied; otherwise the size
        // checks below would count the candidates of earlier cases.
        record.candidates.clear();
        Enemy(*fight, *c.enemy).candidates.clear();
        // Written for each case, false included, so that a block set by an earlier case does not
        // linger.
        record.pathBlocked[c.enemy->GetID()] = c.blocked;
        // Overwrites the cost of the route, which makes the distance term depend on the table and
        // not on what the path search found.
        agent->FindRoute(enemy, false)->cost = c.length;
        // A null target takes back the attack recorded by an earlier case. The qualified call runs
        // KVBrigade's own function even where TickBrigade overrides it.
        c.agent->KVBrigade::RecordTarget(c.attacked ? c.enemy : nullptr, 1.0f);
        c.agent->SetCombatTimer(0, c.meleeTimer);
        EXPECT_EQ(fight->ScorePair(agent, enemy), c.answer) << c.what;
        // NaN compares unequal even to itself, so the marker has to be tested with isnan.
        if (std::isnan(c.score)) {
            EXPECT_TRUE(record.candidates.empty()) << c.what;
            EXPECT_TRUE(Enemy(*fight, *c.enemy).candidates.empty()) << c.what;
        } else {
            // An ASSERT, since the lines below dereference begin(), which an empty list does not
            // allow.
            ASSERT_EQ(record.candidates.size(), 1u) << c.what;
            EXPECT_NEAR(record.candidates.begin()->first, c.score, 1e-4f) << c.what;
            EXPECT_EQ(record.candidates.begin()->second, enemy) << c.what;
            // A scored pair is entered on both sides: the enemy under the agent's candidates and
            // the agent under the enemy's.
            ASSERT_EQ(Enemy(*fight, *c.enemy).candidates.size(), 1u) << c.what;
            EXPECT_EQ(Enemy(*fight, *c.enemy).candidates.begin()->second, agent) << c.what;
        }
    }
    EXPECT_EQ(fight->ScorePair(POIRef(), PointOf(*fight, foe)), 2) << "a pair without its agent";
}

TEST_F(CombatTest, CandidatesStayBestFirstAndTheOlderOfEqualScoresAhead) {
    TickBrigade& a = Foe(session.troops, {12.0f, 5.0f});
    TickBrigade& b = Foe(session.troops, {12.0f, 9.0f});
    TickBrigade& c = Foe(session.troops, {12.0f, 13.0f});
    // The force may be empty here, because inserting candidates needs nothing but the enemies'
    // points.
    KVAIGoalCombat* fight = Fight(Army({}), {&a, &b, &c});
    KVAIGoalCombat::Candidates list;
    KVAIGoalCombat::InsertCandidate(list, 2.0f, PointOf(*fight, a));
    KVAIGoalCombat::InsertCandidate(list, 5.0f, PointOf(*fight, b));
    // Ties with the first entry and has to land behind it, so equal scores keep the order in which
    // they were inserted.
    KVAIGoalCombat::InsertCandidate(list, 2.0f, PointOf(*fight, c));
    std::vector<const KVCmdObject*> order;
    for (const auto& [score, poi] : list) order.push_back(poi->object.Get());
    EXPECT_EQ(order, (std::vector<const KVCmdObject*>{&b, &a, &c}));
}

// A requested direction stands as long as no melee attacker's direction has a dot product above
// 0.5 with it. Otherwise it is turned by 60 degrees to a randomly drawn side, and the result must
// still lie close enough to the request, as the limit demands.
TEST_F(CombatTest, AttackDirectionsKeepClearOfTheOtherAttackersOnASeededSide) {
    TickBrigade& foe = Foe(session.troops, {12.0f, 5.0f});
    TickBrigade& first = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& second = Own(session.troops, {5.0f, 9.0f});
    KVAIGoalCombat* fight = Fight(Army({&first, &second}), {&foe});
    KVAIGoalCombat::POIEnemyCombatData& record = Enemy(*fight, foe);
    // Both halves are needed: the enemy's list says who attacks, and each attacker's own record
    // holds the mode and direction that are compared.
    const auto attacking = [&](TickBrigade& agent, const RV3Vector& direction, int32_t mode = Mode::kAttack) {
        Agent(*fight, agent).SetTask(mode, PointOf(*fight, foe), foe.GetPosition(), direction, 2.0f);
        record.attackers.push_back(PointOf(*fight, agent));
    };
    // Seeds that draw each side first.
    unsigned plus = 0, minus = 0;
    // Seeds start at 1 because 0 stands for "not found yet". The loop ends early once there is a
    // seed for each side.
    for (unsigned seed = 1; seed < 100 && (!plus || !minus); ++seed) {
        plat::crt::srand(seed);
        (plat::crt::rand() % 100 > 50 ? plus : minus) = seed;
    }
    ASSERT_TRUE(plus && minus);
    const auto choose = [&](unsigned seed, const RV3Vector& requested, float limit) {
        // Reseeding before each choice makes its first draw the known one, however many numbers
        // were drawn earlier.
        plat::crt::srand(seed);
        return record.ChooseAttackDirection(requested, limit);
    };
    const auto near = [](const RV3Vector& a, const RV3Vector& b) {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f;
    };
    const RV3Vector east(1.0f, 0.0f);

    EXPECT_EQ(choose(plus, east, 0.5f), east) << "no attacker: the request itself";
    attacking(first, RV3Vector(0.5f, 0.8660254f));
    EXPECT_EQ(choose(plus, east, 0.5f), east) << "an attacker at a dot of 0.5 is clear of it";
    // Its direction is the request itself, a dot of 1, so only its mode keeps it from counting.
    attacking(second, east, Mode::kRange);
    EXPECT_EQ(choose(plus, east, 0.5f), east) << "only melee attackers count";

    // Now a melee attacker holds the requested direction. A turn of 60 degrees leaves a dot of 0.5
    // with the request, which passes a limit of 0.4.
    record.attackers.clear();
    attacking(first, east);
    EXPECT_TRUE(near(choose(plus, east, 0.4f), RV3Vector(0.5f, 0.8660254f))) << "turned 60 degrees one way";
    EXPECT_TRUE(near(choose(minus, east, 0.4f), RV3Vector(0.5f, -0.8660254f))) << "or the other";
    // Both turned directions have a dot of 0.5, below 0.9, so the answer is the zero vector,
    // meaning that no direction was found.
    EXPECT_EQ(choose(plus, east, 0.9f), RV3Vector()) << "too far from the request either way";
}

TEST_F(CombatTest, EachEnemyGetsItsBestFreeCandidateAndTheOthersTheirBestEnemy) {
    TickBrigade& melee = Own(session.troops, {5.0f, 5.0f});
    TickBrigade& reserve = Own(session.troops, {5.0f, 8.0f});
    TickBrigade& shooter = Own(archers, {5.0f, 11.0f});
    TickBrigade& general = Own(generals, {5.0f, 14.0f});
    TickBrigade& led = Foe(session.troops, {12.0f, 5.0f});       // a general tops its list
    TickBrigade& strong = Foe(session.troops, {12.0f, 9.0f});    // too strong for the shooter alone
    TickBrigade& taken = Foe(session.troops, {12.0f, 13.0f});    // attacked already
    TickBrigade& plain = Foe(session.troops, {12.0f, 17.0f});
    KVAIGoalCombat* fight = Fight(Army({&melee, &reserve, &shooter, &general}), {&led, &strong, &taken, &plain});
    // Enters each pair on both sides, with 10 for the first agent named and 1 less for each one
    // after it. The melee brigade thus stands at 9 for the first two enemies and at 10 for the
    // last.
    const auto candidate = [&](TickBrigade& enemy, std::initializer_list<TickBrigade*> agents) {
        float score = 10.0f;
        for (TickBrigade* agent : agents) {
            KVAIGoalCombat::InsertCandidate(Enemy(*fight, enemy).candidates, score, PointOf(*fight, *agent));
            KVAIGoalCombat::InsertCandidate(Agent(*fight, *agent).candidates, score, PointOf(*fight, enemy));
            score -= 1.0f;
            // Every route arrives heading north.
            PointOf(*fight, *agent)->FindRoute(PointOf(*fight, enemy), false)->endDirection = RV3Vector(0.0f, 1.0f);
        }
    };
    candidate(led, {&general, &melee});
    candidate(strong, {&shooter, &melee});
    candidate(taken, {&reserve});
    // Only the enemy's list is changed. The melee brigade's own record stays idle, which leaves it
    // free to be assigned to another enemy.
    Enemy(*fight, taken).attackers.push_back(PointOf(*fight, melee));
    candidate(plain, {&melee});
    // The test jumps straight to the assignment state, so the sweeps are rebuilt by hand
    // beforehand.
    fight->RebuildSweeps();
    fight->SetState(KVAIGoalCombat::kAssignByEnemy);
    fight->Update(0.1f);
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kAssignRemaining);

    // The melee brigade was second on this list with 9, yet it is not tried once a general is
    // found at the top.
    EXPECT_TRUE(Enemy(*fight, led).attackers.empty()) << "the general ends its turn";
    EXPECT_EQ(Agent(*fight, shooter).mode, Mode::kRange) << "threat 10 x 1.5 is more than the shooter's 10";
    EXPECT_EQ(Agent(*fight, shooter).target, PointOf(*fight, strong));
    EXPECT_EQ(Agent(*fight, reserve).mode, Mode::kHold) << "an enemy with an attacker gets no other";
    EXPECT_EQ(Agent(*fight, melee).mode, Mode::kAttack) << "one agent per enemy: the last one free";
    EXPECT_EQ(Agent(*fight, melee).target, PointOf(*fight, plain));
    EXPECT_EQ(Agent(*fight, melee).direction, RV3Vector(0.0f, 1.0f));
    EXPECT_EQ(Agent(*fight, melee).width, 2.0f);

    // The rest from the cursor on: the reserve takes its best enemy (one melee attempt ends the
    // update), the general joins a brigade.
    fight->Update(0.1f);
    EXPECT_EQ(Agent(*fight, reserve).mode, Mode::kAttack);
    // This pass lets an agent join an enemy that already has an attacker, unlike the pass by enemy
    // before it.
    EXPECT_EQ(Agent(*fight, reserve).target, PointOf(*fight, taken));
    EXPECT_EQ(Agent(*fight, general).mode, Mode::kHold) << "the next update's";
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kAssignRemaining);
    fight->Update(0.1f);
    EXPECT_EQ(Agent(*fight, general).mode, Mode::kMerge);
    // The general is its own target for now; the brigade it joins is picked when the order is
    // carried out.
    EXPECT_EQ(Agent(*fight, general).target, PointOf(*fight, general));
    EXPECT_EQ(fight->GetState(), KVAIGoalCombat::kOrders);
}

TEST_F(CombatTest, AShooterTakesAnEnemyThatCannotShootBackOnlyWhileItIsNotFarTheStronger) {
    TickBrigade& shooter = Own(archers, {5.0f, 5.0f});
    const struct {
        uint32_t units;
        Captive captive;
        bool ranged;
    } cases[] = {
        {7, Captive::Normal, true},    // 7 x 1.5 = 10.5 > 10
        {6, Captive::Normal, false},   // 9 < 10: the shooter cannot melee, the enemy waits
    };
    // The enemy's threat times 1.5 is held against the shooter's 10, so the step from 6 to 7 units
    // crosses the line. At 6 the shooter is left without the task.
    for (const auto& c : cases) {
        TickBrigade& foe = Foe(session.troops, {12.0f, 5.0f}, c.units);
        KVAIGoalCombat* fight = Fight(Army({&shooter}), {&foe});
        Agent(*fight, shooter);  // idle, as the re-plan leaves it
        KVAIGoalCombat::InsertCandidate(Enemy(*fight, foe).candidates, 5.0f, PointOf(*fight, shooter));
        fight->AssignByEnemy();
        EXPECT_EQ(Agent(*fight, shooter).mode == Mode::kRange, c.ranged) << c.units;
        // Ends this case's goal before the same shooter is put into a new force and fight.
        fight->Cancel();
    }
}
