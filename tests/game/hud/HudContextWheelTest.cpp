// The context wheel in the game scene over a small world: its offers made
// into commands, the press that fixes the only choice or opens the wheel, the
// pointer, the release that issues (or refuses) the order, the fade, the
// drawing and the bindings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "../gamescene/GameSceneMouseSupport.h"
#include "../world/GameTextTables.h"
#include "EntityMarkup.h"
#include "game/app/KVEntityClasses.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVContextWheel.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3Color.h"

namespace hudwheeltest {

using gamescenetest::Kind;
using gamescenetest::kPlayer;
using gamescenetest::kRivals;
using gamescenetest::OrderBrigade;
using Var = KVEntityCommandType::KVCommandVariableType;

// Command definitions the offers name, and the wheel's two sprite group types.
const char* const kTypes =
    "<entity><class>command</class><type>move</type><command>move</command><article>Abdera</article>"
    "<btniconslot>9</btniconslot></entity>"
    "<entity><class>command</class><type>attack</type><command>attack</command><article>Abdera</article>"
    "<targetmethod>mouse</targetmethod></entity>"
    "<entity><class>command</class><type>capture</type><command>capture</command><article>Abdera</article></entity>"
    "<entity><class>command</class><type>cancel</type><command>cancel</command><article>Abdera</article>"
    "<btniconslot>2</btniconslot></entity>"
    "<entity><class>guispritegroup</class><type>contextwheelsprites</type><usecolour>true</usecolour></entity>"
    "<entity><class>guispritegroup</class><type>contextwheelframesprites</type><usecolour>true</usecolour></entity>";

// Each test starts with one brigade of the player's at (5, 5), selected, and the mouse over (6,
// 7). An offer on open ground thus has both a selected object to give the order and a map point to
// aim at. The wheel belongs to the scene, and most checks read its state directly after
// BeginOrder, Think or CommitOrder.
class HudWheelTest : public testing::Test, public gamescenetest::MouseWorld {
protected:
    HudWheelTest() {
        entities.Init(&session);
        session.SetEntityManager(&entities);
        // The markup loaded below names the classes command and guispritegroup, so both
        // registrations come before it. The wheel is initialised last, when the sprite group types
        // it draws with are defined.
        RegisterEngineEntityClasses(entities);
        RegisterGameEntityClasses(entities);
        EXPECT_EQ(testsupport::LoadEntityMarkup(entities, kTypes, &session), "");
        auto owned = std::make_unique<KVContextWheel>(scene);
        hud = owned.get();
        // The scene now owns the wheel. The raw pointer in hud stays good only as long as the
        // scene does, so nothing may use it once the destructor has reset root.
        scene->SetContextWheel(std::move(owned));
        hud->Init();
        ours = &Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
        Select({ours});
        PointAt(RV3Vector(6.0f, 7.0f));
    }
    // The scene with its wheel and groups goes before the types they were made of.
    ~HudWheelTest() override {
        game.GetSelection().Reset();
        root.reset();
        // The manager is a member of this class and is destroyed before the session, which belongs
        // to the base. Clearing the pointer here keeps the session from holding a dead manager
        // while it is torn down.
        session.SetEntityManager(nullptr);
    }

    // The offers of the slots given (slot, name, error), cancel in slot 3 unless told, aimed at
    // the map point; then the wheel waits as the scene leaves it between presses.
    void Offer(const std::vector<std::tuple<int, std::string, int32_t>>& slots, bool cancel = true) {
        KVContextWheelSlots entries;
        if (cancel) entries[KVContextWheel::kCancelSlot].name = "cancel";
        // Runs after the cancel entry is written, so an offer that lists slot 3 itself replaces
        // cancel there.
        for (const auto& [slot, name, error] : slots) {
            entries[static_cast<std::size_t>(slot)].name = name;
            entries[static_cast<std::size_t>(slot)].errorCode = error;
        }
        hud->SetCommands(entries, 0, KVCmdObject::Ref(), MouseMapPoint());
        // CommitOrder leaves the wheel Hidden. A test that presses several times comes through
        // here each time and so begins its next press from Idle.
        hud->SetIdle();
    }
    // The directions as MovePointer uses them: 1 is down, 2 up, 3 right and 4 left. The sign of a
    // motion lies in the direction alone, so the amount handed to OnAxis is positive.
    static RV3InputAxis Axis(uint32_t direction) {
        RV3InputAxis axis;
        axis.axisId = direction;
        return axis;
    }
    // Moves the open wheel's pointer by that much, in pointer units, to the right and down.
    void MovePointer(float right, float down) {
        // The open wheel multiplies axis motion by kAxisScale. Dividing by it first makes the
        // offset move by exactly the units asked for. A zero component sends no event at all.
        if (right != 0.0f) hud->OnAxis(Axis(right > 0.0f ? 3 : 4), std::fabs(right) / KVContextWheel::kAxisScale);
        if (down != 0.0f) hud->OnAxis(Axis(down > 0.0f ? 1 : 2), std::fabs(down) / KVContextWheel::kAxisScale);
    }
    static RV3Vector PointVariable(const KVEntityCommand& command, Var variable) {
        // Zeroed first, so that a variable the command does not hold fails the expectation and
        // yields the point (0, 0) instead of reading indeterminate memory.
        KVEntityCommandType::KVCommandVariableData data{};
        EXPECT_TRUE(command.GetVariable(variable, data));
        return {data.point[0], data.point[1]};
    }
    RV3Vector Clip() { return session.GetCursorManager().GetClipPosition(); }
    // The cursor in the scene's own coordinates. The open wheel takes its centre from this
    // position, while an order fixed without a wheel stores the clip position.
    RV3Vector Local() {
        RV3Vector local;
        scene->ScreenToLocal(local, Clip());
        return local;
    }

    kvworldtest::GameTextTables texts;  // the definitions' articles, the refused order's caption
    RV3EntityManager            entities;
    KVContextWheel*             hud = nullptr;
    OrderBrigade*               ours = nullptr;
};

// Cancel is on offer too, in slot 3, but does not count as a choice. With move alone in slot 0,
// where the selection starts, the press fixes the target at once and the release needs no Think in
// between.
TEST_F(HudWheelTest, TheOnlyChoiceTakesItsTargetAtThePressAndIsIssuedAtTheRelease) {
    Offer({{0, "move", 0}});
    ASSERT_NE(Clip(), Local()) << "the test tells the two positions apart";
    hud->BeginOrder(0);
    EXPECT_EQ(hud->state, KVContextWheel::Idle) << "no wheel opens";
    KVEntityCommand* move = hud->GetCurrentCommand();
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->IsTargetChosen());
    EXPECT_EQ(PointVariable(*move, Var::kClickGuiPos), Clip());
    EXPECT_EQ(PointVariable(*move, Var::kClickMapPos), MouseMapPoint());

    hud->CommitOrder(0);
    ASSERT_EQ(ours->executed.size(), 1u);
    EXPECT_EQ(ours->executed[0].kind, Kind::kMove);
    // The release carries no waypoint flag, yet the waypoint sound is heard, because the command
    // is a move.
    EXPECT_EQ(sound.played, std::vector<int32_t>{KVContextWheel::kSoundWaypoint});
    EXPECT_EQ(hud->fade, 0.0f) << "one choice leaves no snapshot";
    EXPECT_EQ(hud->state, KVContextWheel::Hidden);
}

TEST_F(HudWheelTest, SeveralChoicesOpenTheWheelWhoseCommandsStoreTheLocalCursorPosition) {
    Offer({{0, "move", 0}, {2, "attack", 0}});
    hud->BeginOrder(0);
    EXPECT_EQ(hud->state, KVContextWheel::Open);
    EXPECT_EQ(hud->centre, Local());
    // Cancel in slot 3 is given its target like the real orders. The position stored is the local
    // one, unlike the clip position that a single choice stores.
    for (int slot : {0, 2, 3}) {
        SCOPED_TRACE(slot);
        const KVEntityCommand& command = *hud->commands[static_cast<std::size_t>(slot)];
        EXPECT_TRUE(command.IsTargetChosen());
        EXPECT_EQ(PointVariable(command, Var::kClickGuiPos), Local());
    }
}

// The selection starts at slot 0 and the pointer never leaves the dead zone, so Think keeps it
// there. Slot 0 holds no command, and the release finds nothing to issue even though slot 1 holds
// a move.
TEST_F(HudWheelTest, TheOnlyCommandInAnotherSlotThanTheSelectedOneOpensTheWheelAndIssuesNothing) {
    Offer({{1, "move", 0}});
    hud->BeginOrder(0);
    EXPECT_EQ(hud->state, KVContextWheel::Open);
    hud->Think(16.0f);
    hud->CommitOrder(0);
    EXPECT_TRUE(ours->executed.empty());
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(hud->state, KVContextWheel::Hidden);
}

// The limit itself is excluded: 220 already blocks the press and 219 lets it through. A blocked
// press also leaves the commands without a target.
TEST_F(HudWheelTest, ThePressDoesNothingAtOrAboveTheCloseViewHeight) {
    for (float height : {220.0f, 300.0f}) {
        SCOPED_TRACE(height);
        LookDownAt(5.0f, 5.0f, height);
        Offer({{0, "move", 0}, {2, "attack", 0}});
        hud->BeginOrder(0);
        EXPECT_EQ(hud->state, KVContextWheel::Idle);
        EXPECT_FALSE(hud->commands[0]->IsTargetChosen());
    }
    // No new offer is needed here. The blocked press left the wheel Idle with its commands in
    // place, so lowering the view is the only difference.
    LookDownAt(5.0f, 5.0f, 219.0f);
    hud->BeginOrder(0);
    EXPECT_EQ(hud->state, KVContextWheel::Open);
}

TEST_F(HudWheelTest, APressWithoutOffersOpensAnEmptyWheel) {
    hud->BeginOrder(0);
    EXPECT_EQ(hud->state, KVContextWheel::Open);
    // BeginOrder only changes the state; the groups are filled by Think. Even cancel is missing
    // from the picture, since it is an offer like the others and none was made.
    hud->Think(16.0f);
    EXPECT_TRUE(hud->wheelGroup->GetQuads().empty());
    // The centre sprites and the dead zone's pointer.
    EXPECT_EQ(hud->frameGroup->GetQuads().size(), 3u);
}

// An offset exactly on the angle, as the wheel measures it (the nearest float whose atan2 is it).
RV3Vector OffsetAt(float angle) {
    // Screen y grows downwards, so the sine is negated: an angle of pi/2 gives about (0, -1),
    // which is straight up. Rounding in the cosine and sine can leave the measured angle slightly
    // off, hence the search that follows.
    RV3Vector offset(std::cos(angle), -std::sin(angle));
    for (int step = 0; step < 64 && std::atan2(-offset.y, offset.x) != angle; ++step) {
        const bool low = std::atan2(-offset.y, offset.x) < angle;
        // Turning counter-clockwise on screen (y down) raises the angle.
        const float turn = low ? 1.0f : -1.0f;
        const RV3Vector normal(-offset.y, -offset.x);
        offset.x = std::nextafter(offset.x, offset.x + turn * normal.x * 1.0f);
        offset.y = std::nextafter(offset.y, offset.y + turn * normal.y * 1.0f);
    }
    return offset;
}

// Each slot covers 45 degrees, centred on a multiple of 45: slot 2 lies to the right, slot 0 at
// the top, slot 6 to the left and slot 4 at the bottom. The boundaries are at odd multiples of
// 22.5 degrees. At +22.5 (0.3926991) the counter-clockwise side is slot 1, and at -22.5 it is slot
// 2.
TEST(HudWheelSectors, EachBoundaryBelongsToTheSlotOnItsCounterClockwiseSide) {
    const struct Case {
        float   angle;
        int32_t slot;
    } cases[] = {
        {0.0f, 2},        {0.3926991f, 1},  {1.1780972f, 0},  {1.5707964f, 0},  {1.9634955f, 7},
        {2.7488937f, 6},  {-0.3926991f, 2}, {-1.1780972f, 3}, {-1.9634955f, 4},
        {-2.7488937f, 5}, {0.39f, 2},       {2.74f, 7},       {-2.75f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const RV3Vector offset = OffsetAt(c.angle);
        // The search in OffsetAt gives up after 64 steps. Without this check a near miss could
        // fall on the wrong side of a boundary and be blamed on SectorOf.
        ASSERT_EQ(std::atan2(-offset.y, offset.x), c.angle);
        EXPECT_EQ(KVContextWheel::SectorOf(offset), c.slot);
    }
    // Straight left is at pi above the axis, or at -pi: the float nearest pi lies beyond either.
    EXPECT_EQ(KVContextWheel::SectorOf(RV3Vector(-1.0f, 0.0f)), 6) << "straight left";
    // The sign of the zero decides the angle. With y = 0 the negated y is -0 and atan2 gives -pi;
    // with y = -0 it gives +pi. Both ends of the range have to land in slot 6.
    EXPECT_EQ(KVContextWheel::SectorOf(RV3Vector(-1.0f, -0.0f)), 6) << "straight left";
    EXPECT_EQ(KVContextWheel::SectorOf(RV3Vector(0.0f, -1.0f)), 0) << "straight up on screen";
}

TEST_F(HudWheelTest, TheSelectionStaysInTheDeadZoneAndFollowsTheUnitPointerOutOfIt) {
    Offer({{0, "move", 0}, {2, "attack", 0}});
    hud->BeginOrder(0);
    // The numbers noted beside these motions are squared lengths: 1.1 * 1.1 * 2 = 2.42, then 1.15
    // * 1.15 + 1.1 * 1.1 = 2.5325. The edge of the dead zone lies between the two.
    MovePointer(1.1f, 1.1f);  // 2.42: inside
    hud->Think(16.0f);
    EXPECT_TRUE(hud->deadZone);
    EXPECT_EQ(hud->selected, 0);
    MovePointer(0.05f, 0.0f);  // 2.5325: out, down-right
    hud->Think(16.0f);
    EXPECT_FALSE(hud->deadZone);
    EXPECT_EQ(hud->selected, 3);
    // From now on the pointer is a direction: a small motion turns it.
    MovePointer(0.0f, -1.9f);
    // Checked before the next Think, so it is OnAxis that brings the pointer back to length 1.
    EXPECT_NEAR(hud->offset.x * hud->offset.x + hud->offset.y * hud->offset.y, 1.0f, 1e-5f);
    hud->Think(16.0f);
    // The upward motion outweighs the downward part of the unit pointer, which now points up and
    // to the right, between 22.5 and 67.5 degrees. That is slot 1, which can be selected although
    // nothing is offered in it.
    EXPECT_EQ(hud->selected, 1);
}

TEST_F(HudWheelTest, AxisMotionMovesTheCursorWhileTheWheelIsClosedAndAnUnknownDirectionRaises) {
    Offer({{0, "move", 0}, {2, "attack", 0}});
    const float x = session.GetCursorManager().GetX(), y = session.GetCursorManager().GetY();
    // With the wheel closed the amount reaches the cursor unscaled, 10 for 10, and the wheel's own
    // offset stays at zero. The next wheel therefore does not open with a pointer already moved.
    hud->OnAxis(Axis(3), 10.0f);  // right
    hud->OnAxis(Axis(1), 4.0f);   // down
    EXPECT_FLOAT_EQ(session.GetCursorManager().GetX(), x + 10.0f);
    EXPECT_FLOAT_EQ(session.GetCursorManager().GetY(), y + 4.0f);
    EXPECT_EQ(hud->offset, RV3Vector(0.0f, 0.0f));

    hud->BeginOrder(0);
    EXPECT_THROW(hud->OnAxis(Axis(5), 1.0f), RV3Exception);
}

TEST_F(HudWheelTest, ReleasingOnCancelIssuesNothingPlaysNothingAndLeavesNoSnapshot) {
    Offer({{0, "move", 0}, {2, "attack", 0}});
    hud->BeginOrder(0);
    // Equal parts right and down point at slot 3, and the squared length of 8 is well outside the
    // dead zone.
    MovePointer(2.0f, 2.0f);
    hud->Think(16.0f);
    ASSERT_EQ(hud->selected, KVContextWheel::kCancelSlot);
    hud->CommitOrder(0);
    EXPECT_TRUE(ours->executed.empty());
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(hud->fade, 0.0f);
    EXPECT_EQ(hud->state, KVContextWheel::Hidden);
    // The release drops the offers, even when it issues nothing. SetIdle, by contrast, keeps them.
    EXPECT_EQ(hud->commands[0], nullptr);
}

TEST_F(HudWheelTest, AChoiceAmongSeveralFadesTheOtherIconsFirstAndTheChosenOneLast) {
    Offer({{0, "move", 0}, {2, "attack", 0}});
    hud->BeginOrder(0);
    // Straight right is slot 2, so attack is chosen, and move and cancel are the icons left over.
    MovePointer(2.0f, 0.0f);
    hud->Think(16.0f);
    hud->CommitOrder(0);
    ASSERT_EQ(ours->executed.size(), 1u);
    EXPECT_EQ(ours->executed[0].kind, Kind::kAttack);
    EXPECT_EQ(hud->fade, 1.0f);
    EXPECT_EQ(hud->activeFadeGroup->GetQuads().size(), 1u) << "the chosen icon";
    EXPECT_EQ(hud->fadeGroup->GetQuads().size(), 2u) << "the others, cancel's among them";

    const struct Step {
        float ms, active, others;
    } steps[] = {{250.0f, 1.0f, 0.5f}, {500.0f, 0.5f, 0.0f}, {400.0f, 0.0f, 0.0f}};
    // The times add up to 250, 750 and 1150 ms. At 250 the others are at half and the chosen icon
    // is still full; at 750 the others are gone and the chosen one is at half; by 1150 everything
    // is gone. The last step runs past the end, and fade stops at 0 instead of going negative.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        hud->Think(step.ms);
        EXPECT_FLOAT_EQ(hud->activeFadeGroup->GetAlpha(), step.active);
        EXPECT_FLOAT_EQ(hud->fadeGroup->GetAlpha(), step.others);
        EXPECT_FLOAT_EQ(hud->frameFadeGroup->GetAlpha(), step.others);
    }
    EXPECT_EQ(hud->fade, 0.0f);
}

TEST_F(HudWheelTest, TheBindingsFlagsDecideWaypointSprintTheSoundAndWhetherPathsAreCleared) {
    const struct Case {
        const char* binding;
        int32_t     waypoint;  // BeginOrder's argument
        int32_t     flags;     // CommitOrder's
        bool        pathKept, waypointSet, sprintSet;
        int32_t     sound;
    } cases[] = {
        {"IssueOrder", 0, 0, false, false, false, KVContextWheel::kSoundDefault},
        {"Waypoint", 1, KVContextWheel::kFlagWaypoint, true, true, false, KVContextWheel::kSoundWaypoint},
        {"Sprint", 0, KVContextWheel::kFlagSprint, false, false, true, KVContextWheel::kSoundSprint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        // Both recorders keep adding up, so they are emptied for each case; otherwise the size and
        // sound checks would see the orders of earlier cases.
        ours->executed.clear();
        sound.played.clear();
        ours->SetCurrentSpeed(2.0f);  // on its way
        // Slot 0 holds a capture because a move plays the waypoint sound whatever the flags, which
        // would hide the difference between the cases. The second choice makes the press open the
        // wheel.
        Offer({{0, "capture", 0}, {2, "attack", 0}});
        hud->BeginOrder(c.waypoint);
        hud->Think(16.0f);
        KVEntityCommand* command = hud->GetCurrentCommand();
        ASSERT_NE(command, nullptr);
        hud->CommitOrder(c.flags);
        ASSERT_EQ(ours->executed.size(), 1u);
        EXPECT_EQ(ours->executed[0].waypoint, c.waypointSet);
        // The speed set above tells whether the path was cleared: it survives only when the
        // release carries the waypoint flag.
        EXPECT_EQ(ours->GetCurrentSpeed() != 0.0f, c.pathKept);
        EXPECT_EQ(sound.played, std::vector<int32_t>{c.sound});
    }
}

TEST_F(HudWheelTest, AMoveSoundsAsAWaypointWhateverTheBinding) {
    Offer({{0, "move", 0}});
    hud->BeginOrder(0);
    // For a capture this flag gives the sprint sound. A move takes precedence over the flag.
    hud->CommitOrder(KVContextWheel::kFlagSprint);
    ASSERT_EQ(ours->executed.size(), 1u);
    EXPECT_EQ(sound.played, std::vector<int32_t>{KVContextWheel::kSoundWaypoint});
}

TEST_F(HudWheelTest, ARefusedCommandIsNotIssuedButCaptionedAndSounded) {
    ours->SetCurrentSpeed(2.0f);
    // Two choices: the press opens the wheel and stops nobody; the release does.
    Offer({{0, "attack", KVEntityCommandType::kErrNotsupported}, {2, "move", 0}});
    hud->BeginOrder(0);
    ASSERT_EQ(hud->state, KVContextWheel::Open);
    EXPECT_EQ(ours->GetCurrentSpeed(), 2.0f);
    // The refused attack sits in slot 0, where the selection starts, so it is chosen without
    // moving the pointer. Its error code is acted on only now; the press opened the wheel
    // regardless.
    hud->CommitOrder(0);
    EXPECT_TRUE(ours->executed.empty());
    EXPECT_EQ(captions->captions, 1);
    EXPECT_EQ(sound.played, std::vector<int32_t>{KVEntityGameScene::kSoundCommandError});
    EXPECT_EQ(ours->GetCurrentSpeed(), 0.0f) << "an order without waypoint stops the brigades even when refused";
    EXPECT_EQ(hud->state, KVContextWheel::Hidden);
}

TEST_F(HudWheelTest, OffersKeepTheirCommandsWhileTheNameStaysAndNameUnknownOnesInTheError) {
    Offer({{0, "move", 0}});
    const KVEntityCommand* first = hud->commands[0].get();
    Offer({{0, "move", 7}});
    // The same name in the same slot keeps the command object and only updates its error code.
    // Another name puts a new command in its place, so a pointer to a slot's command may not be
    // held across offers.
    EXPECT_EQ(hud->commands[0].get(), first);
    EXPECT_EQ(hud->commands[0]->GetErrorCode(), 7);
    Offer({{0, "attack", 0}});
    EXPECT_EQ(hud->commands[0]->GetCommandType()->GetTypeName(), "attack");

    KVContextWheelSlots entries;
    // The other slots keep their default entries, which SetCommands accepts. Only a name without a
    // definition raises, and the message carries that name.
    entries[5].name = "nosuchorder";
    try {
        hud->SetCommands(entries, 0, KVCmdObject::Ref(), RV3Vector());
        FAIL() << "no error";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.NarrowMessage(), "Unrecognized context command: nosuchorder");
    }
    try {
        hud->LockCommand("nosuchorder");
        FAIL() << "no error";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.NarrowMessage(), "Error locking command. Command not found: nosuchorder");
    }
}

// The definitions at the top decide how an order is aimed: attack states the mouse as its target
// method, while capture states none and is aimed from the selected object's position. With an
// object under the offer, both end up as an offset on that object.
TEST_F(HudWheelTest, AnOfferOnAnObjectAimsAtItAndAPositionMethodNeedsASelection) {
    OrderBrigade& theirs = Brigade(kRivals, RV3Vector(7.0f, 7.0f));
    KVCmdObject::Ref target;
    theirs.GetTrackedSelf(target);
    KVContextWheelSlots entries;
    entries[0].name = "capture";  // aims from the selected object's position
    entries[1].name = "attack";   // aims from the mouse
    hud->SetCommands(entries, 0, target, MouseMapPoint());
    for (int slot : {0, 1}) {
        SCOPED_TRACE(slot);
        const KVTarget& aim = hud->commands[static_cast<std::size_t>(slot)]->GetTarget();
        EXPECT_EQ(aim.GetKind(), KVTarget::kKindObjectOffset);
        EXPECT_EQ(aim.GetObject().Get(), &theirs);
    }
    game.GetSelection().Reset();
    try {
        // The same entries succeeded a moment ago; only the selection is gone. The message names
        // capture, the order that needs the position, and not attack.
        hud->SetCommands(entries, 0, target, MouseMapPoint());
        FAIL() << "no error";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.NarrowMessage(),
                  "Command (capture) uses object position to calculate target but no object is selected.");
    }
}

// An order needs the mouse over the world and a selection, even one of a rival's brigade. A
// waypoint needs more, and the steps below take away one condition at a time.
TEST_F(HudWheelTest, WaypointsNeedThePlayersWholeGroupAndNoRunningOrderButAMove) {
    EXPECT_TRUE(hud->CanIssueOrder());
    EXPECT_TRUE(hud->CanIssueWaypoint());
    scene->mouseOverWorld = false;
    EXPECT_FALSE(hud->CanIssueOrder());
    EXPECT_FALSE(hud->CanIssueWaypoint());
    scene->mouseOverWorld = true;
    OrderBrigade& theirs = Brigade(kRivals, RV3Vector(7.0f, 7.0f));
    Select({&theirs});
    EXPECT_TRUE(hud->CanIssueOrder());
    EXPECT_FALSE(hud->CanIssueWaypoint()) << "not the player's";
    OrderBrigade& second = Brigade(kPlayer, RV3Vector(3.0f, 3.0f));
    Select({ours, &second});
    // Shows that both brigades really are selected, so the refusal that follows comes from the
    // missing group and not from a selection that failed.
    ASSERT_EQ(game.CountSelected(0), 2u);
    EXPECT_FALSE(hud->CanIssueWaypoint()) << "two brigades, no group of two";
    // The group's running order may only be a move.
    Select({ours});
    ours->SetRunningCommand(KVEntityCommand::Create(entities, "attack").release());
    EXPECT_FALSE(hud->CanIssueWaypoint()) << "attacking";
    ours->SetRunningCommand(KVEntityCommand::Create(entities, "move").release());
    EXPECT_TRUE(hud->CanIssueWaypoint()) << "moving";
    ours->SetRunningCommand(nullptr);
    game.GetSelection().Reset();
    EXPECT_FALSE(hud->CanIssueOrder());
    EXPECT_FALSE(hud->CanIssueWaypoint());
}

TEST_F(HudWheelTest, ASecondInitMakesNoNewGroupsAndAWheelWithoutASceneRaises) {
    // Counted after the fixture's own Init, so the groups are already among the children and a
    // second set would show up as a larger number.
    const std::size_t children = scene->GetChildren().size();
    hud->Init();
    EXPECT_EQ(scene->GetChildren().size(), children);
    for (const char* name :
         {"ContextWheel", "ContextWheelFade", "ContextWheelActiveFade", "ContextWheelFrame", "ContextWheelFrameFade"})
        EXPECT_NE(scene->FindChild(name, kRV3ClassGSPG, false), nullptr) << name;

    KVContextWheel sceneless;
    try {
        sceneless.Init();
        FAIL() << "no error";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.NarrowMessage(), "Cannot init context wheel. Scene not defined.");
    }
}

// One quad as the table states it: the middle, the size and the turn of its top edge, the
// texture rectangle and the colour.
struct Quad {
    float    x, y, width, degrees;
    float    u0, v0, u1, v1;
    uint32_t colour;
};

// Corners 0 and 5 lie opposite each other, so their midpoint is the quad's centre at any turn.
// Height is not compared, and the colour is read from vertex 0 alone. A wrong count returns from
// this function before an index can run past the end, but the calling test goes on.
void ExpectQuads(const std::vector<RV3SpriteQuad>& quads, const std::vector<Quad>& table) {
    ASSERT_EQ(quads.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        const RV3SpriteQuad& q = quads[i];
        const Quad&          e = table[i];
        // Vertex 0 is the top-left corner, 1 the top-right, 5 the bottom-right.
        EXPECT_NEAR((q.position[0][0] + q.position[5][0]) / 2.0f, e.x, 1e-5f);
        EXPECT_NEAR((q.position[0][1] + q.position[5][1]) / 2.0f, e.y, 1e-5f);
        const float dx = q.position[1][0] - q.position[0][0], dy = q.position[1][1] - q.position[0][1];
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), e.width, 1e-5f);
        // With y pointing down, positive degrees turn clockwise on screen: 0 is upright and 90 is
        // turned to the right.
        EXPECT_NEAR(std::atan2(dy, dx) * 180.0f / std::numbers::pi_v<float>, e.degrees, 1e-3f);
        EXPECT_NEAR(q.uv[0][0], e.u0, 1e-6f);
        EXPECT_NEAR(q.uv[0][1], e.v0, 1e-6f);
        EXPECT_NEAR(q.uv[5][0], e.u1, 1e-6f);
        EXPECT_NEAR(q.uv[5][1], e.v1, 1e-6f);
        EXPECT_EQ(q.colour[0], e.colour);
    }
}

TEST_F(HudWheelTest, TheQuadsOfOneOpenWheel) {
    // Move selected in slot 0 (icon cell 9), a refused capture right (cell 0), cancel (cell 2).
    Offer({{0, "move", 0}, {2, "capture", 7}});
    hud->OpenAt(RV3Vector(0.5f, 0.5f));
    hud->Think(16.0f);
    const uint32_t selectedIcon = ColourToARGB(1.0f, 0.0f, 1.0f, 1.0f);
    const uint32_t refusedIcon = ColourToARGB(0.0f, 0.0f, 0.0f, 1.0f);
    const uint32_t plainIcon = ColourToARGB(1.0f, 0.0f, 0.5f, 1.0f);
    const uint32_t white = ColourToARGB(1.0f, 1.0f, 1.0f, 1.0f);
    // The share of a distance that falls on each axis along a diagonal. Cancel's icon, 0.0875 from
    // the centre, is at 0.5 + 0.707 * 0.0875 = 0.5618625 on both axes.
    const float    d = 0.707f;
    // The icon sheet has 8 cells to a row, each 0.125 wide and inset by 1/1024 on every side. Cell
    // 9 is the second cell of the second row, so it runs from 0.125 + 0.0009765625 = 0.1259765625
    // to 0.2490234375 on both axes. Capture names no icon slot and shows cell 0.
    ExpectQuads(hud->wheelGroup->GetQuads(),
                {
                    {0.5f, 0.4125f, 0.04375f, 0.0f, 0.1259765625f, 0.1259765625f, 0.2490234375f, 0.2490234375f,
                     selectedIcon},
                    {0.5875f, 0.5f, 0.04375f, 0.0f, 0.0009765625f, 0.0009765625f, 0.1240234375f, 0.1240234375f,
                     refusedIcon},
                    {0.5f + d * 0.0875f, 0.5f + d * 0.0875f, 0.04375f, 0.0f, 0.2509765625f, 0.0009765625f,
                     0.3740234375f, 0.1240234375f, plainIcon},
                });
    // First one frame for each command, 0.059375 from the centre and turned by 45 degrees per
    // slot: 0, 90 and 135 for slots 0, 2 and 3. The last three quads are those an empty wheel has
    // as well.
    ExpectQuads(hud->frameGroup->GetQuads(),
                {
                    {0.5f, 0.440625f, 0.11875f, 0.0f, 0.5f, 0.0f, 0.75f, 0.5f, white},
                    {0.559375f, 0.5f, 0.11875f, 90.0f, 0.25f, 0.0f, 0.5f, 0.5f, white},
                    {0.5f + d * 0.059375f, 0.5f + d * 0.059375f, 0.11875f, 135.0f, 0.25f, 0.5f, 0.5f, 1.0f, white},
                    {0.5f, 0.5f, 0.2375f, 0.0f, 0.75f, 0.5f, 1.0f, 1.0f, white},
                    {0.5f, 0.5f, 0.11875f, 0.0f, 0.75f, 0.0f, 1.0f, 0.5f, white},
                    {0.5f, 0.5f, 0.1125f, 0.0f, 0.75f, 0.0f, 1.0f, 0.5f, white},
                });
    EXPECT_TRUE(hud->wheelGroup->IsVisible());
    EXPECT_TRUE(hud->wheelGroup->IsDisabled()) << "clicks pass through the wheel";

    // Out of the dead zone, pointing up-left: the arrow, turned to the pointer.
    MovePointer(-2.0f, -2.0f);
    hud->Think(16.0f);
    const RV3SpriteQuad& arrow = hud->frameGroup->GetQuads().back();
    // The arrow sits 0.05 from the centre. On the diagonal that is about 0.03536 on each axis, so
    // its middle is near (0.4646, 0.4646), turned 45 degrees counter-clockwise from upright.
    const float          r = 0.05f * std::sqrt(0.5f);
    ExpectQuads({arrow}, {{0.5f - r, 0.5f - r, 0.025f, -45.0f, 0.563f, 0.5f, 0.625f, 0.625f, white}});
}

// The open wheel's groups are filled, and so uploaded, again only when what they show changed;
// a quad of the test's own in each tells whether the wheel filled them anew.
TEST_F(HudWheelTest, TheOpenWheelFillsItsGroupsAgainOnlyWhenTheirPictureChanges) {
    Offer({{0, "move", 0}, {2, "capture", 7}});
    hud->OpenAt(RV3Vector(0.5f, 0.5f));
    hud->Think(16.0f);
    const uint32_t probe = ColourToARGB(0.25f, 0.25f, 0.25f, 1.0f);
    const auto     mark = [&] {
        for (RV3EntityGUISpriteGroup* group : {hud->wheelGroup, hud->frameGroup})
            group->AddSprite(0.0f, 0.0f, 0.01f, 0.01f, 0.0f, 0.0f, 0.1f, 0.1f, 0.0f, 0.25f, 0.25f, 0.25f, 1.0f);
    };
    const auto marked = [&](const RV3EntityGUISpriteGroup* group) {
        const std::vector<RV3SpriteQuad>& quads = group->GetQuads();
        return std::any_of(quads.begin(), quads.end(), [&](const RV3SpriteQuad& q) { return q.colour[0] == probe; });
    };
    mark();
    // Two passes, so that a refill put off by one frame would be noticed as well.
    hud->Think(16.0f);
    hud->Think(16.0f);
    EXPECT_TRUE(marked(hud->wheelGroup) && marked(hud->frameGroup)) << "nothing changed: the groups are left alone";

    // The changes build on one another, so their order matters. The pointer has to be out of the
    // dead zone before it can turn, and the fourth change sets the centre that the reopening at
    // the end uses again.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a refusal lifted", [&] { hud->commands[2]->SetErrorCode(0); }},
        {"the pointer leaves the dead zone", [&] { MovePointer(-2.0f, -2.0f); }},
        {"the pointer turns", [&] { MovePointer(4.0f, 0.0f); }},
        {"the wheel opens elsewhere", [&] { hud->OpenAt(RV3Vector(0.4f, 0.5f)); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // The refill before this one removed the test's quads, so they are added anew. Without
        // them the checks below would pass even if nothing were filled.
        mark();
        change();
        hud->Think(16.0f);
        EXPECT_FALSE(marked(hud->wheelGroup));
        EXPECT_FALSE(marked(hud->frameGroup));
    }
    // Closed and opened again in the same place: drawn anew, the groups were emptied between.
    hud->SetIdle();
    // This pass empties the groups while the wheel is closed. Reopened at (0.4, 0.5), the wheel
    // has the same centre as before, so comparing the centre alone would leave it blank.
    hud->Think(16.0f);
    hud->OpenAt(RV3Vector(0.4f, 0.5f));
    hud->Think(16.0f);
    EXPECT_FALSE(hud->wheelGroup->GetQuads().empty());
    EXPECT_FALSE(hud->frameGroup->GetQuads().empty());
}

TEST_F(HudWheelTest, TheWheelIsClearedAndHiddenOutsideItsOpenState) {
    Offer({{0, "move", 0}, {2, "attack", 0}});
    hud->BeginOrder(0);
    hud->Think(16.0f);
    ASSERT_FALSE(hud->frameGroup->GetQuads().empty());
    // Setting a hover position takes the wheel out of its open state, but the quads stay until the
    // next Think clears and hides the groups.
    hud->SetHoverPosition(RV3Vector(0.2f, 0.2f));
    hud->Think(16.0f);
    EXPECT_TRUE(hud->frameGroup->GetQuads().empty());
    EXPECT_FALSE(hud->frameGroup->IsVisible());
    hud->SetIdle();
    hud->Think(16.0f);
    EXPECT_TRUE(hud->wheelGroup->GetQuads().empty());
    EXPECT_FALSE(hud->wheelGroup->IsVisible());
    EXPECT_NE(hud->commands[0], nullptr) << "idle keeps the offers";
}

}  // namespace hudwheeltest
