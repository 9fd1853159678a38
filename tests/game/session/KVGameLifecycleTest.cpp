/*
 * Follows a KVGame from its start-up constants through adoption by an application to destruction,
 * then checks the pause state and the clocks. The lifecycle tests let a game go and read what
 * static or shared state still points to it. The pause fixture hangs a small window tree under a
 * scene handed to the game, so SetPaused can be judged by the time object's flag and by the icon.
 * The time test drives a KVGameTime directly with fixed frames, without a game around it.
 */
#include "game/session/KVGame.h"

#include <gtest/gtest.h>

#include <memory>

#include "KVGameTestSupport.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObject.h"
#include "rv3/app/RV3App.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using kvtest::GameApp;

TEST(gameLifecycleTest, TheStartUpConstantsHoldBeforeAnyDataIsRead) {
    const KVTuning startUp;
    // The two lengths of a day must change together: 9.863013671875 seconds times 1000 is the
    // 9863.013671875 milliseconds below. The second equals 9863 + 14/1024, which a float holds
    // exactly, so it is compared without tolerance.
    EXPECT_FLOAT_EQ(9.863013671875f, KVTuning::kSecondsPerGameDay);
    EXPECT_EQ(9863.013671875f, startUp.msecInDay);
    EXPECT_EQ(90.0f, startUp.plantingDate);
    EXPECT_EQ(180.0f, startUp.milkRipeDate);
    EXPECT_EQ(270.0f, startUp.harvestDate);
    EXPECT_EQ(0.0f, KVTuning::kSheepSeasonStart);
    EXPECT_EQ(90.0f, KVTuning::kSheepSeasonEnd);
    for (const RV3Color& colour : startUp.interfaceColours)
        EXPECT_EQ(0.0f, colour.red + colour.green + colour.blue + colour.alpha) << "transparent black";
    EXPECT_STREQ("landcaravanbrigade", KVSession::kSpecialBrigades[KVSession::kBrigadeLandCaravan].typeName);
    EXPECT_STREQ("migrantbrigade", KVSession::kSpecialBrigades[KVSession::kBrigadeMigrant].typeName);
    for (const auto& kind : KVSession::kSpecialBrigades) EXPECT_STREQ("brigade", kind.className);
}

TEST(gameLifecycleTest, AGameThatNeverLoadedAMapIsDestroyedCleanly) {
    auto world = std::make_unique<GameApp>();
    KVGame& game = *world->game;
    game.SetMessageLog(std::make_unique<RV3XMLTree>(L"messages"));
    game.SetScenarioName(L"Empty");
    EXPECT_EQ(nullptr, game.GetTerrain());
    EXPECT_TRUE(game.GetRegionIndex().GetWorldPatches().empty());
    EXPECT_TRUE(game.GetRegionIndex().GetPathRegions().empty());
    EXPECT_TRUE(game.GetRegionIndex().GetMapRegions().empty());
    // Ends the game, so the reference above dangles from here on; only static state and a fresh
    // game are read below.
    world.reset();
    EXPECT_FALSE(RV3EntityGUIPageLayout::GetDefaultAnchorCallback()) << "no page keeps the dead game's link handler";
    KVGame alone;
    EXPECT_EQ(nullptr, alone.GetApp());
    EXPECT_TRUE(alone.GetObjectIds().empty());
}

// An application that adopts a new game before letting go of the old one
// keeps the new game as its world: the old one withdraws only itself. An
// object holds its application's link, not the game it was made in, so one
// made before any game and kept past them all sees each as it stands.
TEST(gameLifecycleTest, TheWorldFindsTheLatestGameOfItsApplicationUntilThatGameIsDestroyed) {
    // Declared before the games and the object, the applications outlive them, so each game still
    // has its application to withdraw from when it is destroyed.
    RV3App app, other;
    const KVWorldObject early(&app);
    EXPECT_EQ(nullptr, KVWorldContext::Of(&app));
    EXPECT_EQ(nullptr, early.GetWorld());
    auto first = std::make_unique<KVGame>(&app);
    EXPECT_EQ(first.get(), KVWorldContext::Of(&app));
    EXPECT_EQ(first.get(), early.GetWorld());
    EXPECT_EQ(nullptr, KVWorldContext::Of(&other)) << "a game is the world of its own application only";
    auto second = std::make_unique<KVGame>(&app);
    EXPECT_EQ(second.get(), KVWorldContext::Of(&app));
    first.reset();
    EXPECT_EQ(second.get(), KVWorldContext::Of(&app));
    EXPECT_EQ(second.get(), early.GetWorld());
    second.reset();
    EXPECT_EQ(nullptr, KVWorldContext::Of(&app));
    EXPECT_EQ(nullptr, early.GetWorld()) << "an object kept past its games finds none";
    EXPECT_EQ(nullptr, KVWorldContext::Of(nullptr));
    EXPECT_EQ(nullptr, KVWorldObject(nullptr).GetWorld());
}

// The pause icon as the in-game scene holds it: a page under "Items".
class gamePauseTest : public testing::Test {
protected:
    // NewWindow uses m_type while m_scene is being initialised, so m_type must stay declared above
    // it. Destruction runs backwards: the scene goes first, then the world, then the type.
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
    // Name and place are right but the class is the plain window, so SetPaused must pass it over
    // and leave it visible and enabled.
    items.AddChild(NewWindow<RV3EntityGUIWindow>(), "PauseIcon", 0.0f);  // not a page
    m_world.game->SetPaused(true);
    EXPECT_TRUE(m_world.Time().IsPaused());
    EXPECT_TRUE(items.FindChild("PauseIcon", kRV3ClassUNKN, false)->IsVisible());
    EXPECT_FALSE(items.FindChild("PauseIcon", kRV3ClassUNKN, false)->IsDisabled());

    // Without a scene there is no icon to look for, yet the flag still has to clear.
    m_world.game->SetGameScene(nullptr);
    m_world.game->SetPaused(false);
    EXPECT_FALSE(m_world.Time().IsPaused());
}

TEST_F(gamePauseTest, ThePauseIconShowsWhilePausedAndTakesNoInput) {
    RV3EntityGUIWindow& items = AddItems();
    items.AddChild(NewWindow<RV3EntityGUIPageLayout>(), "PauseIcon", 0.0f);
    RV3EntityGUIWindow& icon = *items.FindChild("PauseIcon", kRV3ClassUNKN, false);
    // Set first to show that a lock does not stop SetPaused from showing the icon, and that ending
    // the pause does not lift it.
    m_world.game->SetPauseLock(true);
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
    // With rates {0.5, 1, 4} a 100 ms frame gives 50 at index 0 and 400 at index 2. Indices 3 and
    // -1 lie outside the table and fall back to rate 1, giving 100. Pause or lock alone stops the
    // scaled time, even at rate 4.
    const Step steps[] = {
        {0, false, false, 50.0f}, {2, false, false, 400.0f}, {3, false, false, 100.0f}, {-1, false, false, 100.0f},
        {2, true, false, 0.0f},   {2, false, true, 0.0f},
    };
    // One KVGameTime runs through all the steps, so the expected clocks accumulate too: after the
    // six frames the real clock stands at 0.6 seconds, while the calendar has moved by 650 scaled
    // milliseconds divided by the length of a day.
    double realClock = 0.0;
    float  calendar = 0.0f;
    for (const Step& step : steps) {
        time.SetTimeRateIndex(step.rateIndex);
        time.SetPaused(step.paused);
        time.SetPauseLock(step.locked);
        time.Update(100.0f, KVSession::kDefaultMsecInDay);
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
    // Nothing has been registered under ID 7; GetObjectById raises for it, where FindCmdObject
    // gives an empty reference.
    GameApp world;
    EXPECT_EQ("Could not find object!", kvtest::RaisedBy([&] { world.game->GetObjectById(7); }));
}

}  // namespace
