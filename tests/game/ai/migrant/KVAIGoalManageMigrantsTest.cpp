// The migrant faction's goal on the synthetic land: its spawn points visited in turn, migrants
// made and camping, the points' counts, settling in a city, the saved form and its refusals.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../SpawnGoalWorld.h"
#include "game/ai/KVAIGoalManageMigrants.h"
#include "game/ai/KVAIGoalManageSheep.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameScenario.h"
#include "game/session/KVScenarioCheck.h"
#include "game/session/KVScenarioIncludes.h"
#include "game/world/KVEntityTerrainProp.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvmigrantgoaltest {

using Point = KVAIGoalManageMigrants::SpawnPoint;

// Returns the tree by value, so a call can sit directly inside LoadFields.
RV3XMLTree Parse(const std::string& text) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(text);
    return tree;
}

// Region 0 leaves the reader to find the region under the position, while any other number is
// looked up as a region's ID; the two ways report different errors. The position is written as two
// numbers, which become the x and y of an RV3Vector. Extra markup, such as a migrant element, goes
// inside the spawn point after the count.
std::string SpawnPointXml(const std::string& tag, float x, float z, int32_t count, uint32_t region = 0,
                          const std::string& more = "") {
    return "<spawnpoint><scripttag>" + tag + "</scripttag><pos>" + std::to_string(x) + " " + std::to_string(z) +
           "</pos><region>" + std::to_string(region) + "</region><nummigrants>" + std::to_string(count) +
           "</nummigrants>" + more + "</spawnpoint>";
}

// Turns a raised RV3Exception into its message and a normal return into an empty string, so one
// comparison covers both outcomes. Other exception types pass through and fail the test.
template <class F>
std::string Raised(F&& call) {
    try {
        call();
    } catch (const RV3Exception& error) {
        return error.NarrowMessage();
    }
    return {};
}

// Each test builds its goal from markup and then drives it by setting the day and calling Update,
// since spawning depends on the game day and not on the time step passed in.
class MigrantGoalTest : public testing::Test {
protected:
    // A goal of faction 0 read from the points' markup.
    KVAIGoalManageMigrants& Goal(const std::string& points) {
        auto* goal = new KVAIGoalManageMigrants(&world.migrants());
        goal->LoadFields(Parse("<aigoal>" + points + "</aigoal>"));
        return *goal;
    }
    // Updates at the day until the goal looks at that point again.
    void UpdateAt(KVAIGoalManageMigrants& goal, float day) {
        // One call makes one Update and so visits one point. With several points, coming back to
        // the same one takes as many calls as there are points.
        world.SetDay(day);
        goal.Update(0.1f);
    }
    // Skips entries whose brigade is gone. The point's own list may keep such entries, so its size
    // and the number of live migrants can differ.
    static std::vector<KVBrigade*> Live(const Point& point) {
        std::vector<KVBrigade*> live;
        for (const auto& migrant : point.migrants)
            if (migrant.IsValid() && migrant.Get()) live.push_back(migrant.Get());
        return live;
    }

    // Declared in the fixture, so each test gets a fresh land, and the day it sets does not reach
    // the next one.
    kvspawntest::SpawnGoalWorld world;
};

TEST_F(MigrantGoalTest, UpdatesVisitThePointsInTurnAndTheFirstAttemptComesAfterDayThree) {
    KVAIGoalManageMigrants& goal =
        Goal(SpawnPointXml("north", 1.0f, 1.0f, 0) + SpawnPointXml("west", 1.0f, 12.0f, 0) +
             SpawnPointXml("south", 6.0f, 22.0f, 0));
    std::vector<uint32_t> visited;
    // Three points and four updates: the fourth wraps round to point 0 and leaves point 1 next.
    for (int i = 0; i < 4; ++i) {
        visited.push_back(goal.GetNextSpawnPoint());
        UpdateAt(goal, 1.0f);
    }
    // The index is read before each update, so it names the point that update will visit.
    EXPECT_EQ(visited, (std::vector<uint32_t>{0, 1, 2, 0}));
    for (Point& point : goal.GetSpawnPoints()) {
        ASSERT_EQ(point.props.size(), 1u) << "each point shows its centre prop";
        EXPECT_EQ(point.props.front()->GetPosition(), point.pos);
        // The markup gave region 0, so the goal must have found the region from the position.
        EXPECT_EQ(point.region, world.session.RegionUnder(point.pos));
    }

    // Ordered on day 2.5: nothing before the day passes 3.0, then one migrant, camping on the point.
    Point& west = goal.AddMigrants(L"west", 3);
    EXPECT_EQ(west.numMigrants, 3);
    for (float day : {2.5f, 3.0f}) {
        // Three updates visit each of the three points once, so west is looked at on both days.
        for (int i = 0; i < 3; ++i) UpdateAt(goal, day);
        EXPECT_TRUE(west.migrants.empty()) << "day " << day;
    }
    while (goal.GetNextSpawnPoint() != 1) UpdateAt(goal, 3.01f);
    // This visits west itself, and a single attempt makes one migrant although three are ordered.
    UpdateAt(goal, 3.01f);
    ASSERT_EQ(Live(west).size(), 1u);
    KVBrigade& first = *Live(west).front();
    EXPECT_EQ(first.GetPosition(), west.pos);
    EXPECT_EQ(first.GetOwnFactionIndex(), 0);
    EXPECT_EQ(first.GetUnitCount(), 3u);
    ASSERT_NE(first.GetPendingCommand(), nullptr);
    // The order is still pending because nothing here runs the brigade after the goal made it.
    EXPECT_EQ(first.GetPendingCommand()->GetCommandKind(), KVEntityCommandType::kCamp);
    EXPECT_EQ(world.migrants().GetBrigades().count(first.GetID()), 1u) << "the migrant is faction 0's";
    EXPECT_FLOAT_EQ(west.lastSpawnDay, 3.01f);
}

// How near one of the point's migrants keeps it from spawning the next, with the attempts more
// than 3 days apart whether or not one spawns.
TEST_F(MigrantGoalTest, APointsOwnMigrantNearerThanFiveBlocksItUnlessItIsAboard) {
    KVAIGoalManageMigrants& goal = Goal(SpawnPointXml("camp", 1.0f, 12.0f, 2));
    Point& point = goal.GetSpawnPoints().front();
    // The first attempt is due once the day passes 3, counted from a last spawn day of 0.
    UpdateAt(goal, 3.5f);
    ASSERT_EQ(point.migrants.size(), 1u);
    KVBrigade& first = *point.migrants.front();

    // The shift is along one axis, so the distance to the point is the shift itself.
    first.SetPlacement(RV3Vector(1.0f + 4.9f, 12.0f));
    UpdateAt(goal, 6.6f);
    EXPECT_EQ(point.migrants.size(), 1u) << "4.9 away blocks";
    EXPECT_FLOAT_EQ(point.lastSpawnDay, 6.6f) << "the attempt counts all the same";
    // The blocked attempt on day 6.6 restarted the wait, and 9.5 is only 2.9 days later; 9.7 below
    // is 3.1 later.
    UpdateAt(goal, 9.5f);
    EXPECT_EQ(point.migrants.size(), 1u) << "not 3 days after the last attempt";

    // Aboard a ship, however close, it does not block.
    first.SetPlacement(point.pos);
    KVCmdObject::Ref ship;
    // A city's reference serves as the container here; what matters to the spawn check is that the
    // migrant is inside something.
    world.session.cities.front()->GetTrackedSelf(ship);
    first.SetContainerRef(ship);
    UpdateAt(goal, 9.7f);
    ASSERT_EQ(point.migrants.size(), 2u);
    // Taken out again, the first migrant also counts as standing on the point.
    first.SetContainerRef({});

    // A third ordered: the second stands on the point and blocks; 5.0 away it does not.
    goal.AddMigrants(L"camp", 1);
    // 3.3 days after the last attempt, so the wait is over and the migrants on the point are what
    // stops the spawn.
    UpdateAt(goal, 13.0f);
    EXPECT_EQ(point.migrants.size(), 2u);
    for (const auto& migrant : point.migrants) migrant->SetPlacement(RV3Vector(1.0f, 12.0f + 5.0f));
    // At exactly 5.0 the migrants no longer block, so the limit itself is outside the blocking
    // range.
    UpdateAt(goal, 16.1f);
    EXPECT_EQ(point.migrants.size(), 3u);
    UpdateAt(goal, 20.0f);
    EXPECT_EQ(point.migrants.size(), 3u) << "the point's count is met";
}

TEST_F(MigrantGoalTest, ASettledMigrantLeavesTheCountAndDeadOnesWaitForMoreToBeOrdered) {
    KVAIGoalManageMigrants& goal = Goal(SpawnPointXml("camp", 1.0f, 12.0f, 2) + SpawnPointXml("ford", 6.0f, 22.0f, 0));
    Point& point = goal.GetSpawnPoints().front();
    // Two updates visit the camp and then the ford, which leaves the camp next for the following
    // call. The camp's migrants are then moved to (7, 12), 6 from the camp at (1, 12), so they do
    // not block its next spawn. Callers keep the days more than 3 apart for the same reason.
    const auto spawnAway = [&](float day) {
        UpdateAt(goal, day);  // the camp
        UpdateAt(goal, day);  // the ford
        for (const auto& migrant : point.migrants)
            if (migrant.IsValid()) migrant->SetPlacement(RV3Vector(7.0f, 12.0f));
    };
    spawnAway(3.5f);
    spawnAway(7.0f);
    ASSERT_EQ(Live(point).size(), 2u);

    // Settling in a city: the count drops and the migrant is not replaced.
    KVBrigade& settler = *Live(point).front();
    // The goal is not called here: settling through the city must reach the point that holds this
    // migrant and lower its count.
    world.session.cities.front()->SettleMigrants(settler);
    EXPECT_EQ(point.numMigrants, 1);
    EXPECT_EQ(point.migrants.size(), 1u);
    // The point holds one migrant and wants one, so the free place in the old count of two is not
    // filled.
    spawnAway(11.0f);
    EXPECT_EQ(point.migrants.size(), 1u);
    // An ID no point holds changes nothing; a count of 0 stays 0.
    goal.RemoveMigrant(0x7777);
    EXPECT_EQ(point.numMigrants, 1);
    // Sets the count to zero while a migrant is still listed, so that removing it would take the
    // count to -1 if it were not held at 0.
    point.numMigrants = 0;
    goal.RemoveMigrant(Live(point).front()->GetID());
    EXPECT_EQ(point.numMigrants, 0);
    EXPECT_TRUE(point.migrants.empty());

    // Two migrants die: their entries hold their places until more are ordered.
    goal.AddMigrants(L"camp", 2);
    spawnAway(14.5f);
    spawnAway(18.0f);
    ASSERT_EQ(Live(point).size(), 2u);
    // Erasing ends the brigades but leaves the point's entries, which Live then skips. The loop
    // runs over Live's copy, so erasing does not disturb it.
    for (KVBrigade* dead : Live(point)) world.session.game.EraseBrigade(dead->GetSelfRef());
    spawnAway(22.0f);
    EXPECT_EQ(point.migrants.size(), 2u) << "no replacement while the dead fill the count";
    goal.AddMigrants(L"camp", 1);
    // The order raises the count to 3, and three live migrants need three attempts. The fourth
    // pass shows that the count is not exceeded, and the final size of 3 that the dead entries are
    // gone.
    for (float day : {25.5f, 29.0f, 32.5f, 36.0f}) spawnAway(day);
    EXPECT_EQ(Live(point).size(), 3u);
    EXPECT_EQ(point.migrants.size(), 3u);
}

TEST_F(MigrantGoalTest, AnUnknownTagIsRefusedAndChangesNothing) {
    KVAIGoalManageMigrants& goal = Goal(SpawnPointXml("camp", 1.0f, 12.0f, 1));
    // Tags are compared with case: the point is "camp", and "Camp" finds nothing and raises before
    // any count changes.
    EXPECT_EQ(Raised([&] { goal.AddMigrants(L"Camp", 4); }), "Error spawning migrants. Spawn point not found: Camp");
    EXPECT_EQ(goal.GetSpawnPoints().front().numMigrants, 1);
    EXPECT_EQ(goal.FindSpawnPoint(L"Camp"), nullptr);
    EXPECT_EQ(goal.FindSpawnPoint(L"camp"), &goal.GetSpawnPoints().front());
}

// The migrant's set-up fails half way (no camp order in the data): the migrant made for it does
// not stay on the map, and the next attempt does not add another.
TEST(MigrantGoalSetUp, AFailedSpawnLeavesNoMigrantBehind) {
    // A plain TEST, because the fixture's world is built with the default argument and this one
    // needs false.
    kvspawntest::SpawnGoalWorld world(false);
    auto* goal = new KVAIGoalManageMigrants(&world.migrants());
    goal->LoadFields(Parse("<aigoal>" + SpawnPointXml("camp", 1.0f, 12.0f, 1) + "</aigoal>"));
    world.SetDay(4.0f);
    // Day 4.0 is past the first wait, so this update does try to spawn and fails while giving the
    // order.
    EXPECT_EQ(Raised([&] { goal->Update(0.1f); }), "Camp command not defined");
    EXPECT_TRUE(goal->GetSpawnPoints().front().migrants.empty());
    EXPECT_TRUE(world.migrants().GetBrigades().empty());
    std::size_t left = 0;
    // A brigade marked for removal may still be in the game's list, so it is skipped and not
    // counted as left behind.
    for (KVBrigade& brigade : world.session.game.GetBrigades()) left += brigade.IsPendingRemoval() ? 0 : 1;
    EXPECT_EQ(left, 0u) << "the half-made migrant is marked for removal";
}

TEST_F(MigrantGoalTest, ThePointsSaveTheirLiveMigrantsAndReadBackWithTheirCentreProps) {
    // The region is named by its ID here, 1000 + 4 * 8 = 1032, in place of being found from the
    // position.
    KVAIGoalManageMigrants& goal = Goal(
        "<proptype>tent</proptype><proptype>cart</proptype>" + SpawnPointXml("camp", 1.0f, 12.0f, 3, 1000 + 4 * 8));
    Point& point = goal.GetSpawnPoints().front();
    for (float day : {3.5f, 7.0f}) {
        UpdateAt(goal, day);
        // Moves the newest migrant 6 away, or it would block the second spawn on day 7.
        point.migrants.back()->SetPlacement(RV3Vector(7.0f, 12.0f));
    }
    ASSERT_EQ(point.migrants.size(), 2u);
    // The ID is taken from the second migrant; the first is erased next, so the saved form should
    // hold this one alone.
    const uint32_t kept = point.migrants.back()->GetID();
    world.session.game.EraseBrigade(point.migrants.front()->GetSelfRef());

    RV3XMLTree saved(L"aigoal");
    goal.SaveFields(saved);
    std::stringbuf text;
    saved.WriteText(text);
    const std::string written = text.str();
    EXPECT_NE(written.find("<migrant>" + std::to_string(kept) + "</migrant>"), std::string::npos) << written;
    // Searching again from just past the first match finds any second migrant element.
    EXPECT_EQ(written.find("<migrant>", written.find("<migrant>") + 1), std::string::npos) << "the dead are dropped";

    // A second goal read from it replaces the class's prop types and makes its own centre prop.
    world.AI().migrantPropTypes = {"other"};
    auto* again = new KVAIGoalManageMigrants(&world.migrants());
    again->LoadFields(saved);
    EXPECT_EQ(world.AI().migrantPropTypes, (std::vector<std::string>{"tent", "cart"}));
    ASSERT_EQ(again->GetSpawnPoints().size(), 1u);
    const Point& read = again->GetSpawnPoints().front();
    EXPECT_EQ(read.scriptTag, L"camp");
    // The saved count is the number ordered, 3, and not the one migrant still alive.
    EXPECT_EQ(read.numMigrants, 3);
    ASSERT_EQ(read.migrants.size(), 1u);
    EXPECT_EQ(read.migrants.front()->GetID(), kept);
    EXPECT_EQ(read.props.size(), 1u);
    // The first goal last spawned on day 7, but the goal read back starts from 0, so its next
    // attempt is not held up by that day.
    EXPECT_EQ(read.lastSpawnDay, 0.0f);
    EXPECT_EQ(again->GetNextSpawnPoint(), 0u);
}

TEST_F(MigrantGoalTest, APointOffOpenLandOrNamingAMissingRegionOrBrigadeIsRefused) {
    // This is the region the camp's position falls in, so changing its flags decides whether the
    // point can load.
    KVPathRegion& region = *world.session.RegionUnder(RV3Vector(1.0f, 12.0f));
    struct Case {
        uint32_t    flags;
        const char* error;
    };
    const char* const blocked = "Error loading migrant spawn point. Region is blocked. (1.00, 12.00)";
    // Flag 0x01 alone is accepted; adding 0x02, 0x10 or 0x80 to it, or leaving it out, is refused.
    // An empty error means the load succeeds.
    for (const Case& c : {Case{0x01, ""}, Case{0x03, blocked}, Case{0x11, blocked}, Case{0x81, blocked},
                          Case{0x00, blocked}}) {
        region.SetFlags(c.flags);
        auto* goal = new KVAIGoalManageMigrants(&world.migrants());
        EXPECT_EQ(Raised([&] { goal->LoadFields(Parse("<aigoal>" + SpawnPointXml("camp", 1.0f, 12.0f, 1) + "</aigoal>")); }),
                  c.error)
            << "flags " << c.flags;
        // The markup has a single point and the list holds one in each case, so a refused point is
        // in the list before its region is checked.
        EXPECT_EQ(goal->GetSpawnPoints().size(), 1u) << "the points read before stay";
    }
    // The loop ended with the flags at 0, which would refuse the last case below before its
    // migrant is looked up.
    region.SetFlags(KVPathRegion::kLand);
    auto* goal = new KVAIGoalManageMigrants(&world.migrants());
    // A region given by number is reported by that number, while one sought by position is
    // reported by its coordinates, as in the next case.
    EXPECT_EQ(Raised([&] { goal->LoadFields(Parse("<aigoal>" + SpawnPointXml("camp", 1.0f, 12.0f, 1, 4242) + "</aigoal>")); }),
              "Error loading migrant spawn point. Region not found. (4242)");
    EXPECT_EQ(Raised([&] { goal->LoadFields(Parse("<aigoal>" + SpawnPointXml("camp", -50.0f, 12.0f, 1) + "</aigoal>")); }),
              "Error loading migrant spawn point. Region not found. (-50.00, 12.00)");
    EXPECT_EQ(Raised([&] {
                  goal->LoadFields(
                      Parse("<aigoal>" + SpawnPointXml("camp", 1.0f, 12.0f, 1, 0, "<migrant>4711</migrant>") + "</aigoal>"));
              }),
              "Migrant brigade not found: 4711");
}

}  // namespace kvmigrantgoaltest

namespace kvmigrantgoaltest {

// The spawning goals in a saved game: written and read back through the game's scenario document
// as the kinds the program enters, and refused by the check that runs before anything is cleared
// when the map lacks what they name.
class SavedSpawnGoalsTest : public MigrantGoalTest {
protected:
    // Wraps bare goal markup in a scenario element, the root the check is given in the other
    // overload too.
    std::string Refusal(const std::string& goals) {
        RV3XMLTree document;
        document.LoadTextFromMemory("<scenario>" + goals + "</scenario>");
        return Refusal(document);
    }
    // Returns the message of the first refusal, or an empty string if the document passes. The
    // check runs against the live game, so brigades and regions already there count as present.
    std::string Refusal(const RV3XMLTree& document) {
        KVScenarioIncludes includes(world.session.app.GetFileManager());
        try {
            KVScenarioCheck(world.session.game, includes).Check(document);
        } catch (const RV3Exception& error) {
            return error.NarrowMessage();
        }
        return {};
    }
};

TEST_F(SavedSpawnGoalsTest, BothKindsRoundTripThroughTheScenarioDocument) {
    KVAIGoalManageMigrants& migrants = Goal("<proptype>tent</proptype>" + SpawnPointXml("camp", 1.0f, 12.0f, 2));
    migrants.SetScriptTag(L"wanderers");
    UpdateAt(migrants, 3.5f);
    ASSERT_EQ(migrants.GetSpawnPoints().front().migrants.size(), 1u);
    const uint32_t migrantId = migrants.GetSpawnPoints().front().migrants.front()->GetID();
    auto* sheep = new KVAIGoalManageSheep(&world.migrants());
    // The point has no count; the flock is made at once by SpawnSheepAt and does not wait for an
    // update or a day.
    sheep->LoadFields(Parse("<aigoal><spawnpoint><pos>6 20</pos><scripttag>pen</scripttag></spawnpoint></aigoal>"));
    sheep->SpawnSheepAt(L"pen");
    const uint32_t flockId = sheep->GetSheep().front()->GetID();

    RV3XMLTree document(L"scenario");
    MakeScenarioSerializer(world.session.game).WriteXML(document);
    RV3XMLTree goals(L"scenario");
    // Keeps only the goals. The brigades they name still live in this game, so reading the goals
    // back can find them by ID, and reading the brigades as well is not needed.
    for (const RV3XMLElement* child : document.GetChildren())
        if (const RV3XMLTree* element = child->AsTree(); element && element->GetName() == L"aigoal")
            goals.AddChild(element->Clone());
    std::stringbuf text;
    goals.WriteText(text);
    const std::string written = text.str();
    EXPECT_NE(written.find("goaltype='managemigrants'"), std::string::npos) << written;
    EXPECT_NE(written.find("<migrant>" + std::to_string(migrantId) + "</migrant>"), std::string::npos) << written;
    EXPECT_NE(written.find("<sheep>" + std::to_string(flockId) + "</sheep>"), std::string::npos) << written;
    // Unlike the tree above, this one also carries the brigades, so the check sees goals and the
    // objects they name together.
    RV3XMLTree checked(L"scenario");
    for (const RV3XMLElement* child : document.GetChildren())
        if (const RV3XMLTree* element = child->AsTree();
            element && (element->GetName() == L"aigoal" || element->GetName() == L"brigade"))
            checked.AddChild(element->Clone());
    EXPECT_EQ(Refusal(checked), "") << "the document makes the brigades its goals name";

    // Without this the searches below could find the old goals and pass even if nothing had been
    // read.
    world.migrants().GetGoals().Clear();
    RV3XMLTree read;
    read.LoadTextFromMemory(written);
    MakeScenarioSerializer(world.session.game).ReadXML(read);
    // The search returns a goal by its type number; the cast then proves that the serializer made
    // the matching class, and gives null if not.
    auto* readMigrants =
        dynamic_cast<KVAIGoalManageMigrants*>(world.migrants().FindGoalByType(KVAIGoal::kGoalManageMigrants));
    auto* readSheep = dynamic_cast<KVAIGoalManageSheep*>(world.migrants().FindGoalByType(KVAIGoal::kGoalManageSheep));
    ASSERT_NE(readMigrants, nullptr);
    ASSERT_NE(readSheep, nullptr);
    EXPECT_EQ(readMigrants->GetScriptTag(), L"wanderers");
    ASSERT_EQ(readMigrants->GetSpawnPoints().size(), 1u);
    ASSERT_EQ(readMigrants->GetSpawnPoints().front().migrants.size(), 1u);
    // The same ID means the new goal has taken up the existing brigade and not made another.
    EXPECT_EQ(readMigrants->GetSpawnPoints().front().migrants.front()->GetID(), migrantId);
    ASSERT_EQ(readSheep->GetSheep().size(), 1u);
    EXPECT_EQ(readSheep->GetSheep().front()->GetID(), flockId);
}

TEST_F(SavedSpawnGoalsTest, TheCheckRefusesWhatTheGoalsReadersWouldRaiseOn) {
    const auto migrantGoal = [](const std::string& points) {
        return "<aigoal goaltype=\"managemigrants\" faction=\"faction0\">" + points + "</aigoal>";
    };
    // Puts a blocked region on the map for the fourth case; the camp at (1, 12) in the other cases
    // lies in another region and stays open.
    world.session.RegionUnder(RV3Vector(1.0f, 20.0f))->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    struct Case {
        std::string document;
        std::string refusal;
    };
    // The first row passes and the others each spoil one thing: an unknown region, a place off the
    // map, blocked land, or a brigade that neither the game nor the document has. Both kinds of
    // goal are covered, and the expected texts are the check's own, which differ from those the
    // readers raise.
    const Case cases[] = {
        {migrantGoal(SpawnPointXml("camp", 1.0f, 12.0f, 1, 1032)), ""},
        {migrantGoal(SpawnPointXml("camp", 1.0f, 12.0f, 1, 4242)),
         "\"aigoal\" (managemigrants) has a spawn point in region 4242, which is not a region of the map."},
        {migrantGoal(SpawnPointXml("camp", -50.0f, 12.0f, 1)),
         "\"aigoal\" (managemigrants) has a spawn point at (-50.00, 12.00), which is not open land of the map."},
        {migrantGoal(SpawnPointXml("camp", 1.0f, 20.0f, 1)),
         "\"aigoal\" (managemigrants) has a spawn point at (1.00, 20.00), which is not open land of the map."},
        {migrantGoal(SpawnPointXml("camp", 1.0f, 12.0f, 1, 0, "<migrant>4711</migrant>")),
         "\"aigoal\" names object 4711, which is not a brigade of the map or of the document."},
        {"<aigoal goaltype=\"managesheep\" faction=\"faction0\"><sheep>4712</sheep></aigoal>",
         "\"aigoal\" names object 4712, which is not a brigade of the map or of the document."},
        {"<aigoal goaltype=\"managesheep\" faction=\"faction0\"><spawnpoint><pos>30 5</pos></spawnpoint></aigoal>",
         "\"aigoal\" (managesheep) has a spawn point at (30.00, 5.00), which is not open land of the map."},
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.document), c.refusal) << c.document;
}

}  // namespace kvmigrantgoaltest
