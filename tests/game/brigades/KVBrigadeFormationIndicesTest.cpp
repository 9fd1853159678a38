/*
 * Checks how a brigade hands the places of a formation to its units, by nearness, by keeping valid
 * indices, by random milling and by siege spreading, and what a unit's death does to morale and
 * places. The fixture holds one brigade; Places fills a formation slot and Unit adds a man with a
 * chosen starting index. A test then runs one operation and reads the outcome through Indices, in
 * the order of the brigade's unit list. Starting indices such as 5, 7 or 9 lie beyond the
 * formation, so an index that was never assigned shows up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BrigadeTickTestSupport.h"
#include "FormationTestSupport.h"
#include "game/session/KVGame.h"
#include "platform/CrtRand.h"

namespace {

using kvticktest::TickBrigade;
using kvticktest::TickBrigadeType;
using kvworldtest::ThrownMessage;

// The brigade stands at (0, 0) facing (0, 1): the place (lateral x, forward y) of its current
// formation lies at (-x, y); its target (goal (0, 0), no goal facing) at (x, -y).
class BrigadeFormationIndicesTest : public ::testing::Test {
protected:
    BrigadeFormationIndicesTest() : brigade(*new TickBrigade(&host.app, &type)) {
        general.general = true;
        host.game.DefineSchedulerBins();
    }
    // This body runs before any member is destroyed, so the brigades and units are cleared while
    // the host and the types they were made with still exist.
    ~BrigadeFormationIndicesTest() override {
        host.game.GetBrigades().Clear();
        host.game.GetUnits().Clear();
    }
    // The reference is taken before the pointer moves into the slot. The slot then owns the
    // formation, so the reference holds only until that slot is filled again.
    kvformationtest::SizedFormation& Places(int32_t slot, const std::vector<RV3Vector>& places) {
        auto formation = std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 4.0f, 4.0f);
        for (const RV3Vector& p : places) formation->AddPlace(p.x, p.y);
        kvformationtest::SizedFormation& made = *formation;
        brigade.GetGroupLinks().SetFormation(slot, std::move(formation));
        return made;
    }
    // The index is stored unchecked, which lets a test start a unit on a taken place or beyond the
    // formation.
    KVEntityUnit& Unit(const RV3Vector& at, int32_t index = 0, KVEntityUnitType* kind = nullptr) {
        KVEntityUnit& unit = brigade.AddCachedUnit(std::make_unique<KVEntityUnit>(&host.app), kind);
        unit.position = at;
        unit.targets.formationIndex = index;
        unit.health = 100.0f;
        return unit;
    }
    std::vector<int32_t> Indices() const {
        std::vector<int32_t> out;
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) out.push_back(entry.unit->targets.formationIndex);
        return out;
    }

    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    KVEntityUnitType                       general{nullptr, nullptr};
    TickBrigadeType                      type;
    kvworldtest::TestApp                   host;
    TickBrigade&                         brigade;
};

TEST_F(BrigadeFormationIndicesTest, ByNearnessAGeneralComesFirstUnlessAnotherStandsOnThePlace) {
    Places(0, {{0, 0}, {0, -1}, {0, -2}});
    brigade.Stand({0, 0}, {0, 1});
    struct Case {
        const char*          what;
        RV3Vector            first;
        std::vector<int32_t> indices;
    };
    // The general is second in the list, at (0, -9). In the first case he gets place 0 although he
    // is farthest, and the others get the places they stand on, 2 and 1. In the second the first
    // unit keeps place 0 and the general gets place 1, although the third unit, listed after him,
    // stands exactly there; that unit is left with place 2.
    const Case cases[] = {
        {"the general is far, the others near", {0, -2}, {2, 0, 1}},
        {"the first stands exactly on place 0", {0, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the list so that each case sees only its own three units and Indices returns
        // three values.
        brigade.Units().clear();
        Unit(c.first, 7);
        Unit({0, -9}, 7, &general);
        Unit({0, -1}, 7);
        brigade.AssignFormationSlots(true);
        EXPECT_EQ(c.indices, Indices());
    }
    // Of two equally near units the earlier in the list wins.
    brigade.Units().clear();
    Unit({1, -1});
    Unit({-1, -1});
    // Place 0 lies at (0, -1), one step from both units, so only their order in the list can
    // decide; the second unit gets place 1, the one left.
    Places(0, {{0, -1}, {5, 5}});
    brigade.AssignFormationSlots(true);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), Indices());
}

TEST_F(BrigadeFormationIndicesTest, KeepingHoldsValidPlacesAndGivesTheRestTheLowestFree) {
    Places(0, {{0, 0}, {0, -1}, {0, -2}, {0, -3}});
    Unit({0, 0}, 1);
    Unit({0, 0}, 1);   // a second on place 1
    Unit({0, 0}, 9);   // beyond the formation
    Unit({0, 0}, 3);
    // The first unit keeps place 1 and the last keeps 3. The duplicate on 1 gets the lowest free
    // place, 0, and the unit on 9 gets the next, 2. All four stand on one spot, so nearness cannot
    // influence the result.
    brigade.AssignFormationSlots(false);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 2, 3}), Indices());
}

TEST_F(BrigadeFormationIndicesTest, TooFewPlacesRaiseAndChangeNothing) {
    Places(0, {{0, 0}, {0, -1}});
    Unit({0, 0}, 5);
    Unit({0, 0}, 6);
    Unit({0, 0}, 7);
    // The message prints positions to one decimal, so 12.34 and 5.66 must appear rounded as 12.3
    // and 5.7.
    brigade.Stand({12.34f, 5.66f}, {0, 1});
    const std::string expected = "Formation does not have enough positions for brigade. (3/2)\nID: " +
                                 std::to_string(brigade.GetID()) + " Type: helpertest, Faction: , Pos: (12.3, 5.7), "
                                 "Container: " + std::to_string(brigade.GetID()) + " ";
    // Both ways of assigning must check the count before writing: one index changed ahead of the
    // throw would break the 5, 6, 7 expected after it.
    for (bool byNearest : {true, false}) {
        EXPECT_EQ(expected, ThrownMessage([&] { brigade.AssignFormationSlots(byNearest); }));
        EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), Indices());
    }
    // There are still three units for two places, so the missing exception comes from the cleared
    // flag alone.
    brigade.SetFlag(KVBrigade::kFlagUnitsCached, false);
    EXPECT_EQ("nothing raised", ThrownMessage([&] { brigade.AssignFormationSlots(true); })) << "only while cached";
}

TEST_F(BrigadeFormationIndicesTest, MillingMovesARandomUnitToAFreePlaceOnly) {
    Places(1, {{1, 1}, {2, 2}, {3, 3}});
    KVEntityUnit& a = Unit({0, 0}, 0);
    KVEntityUnit& b = Unit({0, 0}, 1);
    KVEntityUnit& c = Unit({0, 0}, 2);
    brigade.ShuffleRandomUnit();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Indices()) << "no free place";
    for (KVEntityUnit* unit : {&a, &b, &c}) EXPECT_EQ(0.0f, unit->position.x);

    // With place 1 free, the one free place goes to the unit drawn; it stays where it is while the
    // spot lies on no ground (this session has no map).
    brigade.Units().pop_back();
    // Units a and b now hold places 0 and 2. If a is drawn the indices become {1, 2}, if b is
    // drawn {0, 1}; the check accepts both and so does not depend on the random sequence.
    b.targets.formationIndex = 2;
    plat::crt::srand(3);
    brigade.ShuffleRandomUnit();
    const std::vector<int32_t> after = Indices();
    EXPECT_TRUE(after == (std::vector<int32_t>{1, 2}) || after == (std::vector<int32_t>{0, 1})) << after[0] << after[1];
    // Every place has a lateral offset other than 0, so an x still at 0 shows that the unit was
    // not set down on its new place.
    EXPECT_EQ(0.0f, a.position.x);
    EXPECT_EQ(0.0f, b.position.x);
}

// A flock milling in its camp: every man holds a place of its formation, one of them drawn to a
// free one; more men than places raise.
TEST_F(BrigadeFormationIndicesTest, SpreadingOverTheCampGivesEveryManAPlaceAndRefusesTooMany) {
    Places(0, {{1, 1}, {2, 2}, {3, 3}});
    Places(1, {{1, 1}, {2, 2}, {3, 3}});
    Unit({0, 0}, 9);  // beyond the formation
    Unit({0, 0}, 9);
    brigade.AssignSiegePositions();
    const std::vector<int32_t> spread = Indices();
    for (int32_t index : spread) EXPECT_TRUE(index >= 0 && index < 3) << index;
    EXPECT_NE(spread[0], spread[1]);

    // Only slot 0 shrinks, to one place for two units, while slot 1 still has three; the call must
    // raise all the same.
    Places(0, {{1, 1}});
    EXPECT_EQ("Formation index exceeds formation size.", ThrownMessage([&] { brigade.AssignSiegePositions(); }));
}

TEST_F(BrigadeFormationIndicesTest, ALostUnitLowersMoraleRaisesRecentAttackersAndClosesTheGap) {
    type.SetBaseUnits(10);
    brigade.SetUnitCount(10);
    auto& recent = *new TickBrigade(&host.app, &type);
    auto& capped = *new TickBrigade(&host.app, &type);
    auto& old = *new TickBrigade(&host.app, &type);
    auto& routing = *new TickBrigade(&host.app, &type);
    recent.SetMorale(0.5f);
    capped.SetMorale(0.95f);
    old.SetMorale(0.5f);
    routing.SetMorale(0.5f);
    routing.SetCaptive(KVBrigade::BrigadeCaptiveState::Routing);
    kvworldtest::SetFrameAge(brigade, 1.0f);
    const float day = host.game.GetGameDay();
    brigade.AddAttacker(recent, day - 0.05f);
    // A third of the loss, about 0.083, would lift 0.95 to 1.033, so this attacker shows the clamp
    // at 1.
    brigade.AddAttacker(capped, day);
    brigade.AddAttacker(old, day - 0.1f);
    // This attack is as fresh as the one by capped, so only the Routing state can keep this
    // brigade's morale at 0.5.
    brigade.AddAttacker(routing, day);
    Places(0, {{0, 0}, {0, -1}});
    KVEntityUnit& front = Unit({0, 0}, 0);
    KVEntityUnit& behind = Unit({0, -1}, 1);
    // Sets the count again after the two units were added, so the loss is reckoned from ten of ten
    // whatever adding them did to it.
    brigade.SetUnitCount(10);

    brigade.OnUnitDeath(front);  // ten of ten: L = 2.5 / 10
    EXPECT_FLOAT_EQ(0.75f, brigade.GetMorale());
    EXPECT_FLOAT_EQ(0.5f + 0.25f / 3.0f, recent.GetMorale());
    EXPECT_FLOAT_EQ(1.0f, capped.GetMorale()) << "never above its ceiling";
    EXPECT_FLOAT_EQ(0.5f, old.GetMorale()) << "0.1 day ago is too long";
    EXPECT_FLOAT_EQ(0.5f, routing.GetMorale());
    EXPECT_EQ(0, behind.targets.formationIndex) << "the unit behind moves up";

    brigade.SetMorale(0.1f);
    // Two of ten is a fifth, below the three-in-ten mark. Morale 0.1 less 0.5 would be -0.4, so
    // the result also shows the floor at 0.
    brigade.SetUnitCount(2);  // under three in ten: L = 0.5
    brigade.OnUnitDeath(behind);
    EXPECT_FLOAT_EQ(0.0f, brigade.GetMorale());
}

}  // namespace
