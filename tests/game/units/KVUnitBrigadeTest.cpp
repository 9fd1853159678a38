/*
 * Checks what a unit takes over from its brigade when SetBrigade is called, and what it later
 * reads back through that brigade. Regiment supplies two factions that differ in the green of
 * their colours, so a single colour channel tells whose colours a unit wears. The first two tests
 * assign units and look at health, shield, face and colour, also across linked units and captured
 * brigades. The last two leave the assignment behind and ask for formation places and for the
 * group leader's running command.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../brigades/FormationTestSupport.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/commands/KVEntityCommand.h"
#include "platform/CrtRand.h"

using namespace kvunittest;
using namespace kvworldtest;

namespace {

// A faction type whose units wear colours blended from red to blue and carry peltast shields of
// slots 3 to 7 (normal shields 10 to 12).
struct WearFactionType : TestFactionType {
    // Both colour sets get the same green, so blending them by the random factor leaves green
    // alone. Green thus identifies the faction, while red and blue show the position of the blend.
    explicit WearFactionType(const std::string& name, float green) : TestFactionType(name) {
        m_unitColours = {RV3Color(1, green, 0, 1), RV3Color(0, green, 1, 0.5f)};
        m_unitShields[KVUnitMode::ShieldNormal] = {10, 12};
        m_unitShields[KVUnitMode::ShieldPeltast] = {3, 7};
    }
};

// Units of 12.5 hit points whose faces are of slots 20-24, wearing their own faction's colours
// while captured if the type keeps them.
std::unique_ptr<KVBrigadeType> WearType(KVBrigadeType::Subclass subclass, bool keepNative) {
    // Hit points of 12.5 have an exact float value and differ from the 3.0 a test sets by hand, so
    // a reset of health is easy to see.
    return kvworldtest::BrigadeTypeOf(subclass, 1.0f, 0,
                                      "<faceslot type=\"stringlist\">20, 24</faceslot><keepnativecolour>" +
                                          std::string(keepNative ? "true" : "false") + "</keepnativecolour>",
                                      "<consthitpoints>12.5</consthitpoints>");
}

// Two factions (own 0, captor 1) in the game of the unit types' application, and brigades of
// them.
struct Regiment : UnitTypes {
    Regiment() {
        EXPECT_EQ(Load(SoldierFile()), "");
        app.AdoptGame(std::make_unique<KVGame>(&app));
        game = static_cast<KVGame*>(app.GetGame());
        for (int i = 0; i < 2; ++i) {
            // Gives faction 0 a green of 0.25 and faction 1 a green of 0.5. The type is stored
            // first because the faction built on the next line takes a raw pointer to it.
            factionTypes.push_back(std::make_unique<WearFactionType>("f" + std::to_string(i), 0.25f * (i + 1)));
            game->GetFactionTable().AddFaction(new TestFaction(factionTypes.back().get()));
        }
    }
    // The body runs before the members are destroyed, so units, brigades and the game are released
    // while factionTypes still exists. Left to member destruction, the faction types would go
    // before the application in the base class lets go of the game.
    ~Regiment() {
        units.Clear();
        brigades.Clear();
        app.AdoptGame(nullptr);
    }
    // Makes a brigade owned by faction 0; a captor of -1 means it is not captured. The ID is set
    // before the brigade is registered with the game. The returned reference is valid until the
    // brigade list is cleared.
    TestBrigade& Brigade(KVBrigadeType& type, int32_t captor = -1) {
        auto* made = new TestBrigade(&app, &type);
        made->SetOwnFaction(0);
        made->SetCaptorFaction(captor);
        made->SetID(nextBrigadeId++);
        game->RegisterCmdObject(KVCmdObject::Ref(KVEntityUnit::BrigadeRef(brigades.PushBack(made))));
        return *made;
    }

    std::vector<std::unique_ptr<WearFactionType>> factionTypes;  // outlive the game's factions
    KVGame*               game = nullptr;
    RV3PtrList<KVBrigade> brigades;
    // Grows by one per brigade, so the first two get 0x2001 and 0x2002 and no two share an ID.
    uint32_t              nextBrigadeId = 0x2001;
};

}  // namespace

// Runs each factor on a new unit, so nothing picked for one case can carry over to the next.
TEST(unit_brigade, TheRandomFactorPicksShieldFaceAndColourAcrossTheirRanges) {
    Regiment       regiment;
    const auto soldiers = WearType(KVBrigadeType::Subclass::General, false);
    const auto caravan = WearType(KVBrigadeType::Subclass::Caravan, false);
    TestBrigade&   own = regiment.Brigade(*soldiers);
    TestBrigade&   carts = regiment.Brigade(*caravan);
    struct Case {
        float        randomFactor;
        TestBrigade* brigade;
        int32_t      shield, face;
        float        red, blue;
    };
    // The expected values follow from the share (factor + 1) / 2 of a range. At factor 0 the share
    // is 0.5: five shields from 3 give 3 + 2.5, cut to 5, and five faces from 20 give 22. At 0.999
    // the share is 0.9995: 3 + 4.9975 is cut to 7, still inside the range, and red is 1 - 0.9995 =
    // 0.0005.
    const Case cases[] = {
        {-1.0f, &own, 3, 20, 1.0f, 0.0f},        // the first slots and colour set
        {0.0f, &own, 5, 22, 0.5f, 0.5f},         // halfway
        {0.999f, &own, 7, 24, 0.0005f, 0.9995f},  // the last slots, almost the second set
        {0.0f, &carts, 8, 22, 0.5f, 0.5f},       // a caravan's units always carry shield 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.randomFactor);
        KVEntityUnit& unit = regiment.Make("soldier");  // foot: peltast shields
        // Must come before SetBrigade, since the appearance is picked during that call.
        unit.randomFactor = c.randomFactor;
        unit.SetBrigade(c.brigade);
        EXPECT_EQ(unit.brigade.Get(), c.brigade);
        EXPECT_FLOAT_EQ(unit.health, 12.5f);
        EXPECT_EQ(unit.appearance.shieldIndex, c.shield);
        EXPECT_EQ(unit.appearance.faceIndex, c.face);
        EXPECT_NEAR(unit.appearance.teamColour.red, c.red, 1e-5f);
        EXPECT_NEAR(unit.appearance.teamColour.blue, c.blue, 1e-5f);
        EXPECT_FLOAT_EQ(unit.appearance.teamColour.green, 0.25f);
    }
}

TEST(unit_brigade, LinkedUnitsShareTheBrigadeAndTheCaptorsColours) {
    Regiment        regiment;
    const auto plain = WearType(KVBrigadeType::Subclass::General, false);
    const auto native = WearType(KVBrigadeType::Subclass::General, true);
    KVEntityUnit&   soldier = regiment.Make("soldier");
    KVEntityUnit&   cart = regiment.Make("cart");
    // The link has to exist before SetBrigade, because the cart is given its brigade only through
    // the soldier. at(0) throws if the soldier's type declares no linked unit.
    soldier.linkedUnits.push_back({cart.TrackSelf(), &soldier.GetUnitType()->linkedUnits.at(0)});
    soldier.randomFactor = -1.0f;

    // Captured: the units wear the captor's colours, unless the type keeps the native ones.
    TestBrigade& held = regiment.Brigade(*plain, 1);
    soldier.SetBrigade(&held);
    EXPECT_EQ(cart.brigade.Get(), &held);
    EXPECT_FLOAT_EQ(soldier.appearance.teamColour.green, 0.5f);
    EXPECT_FLOAT_EQ(cart.appearance.teamColour.green, 0.5f);
    TestBrigade& proud = regiment.Brigade(*native, 1);
    // The captor is still faction 1, so the return from 0.5 to 0.25 comes from the type's
    // keepnativecolour alone.
    soldier.SetBrigade(&proud);
    EXPECT_FLOAT_EQ(cart.appearance.teamColour.green, 0.25f);

    // No brigade: refused, and nothing changes.
    soldier.health = 3.0f;
    EXPECT_EQ(ThrownMessage([&] { soldier.SetBrigade(nullptr); }), "Cannot set unit brigade to NULL.");
    EXPECT_EQ(soldier.brigade.Get(), &proud);
    EXPECT_FLOAT_EQ(soldier.health, 3.0f);
}

TEST(unit_brigade, FormationOffsetsAndTheFrontRowComeFromTheUnitsPlace) {
    Regiment        regiment;
    const auto type = WearType(KVBrigadeType::Subclass::General, false);
    TestBrigade&    brigade = regiment.Brigade(*type);
    auto            boxType = kvformationtest::MakeType<KVEntityFormationBoxType>("<random type='vector2d'>0.5,0.25</random>");
    // Seeds the generator before the box is made, so its random jitter is the same on each run.
    plat::crt::srand(3);
    auto box = kvformationtest::Make<KVEntityFormationBox>(*boxType, 5);
    box->ChangeDepth(1);  // rows of 2, 2 and 1
    brigade.current = box.get();
    KVEntityUnit& unit = regiment.Make("soldier");

    // Starts from a value that is not zero, to prove that the call writes a zero offset rather
    // than leaving the argument untouched.
    RV3Vector offset(9, 9);
    unit.GetFormationOffset(offset);
    EXPECT_EQ(offset, RV3Vector(0, 0));  // no brigade yet
    unit.SetBrigade(&brigade);
    // With rows of 2, 2 and 1, index 0 stands in the first row and index 4 is the single place of
    // the last one.
    for (uint32_t index : {0u, 4u}) {
        unit.targets.formationIndex = static_cast<int32_t>(index);
        const KVEntityFormation::FormationPos& place = box->GetPosition(index);
        // With zero jitter the sum below would also match a result that forgot to add it, so the
        // test stops here in that case.
        ASSERT_NE(place.jitter, RV3Vector(0, 0));
        unit.GetFormationOffset(offset);
        EXPECT_EQ(offset, RV3Vector(place.offset.x + place.jitter.x, place.offset.y + place.jitter.y));
        EXPECT_EQ(unit.IsInFrontRow(), index == 0);
    }

    // Failures inside carry the unit's and the brigade's identities.
    const std::string who = "Error getting current formation offset. Unit: " + std::to_string(unit.GetID()) +
                            ", soldier Brigade: " + std::to_string(brigade.GetID()) + ", \n";
    // Only the current formation has been set so far, so asking for the target one throws. Once
    // brigade.target is set below, the same call has to succeed.
    EXPECT_EQ(ThrownMessage([&] { unit.GetTargetFormationOffset(offset); }),
              who + "Error getting target formation. No valid formations are defined. (" +
                  std::to_string(brigade.GetID()) + ", , NG N N N N)");
    brigade.target = box.get();
    unit.GetTargetFormationOffset(offset);
    // The box has five places, 0 to 4, so 5 is the first index out of range.
    unit.targets.formationIndex = 5;
    // Takes the message from the box itself, so the check covers the prefix put before it and does
    // not depend on the box's wording.
    const std::string inner = ThrownMessage([&] { box->GetPosition(5); });
    EXPECT_EQ(ThrownMessage([&] { unit.GetFormationOffset(offset); }), who + inner);
}

TEST(unit_brigade, LeaderQuestionsReadTheGroupLeadersRunningCommand) {
    Regiment        regiment;
    const auto type = WearType(KVBrigadeType::Subclass::General, false);
    TestBrigade&    leader = regiment.Brigade(*type);
    TestBrigade&    member = regiment.Brigade(*type);
    // Puts the member behind the leader in the group; the questions below are asked of the member
    // but answered from the leader.
    kvworldtest::LinkBrigades(leader, KVBrigade::GroupLinkBack, member);
    struct WorkType : TestCommandType {
        WorkType(int32_t kind, bool work) : TestCommandType(kind, "test") { m_work = work; }
    };
    struct Case {
        int32_t kind;  // -1: no command
        bool    work, working, taunting, dancing;
    };
    // The expected working answer equals the type's work flag in each row, while taunting and
    // dancing go by the command's kind.
    const Case cases[] = {
        {-1, false, false, false, false},
        {KVEntityCommandType::kSiege, true, true, false, false},
        {KVEntityCommandType::kCapture, false, false, false, false},
        {KVEntityCommandType::kTaunt, false, false, true, false},
        {KVEntityCommandType::kDance, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without a command of the leader's, the member's own taunt does not count.
        WorkType commandType(c.kind >= 0 ? c.kind : KVEntityCommandType::kTaunt, c.work);
        commandType.AddInstance();
        TestBrigade& runner = c.kind >= 0 ? leader : member;
        runner.SetRunningCommand(static_cast<KVEntityCommand*>(commandType.CreateInstance().release()));
        EXPECT_EQ(member.IsLeaderWorking(), c.working);
        EXPECT_EQ(member.IsLeaderTaunting(), c.taunting);
        EXPECT_EQ(member.IsLeaderDancing(), c.dancing);
        // The regiment outlives commandType, which ends with this pass of the loop, so the command
        // must be taken off the brigade first.
        runner.SetRunningCommand(nullptr);
    }
}
