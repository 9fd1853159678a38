// Who fronts a plan step's group, how the group is formed, and how a chosen plan is carried out,
// on the synthetic session.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../../brigades/GroupRowTestSupport.h"
#include "../../session/SyntheticSession.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVTarget.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/core/RV3Exception.h"

namespace kvaigrouptest {

using kvticktest::TickBrigade;
using POIRef = KVAIGoal::POIRef;

// Takes one raid goal of faction 1 through the stages of carrying out a plan step on a small
// synthetic world: picking a front for a list of agents, binding the agents to that front, and
// giving the step's command to the group that results. A test places brigades, wraps them in
// points of interest held by the goal, calls PreviewGroup, ImplementGroup or ImplementPlan, and
// reads the outcome from group links, executed commands or task forces. Plans go through the
// fixture's plan manager first, because ImplementPlan takes the reference that AddPlan returns.
// Two tests skip the goal's calls and question a step directly.
struct Plan : KVAIPlan {
    // The null stands where a scoring function would go. These plans are handed straight to
    // ImplementPlan and no test here asks for their score.
    explicit Plan(const GoalRef& goal) : KVAIPlan(nullptr, goal, "test", 1) {}
    void GetDebugLabels(KVDebugLabel*&, uint32_t&, uint32_t) override {}
    void DrawDebug(KVDebugLineVertex*&, uint32_t&, uint32_t) override {}
};

// A brigade whose siege formation, when previewed, is a line of the width.
struct Besieger : TickBrigade {
    // KVWorldObject is a virtual base, so the most derived class has to construct it; the
    // initializer inside TickBrigade does not count for this object.
    Besieger(RV3App* app, KVBrigadeType* type, KVEntityFormationType* formations)
        : KVWorldObject(app), TickBrigade(app, type), formations(formations) {}
    // Records the request and puts a fresh formation in the preview slot, which owns it through
    // the unique_ptr. The record lets a test tell a brigade that was turned away early from one
    // that got as far as being measured.
    void PreviewFormation(FormationKind kind) override {
        previewed.push_back(kind);
        GetGroupLinks().SetFormation(FormationSlotPreview,
                                     std::make_unique<kvgrouprowtest::ResizableFormation>(formations, 2.0f, 1.0f, 0.0f));
    }
    KVEntityFormationType*     formations;
    std::vector<FormationKind> previewed;
};

// The game's dummy leaders: brigades of a type whose instances tell where they were made to stand.
struct DummyLeader : TickBrigade {
    DummyLeader(RV3App* app, KVBrigadeType* type, KVEntityFormationType* formations)
        : KVWorldObject(app), TickBrigade(app, type), own(formations, 4.0f, 1.0f, 0.0f) {
        // The formation is a member of the leader itself, so it lives exactly as long as the
        // brigade that points at it.
        current = &own;
    }
    RV3Vector Stood() const { return m_pos; }
    kvgrouprowtest::ResizableFormation own;
};
struct DummyLeaderType : kvticktest::TickBrigadeType {
    DummyLeaderType(RV3App* app, KVEntityFormationType* formations) : app(app), formations(formations) {}
    // Reads app when called, not when the type is built, so app must be set before the game asks
    // for an instance. Making a DummyLeader here lets a test recognise by dynamic_cast a brigade
    // that came from this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<DummyLeader>(app, this, formations);
    }
    RV3App*                app;
    KVEntityFormationType* formations;
};

// Faction 1's goal on the land of 4 patches a side; brigades stand away from region edges.
class AIGroupTest : public testing::Test {
protected:
    // The region graph is built first, because at the end each city is given the region under its
    // position. The faction gets its index, plan manager and AI session before the goal is created
    // for it.
    AIGroupTest() {
        session.game.MakePathRegionGraph();
        ships.SetWater(true);
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalRaid);
        for (kvsynth::City* city : session.cities) city->SetPathRegion(session.RegionUnder(city->at));
    }
    // A destructor's body runs before the members are destroyed, so the task forces are dropped
    // while the session and its brigades still exist.
    ~AIGroupTest() override { faction.GetTaskForces().Clear(); }

    // Twenty units and full morale make a brigade that can act; tests lower one of the two to get
    // a brigade that cannot, or that fails a morale test. The default owner is the fixture's
    // faction, and enemies are made with owner 2.
    TickBrigade& Brigade(kvticktest::TickBrigadeType& type, const RV3Vector& at, int32_t owner = 1) {
        TickBrigade& brigade = session.AddBrigade(type, at, owner);
        brigade.SetUnitCount(20);
        brigade.SetMorale(1.0f);
        return brigade;
    }
    // Builds the brigade directly, since the session's own helper makes plain ones. Owner, stance,
    // radius and region therefore have to be set by hand here, the region from the same position
    // the brigade stands on.
    Besieger& Besiege(const RV3Vector& at) {
        auto& brigade = *new Besieger(&session.app, &soldiers, formationType.get());
        brigade.SetOwnFaction(1);
        brigade.Stand(at, RV3Vector(0.0f, 1.0f));
        brigade.SetRadius(2.0f);
        brigade.region = session.RegionUnder(at);
        brigade.SetUnitCount(20);
        brigade.SetMorale(1.0f);
        return brigade;
    }
    // A test brigade hands out its own reference through Self, while cities and other objects fill
    // one in through GetTrackedSelf; both ways end in the same kind of reference for the goal.
    POIRef Point(KVCmdObject& object) {
        KVCmdObject::Ref ref;
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) ref = KVCmdObject::Ref(brigade->Self());
        else object.GetTrackedSelf(ref);
        return goal->AddObjectPOI(ref, false);
    }
    std::unique_ptr<KVEntityCommand> Command(const char* name, KVCmdObject& at) {
        KVCmdObject::Ref ref;
        if (auto* brigade = dynamic_cast<TickBrigade*>(&at)) ref = KVCmdObject::Ref(brigade->Self());
        else at.GetTrackedSelf(ref);
        return KVEntityCommand::Create(session.registry, name, KVTarget(ref));
    }
    // PreviewGroup reports its choice twice, through the out argument and as its result. Comparing
    // them here checks the agreement on every preview, so the tests need look only at the returned
    // one. An empty front means that the caller proposes none.
    POIRef Preview(const std::list<POIRef>& agents, const RV3Vector& at, const POIRef& front = POIRef()) {
        POIRef out;
        const POIRef answer = goal->PreviewGroup(out, agents, at, front);
        EXPECT_EQ(answer.Get(), out.Get());
        return answer;
    }

    kvticktest::TickBrigadeType  soldiers;
    kvticktest::TickBrigadeType  ships;
    // Before the session: the brigades it destroys refer to these.
    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    // The session is declared further down and does not exist yet, so app starts as null. Tests
    // that let the game create dummy leaders set it first.
    DummyLeaderType                        leaders{nullptr, formationType.get()};
    // Faction 0 is the player, 1 is the fixture's own and 2 serves as the enemy.
    kvsynth::SyntheticSession    session{{.patches = 4, .factions = 3, .playerFaction = 0}};
    // Members are destroyed in reverse order, so the plan manager and the faction, declared after
    // the session, go before it.
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    kvaitest::KindGoal*          goal = nullptr;
};

}  // namespace kvaigrouptest

using namespace kvaigrouptest;

TEST_F(AIGroupTest, APreviewFrontsTheAgentsWithWhatHoldsOrLeadsThemAllOrAPlaceThatSuitsThem) {
    TickBrigade& a = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& b = Brigade(soldiers, {5.6f, 7.7f});
    const POIRef pa = Point(a), pb = Point(b);
    const RV3Vector open(20.3f, 20.3f);

    // A second call for the same brigade. The preview has to hand back exactly the point it was
    // given as front, hence the comparison of pointers.
    const POIRef given = Point(b);
    EXPECT_EQ(Preview({pa, pb}, open, given).Get(), given.Get()) << "a live front";
    KVPathRegion* blockedRegion = session.RegionUnder({30.3f, 30.3f});
    // Blocked before the next preview, so that a single agent is seen to be its own front even
    // where the position itself could not be used.
    blockedRegion->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    EXPECT_EQ(Preview({pa}, {30.3f, 30.3f}).Get(), pa.Get()) << "one agent, wherever";
    EXPECT_EQ(kvtest::RaisedBy([&] { Preview({}, open); }), "Error previewing AI group. No agents defined.");

    const POIRef there = Preview({pa, pb}, open);
    EXPECT_FALSE(there->HasObject());
    EXPECT_EQ(there->position.x, open.x) << "the position, in a region that suits";
    EXPECT_TRUE(there->isVolatile);

    // The position in a city region: the first agent's place that suits.
    KVPathRegion* cityRegion = session.RegionUnder({20.3f, 31.3f});
    // The region is still land; the city flag alone makes the open position unfit. Both agents
    // stand on usable land at this point, so getting the place of a at 5.3, 5.3 rather than that
    // of b shows that the order of the list decides.
    cityRegion->SetFlags(KVPathRegion::kLand | KVPathRegion::kCity);
    const POIRef first = Preview({pa, pb}, {20.3f, 31.3f});
    EXPECT_EQ(first->position.x, 5.3f);
    EXPECT_EQ(first->position.y, 5.3f);
    // Nowhere suits.
    session.RegionUnder(a.GetPosition())->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    session.RegionUnder(b.GetPosition())->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    // Searching with rfind from index 0 asks whether the text starts with this prefix, which
    // leaves the rest of the message free. The asked position is the city region from above, so it
    // and both agents' places are now ruled out.
    EXPECT_EQ(kvtest::RaisedBy([&] { Preview({pa, pb}, {20.3f, 31.3f}); }).rfind("Error previewing group. No valid positions could be found. \n(20.30, 31.30) ", 0),
              0u);
}

TEST_F(AIGroupTest, APreviewFrontsBrigadesInOneCityWithTheCityAndAboardOneShipWithTheShip) {
    kvsynth::City& city = *session.cities[1];
    TickBrigade& a = Brigade(soldiers, city.at);
    TickBrigade& b = Brigade(soldiers, city.at);
    city.AddContained(KVCmdObject::Ref(a.Self()));
    city.AddContained(KVCmdObject::Ref(b.Self()));
    const RV3Vector open(20.3f, 20.3f);
    // An open position that would suit is passed along, so the answer shows that a shared
    // container is preferred to it.
    EXPECT_EQ(Preview({Point(a), Point(b)}, open)->object.Get(), &city);

    TickBrigade& ship = Brigade(ships, {40.3f, 5.3f});
    TickBrigade& c = Brigade(soldiers, {40.3f, 5.3f});
    TickBrigade& d = Brigade(soldiers, {40.3f, 5.3f});
    ship.AddContained(KVCmdObject::Ref(c.Self()));
    ship.AddContained(KVCmdObject::Ref(d.Self()));
    EXPECT_EQ(Preview({Point(c), Point(d)}, open)->object.Get(), &ship);
    // One brigade is aboard the ship and the other in the city. Neither container holds both,
    // which leaves the position.
    EXPECT_EQ(Preview({Point(c), Point(a)}, open)->position.x, open.x) << "apart: the position";
}

TEST_F(AIGroupTest, APreviewFrontsAGroupWithItsLeaderOnlyWhenTheAgentsAreAllItLeads) {
    TickBrigade& leader = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& a = Brigade(soldiers, {6.3f, 5.3f});
    TickBrigade& b = Brigade(soldiers, {7.3f, 5.3f});
    kvworldtest::LinkBrigades(leader, 3, a);
    kvworldtest::LinkBrigades(a, 3, b);
    // The chain runs from leader to a to b. Leadership has to reach through the links for the next
    // preview to mean anything, so a wrong set-up stops the test here.
    ASSERT_EQ(a.GetGroupLeader(0), &leader);
    const RV3Vector open(20.3f, 20.3f);
    // Gives the goal a point for the leader although it is not among the agents. The result is not
    // needed, as the preview is compared by the object it names.
    Point(leader);
    const POIRef pa = Point(a), pb = Point(b);
    EXPECT_EQ(Preview({pa, pb}, open)->object.Get(), &leader);
    TickBrigade& c = Brigade(soldiers, {8.3f, 5.3f});
    // The group now has three followers and the agents name only two. Fronting with the leader
    // would involve c, which the step did not ask for.
    kvworldtest::LinkBrigades(b, 3, c);
    EXPECT_EQ(Preview({pa, pb}, open)->position.x, open.x) << "it leads another as well";
}

TEST_F(AIGroupTest, AGroupFormsUnderItsFrontBrigadeOrAsTheOneBrigadeAtAPlace) {
    TickBrigade& lead = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& other = Brigade(soldiers, {6.3f, 5.3f});
    const POIRef pl = Point(lead), po = Point(other);
    POIRef out;
    // Two agents under a front that is an ordinary brigade raise an error. A brigade that is both
    // the front and the sole agent is accepted, as the spacing test relies on.
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->ImplementGroup(out, pl, {pl, po}, 1.0f); })
                  .rfind("Error implementing AI group. Non-dummy leader (", 0),
              0u);
    // A missing front is answered with an invalid reference, not an error, so callers have to
    // check the result.
    EXPECT_FALSE(goal->ImplementGroup(out, POIRef(), {pl}, 1.0f).IsValid()) << "no front";
    // A brigade with no units cannot act, and one such agent is enough to refuse the group.
    other.SetUnitCount(0);
    EXPECT_FALSE(goal->ImplementGroup(out, pl, {po}, 1.0f).IsValid()) << "an agent that cannot act";
    other.SetUnitCount(20);

    // One brigade at a place: its own point, kept.
    const POIRef place = goal->AddPositionPOI({20.3f, 20.3f}, session.RegionUnder({20.3f, 20.3f}), true);
    // Counted just before forming, so a dummy leader made on the way would show up as one brigade
    // more.
    const uint32_t brigades = session.game.GetBrigades().Size();
    const POIRef formed = goal->ImplementGroup(out, place, {po}, 1.0f);
    ASSERT_TRUE(formed.IsValid());
    EXPECT_EQ(formed->object.Get(), &other);
    // The place was added as a volatile point, but what comes back is the agent's own point, which
    // is not.
    EXPECT_FALSE(formed->isVolatile);
    EXPECT_EQ(session.game.GetBrigades().Size(), brigades) << "no dummy leader";
}

TEST_F(AIGroupTest, APlanGivesEachStepsCommandAndStopsAtAStepWhoseTargetIsGone) {
    TickBrigade& a = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& b = Brigade(soldiers, {9.3f, 5.3f});
    TickBrigade& enemy = Brigade(soldiers, {20.3f, 5.3f}, 2);
    TickBrigade& gone = Brigade(soldiers, {20.3f, 9.3f}, 2);
    const POIRef pa = Point(a), pb = Point(b), pe = Point(enemy);
    POIRef pg = Point(gone);
    auto* plan = new Plan(goal->GetSelf());
    // Each step fronts its one brigade from a place: the group is that brigade.
    const POIRef here = goal->AddPositionPOI({5.3f, 7.3f}, session.RegionUnder({5.3f, 7.3f}), true);
    // A step takes its front, agents, target, command, a flag and the spacing, in that order.
    plan->AddSubPlan(new KVAISubPlan(here, {pa}, pe, Command("attack", enemy), false, 1.0f));
    plan->AddSubPlan(new KVAISubPlan(here, {pb}, pg, Command("attack", gone), false, 1.0f));
    const KVAIGoal::PlanRef ref = plans.AddPlan(plan, false);
    // The point is erased after the plan was built, so the second step is left holding a target
    // that has gone. The enemy brigade itself still stands on the map.
    goal->GetPOIs().Erase(pg);
    // The answer is 0 although the first step's attack has already been given. Steps are carried
    // out one after another and the earlier ones are not taken back, but the plan is not listed as
    // implemented.
    EXPECT_EQ(goal->ImplementPlan(ref), 0);
    EXPECT_EQ(a.executed, (std::vector<std::string>{"attack"}));
    EXPECT_TRUE(b.executed.empty());
    EXPECT_TRUE(goal->GetImplementedPlans().empty());

    auto* whole = new Plan(goal->GetSelf());
    whole->AddSubPlan(new KVAISubPlan(here, {pb}, pe, Command("attack", enemy), false, 1.0f));
    const KVAIGoal::PlanRef wholeRef = plans.AddPlan(whole, false);
    // Uses b, which received nothing from the broken plan, so its single attack can only come from
    // this one. The plan runs to its end and is therefore listed.
    EXPECT_EQ(goal->ImplementPlan(wholeRef), 1);
    EXPECT_EQ(b.executed, (std::vector<std::string>{"attack"}));
    ASSERT_EQ(goal->GetImplementedPlans().size(), 1u);
}

TEST_F(AIGroupTest, AJoiningStepMovesItsBrigadesIntoTheTargetsTaskForceWithTheirRoles) {
    TickBrigade& a = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& host = Brigade(soldiers, {9.3f, 5.3f});
    a.SetTaskForce(KVFactionTaskForce::Ref(), 4);  // a role, in no task force
    auto* other = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    // The host's task force is tied to a second goal of the same faction. The joining step names
    // only the host brigade, and the force to join is found through it.
    auto theirs = faction.MakeTaskForceFromRefs(L"", {host.Self()}, 0.0f, 0.0f);
    theirs->SetGoal(other->GetSelf());
    const POIRef pa = Point(a);
    const POIRef here = goal->AddPositionPOI({5.3f, 7.3f}, session.RegionUnder({5.3f, 7.3f}), true);
    const auto join = [&] {
        auto* plan = new Plan(goal->GetSelf());
        plan->AddSubPlan(new KVAISubPlan(here, {pa}, Point(host), Command("joingoal", host), false, 1.0f));
        return goal->ImplementPlan(plans.AddPlan(plan, false));
    };
    // Role 4 was given to the brigade while it had no task force, so finding it afterwards shows
    // that joining carries the role over instead of starting from a default.
    EXPECT_EQ(join(), 1);
    EXPECT_EQ(a.GetTaskForce().Get(), theirs.Get());
    EXPECT_EQ(a.GetTaskForceRole(), 4) << "the role it held";
    EXPECT_EQ(theirs->GetBrigades(0).size(), 2u);
    EXPECT_TRUE(a.executed.empty()) << "no command given";
    // The plan succeeded, yet it is not listed as implemented, unlike a finished attack plan. The
    // brigade now serves another goal and got no order that this one would follow up.
    EXPECT_TRUE(goal->GetImplementedPlans().empty());

    // A brigade of this goal's own task force leaves it for theirs.
    TickBrigade& held = Brigade(soldiers, {5.3f, 9.3f});
    auto mine = faction.MakeTaskForceFromRefs(L"", {held.Self()}, 0.0f, 0.0f);
    mine->SetGoal(goal->GetSelf());
    auto* plan = new Plan(goal->GetSelf());
    // The test makes no point for this brigade. It looks up by id the one the goal has after its
    // task force was tied to it.
    plan->AddSubPlan(new KVAISubPlan(here, {goal->FindPOI(held.GetID())}, Point(host), Command("joingoal", host), false, 1.0f));
    EXPECT_EQ(goal->ImplementPlan(plans.AddPlan(plan, false)), 1);
    EXPECT_EQ(held.GetTaskForce().Get(), theirs.Get());
    EXPECT_TRUE(mine->GetBrigades(0).empty()) << "it left its own";
    // The three are the host, the brigade that joined first and the one that changed forces.
    EXPECT_EQ(theirs->GetBrigades(0).size(), 3u);
}

TEST_F(AIGroupTest, AMoraleTestLooksPastADummyFront) {
    TickBrigade& dummy = Brigade(soldiers, {5.3f, 5.3f});
    dummy.SetDummy(true);
    dummy.SetMorale(0.0f);
    TickBrigade& a = Brigade(soldiers, {6.3f, 5.3f});
    TickBrigade& b = Brigade(soldiers, {7.3f, 5.3f});
    a.SetMorale(0.6f);
    b.SetMorale(0.4f);
    const POIRef pd = Point(dummy), pa = Point(a), pb = Point(b);
    // No command is needed, since these steps are only questioned and never carried out.
    const KVAISubPlan both(pd, {pa, pb}, pa, nullptr, false, 1.0f);
    // With true every agent must reach the level, and 0.4 falls short of 0.5. With false one agent
    // is enough, and 0.6 reaches it.
    EXPECT_FALSE(both.MoraleTest(0.5f, true));
    EXPECT_TRUE(both.MoraleTest(0.5f, false));
    const KVAISubPlan fit(pd, {pa}, pa, nullptr, false, 1.0f);
    EXPECT_TRUE(fit.MoraleTest(0.5f, true)) << "the dummy's 0 is not looked at";
    b.SetMorale(-1.0f);
    const KVAISubPlan low(pd, {pb}, pa, nullptr, false, 1.0f);
    // The level is 0 and the floor lifts -1 to 0, so the test also shows that equal morale passes.
    // Without the floor -1 would fail.
    EXPECT_TRUE(low.MoraleTest(0.0f, true)) << "morale is taken as 0 at least";
}

// A member lies outside the range level when the level passes either of its range values (its
// second and third condition minima); the front is a member too.
TEST_F(AIGroupTest, AGroupIsOutsideARangeLevelWhenAnyMemberPassesEitherOfItsRangeValues) {
    TickBrigade& front = Brigade(soldiers, {5.3f, 5.3f});
    TickBrigade& a = Brigade(soldiers, {6.3f, 5.3f});
    // All three values of both brigades start at 1, so each check below depends on the one value
    // changed just before it.
    for (TickBrigade* b : {&front, &a})
        for (int32_t i = 0; i < 3; ++i) b->SetCombatTimer(i, 1.0f);
    const POIRef pf = Point(front), pa = Point(a);
    const KVAISubPlan group(pf, {pa}, pa, nullptr, false, 1.0f);
    EXPECT_FALSE(group.AnyOutsideRange(1.0f)) << "a level equal to the values is inside";
    // Lies below the level of 0.5 and still leaves the group inside, because only the values at
    // index 1 and 2 are compared.
    a.SetCombatTimer(0, 0.2f);
    EXPECT_FALSE(group.AnyOutsideRange(0.5f)) << "the first minimum is not a range value";
    a.SetCombatTimer(2, 0.4f);
    EXPECT_TRUE(group.AnyOutsideRange(0.5f)) << "an agent's third value";
    // Puts the agent back inside, so that the last answer can come from the front alone.
    a.SetCombatTimer(2, 1.0f);
    front.SetCombatTimer(1, 0.4f);
    EXPECT_TRUE(group.AnyOutsideRange(0.5f)) << "the front's second value";
}

TEST_F(AIGroupTest, ALeaderTakesTheStepsSpacingOnlyWhenItDiffersByMoreThanATenth) {
    TickBrigade& lead = Brigade(soldiers, {5.3f, 5.3f});
    kvgrouprowtest::ResizableFormation formation(formationType.get(), 4.0f, 1.0f, 0.0f);
    // Columns start at 2 and rows at 1.5. Only the columns follow a step's spacing, so the rows
    // serve as the control.
    formation.SetSpacing(2.0f, 1.5f);
    lead.current = &formation;
    const POIRef pl = Point(lead);
    POIRef out;
    struct Case {
        float spacing;
        float kept;
    };
    // The formation carries over from case to case. 2.1 and 1.95 are within a tenth of 2 and
    // change nothing, 2.25 is taken, and 1.5 is then measured against 2.25, not against 2.
    for (const Case& c : {Case{2.1f, 2.0f}, Case{1.95f, 2.0f}, Case{2.25f, 2.25f}, Case{1.5f, 1.5f}}) {
        SCOPED_TRACE(c.spacing);
        EXPECT_EQ(goal->ImplementGroup(out, pl, {pl}, c.spacing).Get(), pl.Get());
        EXPECT_FLOAT_EQ(formation.GetColSpace(), c.kept);
        EXPECT_FLOAT_EQ(formation.GetRowSpace(), 1.5f) << "rows as they were";
    }
    // The formation is local to this test while the brigade lives on until the fixture is
    // destroyed, so the pointer is cleared before it would dangle.
    lead.current = nullptr;
}

TEST_F(AIGroupTest, BrigadesSentToASiegeLineJoinItsRowInOrderAlongTheLine) {
    kvsynth::City& city = *session.cities[0];
    city.SetOwnFaction(2);
    auto line = std::make_unique<RV3LineSegment>();
    // The line is 10 long and runs in the direction of growing x, 4 above the city. The brigades
    // below stand 2 and 8 along it, which puts a before b.
    line->SetPoints(city.at.x - 5.0f, city.at.y + 4.0f, city.at.x + 5.0f, city.at.y + 4.0f);
    TickBrigade& row = session.AddBrigade(soldiers, city.at, 1);
    // The row is given a plain pointer, so the line has to outlive its use in this test.
    row.MakeSiegeDummy(city.at, session.RegionUnder(city.at), 1, line.get());
    city.AddContained(KVCmdObject::Ref(row.Self()));
    auto& a = Besiege({city.at.x - 3.0f, city.at.y + 6.0f});
    auto& b = Besiege({city.at.x + 3.0f, city.at.y + 6.0f});
    const POIRef front = Point(row);
    POIRef out;
    EXPECT_EQ(goal->ImplementGroup(out, front, {Point(a), Point(b)}, 1.0f).Get(), front.Get());
    EXPECT_EQ(row.GetGroupLinks().GetLink(2, 0), &a) << "the first is placed where it stands along the line";
    // The row links to a, and b hangs from a. The links follow the order along the line.
    EXPECT_EQ(a.GetGroupLinks().GetLink(3, 0), &b);
    EXPECT_EQ(a.previewed, (std::vector<FormationKind>{FormationKind::Siege}));
    EXPECT_EQ(city.GetSiegeFactionIndex(-1), 1) << "the row is this faction's now";

    // Another faction's row turns a newcomer away.
    auto& c = Besiege({city.at.x, city.at.y + 6.0f});
    // Only the goal's faction changes. The row still belongs to faction 1 from the first join, so
    // the goal now acts for a stranger to it.
    faction.SetIndex(3);
    EXPECT_FALSE(goal->ImplementGroup(out, front, {Point(c)}, 1.0f).IsValid());
    // The refusal comes before the newcomer is asked for a siege formation.
    EXPECT_TRUE(c.previewed.empty());
    faction.SetIndex(1);
}

TEST_F(AIGroupTest, TwoLandBrigadesAtAPositionFormBehindOneNewDummyLeaderThere) {
    Besieger& a = Besiege({5.3f, 5.3f});
    Besieger& b = Besiege({6.3f, 5.3f});
    leaders.app = &session.app;
    session.game.SetDummyBrigadeTypes(&leaders, &leaders);
    // The speeds are set on the soldiers' type and not on the leaders', so the run speed of 9
    // found on the dummy below has to come from its members.
    soldiers.SetConstant(KVBrigadeType::kWalkSpeed, 5.0f);
    soldiers.SetConstant(KVBrigadeType::kRunSpeed, 9.0f);
    const RV3Vector there(20.3f, 20.3f);
    const POIRef place = goal->AddPositionPOI(there, session.RegionUnder(there), true);
    const uint32_t brigades = session.game.GetBrigades().Size();
    POIRef out;
    const POIRef formed = goal->ImplementGroup(out, place, {Point(a), Point(b)}, 1.0f);
    ASSERT_TRUE(formed.IsValid());
    // Two agents share a single new leader; the count was taken after both had been added.
    EXPECT_EQ(session.game.GetBrigades().Size(), brigades + 1) << "one dummy leader";
    KVBrigade* dummy = formed->GetBrigade();
    ASSERT_NE(dummy, nullptr);
    EXPECT_TRUE(dummy->IsDummy());
    EXPECT_EQ(a.GetGroupLeader(0), dummy);
    EXPECT_EQ(b.GetGroupLeader(0), dummy);
    // Ends the test if the leader came from another type, so the static casts below are valid.
    ASSERT_NE(dynamic_cast<DummyLeader*>(dummy), nullptr);
    EXPECT_FLOAT_EQ(static_cast<DummyLeader*>(dummy)->Stood().x, there.x);
    EXPECT_FLOAT_EQ(static_cast<DummyLeader*>(dummy)->Stood().y, there.y);
    EXPECT_EQ(dummy->GetPathRegion(), session.RegionUnder(there));
    EXPECT_EQ(dummy->GetOwnFactionIndex(), 1);
    EXPECT_FLOAT_EQ(dummy->GetRunSpeed(), 9.0f) << "its members' pace";

    // A blocked position forms nothing.
    Besieger& c = Besiege({5.3f, 9.3f});
    Besieger& d = Besiege({6.3f, 9.3f});
    const RV3Vector blocked(30.3f, 30.3f);
    session.RegionUnder(blocked)->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    const POIRef shut = goal->AddPositionPOI(blocked, session.RegionUnder(blocked), true);
    // Counted again, because the first group's dummy and the two new brigades are on the map by
    // now.
    const uint32_t before = session.game.GetBrigades().Size();
    // A blocked region gives an invalid reference without raising, and the refusal comes before a
    // dummy is created.
    EXPECT_FALSE(goal->ImplementGroup(out, shut, {Point(c), Point(d)}, 1.0f).IsValid());
    EXPECT_EQ(session.game.GetBrigades().Size(), before) << "no dummy";

    // A leader of another kind than its group: the position is blocked for it.
    leaders.SetWater(true);
    Besieger& e = Besiege({5.3f, 12.3f});
    Besieger& f = Besiege({6.3f, 12.3f});
    // The same point served the first group well, so what differs is the leader's type, now a
    // water one on land. Here the placing itself raises an error.
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->ImplementGroup(out, place, {Point(e), Point(f)}, 1.0f); }),
              "Can't place AI group. Given position is blocked. (20.30, 20.30)");
}

TEST_F(AIGroupTest, TwoBrigadesInACityFormBehindADummyLeaderInsideItThatStandsInTheCitysRegion) {
    kvsynth::City& city = *session.cities[1];
    Besieger& a = Besiege(city.at);
    Besieger& b = Besiege(city.at);
    city.AddContained(KVCmdObject::Ref(a.Self()));
    city.AddContained(KVCmdObject::Ref(b.Self()));
    leaders.app = &session.app;
    session.game.SetDummyBrigadeTypes(&leaders, &leaders);
    soldiers.SetConstant(KVBrigadeType::kWalkSpeed, 5.0f);
    soldiers.SetConstant(KVBrigadeType::kRunSpeed, 9.0f);
    POIRef out, formed;
    // The leader's point of interest needs a region: one made without raised "region cannot be
    // NULL" out of the plan that formed the group.
    EXPECT_EQ(kvtest::RaisedBy([&] { formed = goal->ImplementGroup(out, Point(city), {Point(a), Point(b)}, 1.0f); }),
              "<nothing raised>");
    // The assignment happens inside the lambda above, so this would still be empty if forming had
    // raised.
    ASSERT_TRUE(formed.IsValid());
    KVBrigade* dummy = formed->GetBrigade();
    ASSERT_NE(dummy, nullptr);
    EXPECT_TRUE(dummy->IsDummy());
    // The front is the city that holds both agents, so the dummy is put inside it with them
    // instead of standing at an open place.
    EXPECT_EQ(dummy->GetContainer().Get(), &city);
    EXPECT_EQ(a.GetGroupLeader(0), dummy);
    EXPECT_EQ(dummy->GetPathRegion(), session.RegionUnder(city.at)) << "a brigade in a city stands in the city's region";
    // The point's region must agree with that of the brigade it stands for.
    EXPECT_EQ(formed->region, dummy->GetPathRegion());
}
