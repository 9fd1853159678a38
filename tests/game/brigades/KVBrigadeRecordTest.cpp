/*
 * Checks the brigade's own side of being a commandable object: its answers to queries, its path
 * searches, and the clean-up when a command is replaced, the brigade is reset or it is destroyed.
 * Most tests build a brigade by type name, set its state by hand, make one call and look at what
 * changed in it, in its group and in the game's lists. Replacing the pending command is the
 * central path, because the outgoing command decides whether a camp is broken or entering units
 * are recalled.
 */
#include <gtest/gtest.h>

#include <memory>

#include "BrigadeFixture.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathSearch.h"
#include "game/nav/KVPressurePlate.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVTarget.h"
#include "platform/CrtRand.h"

namespace {

using kvbrigadetest::BrigadeTypes;
using kvbrigadetest::UnitBrigade;
using kvworldtest::TestCommandType;
using State = KVBrigade::BrigadeCaptiveState;

class BrigadeRecordTest : public testing::Test {
protected:
    // A fixed seed makes the draws from this generator the same in every test, whichever tests ran
    // before.
    BrigadeRecordTest() { plat::crt::srand(53); }
    UnitBrigade& Make(const std::string& type) { return types.Make(type); }
    // A command of the kind aimed at the target.
    static std::unique_ptr<KVEntityCommand> Command(TestCommandType& type, const KVTarget& target = KVTarget()) {
        // The caller owns the command until it releases it to SetPendingCommand, which takes a
        // plain pointer. Without a target argument the command carries a default KVTarget.
        auto command = std::make_unique<KVEntityCommand>(&type);
        command->SetTarget(target);
        return command;
    }

    kvworldtest::TestFactionType factionType{"athens"};  // outlives the game's factions
    BrigadeTypes     types;
    TestCommandType  camp{KVEntityCommandType::kCamp, "Camp"};
    TestCommandType  enter{KVEntityCommandType::kEnter, "Enter"};
    TestCommandType  settle{KVEntityCommandType::kSettle, "Settle"};
    TestCommandType  move{KVEntityCommandType::kMove, "Move"};
};

// The calls name KVBrigade explicitly, which bypasses virtual dispatch: the base class's answer is
// what is checked, whatever UnitBrigade overrides.
TEST_F(BrigadeRecordTest, TheRecordAnswersWhatTheCommandableObjectAsks) {
    UnitBrigade& escort = Make("escort");
    EXPECT_EQ(escort.KVBrigade::GetTypeKey(), "escort");

    escort.SetStatusRows({1, 2, 4, 15});
    EXPECT_EQ(escort.KVBrigade::GetPanelEntryCount(), 4);
    // The index counts from 0, so entry 2 is the third row, 4. An index outside the rows, on
    // either side, answers 0 and not an error.
    EXPECT_EQ(escort.KVBrigade::GetPanelEntry(2), 4);
    EXPECT_EQ(escort.KVBrigade::GetPanelEntry(4), 0) << "past the end";
    EXPECT_EQ(escort.KVBrigade::GetPanelEntry(-1), 0);
    EXPECT_EQ(escort.KVBrigade::GetPortraitCount(), 4);

    EXPECT_TRUE(escort.KVBrigade::CanMove());
    UnitBrigade& ship = Make("trireme");
    ship.onWater = true;  // as its type says
    ship.AddContained(KVCmdObject::Ref(escort.Self()));
    EXPECT_FALSE(escort.KVBrigade::CanMove()) << "no path while carried";

    escort.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                        escort.GetBrigadeType()->GetFormationType(FormationKind::Line)->CreateFormation(8));
    // The current formation is the one just placed in the slot, and its width is what an ordinary
    // brigade gives as path radius.
    escort.current = escort.GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget);
    EXPECT_FLOAT_EQ(escort.KVBrigade::GetPathRadius(), escort.current->GetWidth());
    // The formation is still set at this point, so 7.5 shows that for a dummy the layout width
    // takes precedence over it.
    escort.SetDummy(true);
    escort.SetLayoutWidth(7.5f);
    EXPECT_FLOAT_EQ(escort.KVBrigade::GetPathRadius(), 7.5f) << "a dummy is as wide as its group";
}

// Sight reaches from the formation front as far as the radius and the sight radius together.
TEST_F(BrigadeRecordTest, APointIsInSightUnlessTheBrigadeIsBeaten) {
    UnitBrigade& escort = Make("escort");
    escort.Stand(RV3Vector(10.0f, 0.0f), 2.0f);
    // The bound is exclusive: a point 0.01 inside the reach is seen, one exactly at the reach is
    // not.
    const float reach = 2.0f + escort.GetSightRadius();
    const struct {
        State     state;
        RV3Vector point;
        bool      seen;
    } cases[] = {
        {State::Normal, RV3Vector(10.0f, 0.0f), true},
        {State::Normal, RV3Vector(10.0f + reach - 0.01f, 0.0f), true},
        {State::Normal, RV3Vector(10.0f + reach, 0.0f), false},
        {State::Slave, RV3Vector(10.0f, 1.0f), true},
        {State::Routing, RV3Vector(10.0f, 0.0f), false},
        {State::Surrendered, RV3Vector(10.0f, 0.0f), false},
    };
    for (const auto& c : cases) {
        // The one brigade goes through all the states. A slave still sees, while a routing or
        // surrendered brigade does not see even the spot it stands on.
        escort.SetCaptive(c.state);
        EXPECT_EQ(escort.KVBrigade::IsPointInSight(c.point), c.seen)
            << static_cast<int>(c.state) << " at " << c.point.x << ", " << c.point.y;
    }
}

TEST_F(BrigadeRecordTest, TheBrigadeTakesOverTheSearchesItIsHanded) {
    UnitBrigade& escort = Make("escort");
    // The searches are locals, so their counts can still be read after the brigade has dropped its
    // last reference. Each gets one reference by hand, standing for the one its holder would have.
    KVPathSearch old(nullptr), first(nullptr), second(nullptr);
    old.AddReference();
    escort.Searches().push_back(&old);
    first.AddReference();
    second.AddReference();
    std::list<KVPathSearch*> handed{&first, &second};
    escort.SetPathSegments(handed);
    EXPECT_EQ(old.references, 0) << "the search it waited for is given up";
    EXPECT_EQ(escort.Searches(), (std::list<KVPathSearch*>{&first, &second}));
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(first.references, 1) << "the caller's reference is handed over, not doubled";

    // Here the argument is the brigade's own list, so giving up the old searches and taking the
    // new ones act on the same object. The list must end up empty, with each search released once.
    escort.SetPathSegments(escort.Searches());
    EXPECT_TRUE(escort.Searches().empty()) << "its own list is only given up";
    EXPECT_EQ(first.references, 0);
    EXPECT_EQ(second.references, 0);
}

// A reset has three things to undo, the pending command, the group link and the formation, so all
// three are set first.
TEST_F(BrigadeRecordTest, AResetClearsTheCommandsAndTheGroup) {
    UnitBrigade& escort = Make("escort");
    UnitBrigade& other = Make("escort");
    escort.GetGroupLinks().SetLink(KVBrigade::GroupLinkNext, 0, other.Self());
    escort.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                        escort.GetBrigadeType()->GetFormationType(FormationKind::Line)->CreateFormation(8));
    escort.KVBrigade::SetPendingCommand(Command(move).release());
    escort.Reset();
    EXPECT_EQ(escort.GetPendingCommand(), nullptr);
    EXPECT_FALSE(escort.GetGroupLinks().HasLink(KVBrigade::GroupLinkNext, 0));
    EXPECT_EQ(escort.GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget), nullptr);
}

// Breaking camp takes the fire down and the camp formation apart in every member of the group that
// camps; a Camp replaced by a Camp leaves the camp standing.
TEST_F(BrigadeRecordTest, ReplacingACampBreaksTheCampOfTheGroup) {
    // The chain is head, follower, noCamp. Commands go to the head alone, so what happens to the
    // follower shows that the camp is broken along the links.
    UnitBrigade& head = Make("workers");
    UnitBrigade& follower = Make("workers");
    UnitBrigade& noCamp = Make("escort");
    head.GetGroupLinks().SetLink(KVBrigade::GroupLinkNext, 0, follower.Self());
    follower.GetGroupLinks().SetLink(KVBrigade::GroupLinkNext, 0, noCamp.Self());
    for (UnitBrigade* member : {&head, &follower})
        member->GetGroupLinks().SetFormation(
            KVBrigade::FormationSlotLocalTarget,
            member->GetBrigadeType()->GetFormationType(FormationKind::Camp)->CreateFormation(5));
    // The game's list holds the prop and the follower keeps the reference that Insert returns. The
    // plain pointer is kept to look at the prop after the follower has let go of it.
    auto* fire = new KVEntityTerrainProp(&types.app);
    follower.SetCampProp(types.game->GetTerrainProps().Insert(fire));

    head.KVBrigade::SetPendingCommand(Command(camp).release());
    // The first call sets a camp where there was no command, and this second one replaces a Camp
    // by a Camp, the case that must leave everything standing.
    head.KVBrigade::SetPendingCommand(Command(camp).release());
    EXPECT_TRUE(follower.formationKinds.empty()) << "a new camp keeps the camp";
    EXPECT_TRUE(follower.HasCampProp());

    head.SetCamped(true);
    head.SetRunning(true);
    // Clearing the command ends the camp: the head and the follower each go back to a line
    // formation once.
    head.KVBrigade::SetPendingCommand(nullptr);
    EXPECT_EQ(head.GetPendingCommand(), nullptr);
    EXPECT_FALSE(head.Running()) << "no order while camped stops the run";
    EXPECT_EQ(head.formationKinds, (std::vector<FormationKind>{FormationKind::Line}));
    EXPECT_EQ(follower.formationKinds, (std::vector<FormationKind>{FormationKind::Line}));
    EXPECT_TRUE(noCamp.formationKinds.empty()) << "a type without a camp formation has none to leave";
    EXPECT_FALSE(follower.HasCampProp());
    // The prop is not taken out of the game at once but fades out first, which is why it can still
    // be read here.
    EXPECT_EQ(fire->GetFadeState(), KVEntityTerrainProp::kFadingOutHidden);
}

// The units that went in come back out, unless the entry is given up: then those inside are lost,
// a general's unit excepted.
TEST_F(BrigadeRecordTest, ReplacingAnEntryRecallsOrGivesUpTheUnitsInside) {
    UnitBrigade& own = Make("escort");  // faction 0, as every brigade made here
    UnitBrigade& enemy = Make("escort");
    enemy.SetOwnFaction(1);
    const struct {
        const char*      what;
        TestCommandType* kind;
        KVTarget         target;
        bool             kept;
    } cases[] = {
        {"into its own", &enter, KVTarget(KVCmdObject::Ref(own.Self())), true},
        {"settling in its own", &settle, KVTarget(KVCmdObject::Ref(own.Self())), true},
        {"into another side's", &enter, KVTarget(KVCmdObject::Ref(enemy.Self())), false},
        {"at a point", &enter, KVTarget(RV3Vector(1.0f, 1.0f)), false},
    };
    // Whether the units come back depends on the target: an object of the brigade's own faction
    // keeps all four, another side's object or a bare point does not.
    for (const auto& c : cases) {
        UnitBrigade& brigade = Make("escort");
        for (const char* unit : {"spearman", "spearman", "captain", "archer"})
            brigade.AddUnitEntry(types.Unit(unit), false);
        brigade.SetCached();
        brigade.SetFlagBits(KVBrigade::kFlagUnitsEntering);
        int index = 0;
        // The first three units, both spearmen and the captain, are marked as already inside, and
        // the archer is still outside.
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits())
            if (index++ < 3) entry.unit.Get()->SetFlags(entry.unit.Get()->GetFlags() | KVEntityUnit::kFlagHidden);
        brigade.KVBrigade::SetPendingCommand(Command(*c.kind, c.target).release());
        // Units of earlier cases are still in the game, so the count is taken as a difference from
        // this point, not as an absolute number.
        const int before = static_cast<int>(types.game->GetUnits().Size());

        brigade.KVBrigade::SetPendingCommand(nullptr);
        // When the entry is given up the two spearmen are lost. The captain is spared although he
        // was inside, and the archer was outside, which leaves 2 of 4.
        EXPECT_EQ(brigade.GetUnitCount(), c.kept ? 4u : 2u) << c.what;
        EXPECT_EQ(static_cast<int>(types.game->GetUnits().Size()), before - (c.kept ? 0 : 2)) << c.what;
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) {
            EXPECT_EQ(entry.unit.Get()->GetFlags() & KVEntityUnit::kFlagHidden, 0u) << c.what;
            EXPECT_EQ(entry.unit.Get()->fading.fadeState, 3) << c.what << ": it fades back in";
        }
        // The flag is cleared in both outcomes, otherwise the brigade would go on counting as
        // entering with no entry under way.
        EXPECT_EQ(brigade.GetFlags() & KVBrigade::kFlagUnitsEntering, 0u) << c.what;
    }
}

// Under the sanitizers: nothing the brigade stood on, or was listed in, keeps it after it is gone.
TEST_F(BrigadeRecordTest, ADestroyedBrigadeLeavesItsPlatesAndItsFaction) {
    auto plate = std::make_unique<KVPressurePlate>("ford");
    UnitBrigade& brigade = Make("escort");
    // The id is set before the brigade is listed anywhere, because the faction's list below is
    // keyed by it.
    brigade.SetID(0x10042);
    ASSERT_TRUE(plate->AddBrigade(brigade));
    // The tie to the plate runs both ways: the plate lists the brigade, and the brigade knows the
    // plate it has to leave.
    brigade.StandOn(*plate);
    auto* faction = new kvworldtest::TestFaction(&factionType);
    types.game->GetFactionTable().AddFaction(faction);
    // The index is read after the faction has joined the table, and the brigade needs it to find
    // the faction whose list it must leave.
    brigade.SetOwnFaction(faction->GetIndex());
    faction->GetBrigades()[brigade.GetID()] = brigade.Self();
    // Erasing destroys the brigade, so the reference to it must not be used from here on. The
    // checks look at the plate and the faction alone.
    types.game->GetBrigades().Erase(brigade.Self());
    EXPECT_TRUE(plate->GetBrigades().empty());
    EXPECT_TRUE(faction->GetBrigades().empty());
}

}  // namespace
