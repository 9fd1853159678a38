// Brigade orders as a scenario author tries them at the console of the demo campaign: a troop
// brought beside the hoplites is sent running to the field east of them and gets there on its
// own legs; then it is put back at once at another spot, and a line naming no troop leaves it be;
// at last it is selected by its tag, given room for one more reinforcement and disbanded. The same
// run sets a farm alight from the console.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlayTest.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityFarm.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/gui/RV3ConsoleWindow.h"

namespace brigade_orders_play {

class ConsoleBrigadeOrders : public playtest::PlayTest {
protected:
    // The console line typed and confirmed, the console closed again.
    void AtTheConsole(const std::wstring& line) {
        ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
        ASSERT_NE(Find<RV3ConsoleWindow>(), nullptr);
        ASSERT_TRUE(RunFrames(2));
        TypeText(line);
        ASSERT_NO_FATAL_FAILURE(PressBinding(L"ConsoleEnter"));
        ASSERT_TRUE(RunFrames(2));
        ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
        ASSERT_TRUE(RunFrames(2));
    }
    static float DistanceTo(const KVBrigade& brigade, const RV3Vector& point) {
        return std::hypot(brigade.GetPosition().x - point.x, brigade.GetPosition().y - point.y);
    }
};

TEST_F(ConsoleBrigadeOrders, ATroopRunsWhereTheLineSendsItAndIsPutBackAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    ASSERT_NO_FATAL_FAILURE(AtTheConsole(L"addbrigade -pos 42 54 -tag scouts -units 4 hoplites"));
    KVBrigade* scouts = Game().FindBrigadeByTag("scouts");
    ASSERT_NE(nullptr, scouts) << "the console made no troop";

    const RV3Vector field(56.0f, 54.0f);
    ASSERT_NO_FATAL_FAILURE(AtTheConsole(L"brigadewalk -run scouts 56 54"));
    const KVEntityCommand* order = scouts->GetPendingCommand();
    ASSERT_NE(nullptr, order) << "the line gave no order";
    EXPECT_EQ(KVEntityCommandType::kMove, order->GetCommandKind());
    EXPECT_TRUE(RunUntil([&] { return DistanceTo(*scouts, field) < 2.0f; }, 3000)) << "the troop never reaches the field";

    ASSERT_NO_FATAL_FAILURE(AtTheConsole(L"movebrigade scouts -pos 44 64 -dir 0 1"));
    // A few frames after the line the men have settled into their places round the spot.
    EXPECT_LT(DistanceTo(*scouts, RV3Vector(44.0f, 64.0f)), 1.0f) << "the troop is not put there at once";
    EXPECT_NEAR(scouts->GetFacing().y, 1.0f, 0.05f) << "the troop does not face the way the line turns it";
    ASSERT_TRUE(RunFrames(30));
    EXPECT_LT(DistanceTo(*scouts, RV3Vector(44.0f, 64.0f)), 1.0f) << "the troop walks off the spot it was put on";

    // An unknown troop is the script's error, shown at the console; the game goes on.
    ASSERT_NO_FATAL_FAILURE(AtTheConsole(L"brigadewalk nobody 56 54"));
    ASSERT_TRUE(RunFrames(10));
    EXPECT_LT(DistanceTo(*scouts, RV3Vector(44.0f, 64.0f)), 1.0f);

    // In the same run: the farmstead set alight from the console burns on in the game.
    auto* farm = dynamic_cast<KVEntityFarm*>(Game().GetBuildings().FindById(730).Get());
    ASSERT_NE(nullptr, farm) << "the demo map's farmstead";
    ASSERT_NO_FATAL_FAILURE(AtTheConsole(L"ignite 730"));
    EXPECT_TRUE(farm->IsBurning()) << "the line set no fire";
    ASSERT_TRUE(RunFrames(10));
    EXPECT_TRUE(farm->IsBurning()) << "the fire went out at once";
    // The author selects the troop by its tag, lets it take one reinforcement more, and sends it home.
    ASSERT_NO_FATAL_FAILURE(AtTheConsole(L"select -tag scouts"));
    EXPECT_EQ(Game().GetSelection().GetLiveBrigades(), std::vector<KVBrigade*>{scouts}) << "the troop is not selected";
    const int32_t reinforcements = scouts->GetNumReinforcements();
    ASSERT_NO_FATAL_FAILURE(AtTheConsole(L"expandunit scouts"));
    EXPECT_EQ(scouts->GetNumReinforcements(), reinforcements + 1);
    ASSERT_NO_FATAL_FAILURE(AtTheConsole(L"disbandbrigade selected"));
    EXPECT_EQ(Game().FindBrigadeByTag("scouts"), nullptr) << "the disbanded troop is still in the game";
    EXPECT_TRUE(Game().GetSelection().GetLiveEntries().empty());
}

}  // namespace brigade_orders_play
