// Where a brigade heads and which way it faces there: with its group, at an enemy, at an
// order's target, and the formation of a standing order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../cities/PlainBuilding.h"
#include "../session/NavigationFixture.h"
#include "FormationTestSupport.h"
#include "RecordBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/world/KVTarget.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Exception.h"

namespace {

using kvbrigadetest::RecordBrigade;
using kvbrigadetest::RecordType;
using Kind = KVEntityCommandType::KVCommand;
using Var = KVEntityCommandType::KVCommandVariableType;

// The reach goes straight into m_minTargetDistance, so each test picks its own: 2 in the test of
// the exact boundary, 0 in the others. Commands are built from a pointer to this object, so it has
// to live as long as a command that uses it.
struct ReachType : kvworldtest::TestCommandType {
    ReachType(int32_t kind, float reach) : TestCommandType(kind, "order") { m_minTargetDistance = reach; }
};

// Brigades on the open field (x 0-11, z 6-11) of the navigation map.
struct MoveWorld : kvbrigadetest::RecordTypes, kvtest::NavigationWorld {
    // Built before a brigade exists, because Make calls UpdateRegion on each one it places.
    MoveWorld() { game.MakePathRegionGraph(); }
    // A destructor body runs before the base classes are torn down, so the brigades go while the
    // session and their type still exist.
    ~MoveWorld() { game.GetBrigades().Clear(); }
    // The goal starts at the brigade's own position, so a goal elsewhere after UpdateMoveTarget
    // can only come from that call. UpdateRegion comes last because it needs the final position.
    template <class Made = RecordBrigade>
    Made& Make(const RV3Vector& at, const RV3Vector& facing = RV3Vector(1.0f, 0.0f)) {
        auto* brigade = new Made(&session, type.get());  // the game's brigade list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(10);
        brigade->PlaceAt(at);
        brigade->SetFacingDirect(facing);
        brigade->SetGoal(at);
        brigade->UpdateRegion();
        return *brigade;
    }
    // The brigade gets the only pointer to the new command. Use the returned reference only while
    // that command is still pending: UpdateMoveTarget may drop it.
    KVEntityCommand& Pend(KVBrigade& brigade, KVEntityCommandType& kind, const KVTarget& target) {
        auto* command = new KVEntityCommand(&kind);
        command->SetTarget(target);
        brigade.SetPendingCommand(command);
        return *command;
    }
    // The qualified call skips virtual dispatch, so the answer comes from KVBrigade even if the
    // brigade's class overrides GetMoveTarget.
    static RV3Vector Goal(const KVBrigade& b) {
        RV3Vector out;
        b.KVBrigade::GetMoveTarget(out);
        return out;
    }
    // Set up after the RecordTypes base that makes it and shared by all brigades of this world, so
    // a constant changed on it applies to each of them.
    RecordType& type = NewType(KVBrigadeType::Subclass::None, 1.0f);
};

// The leader stands at (2, 8) with 3 or 6 still to go, and the follower stands one unit below it
// at (2, 7). The limit lies somewhere between the two distances; the 5 in the test only picks
// which expectations apply.
TEST(brigademovetarget, AFollowerHeadsForItsLeadersPointOnlyWhenTheLeaderIsAlmostThere) {
    for (float left : {3.0f, 6.0f}) {
        SCOPED_TRACE(left);
        MoveWorld world;
        RecordBrigade& head = world.Make(RV3Vector(2.0f, 8.0f));
        head.SetDummyFlag(true);
        head.SetGoal(RV3Vector(2.0f + left, 8.0f));
        RecordBrigade& follower = world.Make(RV3Vector(2.0f, 7.0f));
        // The link has to exist before UpdateMoveTarget, since the follower learns of its leader
        // through the group.
        kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, follower);

        follower.KVBrigade::UpdateMoveTarget();
        const RV3Vector goal = MoveWorld::Goal(follower);
        if (left < 5.0f) {
            // Close: the leader's point lies beside it (off its facing), so it goes there and has not arrived.
            EXPECT_FLOAT_EQ(goal.x, 2.0f);
            EXPECT_FLOAT_EQ(goal.y, 8.0f);
            EXPECT_FALSE(follower.HasArrived());
        } else {
            // Not close: it keeps to its own spot, here where it stands.
            EXPECT_FLOAT_EQ(goal.x, 2.0f);
            EXPECT_FLOAT_EQ(goal.y, 7.0f);
            EXPECT_TRUE(follower.HasArrived());
        }
    }
}

// The brigade looks along y while the enemy lies along x, so the facing shows which rule applied.
// At 1.5 it keeps (0, 1) although it walks to the enemy; at 3 it turns to (1, 0).
TEST(brigademovetarget, AnAttackerEngagesAtATenthAndFacesTheEnemyOnlyFromAfar) {
    struct Case {
        float distance;
        bool  engaged;
        // The expected facing, read only in the cases that do not engage.
        float sideX, sideY;
    };
    const Case cases[] = {{0.1f, true, 0.0f, 1.0f}, {1.5f, false, 0.0f, 1.0f}, {3.0f, false, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        MoveWorld world;
        ReachType attack(Kind::kAttack, 0.0f);
        RecordBrigade& brigade = world.Make(RV3Vector(2.0f, 8.0f), RV3Vector(0.0f, 1.0f));
        RecordBrigade& enemy = world.Make(RV3Vector(2.0f + c.distance, 8.0f));
        KVEntityCommand& order = world.Pend(brigade, attack, KVTarget(enemy.Ref()));
        brigade.KVBrigade::UpdateMoveTarget();
        EXPECT_EQ(order.HasVariable(Var::kEngagedEnemy), c.engaged);
        if (!c.engaged) {
            EXPECT_FLOAT_EQ(MoveWorld::Goal(brigade).x, 2.0f + c.distance);
            EXPECT_FLOAT_EQ(brigade.GetTargetFacing().x, c.sideX);
            EXPECT_FLOAT_EQ(brigade.GetTargetFacing().y, c.sideY);
        }
        // The attack type is declared after the world and so is destroyed before it. The order is
        // removed here so that the brigade does not keep a command whose type is gone.
        brigade.SetPendingCommand(nullptr);
    }

    // An attack on something that is no brigade is dropped.
    MoveWorld world;
    ReachType attack(Kind::kAttack, 0.0f);
    RecordBrigade& brigade = world.Make(RV3Vector(2.0f, 8.0f));
    // The target is a bare point with no object behind it. UpdateMoveTarget itself removes this
    // order, so no clearing is needed at the end.
    world.Pend(brigade, attack, KVTarget(RV3Vector(5.0f, 8.0f)));
    brigade.KVBrigade::UpdateMoveTarget();
    EXPECT_EQ(brigade.GetPendingCommand(), nullptr);
}

// Both distances and the positions 2, 4 and 4.5 are exact as floats, so the case of 2 really tests
// equality with the reach and not a rounded neighbour.
TEST(brigademovetarget, AnOrderAtExactlyItsReachCountsAsReached) {
    for (float distance : {2.0f, 2.5f}) {
        SCOPED_TRACE(distance);
        MoveWorld world;
        ReachType move(Kind::kMove, 2.0f);
        RecordBrigade& brigade = world.Make(RV3Vector(2.0f, 8.0f));
        // The brigade starts out running, so that stopping on arrival is a visible change.
        brigade.SetSprint(true, 1.0f);
        world.Pend(brigade, move, KVTarget(RV3Vector(2.0f + distance, 8.0f)));
        brigade.KVBrigade::UpdateMoveTarget();
        const bool reached = distance == 2.0f;
        // When reached, the goal falls back to the brigade's own x of 2; at distance 2.5 it is the
        // order's point, 4.5.
        EXPECT_FLOAT_EQ(MoveWorld::Goal(brigade).x, reached ? 2.0f : 2.0f + distance);
        EXPECT_EQ(brigade.IsRunning(), !reached) << "a brigade that has reached its order stops running";
        brigade.SetPendingCommand(nullptr);
    }
}

TEST(brigademovetarget, AStandingOrderLaysTheFormationOutToItsWidth) {
    ReachType move(Kind::kMove, 0.0f);  // outlives the brigade's standing order
    MoveWorld world;
    RecordBrigade& brigade = world.Make<RecordBrigade>(RV3Vector(2.0f, 8.0f));
    // ADD_FAILURE runs only if the call returns normally, so a missing exception fails the test
    // just as a wrong message does.
    try {
        brigade.ApplyStandingOrderFormation();
        ADD_FAILURE() << "no standing order yet";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot apply standing order formation. Standing order not defined.");
    }
    world.Pend(brigade, move, KVTarget(RV3Vector(2.0f, 8.0f)));
    // Static, so the type outlives the formation that the brigade keeps in its slot.
    static KVEntityFormationType lineType(nullptr, nullptr);
    brigade.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                         std::make_unique<kvformationtest::SizedFormation>(&lineType, 4.0f, 2.0f));
    // The order asks for 3.5 while the formation was made 4 wide, so the recorded width shows that
    // the order's value was used.
    brigade.MakeStandingOrder()->SetFloatVariable(Var::kFormationWidth, 3.5f);
    brigade.realFormationUpdate = false;
    brigade.ApplyStandingOrderFormation();
    EXPECT_EQ(brigade.formationWidths, std::vector<float>{3.5f});
    brigade.SetPendingCommand(nullptr);
}

// A fort standing somewhere the ranged order may be aimed at.
struct FieldFort : PlainBuilding {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself; the
    // call inside PlainBuilding is ignored for this object.
    explicit FieldFort(RV3App* app) : KVWorldObject(app), PlainBuilding(app) {}
    bool IsKindOf(int32_t code) const override { return code == kTypeFort || PlainBuilding::IsKindOf(code); }
};

// Shooting at a fort from out of range, a brigade walks to the fort's entrance; once its wall
// point is within range it halts there.
TEST(brigademovetarget, ARangedOrderOnAFortWalksToItsEntranceUntilInRange) {
    // The fort is 7 away from the brigade, so a range of 3 falls short and 20 is ample. The middle
    // case is in range but has no wall point, and the brigade still walks.
    const struct {
        float range;
        bool  aimed;  // the order has its wall point
        bool  halts;
    } cases[] = {{3.0f, true, false}, {20.0f, false, false}, {20.0f, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        MoveWorld world;
        world.type.SetConstant(KVBrigadeType::kMissileRange, c.range);
        // This list holds the fort itself, while the game only gets a reference to its place in
        // the list.
        RV3PtrList<KVCmdObject> objects;
        auto* fort = new FieldFort(&world.session);
        fort->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        world.game.RegisterCmdObject(KVGame::CmdObjectRef(objects.PushBack(fort)));
        fort->SetPlacement(9.0f, 8.0f, 0.0f, 0.0f);
        // Has to follow SetPlacement, because the entrance depends on where the fort stands.
        fort->RecomputeEntrance();
        KVCmdObject::Ref fortRef;
        fort->GetTrackedSelf(fortRef);
        ReachType shoot(Kind::kAttackRange, 0.0f);
        RecordBrigade& archers = world.Make(RV3Vector(2.0f, 8.0f));
        KVEntityCommand& order = world.Pend(archers, shoot, KVTarget(fortRef));
        if (c.aimed) {
            KVEntityCommand::VariableData aim{};
            aim.point[0] = 9.0f;
            aim.point[1] = 8.0f;
            order.SetVariable(Var::kMissileTarget, aim);
        }
        archers.KVBrigade::UpdateMoveTarget();
        const RV3Vector goal = MoveWorld::Goal(archers);
        const RV3Vector expected = c.halts ? RV3Vector(2.0f, 8.0f) : fort->GetEntrancePoint();
        EXPECT_FLOAT_EQ(goal.x, expected.x);
        EXPECT_FLOAT_EQ(goal.y, expected.y);
        // The order goes first while its type is alive, then the brigades, and the fort last, so
        // nothing is left that refers to a destroyed object.
        archers.SetPendingCommand(nullptr);
        world.game.GetBrigades().Clear();
        objects.Clear();
    }
}

}  // namespace
