// The brigade's answers about its command, its container, its bound brigade and its home, and
// the work of an Execute order on its units.

#include <gtest/gtest.h>

#include <memory>

#include "../session/NavigationFixture.h"
#include "RecordBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/scenes/KVInterfaceEvents.h"
#include "platform/CrtRand.h"
#include "rv3/2d/RV3LineSegment.h"
#include "game/session/KVGame.h"
#include "game/world/KVTarget.h"

namespace kvbrigadetest {
namespace {

using Subclass = KVBrigadeType::Subclass;
using Kind     = KVEntityCommandType::KVCommand;

// A formation of two places at the offsets (lateral, forward) given.
struct TwoPlaces : KVEntityFormation {
    // The type is a function-local static, so one object serves every instance and outlives the
    // formations that keep a pointer to it.
    static KVEntityFormationType& Type() {
        static KVEntityFormationType type(nullptr, nullptr);
        return type;
    }
    // Places are stored in argument order, so a unit with formationIndex 0 takes the first offset
    // and one with formationIndex 1 takes the second.
    TwoPlaces(RV3Vector first, RV3Vector second) : KVEntityFormation(&Type()) {
        Type().AddInstance();
        for (const RV3Vector& offset : {first, second}) {
            FormationPos place;
            place.offset = offset;
            m_positions.push_back(place);
        }
    }
    float GetMinWidth() const override { return 0.0f; }
    float GetHalfWidth() const override { return 0.0f; }
    void Arrange(float, int32_t) override {}
};

// A navigation world with two factions, and shortcuts to make brigades and give them orders.
// RecordTypes comes first among the bases, so it is built before the navigation world and
// destroyed after it; the types it holds are still there while the session goes down.
struct HelperWorld : RecordTypes, kvtest::NavigationWorld {
    HelperWorld() {
        game.MakePathRegionGraph();
        // The order fixes the indices the tests rely on: "player" becomes faction 0 and "rivals"
        // faction 1. The player index is set once both exist.
        session.AddFaction("player");
        session.AddFaction("rivals");
        game.GetFactionTable().SetPlayerFactionIndex(0);
    }
    // The unit count is set as a plain number; a test that looks at individual units adds them
    // with AddUnitEntity. The reference returned is only borrowed.
    RecordBrigade& Make(KVBrigadeType& type, RV3Vector at = RV3Vector(5.0f, 8.0f), uint32_t units = 10) {
        auto* brigade = new RecordBrigade(&session, &type);  // the game's brigade list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(units);
        brigade->PlaceAt(at);
        return *brigade;
    }
    // Runs a command of the kind on the brigade.
    KVEntityCommand& Run(KVBrigade& brigade, int32_t kind) {
        // The command gets a raw pointer to its type, so the world keeps each type in commandTypes
        // for as long as the command may need it. The command itself is handed to the brigade.
        commandTypes.push_back(std::make_unique<kvworldtest::TestCommandType>(kind, "order"));
        auto* command = new KVEntityCommand(commandTypes.back().get());
        brigade.SetRunningCommand(command);
        return *command;
    }
    // Works as Run does, but leaves the command pending and gives it a target. A second call on
    // the same brigade puts the new order in place of the earlier one.
    KVEntityCommand& Pend(KVBrigade& brigade, int32_t kind, const KVCmdObject::Ref& target) {
        commandTypes.push_back(std::make_unique<kvworldtest::TestCommandType>(kind, "order"));
        auto* command = new KVEntityCommand(commandTypes.back().get());
        command->SetTarget(KVTarget(target));
        brigade.SetPendingCommand(command);
        return *command;
    }
};

TEST(brigadehelpers, AnExecuteOrderKillsCaptivesInTurnAndCountsTheHitPointsTaken) {
    HelperWorld world;
    RecordType& captives = world.NewType(Subclass::None, 1.0f);
    captives.SetConstant(KVBrigadeType::kHitPoints, 10.0f);
    RecordBrigade& brigade = world.Make(captives);
    KVEntityUnit& first = brigade.AddUnitEntity(10.0f);
    KVEntityUnit& second = brigade.AddUnitEntity(10.0f);
    KVEntityCommand& execute = world.Run(brigade, Kind::kExecute);
    brigade.AddCommandProgress(3.0f, nullptr);  // 10 x 3 x 0.5 = 15 hit points: one and a half units
    // The first 10 of the 15 hit points use up this unit, whose health then reads -50 and not 0;
    // the 5 left over come off the next unit.
    EXPECT_EQ(first.health, -50.0f);
    EXPECT_FLOAT_EQ(second.health, 5.0f);
    EXPECT_FLOAT_EQ(execute.GetFloatVariable(KVEntityCommandType::kWorkDone), 15.0f);
    // Another 15 hit points are due, but the second unit has only 5 left. The work done therefore
    // grows from 15 to 20, not to 30: it counts what was really taken.
    brigade.AddCommandProgress(3.0f, nullptr);
    EXPECT_EQ(second.health, -50.0f);
    EXPECT_FLOAT_EQ(execute.GetFloatVariable(KVEntityCommandType::kWorkDone), 20.0f);
}

TEST(brigadehelpers, UnitsTakeTheirSpotsAndOneWhoseSpotIsInTheSeaStandsOnTheBrigade) {
    HelperWorld world;
    RecordType& hoplites = world.NewType(Subclass::None, 1.0f);
    RecordBrigade& brigade = world.Make(hoplites, RV3Vector(0.5f, 2.5f));
    brigade.SetFacingDirect(RV3Vector(1.0f, 0.0f));
    brigade.UpdateRegion();
    // The brigade faces along x, so forward offsets move along x. The first place lies at 0.5 -
    // 0.3 = 0.2 and the second at 0.5 + 1.0 = 1.5, both at y 2.5.
    brigade.GetGroupLinks().SetFormation(KVBrigade::FormationSlotCurrent,
                                         std::make_unique<TwoPlaces>(RV3Vector(0.0f, -0.3f), RV3Vector(0.0f, 1.0f)));
    KVEntityUnit& dry = brigade.AddUnitEntity(10.0f);
    KVEntityUnit& wet = brigade.AddUnitEntity(10.0f);
    // The other unit keeps its initial index and so takes the first place; this one is sent to the
    // second, which is in the water.
    wet.targets.formationIndex = 1;
    brigade.PlaceUnits();
    EXPECT_NEAR(dry.position.x, 0.2f, 1e-5f);
    EXPECT_NEAR(dry.position.y, 2.5f, 1e-5f);
    EXPECT_EQ(wet.position, RV3Vector(0.5f, 2.5f));  // (1.5, 2.5) is the sea
    EXPECT_EQ(dry.direction, RV3Vector(1.0f, 0.0f));
    EXPECT_EQ(dry.pathRegion, world.chain[0]);
}

TEST(brigadehelpers, TheFrontMostHeldUnitIsReleasedAtThePointAndFadesIn) {
    HelperWorld world;
    RecordBrigade& brigade = world.Make(world.NewType(Subclass::None, 1.0f));
    brigade.UpdateRegion();
    // With no unit held back, the call returns an empty reference and does not fail.
    EXPECT_EQ(brigade.ReleaseUnitAt(RV3Vector(6.0f, 9.0f), RV3Vector(0.0f, 1.0f)).Get(), nullptr);
    KVEntityUnit& placed = brigade.AddUnitEntity(10.0f);
    KVEntityUnit& rear = brigade.AddUnitEntity(10.0f);
    KVEntityUnit& front = brigade.AddUnitEntity(10.0f);
    KVEntityUnit& level = brigade.AddUnitEntity(10.0f);
    // This unit has the largest forward value of all, 9, yet it must be passed over because it is
    // not hidden. Among the hidden ones the values are 1, 2 and 2.
    placed.targets.formationSpot = RV3Vector(0.0f, 9.0f);  // not held
    rear.targets.formationSpot = RV3Vector(0.0f, 1.0f);
    front.targets.formationSpot = level.targets.formationSpot = RV3Vector(0.0f, 2.0f);
    for (KVEntityUnit* held : {&rear, &front, &level}) held->SetFlags(KVEntityUnit::kFlagHidden);

    KVEntityUnit* out = brigade.ReleaseUnitAt(RV3Vector(6.0f, 9.0f), RV3Vector(0.0f, 1.0f)).Get();
    ASSERT_EQ(out, &front);  // a later unit replaces it only when strictly further forward
    EXPECT_EQ(front.position, RV3Vector(6.0f, 9.0f));
    EXPECT_EQ(front.direction, RV3Vector(0.0f, 1.0f));
    EXPECT_EQ(front.GetFlags() & KVEntityUnit::kFlagHidden, 0u);
    EXPECT_EQ(front.fading.fade, 0.0f);
    EXPECT_EQ(front.fading.fadeState, 3);
    EXPECT_EQ(front.pathRegion, world.field);
    // Releasing a unit clears its hidden flag, so each call finds the next one: front, then level
    // with the same value 2, then rear with 1, and then nobody.
    EXPECT_EQ(brigade.ReleaseUnitAt(RV3Vector(6.0f, 9.0f), RV3Vector(0.0f, 1.0f)).Get(), &level);
    EXPECT_EQ(brigade.ReleaseUnitAt(RV3Vector(6.0f, 9.0f), RV3Vector(0.0f, 1.0f)).Get(), &rear);
    EXPECT_EQ(brigade.ReleaseUnitAt(RV3Vector(6.0f, 9.0f), RV3Vector(0.0f, 1.0f)).Get(), nullptr);
}

TEST(brigadehelpers, ClearingThePathStopsTheBrigadeAndDropsItsOrder) {
    HelperWorld world;
    RecordBrigade& brigade = world.Make(world.NewType(Subclass::None, 1.0f));
    // The order, the sprint, the speed and the path are all given first, so that each check after
    // ClearPath shows something that was really undone. The brigade serves as its own target, as
    // any valid reference will do here.
    world.Pend(brigade, Kind::kAttack, brigade.Ref());
    brigade.SetSprint(true, 1.0f);
    brigade.SetCurrentSpeed(4.0f);
    brigade.AddPathSegment(std::make_unique<RV3LineSegment>());
    brigade.ClearPath();
    EXPECT_EQ(brigade.GetPendingCommand(), nullptr);
    EXPECT_FALSE(brigade.IsSprinting());
    EXPECT_EQ(brigade.GetCurrentSpeed(), 0.0f);
    EXPECT_EQ(brigade.GetPath(), nullptr);
}

TEST(brigadehelpers, SheepFaceAnewEachTimeTheyArePlaced) {
    HelperWorld world;
    RecordType& sheep = world.NewType(Subclass::Sheep, 0.0f);
    RecordBrigade& flock = world.Make(sheep, RV3Vector(5.0f, 8.0f));
    flock.UpdateRegion();
    flock.GetGroupLinks().SetFormation(KVBrigade::FormationSlotCurrent,
                                       std::make_unique<TwoPlaces>(RV3Vector(0.0f, 0.0f), RV3Vector(0.5f, 0.0f)));
    KVEntityUnit& a = flock.AddUnitEntity(10.0f);
    KVEntityUnit& b = flock.AddUnitEntity(10.0f);
    b.targets.formationIndex = 1;
    // A fixed seed makes the random facings the same on every run, so the checks for differing
    // directions cannot fail by chance.
    plat::crt::srand(7);
    flock.PlaceUnits();
    const RV3Vector firstA = a.direction, firstB = b.direction;
    // Nothing has moved between the two calls, so a changed direction can only come from a new
    // random draw.
    flock.PlaceUnits();
    EXPECT_NE(firstA, firstB);
    EXPECT_NE(a.direction, firstA);
    EXPECT_NE(b.direction, firstB);
    for (const KVEntityUnit* unit : {&a, &b})
        EXPECT_NEAR(unit->direction.x * unit->direction.x + unit->direction.y * unit->direction.y, 1.0f, 1e-5f);
}

TEST(brigadehelpers, SheepUnderAnExecuteOrderGiveUpSuppliesAndOtherOrdersTakeTheWork) {
    HelperWorld world;
    RecordType& sheep = world.NewType(Subclass::Sheep, 0.0f);
    RecordBrigade& flock = world.Make(sheep);
    flock.AddCargo(KVCmdObject::kCargoSupplies, 20.0f);
    world.Run(flock, Kind::kExecute);
    // An amount of 2 takes 10 of the 20 supplies, so under this order the amount is scaled before
    // it is applied to the cargo.
    flock.AddCommandProgress(2.0f, nullptr);
    EXPECT_FLOAT_EQ(flock.GetCargo(KVCmdObject::kCargoSupplies), 10.0f);
    // The same flock now runs another kind of order, and the amount of 2 is added unscaled to that
    // command's work done.
    KVEntityCommand& capture = world.Run(flock, Kind::kCapture);
    flock.AddCommandProgress(2.0f, nullptr);
    EXPECT_FLOAT_EQ(capture.GetFloatVariable(KVEntityCommandType::kWorkDone), 2.0f);
}

TEST(brigadehelpers, AnAttackEndsOnceTheFightingIsTwoDaysPast) {
    HelperWorld world;
    RecordType& hoplites = world.NewType(Subclass::None, 1.0f);
    RecordBrigade& brigade = world.Make(hoplites);
    world.Run(brigade, Kind::kAttack);
    // One timer below 2 is enough to keep the attack going, even with the other two already there.
    // The limit itself counts as past: at exactly 2.0 for all three the command is dropped.
    brigade.SetTimers(2.0f, 2.0f, 1.9f);
    brigade.UpdateCommand();
    EXPECT_NE(brigade.GetRunningCommand(), nullptr);
    brigade.SetTimers(2.0f, 2.0f, 2.0f);
    brigade.UpdateCommand();
    EXPECT_EQ(brigade.GetRunningCommand(), nullptr);
}

TEST(brigadehelpers, CommandsOfTheGroupLeaderTellWhatTheBrigadeIsAbout) {
    HelperWorld world;
    RecordType& hoplites = world.NewType(Subclass::None, 1.0f);
    RecordBrigade& leader = world.Make(hoplites);
    RecordBrigade& follower = world.Make(hoplites);
    // Only the leader is given orders in this test. Whatever the follower answers must come
    // through the group link.
    kvworldtest::LinkBrigades(leader, KVBrigade::GroupLinkNext, follower);
    // A swarm counts as an attack but not as a capture. The target plays no part in these answers.
    world.Pend(leader, Kind::kSwarm, follower.Ref());
    EXPECT_TRUE(follower.HasAttackCommand());
    EXPECT_FALSE(follower.HasCaptureCommand());
    // The ranged attack is a kind of its own: the plain attack question now gets a no.
    world.Pend(leader, Kind::kAttackRange, follower.Ref());
    EXPECT_TRUE(follower.HasAttackRangeCommand());
    EXPECT_FALSE(follower.HasAttackCommand());
    world.Pend(leader, Kind::kCapture, follower.Ref());
    EXPECT_TRUE(follower.HasCaptureCommand());
}

TEST(brigadehelpers, ContainersHomesAndShips) {
    HelperWorld world;
    RecordType& hoplites = world.NewType(Subclass::None, 1.0f);
    RecordType& ships = world.NewType(Subclass::Trireme, 1.0f);
    ships.SetFlag("waterunit", true);
    RecordBrigade& ship = world.Make(ships);
    RecordBrigade& troops = world.Make(hoplites);
    RecordBrigade& general = world.Make(world.NewType(Subclass::General, 1.0f));
    EXPECT_FALSE(troops.IsCarriedByShip());
    EXPECT_EQ(troops.GetTopBrigade(), &troops);
    // The containers are nested, general in troops in ship, so the answers for the general must
    // climb two levels to reach the ship.
    ship.AddContained(troops.Ref());
    troops.AddContained(general.Ref());
    EXPECT_TRUE(troops.IsCarriedByShip());
    EXPECT_TRUE(general.IsCarriedByShip());
    EXPECT_EQ(general.GetTopBrigade(), &ship);
    EXPECT_FALSE(ship.IsCarriedByShip());

    EXPECT_FALSE(troops.IsAtHome());
    // The ship already carries the troops, so naming it as their home is all it takes for them to
    // be at home.
    troops.SetHome(ship.Ref());
    EXPECT_TRUE(troops.IsAtHome());
    EXPECT_FALSE(general.IsSupplied());
    // Between the two checks only the path home changes, which shows that supply follows the path
    // and not merely being carried.
    general.SetPathHome(ship.Ref());
    EXPECT_TRUE(general.IsSupplied());
}

TEST(brigadehelpers, ReachFactionAndShortfall) {
    HelperWorld world;
    RecordType& hoplites = world.NewType(Subclass::None, 1.0f);
    RecordBrigade& a = world.Make(hoplites, RV3Vector(0.0f, 0.0f));
    RecordBrigade& b = world.Make(hoplites, RV3Vector(0.0f, 3.85f));
    a.SetRadius(1.0f);
    b.SetRadius(0.9f);
    EXPECT_TRUE(a.IsInReach(&b));  // (1 + 0.9 + 2)^2 > 3.85^2
    // The reach is 1 + 0.9 + 2 = 3.9, so moving the other brigade from 3.85 to 3.95 takes it just
    // outside.
    b.PlaceAt(RV3Vector(0.0f, 3.95f));
    EXPECT_FALSE(a.IsInReach(&b));

    RecordBrigade& caravan = world.Make(world.NewType(Subclass::Caravan, 0.0f));
    RecordBrigade& sheep = world.Make(world.NewType(Subclass::Sheep, 0.0f));
    // The sheep are owned by faction 1 and still answer yes for faction 0, while the caravan
    // answers no for it. An ordinary brigade answers by its owner alone.
    sheep.SetOwnFaction(1);
    EXPECT_FALSE(caravan.BelongsToFaction(0));
    EXPECT_TRUE(sheep.BelongsToFaction(0));
    EXPECT_TRUE(a.BelongsToFaction(0));
    EXPECT_FALSE(a.BelongsToFaction(1));

    // With a capacity of 30 and 10 on board, 20 are wanting. Another 40 would more than fill it,
    // and the shortfall stops at 0 instead of going negative.
    a.capacity = 30.0f;
    a.AddCargo(KVCmdObject::kCargoSupplies, 10.0f);
    EXPECT_FLOAT_EQ(a.GetSupplyShortfall(), 20.0f);
    a.AddCargo(KVCmdObject::kCargoSupplies, 40.0f);
    EXPECT_EQ(a.GetSupplyShortfall(), 0.0f);
    // A fraction above 1 empties the cargo and leaves no negative amounts behind.
    a.LoseCargoFraction(1.5f);
    EXPECT_EQ(a.GetCargoTotal(), 0.0f);
}

TEST(brigadehelpers, ABoundBrigadeStaysBoundOnlyWhileItLeavesOrApproaches) {
    HelperWorld world;
    RecordType& hoplites = world.NewType(Subclass::None, 1.0f);
    RecordBrigade& ship = world.Make(hoplites);
    RecordBrigade& passengers = world.Make(hoplites);
    ship.BindTo(passengers);
    passengers.ExitThrough(ship.Ref());
    EXPECT_TRUE(ship.HasBoundBrigade());
    // From here until the heading flag is set, the passengers neither leave nor approach. The ship
    // must not be asked in between, because asking would drop the binding, as the end of the test
    // shows.
    passengers.ExitThrough(KVCmdObject::Ref());
    world.Pend(passengers, Kind::kAttack, ship.Ref());
    EXPECT_FALSE(passengers.IsHeadingTo(ship.GetID()));  // without flag 0x2
    passengers.SetFlagBits(KVBrigade::kFlagHeadingToTarget);
    EXPECT_TRUE(ship.HasBoundBrigade());
    // Without the order the passengers no longer approach, so this question gets a no and also
    // ends the binding.
    passengers.SetPendingCommand(nullptr);
    EXPECT_FALSE(ship.HasBoundBrigade());
    passengers.SetFlags(0);
    // The passengers leave through the ship again, which was enough at the start of the test, but
    // no new BindTo has been made.
    passengers.ExitThrough(ship.Ref());
    EXPECT_FALSE(ship.HasBoundBrigade());  // the binding was dropped
}

TEST(brigadehelpers, ThePlayersBrigadeOfAHomeThatDoesNotRebelIsHeldByItsHome) {
    HelperWorld world;
    RecordType& hoplites = world.NewType(Subclass::None, 1.0f);
    RecordBrigade& home = world.Make(hoplites);
    RecordBrigade& brigade = world.Make(hoplites);
    // Having a home is not enough: the home must carry the flag and the brigade must be the
    // player's. Changing the owner to faction 1 turns the answer back to no.
    brigade.SetHome(home.Ref());
    EXPECT_FALSE(brigade.IsHeldByAlly());
    home.SetFlagBits(KVBrigade::kFlagCityDontRebel);
    EXPECT_TRUE(brigade.IsHeldByAlly());
    brigade.SetOwnFaction(1);
    EXPECT_FALSE(brigade.IsHeldByAlly());
}

// Records the brigades for which the level-up window is asked, in order, and does nothing for the
// other windows.
struct LevelUpDialogs : KVDialogManager {
    void ShowQuest(KVQuestObjective*, KVQuestTask*, bool) override {}
    void ShowArticleByName(const std::string&) override {}
    void ShowLevelUp(KVBrigade& brigade) override { shown.push_back(&brigade); }
    std::vector<KVBrigade*> shown;
};

TEST(brigadehelpers, TheSkillButtonsOpenTheLevelUpWindowOnTheBrigade) {
    HelperWorld world;
    world.game.SetWorldEvents(std::make_unique<KVInterfaceEvents>(world.game, world.game, world.game));
    kvworldtest::TestGameScene scene;
    auto dialogs = std::make_unique<LevelUpDialogs>();
    // The reference is taken before the pointer is moved into the scene, which owns the manager
    // from then on.
    LevelUpDialogs& shown = *dialogs;
    scene.SetDialogManager(std::move(dialogs));
    world.game.SetGameScene(&scene);
    RecordBrigade& brigade = world.Make(world.NewType(Subclass::None, 1.0f));
    // All actions from 0 to 19 are tried, so the expected five entries show both that five of them
    // open the window and that the rest do not.
    for (int32_t action = 0; action < 20; ++action) brigade.HandleGUIAction(action, {});
    EXPECT_EQ(shown.shown, (std::vector<KVBrigade*>{&brigade, &brigade, &brigade, &brigade, &brigade}));
    // The scene is a local declared after the world and is destroyed before it, so the game must
    // let go of it first.
    world.game.SetGameScene(nullptr);
}

TEST(brigadehelpers, AFollowerKeepingToItsLeaderFollowsAMoverWhileTheLeaderMoves) {
    HelperWorld world;
    RecordType& hoplites = world.NewType(Subclass::None, 1.0f);
    RecordBrigade& leader = world.Make(hoplites, RV3Vector(5.0f, 8.0f));
    RecordBrigade& follower = world.Make(hoplites, RV3Vector(6.0f, 8.0f));
    // Each goal equals the brigade's own position, so both stand still at first. Later only the
    // leader's goal is moved away, to x 9.
    leader.SetGoal(RV3Vector(5.0f, 8.0f));
    follower.SetGoal(RV3Vector(6.0f, 8.0f));
    kvworldtest::LinkBrigades(leader, KVBrigade::GroupLinkNext, follower);
    follower.SetFollowsLeader(true);
    EXPECT_FALSE(follower.IsTargetMoving());
    leader.SetGoal(RV3Vector(9.0f, 8.0f));
    EXPECT_TRUE(follower.IsTargetMoving());
    EXPECT_FALSE(leader.IsTargetMoving());  // a leader follows no one
    follower.SetFollowsLeader(false);
    EXPECT_FALSE(follower.IsTargetMoving());
    // No longer keeping to its leader, the follower now has the same brigade as its attack target,
    // and that brigade is still under way.
    world.Pend(follower, Kind::kAttack, leader.Ref());
    EXPECT_TRUE(follower.IsTargetMoving());  // its target moves
}

TEST(brigadehelpers, AReversalTurnsTheFormationAroundUnlessTheUnitsArePlacedAnew) {
    HelperWorld world;
    RecordBrigade& brigade = world.Make(world.NewType(Subclass::None, 1.0f));
    brigade.SetFacingDirect(RV3Vector(0.0f, 1.0f));
    brigade.GetGroupLinks().SetFormation(KVBrigade::FormationSlotCurrent,
                                         std::make_unique<TwoPlaces>(RV3Vector(0.5f, 0.0f), RV3Vector(-0.5f, 0.0f)));
    const KVEntityFormation& formation = *brigade.GetGroupLinks().GetFormation(KVBrigade::FormationSlotCurrent);
    // Turning from (0, 1) to (0, -1) is a full reversal, so the lateral offset changes sign, from
    // 0.5 to -0.5.
    brigade.SetFacing(RV3Vector(0.0f, -1.0f), false, false);
    EXPECT_EQ(formation.GetPositions()[0].offset.x, -0.5f);
    brigade.SetFacing(RV3Vector(1.0f, 0.0f), false, false);  // a quarter turn turns nothing
    EXPECT_EQ(formation.GetPositions()[0].offset.x, -0.5f);
    brigade.SetFacing(RV3Vector(-1.0f, 0.0f), false, true);  // placed anew instead
    EXPECT_EQ(formation.GetPositions()[0].offset.x, -0.5f);
    EXPECT_EQ(brigade.GetFacing(), RV3Vector(-1.0f, 0.0f));
}

TEST(brigadehelpers, RestFactorByTheCombatTimers) {
    HelperWorld world;
    RecordBrigade& brigade = world.Make(world.NewType(Subclass::None, 1.0f));
    struct Case {
        float melee, brigadeHit, otherHit, factor;
    };
    // Each case names the three timers and the factor. A melee timer of 0.05 gives 0 even with the
    // others at 5; a hit timer of 0.05 on either side gives 0.15; at 0.1 the limit is reached and
    // the factor is 1.
    for (const Case& c : {Case{0.05f, 5, 5, 0.0f}, Case{0.1f, 0.05f, 5, 0.15f}, Case{0.1f, 5, 0.05f, 0.15f},
                          Case{0.1f, 0.1f, 0.1f, 1.0f}}) {
        brigade.SetTimers(c.melee, c.brigadeHit, c.otherHit);
        EXPECT_EQ(brigade.GetCombatRestFactor(), c.factor) << c.melee << " " << c.brigadeHit << " " << c.otherHit;
    }
}

}  // namespace
}  // namespace kvbrigadetest
