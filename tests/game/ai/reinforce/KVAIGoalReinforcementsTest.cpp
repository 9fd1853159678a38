// How a goal finds the brigades it needs in a home, recruits them, carries them by ship, sends
// them as reinforcements and takes them over on arrival; leaders merged into agents; and the
// ranking of pending plans.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../../brigades/BrigadeHelperTestSupport.h"
#include "../../brigades/GroupRowTestSupport.h"
#include "../../session/SyntheticSession.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIForceSelection.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVTuning.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/core/RV3Exception.h"

namespace kvreinforcetest {

using kvticktest::TickBrigade;
using Subclass = KVBrigadeType::Subclass;
using BrigadeRef = KVAIGoal::BrigadeRef;
using Role = KVAIForceDesc::Role;

struct ForceType;

// A brigade a city makes; the synthetic map finds no region at a city, so it stands in the
// region its type names.
struct Recruit : kvhelpertest::HelperBrigade {
    // KVWorldObject is a virtual base, so the most derived type has to construct it; the
    // initialiser HelperBrigade gives it is skipped when a Recruit is built.
    Recruit(RV3App* app, KVBrigadeType* type, uint32_t units, KVPathRegion* const* region)
        : KVWorldObject(app), HelperBrigade(app, type, units), region(region) {}
    // A region set on the brigade itself wins. Until then the type's region is read at each call,
    // so changing recruitRegion on the type also moves recruits already made that have no region
    // of their own.
    KVPathRegion* GetPathRegion() const override { return m_region ? m_region : *region; }
    // Points at the type's recruitRegion member, not at a region, so the ForceType must outlive
    // the brigade and must not move in memory.
    KVPathRegion* const* region;
};

struct ForceType : kvticktest::TickBrigadeType {
    // Twenty men at one recruit per man make a full brigade cost 20 of a home's available
    // recruits; the tests that count recruits rely on this number.
    ForceType(RV3App* app, Subclass subclass) : TickBrigadeType(subclass, 1.0f), app(app) {
        SetBaseUnits(20);
        SetConstant(kRecruitsPerMan, 1.0f);
    }
    // The recruit starts at the type's full base count and is handed the address of recruitRegion,
    // so the region can still be filled in after this call.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<Recruit>(app, this, GetBaseUnitCount(), &recruitRegion);
    }
    // Returns the type itself so that a score can be set in the same expression that makes it. The
    // at() raises on a role outside the score table instead of writing past it.
    ForceType& Role(int32_t role, float value) {
        m_aiRoleScores.at(static_cast<std::size_t>(role)) = value;
        return *this;
    }
    void SetCarriesTroops(bool on) { m_definition.carrytroops = on; }
    void SetDailyCost(float cost) { m_dailyCost = cost; }
    RV3App* app;
    KVPathRegion* recruitRegion = nullptr;
};

// A goal kind that keeps what it is given in a task force of its own.
struct HoldingGoal : kvaitest::KindGoal {
    HoldingGoal(KVEntityFaction* faction, int32_t type, const GoalRef& parent = GoalRef())
        : KindGoal(faction, type, parent) {}
    // The task force is made on the first brigade and tied to this goal at once, so a test can
    // tell from own.IsValid() whether anything was ever handed over. Later brigades join the same
    // force, and the role passed in is recorded with each.
    bool AddBrigade(KVBrigade* brigade, int role) override {
        if (!own.IsValid()) {
            own = GetFaction()->MakeTaskForce(L"", 0.0f, 0.0f);
            own->SetGoal(GetSelf());
        }
        own->AddBrigade(brigade, role);
        return true;
    }
    // Index 0 is the sole force this goal has; another index gets an invalid reference, which
    // callers must check before use.
    TaskForceRef GetTaskForce(int which) override { return which == 0 ? own : TaskForceRef(); }
    TaskForceRef own;
};

// A soldier whose siege formation, when previewed, is a line 2 wide.
struct SiegeSoldier : TickBrigade {
    SiegeSoldier(RV3App* app, KVBrigadeType* type, KVEntityFormationType* formations)
        : KVWorldObject(app), TickBrigade(app, type), formations(formations) {}
    // The kind asked for is ignored: each call puts a new 2 wide formation in the preview slot.
    // The siege test needs a width there to place the men along the line.
    void PreviewFormation(FormationKind) override {
        GetGroupLinks().SetFormation(FormationSlotPreview,
                                     std::make_unique<kvgrouprowtest::ResizableFormation>(formations, 2.0f, 1.0f, 0.0f));
    }
    KVEntityFormationType* formations;
};

// The siege plan's score: counted, and the plan worth 7.
int32_t g_siegeScorings = 0;
// Returning 1 tells the plan manager that scoring is finished, while a function returning 0 leaves
// its plan pending. The counter is global and carries over between tests, so a test must reset it
// before reading it.
int32_t ScoreSiege(KVAIPlan* plan) {
    ++g_siegeScorings;
    plan->score = 7.0f;
    return 1;
}

// Faction 1's goal on the synthetic land; its home is the first city of faction 1. The global
// threat table gives every unit 1, so a brigade of 20 is worth 20 to its role.
class ReinforcementsTest : public testing::Test {
protected:
    ReinforcementsTest() {
        session.game.MakePathRegionGraph();
        std::array<float, 10> threat{};
        threat.fill(1.0f);
        session.game.SetBrigadeThreatTable(threat);
        KVTuning tuning = session.game.GetTuning();
        // One unit of supplies per man per day makes the food bound easy to work out: a brigade of
        // 20 eats 20 a day.
        tuning.unitSupplyConsumption = 1.0f;
        session.game.SetTuning(tuning);
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        faction.SetTotals(1000, 0);
        goal = new HoldingGoal(&faction, KVAIGoal::kGoalDefend);
        home = session.cities[1];
        home->GetTrackedSelf(homeRef);
        // Ample food keeps the supply bound on recruiting out of the way; the test of that bound
        // empties the store first.
        home->AddCargo(KVCmdObject::kCargoSupplies, 10000.0f);
        // With no recruits and an empty list of types the home can make nothing, so brigades a
        // test did not place itself cannot slip into a selection. Tests of recruiting fill both,
        // and the list to fill is that of the faction the home returns from GetOwnFaction.
        home->SetAvailableRecruits(0.0f);
        home->GetOwnFaction()->GetBrigadeTypes().clear();
        // Brigades made in the home stand at it, in its region.
        home->SetPosition(home->at);
        home->SetPathRegion(session.RegionUnder(home->at));
    }
    // The body runs before the members are destroyed, so the task forces let go of their brigades
    // and goals while the session, the plan manager and the types still exist.
    ~ReinforcementsTest() override { faction.GetTaskForces().Clear(); }

    // Makes a type that scores 1 for the one role and takes the home's region as it is now. Traits
    // such as water or daily cost are set on the returned reference afterwards, before the type is
    // used.
    ForceType& Kind(int32_t role, Subclass subclass = Subclass::None) {
        kinds.emplace_back(&session.app, subclass);
        kinds.back().recruitRegion = home->GetPathRegion();
        return kinds.back().Role(role, 1.0f);
    }
    // A brigade of faction 1 standing at the point, full and fed.
    TickBrigade& Brigade(ForceType& type, const RV3Vector& at = {10.0f, 30.0f}) {
        TickBrigade& brigade = session.AddBrigade(type, at, 1);
        brigade.SetUnitCount(static_cast<uint32_t>(type.GetBaseUnitCount()));
        brigade.SetMorale(1.0f);
        return brigade;
    }
    // A brigade inside the home.
    TickBrigade& AtHome(ForceType& type) {
        // Joins the home's contents at once, so the order of these calls is the order in which the
        // selection tests expect the brigades to be taken.
        TickBrigade& brigade = Brigade(type, home->GetPosition());
        home->AddContained(KVCmdObject::Ref(brigade.Self()));
        return brigade;
    }
    // A preferred amount of 0 or less means the same as required. Needs(role, 40) thus asks for 40
    // in both, while Needs(role, 0, 100) requires nothing but would like 100.
    static KVAINeeds Needs(int32_t role, float required, float preferred = 0.0f) {
        KVAINeeds needs;
        needs.required.AddToRole(role, required);
        needs.preferred.AddToRole(role, preferred > 0.0f ? preferred : required);
        return needs;
    }
    // Keeps the order of the selection, so comparing the result checks which brigades were chosen
    // and also in what sequence.
    static std::vector<const KVBrigade*> Brigades(const KVAIForceSelection& selection) {
        std::vector<const KVBrigade*> out;
        for (const auto& [role, brigade] : selection.entries) out.push_back(brigade.Get());
        return out;
    }
    static std::vector<int32_t> Roles(const KVAIForceSelection& selection) {
        std::vector<int32_t> out;
        for (const auto& [role, brigade] : selection.entries) out.push_back(role);
        return out;
    }
    KVAIGoal::POIRef Target(const RV3Vector& at) {
        auto* poi = new KVAIPointOfInterest(goal, KVCmdObject::Ref(), at, session.RegionUnder(at), false);
        return goal->InsertPOI(poi, true);
    }

    // A deque does not move its elements when it grows at the end. That keeps valid the references
    // Kind returned, the type pointers in brigades and the region addresses in recruits; a vector
    // would break them on reallocation.
    std::deque<ForceType>            kinds;  // outlive the session's brigades
    // Members are destroyed in reverse order, so standing before the session this outlives it, as
    // the raw pointers in the siege soldiers require.
    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    kvsynth::SyntheticSession        session{{.patches = 4, .factions = 3, .playerFaction = 0}};
    KVAIPlanManager                  plans{&session.app};
    kvworldtest::TestFactionType     type{"athens"};
    kvworldtest::TestFaction         faction{&type};
    HoldingGoal*                     goal = nullptr;
    kvsynth::City*                   home = nullptr;
    KVCmdObject::Ref                 homeRef;
};

}  // namespace kvreinforcetest

using namespace kvreinforcetest;

TEST_F(ReinforcementsTest, AHomeGivesItsFreeLandBrigadesForTheMostNeededRolesAndKeepsItsGarrison) {
    ForceType& defenders = Kind(Role::kDefender);
    TickBrigade& a = AtHome(defenders);
    TickBrigade& b = AtHome(defenders);
    TickBrigade& c = AtHome(defenders);
    TickBrigade& scripted = AtHome(defenders);
    scripted.SetFlags(KVBrigade::kFlagScripted);
    ForceType& generals = Kind(Role::kDefender, Subclass::General);
    AtHome(generals);

    // A preference alone chooses nobody: the role is picked by what is required, and that is 0
    // here although 100 is preferred.
    EXPECT_EQ(goal->FindMostNeededRole(homeRef, Needs(Role::kDefender, 0.0f, 100.0f), 10, KVAIGoal::kNoGarrison).count,
              0u)
        << "nothing required";
    const KVAIForceSelection two =
        goal->FindMostNeededRole(homeRef, Needs(Role::kDefender, 40.0f), 10, KVAIGoal::kNoGarrison);
    EXPECT_EQ(Brigades(two), (std::vector<const KVBrigade*>{&a, &b})) << "stops at the required 40";
    EXPECT_EQ(Roles(two), (std::vector<int32_t>{Role::kDefender, Role::kDefender}));
    EXPECT_EQ(Brigades(goal->FindMostNeededRole(homeRef, Needs(Role::kDefender, 100.0f), 1, KVAIGoal::kNoGarrison)),
              (std::vector<const KVBrigade*>{&a}))
        << "at most the count";
    EXPECT_EQ(Brigades(goal->FindMostNeededRole(homeRef, Needs(Role::kDefender, 100.0f), 10, KVAIGoal::kNoGarrison)),
              (std::vector<const KVBrigade*>{&a, &b, &c}))
        << "neither the scripted brigade nor the general";

    // A captured city keeps back, from the end of its list, brigades of at least its garrison.
    home->SetNativePopulation(100.0f);
    home->SetWalls(1.0f);
    KVTuning tuning = session.game.GetTuning();
    tuning.incomePerCityPopPerDay = 0.25f;
    session.game.SetTuning(tuning);
    home->SetCaptorFaction(2);
    ASSERT_GT(home->GetRequiredGarrison(), 20u);
    ASSERT_LE(home->GetRequiredGarrison(), 40u);
    // Flags of 0 leave out kNoGarrison, so here the garrison is held back before the choice is
    // made.
    EXPECT_EQ(Brigades(goal->FindMostNeededRole(homeRef, Needs(Role::kDefender, 100.0f), 10, 0)),
              (std::vector<const KVBrigade*>{&a}));
}

TEST_F(ReinforcementsTest, BrigadesThatNeedShipsTakeTheHomesFreeShipsListedBeforeThem) {
    ForceType& defenders = Kind(Role::kDefender);
    ForceType& transports = Kind(Role::kTransport);
    transports.SetWater(true);
    transports.SetCarriesTroops(true);
    TickBrigade& a = AtHome(defenders);
    TickBrigade& b = AtHome(defenders);
    TickBrigade& empty = AtHome(transports);

    // A ship carrying brigades of this goal's own task force is unloaded into the home.
    TickBrigade& loaded = AtHome(transports);
    TickBrigade& aboard = Brigade(defenders, home->GetPosition());
    home->RemoveContained(loaded.GetID());
    home->AddContained(KVCmdObject::Ref(loaded.Self()));
    loaded.AddContained(KVCmdObject::Ref(aboard.Self()));
    auto ownForce = faction.MakeTaskForceFromRefs(L"", {aboard.Self()}, 0.0f, 0.0f);
    ownForce->SetGoal(goal->GetSelf());

    // Each brigade that must sail is preceded by the ship that will carry it, so the list reads as
    // pairs: empty with a, then loaded with b. The ships add nothing to the defender role; a and b
    // alone make the required 40.
    const KVAIForceSelection selection = goal->FindMostNeededRole(
        homeRef, Needs(Role::kDefender, 40.0f), 10, KVAIGoal::kNoGarrison | KVAIGoal::kNeedsTransport);
    EXPECT_EQ(Brigades(selection), (std::vector<const KVBrigade*>{&empty, &a, &loaded, &b}));
    EXPECT_EQ(Roles(selection),
              (std::vector<int32_t>{Role::kTransport, Role::kDefender, Role::kTransport, Role::kDefender}));
    EXPECT_EQ(loaded.CountContainedUnits(false), 0u) << "unloaded";
    ASSERT_TRUE(aboard.GetContainer().IsValid());
    EXPECT_EQ(aboard.GetContainer().Get(), home) << "into the home, which it knows it is in";

    // Without a third ship the third brigade does not go.
    TickBrigade& c = AtHome(defenders);
    // Four entries for a need of 100 are two pairs of ship and brigade, worth 40. The limit of 10
    // is not what stops the search: both ships are spoken for, and c is left out rather than sent
    // without one.
    const KVAIForceSelection short_ = goal->FindMostNeededRole(
        homeRef, Needs(Role::kDefender, 100.0f), 10, KVAIGoal::kNoGarrison | KVAIGoal::kNeedsTransport);
    EXPECT_EQ(short_.count, 4u);
    for (const KVBrigade* chosen : Brigades(short_)) EXPECT_NE(chosen, &c);
}

TEST_F(ReinforcementsTest, AShipLoadedByAnotherGoalsForceIsTakenLoaded) {
    ForceType& defenders = Kind(Role::kDefender);
    ForceType& transports = Kind(Role::kTransport);
    transports.SetWater(true);
    transports.SetCarriesTroops(true);
    TickBrigade& ship = AtHome(transports);
    TickBrigade& aboard = Brigade(defenders, home->GetPosition());
    ship.AddContained(KVCmdObject::Ref(aboard.Self()));
    auto* other = new HoldingGoal(&faction, KVAIGoal::kGoalRaid);
    auto theirs = faction.MakeTaskForceFromRefs(L"", {aboard.Self()}, 0.0f, 0.0f);
    theirs->SetGoal(other->GetSelf());
    // The second argument lists brigades to pass over and the third allows recruiting. The ship is
    // found although it holds 20 men, because those belong to the force of another goal and not to
    // this one.
    const BrigadeRef found = goal->FindFreeBrigade(homeRef, {}, false);
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(found.Get(), &ship);
    EXPECT_EQ(ship.CountContainedUnits(false), 20u) << "still loaded";
    EXPECT_FALSE(goal->FindFreeBrigade(homeRef, {found}, false).IsValid()) << "excluded";

    // Recruited when allowed: the first affordable troop ship type the recruits can man.
    ForceType& dear = Kind(Role::kTransport);
    dear.SetWater(true);
    dear.SetCarriesTroops(true);
    // Just above the 1000 given to the faction in its totals, so this type is passed over although
    // it stands before the cheap one in the list. The defenders, listed first of all, are passed
    // over because they are no troop ships.
    dear.SetDailyCost(1000.5f);
    ForceType& cheap = Kind(Role::kTransport);
    cheap.SetWater(true);
    cheap.SetCarriesTroops(true);
    home->GetOwnFaction()->GetBrigadeTypes() = {&defenders, &dear, &cheap};
    home->SetAvailableRecruits(19.0f);
    EXPECT_FALSE(goal->FindFreeBrigade(homeRef, {found}, true).IsValid()) << "20 men to man it";
    home->SetAvailableRecruits(20.0f);
    const BrigadeRef made = goal->FindFreeBrigade(homeRef, {found}, true);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(made->GetBrigadeType(), &cheap);
}

TEST_F(ReinforcementsTest, RecruitingFillsTheUnmetRolesAtMostTwoAtATimeWhenAsked) {
    ForceType& defenders = Kind(Role::kDefender);
    home->GetOwnFaction()->GetBrigadeTypes() = {&defenders};
    home->SetAvailableRecruits(1000.0f);
    const uint32_t flags = KVAIGoal::kNoGarrison | KVAIGoal::kMayRecruit;
    // The need of 100 is worth five brigades of 20, but this call stops after making two. The
    // calls that follow build on what it leaves in the home, so their order matters: the next one
    // finds these two and makes three, and the last finds all five without recruiting.
    EXPECT_EQ(goal->FindMostNeededRole(homeRef, Needs(Role::kDefender, 100.0f), 10, flags | KVAIGoal::kRecruitAtMostTwo)
                  .count,
              2u);
    const KVAIForceSelection more = goal->FindMostNeededRole(homeRef, Needs(Role::kDefender, 100.0f), 10, flags);
    EXPECT_EQ(more.count, 5u) << "the two made before, and three more";
    EXPECT_EQ(goal->FindMostNeededRole(homeRef, Needs(Role::kDefender, 100.0f), 10, KVAIGoal::kNoGarrison).count, 5u)
        << "the brigades made are the home's";
}

TEST_F(ReinforcementsTest, ARequestLooksInTheHomeThenTheFactionsForcesInTheirOrder) {
    ForceType& defenders = Kind(Role::kDefender);
    home->GetOwnFaction()->GetBrigadeTypes() = {&defenders};
    home->SetAvailableRecruits(1000.0f);
    const KVAINeeds needs = Needs(Role::kDefender, 60.0f);

    // Home only, and nothing there.
    EXPECT_FALSE(goal->RequestReinforcements(0, needs, 3, homeRef, KVAIGoal::kHomeOnly | KVAIGoal::kNoGarrison));
    EXPECT_TRUE(goal->GetReinforcements().empty());

    // A home whose stores hold no more than 10 days' food and 50 does not recruit: the 20 men
    // eat 20 a day, so 250 is the bound.
    AtHome(defenders);
    home->RemoveCargo(KVCmdObject::kCargoSupplies, home->GetCargo(KVCmdObject::kCargoSupplies));
    home->AddCargo(KVCmdObject::kCargoSupplies, 250.0f);
    // At exactly 250 the bound of 10 times 20 plus 50 is met but not passed, so recruiting is off
    // and the request succeeds with the one brigade at hand. Part of what is needed is enough for
    // it to return true.
    EXPECT_TRUE(goal->RequestReinforcements(0, needs, 3, homeRef,
                                            KVAIGoal::kHomeOnly | KVAIGoal::kNoGarrison | KVAIGoal::kMayRecruit));
    ASSERT_EQ(goal->GetReinforcements().size(), 1u);
    EXPECT_EQ(goal->GetReinforcements().back()->GetBrigades(0).size(), 1u) << "nothing recruited";
    home->AddCargo(KVCmdObject::kCargoSupplies, 0.01f);
    // With 250.01 in store the bound is passed. The need of 60 takes three brigades of 20, and all
    // three are new: the one sent by the request before is already committed and is not counted
    // again.
    EXPECT_TRUE(goal->RequestReinforcements(0, needs, 3, homeRef,
                                            KVAIGoal::kHomeOnly | KVAIGoal::kNoGarrison | KVAIGoal::kMayRecruit));
    ASSERT_EQ(goal->GetReinforcements().size(), 2u);
    EXPECT_EQ(goal->GetReinforcements().back()->GetBrigades(0).size(), 3u) << "three recruited";

    // Other task forces of the faction, in its list order; the count may be passed by the last.
    std::vector<TickBrigade*> field;
    for (int i = 0; i < 5; ++i) field.push_back(&Brigade(defenders));
    auto first = faction.MakeTaskForceFromRefs(L"", {field[0]->Self(), field[1]->Self()}, 0.0f, 0.0f);
    auto* guard = new HoldingGoal(&faction, KVAIGoal::kGoalDefend);
    // Placed between the two forces without a goal, so the result shows that a force held by a
    // defend goal is skipped and the search goes on past it.
    auto guarded = faction.MakeTaskForceFromRefs(L"", {field[2]->Self()}, 0.0f, 0.0f);
    guarded->SetGoal(guard->GetSelf());
    auto second = faction.MakeTaskForceFromRefs(L"", {field[3]->Self(), field[4]->Self()}, 0.0f, 0.0f);
    goal->GetReinforcements().clear();
    // The need of 200 is worth ten brigades, so it cannot be what ends the search. The first force
    // gives 2, still below the 3 asked, and the next is then taken whole, which makes 4; a force
    // is not split to hit the count exactly.
    EXPECT_TRUE(goal->RequestReinforcements(0, Needs(Role::kDefender, 200.0f), 3, KVCmdObject::Ref(), 0));
    ASSERT_EQ(goal->GetReinforcements().size(), 2u);
    std::vector<const KVBrigade*> sent;
    for (const auto& force : goal->GetReinforcements())
        for (const BrigadeRef& brigade : force->GetBrigades(0)) sent.push_back(brigade.Get());
    EXPECT_EQ(sent, (std::vector<const KVBrigade*>{field[0], field[1], field[3], field[4]}))
        << "not the defend goal's; four for three asked";
    EXPECT_EQ(field[0]->GetTaskForceRole(), Role::kDefender);
    EXPECT_TRUE(first.IsValid());
    EXPECT_TRUE(second.IsValid());
}

TEST_F(ReinforcementsTest, AReadyReinforcementIsDeliveredInside10OfItsTarget) {
    ForceType& defenders = Kind(Role::kDefender);
    ForceType& raiders = Kind(Role::kRaider);
    TickBrigade& a = Brigade(defenders, {10.0f, 30.0f});
    TickBrigade& b = Brigade(raiders, {10.0f, 31.0f});
    // Two different roles are used so that the end of the test can tell whether each brigade keeps
    // its own role through the handover.
    KVAIForceSelection selection;
    selection.Add(Role::kDefender, a.Self());
    selection.Add(Role::kRaider, b.Self());
    goal->AddReinforcement(selection);
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->AddReinforcement(KVAIForceSelection()); }),
              "Error adding reinforcement. Brigade list is empty.");
    ASSERT_EQ(goal->GetReinforcements().size(), 1u);
    const auto force = goal->GetReinforcements().front();
    EXPECT_EQ(force->GetGoal().Get(), goal);

    goal->UpdateReinforcements();
    EXPECT_EQ(goal->GetReinforcements().size(), 0u) << "no target: released";
    EXPECT_FALSE(force->GetGoal().IsValid());

    goal->reinforcementTarget = Target({20.0f, 30.0f});  // exactly 10 from a
    // The update above released the force and dropped its entry, so both halves are restored by
    // hand: the force's goal and its place in the goal's list.
    force->SetGoal(goal->GetSelf());
    goal->GetReinforcements().push_back(force);
    goal->UpdateReinforcements();
    ASSERT_EQ(goal->GetReinforcements().size(), 1u) << "10 away: not yet";
    // A brigade without men makes the force not ready. The target then moves to 9.9 from it, so
    // readiness is the one thing still holding the delivery back.
    a.SetUnitCount(0);
    goal->reinforcementTarget->position = RV3Vector(19.9f, 30.0f);
    goal->UpdateReinforcements();
    ASSERT_EQ(goal->GetReinforcements().size(), 1u) << "not ready: waits";
    a.SetUnitCount(20);
    goal->UpdateReinforcements();
    EXPECT_TRUE(goal->GetReinforcements().empty());
    ASSERT_TRUE(goal->own.IsValid());
    ASSERT_EQ(goal->own->GetBrigades(0).size(), 2u);
    EXPECT_EQ(a.GetTaskForce().Get(), goal->own.Get());
    EXPECT_EQ(a.GetTaskForceRole(), Role::kDefender);
    EXPECT_EQ(b.GetTaskForceRole(), Role::kRaider) << "the roles the reinforcement recorded";
    EXPECT_FALSE(force->GetGoal().IsValid()) << "released";
}

TEST_F(ReinforcementsTest, AForceWhoseEscortStandsAtTheTargetCityIsDeliveredFarFromItsPoint) {
    // A city's gate may lie farther from the city's own point than the reach of a handover: the
    // escort's arrival at the city is what counts there.
    ForceType& defenders = Kind(Role::kDefender);
    TickBrigade& a = Brigade(defenders, {home->at.x + 18.0f, home->at.y});
    goal->reinforcementTarget = goal->AddObjectPOI(homeRef, false);
    ASSERT_TRUE(goal->reinforcementTarget.IsValid());
    KVAIForceSelection selection;
    selection.Add(Role::kDefender, a.Self());
    goal->AddReinforcement(selection);
    const auto force = goal->GetReinforcements().front();
    // The first update is what makes the escort, which is why the test can fetch it from the
    // force's goal only after this call.
    goal->UpdateReinforcements();
    auto* escort = dynamic_cast<KVAIGoalOffense*>(force->GetGoal().Get());
    ASSERT_NE(escort, nullptr);

    escort->UpdateAtTarget();
    ASSERT_FALSE(escort->IsAtTarget());
    goal->UpdateReinforcements();
    ASSERT_EQ(goal->GetReinforcements().size(), 1u) << "18 away and not at the city: on the way";

    // Being inside the city is what puts the escort at its target. The squared distance asserted
    // below is still at least 100, so the distance rule alone would keep the force waiting, and
    // the delivery that follows can come only from the escort's arrival.
    home->AddContained(KVCmdObject::Ref(a.Self()));
    escort->UpdateAtTarget();
    ASSERT_TRUE(escort->IsAtTarget());
    ASSERT_GE(force->GetNearestDistanceSq(goal->reinforcementTarget->position, KVFactionTaskForce::kBoth), 100.0f);
    goal->UpdateReinforcements();
    EXPECT_TRUE(goal->GetReinforcements().empty());
    ASSERT_TRUE(goal->own.IsValid());
    EXPECT_EQ(a.GetTaskForce().Get(), goal->own.Get());
}

TEST_F(ReinforcementsTest, AnEscortIsReAimedAndAForceTakenByAnotherGoalIsLetGoOnlyWhenItLeadsBack) {
    ForceType& defenders = Kind(Role::kDefender);
    TickBrigade& a = Brigade(defenders, {10.0f, 30.0f});
    goal->reinforcementTarget = Target({40.0f, 30.0f});
    KVAIForceSelection selection;
    selection.Add(Role::kDefender, a.Self());
    goal->AddReinforcement(selection);
    const auto force = goal->GetReinforcements().front();

    // Far and ready, run by no escort: an escort serving this goal is made for it, which takes
    // the task force and marches it to the target's point; the entry waits.
    goal->UpdateReinforcements();
    EXPECT_EQ(goal->GetReinforcements().size(), 1u);
    auto* escort = dynamic_cast<KVAIGoalOffense*>(force->GetGoal().Get());
    ASSERT_NE(escort, nullptr);
    EXPECT_EQ(escort->parentGoal.Get(), goal);
    EXPECT_TRUE(escort->IsReinforcement());
    EXPECT_TRUE(escort->GetDontReinforce());
    EXPECT_EQ(escort->GetCommand(), KVEntityCommandType::kMove);
    EXPECT_EQ(escort->GetTarget()->position.x, 40.0f);

    // The target moves: the escort follows it, and no second escort is made.
    goal->reinforcementTarget->position = RV3Vector(45.0f, 30.0f);
    goal->UpdateReinforcements();
    EXPECT_EQ(force->GetGoal().Get(), escort);
    EXPECT_EQ(escort->GetTarget()->position.x, 45.0f);
    // An escort not flagged as one raises.
    escort->SetReinforcement(false);
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->UpdateReinforcements(); }),
              "Reinforcement's offense goal is not flagged as a reinforcement.");
    escort->SetReinforcement(true);

    // Taken by a goal that does not serve this one: the entry goes, the other goal keeps it.
    auto* stranger = new HoldingGoal(&faction, KVAIGoal::kGoalRaid);
    force->SetGoal(stranger->GetSelf());
    // The force's goal is now one made without a parent, so it does not lead back here as the
    // escort's parentGoal did. The entry is dropped but the force's goal is left alone; clearing
    // it would take the force from its new owner.
    goal->UpdateReinforcements();
    EXPECT_TRUE(goal->GetReinforcements().empty());
    EXPECT_EQ(force->GetGoal().Get(), stranger);

    // Emptied while this goal runs it: released.
    force->SetGoal(goal->GetSelf());
    goal->GetReinforcements().push_back(force);
    force->RemoveBrigade(a.GetID());
    goal->UpdateReinforcements();
    EXPECT_TRUE(goal->GetReinforcements().empty());
    EXPECT_FALSE(force->GetGoal().IsValid());
}

TEST_F(ReinforcementsTest, DeliveringABrigadeOfAnotherTaskForceRaises) {
    ForceType& defenders = Kind(Role::kDefender);
    TickBrigade& a = Brigade(defenders);
    auto force = faction.MakeTaskForceFromRefs(L"", {a.Self()}, 0.0f, 0.0f);
    force->SetGoal(goal->GetSelf());
    auto elsewhere = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    // Changes the brigade's side of the link but not the list of the first force, which still
    // names it. That disagreement is what the delivery refuses.
    a.SetTaskForce(elsewhere, Role::kDefender);
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->DeliverReinforcement(force); }),
              "Brigade taskforce doesn't match when delivering reinforcements.");
    auto* stranger = new HoldingGoal(&faction, KVAIGoal::kGoalRaid);
    auto theirs = faction.MakeTaskForceFromRefs(L"", {Brigade(defenders).Self()}, 0.0f, 0.0f);
    theirs->SetGoal(stranger->GetSelf());
    // A force run by another goal is not an error: the call returns without raising and leaves its
    // brigades where they are.
    goal->DeliverReinforcement(theirs);
    EXPECT_EQ(theirs->GetBrigades(0).size(), 1u) << "not this goal's: untouched";
}

TEST_F(ReinforcementsTest, LeadersJoinTheAgentTheyHelpMostOrStayWhereTheyLead) {
    ForceType& soldiers = Kind(Role::kDefender);
    ForceType& generals = Kind(Role::kDefender, Subclass::General);
    ForceType& wagons = Kind(Role::kFoodCarrier);
    TickBrigade& near = Brigade(soldiers, {10.0f, 30.0f});
    TickBrigade& far = Brigade(soldiers, {20.0f, 30.0f});
    // Stands 1 from the near agent and 9 from the far one, which decides between them once the
    // leader is free to choose.
    TickBrigade& leader = Brigade(generals, {11.0f, 30.0f});
    leader.SetSkillLevel(0, 2);
    std::list<BrigadeRef> agents{near.Self(), far.Self()};

    // On an agent already: stays.
    near.AddContained(KVCmdObject::Ref(leader.Self()));
    std::list<BrigadeRef> candidates{leader.Self()};
    // Both lists are changed by the call: a candidate that finds its place leaves the second list,
    // and one that no agent can take is moved to the end of the first.
    goal->MergeIntoAgents(agents, candidates);
    EXPECT_TRUE(candidates.empty());
    EXPECT_EQ(leader.GetContainer().Get(), &near);
    EXPECT_EQ(agents.size(), 2u);

    // On a brigade outside the agents: leaves it and joins the nearer agent (a better score).
    near.RemoveContained(leader.GetID());
    near.SetUnitCount(20);  // the count of contents recounted it
    TickBrigade& other = Brigade(soldiers, {30.0f, 30.0f});
    other.AddContained(KVCmdObject::Ref(leader.Self()));
    candidates = {leader.Self()};
    goal->MergeIntoAgents(agents, candidates);
    EXPECT_EQ(leader.GetContainer().Get(), &near);
    EXPECT_EQ(other.CountContainedUnits(true), 0u);

    // One no agent may take becomes an agent; with no agents the candidates are the agents.
    TickBrigade& carts = Brigade(wagons);
    candidates = {carts.Self()};
    goal->MergeIntoAgents(agents, candidates);
    EXPECT_EQ(agents.back().Get(), &carts);
    std::list<BrigadeRef> none;
    candidates = {far.Self(), carts.Self()};
    goal->MergeIntoAgents(none, candidates);
    EXPECT_EQ(none.size(), 2u);
    EXPECT_TRUE(candidates.empty());
}

namespace kvreinforcetest {

struct Plan : KVAIPlan {
    using KVAIPlan::KVAIPlan;
    void GetDebugLabels(KVDebugLabel*&, uint32_t&, uint32_t) override {}
    void DrawDebug(KVDebugLineVertex*&, uint32_t&, uint32_t) override {}
};
int32_t ScoreFive(KVAIPlan* plan) {
    plan->score = 5.0f;
    return 1;
}
int32_t ScoreNotANumber(KVAIPlan* plan) {
    // Not a number compares false with every number, itself included, so it cannot be a key in an
    // ordered container. Ranking has to replace it before the plan is filed.
    plan->score = std::numeric_limits<float>::quiet_NaN();
    return 1;
}
int32_t NotYet(KVAIPlan*) { return 0; }

}  // namespace kvreinforcetest

TEST_F(ReinforcementsTest, APlanScoredNotANumberRanksAsFailed) {
    auto* odd = new Plan(&ScoreNotANumber, goal->GetSelf(), "odd", 1);
    auto* good = new Plan(&ScoreFive, goal->GetSelf(), "good", 1);
    // The update runs the scoring functions and the ranking then files the plans that are done, so
    // the two must come in that order. The odd plan's function also returned 1; it fails because
    // of its score and not because it was unfinished.
    plans.AddPlan(odd, true);
    plans.AddPlan(good, true);
    plans.AddPlan(new Plan(&NotYet, goal->GetSelf(), "waiting", 1), true);
    plans.Update();
    EXPECT_TRUE(goal->RankPendingPlans()) << "one still pending";
    ASSERT_EQ(goal->GetScoredPlans().size(), 2u);
    EXPECT_EQ(goal->GetScoredPlans().begin()->second.Get(), good);
    EXPECT_EQ(std::next(goal->GetScoredPlans().begin())->second.Get(), odd);
    EXPECT_EQ(odd->GetState(), KVAIPlan::Failed);
    EXPECT_EQ(odd->score, KVAIPlan::kNoScore);
    EXPECT_EQ(goal->GetPendingPlans().size(), 1u);
}

TEST_F(ReinforcementsTest, DefendersSentFromHomeArriveAndAreSetInTheRowBesiegingACity) {
    ForceType& defenders = Kind(Role::kDefender);
    defenders.SetConstant(KVBrigadeType::kWalkSpeed, 5.0f);
    defenders.SetConstant(KVBrigadeType::kRunSpeed, 9.0f);
    std::vector<SiegeSoldier*> men;
    for (int i = 0; i < 2; ++i) {
        // Made by hand rather than through the session, since the session's helper builds plain
        // brigades without the preview formation. The loop therefore sets the owner, region, men
        // and morale itself.
        auto& man = *new SiegeSoldier(&session.app, &defenders, formationType.get());
        man.SetOwnFaction(1);
        man.Stand(home->GetPosition(), RV3Vector(0.0f, 1.0f));
        man.SetRadius(2.0f);
        man.region = home->GetPathRegion();
        man.SetUnitCount(20);
        man.SetMorale(1.0f);
        home->AddContained(KVCmdObject::Ref(man.Self()));
        men.push_back(&man);
    }

    // The besieged city, another faction's, with its siege line of 10.
    kvsynth::City& city = *session.cities[0];
    city.SetOwnFaction(2);
    city.SetPathRegion(session.RegionUnder(city.at));
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(city.at.x - 5.0f, city.at.y + 4.0f, city.at.x + 5.0f, city.at.y + 4.0f);
    TickBrigade& row = session.AddBrigade(kinds.front(), city.at, 1);
    // Turns the brigade into the holder of the siege line, which runs 10 wide at 4 beyond the
    // city's point. The camp lies 2 further out, on the same side.
    row.MakeSiegeDummy(city.at, session.RegionUnder(city.at), 1, line.get());
    city.AddContained(KVCmdObject::Ref(row.Self()));
    const RV3Vector camp(city.at.x, city.at.y + 6.0f);
    goal->reinforcementTarget = Target(camp);

    // The request takes both from the home.
    ASSERT_TRUE(goal->RequestReinforcements(0, Needs(Role::kDefender, 40.0f), 2, homeRef,
                                            KVAIGoal::kHomeOnly | KVAIGoal::kNoGarrison));
    ASSERT_EQ(goal->GetReinforcements().size(), 1u);
    EXPECT_EQ(goal->GetReinforcements().front()->GetBrigades(0).size(), 2u);

    // On the way: out of the home and still far off, they stay a reinforcement.
    const auto march = [&](const RV3Vector& to) {
        // A man is taken out of his container before he is placed, and the second march finds him
        // already out. The region is set along with the position because nothing here derives one
        // from the other.
        for (SiegeSoldier* man : men) {
            if (man->GetContainer().IsValid()) man->GetContainer()->RemoveContained(man->GetID());
            man->Stand(to, RV3Vector(0.0f, 1.0f));
            man->region = session.RegionUnder(to);
        }
    };
    const float apart = home->at.Distance(camp);
    ASSERT_GT(apart, 14.0f);
    // A point 14 from the camp on the straight line towards the home: with 28 between them it
    // would be half way. The assertion above keeps it short of the home, and 14 is beyond the
    // delivery reach of 10.
    march({camp.x + (home->at.x - camp.x) * 14.0f / apart, camp.y + (home->at.y - camp.y) * 14.0f / apart});
    ASSERT_GT(men[0]->GetPosition().Distance(camp), 10.0f);
    goal->UpdateReinforcements();
    ASSERT_EQ(goal->GetReinforcements().size(), 1u) << "far off";
    // From here the camp is the root of 10 away, about 3.2, so the next update hands the men over.
    march({camp.x - 3.0f, camp.y + 1.0f});
    goal->UpdateReinforcements();
    EXPECT_TRUE(goal->GetReinforcements().empty()) << "arrived";
    ASSERT_TRUE(goal->own.IsValid());
    for (SiegeSoldier* man : men) {
        EXPECT_EQ(man->GetTaskForce().Get(), goal->own.Get());
        EXPECT_EQ(man->GetTaskForceRole(), Role::kDefender);
    }

    // The goal's siege plan, scored by its function, chosen and carried out.
    KVCmdObject::Ref cityRef;
    city.GetTrackedSelf(cityRef);
    const KVAIGoal::POIRef besieged = goal->InsertPOI(
        new KVAIPointOfInterest(goal, cityRef, city.GetPosition(), city.GetPathRegion(), false), true);
    KVAIGoal::PlanRef made;
    g_siegeScorings = 0;
    ASSERT_EQ(goal->MakeSiegePlans(made, goal->own, besieged, "siege", KVAIGoal::kPlanNoApproach, &ScoreSiege, 6), 1);
    // Scoring, ranking and carrying out are separate steps. The update calls the scoring function
    // once, ranking moves the plan from the pending to the scored, and only then is there a plan
    // to implement.
    plans.Update();
    EXPECT_EQ(g_siegeScorings, 1);
    goal->RankPendingPlans();
    ASSERT_FALSE(goal->GetScoredPlans().empty());
    const KVAIGoal::PlanRef best = goal->GetScoredPlans().rbegin()->second;
    EXPECT_EQ(best.Get(), made.Get());
    EXPECT_EQ(best->score, 7.0f);
    ASSERT_EQ(goal->ImplementPlan(best), 1);

    // Both stand in the city's siege row, behind its line holder, and the row is faction 1's.
    EXPECT_EQ(row.GetGroupLinks().GetLink(2, 0), men[0]);
    EXPECT_EQ(men[0]->GetGroupLinks().GetLink(3, 0), men[1]);
    EXPECT_EQ(men[1]->GetGroupLeader(0), &row);
    EXPECT_EQ(city.GetSiegeFactionIndex(-1), 1);
    EXPECT_EQ(row.executed, (std::vector<std::string>{"siege"})) << "the row is given the siege";
    EXPECT_EQ(goal->GetImplementedPlans().size(), 1u);
}
