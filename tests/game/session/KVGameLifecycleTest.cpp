#include "game/session/KVGame.h"

#include <gtest/gtest.h>

#include <memory>

#include "KVGameTestSupport.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVSessionConstants.h"
#include "platform/SystemInfo.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

using kvtest::GameApp;

TEST(gameLifecycleTest, ANewGameHoldsTheConstructionValues) {
    plat::SetUtcSecondsForTest(1234567890);
    GameApp world;
    plat::SetUtcSecondsForTest(std::nullopt);
    const KVGame& game = *world.game;
    EXPECT_EQ(nullptr, world.game->GetGameScene());
    EXPECT_EQ(1, world.game->GetPlayerFactionIndex());
    EXPECT_EQ(KVGame::Difficulty::Normal, game.GetDifficulty());
    EXPECT_EQ(KVGame::RecruitmentRate::Normal, game.GetRecruitmentRate());
    EXPECT_EQ(KVGame::FoodProduction::Normal, game.GetFoodProduction());
    EXPECT_EQ(KVGame::GamePhase::Intro, game.GetGamePhase());
    EXPECT_TRUE(game.m_allowAlliances);
    for (bool unlocked : game.m_canBuild) EXPECT_FALSE(unlocked);
    for (bool shown : game.m_alertTipsShown) EXPECT_FALSE(shown);
    for (bool pauses : game.m_autoPause) EXPECT_FALSE(pauses);
    EXPECT_GT(game.m_discoveredArea.left, game.m_discoveredArea.right) << "an empty box";
    EXPECT_GT(game.m_discoveredArea.top, game.m_discoveredArea.bottom);
    EXPECT_EQ(650.0f, game.m_maxCitySelectDistance);
    EXPECT_EQ(220.0f, game.m_maxUnitSelectDistance);
    EXPECT_EQ(220.0f, game.m_maxBuildingSelectDistance);
    for (float level : game.m_recruitmentLevels) EXPECT_EQ(0.0275f, level);
    const RV3Color& highlight = game.m_highlightColour;
    EXPECT_EQ((std::array<float, 4>{0.9f, 0.7f, 0.0f, 1.0f}),
              (std::array<float, 4>{highlight.red, highlight.green, highlight.blue, highlight.alpha}));
    EXPECT_EQ((std::array<int32_t, 4>{1023, 1023, 0, 0}), game.m_fogRedrawArea);
    EXPECT_EQ(1234567890, game.m_sessionStart);
    EXPECT_EQ(0.0, game.m_playTime);
    EXPECT_EQ(&world.app, world.Time().GetApp());
    EXPECT_FALSE(world.Time().IsPaused());
    for (int32_t level = 0; level < KVObjectScheduler<KVBrigade>::kLevelCount; ++level)
        EXPECT_EQ(nullptr, world.game->GetBrigadeScheduler().GetBin(level)) << "no scheduler bins";
    EXPECT_EQ(&world.app, world.game->GetBrigadeScheduler().GetApp());
    EXPECT_EQ(&KVBrigade::DeleteFromGame, world.game->GetBrigadeScheduler().GetDeleteCallback());
}

TEST(gameLifecycleTest, TheStartUpConstantsHoldBeforeAnyDataIsRead) {
    EXPECT_FLOAT_EQ(9.863013671875f, KVSession::g_secondsPerGameDay);
    EXPECT_EQ(9863.013671875f, KVSession::g_msecInDay);
    EXPECT_EQ(90.0f, KVSession::g_plantingDate);
    EXPECT_EQ(180.0f, KVSession::g_milkRipeDate);
    EXPECT_EQ(270.0f, KVSession::g_harvestDate);
    EXPECT_EQ(0.0f, KVSession::g_sheepSeasonStart);
    EXPECT_EQ(90.0f, KVSession::g_sheepSeasonEnd);
    for (const RV3Color& colour : KVSession::g_interfaceColours)
        EXPECT_EQ(0.0f, colour.red + colour.green + colour.blue + colour.alpha) << "transparent black";
    EXPECT_STREQ("landcaravanbrigade", KVSession::kSpecialBrigades[KVSession::kBrigadeLandCaravan].typeName);
    EXPECT_STREQ("migrantbrigade", KVSession::kSpecialBrigades[KVSession::kBrigadeMigrant].typeName);
    for (const auto& kind : KVSession::kSpecialBrigades) EXPECT_STREQ("brigade", kind.className);
}

TEST(gameLifecycleTest, AGameThatNeverLoadedAMapIsDestroyedCleanly) {
    auto world = std::make_unique<GameApp>();
    world->game->m_messageLog = std::make_unique<RV3XMLTree>(L"messages");
    world->game->m_scenarioName = L"Empty";
    world.reset();
    KVGame alone;
}

// The pause icon as the in-game scene holds it: a page under "Items".
class gamePauseTest : public testing::Test {
protected:
    gamePauseTest() : m_scene(NewWindow<RV3EntityGUIScene>()) { m_world.game->SetGameScene(m_scene.get()); }

    template <class W>
    std::unique_ptr<W> NewWindow() {
        m_type.AddInstance();
        return std::make_unique<W>(&m_type);
    }
    RV3EntityGUIWindow& AddItems() {
        m_scene->AddChild(NewWindow<RV3EntityGUIWindow>(), "Items", 0.0f);
        return *m_scene->FindChild("Items", kRV3ClassUNKN, false);
    }

    RV3EntityGUIWindowType            m_type{nullptr, nullptr};
    GameApp                           m_world;
    std::unique_ptr<RV3EntityGUIScene> m_scene;
};

TEST_F(gamePauseTest, PausingWithoutAPauseIconOnlySetsTheFlag) {
    RV3EntityGUIWindow& items = AddItems();
    items.AddChild(NewWindow<RV3EntityGUIWindow>(), "PauseIcon", 0.0f);  // not a page
    m_world.game->SetPaused(true);
    EXPECT_TRUE(m_world.Time().IsPaused());
    EXPECT_TRUE(items.FindChild("PauseIcon", kRV3ClassUNKN, false)->IsVisible());
    EXPECT_FALSE(items.FindChild("PauseIcon", kRV3ClassUNKN, false)->IsDisabled());

    m_world.game->SetGameScene(nullptr);
    m_world.game->SetPaused(false);
    EXPECT_FALSE(m_world.Time().IsPaused());
}

TEST_F(gamePauseTest, ThePauseIconShowsWhilePausedAndTakesNoInput) {
    RV3EntityGUIWindow& items = AddItems();
    items.AddChild(NewWindow<RV3EntityGUIPageLayout>(), "PauseIcon", 0.0f);
    RV3EntityGUIWindow& icon = *items.FindChild("PauseIcon", kRV3ClassUNKN, false);
    m_world.Time().SetPauseLock(true);
    m_world.game->SetPaused(true);
    EXPECT_TRUE(icon.IsVisible());
    EXPECT_TRUE(icon.IsDisabled());
    m_world.game->SetPaused(false);
    EXPECT_FALSE(icon.IsVisible());
    EXPECT_TRUE(m_world.Time().IsPauseLocked()) << "the lock is not the flag";
}

TEST(gameTimeTest, AFrameAdvancesTheCalendarByTheRateAndTheRealClockAlways) {
    KVGameTime time;
    time.GetTimeRates() = {0.5f, 1.0f, 4.0f};
    struct Step {
        int32_t rateIndex;
        bool    paused;
        bool    locked;
        float   scaledMs;  // the scaled frame time of a 100 ms frame
    };
    const Step steps[] = {
        {0, false, false, 50.0f}, {2, false, false, 400.0f}, {3, false, false, 100.0f}, {-1, false, false, 100.0f},
        {2, true, false, 0.0f},   {2, false, true, 0.0f},
    };
    double realClock = 0.0;
    float  calendar = 0.0f;
    for (const Step& step : steps) {
        time.SetTimeRateIndex(step.rateIndex);
        time.SetPaused(step.paused);
        time.SetPauseLock(step.locked);
        time.Update(100.0f);
        realClock += 0.1;
        calendar += step.scaledMs / KVSession::kDefaultMsecInDay;
        EXPECT_EQ(step.scaledMs, time.GetScaledFrameTime()) << step.rateIndex;
        EXPECT_EQ(100.0f, time.GetRealFrameTime());
        EXPECT_DOUBLE_EQ(realClock, time.GetRealClock());
        EXPECT_FLOAT_EQ(calendar, time.GetCalendarClock());
        EXPECT_FLOAT_EQ(calendar, time.GetDay());
    }
}

TEST(gameObjectsTest, AnIdOutsideTheMapIsNotFound) {
    GameApp world;
    EXPECT_EQ("Could not find object!", kvtest::RaisedBy([&] { world.game->GetObjectById(7); }));
}

}  // namespace
