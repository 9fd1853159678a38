// The rout goal on the synthetic session: what it takes over, when its brigade is invulnerable,
// surrenders, takes up its flight again or goes home, when it plans again, when it finishes, its
// plans with the real path search, their scores and its saved form.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../GoalSessionFixture.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalRout.h"
#include "game/ai/KVAISession.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathRegion.h"
#include "game/ai/KVPOIRoute.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVDebugDraw.h"
#include "game/world/KVWorldPatch.h"
#include "game/session/KVFrameStep.h"
#include "game/world/KVTarget.h"
#include "game/world/KVTuning.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLTree.h"
#include "SavedText.h"

namespace kvroutgoaltest {

using namespace kvgoaltest;
using Rout = KVAIGoalRout;

// Soldiers that flee in a loose formation of their own, as the game's do.
struct FleeingKind : Kind {
    explicit FleeingKind(KVEntityFormationType* line) : Kind(line) {
        m_formations[static_cast<std::size_t>(FormationKind::Rout)] = line;
    }
};

class RoutGoalTest : public GoalSession {
protected:
    RoutGoalTest() {
        float* constants = session.game.GetAISession().constants.Constants(KVAIGoal::kGoalRout);
        // The regions grown offer nothing: each test hands the goal the points it means.
        constants[Rout::kSearchRange] = 1.0f;
        constants[Rout::kMoveRank] = 4.0f;
        constants[Rout::kCityRank] = 6.0f;
        constants[Rout::kFortRank] = 3.0f;
        constants[Rout::kHomeRank] = 8.0f;
        constants[Rout::kBaseRank] = 7.0f;
        constants[Rout::kMinBlockDist] = 3.0f;
        constants[Rout::kMaxBlockDist] = 7.0f;
        constants[Rout::kBlockPenalty] = -10.0f;
        constants[Rout::kInitialDirDot] = 0.5f;
        Day(10.0f);
    }
    // The brigades of the fleeing kind go before it.
    ~RoutGoalTest() override {
        faction.GetGoals().Clear();
        faction.GetTaskForces().Clear();
        plans.Clear();
        session.game.GetBrigades().Clear();
    }
    // A routing brigade of the goal's faction standing at the point, its centre there too.
    TickBrigade& Fleeing(const RV3Vector& at) {
        TickBrigade& b = Placed(fleeing, at, 1);
        b.SetCaptive(Captive::Routing);
        // Formed as the game forms a rout brigade, so that a plan carried out can fit it.
        formations.push_back(lineType->CreateFormation(b.GetUnitCount()));
        b.current = formations.back().get();
        return b;
    }
    TickBrigade& Placed(Kind& kind, const RV3Vector& at, int32_t owner) {
        TickBrigade& b = Brigade(kind, at, owner);
        b.SetPlacement(at);
        b.SetRadius(0.0f);
        return b;
    }
    static KVCmdObject::Ref RefOf(KVCmdObject& object) {
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) return KVCmdObject::Ref(brigade->Self());
        KVCmdObject::Ref ref;
        object.GetTrackedSelf(ref);
        return ref;
    }
    Rout& Goal(TickBrigade& b, KVCmdObject* home = nullptr, KVCmdObject* base = nullptr) {
        goal = new Rout(&faction, KVAIGoal::GoalRef(), b.Self(), 77u, home ? RefOf(*home) : KVCmdObject::Ref(),
                        base ? RefOf(*base) : KVCmdObject::Ref());
        return *goal;
    }
    // Updates with the plan manager's scoring and the path search in between, until the goal
    // reaches the state (or gives up after many frames).
    bool RunUntil(int32_t state, int frames = 400) {
        for (int i = 0; i < frames; ++i) {
            if (goal->GetState() == state) return true;
            goal->Update(0.0f);
            plans.Update();
            graph->Think(0.05f);
        }
        return goal->GetState() == state;
    }
    // The brigade stands there now, centre and all.
    static void Move(TickBrigade& b, const RV3Vector& to) {
        b.SetPlacement(to);
        b.Stand(to, RV3Vector(0.0f, 1.0f));
    }
    void Frame(float ms) { session.game.StepWorld(KVFrameStep::ClockOnly(ms)); }
    float MsPerDay() const { return KVTuning::Of(static_cast<const KVWorldContext*>(&session.game)).msecInDay; }
    KVAIPlan* Find(const std::vector<KVAIPlan*>& queued, const std::string& name) {
        for (KVAIPlan* plan : queued)
            if (plan->GetName() == name) return plan;
        return nullptr;
    }
    std::vector<std::string> Names(const std::vector<KVAIPlan*>& queued) {
        std::vector<std::string> out;
        for (KVAIPlan* plan : queued) out.push_back(plan->GetName());
        return out;
    }

    // The goal's faction's city (faction 1's, the second of the lattice) and a brigade beside it.
    kvsynth::City& OwnCity() { return *session.cities[1]; }
    FleeingKind fleeing{lineType.get()};
    std::deque<std::unique_ptr<KVEntityFormation>> formations;
    Rout* goal = nullptr;
};

TEST_F(RoutGoalTest, TakesItsBrigadeIntoATaskForceOfItsOwnAndMakesItInvulnerable) {
    TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f));
    Rout& g = Goal(b, &OwnCity());
    const KVAIGoal::TaskForceRef& force = g.GetRoutTaskForce();
    ASSERT_TRUE(force.IsValid());
    EXPECT_TRUE(force->ContainsBrigade(b.GetID()));
    EXPECT_EQ(force->GetGoal().Get(), &g);
    EXPECT_TRUE(b.IsInvulnerable());
    EXPECT_TRUE(g.GetBrigadePOI().IsValid());
    EXPECT_TRUE(g.GetHomePOI().IsValid());
    EXPECT_FALSE(g.GetForceBasePOI().IsValid());
    EXPECT_FALSE(g.GetRegions().empty());
    EXPECT_TRUE(g.GetPendingRegions().empty());
    EXPECT_EQ(g.GetParentBrigade(), 77u);
    EXPECT_FLOAT_EQ(g.GetInvulnerableDays(), 0.5f);
    EXPECT_EQ(g.GetState(), Rout::kRestart);
}

// A home that stands in no path region (a caravan guard's trade route) gets no point of interest
// and so no plan; the goal is made all the same, where making the point would raise.
TEST_F(RoutGoalTest, AHomeInNoRegionIsKeptWithoutAPoint) {
    TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f));
    ASSERT_FALSE(session.allRoutes.empty());
    Rout& g = Goal(b, session.allRoutes.front());
    EXPECT_TRUE(g.GetHome().IsValid());
    EXPECT_FALSE(g.GetHomePOI().IsValid());
    g.SetInitialRoutDir(RV3Vector(0.0f, 1.0f));
    g.SetState(Rout::kMakePlans);
    g.Update(0.0f);
    EXPECT_EQ(Names(Queued(g)), std::vector<std::string>{"retreat"});
}

// A brigade the goal cannot make a point of (it stands in no region) ends the goal at once; the
// brigade's rout, which makes the goal, does not raise.
TEST_F(RoutGoalTest, ABrigadeInNoRegionEndsTheGoalInsteadOfRaising) {
    TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f));
    b.region = nullptr;
    Rout& g = Goal(b);
    EXPECT_FALSE(g.GetBrigade().IsValid());
    EXPECT_FALSE(b.IsInvulnerable());
    g.Update(0.0f);
    EXPECT_TRUE(g.IsFinished());
}

TEST_F(RoutGoalTest, FinishesWhenItsBrigadeIsSafeRalliedOrOutOfItsTaskForce) {
    enum Case { kRallied, kSlave, kInsideCity, kLeftForce, kLost };
    for (Case c : {kRallied, kSlave, kInsideCity, kLeftForce, kLost}) {
        SCOPED_TRACE(static_cast<int>(c));
        TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f + static_cast<float>(c)));
        Rout& g = Goal(b);
        switch (c) {
        case kRallied: b.SetCaptive(Captive::Normal); break;
        case kSlave: b.SetCaptive(Captive::Slave); break;
        case kInsideCity: b.SetContainerRef(RefOf(OwnCity())); break;
        case kLeftForce: g.GetRoutTaskForce()->RemoveBrigade(b.GetID()); break;
        case kLost: g.OnBrigadeLost(&b); break;
        }
        g.Update(0.0f);
        EXPECT_EQ(g.GetState(), Rout::kFinished);
        EXPECT_TRUE(g.IsFinished());
    }
}

TEST_F(RoutGoalTest, ATaskForceRunByAnotherGoalRaises) {
    TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f));
    Rout& g = Goal(b);
    // The faction owns the other goal from its construction.
    auto* other = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalHoldGround);
    g.GetRoutTaskForce()->SetGoal(other->GetSelf());
    try {
        g.Update(0.0f);
        FAIL() << "no error";
    } catch (const RV3Exception& error) {
        EXPECT_NE(std::string(error.what()).find("Rout AI lost control of brigade. This shouldn't happen ..."),
                  std::string::npos);
    }
}

// The first flight is ordered (home, the only plan), and the invulnerability then runs down on
// the frames' game time; while it lasts melee does not make the brigade surrender.
TEST_F(RoutGoalTest, InvulnerableUntilTheFirstPlanAndHalfADayOfFrameTimeAfter) {
    TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f));
    Rout& g = Goal(b, &OwnCity());
    Frame(MsPerDay());  // a whole day before the first plan does not count
    ASSERT_TRUE(RunUntil(Rout::kRun));
    EXPECT_FALSE(g.IsFirstPlan());
    ASSERT_EQ(b.executed.size(), 1u);
    EXPECT_EQ(b.executed[0], "enter");
    EXPECT_FLOAT_EQ(g.GetInvulnerableDays(), 0.5f);
    EXPECT_TRUE(b.IsInvulnerable());

    b.SetMeleeTimer(0.0f);
    Frame(0.3f * MsPerDay());
    g.Update(0.0f);
    EXPECT_TRUE(b.IsInvulnerable());
    EXPECT_NE(g.GetState(), Rout::kSurrendered);
    EXPECT_NEAR(g.GetInvulnerableDays(), 0.2f, 1e-3f);

    Frame(0.25f * MsPerDay());
    g.SetState(Rout::kRun);
    g.Update(0.0f);
    EXPECT_FALSE(b.IsInvulnerable());
    EXPECT_FLOAT_EQ(g.GetInvulnerableDays(), 0.0f);
    EXPECT_EQ(g.GetState(), Rout::kSurrendered);
    EXPECT_EQ(b.executed.back(), "surrender");
}

TEST_F(RoutGoalTest, MeleeWithinATenthOfADayMakesAVulnerableBrigadeSurrender) {
    for (float timer : {0.09f, 0.1f}) {
        SCOPED_TRACE(timer);
        TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f + timer * 20.0f));
        Rout& g = Goal(b, &OwnCity());
        ASSERT_TRUE(RunUntil(Rout::kRun));
        Frame(0.6f * MsPerDay());
        g.Update(0.0f);
        ASSERT_FALSE(b.IsInvulnerable());
        b.SetMeleeTimer(timer);
        b.executed.clear();
        g.SetState(Rout::kRun);
        g.Update(0.0f);
        EXPECT_EQ(g.GetState() == Rout::kSurrendered, timer < 0.1f);
        EXPECT_EQ(b.executed, timer < 0.1f ? std::vector<std::string>{"surrender"} : std::vector<std::string>{});
    }
}

// A surrendered brigade takes up its flight at the daily check once the nearest fighting enemy
// is 8.0 away (4.0 for one that fought within 0.05 days), and its own melee half a day past.
TEST_F(RoutGoalTest, ASurrenderedBrigadeRoutsAgainOnceNoEnemyIsNear) {
    struct Row { float gap; float enemyMelee; float ownMelee; bool routs; };
    const Row rows[] = {{7.9f, 1.0f, 1.0f, false}, {8.0f, 1.0f, 1.0f, true}, {3.9f, 0.01f, 1.0f, false},
                        {4.0f, 0.01f, 1.0f, true}, {8.0f, 1.0f, 0.4f, false}};
    float y = 5.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gap);
        TickBrigade& b = Fleeing(RV3Vector(12.0f, y));
        TickBrigade& enemy = Placed(soldiers, RV3Vector(12.0f + row.gap, y), 2);
        enemy.SetMeleeTimer(row.enemyMelee);
        y += 6.0f;
        Rout& g = Goal(b);
        Point(enemy, g);
        b.SetCaptive(Captive::Surrendered);
        b.SetMeleeTimer(row.ownMelee);
        g.Update(0.0f);
        ASSERT_EQ(g.GetState(), Rout::kSurrendered);
        EXPECT_FALSE(g.IsFirstPlan());
        g.Update(0.0f);  // the check waits for a day since the goal was made
        EXPECT_EQ(b.GetCaptiveState(), Captive::Surrendered);
        Day(11.5f);
        g.Update(0.0f);
        EXPECT_EQ(b.GetCaptiveState(), row.routs ? Captive::Routing : Captive::Surrendered);
        EXPECT_EQ(g.GetState(), row.routs ? Rout::kRun : Rout::kSurrendered);
        Day(10.0f);
    }
}

// Without a home, a city, a fort or a direction no plan qualifies: a near enemy takes the
// brigade's surrender, else it is sent home, once.
TEST_F(RoutGoalTest, WithNoPlanItSurrendersToANearEnemyOrGoesHome) {
    struct Row { float gap; float enemyMelee; const char* order; };
    const Row rows[] = {{3.9f, 1.0f, "surrender"}, {4.0f, 1.0f, "returnhome"}, {1.9f, 0.01f, "surrender"},
                        {2.0f, 0.01f, "returnhome"}};
    float y = 5.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gap);
        TickBrigade& b = Fleeing(RV3Vector(12.0f, y));
        TickBrigade& enemy = Placed(soldiers, RV3Vector(12.0f + row.gap, y), 2);
        enemy.SetMeleeTimer(row.enemyMelee);
        y += 6.0f;
        Rout& g = Goal(b);
        Point(enemy, g);
        ASSERT_TRUE(RunUntil(Rout::kRun));
        ASSERT_EQ(b.executed.size(), 1u);
        EXPECT_EQ(b.executed[0], row.order);
        EXPECT_TRUE(g.IsFirstPlan());
    }
}

TEST_F(RoutGoalTest, MovingTenRebuildsTheRegionsFirst) {
    Day(0.1f);  // too soon after the start of the clock to plan again without a plan
    for (float moved : {9.9f, 10.0f}) {
        SCOPED_TRACE(moved);
        TickBrigade& b = Fleeing(RV3Vector(12.0f, 12.0f + moved));
        Rout& g = Goal(b);
        g.SetState(Rout::kRun);
        Move(b, RV3Vector(12.0f + moved, 12.0f + moved));
        g.Update(0.0f);
        EXPECT_EQ(g.GetState(), moved >= 10.0f ? Rout::kRegions : Rout::kRun);
        if (moved >= 10.0f) {
            EXPECT_FLOAT_EQ(g.GetRegionPos().x, 12.0f + moved);
            ASSERT_TRUE(RunUntil(Rout::kRun, 50));
            EXPECT_FALSE(g.GetRegions().empty());
        }
    }
}

// The first flight of a brigade with a direction away from the enemy: a retreat point about 20
// along it; coming within 5 of it restarts planning, at most every quarter of a day.
TEST_F(RoutGoalTest, ARetreatArrivedAtRestartsPlanningAtMostEveryQuarterDay) {
    TickBrigade& b = Fleeing(RV3Vector(6.0f, 6.0f));
    Rout& g = Goal(b);
    g.SetInitialRoutDir(RV3Vector(0.0f, 1.0f));
    ASSERT_TRUE(RunUntil(Rout::kRun));
    ASSERT_EQ(b.executed.size(), 1u);
    EXPECT_EQ(b.executed[0], "move");
    const RV3Vector target = b.executedTargets[0].GetPosition();
    EXPECT_NEAR(target.x, 6.76f, 0.05f);
    EXPECT_NEAR(target.y, 26.02f, 0.05f);

    // More than 10 on and still 5.1 short: the regions first, then nothing.
    Move(b, RV3Vector(target.x, target.y - 5.1f));
    g.Update(0.0f);
    EXPECT_EQ(g.GetState(), Rout::kRegions);
    ASSERT_TRUE(RunUntil(Rout::kRun, 50));
    Day(10.1f);
    g.Update(0.0f);
    EXPECT_NE(g.GetState(), Rout::kRestart);
    ASSERT_TRUE(RunUntil(Rout::kRun));  // the running plan scored again
    Move(b, RV3Vector(target.x, target.y - 4.9f));
    Day(10.15f);
    g.Update(0.0f);
    EXPECT_EQ(g.GetState(), Rout::kRestart);
    g.SetState(Rout::kRun);
    Day(10.3f);
    g.Update(0.0f);
    EXPECT_NE(g.GetState(), Rout::kRestart) << "0.15 days since the last restart";
}

// The direction away from the enemy: from each own unit, away from every enemy unit in the 3 by
// 3 cells around it; own units and enemies farther off do not count.
TEST_F(RoutGoalTest, TheInitialDirectionPointsAwayFromTheEnemyUnitsAroundTheBrigadesUnits) {
    KVWorldPatch* patch = session.game.GetWorldPatch(0, 0);
    const float cell = kvsynth::kPatchSide / static_cast<float>(KVWorldPatch::kUnitCellsPerSide);
    const auto at = [&](uint32_t column, uint32_t row) {
        return RV3Vector((static_cast<float>(column) + 0.5f) * cell, (static_cast<float>(row) + 0.5f) * cell);
    };
    TickBrigade& b = Fleeing(at(5, 5));
    TickBrigade& friends = Placed(soldiers, at(2, 2), 1);
    TickBrigade& enemy = Placed(soldiers, at(12, 12), 2);
    // The units leave their cells before the game lets them go.
    struct Celled {
        KVWorldPatch* patch;
        std::vector<std::pair<uint32_t, KVEntityUnit*>> placed;
        ~Celled() {
            for (const auto& [index, unit] : placed) patch->RemoveUnitFromCell(index, unit);
        }
    } cells{patch, {}};
    const auto unit = [&](TickBrigade& owner, uint32_t column, uint32_t row) {
        auto made = std::make_unique<KVEntityUnit>(&session.app, nullptr);
        made->position = at(column, row);
        made->brigade = owner.Self();
        // A brigade whose units are in the world would file the unit in its cell itself.
        owner.SetFlag(KVBrigade::kFlagUnitsCached, false);
        KVEntityUnit& placed = owner.AddCachedUnit(std::move(made));
        const uint32_t index = row * KVWorldPatch::kUnitCellsPerSide + column;
        patch->AddUnitToCell(index, &placed);
        cells.placed.emplace_back(index, &placed);
    };
    unit(b, 5, 5);
    unit(b, 9, 5);
    unit(enemy, 6, 5);     // east of the first: away is west
    unit(enemy, 9, 6);     // north of the second: away is south
    unit(enemy, 5, 13);    // eight cells off: not around either
    unit(friends, 4, 5);   // own side: not counted
    Rout& g = Goal(b);
    g.SetState(Rout::kInitialDirection);
    g.Update(0.0f);
    EXPECT_EQ(g.GetState(), Rout::kMakePlans);
    EXPECT_NEAR(g.GetInitialRoutDir().x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(g.GetInitialRoutDir().y, -std::sqrt(0.5f), 1e-4f);

    // Units that are not in the world (not cached) give no direction.
    b.SetFlag(KVBrigade::kFlagUnitsCached, false);
    g.SetState(Rout::kInitialDirection);
    g.Update(0.0f);
    EXPECT_FLOAT_EQ(g.GetInitialRoutDir().x, 0.0f);
    EXPECT_FLOAT_EQ(g.GetInitialRoutDir().y, 0.0f);
}

TEST_F(RoutGoalTest, PlansHomeForceBaseSafehousesAndTheFirstRetreat) {
    TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f));
    Rout& same = Goal(b, &OwnCity(), &OwnCity());
    same.SetInitialRoutDir(RV3Vector(-1.0f, 0.0f));
    same.Update(0.0f);
    ASSERT_EQ(same.GetState(), Rout::kMakePlans);
    same.Update(0.0f);
    // A force base that is the home makes no plan of its own.
    EXPECT_EQ(Names(Queued(same)), (std::vector<std::string>{"home", "retreat"}));

    // Another own city found around the brigade is a safehouse; no retreat once the first plan is
    // carried out.
    TickBrigade& c = Fleeing(RV3Vector(20.0f, 30.0f));
    kvsynth::Fort& base = *session.forts[2];  // faction 1's, between its city and faction 0's
    Rout& g = Goal(c, nullptr, &base);
    Point(*session.cities[3], g);  // faction 0's: no safehouse
    g.SetInitialRoutDir(RV3Vector(-1.0f, 0.0f));
    g.SetState(Rout::kMakePlans);
    g.Update(0.0f);
    EXPECT_EQ(Names(Queued(g)), (std::vector<std::string>{"forcebase", "retreat"}));
}

TEST_F(RoutGoalTest, EnemiesCloserThanTwoAreLeftOutOfTheFirstPlanOnly) {
    TickBrigade& b = Fleeing(RV3Vector(12.0f, 12.0f));
    TickBrigade& near = Placed(soldiers, RV3Vector(13.9f, 12.0f), 2);
    TickBrigade& far = Placed(soldiers, RV3Vector(16.0f, 12.0f), 2);
    Rout& g = Goal(b);
    const POIRef nearPoint = Point(near, g), farPoint = Point(far, g);
    g.RebuildEnemies(true);
    ASSERT_EQ(g.GetEnemies().size(), 1u);
    EXPECT_EQ(g.GetEnemies().front().Get(), farPoint.Get());
    g.RebuildEnemies(false);
    EXPECT_EQ(g.GetEnemies().size(), 2u);
    (void)nearPoint;
}

// The retreat walk on the synthetic land: across the regions straight along the direction, no
// retreat into the sea for a land brigade, and a walk that meets the map's edge pulled back 0.5
// from it.
TEST_F(RoutGoalTest, TheRetreatWalkFollowsTheDirectionAndStopsAtTheEdgeOrTheSea) {
    struct Row { RV3Vector from; RV3Vector dir; bool found; float x; float y; };
    const float edge = 0.0f;
    const Row rows[] = {
        // Region by region north: about 20 walked, crossing each edge 0.1 beyond it.
        {RV3Vector(6.0f, 20.0f), RV3Vector(0.0f, 1.0f), true, 6.76f, 40.42f},
        // Facing the map's western edge: no edge leads on, the walk stays where it is.
        {RV3Vector(1.0f, 20.0f), RV3Vector(-1.0f, 0.0f), true, edge + 1.0f, 20.0f},
        // Towards the sea: the walk ends on the shore, never in the water.
        {RV3Vector(30.0f, 20.0f), RV3Vector(1.0f, 0.0f), true, 31.78f, 19.16f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.from.x);
        TickBrigade& b = Fleeing(row.from);
        Rout& g = Goal(b);
        g.SetInitialRoutDir(row.dir);
        RV3Vector p;
        KVPathRegion* region = nullptr;
        ASSERT_EQ(g.FindRetreatPoint(p, region), row.found);
        if (!row.found) continue;
        EXPECT_NEAR(p.x, row.x, 0.05f);
        EXPECT_NEAR(p.y, row.y, 0.05f);
        ASSERT_NE(region, nullptr);
        EXPECT_TRUE(region->Contains(p));
    }
}

// A corridor of open regions between blocked ones: the walk goes on through the one edge that is
// not the way back, straight across it, and where the corridor ends it stops 0.5 short of the
// edge ahead.
TEST_F(RoutGoalTest, TheRetreatWalkFollowsACorridorToItsDeadEnd) {
    const float side = session.RegionSide();
    for (uint32_t row = 4; row <= 10; ++row)
        for (uint32_t column : {1u, 3u}) session.RegionAt(column, row)->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    session.RegionAt(2, 9)->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    // The brigade stands in column 2, row 5, and would flee north-east.
    TickBrigade& b = Fleeing(RV3Vector(2.5f * side, 5.5f * side));
    Rout& g = Goal(b);
    g.SetInitialRoutDir(RV3Vector(0.6f, 0.8f));
    RV3Vector p;
    KVPathRegion* region = nullptr;
    ASSERT_TRUE(g.FindRetreatPoint(p, region));
    EXPECT_EQ(region, session.RegionAt(2, 8));
    EXPECT_NEAR(p.y, 9.0f * side - 0.5f, 0.01f);
    EXPECT_GT(p.x, 2.0f * side);
    EXPECT_LT(p.x, 3.0f * side);
}

// Where the walk ends it must stand on ground the brigade can take. A region cut in by a bay: the
// walk north (as in the first row above, to (6.76, 40.42)) crosses into it where the bay comes in,
// so its last point lies outside that region, in the bay's own. A bay of water makes no retreat
// for a land brigade; a bay of land is where the walk ends.
TEST_F(RoutGoalTest, NoRetreatWhenTheWalkEndsInWaterForALandBrigade) {
    const float side = session.RegionSide();
    KVPathRegion* cut = session.RegionAt(2, 14);
    const float x0 = 2.0f * side, z0 = 14.0f * side;
    ASSERT_LT(x0, 6.5f);
    ASSERT_GT(x0 + side, 7.0f);
    cut->SetOutline({RV3Vector(x0, z0), RV3Vector(6.5f, z0), RV3Vector(6.5f, z0 + 0.5f), RV3Vector(7.0f, z0 + 0.5f),
                     RV3Vector(7.0f, z0), RV3Vector(x0 + side, z0), RV3Vector(x0 + side, z0 + side),
                     RV3Vector(x0, z0 + side)});
    auto made = std::make_unique<KVPathRegion>(nullptr, 9001);
    made->SetOutline({RV3Vector(6.5f, z0), RV3Vector(7.0f, z0), RV3Vector(7.0f, z0 + 0.5f), RV3Vector(6.5f, z0 + 0.5f)});
    made->SetCentre(RV3Vector(6.75f, z0 + 0.25f));
    made->SetRadius(0.36f);
    KVPathRegion& bay = session.game.GetRegionIndex().AddPathRegion(std::move(made));
    const float patchSide = side * 4.0f;
    session.game.GetWorldPatch(static_cast<uint32_t>(6.75f / patchSide), static_cast<uint32_t>((z0 + 0.25f) / patchSide))
        ->pathRegions.push_back(&bay);

    struct Row { const char* what; uint32_t flags; bool found; };
    const Row rows[] = {
        {"a bay of water", KVPathRegion::kWater, false},
        {"a bay of land", KVPathRegion::kLand, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bay.SetFlags(row.flags);
        TickBrigade& b = Fleeing(RV3Vector(6.0f, 20.0f));
        Rout& g = Goal(b);
        g.SetInitialRoutDir(RV3Vector(0.0f, 1.0f));
        RV3Vector p;
        KVPathRegion* region = nullptr;
        ASSERT_EQ(row.found, g.FindRetreatPoint(p, region));
        if (!row.found) continue;
        EXPECT_EQ(&bay, region);
        EXPECT_NEAR(6.76f, p.x, 0.05f);
        EXPECT_NEAR(40.42f, p.y, 0.05f);
    }
}

// The AI debugger's line of a rout: from the brigade two along the way it first fled, a tenth
// above the ground, in magenta; each vertex as (second, height, first). Without room, or once the
// goal has lost its brigade, nothing is drawn.
TEST_F(RoutGoalTest, TheDebugLineRunsTwoAlongTheFirstWayOfFlight) {
    TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f));
    Rout& g = Goal(b);
    g.SetInitialRoutDir(RV3Vector(0.6f, 0.8f));
    const float ground = session.game.GetTerrainHeight(20.0f, 12.0f);
    KVDebugLineVertex buffer[4] = {};
    KVDebugLabel* labels = nullptr;
    uint32_t labelCount = 0, segments = 5;

    KVDebugLineVertex* cursor = buffer;
    g.DrawDebug(labels, labelCount, cursor, segments, KVDebugRoom{0, 0});
    EXPECT_EQ(buffer, cursor) << "no room, no line";
    EXPECT_EQ(5u, segments);

    g.DrawDebug(labels, labelCount, cursor, segments, KVDebugRoom{0, 2});
    ASSERT_EQ(buffer + 2, cursor);
    EXPECT_EQ(6u, segments);
    EXPECT_EQ(0u, labelCount);
    const float expected[2][3] = {{12.0f, ground + 0.1f, 20.0f}, {13.6f, ground + 0.1f, 21.2f}};
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(v);
        EXPECT_FLOAT_EQ(expected[v][0], buffer[v].x);
        EXPECT_FLOAT_EQ(expected[v][1], buffer[v].y);
        EXPECT_FLOAT_EQ(expected[v][2], buffer[v].z);
        EXPECT_EQ(0xFF00FFu, buffer[v].colour);
    }

    g.OnBrigadeLost(&b);
    g.DrawDebug(labels, labelCount, cursor, segments, KVDebugRoom{0, 2});
    EXPECT_EQ(buffer + 2, cursor) << "a goal without its brigade draws nothing";
    EXPECT_EQ(6u, segments);
}

// The score of one-step plans of a goal: a place counts by its distance, an own city by its rank
// and its nearness, a target the goal turned away from fails.
TEST_F(RoutGoalTest, ScoresPlacesAndCitiesByRankAndDistance) {
    TickBrigade& b = Fleeing(RV3Vector(6.0f, 3.0f));
    Rout& g = Goal(b);
    const float moveRank = 4.0f;
    struct Row { float dy; float term; };
    for (const Row& row : {Row{5.0f, 0.0f}, Row{15.0f, 0.5f * moveRank}, Row{40.0f, moveRank}, Row{1.0f, -0.2f * moveRank}}) {
        SCOPED_TRACE(row.dy);
        const RV3Vector to(6.0f, 3.0f + row.dy);
        const POIRef target = g.AddPositionPOI(to, session.RegionUnder(to), false);
        auto* plan = new KVAIPlan(&Rout::ScorePlan, g.GetSelf(), "retreat", 0);
        plans.AddPlan(plan, false);
        plan->AddSubPlan(new KVAISubPlan(g.GetBrigadePOI(), target,
                                         KVEntityCommand::Create(session.registry, "move", KVTarget(to)), false, 12.0f));
        ASSERT_EQ(Score(&Rout::ScorePlan, plan), 1);
        EXPECT_NEAR(plan->score, row.term, 1e-3f);
        Rout::GetRoutData(target, true)->used = true;
        EXPECT_EQ(Score(&Rout::ScorePlan, plan), 2);
    }
    kvsynth::City& city = OwnCity();
    for (float gap : {30.0f, 10.0f}) {
        SCOPED_TRACE(gap);
        TickBrigade& c = Fleeing(RV3Vector(city.at.x, city.at.y + gap));
        Rout& h = Goal(c);
        const POIRef target = Point(city, h);
        auto* plan = new KVAIPlan(&Rout::ScorePlan, h.GetSelf(), "safehouse", 0);
        plans.AddPlan(plan, false);
        plan->AddSubPlan(new KVAISubPlan(h.GetBrigadePOI(), target,
                                         KVEntityCommand::Create(session.registry, "enter", KVTarget(RefOf(city))), false,
                                         12.0f));
        ASSERT_EQ(Score(&Rout::ScorePlan, plan), 1);
        EXPECT_NEAR(plan->score, 6.0f + (gap < 20.0f ? 5.0f : 0.0f), 1e-3f);
    }
}

// The first plan's route must set out away from the enemy: a start heading at a dot of 0.3 with
// the direction fails against "constinitialdirdot" 0.5 and passes against 0.3.
TEST_F(RoutGoalTest, TheFirstPlansRouteMustStartAlongTheDirection) {
    for (float least : {0.5f, 0.3f}) {
        SCOPED_TRACE(least);
        session.game.GetAISession().constants.Constants(KVAIGoal::kGoalRout)[Rout::kInitialDirDot] = least;
        TickBrigade& b = Fleeing(RV3Vector(6.3f, 3.0f + 10.0f * least));
        Rout& g = Goal(b);
        const RV3Vector from = b.GetPosition();
        const RV3Vector to(from.x, from.y + 15.0f);
        const POIRef target = g.AddPositionPOI(to, session.RegionUnder(to), false);
        auto* plan = new KVAIPlan(&Rout::ScorePlan, g.GetSelf(), "retreat", 0);
        plans.AddPlan(plan, false);
        plan->AddSubPlan(new KVAISubPlan(g.GetBrigadePOI(), target,
                                         KVEntityCommand::Create(session.registry, "move", KVTarget(to)), false, 12.0f));
        // Without a direction the route is found and scored; then the direction is turned off the
        // route's start heading to a dot of 0.3 (a hair more, for the float's sake).
        ASSERT_EQ(Score(&Rout::ScorePlan, plan), 1);
        const RV3Vector heading = g.GetBrigadePOI()->FindRoute(target, false)->startDirection;
        const float along = 0.3001f, across = std::sqrt(1.0f - along * along);
        g.SetInitialRoutDir(RV3Vector(along * heading.x - across * heading.y, along * heading.y + across * heading.x));
        EXPECT_EQ(Score(&Rout::ScorePlan, plan), least > 0.4f ? 2 : 1);
    }
    session.game.GetAISession().constants.Constants(KVAIGoal::kGoalRout)[Rout::kInitialDirDot] = 0.5f;
}

// An enemy near the route: nearer than the least block distance fails the plan, farther adds the
// block term (unclamped beyond the greatest distance).
TEST_F(RoutGoalTest, EnemiesAlongTheRouteCostByHowSoonTheyBlockIt) {
    // The route runs north from y = 3; an enemy of radius 0 stands beside it, 1 to the east, so
    // that the contact (within 3 + 0 + 1) begins about 4 before the enemy along the path.
    struct Row { float enemyY; int answer; float term; };
    const float moveRank = 4.0f;
    const float placeTerm = std::min((25.0f - 5.0f) / 20.0f, 1.0f) * moveRank;
    for (const Row& row : {Row{9.0f, 2, 0.0f}, Row{12.0f, 1, -5.0f}, Row{16.0f, 1, -15.0f}}) {
        SCOPED_TRACE(row.enemyY);
        const float x = 6.0f + row.enemyY / 4.0f;
        TickBrigade& b = Fleeing(RV3Vector(x, 3.0f));
        TickBrigade& enemy = Placed(soldiers, RV3Vector(x + 1.0f, row.enemyY), 2);
        Rout& g = Goal(b);
        Point(enemy, g);
        g.RebuildEnemies(false);
        const RV3Vector to(x, 28.0f);
        const POIRef target = g.AddPositionPOI(to, session.RegionUnder(to), false);
        auto* plan = new KVAIPlan(&Rout::ScorePlan, g.GetSelf(), "retreat", 0);
        plans.AddPlan(plan, false);
        plan->AddSubPlan(new KVAISubPlan(g.GetBrigadePOI(), target,
                                         KVEntityCommand::Create(session.registry, "move", KVTarget(to)), false, 12.0f));
        ASSERT_EQ(Score(&Rout::ScorePlan, plan), row.answer);
        if (row.answer == 1) EXPECT_NEAR(plan->score, placeTerm + row.term, 1.0f);
    }
}

TEST_F(RoutGoalTest, SavesItsFieldsAndALoadedGoalWithoutABrigadeFinishes) {
    TickBrigade& b = Fleeing(RV3Vector(20.0f, 12.0f));
    Rout& g = Goal(b, &OwnCity());
    g.SetInitialRoutDir(RV3Vector(0.6f, 0.8f));
    RV3XMLTree element(L"aigoal");
    g.SaveFields(element);
    const uint32_t forceId = g.GetRoutTaskForce()->GetId();
    // The saved goal's task force passes to the loaded one.
    g.GetRoutTaskForce()->SetGoal(KVAIGoal::GoalRef());

    auto* loaded = new Rout(&faction, KVAIGoal::GoalRef());
    loaded->LoadFields(element);
    EXPECT_EQ(loaded->GetRoutTaskForce()->GetId(), forceId);
    EXPECT_EQ(loaded->GetBrigade().Get(), &b);
    EXPECT_TRUE(loaded->IsFirstPlan());
    EXPECT_FLOAT_EQ(loaded->GetInvulnerableDays(), 0.5f);
    EXPECT_FLOAT_EQ(loaded->GetInitialRoutDir().x, 0.6f);
    EXPECT_EQ(loaded->GetParentBrigade(), 77u);
    EXPECT_EQ(loaded->GetHome().Get(), &OwnCity());
    {
        // Read back, the goal writes the same element again.
        RV3XMLTree again(L"aigoal");
        loaded->SaveFields(again);
        EXPECT_EQ(savedtext::Text(again), savedtext::Text(element));
    }
    EXPECT_TRUE(loaded->GetHomePOI().IsValid());
    EXPECT_FALSE(loaded->GetForceBaseObject().IsValid());
    EXPECT_EQ(loaded->GetRoutTaskForce()->GetGoal().Get(), loaded);

    // A task force without land brigades.
    KVAIGoal::TaskForceRef empty = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    RV3XMLTree other(L"aigoal");
    uint32_t id = empty->GetId();
    MakeBoundSerializer(&id).WriteElementNotify(L"taskforceid", other);
    auto* bare = new Rout(&faction, KVAIGoal::GoalRef());
    bare->LoadFields(other);
    EXPECT_FALSE(bare->GetBrigade().IsValid());
    bare->Update(0.0f);
    EXPECT_EQ(bare->GetState(), Rout::kFinished);
}

}  // namespace kvroutgoaltest
