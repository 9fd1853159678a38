// The sheep goal on the synthetic land: its season, the cap on live flocks, the scan over the
// spawn points and what makes a point eligible, "spawnsheep", the prop ring, a failed spawn and
// the saved form.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../SpawnGoalWorld.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalManageSheep.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/session/KVGame.h"
#include "game/world/KVEntityTerrainProp.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvsheepgoaltest {

using Point = KVAIGoalManageSheep::SpawnPoint;

// Lets a test write a saved goal as plain text and pass it to LoadFields, the same way in that a
// real save takes.
RV3XMLTree Parse(const std::string& text) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(text);
    return tree;
}

// One saved spawn point. It names no region, so the goal has to find the region from the position;
// the last test gives a region id instead to reach the error for an unknown one.
std::string PointXml(const std::string& tag, float x, float z, float lastSpawnDay) {
    return "<spawnpoint><pos>" + std::to_string(x) + " " + std::to_string(z) + "</pos><scripttag>" + tag +
           "</scripttag><lastspawnday>" + std::to_string(lastSpawnDay) + "</lastspawnday></spawnpoint>";
}

// Returns the message of the RV3Exception the call throws, or an empty string when it throws
// nothing, so comparing with a message also proves that the call failed.
template <class F>
std::string Raised(F&& call) {
    try {
        call();
    } catch (const RV3Exception& error) {
        return error.NarrowMessage();
    }
    return {};
}

class SheepGoalTest : public testing::Test {
protected:
    // The defaults are a cap of 3 flocks, a prop ring of radius 10 and a prop spacing of 5. The
    // worked numbers in the tests below rest on these.
    SheepGoalTest() { SetConstants(3.0f, 10.0f, 5.0f); }

    // Writes into the AI's shared table for this type of goal, not into one goal. The props of a
    // point are placed while a goal is read, so a test that changes the radius or the spacing has
    // to do so before it calls Goal.
    void SetConstants(float maxBrigades, float radius, float spacing) {
        float* table = world.AI().constants.Constants(KVAIGoal::kGoalManageSheep);
        table[KVAIGoalManageSheep::kMaxSheepBrigades] = maxBrigades;
        table[KVAIGoalManageSheep::kPropRadius] = radius;
        table[KVAIGoalManageSheep::kMinPropSpacing] = spacing;
    }
    // Builds the goal the way a loaded game does, through LoadFields. The goal belongs to the
    // migrants' faction, and clearing that faction's goals is how a test drops it; the returned
    // reference is dead afterwards.
    KVAIGoalManageSheep& Goal(const std::string& fields) {
        auto* goal = new KVAIGoalManageSheep(&world.migrants());
        goal->LoadFields(Parse("<aigoal>" + fields + "</aigoal>"));
        return *goal;
    }
    // The day is set before the update, because both the season and the time since a point's last
    // flock are judged from it.
    void UpdateAt(KVAIGoalManageSheep& goal, float day) {
        world.SetDay(day);
        goal.Update(0.1f);
    }
    // The goal's list can hold references to flocks that are already gone, so its size is not the
    // number alive. IsValid is tested first because a dead reference must not be followed.
    static std::size_t LiveSheep(const KVAIGoalManageSheep& goal) {
        std::size_t live = 0;
        for (const auto& sheep : goal.GetSheep()) live += sheep.IsValid() && !sheep->IsPendingRemoval() ? 1 : 0;
        return live;
    }
    // The point nearest to where the flock stands.
    static const Point* PointOf(KVAIGoalManageSheep& goal, const KVBrigade& flock) {
        // A flock is placed near its point and not exactly on it, so its origin is told by the
        // nearest point. The result is null only for a goal without points, and it points into the
        // goal's own list.
        const Point* best = nullptr;
        for (const Point& point : goal.GetSpawnPoints())
            if (!best || point.pos.DistanceSquared(flock.GetPosition()) < best->pos.DistanceSquared(flock.GetPosition()))
                best = &point;
        return best;
    }

    kvspawntest::SpawnGoalWorld world;
};

TEST_F(SheepGoalTest, TheGoalWorksFromDayZeroToNinetyOfTheYear) {
    struct Case {
        float day;
        bool  spawns;
    };
    // Day 90 is still in season and 95 is not. Day 359 is too late in its year, while 365 already
    // falls in the next year's season and spawns again.
    for (const Case& c : {Case{95.0f, false}, Case{90.0f, true}, Case{365.0f, true}, Case{359.0f, false}}) {
        // A last flock on day -200 leaves the point overdue in every case, by 290 days on day 90,
        // for example. The season is then the only thing that can prevent a flock.
        KVAIGoalManageSheep& goal = Goal(PointXml("pen", 1.0f, 1.0f, -200.0f));
        UpdateAt(goal, c.day);
        EXPECT_EQ(LiveSheep(goal), c.spawns ? 1u : 0u) << "day " << c.day;
        world.migrants().GetGoals().Clear();
    }
}

TEST_F(SheepGoalTest, ASpawnedFlockIsLadenAndPlacedAtItsPoint) {
    KVAIGoalManageSheep& goal = Goal(PointXml("pen", 1.0f, 13.0f, -200.0f));
    UpdateAt(goal, 10.0f);
    ASSERT_EQ(goal.GetSheep().size(), 1u);
    KVBrigade& flock = *goal.GetSheep().front();
    EXPECT_EQ(flock.GetUnitCount(), 6u) << "the type's full count: 4 and one reinforcement of 2";
    EXPECT_FLOAT_EQ(flock.GetCargo(KVCmdObject::kCargoSupplies), 60.0f);
    // The comparison is between squares, so 25 means that the flock stands less than 5 from its
    // point.
    EXPECT_LT(flock.GetPosition().DistanceSquared(RV3Vector(1.0f, 13.0f)), 25.0f);
    EXPECT_FLOAT_EQ(goal.GetSpawnPoints().front().lastSpawnDay, 10.0f);
    EXPECT_TRUE(world.migrants().GetBrigades().empty()) << "sheep belong to no faction's lists";
}

// At the cap a dead flock still counts until the round-robin check, one entry an update, drops it.
TEST_F(SheepGoalTest, NoFlockSpawnsWhileTheListHoldsTheMostEvenWithADeadOne) {
    KVAIGoalManageSheep& goal = Goal(PointXml("pen", 1.0f, 1.0f, -200.0f) + PointXml("far", 6.0f, 22.0f, -200.0f));
    // SpawnSheepAt ignores the cap and the time since the last flock, so three calls fill the list
    // at one point without any update.
    for (int i = 0; i < 3; ++i) goal.SpawnSheepAt(L"pen");
    ASSERT_EQ(goal.GetSheep().size(), 3u);
    // The last entry is the one that dies, so that the check reaches it last: the first update
    // looks at entry 0, the second at entry 1 and the third at entry 2.
    world.session.game.EraseBrigade(goal.GetSheep().back()->GetSelfRef());
    UpdateAt(goal, 10.0f);
    UpdateAt(goal, 10.0f);
    EXPECT_EQ(goal.GetSheep().size(), 3u) << "the first two checked are alive";
    // Dropping the dead entry leaves two, one below the cap, and the same update can spawn again.
    // Two living flocks still stand at pen, so the new one goes to far. The size is 3 as before,
    // and only the tag shows that the entry is new.
    UpdateAt(goal, 10.0f);
    EXPECT_EQ(goal.GetSheep().size(), 3u) << "the dead one dropped, a new flock at the free point";
    EXPECT_EQ(PointOf(goal, *goal.GetSheep().back())->scriptTag, L"far");
}

TEST_F(SheepGoalTest, AScanCoversTenPointsAnUpdateAndSpawnsAtTheOneDueLongest) {
    std::string points;
    // The points form a grid of five columns and five rows. Number 17 is in column 2, row 3, at x
    // 3.9 and z 14.5. On day 10 the others have waited 210 days and this one 510, so all are due
    // and only the longest wait can single it out.
    for (int i = 0; i < 25; ++i)
        points += PointXml("p" + std::to_string(i), 0.5f + 1.7f * static_cast<float>(i % 5),
                           1.0f + 4.5f * static_cast<float>(i / 5), i == 17 ? -500.0f : -200.0f);
    KVAIGoalManageSheep& goal = Goal(points);
    // Ten points are covered by each of the first two updates, and nothing spawns although due
    // points have been seen: the choice waits for the end of the scan. The third update covers the
    // last five, returns the index to 0 and spawns.
    for (uint32_t expected : {10u, 20u}) {
        UpdateAt(goal, 10.0f);
        EXPECT_EQ(goal.GetScanIndex(), expected);
        EXPECT_TRUE(goal.GetSheep().empty());
    }
    UpdateAt(goal, 10.0f);
    EXPECT_EQ(goal.GetScanIndex(), 0u);
    ASSERT_EQ(goal.GetSheep().size(), 1u);
    EXPECT_EQ(PointOf(goal, *goal.GetSheep().front())->scriptTag, L"p17");
}

// Eligible: more than 150 days since the point's last flock, and no flock of the goal within 5
// (one in a container does not count).
TEST_F(SheepGoalTest, APointIsEligibleAfterMoreThan150DaysAndWhenNoFlockStandsNearIt) {
    struct Case {
        const char* name;
        float       lastSpawnDay;
        float       flockDistance;  // a flock of the goal this far east of the point; 0 none
        bool        inContainer;
        bool        spawns;
    };
    // Worked for day 450: a last flock on day 300 gives exactly 150 days, which is not more than
    // 150, and 299.9 gives 150.1, which is. The distance has the opposite edge: 4.9 blocks the
    // point and 5.0 no longer does.
    const Case cases[] = {
        {"150.0 days", 300.0f, 0.0f, false, false},
        {"150.1 days", 299.9f, 0.0f, false, true},
        {"a flock 4.9 away", 0.0f, 4.9f, false, false},
        {"a flock 5.0 away", 0.0f, 5.0f, false, true},
        {"a flock inside a city", 0.0f, 1.0f, true, true},
    };
    for (const Case& c : cases) {
        // The second point, fold, had its flock on day 440, ten days before the update, so it is
        // never due. It serves only as a place to make the flock that is then moved next to pen.
        KVAIGoalManageSheep& goal = Goal(PointXml("pen", 1.0f, 13.0f, c.lastSpawnDay) + PointXml("fold", 1.0f, 22.0f, 440.0f));
        if (c.flockDistance > 0.0f) {
            goal.SpawnSheepAt(L"fold");
            KVBrigade& flock = *goal.GetSheep().front();
            flock.SetPlacement(RV3Vector(1.0f + c.flockDistance, 13.0f));
            if (c.inContainer) {
                KVCmdObject::Ref city;
                world.session.cities.front()->GetTrackedSelf(city);
                flock.SetContainerRef(city);
            }
            // Making the flock changed the last day of fold, so both days are set again: pen has
            // waited 450 days and is due, fold has waited 10 and is not. Only the flock's distance
            // or its container can then decide.
            goal.GetSpawnPoints()[0].lastSpawnDay = 0.0f;
            goal.GetSpawnPoints()[1].lastSpawnDay = 440.0f;
        }
        // The list already holds one flock in the cases with a distance and none in the others, so
        // the growth is what is compared.
        const std::size_t before = goal.GetSheep().size();
        UpdateAt(goal, 450.0f);
        EXPECT_EQ(goal.GetSheep().size() - before, c.spawns ? 1u : 0u) << c.name;
        if (c.spawns) EXPECT_FLOAT_EQ(goal.GetSpawnPoints()[0].lastSpawnDay, 450.0f) << c.name;
        world.migrants().GetGoals().Clear();
        world.session.game.GetBrigadeScheduler().Clear();
        world.session.game.GetBrigades().Clear();
    }
}

// A fresh or loaded goal has no best point yet: its first scan spawns only at a point that is
// due and clear, never at the first point for want of a candidate.
TEST_F(SheepGoalTest, TheFirstScanOfAFreshOrLoadedGoalSpawnsOnlyAtAnEligiblePoint) {
    const std::string points = PointXml("recent", 1.0f, 1.0f, 400.0f) + PointXml("later", 1.0f, 13.0f, 420.0f);
    KVAIGoalManageSheep& fresh = Goal(points);
    EXPECT_EQ(fresh.GetBestSpawnPoint(), KVAIGoalManageSheep::kNoSpawnPoint);
    // On day 450 the points have waited 50 and 30 days, both short of 150. A goal that took its
    // first point by default would spawn at recent here.
    UpdateAt(fresh, 450.0f);
    EXPECT_TRUE(fresh.GetSheep().empty()) << "neither point is due";

    RV3XMLTree saved(L"aigoal");
    fresh.SaveFields(saved);
    auto* loaded = new KVAIGoalManageSheep(&world.migrants());
    loaded->LoadFields(saved);
    UpdateAt(*loaded, 450.0f);
    EXPECT_TRUE(loaded->GetSheep().empty());
    // The second point has now waited 250 days and is due, while the first still is not. The flock
    // has to appear at later, which shows that the scan chose it and did not fall back on the
    // first point.
    loaded->GetSpawnPoints()[1].lastSpawnDay = 200.0f;
    UpdateAt(*loaded, 450.0f);
    ASSERT_EQ(loaded->GetSheep().size(), 1u);
    EXPECT_EQ(PointOf(*loaded, *loaded->GetSheep().front())->scriptTag, L"later");
}

TEST_F(SheepGoalTest, SpawnSheepMakesAFlockAtEveryPointOfTheTagAtOnce) {
    SetConstants(0.0f, 10.0f, 5.0f);
    KVAIGoalManageSheep& goal = Goal(PointXml("shared", 1.0f, 1.0f, 100.0f) + PointXml("other", 6.0f, 12.0f, -200.0f) +
                                     PointXml("shared", 1.0f, 22.0f, 100.0f));
    world.SetDay(200.0f);  // out of season, at a cap of 0, not due
    goal.SpawnSheepAt(L"shared");
    ASSERT_EQ(goal.GetSheep().size(), 2u);
    // The set folds equal tags into one, so a single flock near the point called other would add a
    // second entry and fail the comparison.
    std::set<std::wstring> tags;
    for (const auto& flock : goal.GetSheep()) tags.insert(PointOf(goal, *flock)->scriptTag);
    EXPECT_EQ(tags, std::set<std::wstring>{L"shared"});
    // A tag that no point carries is no error; the call simply makes nothing.
    goal.SpawnSheepAt(L"none");
    EXPECT_EQ(goal.GetSheep().size(), 2u);
}

TEST_F(SheepGoalTest, APointShowsItsCentrePropInARingOfSixToTwelveTurnedByTheirAngles) {
    for (unsigned seed : {1u, 7u, 99u, 2024u}) {
        // The ring is random, so the generator is seeded before the goal is read, which is when
        // the props are placed. The same seed then gives the same ring on each run.
        plat::crt::srand(seed);
        KVAIGoalManageSheep& goal =
            Goal("<proptype>fence</proptype><proptype>hay</proptype>" + PointXml("pen", 1.0f, 13.0f, 0.0f));
        const Point& point = goal.GetSpawnPoints().front();
        ASSERT_FALSE(point.props.empty());
        EXPECT_EQ(point.props.front()->GetPosition(), point.pos);
        EXPECT_EQ(point.props.front()->GetRotation(), 0.0f);
        // The first prop is the centre, so the ring is one less than the total. A circle of radius
        // 10 is about 62.8 round: 12 props leave about 5.2 between neighbours on average, and 6
        // leave about 10.5.
        const std::size_t ring = point.props.size() - 1;
        EXPECT_GE(ring, 6u) << "seed " << seed;
        EXPECT_LE(ring, 12u) << "seed " << seed;
        float previous = 0.0f;
        for (auto it = std::next(point.props.begin()); it != point.props.end(); ++it) {
            const KVEntityTerrainProp& prop = **it;
            const float dx = prop.GetPosition().x - point.pos.x, dz = prop.GetPosition().y - point.pos.y;
            EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 10.0f, 1e-3f);
            float angle = std::atan2(dz, dx);
            // atan2 gives angles from minus pi to pi, while the props' rotations grow from 0 round
            // the full circle. Adding two pi brings the lower half into line: -0.5 becomes about
            // 5.78.
            if (angle < 0.0f) angle += 6.2831855f;
            EXPECT_NEAR(prop.GetRotation(), angle, 1e-3f);
            EXPECT_GT(prop.GetRotation(), previous) << "in order round the point";
            // At radius 10, an angle of 0.2 is 2 units along the circle. As previous starts at 0,
            // the first prop too must stand at least that far round.
            EXPECT_GE(prop.GetRotation() - previous, ring == 0 ? 0.0f : 0.2f) << "at least half an arc of 5 apart";
            previous = prop.GetRotation();
        }
        world.migrants().GetGoals().Clear();
    }

    // No prop types: no props, not even the centre; a spacing of 0: the centre alone.
    EXPECT_TRUE(Goal(PointXml("bare", 1.0f, 13.0f, 0.0f)).GetSpawnPoints().front().props.empty());
    // The prop types are shared by the whole AI and not kept in the goal. Reading a goal that
    // names none therefore empties the fence and hay left by the loop above.
    EXPECT_TRUE(world.AI().sheepPropTypes.empty()) << "reading a goal replaced the types";
    SetConstants(3.0f, 10.0f, 0.0f);
    EXPECT_EQ(Goal("<proptype>fence</proptype>" + PointXml("open", 1.0f, 13.0f, 0.0f)).GetSpawnPoints().front().props.size(),
              1u);
}

// A flock that cannot be placed does not stay behind outside the goal's list.
TEST_F(SheepGoalTest, AFailedPlacingLeavesNoFlockBehind) {
    KVAIGoalManageSheep& goal = Goal(PointXml("pen", 1.0f, 13.0f, -200.0f));
    // The position is changed after the load, so the error comes from placing the flock and not
    // from reading the point.
    goal.GetSpawnPoints().front().pos = RV3Vector(-50.0f, 12.0f);
    const std::string error = Raised([&] { goal.SpawnSheepAt(L"pen"); });
    // rfind from position 0 matches only at the very start, so this checks how the message begins
    // and leaves the rest open.
    EXPECT_EQ(error.rfind("Error spawning sheep at pos: -50.00, 12.00\n", 0), 0u) << error;
    EXPECT_TRUE(goal.GetSheep().empty());
    // The failed flock may still be in the game's list, but then it has to be marked for removal.
    // An empty list passes as well.
    for (KVBrigade& brigade : world.session.game.GetBrigades()) EXPECT_TRUE(brigade.IsPendingRemoval());
}

TEST_F(SheepGoalTest, SavingSkipsDeadAndRemovedFlocksAndReadingRefusesWhatTheMapLacks) {
    KVAIGoalManageSheep& goal = Goal("<proptype>fence</proptype>" + PointXml("pen", 1.0f, 13.0f, -200.0f));
    for (int i = 0; i < 3; ++i) goal.SpawnSheepAt(L"pen");
    auto flock = goal.GetSheep().begin();
    // The three flocks take the three possible states in order: the first is erased from the game,
    // the second only marked for removal and the third left alive. The entries stay in the goal's
    // list, so the iterator can go on.
    world.session.game.EraseBrigade((flock++)->Get()->GetSelfRef());
    (flock++)->Get()->SetPendingRemoval();
    const uint32_t kept = flock->Get()->GetID();

    RV3XMLTree saved(L"aigoal");
    goal.SaveFields(saved);
    std::stringbuf text;
    saved.WriteText(text);
    const std::string written = text.str();
    EXPECT_NE(written.find("<sheep>" + std::to_string(kept) + "</sheep>"), std::string::npos) << written;
    // The search starts one past the first match, so finding nothing means that exactly one flock
    // was written.
    EXPECT_EQ(written.find("<sheep>", written.find("<sheep>") + 1), std::string::npos) << written;
    EXPECT_NE(written.find("<proptype>fence</proptype>"), std::string::npos) << written;

    auto* read = new KVAIGoalManageSheep(&world.migrants());
    // The save holds only the flock's id, and reading looks it up among the brigades of the same
    // running game. That is why the flock must still exist here and why the unknown id 4711 below
    // is refused.
    read->LoadFields(saved);
    ASSERT_EQ(read->GetSheep().size(), 1u);
    EXPECT_EQ(read->GetSheep().front()->GetID(), kept);
    EXPECT_FLOAT_EQ(read->GetSpawnPoints().front().lastSpawnDay, goal.GetSpawnPoints().front().lastSpawnDay);

    EXPECT_EQ(Raised([&] { read->LoadFields(Parse("<aigoal><sheep>4711</sheep></aigoal>")); }),
              "Sheep brigade not found: 4711");
    EXPECT_EQ(Raised([&] {
                  read->LoadFields(Parse("<aigoal><spawnpoint><pos>1 13</pos><region>4242</region></spawnpoint></aigoal>"));
              }),
              "Error loading sheep spawn point. Region not found. (4242)");
    // This stays last because the flags belong to the session's region and are not restored: any
    // later read of a point at this place would fail too.
    world.session.RegionUnder(RV3Vector(1.0f, 13.0f))->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    EXPECT_EQ(Raised([&] { read->LoadFields(Parse("<aigoal>" + PointXml("pen", 1.0f, 13.0f, 0.0f) + "</aigoal>")); }),
              "Error loading sheep spawn point. Region is blocked. (1.00, 13.00)");
}

}  // namespace kvsheepgoaltest
