// The looks a brigade takes round itself between orders: the nearest armed enemy within reach of
// a brigade left to itself, whether its line holds in melee, and the men it may give up.

#include <gtest/gtest.h>

#include "OrdersTestSupport.h"

namespace {

using kvorderstest::OrdersWorld;
using kvorderstest::RecordBrigade;
using kvorderstest::RecordType;
using Kind = KVEntityCommandType::CommandKind;
using Captive = KVBrigade::BrigadeCaptiveState;

// The flags are one word, so the bit is merged into what is already set: on ORs the mask in, off
// clears just those bits and leaves the others alone.
void SetFlag(KVBrigade& brigade, uint32_t mask, bool on) {
    brigade.SetFlags(on ? brigade.GetFlags() | mask : brigade.GetFlags() & ~mask);
}

class BrigadeThreatsTest : public ::testing::Test {
protected:
    BrigadeThreatsTest() : brigade(world.Make(type)) { See(brigade); }
    // Makes a visible rival of faction 1 unless told otherwise, and hands back a reference so that
    // a test can spoil it further (routing, slave, hidden) before the scan.
    RecordBrigade& Rival(const RV3Vector& at, int32_t faction = 1) {
        RecordBrigade& rival = world.Make(type, at);
        rival.SetOwnFaction(faction);
        rival.SetFogFlags(false, true);
        See(rival);
        return rival;
    }
    static void See(KVBrigade& b) {
        RV3Vector at;
        b.GetPosition2D(at);
        b.UpdateSightPatches(at.x, at.y, false);
    }
    // Answers 0 both for no pending command and for one that is not an attack, so a test that must
    // rule out other orders also compares the pending command with null.
    uint32_t AttackedId() const {
        const KVEntityCommand* pending = brigade.GetPendingCommand();
        return pending && pending->GetCommandKind() == Kind::kAttack ? pending->GetTargetId() : 0;
    }

    // Declaration order matters: the type comes from the world and the brigade is made from that
    // type in the constructor's initialiser list.
    OrdersWorld    world;
    RecordType&    type = world.Type();
    RecordBrigade& brigade;
};

// The brigade stands at (5, 8). The first four rivals are each nearer than the right answer (about
// 0.7, 1, 1.4 and 1.4 against 3), so if one filter failed, a different id would be returned.
TEST_F(BrigadeThreatsTest, ABrigadeWithoutOrdersAttacksTheNearestArmedEnemyWithinItsReach) {
    Rival(RV3Vector(5.5f, 8.5f), 0);                           // its own side, nearest of all
    Rival(RV3Vector(5.0f, 9.0f)).SetCaptive(Captive::Routing);  // in flight: no threat
    Rival(RV3Vector(6.0f, 9.0f)).SetCaptive(Captive::Slave);    // unarmed
    RecordBrigade& hidden = Rival(RV3Vector(4.0f, 9.0f));
    hidden.SetFogFlags(true, true);                             // the player cannot see it
    Rival(RV3Vector(10.0f, 8.0f));                              // 5 away
    RecordBrigade& nearest = Rival(RV3Vector(5.0f, 11.0f));     // 3 away
    world.game.SetGameDay(150.5f);
    brigade.FindThreats();
    EXPECT_EQ(nearest.GetID(), AttackedId());
    EXPECT_FLOAT_EQ(world.game.GetGameDay(), brigade.GetThreatScanDay());
}

TEST_F(BrigadeThreatsTest, NoAttackBeyondReachOrWhenTheBrigadeIsNotLeftToItself) {
    RecordBrigade& far = Rival(RV3Vector(5.0f, 16.0f));  // 8 away, beyond the reach of 7
    brigade.FindThreats();
    EXPECT_EQ(0u, AttackedId()) << "out of reach";
    EXPECT_EQ(nullptr, brigade.GetPendingCommand());

    // The same rival now stands 3 away, within reach, so in the cases below nothing but the state
    // of the scanning brigade can hold back the attack.
    far.PlaceAt(RV3Vector(5.0f, 11.0f));
    struct Case {
        const char* what;
        void (*set)(RecordBrigade&, OrdersWorld&);
    } cases[] = {
        {"an order of its own", [](RecordBrigade& b, OrdersWorld& w) { w.Pend(b, Kind::kMove, KVTarget(RV3Vector(1.0f, 1.0f))); }},
        {"routing", [](RecordBrigade& b, OrdersWorld&) { b.SetCaptive(Captive::Routing); }},
        {"a slave, unarmed", [](RecordBrigade& b, OrdersWorld&) { b.SetCaptive(Captive::Slave); }},
        {"no men", [](RecordBrigade& b, OrdersWorld&) { b.SetUnitCount(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh brigade for each case keeps one case's state out of the next.
        RecordBrigade& other = world.Make(type, RV3Vector(5.0f, 8.0f));
        See(other);
        c.set(other, world);
        // Read after the case is set up: for the first case this is the move order, and the same
        // pointer afterwards shows that the scan did not replace it.
        const KVEntityCommand* before = other.GetPendingCommand();
        other.FindThreats();
        EXPECT_EQ(before, other.GetPendingCommand());
    }
}

// The first row alone meets all three conditions: in melee, flanked and armed. Each later row
// takes away one of them, and the line must hold.
TEST_F(BrigadeThreatsTest, AnArmedBrigadeInMeleeBreaksItsLineOnlyWhenTakenInTheFlank) {
    struct Case {
        const char* what;
        bool        melee;
        float       flank;
        Captive     state;
        bool        keeps;
    } cases[] = {
        {"in melee, flanked", true, 0.5f, Captive::Normal, false},
        {"in melee, held in front", true, 0.0f, Captive::Normal, true},
        {"flanked out of melee", false, 0.5f, Captive::Normal, true},
        {"flanked slaves", true, 0.5f, Captive::Slave, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One brigade runs through all rows, so each row sets all three inputs anew. As the first
        // row breaks the line and the second expects it whole, the check must also be able to
        // restore it.
        SetFlag(brigade, KVBrigade::kFlagInMelee, c.melee);
        brigade.SetFlankPenalty(c.flank);
        brigade.SetCaptive(c.state);
        brigade.CheckSwarm();
        // The qualified call runs KVBrigade's own answer, whatever a derived test class may
        // override.
        EXPECT_EQ(c.keeps, brigade.KVBrigade::HasLineFight());
    }
}

TEST_F(BrigadeThreatsTest, MenUnneededForThreeDaysAreGivenUpUnlessTheBrigadeIsSelectedOrInView) {
    world.game.SetGameDay(160.0f);
    const float today = world.game.GetGameDay();
    SetFlag(brigade, KVBrigade::kFlagUnitsCached, true);
    brigade.SetCachedDay(today - 2.9f);
    EXPECT_FALSE(brigade.MayReleaseUnits()) << "used within 3 days";
    // The cached day stays 3.1 days back from here on, so each later refusal comes from the one
    // condition changed just before it. Selection and drawing are undone in turn for the same
    // reason.
    brigade.SetCachedDay(today - 3.1f);
    EXPECT_TRUE(brigade.MayReleaseUnits());
    brigade.Select();
    EXPECT_FALSE(brigade.MayReleaseUnits()) << "selected";
    brigade.Deselect();
    brigade.MarkDrawn(1);
    EXPECT_FALSE(brigade.MayReleaseUnits()) << "in view";
    brigade.SetDrawState(0);
    SetFlag(brigade, KVBrigade::kFlagUnitsCached, false);
    EXPECT_FALSE(brigade.MayReleaseUnits()) << "nothing to give up";
}

}  // namespace
