/*
 * Follows a brigade from its making to its destruction and checks what it answers from its type
 * and state in between. The fixture holds a game with named brigade types, and making a brigade
 * also enters it in the game's list, which the tests count, erase from and clear. Caching moves a
 * brigade's units into a list of the game's own, so the size of that list shows who was cached and
 * whose units went with their brigade. Calls written with KVBrigade:: skip the test kind's
 * overrides and reach the brigade's own rule.
 */
#include <gtest/gtest.h>

#include "BrigadeFixture.h"
#include "game/world/KVSessionConstants.h"
#include "platform/CrtRand.h"

namespace {

using kvbrigadetest::BrigadeTypes;
using kvbrigadetest::UnitBrigade;
using State = KVBrigade::BrigadeCaptiveState;

class BrigadeLifeTest : public testing::Test {
protected:
    // Compares addresses, so a brigade entered twice counts 2 and one that is missing counts 0.
    int Listed(const KVBrigade& brigade) {
        int count = 0;
        for (const KVBrigade& listed : types.game->GetBrigades()) count += &listed == &brigade ? 1 : 0;
        return count;
    }
    BrigadeTypes types;
};

TEST_F(BrigadeLifeTest, ANewBrigadeStartsFromItsTypeAndIsListedOnce) {
    // Loaded before the brigade is made, so that it starts with these figures. They are rounded to
    // the nearest whole: 2.5 becomes 3, 2.49 becomes 2 and 7.6 becomes 8. The skill without a
    // constant stays 0, which gives {3, 2, 0, 8} below.
    ASSERT_EQ(types.LoadConstants("<globals><brigadeconst brigadetype=\"levy\"><constinitiative>2.5"
                                  "</constinitiative><constlogistics>2.49</constlogistics><constengineering>7.6"
                                  "</constengineering></brigadeconst></globals>"),
              "");
    UnitBrigade& brigade = types.Make("levy");
    EXPECT_EQ(Listed(brigade), 1);
    EXPECT_EQ(brigade.SelfRef().Get(), &brigade);
    // Making the brigade has already listed it. Adding it again hands back the existing entry and
    // adds no second one.
    EXPECT_EQ(types.game->AddBrigade(&brigade).Get(), &brigade);
    EXPECT_EQ(Listed(brigade), 1) << "listing again keeps one entry";
    EXPECT_EQ(brigade.GetType(), types.Find("levy"));
    EXPECT_EQ(types.Find("levy")->GetInstanceCount(), 1);
    EXPECT_EQ(brigade.Skills(), (std::array<int32_t, 4>{3, 2, 0, 8}));
    EXPECT_EQ(brigade.GetCaptiveState(), State::Normal);
    EXPECT_FLOAT_EQ(brigade.Morale(), 1.0f);
    EXPECT_FLOAT_EQ(brigade.GetWalkSpeed(), 6.0f);
    EXPECT_FLOAT_EQ(brigade.GetRunSpeed(), 12.0f);
    EXPECT_FLOAT_EQ(brigade.MeleeTimer(), 10.0f);
    EXPECT_FLOAT_EQ(brigade.Stamina(), 1.0f);
    EXPECT_FLOAT_EQ(brigade.Facing().x, 0.0f);
    EXPECT_FLOAT_EQ(brigade.Facing().y, -1.0f);
    EXPECT_GE(brigade.RebelThreshold(), 0.1f);
    EXPECT_LT(brigade.RebelThreshold(), 1.0f);
    EXPECT_LT(brigade.MoraleDay(), 1.0f);
    EXPECT_LT(brigade.EnemySearchTimer(), 1.0f);
    EXPECT_EQ(brigade.GetUnitCount(), 0u);
    EXPECT_FALSE(brigade.IsGrouped(0));
    EXPECT_FALSE(brigade.GetGroupLinks().HaveLinksChanged());
    for (int32_t code : brigade.CommandAvailability()) EXPECT_EQ(code, 7) << "\"cmderrnotsupported\" until worked out";
    EXPECT_EQ(brigade.Pedia(), static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex("BrigadeLevy")));
    EXPECT_NE(brigade.GetFlags() & 0x2000u, 0u);
}

// The three random start values draw in their order from the game's generator.
TEST_F(BrigadeLifeTest, TheRandomStartValuesDrawInOrder) {
    plat::crt::srand(7);
    // The draws are taken ahead in the order the brigade will take them. Seeding with 7 again
    // replays the same sequence, so one more draw, or two swapped ones, while the brigade is made
    // would break the comparison.
    const int a = plat::crt::rand(), b = plat::crt::rand(), c = plat::crt::rand();
    plat::crt::srand(7);
    UnitBrigade& brigade = types.Make("levy");
    // The remainder runs from 0 to 999, so the threshold lies between 0.1 and 0.9991. A remainder
    // of 500 gives 0.1 + 0.45 = 0.55.
    EXPECT_FLOAT_EQ(brigade.RebelThreshold(), 0.1f + 0.9f * static_cast<float>(a % 1000) / 1000.0f);
    EXPECT_FLOAT_EQ(brigade.EnemySearchTimer(), static_cast<float>(b % 1000) / 1000.0f);
    EXPECT_FLOAT_EQ(brigade.MoraleDay(), static_cast<float>(c % 1000) / 1000.0f);
}

// Run under the sanitizers, every kind of brigade is made and destroyed without a leak or a
// dangling reference: cached, uncached and carried.
TEST_F(BrigadeLifeTest, BrigadesOfEveryKindAreDestroyedClean) {
    for (const char* name : {"levy", "general", "workers", "catapult", "flock", "migrants", "caravan", "trireme",
                             "escort", "slaves"}) {
        // These brigades stay uncached with three units each. They are destroyed with the rest
        // when the list is cleared at the end.
        UnitBrigade& brigade = types.Make(name);
        brigade.SpawnUnits(3);
    }
    UnitBrigade& cached = types.Make("escort");
    cached.SpawnUnits(5);
    cached.SetCached();
    // Only the five cached units are in the game's list. The 30 spawned in the loop, three for
    // each of ten kinds, are not.
    EXPECT_EQ(types.game->GetUnits().Size(), 5u);
    UnitBrigade& ship = types.Make("trireme");
    ship.onWater = true;  // as its type says
    UnitBrigade& carried = types.Make("escort");
    carried.SpawnUnits(2);
    ship.AddContained(carried.GetListRef());
    // The ship has no units of its own, so the two that join the list belong to the brigade it
    // carries: 5 + 2 = 7.
    ship.SetCached();
    EXPECT_TRUE(carried.AreUnitsCached()) << "a carried brigade is cached with its ship";
    EXPECT_EQ(types.game->GetUnits().Size(), 7u);

    // Destroys the brigade, so the reference must not be used afterwards. Its five units leave the
    // list and the carried two remain.
    types.game->GetBrigades().Erase(cached.SelfRef());
    EXPECT_EQ(types.game->GetUnits().Size(), 2u) << "a destroyed brigade's units go with it";
    types.game->GetBrigades().Erase(carried.SelfRef());
    // The ship outlives what it carried. It may have dropped the entry or kept a reference that is
    // no longer valid, and either will do.
    EXPECT_TRUE(ship.GetContents().empty() || !ship.GetContents().front().IsValid());
    EXPECT_EQ(types.game->GetUnits().Size(), 0u);
    types.game->GetBrigades().Clear();
    // Three escorts were made: one in the loop, one cached and one carried. Their destructors must
    // bring the type's count back to 0.
    EXPECT_EQ(types.Find("escort")->GetInstanceCount(), 0);
}

TEST_F(BrigadeLifeTest, ADummyOfTheGameIsListedOnce) {
    types.game->SetDummyBrigadeTypes(types.Find("levy"), types.Find("trireme"));
    // The dummy types and the scheduler's bins are set up before the dummy is made, because making
    // it also schedules it.
    types.game->DefineSchedulerBins();
    UnitBrigade& source = types.Make("escort");
    KVBrigade* dummy = types.game->CreateDummyBrigade(&source);
    ASSERT_NE(dummy, nullptr);
    EXPECT_TRUE(dummy->IsDummy());
    EXPECT_EQ(Listed(*dummy), 1);
    // The source and its dummy, with no second entry for either.
    EXPECT_EQ(types.game->GetBrigades().Size(), 2u);
    EXPECT_EQ(3, dummy->GetSchedulerPriority()) << "and it is scheduled";
}

// The brigade's own rule, asked past the test kind's answer.
TEST_F(BrigadeLifeTest, ABrigadeIsAvailableWhenItShootsAndIsFree) {
    UnitBrigade& catapult = types.Make("catapult");  // 80 a throw
    UnitBrigade& trireme = types.Make("trireme");    // none
    // Each state is tried on a brigade that shoots and on one that does not. Being free is not
    // enough without a shot, and the shooter is refused while routing, surrendered or enslaved. A
    // rebel counts as free.
    const struct {
        State state;
        bool  available;
    } states[] = {{State::Normal, true},  {State::Routing, false}, {State::Surrendered, false},
                  {State::Slave, false},  {State::Rebel, true}};
    for (const auto& s : states) {
        catapult.SetCaptive(s.state);
        trireme.SetCaptive(s.state);
        EXPECT_EQ(catapult.IsAvailable(), s.available) << static_cast<int>(s.state);
        EXPECT_FALSE(trireme.IsAvailable()) << static_cast<int>(s.state);
    }
}

}  // namespace

namespace {

// The brigade's own answers, asked past the test kind's.
TEST_F(BrigadeLifeTest, TheBrigadeAnswersFromItsRecordAndType) {
    UnitBrigade& general = types.Make("general");  // portrait slot 13
    general.SpawnUnits(1);
    EXPECT_EQ(general.KVBrigade::GetPortraitIndex(), 13u);
    general.SetDummy(true);
    // A dummy answers 1 whatever portrait slot its type names.
    EXPECT_EQ(general.KVBrigade::GetPortraitIndex(), 1u);
    UnitBrigade& workers = types.Make("workers");  // 5 cargo a unit
    workers.SpawnUnits(6);
    // Six units at 5 cargo each. The same six do 3.0 of capture work while free and 0.6, a fifth
    // of it, once they have surrendered.
    EXPECT_FLOAT_EQ(workers.KVBrigade::GetSupplyCapacity(), 30.0f);
    EXPECT_FLOAT_EQ(workers.KVBrigade::GetCaptureWork(), 3.0f);
    workers.SetCaptive(State::Surrendered);
    EXPECT_FLOAT_EQ(workers.KVBrigade::GetCaptureWork(), 0.6f);
    EXPECT_TRUE(workers.KVBrigade::IsIdle());
    // The limit itself is outside: the melee timer starts at 10, which is not below 10 but is
    // below 10.5.
    EXPECT_FALSE(workers.KVBrigade::IsInCombat(10.0f)) << "10 days since the last melee";
    EXPECT_TRUE(workers.KVBrigade::IsInCombat(10.5f));
    EXPECT_TRUE(types.Make("trireme").KVBrigade::IsWaterUnit());
    EXPECT_EQ(types.Make("general").KVBrigade::GetMoveStyle(), 4);
    EXPECT_FALSE(workers.KVBrigade::IsMoving()) << "standing at its goal";
    RV3Vector facing;
    workers.KVBrigade::GetDirection(facing);
    EXPECT_FLOAT_EQ(facing.y, -1.0f);
}

TEST(BrigadeTexts, ABonusShowsAsTheShareOfWorkItSaves) {
    std::wstring text = L"Skill ";
    // The text is appended to, not replaced, and gets no percent sign. A bonus b saves b / (1 + b)
    // of the work: 1 gives 1 / 2 = 50 percent, and 0.25 gives 0.25 / 1.25 = 20 percent.
    KVBrigade::FormatBonusPercent(text, 1.0f);
    text += L" ";
    KVBrigade::FormatBonusPercent(text, 0.25f);
    text += L" ";
    KVBrigade::FormatBonusPercent(text, 0.0f);
    EXPECT_EQ(text, L"Skill 50 20 0");
}

TEST_F(BrigadeLifeTest, ThePreviewListHoldsABrigadeOnceAndLeavingItDropsThePreview) {
    UnitBrigade& brigade = types.Make("escort");
    UnitBrigade& neighbour = types.Make("escort");
    brigade.KVBrigade::BeginPreview();
    brigade.KVBrigade::BeginPreview();
    EXPECT_EQ(types.game->GetPreviewList().size(), 1u);
    // A link and an offset in the preview slot are set so that EndPreview has something to undo.
    // It must take the brigade off the list, drop the link and put the offset back to zero.
    brigade.GetGroupLinks().SetLink(1, 1, neighbour.SelfRef());
    brigade.GetGroupLinks().SetSlotOffset(KVBrigade::kPreviewSlot, RV3Vector(2.0f, 3.0f));
    brigade.KVBrigade::EndPreview(true);
    EXPECT_TRUE(types.game->GetPreviewList().empty());
    EXPECT_FALSE(brigade.GetGroupLinks().HasLink(1, 1));
    EXPECT_FLOAT_EQ(brigade.GetGroupLinks().GetSlotOffset(KVBrigade::kPreviewSlot).x, 0.0f);
    brigade.KVBrigade::BeginPreview();
    EXPECT_EQ(types.game->GetPreviewList().size(), 1u) << "it may join again";
}

}  // namespace
