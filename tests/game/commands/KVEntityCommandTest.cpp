/*
 * Checks how commands are created, how they answer questions about their target, store variables,
 * time their progress and hold path searches. The fixture gives each test a fresh app and world
 * with one object, id 7, and targets are made from references the world hands out, so an object
 * must be added before it is targeted. Path searches are reference counted: a command takes over
 * one reference per added search, hands it on when it is cloned or the searches are taken, and
 * drops it on release or destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../world/CmdObjectTestKinds.h"
#include "CommandFixtures.h"
#include "game/nav/KVPathSearch.h"
#include "rv3/2d/RV3LineSegment.h"

using namespace kvworldtest;

namespace kvcommandtest {

using Var = KVEntityCommandType::KVCommandVariableType;
using Data = KVEntityCommandType::KVCommandVariableData;

// A definition whose siege-formation mode the test chooses.
struct SiegeModeType : KVEntityCommandType {
    // The application may be null for tests that only ask about formations; the progress test
    // passes one because it needs the game day.
    explicit SiegeModeType(int32_t mode, RV3App* app = nullptr) : KVEntityCommandType(app, nullptr) {
        m_commandType = kSiege;
        m_siegeFormationUse = mode;
        SetKey("command", "siegemode");
    }
};

// Answers for side 0 alone, with null until a test fills the field, so one object can serve first
// as an unbesieged target and then as a besieged one.
struct TestSiegeTarget : TestObject {
    using TestObject::TestObject;
    KVBrigade* FindSiegeBrigade(int32_t side) override { return side == 0 ? siege : nullptr; }
    KVBrigade* siege = nullptr;
};

// Fills the float member of the data, which also has a point member that the exit-point check
// below writes.
Data Float(float value) {
    Data data{};
    data.f = value;
    return data;
}

// The field order matters: app points into host, world is built on host's game, and city is added
// to that world, so each must come after what it uses. Destruction runs the other way, and the
// world goes before the host.
class CommandTest : public ::testing::Test {
protected:
    TestApp     host;
    RV3App*     app = &host.app;
    TestWorld   world{host.game};
    TestObject& city = world.Add(new TestObject(app), 7);
};

}  // namespace kvcommandtest

using namespace kvcommandtest;

TEST_F(CommandTest, CreationMarksTheTargetChosenOnlyWhenItNamesSomethingThatLives) {
    TestObject& doomed = world.Add(new TestObject(app), 8);
    // Taken while object 8 still lives, so that the target holds a real reference that later goes
    // dead. That is a different case from the empty target, which never named anything.
    KVTarget deadTarget(world.Ref(8));
    world.Destroy(8);
    (void)doomed;
    struct Case {
        const char* what;
        KVTarget    target;
        bool        chosen;
    };
    const Case cases[] = {
        {"point", KVTarget(RV3Vector(3.0f, 4.0f)), true},
        {"point at the origin", KVTarget(RV3Vector()), true},
        {"empty", KVTarget(), false},
        {"live object", KVTarget(world.Ref(7)), true},
        {"live object with offset", KVTarget(world.Ref(7), RV3Vector(1.0f, 0.0f)), true},
        {"dead object", deadTarget, false},
    };
    for (const Case& c : cases) {
        auto command = KVEntityCommand::Create(host.registry, "Siege", c.target);
        EXPECT_EQ(command->IsTargetChosen(), c.chosen) << c.what;
        // The kind is kept even when the target does not count as chosen: the dead object's target
        // still reports the kind it was made with.
        EXPECT_EQ(command->GetTarget().GetKind(), c.target.GetKind()) << c.what;
    }
    EXPECT_EQ(KVEntityCommand::Create(host.registry, "Siege", KVTarget(world.Ref(7)))->GetTargetId(), 7u);
    // A dead reference reads as id 0, the same answer a target without an object gives.
    EXPECT_EQ(KVEntityCommand::Create(host.registry, "Siege", deadTarget)->GetTargetId(), 0u);
    EXPECT_EQ(Raised([&] { KVEntityCommand::Create(host.registry, "Teleport", KVTarget()); }),
              "Command entity not found: Teleport");
}

TEST(command_creation, TheEntityManagersRefusalPassesThrough) {
    CommandFiles files;
    // find must return 0, so the message has to begin with this text; whatever follows it is left
    // open. A missing text gives npos and fails as well.
    EXPECT_EQ(Raised([&] { KVEntityCommand::Create(files.entities, "teleport", KVTarget()); })
                  .find("Cannot add entity. Type and/or class not found"),
              0u);
}

// A point target has no object behind it, so the id is 0, nothing moves and there is no brigade.
// Object 7 is alive but of another class, which must give null rather than a wrong cast; object 9
// gives the brigade itself.
TEST_F(CommandTest, TargetQuestionsNeedALiveObjectBit) {
    KVTarget point(RV3Vector(2.0f, 2.0f));
    auto command = KVEntityCommand::Create(host.registry, "Siege", point);
    EXPECT_EQ(command->GetTargetId(), 0u);
    EXPECT_FALSE(command->IsTargetMoving());
    EXPECT_EQ(command->GetTargetBrigade(), nullptr);
    command->SetTarget(KVTarget(world.Ref(7)));
    EXPECT_EQ(command->GetTargetBrigade(), nullptr);  // not a brigade
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    TestBrigade& brigade = world.Add(new TestBrigade(app, type.get()), 9);
    command->SetTarget(KVTarget(world.Ref(9)));
    EXPECT_EQ(command->GetTargetBrigade(), &brigade);
    command->SetTarget(KVTarget(world.Ref(9)));
    // Changes a local target, not the command's. Setting a point has to switch the kind and also
    // let go of the object reference, or the target would name two things at once.
    KVTarget moved = command->GetTarget();
    moved.SetPoint(RV3Vector(5.0f, 6.0f));
    EXPECT_EQ(moved.GetKind(), KVTarget::kKindPoint);
    EXPECT_FALSE(moved.GetObject().IsValid());
}

// In the information mode three things must hold together: the target has a siege brigade, that
// brigade is linked to another, and the caller passes true. The steps add one condition at a time,
// so a failure shows which one was ignored.
TEST_F(CommandTest, SiegeFormationFollowsItsMode) {
    TestSiegeTarget& walls = world.Add(new TestSiegeTarget(app), 11);
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    TestBrigade& head = world.Add(new TestBrigade(app, type.get()), 12);
    TestBrigade& next = world.Add(new TestBrigade(app, type.get()), 13);
    SiegeModeType never(KVEntityCommandType::kSiegeNever);
    SiegeModeType always(KVEntityCommandType::kSiegeAlways);
    SiegeModeType information(KVEntityCommandType::kSiegeInformation);

    KVEntityCommand onWalls(&information);
    onWalls.SetTarget(KVTarget(world.Ref(11)));
    EXPECT_FALSE(onWalls.UsesSiegeFormation(true));  // no siege brigade
    walls.siege = &head;
    EXPECT_FALSE(onWalls.UsesSiegeFormation(true));  // a siege of one brigade
    kvworldtest::LinkBrigades(head, 2, next);
    EXPECT_TRUE(onWalls.UsesSiegeFormation(true));
    EXPECT_FALSE(onWalls.UsesSiegeFormation(false));

    // The same walls and the same argument that gave true above, so the mode alone decides here.
    KVEntityCommand neverOnWalls(&never);
    neverOnWalls.SetTarget(KVTarget(world.Ref(11)));
    EXPECT_FALSE(neverOnWalls.UsesSiegeFormation(true));

    KVEntityCommand alwaysOnWalls(&always);
    alwaysOnWalls.SetTarget(KVTarget(world.Ref(11)));
    EXPECT_TRUE(alwaysOnWalls.UsesSiegeFormation(false));
    // Even the mode that needs no siege brigade needs an object as its target; a point raises
    // instead of answering false.
    KVEntityCommand alwaysOnGround(&always);
    alwaysOnGround.SetTarget(KVTarget(RV3Vector(1.0f, 1.0f)));
    EXPECT_EQ(Raised([&] { alwaysOnGround.UsesSiegeFormation(true); }),
              "Siege command does not have target obj.");
}

// Three ways of using a fallback: GetVariableOrThrow returns it without storing, while
// AddToVariable and GetVariableRef store an entry first. With a null fallback and no entry, all
// three raise and leave nothing behind.
TEST_F(CommandTest, VariablesStoreFallbacksOnlyWhereTheyAreMeantTo) {
    auto command = KVEntityCommand::Create(host.registry, "Siege", KVTarget());
    const Data fallback = Float(1.5f);
    EXPECT_FLOAT_EQ(command->GetVariableOrThrow(Var::kWorkDone, &fallback).f, 1.5f);
    EXPECT_FALSE(command->HasVariable(Var::kWorkDone));

    // Nothing is stored yet, so the sum starts from the fallback: 1.5 + 0.25 = 1.75. The second
    // call finds that entry and ignores the fallback: 1.75 + 0.25 = 2.0, not 1.75 again.
    command->AddToVariable(Var::kWorkDone, 0.25f, &fallback);
    EXPECT_FLOAT_EQ(command->GetFloatVariable(Var::kWorkDone), 1.75f);
    command->AddToVariable(Var::kWorkDone, 0.25f, &fallback);
    EXPECT_FLOAT_EQ(command->GetFloatVariable(Var::kWorkDone), 2.0f);

    // The reference leads into the command's own storage, so the write below is seen by the next
    // read. That read passes no fallback and would raise if the entry had not been stored.
    Data& exit = command->GetVariableRef(Var::kExitPt, &fallback);
    exit.point[1] = 9.0f;
    EXPECT_FLOAT_EQ(command->GetVariableOrThrow(Var::kExitPt, nullptr).point[1], 9.0f);

    EXPECT_EQ(Raised([&] { command->GetVariableOrThrow(Var::kDir, nullptr); }),
              "Command variable (2) not found in Siege and no default value was given.");
    EXPECT_EQ(Raised([&] { command->GetVariableRef(Var::kDir, nullptr); }),
              "Command variable not found and no default value was given.");
    EXPECT_EQ(Raised([&] { command->AddToVariable(Var::kDir, 1.0f, nullptr); }),
              "Command variable not found and no default value was given.");
    EXPECT_FALSE(command->HasVariable(Var::kDir));

    auto other = KVEntityCommand::Create(host.registry, "Camp", KVTarget());
    // Copying a variable the source lacks reports false and must not create an empty entry in the
    // receiver.
    EXPECT_FALSE(other->CopyVariableFrom(*command, Var::kDir));
    EXPECT_FALSE(other->HasVariable(Var::kDir));
    command->SetFloatVariable(Var::kDir, 0.5f);
    EXPECT_TRUE(other->CopyVariableFrom(*command, Var::kDir));
    EXPECT_FLOAT_EQ(other->GetFloatVariable(Var::kDir), 0.5f);
}

// One twentieth of a day is 0.05, so progress on day 3.0 counts until about 3.05: 3.04 is inside
// and 3.06 outside. The exact limit is not tried, as float rounding could tip it either way.
TEST_F(CommandTest, ProgressIsRecentForOneTwentiethOfADay) {
    // The command reaches the game through its definition's application.
    SiegeModeType type(KVEntityCommandType::kSiegeNever, app);
    auto command = std::make_unique<KVEntityCommand>(&type);
    host.game.SetGameDay(0.0f);
    // Day 0 is the telling case: if the unset progress day were 0, a command that had never
    // progressed would look recent here.
    EXPECT_FALSE(command->IsRecentlyProgressed());
    host.game.SetGameDay(3.0f);
    EXPECT_FALSE(command->IsRecentlyProgressed());
    command->SetLastProgressDay(3.0f);
    EXPECT_TRUE(command->IsRecentlyProgressed());
    EXPECT_TRUE(command->IsRecentlyProgressed(3.04f));
    EXPECT_FALSE(command->IsRecentlyProgressed(3.06f));
}

// Two segments of length 10 make a chain of length 20. Distance 10 belongs to both; the first
// answers, so the direction is still along x. Distance 15 lies 5 into the second, and 20.5 is past
// the end and gives false.
TEST(command_paths, DirectionAlongAChainAnswersFromTheFirstSegmentAtASharedEnd) {
    auto first = std::make_unique<RV3LineSegment>();
    first->SetPoints(0.0f, 0.0f, 10.0f, 0.0f);
    auto second = std::make_unique<RV3LineSegment>();
    second->SetPoints(10.0f, 0.0f, 10.0f, 10.0f);
    first->AttachNext(std::move(second));
    // Values no unit direction can have, so a call that returns true without writing its result is
    // noticed.
    RV3Vector direction(-7.0f, -7.0f);
    ASSERT_TRUE(first->DirectionAtDistance(0.0f, direction));
    EXPECT_FLOAT_EQ(direction.x, 1.0f);
    ASSERT_TRUE(first->DirectionAtDistance(10.0f, direction));
    EXPECT_FLOAT_EQ(direction.x, 1.0f);
    ASSERT_TRUE(first->DirectionAtDistance(15.0f, direction));
    EXPECT_FLOAT_EQ(direction.y, 1.0f);
    EXPECT_FALSE(first->DirectionAtDistance(20.5f, direction));
}

namespace {

// Searches counted as the path finder counts them; each starts with the
// reference the command takes over.
struct CountedSearches {
    CountedSearches() {
        for (auto& search : searches) {
            search = std::make_unique<KVPathSearch>(nullptr);
            search->references = 1;
        }
    }
    // Lends the pointer; the object stays owned by this struct. That is why a count can still be
    // read after it has dropped to 0.
    KVPathSearch* operator[](int i) { return searches[static_cast<size_t>(i)].get(); }
    int References(int i) { return searches[static_cast<size_t>(i)]->references; }
    std::unique_ptr<KVPathSearch> searches[4];
};

}  // namespace

TEST_F(CommandTest, PathSearchesMoveToTheCloneAndAreReleasedOnce) {
    // Declared before the command so that it is destroyed after it: the command's destructor still
    // touches the counts.
    CountedSearches counted;
    auto command = KVEntityCommand::Create(host.registry, "Siege", KVTarget(world.Ref(7)));
    command->AddPathSearch(1, counted[0]);
    command->AddPathSearch(1, counted[1]);
    command->AddPathSearch(2, counted[2]);
    command->SetErrorCode(4);
    command->SetFloatVariable(Var::kDir, 2.0f);
    // This is the later of the two searches under key 1, so its goal is the one the clone must
    // report as the last.
    counted[1]->goal = RV3Vector(5.0f, 6.0f);
    counted[2]->failed = true;

    std::unique_ptr<RV3EntityBase> cloned = command->Clone();
    auto* clone = dynamic_cast<KVEntityCommand*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    // The searches move rather than being shared: the original ends up empty and each count stays
    // at 1, where sharing would need 2.
    EXPECT_FALSE(command->HasPathSearches(1));
    EXPECT_FALSE(command->AnyPathSearchFailed());
    EXPECT_TRUE(clone->HasPathSearches(1));
    EXPECT_TRUE(clone->AnyPathSearchFailed());
    // The error code 4 stays behind, while the target and the variables are carried over.
    EXPECT_EQ(clone->GetErrorCode(), 0);
    EXPECT_TRUE(clone->IsTargetChosen());
    EXPECT_EQ(clone->GetTargetId(), 7u);
    EXPECT_FLOAT_EQ(clone->GetFloatVariable(Var::kDir), 2.0f);
    EXPECT_FLOAT_EQ(clone->GetLastProgressDay(), -5.0f);
    EXPECT_FLOAT_EQ(clone->GetLastPathSearchGoal(1).y, 6.0f);
    // No search was added under key 3, so the goal falls back to the zero vector.
    EXPECT_FLOAT_EQ(clone->GetLastPathSearchGoal(3).x, 0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(counted.References(i), 1) << i;

    // Asking for an unused key gives an empty list and must not leave an entry that
    // HasPathSearches would then report.
    EXPECT_TRUE(clone->TakePathSearches(5).empty());
    EXPECT_FALSE(clone->HasPathSearches(5));
    clone->ReleasePathSearches(1);
    EXPECT_EQ(counted.References(0), 0);
    EXPECT_EQ(counted.References(1), 0);
    // A second release finds nothing under the key; dropping the references again would take the
    // count to -1.
    clone->ReleasePathSearches(1);
    EXPECT_EQ(counted.References(0), 0);

    clone->AddPathSearch(3, counted[3]);
    KVEntityCommand::PathSearchList taken = clone->TakePathSearches(3);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(counted.References(3), 1);  // now the taker's
    // Destroying the clone drops what it still holds, the search under key 2. The taken search is
    // no longer its concern and keeps its reference.
    cloned.reset();
    EXPECT_EQ(counted.References(2), 0);
    EXPECT_EQ(counted.References(3), 1);
    // The original gave its searches away when cloned, so its end must not lower any count a
    // second time.
    command.reset();
    EXPECT_EQ(counted.References(2), 0);
}

// A direction needs both a search and a path on it. Either one missing gives false and leaves the
// caller's vector as it was; the path from (0, 0) to (0, 4) then gives (0, 1).
TEST_F(CommandTest, TheFirstSearchsPathGivesTheStartingDirection) {
    CountedSearches counted;
    auto command = KVEntityCommand::Create(host.registry, "Siege", KVTarget());
    RV3Vector direction(-3.0f, -3.0f);
    EXPECT_FALSE(command->GetFirstPathSearchDirection(1, direction));
    command->AddPathSearch(1, counted[0]);
    EXPECT_FALSE(command->GetFirstPathSearchDirection(1, direction));  // no path yet
    EXPECT_FLOAT_EQ(direction.x, -3.0f);
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(0.0f, 0.0f, 0.0f, 4.0f);
    counted[0]->segments = std::move(line);
    ASSERT_TRUE(command->GetFirstPathSearchDirection(1, direction));
    EXPECT_FLOAT_EQ(direction.y, 1.0f);
}
