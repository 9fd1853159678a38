#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "platform/CrtRand.h"

using namespace kvunittest;
using A = KVUnitAction;

TEST(unit_actions, TypeNamesConvertBothWays) {
    EXPECT_STREQ(A::ActionTypeToString(A::RunAttackMelee), "RunAttackMelee");
    EXPECT_STREQ(A::ActionTypeToString(31), "Undefined");
    EXPECT_STREQ(A::ActionTypeToString(-1), "Undefined");
    EXPECT_EQ(A::ActionTypeFromString("shuffleCOMBAT"), A::ShuffleCombat);
    EXPECT_EQ(A::ActionTypeFromString(""), -1);
    EXPECT_THROW(A::ActionTypeFromString("Jog"), RV3Exception);
    EXPECT_TRUE(A::IsLoopingType(A::Camp));
    EXPECT_FALSE(A::IsReselectType(A::Camp));
    EXPECT_TRUE(A::IsReselectType(A::Stop));
    EXPECT_FALSE(A::IsLoopingType(A::Stop));
    for (int32_t type : {A::Idle, A::IdleCombat, A::IdleCrouch, A::SurrenderIdle}) EXPECT_TRUE(A::IsIdleAction(type));
    EXPECT_FALSE(A::IsIdleAction(A::Camp));
    EXPECT_EQ(A::GetDescription(nullptr), "unknown");
}

TEST(unit_actions, FindActionAndFindTransitionMatchVariantsAndNextTypes) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    const KVUnitMode* foot = types.Find("soldier")->GetMode(0);
    const KVUnitAction* lunge = FindAction(foot, A::AttackMelee, "LUNGE", A::IdleCombat, "");
    const KVUnitAction* plain = FindAction(foot, A::AttackMelee, "", -1, "");
    ASSERT_NE(lunge, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(A::GetDescription(lunge), "AttackMelee-lungeIdleCombat");
    EXPECT_EQ(A::GetDescription(plain), "AttackMelee");
    struct Case {
        int32_t     type;
        const char* variant;
        int32_t     nextType;
        const char* nextVariant;
        const char* found;  // description, or null
    };
    const Case cases[] = {
        {A::Idle, "", -1, "", "Idle-a"},
        {A::Idle, "C", -1, "", "Idle-c"},
        {A::Idle, "z", -1, "", nullptr},
        {A::AttackMelee, "", A::IdleCombat, "", "AttackMelee-lungeIdleCombat"},
        {A::AttackMelee, "", A::Idle, "", nullptr},  // -1 and other next types match exactly
        {A::AttackMelee, "lunge", -1, "", nullptr},
        {A::AttackMelee, "", A::IdleCombat, "x", nullptr},
        {A::Taunt, "", -1, "", nullptr},  // an empty list
        {31, "", -1, "", nullptr},
    };
    for (const Case& c : cases) {
        const KVUnitAction* action = FindAction(foot, c.type, c.variant, c.nextType, c.nextVariant);
        if (!c.found) {
            EXPECT_EQ(action, nullptr) << A::GetDescription(action);
        } else {
            EXPECT_EQ(A::GetDescription(action), c.found);
        }
    }
    const KVUnitAction* idleCombat = FindAction(foot, A::IdleCombat, "", -1, "");
    // The lunge names its variant: only an AttackMelee of that variant leads through it.
    EXPECT_EQ(FindTransition(foot, lunge, idleCombat), lunge);
    EXPECT_EQ(FindTransition(foot, plain, idleCombat), nullptr);
    EXPECT_EQ(FindTransition(foot, lunge, plain), nullptr);
    EXPECT_EQ(FindTransition(nullptr, lunge, idleCombat), nullptr);
    EXPECT_EQ(FindTransition(foot, nullptr, idleCombat), nullptr);
}

TEST(unit_actions, PickActionDrawsAgainstTheCumulativeWeights) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    const KVUnitMode* foot = types.Find("soldier")->GetMode(0);
    const auto& idles = foot->actions[A::Idle];  // thresholds 0.125, 0.25, 0.5, 1
    std::vector<int> picked(idles.size(), 0);
    for (unsigned seed = 1; seed <= 200; ++seed) {
        plat::crt::srand(seed);
        const float r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
        size_t expected = 0;
        while (idles[expected]->weight < r) ++expected;
        plat::crt::srand(seed);
        const KVUnitAction* action = PickAction(foot, A::Idle);
        ASSERT_EQ(action, idles[expected].get()) << "seed " << seed << " r " << r;
        ++picked[expected];
    }
    for (int count : picked) EXPECT_GT(count, 0);
    // The lunge has a fixed next type: it is never picked.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        plat::crt::srand(seed);
        EXPECT_EQ(PickAction(foot, A::AttackMelee), FindAction(foot, A::AttackMelee, "", -1, ""));
    }
    EXPECT_EQ(PickAction(foot, A::Taunt), nullptr);
}

TEST(unit_actions, SyncRecordsMatchTypeNextTypeAndSkeleton) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    const KVUnitAction& lunge = *FindAction(types.Find("soldier")->GetMode(0), A::AttackMelee, "lunge", A::IdleCombat, "");
    const KVUnitActionSync* parry = lunge.syncActions[0].get();
    const KVUnitActionSync* fall = lunge.syncActions[1].get();
    struct Case {
        int32_t                 type, nextType;
        const char*             skeleton;
        const KVUnitActionSync* found;
    };
    const Case cases[] = {
        {A::DefendMelee, -1, "soldierbones", parry}, {A::DefendMelee, -1, "riderbones", nullptr},
        {-1, -1, "riderbones", fall},                 {-1, -1, "soldierbones", parry},
        {A::Dying, -1, "anything", fall},             {A::Dying, A::Dead, "soldierbones", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(lunge.FindSyncAction(c.type, c.nextType, c.skeleton), c.found) << c.type;
}

TEST(unit_actions, ThePartnerIsTheFirstLivePerformerThatThoughtThisFrame) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    KVUnitMode*   foot = types.Find("soldier")->GetMode(0);
    KVUnitAction& attack = *FindAction(foot, A::AttackMelee, "", -1, "");  // states 17-19, not looping
    std::vector<KVEntityUnit*> units;
    for (int i = 0; i < 7; ++i) {
        KVEntityUnit& unit = types.Make("soldier");
        unit.lastThinkFrame = types.app.GetFrameCount();
        unit.currentAction->RemovePerformer(unit.GetID());
        unit.currentAction = unit.nextAction = &attack;
        attack.AddPerformer(unit);
        units.push_back(&unit);
    }
    KVEntityUnit& me = *units[0];
    units[1]->animation.nextState = 23;                    // too far into the action
    units[2]->previousAction = foot->actions[A::Idle][0].get();  // still blending in
    units[3]->lastThinkFrame = -1;                       // did not think this frame
    units[4]->SetFlags(KVEntityUnit::kFlagHidden);        // erased
    units[5]->animation.nextState = 22;
    units[6]->animation.nextState = 18;
    const uint32_t gone = units[6]->GetID();
    KVEntityUnit::UnitRef entry = units[6]->gameListEntry;
    types.units.Erase(entry);  // erased: its reference is empty
    EXPECT_EQ(attack.FindSyncPartner(me).Get(), units[5]);
    EXPECT_FALSE(attack.performers.contains(units[4]->GetID()));
    EXPECT_FALSE(attack.performers.contains(gone));
    EXPECT_TRUE(attack.performers.contains(units[1]->GetID()));
    units[5]->currentAction = foot->actions[A::Idle][0].get();  // changed action: erased, no partner left
    EXPECT_FALSE(attack.FindSyncPartner(me).IsValid());
    EXPECT_FALSE(attack.performers.contains(units[5]->GetID()));

    // A looping action pairs units heading for the same next action.
    KVUnitAction& walk = *FindAction(foot, A::Walk, "", -1, "");
    const std::array<KVUnitAction*, 3> heading{&attack, &walk, &attack};  // of units 1, 2 and 3
    for (size_t i = 0; i < heading.size(); ++i) {
        KVEntityUnit* unit = units[i + 1];
        unit->previousAction = nullptr;
        unit->lastThinkFrame = types.app.GetFrameCount();
        unit->currentAction = &walk;
        unit->nextAction = heading[i];
        walk.AddPerformer(*unit);
    }
    me.nextAction = &walk;
    EXPECT_EQ(walk.FindSyncPartner(me).Get(), units[2]);

    // Performers passed over come back as soon as a request changes what they head for.
    units[2]->SetNextAction(A::AttackMelee, "", false);
    EXPECT_FALSE(walk.FindSyncPartner(me).IsValid());
    units[3]->SetNextAction(A::Walk, "", false);
    EXPECT_EQ(walk.FindSyncPartner(me).Get(), units[3]);
    units[1]->SetNextAction(A::Walk, "", false);
    EXPECT_EQ(walk.FindSyncPartner(me).Get(), units[1]);
    // One the brigade hides is erased on the way.
    units[1]->SetFlags(KVEntityUnit::kFlagHidden);
    EXPECT_EQ(walk.FindSyncPartner(me).Get(), units[3]);
    EXPECT_FALSE(walk.performers.contains(units[1]->GetID()));
}

// A performer that goes on to another action stays in the list it left until a search meets it,
// and is not taken out of that list when it dies. IDs are drawn again once their units are gone
// (every session starts its walk afresh): a new unit under the gone one's ID must take its place,
// not be kept out by it.
TEST(unit_actions, APerformerUnderAGoneUnitsIdIsFoundAsAPartner) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    KVUnitMode*   foot = types.Find("soldier")->GetMode(0);
    KVUnitAction& attack = *FindAction(foot, A::AttackMelee, "", -1, "");
    const auto attacking = [&] {
        KVEntityUnit& unit = types.Make("soldier");
        unit.lastThinkFrame = types.app.GetFrameCount();
        unit.currentAction->RemovePerformer(unit.GetID());
        unit.currentAction = unit.nextAction = &attack;
        unit.animation.nextState = attack.firstState;
        attack.AddPerformer(unit);
        return &unit;
    };
    KVEntityUnit& me = *attacking();
    KVEntityUnit* gone = attacking();
    const uint32_t id = gone->GetID();
    gone->currentAction = gone->nextAction = foot->actions[A::Idle][0].get();
    attack.NoteLeft(id);
    gone->currentAction->AddPerformer(*gone);
    KVEntityUnit::UnitRef entry = gone->gameListEntry;
    types.units.Erase(entry);
    types.nextId = id;
    KVEntityUnit* newcomer = attacking();
    ASSERT_EQ(newcomer->GetID(), id);
    EXPECT_EQ(attack.FindSyncPartner(me).Get(), newcomer);
}

TEST(unit_actions, TriggersFireAgainstTheUnitsConditionBits) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    const KVUnitMode* foot = types.Find("soldier")->GetMode(0);  // sound layers: armoured (2)
    KVUnitAction&     walk = *FindAction(foot, A::Walk, "", -1, "");
    ASSERT_EQ(walk.soundTriggers[0]->soundGroups.size(), 2u);   // "unknown" resolves to nothing
    walk.soundTriggers[0]->probability = 1.0f;                  // needs mud (64), not mounted (1)
    KVEntityUnit& unit = types.Make("soldier");
    struct Case {
        int32_t groundKind;
        size_t  queued;  // "steps" always, "clank" only on sand (128)
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {5, 0}};
    for (const Case& c : cases) {
        types.sounds.queued.clear();
        unit.groundSoundKind = c.groundKind;
        walk.FireSoundTriggers(unit, 1000.0);
        ASSERT_EQ(types.sounds.queued.size(), c.queued) << c.groundKind;
        if (c.queued) {
            EXPECT_EQ(types.sounds.queued[0].soundEvent, 39);
            EXPECT_EQ(types.sounds.queued[0].timeMs, 1000.0 + 2 + 100);  // trunc(0.2 x 10) + trunc(100)
        }
    }
    EXPECT_EQ(A::ConditionBits(unit), 512u | 2u);
    // The sand-only group joins when the trigger's own test allows sand.
    walk.soundTriggers[0]->flags = 64 | 128;
    unit.groundSoundKind = 2;
    types.sounds.queued.clear();
    walk.FireSoundTriggers(unit, 0.0);
    EXPECT_EQ(types.sounds.queued.size(), 2u);

    // A probability below 1 passes when it reaches the draw.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        plat::crt::srand(seed);
        const float r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
        plat::crt::srand(seed);
        EXPECT_EQ(A::TriggerPasses(0.5f, 0, 0, 0), 0.5f >= r) << seed;
    }
    // The dust of the third state: 2 to 5 particles.
    EXPECT_TRUE(walk.ParticleTriggersAt(unit, 1).empty());
    ASSERT_EQ(walk.ParticleTriggersAt(unit, 2).size(), 1u);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        plat::crt::srand(seed);
        const int32_t n = A::ParticleCount(*walk.particleTriggers[0]);
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 5);
    }
}
