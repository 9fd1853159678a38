/*
 * Runs commands on a world object step by step: begin, add work, tick, and then look at the
 * running command, its work and the captures the test object recorded. The game day and the frame
 * age are set by hand, so expiry and decay come out as exact numbers. Commands are created by name
 * from the registry of the test host, which also counts the living instances of each type. The
 * last test covers the reset of an object together with its contents and commands.
 */
#include <gtest/gtest.h>

#include "CmdObjectTestKinds.h"
#include "game/hud/KVAlertManager.h"
#include "rv3/core/RV3Exception.h"
#include "game/world/KVSelectionRefresh.h"

using namespace kvworldtest;

namespace {

using Var = KVEntityCommandType::KVCommandVariableType;

// Records the IDs in place of raising an alert, so a test can check both which object was reported
// and how often.
struct RecordingAlerts : KVAlertManager {
    void AlertUnitAttacked(KVCmdObject& object) override { attacked.push_back(object.GetID()); }
    std::vector<uint32_t> attacked;
};

class CommandsTest : public ::testing::Test {
protected:
    CommandsTest() { game.SetAlertManager(&alerts); }

    // Needs a running command, as the pointer is not checked; a test that calls it after a tick
    // thereby also shows that the command survived.
    float WorkDone() { return target.GetRunningCommand()->GetFloatVariable(Var::kWorkDone); }

    TestApp          host;
    KVGame&         game = host.game;
    RV3App*         app = &host.app;
    RecordingAlerts alerts;
    CommandRegistry& registry = host.registry;
    TestWorld       world{game};
    TestObject&     target = world.Add(new TestObject(app), 1);
    TestObject&     athenian = world.Add(new TestObject(app), 2);
    TestObject&     spartan = world.Add(new TestObject(app), 3);
};

TEST_F(CommandsTest, CaptureCompletesOnlyAboveItsWorkForTheLastBeginner) {
    athenian.SetOwnFaction(1);
    spartan.SetOwnFaction(2);
    target.BeginCommand(KVEntityCommandType::kCapture, "Capture", &athenian, 1.0f);
    target.BeginCommand(KVEntityCommandType::kCapture, "Capture", &spartan, 1.0f);
    target.AddCommandProgress(1.0f, &athenian);
    EXPECT_FLOAT_EQ(WorkDone(), 3.0f);
    target.UpdateCommand();
    EXPECT_TRUE(target.captures.empty());
    ASSERT_NE(target.GetRunningCommand(), nullptr);

    host.game.GetSelectionRefresh().SetMask(0);
    target.AddCommandProgress(0.01f, &athenian);
    target.UpdateCommand();
    EXPECT_EQ(target.captures, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(target.GetRunningCommand(), nullptr);
    EXPECT_EQ(host.game.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);
}

// At day 0.5 nothing is lost yet. At day 0.6 a frame of 0.25 days costs 0.25 * 2 / 3 = 0.1667,
// leaving about 1.8333. A frame of 10 days would cost 6.67, so the work stops at 0 instead of
// going negative.
TEST_F(CommandsTest, CaptureProgressIsKeptHalfADayThenDecays) {
    target.BeginCommand(KVEntityCommandType::kCapture, "Capture", &athenian, 2.0f);
    SetFrameAge(target, 0.25f);
    game.SetGameDay(0.5f);
    target.UpdateCommand();
    EXPECT_FLOAT_EQ(WorkDone(), 2.0f);

    game.SetGameDay(0.6f);
    target.UpdateCommand();  // 2 / T per day: 0.25 days cost 0.1667
    EXPECT_NEAR(WorkDone(), 2.0f - 0.25f * 2.0f / 3.0f, 1e-5f);
    SetFrameAge(target, 10.0f);
    target.UpdateCommand();
    EXPECT_FLOAT_EQ(WorkDone(), 0.0f);
    // The tick that brings the work to 0 leaves the command in place; it takes one more to remove
    // it.
    target.UpdateCommand();
    EXPECT_EQ(target.GetRunningCommand(), nullptr);
}

// Work of 0.0 is enough for the alert, and beginning and progressing together report the place
// once.
TEST_F(CommandsTest, CaptureOfThePlayersPlaceRaisesTheAlert) {
    target.SetOwnFaction(game.GetPlayerFactionIndex());
    target.BeginCommand(KVEntityCommandType::kCapture, "Capture", &athenian, 0.5f);
    target.AddCommandProgress(0.0f, &athenian);
    EXPECT_EQ(alerts.attacked, (std::vector<uint32_t>{1}));
}

// A siege is kept up by recent work. Begun with 0.0 it is gone at the next tick, even on the same
// day; begun with 0.5 it lasts through a tick on day 4.0 but not through one on day 4.06.
TEST_F(CommandsTest, SiegeBegunWithoutWorkExpiresOnTheNextTick) {
    athenian.SetOwnFaction(1);
    KVEntityCommand* order = KVEntityCommand::Create(registry, "Siege").release();
    athenian.SetPendingCommand(order);
    game.SetGameDay(4.0f);
    target.BeginCommand(order, &athenian, 0.0f);
    ASSERT_NE(target.GetRunningCommand(), nullptr);
    EXPECT_EQ(target.GetRunningCommand()->GetVariableOrThrow(Var::kFactionId, nullptr).i, 1);
    target.UpdateCommand();
    EXPECT_EQ(target.GetRunningCommand(), nullptr);

    // The order still belongs to the besieger and is used a second time: the target runs a command
    // of its own, so the end of the first siege did not destroy it.
    target.BeginCommand(order, &athenian, 0.5f);
    target.UpdateCommand();
    ASSERT_NE(target.GetRunningCommand(), nullptr);
    game.SetGameDay(4.06f);
    target.UpdateCommand();
    EXPECT_EQ(target.GetRunningCommand(), nullptr);
}

// The new command starts from its own 0.5 and does not add to the 2.0 of the old one. The instance
// count of 0 proves that the replaced command was destroyed and not just detached.
TEST_F(CommandsTest, AnotherCommandTypeReplacesTheRunningOne) {
    target.BeginCommand(KVEntityCommandType::kCamp, "Camp", &athenian, 2.0f);
    target.BeginCommand(KVEntityCommandType::kCapture, "Capture", &athenian, 0.5f);
    EXPECT_EQ(target.GetRunningCommand()->GetCommandKind(), KVEntityCommandType::kCapture);
    EXPECT_FLOAT_EQ(WorkDone(), 0.5f);
    EXPECT_EQ(registry.Type("Camp").GetInstanceCount(), 0);
}

// The limit is 0.0 for an ordinary building and 1.0 for a mine, and a stage exactly on it counts
// as reached. A building above its limit keeps the command for later ticks. Pulling down is
// recorded as a capture by faction 0 in mode 2.
TEST_F(CommandsTest, DestructPullsDownBuildingsAtTheirLimit) {
    struct Case {
        float stage;
        bool  mine;
        bool  pulledDown;
    };
    uint32_t id = 10;
    for (const Case& c : {Case{0.0f, false, true}, Case{0.5f, false, false}, Case{1.0f, true, true},
                          Case{1.5f, true, false}}) {
        TestBuilding& building = world.Add(new TestBuilding(app, c.stage, c.mine), id++);
        KVEntityCommand* destruct = KVEntityCommand::Create(registry, "Destruct").release();
        building.SetRunningCommand(destruct);
        building.UpdateCommand();
        EXPECT_EQ(building.captures.size(), c.pulledDown ? 1u : 0u) << c.stage << " " << c.mine;
        EXPECT_EQ(building.GetRunningCommand() == nullptr, c.pulledDown) << c.stage << " " << c.mine;
        if (c.pulledDown) {
            EXPECT_EQ(building.captures.front(), (std::pair<int, int>{0, 2}));
        }
    }
}

TEST_F(CommandsTest, UnknownCommandNameRaises) {
    EXPECT_EQ(ThrownMessage([&] { KVEntityCommand::Create(registry, "Dance"); }),
              "Command entity not found: Dance");
}

// The work of 1.5 is copied, but the last progress day goes back to -5 instead of the 3 set on the
// original. The clone counts as a second instance of its type.
TEST_F(CommandsTest, CloneKeepsVariablesButNotProgress) {
    std::unique_ptr<KVEntityCommand> order = KVEntityCommand::Create(registry, "Siege");
    order->SetFloatVariable(Var::kWorkDone, 1.5f);
    order->SetLastProgressDay(3.0f);
    std::unique_ptr<RV3EntityBase> copy = order->Clone();
    auto* clone = dynamic_cast<KVEntityCommand*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->GetFloatVariable(Var::kWorkDone), 1.5f);
    EXPECT_FLOAT_EQ(clone->GetLastProgressDay(), -5.0f);
    EXPECT_EQ(registry.Type("Siege").GetInstanceCount(), 2);
    // The null means that there is no default, so a variable that was never set raises, and the
    // message gives its number and the command's name.
    EXPECT_EQ(ThrownMessage([&] { clone->GetVariableOrThrow(Var::kFactionId, nullptr); }),
              "Command variable (26) not found in Siege and no default value was given.");
}

TEST_F(CommandsTest, ExecuteCommandTakesNoCommandOfItsOwn) {
    std::unique_ptr<KVEntityCommand> order = KVEntityCommand::Create(registry, "Capture");
    EXPECT_EQ(target.ExecuteCommand(order.get()), 0);
    EXPECT_EQ(target.ExecuteCommand(nullptr), 0);
}

// Brigade 20 stays because it leads a siege, and 21, of the same type, is put out. Pile 22 stays
// but falls from 40 to 0, while 23, whose type has autodestruct set, leaves the contents.
TEST_F(CommandsTest, ResetKeepsSiegeDummiesAndEmptiesTheOtherPiles) {
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Catapult, 1.0f);
    TestPileType keptType;
    PileDefinition burning("<autodestruct>1</autodestruct>");
    TestPileType burningType(burning.Node());
    TestWorld piles(game);  // dies before the pile types
    TestBrigade& dummy = world.Add(new TestBrigade(app, troops.get()), 20);
    dummy.MakeSiegeLeader();
    world.Add(new TestBrigade(app, troops.get()), 21);
    TestPile& kept = piles.Add(new TestPile(&keptType, app, 40.0f), 22);
    target.AddContained(world.Ref(20));
    target.AddContained(world.Ref(21));
    target.AddContained(piles.Ref(22));
    piles.Add(new TestPile(&burningType, app, 5.0f), 23);
    target.AddContained(piles.Ref(23));
    target.BeginCommand(KVEntityCommandType::kCamp, "Camp", &athenian, 2.0f);
    target.SetPendingCommand(KVEntityCommand::Create(registry, "Siege").release());
    target.Select();

    target.Reset();
    std::vector<uint32_t> ids;
    for (const KVCmdObject::Ref& ref : target.GetContents()) ids.push_back(ref->GetID());
    EXPECT_EQ(ids, (std::vector<uint32_t>{20, 22}));
    // What was put out still exists in its world and has merely lost its container.
    EXPECT_FALSE(world.Ref(21)->GetContainer().IsValid());
    EXPECT_FALSE(piles.Ref(23)->GetContainer().IsValid());
    EXPECT_FLOAT_EQ(kept.GetAmount(), 0.0f);
    EXPECT_EQ(target.GetRunningCommand(), nullptr);
    EXPECT_EQ(target.GetPendingCommand(), nullptr);
    EXPECT_FALSE(target.IsSelected());
    EXPECT_TRUE(target.IsHidden());
}

}  // namespace
