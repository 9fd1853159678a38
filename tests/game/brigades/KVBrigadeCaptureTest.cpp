// A grouped brigade changing hands, a surrendered one becoming slaves, leaving and dissolving
// groups, and removal through the game's brigade scheduler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrigadeFixture.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVObjectScheduler.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

using kvbrigadetest::UnitBrigade;
using State = KVBrigade::BrigadeCaptiveState;

// The four brigade types differ in what the capture cases turn on. Only herders is marked
// capturable, only slaves has the slave subclass and is manned by slaveunit, and head lists no
// unit at all. All four name the same Line formation, which Group needs in order to build a slot
// formation for a member.
const char* const kMarkup = R"(
<entity><class>formationbox</class><type>line</type><formationtype>Line</formationtype></entity>
<entity><class>unit</class><type>spearman</type></entity>
<entity><class>unit</class><type>slaveunit</type></entity>
<entity><class>brigade</class><type>hoplites</type>
  <formation type="stringlist">Line, formationbox, line</formation><article>BrigadeLevy</article>
  <unit>spearman, 8, 8, 1.0</unit></entity>
<entity><class>brigade</class><type>herders</type><capturable>true</capturable>
  <formation type="stringlist">Line, formationbox, line</formation><article>BrigadeLevy</article>
  <unit>spearman, 4, 4, 1.0</unit></entity>
<entity><class>brigade</class><type>slaves</type><subclass>slave</subclass>
  <formation type="stringlist">Line, formationbox, line</formation><article>BrigadeLevy</article>
  <unit>slaveunit, 4, 4, 1.0</unit></entity>
<entity><class>brigade</class><type>head</type>
  <formation type="stringlist">Line, formationbox, line</formation><article>BrigadeLevy</article></entity>
)";

class BrigadeCapture : public testing::Test {
protected:
    // The checks here are non-fatal: markup that does not load is reported, but the setup runs on,
    // so later failures in a test may only be the result of the first one.
    BrigadeCapture() : types(false) {
        EXPECT_EQ(types.Load(kMarkup), "");
        EXPECT_EQ(types.LoadConstants(R"(<globals>
            <brigadeconst brigadetype="slaves"><constwalkspeed>3</constwalkspeed><construnspeed>5</construnspeed></brigadeconst>
            <brigadeconst brigadetype="hoplites"><constmeleedamageperday>10</constmeleedamageperday>
              <constwalkspeed>6</constwalkspeed><construnspeed>12</construnspeed></brigadeconst>
            <brigadeconst brigadetype="head"><constwalkspeed>6</constwalkspeed><construnspeed>12</construnspeed></brigadeconst>
            </globals>)"), "");
        // One patch of open land, 11.52 a side, for the brigades to stand on.
        KVGame& game = *types.game;
        game.DefineSchedulerBins();
        auto terrain = std::make_unique<RV3TerrainEngine>();
        // 33 samples a side make 32 steps, and 32 * 0.36 gives the 11.52 named above. Changing
        // either number changes the size of the land, and the region outline below has to stay
        // inside it.
        terrain->samplesX = terrain->samplesY = 33;
        terrain->spacing = 0.36f;
        terrain->bitsPerSample = 16;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        // The local pointer is empty once the terrain has been moved into the region index, so
        // from here on the engine is reached through the game.
        patchType.engine = game.GetTerrain();
        // release() gives up ownership, so the raw pointer is what gets registered. The same patch
        // goes into the terrain at cell 0, 0 and into the region index under the key of that cell,
        // and the two entries must agree.
        auto* patch = static_cast<KVWorldPatch*>(patchType.CreateInstance().release());
        game.GetTerrain()->AddPatch(0, 0, patch, false);
        game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(0, 0)] = patch;
        auto region = std::make_unique<KVPathRegion>(nullptr, 400);
        region->SetFlags(0x01);
        region->SetOutline({RV3Vector(0.0f, 0.0f), RV3Vector(11.0f, 0.0f), RV3Vector(11.0f, 11.0f), RV3Vector(0.0f, 11.0f)});
        region->SetCentre(RV3Vector(5.5f, 5.5f));
        // The radius has to cover the corners of the outline: from the centre at 5.5, 5.5 to a
        // corner is the root of 60.5, about 7.78.
        region->SetRadius(7.8f);
        // The index takes the region over and hands back a reference to it; the patch keeps just
        // the address, so the region must stay in the index as long as the patch is used.
        patch->pathRegions.push_back(&game.GetRegionIndex().AddPathRegion(std::move(region)));
    }

    // Makes a brigade of faction 1 with the next id, so the first one in a test gets 101. With
    // units left at 0 no units are spawned, which the surrender test uses for its empty brigade.
    // All are put on the same spot, so members of a row differ by their slot offsets and not by
    // where they stand.
    UnitBrigade& Make(const std::string& type, uint32_t units = 0) {
        UnitBrigade& made = types.Make(type);
        if (units) made.SpawnUnits(static_cast<int32_t>(units));
        made.SetOwnFaction(1);
        made.SetID(++lastId);
        made.Stand({5.0f, 5.0f}, 1.0f);
        return made;
    }
    // A dummy head with one row of the brigades, each 4 wide and 2 deep in its group slot.
    UnitBrigade& Group(const std::vector<UnitBrigade*>& row) {
        // The row must not be empty, since its first member is linked to the head without a check.
        // Link 2 leads from the head to that member and link 3 from one member to the next; the
        // capture test reads link 1 as the way back.
        UnitBrigade& head = Make("head");
        head.SetDummy(true);
        kvworldtest::LinkBrigades(head, 2, *row.front(), 0);
        for (std::size_t i = 1; i < row.size(); ++i) kvworldtest::LinkBrigades(*row[i - 1], 3, *row[i], 0);
        // Offsets are centred on the head. Three members get -4.5, 0 and 4.5, two get -2.25 and
        // 2.25, and a single one gets 0. The step of 4.5 leaves half a unit between slots 4 wide.
        float x = -4.5f * static_cast<float>(row.size() - 1) / 2.0f;
        for (UnitBrigade* member : row) {
            // The slot is made for 8 whatever the member's real strength, so a brigade of 4 units
            // takes the same room in the row as one of 8.
            auto formation = member->GetBrigadeType()->GetFormationType(FormationKind::Line)->CreateFormation(8);
            member->GetGroupLinks().SetFormation(KVBrigade::FormationSlotGroupTarget, std::move(formation));
            member->GetGroupLinks().SetSlotOffset(KVBrigade::FormationSlotGroupTarget, {x, 0.0f});
            x += 4.5f;
        }
        // The head's census and model were taken when it formed (its type names no model here).
        head.GetGroupLinks().SetLinksChanged(false);
        return head;
    }
    // Compares addresses and not ids, so a different brigade carrying the same id would not count
    // as listed.
    static bool Listed(KVGame& game, const KVBrigade* brigade) {
        for (KVBrigade& listed : game.GetBrigades())
            if (&listed == brigade) return true;
        return false;
    }

    kvworldtest::TestFactionType factionType{"athens"};
    KVWorldPatchType             patchType{nullptr, nullptr};  // outlives the game's terrain
    kvbrigadetest::BrigadeTypes  types;
    uint32_t                     lastId = 100;
};

TEST_F(BrigadeCapture, AGroupedBrigadeChangesHandsByKind) {
    // The fields up to before set the case up, the rest are what is expected afterwards. A captor
    // of -1 means that no captor is recorded, as when the brigade becomes the taker's own.
    struct Case {
        const char* type;
        int32_t     kind;
        int32_t     faction;
        State       before;
        bool        leavesGroup;
        int32_t     own, captor;
        State       after;
    };
    const Case cases[] = {
        // By force, rebellion or handed over, the brigade leaves its group; silently it stays.
        {"hoplites", 0, 2, State::Normal, true, 1, 2, State::Normal},
        {"hoplites", 1, 2, State::Normal, true, 1, 2, State::Normal},
        {"hoplites", 2, 0, State::Normal, true, 1, 0, State::Normal},
        {"hoplites", 3, 2, State::Normal, false, 1, 2, State::Normal},
        // A type that may be taken becomes the taker's own; its own faction takes it back outright.
        {"herders", 0, 2, State::Normal, true, 2, -1, State::Normal},
        {"hoplites", 0, 1, State::Normal, true, 1, -1, State::Normal},
        // A routing brigade stands again; a brigade of slaves is held as slaves.
        {"hoplites", 0, 2, State::Routing, true, 1, 2, State::Normal},
        {"slaves", 0, 2, State::Normal, true, 1, 2, State::Slave},
    };
    // The fixture's game is shared by all cases, so the brigades of earlier rows are still around.
    // Each row makes four new ones with ids of their own and checks nothing but those.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " kind " + std::to_string(c.kind));
        UnitBrigade& left = Make("hoplites", 8);
        UnitBrigade& taken = Make(c.type, 4);
        UnitBrigade& right = Make("hoplites", 8);
        UnitBrigade& head = Group({&left, &taken, &right});
        taken.SetCaptive(c.before);
        // Set beforehand so that the check below can tell that the capture clears it, also in the
        // silent kind that leaves the group alone.
        taken.SetFlagBits(KVBrigade::kFlagInvulnerable);

        const KVBrigade::BrigadeRef result = taken.CaptureBrigade(c.faction, c.kind);
        // An empty result means that no new brigade was made: the same object changes hands and
        // lives on. Only the surrendered brigade in the next test is replaced by another.
        EXPECT_FALSE(result.IsValid());
        EXPECT_FALSE(taken.IsPendingRemoval());
        // Own faction and captor are separate. Hoplites taken by faction 2 keep 1 as their own and
        // record 2 as captor, while herders, being capturable, end with 2 as their own and no
        // captor.
        EXPECT_EQ(taken.GetOwnFactionIndex(), c.own);
        EXPECT_EQ(taken.GetCaptorFaction(), c.captor);
        EXPECT_EQ(taken.GetCaptiveState(), c.after);
        EXPECT_FALSE(taken.IsInvulnerable());
        EXPECT_EQ(taken.IsGrouped(0), !c.leavesGroup);
        if (c.leavesGroup) {
            // The row closes around it and it stands in its own formation.
            EXPECT_EQ(left.GetGroupLinks().GetLink(3, 0), &right);
            EXPECT_EQ(right.GetGroupLinks().GetLink(1, 0), &left);
            EXPECT_EQ(taken.GetGroupLinks().GetFormation(KVBrigade::FormationSlotGroupTarget), nullptr);
            EXPECT_NE(taken.GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget), nullptr);
        }
        // With two or three members left the group outlives the capture, and the head still leads
        // it.
        EXPECT_EQ(head.GetGroupLeader(0), &head);
    }
}

TEST_F(BrigadeCapture, ASurrenderedBrigadeBecomesSlavesOfTheTaker) {
    UnitBrigade& beaten = Make("hoplites", 8);
    ASSERT_EQ(beaten.GetUnitCount(), 8u);
    beaten.SetCaptive(State::Surrendered);
    // Moved away from the spot where Make puts every brigade, so that the position check below
    // proves the slaves appear where the beaten brigade stood and not at a default place.
    beaten.Stand({6.0f, 3.0f}, 2.0f);

    const KVBrigade::BrigadeRef slaves = beaten.CaptureBrigade(2, 0);
    ASSERT_TRUE(slaves.IsValid());
    // The old brigade is marked for removal and not destroyed at once, which is why its unit count
    // and id can still be read below.
    EXPECT_TRUE(beaten.IsPendingRemoval());
    EXPECT_EQ(beaten.GetUnitCount(), 0u) << "its units are given up";
    const KVBrigade& made = *slaves.Get();
    EXPECT_EQ(made.GetBrigadeType()->GetTypeName(), "slaves");
    EXPECT_EQ(made.GetUnitCount(), 8u);
    for (const KVBrigade::UnitEntry& entry : made.GetUnits()) EXPECT_EQ(entry.type, types.Unit("slaveunit"));
    EXPECT_FALSE(made.AreUnitsCached()) << "not present, as the old units were not";
    EXPECT_EQ(made.GetOwnFactionIndex(), 2);
    EXPECT_EQ(made.GetCaptiveState(), State::Slave);
    EXPECT_FLOAT_EQ(made.GetMorale(), 0.0f);
    RV3Vector at;
    // The qualified name calls the base class version directly, past any override in a derived
    // class.
    made.KVBrigade::GetPosition2D(at);
    EXPECT_FLOAT_EQ(at.x, 6.0f);
    EXPECT_FLOAT_EQ(at.y, 3.0f);
    EXPECT_NE(made.GetID(), beaten.GetID());
    EXPECT_TRUE(Listed(*types.game, &made));

    // Without units nothing is made, and the brigade still goes.
    UnitBrigade& empty = Make("hoplites");
    empty.SetCaptive(State::Surrendered);
    EXPECT_FALSE(empty.CaptureBrigade(2, 0).IsValid());
    EXPECT_TRUE(empty.IsPendingRemoval());
}

TEST_F(BrigadeCapture, DisbandingAGroupLeavesEachMemberStandingAlone) {
    UnitBrigade& a = Make("hoplites", 8);
    UnitBrigade& b = Make("hoplites", 8);
    UnitBrigade& c = Make("hoplites", 8);
    UnitBrigade& head = Group({&a, &b, &c});
    std::vector<KVBrigade*> members;
    // Asked of the middle member and not of the head: the whole row is still found and comes back
    // in row order, without the head itself.
    b.DisbandGroup(0, members, false);
    EXPECT_EQ(members, (std::vector<KVBrigade*>{&a, &b, &c}));
    for (KVBrigade* member : members) {
        EXPECT_FALSE(member->IsGrouped(0));
        EXPECT_NE(member->GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget), nullptr);
        EXPECT_EQ(member->GetGroupLinks().GetFormation(KVBrigade::FormationSlotGroupTarget), nullptr);
        EXPECT_TRUE(member->GetGroupLinks().HaveLinksChanged());
    }
    EXPECT_TRUE(head.IsPendingRemoval());
    EXPECT_FALSE(head.IsGrouped(0));

    // Only a dummy's group dissolves.
    UnitBrigade& d = Make("hoplites", 8);
    UnitBrigade& e = Make("hoplites", 8);
    // The two are linked directly with no head before them, so the group's leader is an ordinary
    // brigade and the call must leave the link as it is.
    kvworldtest::LinkBrigades(d, 3, e, 0);
    members.clear();
    e.DisbandGroup(0, members, false);
    EXPECT_TRUE(members.empty());
    EXPECT_TRUE(e.IsGrouped(0));
}

// Disbanding detaches as any removal does, by whether the group is on a path of its own: a
// group standing keeps its row's places, the gap included.
TEST_F(BrigadeCapture, ABrigadeDisbandedFromTheMiddleOfARowLeavesItsNeighboursInPlace) {
    UnitBrigade& a = Make("hoplites", 8);
    UnitBrigade& b = Make("hoplites", 8);
    UnitBrigade& c = Make("hoplites", 8);
    Group({&a, &b, &c});
    // Guards the point of the test: if the slot had no width, closing the gap would move nobody
    // and the unchanged offsets below would prove nothing.
    ASSERT_GT(b.GetGroupLinks().GetFormation(KVBrigade::FormationSlotGroupTarget)->GetWidth(), 0.0f);
    b.Disband();
    EXPECT_TRUE(b.IsPendingRemoval());
    EXPECT_FALSE(b.IsGrouped(0));
    EXPECT_TRUE(a.IsGrouped(0));
    // Group placed the row at -4.5, 0 and 4.5. Had the row closed up around the leaver, the outer
    // two would no longer stand at these values.
    EXPECT_FLOAT_EQ(-4.5f, a.GetGroupLinks().GetSlotOffset(KVBrigade::FormationSlotGroupTarget).x);
    EXPECT_FLOAT_EQ(4.5f, c.GetGroupLinks().GetSlotOffset(KVBrigade::FormationSlotGroupTarget).x);
}

// A slave brigade emptied into another leaves its row as a removed brigade does: the standing
// row keeps its places.
TEST_F(BrigadeCapture, ASlaveBrigadeEmptiedFromTheMiddleOfARowLeavesItsNeighboursInPlace) {
    UnitBrigade& a = Make("hoplites", 8);
    UnitBrigade& b = Make("slaves", 4);
    UnitBrigade& c = Make("hoplites", 8);
    // The taker stays outside the row, so the links and offsets checked below can change only
    // through b's leaving.
    UnitBrigade& taker = Make("slaves", 4);
    Group({&a, &b, &c});
    b.SetCaptive(State::Slave);
    taker.SetCaptive(State::Slave);
    taker.AbsorbSlaves(b);
    EXPECT_EQ(8u, taker.GetUnitCount());
    EXPECT_TRUE(b.IsPendingRemoval());
    EXPECT_FALSE(b.IsGrouped(0));
    EXPECT_TRUE(a.IsGrouped(0));
    EXPECT_FLOAT_EQ(-4.5f, a.GetGroupLinks().GetSlotOffset(KVBrigade::FormationSlotGroupTarget).x);
    EXPECT_FLOAT_EQ(4.5f, c.GetGroupLinks().GetSlotOffset(KVBrigade::FormationSlotGroupTarget).x);
}

TEST_F(BrigadeCapture, DetachingRefusesWhatIsNoGroupMember) {
    UnitBrigade& alone = Make("hoplites", 8);
    UnitBrigade& head = Make("head");
    head.SetDummy(true);
    float shift = 0.0f;
    // Turns a refusal into its text, and a call that goes through into an empty string. Other
    // exception types are not caught and fail the test by themselves.
    const auto message = [&shift](KVBrigade& brigade) {
        try {
            brigade.DetachFromGroup(shift, false, false);
        } catch (const RV3Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // The head is not linked to anything yet, so both refusals would fit it; the text shows that
    // the dummy check comes before the membership check.
    EXPECT_EQ(message(head), "Cannot detach dummy brigade from group.");
    EXPECT_EQ(message(alone), "Cannot detach brigade. It's not in a group.");
    kvworldtest::LinkBrigades(head, 2, alone, 0);
    // LinkBrigades sets the links but no slot formation, which Group would have added, so the
    // brigade counts as a member and is still refused.
    EXPECT_EQ(message(alone), "Cannot detach brigade (" + std::to_string(alone.GetID()) +
                                  ", hoplites). Group formation not defined.");

    // The only member of a group whose slot is free: the group's anchor steps back past its depth.
    UnitBrigade& only = Make("hoplites", 8);
    UnitBrigade& solo = Group({&only});
    const float depth = only.GetGroupLinks().GetFormation(KVBrigade::FormationSlotGroupTarget)->GetLength();
    only.DetachFromGroup(shift, false, false);
    // The shift comes back through the first argument. For a slot 2 deep it is -2 - 0.25 = -2.25.
    EXPECT_FLOAT_EQ(shift, -depth - 0.25f);
    EXPECT_FALSE(solo.IsGrouped(0));
}

TEST_F(BrigadeCapture, TheSchedulerRemovesABrigadeOnceAndItsHeadWhenTheGroupIsDown) {
    UnitBrigade& a = Make("hoplites", 8);
    UnitBrigade& b = Make("hoplites", 8);
    UnitBrigade& head = Group({&a, &b});
    // The checks on a and the head after the passes go through these references, because the plain
    // C++ ones may by then name objects that are gone. Only b may still be used directly.
    const KVBrigade::BrigadeRef aRef = a.Self(), bRef = b.Self(), headRef = head.Self();

    KVObjectScheduler<KVBrigade>& scheduler = types.game->GetBrigadeScheduler();
    for (const KVBrigade::BrigadeRef& ref : {aRef, bRef, headRef}) scheduler.Add(0, ref);

    // This only marks the brigade; detaching it, dropping it from the game and dealing with the
    // head are left to the scheduler passes below.
    a.MarkForRemoval();
    // Added in this pass, they are reached in the next.
    for (int tick = 0; tick < 3; ++tick) scheduler.GetBin(0)->Update();
    // a is gone from the game's list and every reference to it reads empty; b stands alone, and
    // the head, its group down to one, goes too.
    EXPECT_FALSE(aRef.IsValid());
    EXPECT_FALSE(headRef.IsValid());
    ASSERT_TRUE(bRef.IsValid());
    EXPECT_FALSE(b.IsGrouped(0));
    EXPECT_NE(b.GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget), nullptr);
    EXPECT_EQ(scheduler.GetBin(0)->GetSize(), 1u);

    // Further visits only think the one left.
    for (int tick = 0; tick < 3; ++tick) scheduler.GetBin(0)->Update();
    EXPECT_TRUE(bRef.IsValid());
    // Counts the game's own list as well as the bin, so a brigade dropped from the scheduler but
    // left in the game would show here.
    EXPECT_EQ(types.game->GetBrigades().Size(), 1u);
}

}  // namespace
