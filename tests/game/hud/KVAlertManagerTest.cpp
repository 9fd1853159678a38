/*
 * Checks how alerts are recorded, ranked, announced, visited and dropped. Raise files a record
 * under its light and region, and the level it gets bears on sound, pause and caption at once;
 * dropping stale alerts, colouring the lights and following the cursor wait for the next Frame.
 * Tests therefore run a Frame before they check those, and leave it out to look at the state in
 * between. Sounds, captions and camera moves pile up in lists, so the table-driven tests clear
 * what they compare, and the alerts, between cases, and mostly take new ids because earlier
 * brigades stay in the world.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "AlertTestSupport.h"
#include "game/ai/KVAISession.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3Exception.h"

namespace alertmanagertest {

using namespace alerttest;
using Light = KVAlertManager::AlertLights;
using Phase = KVGame::GamePhase;

class AlertManagerTest : public AlertFixture {
protected:
    // The instance is counted on the type before it is created. Calling release gives up the smart
    // pointer's hold and leaves the command with the brigade.
    void GivePendingAttack(AlertBrigade& brigade) {
        attackType.AddInstance();
        brigade.SetPendingCommand(static_cast<KVEntityCommand*>(attackType.CreateInstance().release()));
    }
    // Reads the entry as markup before turning it back to text, while Plain wraps it unparsed in
    // one character node. Pause captions are compared with this form and first-time tips with the
    // other, so a caption that took the wrong route fails.
    static std::string Parsed(const char* name) {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(ToUTF8(GetLanguage(kLanguageKV).GetStringByName(name)->text));
        return gamescenetest::Text(tree);
    }
    static std::string Plain(const char* name) {
        return gamescenetest::Text(RV3XMLTree(nullptr, new RV3XMLCData(GetLanguage(kLanguageKV).GetStringByName(name)->text)));
    }
};

TEST_F(AlertManagerTest, ABrigadeRaisingEveryTickKeepsOneRecordOfItsFirstRaise) {
    AlertBrigade& hungry = Brigade(10, kPlayer, {2.0f, 3.0f});
    hungry.SetSupplies(0.0f);
    Raise(Light::BuildingLight, 10);
    // Five more raises, each a tenth of a day later and one unit further on, from x 3 to x 7. Day
    // and place of the first raise must stay, while the last day follows: 1.0 + 0.1 * 5 = 1.5.
    for (int tick = 1; tick <= 5; ++tick) {
        game->SetGameDay(1.0f + 0.1f * static_cast<float>(tick));
        hungry.StandIn(west, {2.0f + static_cast<float>(tick), 3.0f});
        Raise(Light::BuildingLight, 10);
        Frame();
    }
    ASSERT_EQ(alerts->GetAlerts(Light::BuildingLight).size(), 1u);
    const KVAlertManager::AlertRecord& record = Record(Light::BuildingLight, 10);
    EXPECT_EQ(record.level, 3);
    EXPECT_FLOAT_EQ(record.raisedDay, 1.0f);
    EXPECT_FLOAT_EQ(record.raisedPos.x, 2.0f);
    EXPECT_FLOAT_EQ(record.raisedPos.y, 3.0f);
    EXPECT_FLOAT_EQ(record.lastRaisedDay, 1.5f);
    // One sound for six raises: a repeat for a listed object updates its record and is not
    // announced again.
    EXPECT_EQ(sound.sounds, (std::vector<int32_t>{8}));
    EXPECT_EQ(alerts->GetAlertGroup(Light::BuildingLight).size(), 1u);
}

TEST_F(AlertManagerTest, TwoSightingsAtOnePlaceGetLevelsThreeAndZeroAndOnlyTheFirstPauses) {
    game->SetAutoPause(KVGame::kAutoPauseVisible, true);
    Brigade(21, kEnemy, {4.0f, 4.0f});
    Brigade(22, kEnemy, {4.0f, 4.0f});
    Raise(Light::UnitVisibleLight, 21);
    Raise(Light::UnitVisibleLight, 22);

    EXPECT_EQ(Record(Light::UnitVisibleLight, 21).level, 3);
    // No distance and no days from brigade 21 give score 0 and so level 0. The alert is still
    // recorded, but it adds neither a sound nor a caption to the lists below.
    EXPECT_EQ(Record(Light::UnitVisibleLight, 22).level, 0);
    EXPECT_EQ(sound.sounds, (std::vector<int32_t>{10}));
    EXPECT_TRUE(game->GetGameTime().IsPaused());
    EXPECT_EQ(captions->captions, (std::vector<std::string>{Parsed("AlertPause_EnemySighted")}));
    EXPECT_EQ(captions->times, (std::vector<float>{3.0f}));
    // Both are listed and tracked, in the order they joined the region.
    EXPECT_EQ(Index(Light::UnitVisibleLight), "7: 21 22;");
    EXPECT_EQ(alerts->GetFirstAlertObject()->GetID(), 21u);
}

TEST_F(AlertManagerTest, LevelsFollowTheScoreAgainstTheLightsEarlierAlerts) {
    // Half the distance plus half the age against every earlier alert of a level: 2, 5, 10.
    struct Case {
        const char* what;
        float       distance, days;
        int32_t     level;
    };
    // The scores sit exactly on the limits: 4 / 2 = 2, then 6 / 2 + 4 / 2 = 5, then 16 / 2 + 4 / 2
    // = 10. A limit therefore belongs to the higher level.
    const Case cases[] = {
        {"at the same place and day", 0.0f, 0.0f, 0},
        {"score 2 reaches level 1", 4.0f, 0.0f, 1},
        {"score 5 reaches level 2", 6.0f, 4.0f, 2},
        {"score 10 reaches level 3", 16.0f, 4.0f, 3},
    };
    uint32_t id = 30;
    for (const Case& c : cases) {
        // Alerts left from the case before would enter the score, so each case starts with an
        // empty light on day 1 and has one earlier alert to measure against.
        alerts->ClearAlerts();
        game->SetGameDay(1.0f);
        Brigade(id, kEnemy, {1.0f, 1.0f});
        Raise(Light::UnitVisibleLight, id++);
        game->SetGameDay(1.0f + c.days);
        Brigade(id, kEnemy, {1.0f + c.distance, 1.0f});
        Raise(Light::UnitVisibleLight, id);
        EXPECT_EQ(Record(Light::UnitVisibleLight, id).level, c.level) << c.what;
        ++id;
    }
}

TEST_F(AlertManagerTest, AnAlertExpiresSixGameDaysAfterItsLastRaiseButNotWhilePaused) {
    AlertBrigade& hungry = Brigade(10, kPlayer, {2.0f, 3.0f});
    // With no supplies the alert's condition holds throughout, so only its age can remove it.
    hungry.SetSupplies(0.0f);
    Raise(Light::BuildingLight, 10);

    game->SetPaused(true);
    // Fifty frames of a whole day each would pass the six-day limit many times over if the day
    // moved.
    for (int frame = 0; frame < 50; ++frame) Frame(game->GetTuning().msecInDay);
    EXPECT_EQ(alerts->GetAlerts(Light::BuildingLight).size(), 1u) << "the game day stands still while paused";
    game->SetPaused(false);

    game->SetGameDay(7.0f);
    // A frame of no length, so that it does not move the day past the exact limit just set.
    Frame(0.0f);
    EXPECT_EQ(alerts->GetAlerts(Light::BuildingLight).size(), 1u) << "exactly six days is not more than six";
    game->SetGameDay(7.01f);
    Frame(0.0f);
    EXPECT_TRUE(alerts->GetAlerts(Light::BuildingLight).empty());
    EXPECT_TRUE(alerts->GetAlertGroup(Light::BuildingLight).empty());
    EXPECT_EQ(Index(Light::BuildingLight), "");
}

TEST_F(AlertManagerTest, AnAlertWhoseConditionEndsOrWhoseObjectGoesIsDroppedAtOnce) {
    AlertBrigade& hungry = Brigade(10, kPlayer, {2.0f, 3.0f});
    hungry.SetSupplies(0.0f);
    Brigade(11, kPlayer, {3.0f, 3.0f}).SetSupplies(0.5f);
    Raise(Light::BuildingLight, 10);
    Raise(Light::BuildingLight, 11);
    // Ends the shortage of brigade 10 only; the 0.5 of brigade 11 is still low enough to keep its
    // alert.
    hungry.SetSupplies(5.0f);
    Frame();
    EXPECT_EQ(Index(Light::BuildingLight), "7: 11;");
    world.Destroy(11);
    Frame();
    EXPECT_TRUE(alerts->GetAlerts(Light::BuildingLight).empty());
    EXPECT_EQ(Index(Light::BuildingLight), "");
}

TEST_F(AlertManagerTest, AnAttackingBrigadeNearTheMouseGetsLevelFour) {
    struct Case {
        const char* what;
        RV3Vector   mouse;
        int32_t     level;
        std::vector<int32_t> sounds;
        bool        unseen;
    };
    // The brigade stands 2 units from the first mouse position and 5 from the second. Near the
    // mouse the alert gets level 4, makes no sound and does not mark the light unseen. Further
    // away it gets 2, although a first alert without a pending attack gets 3 in the tests above.
    const Case cases[] = {
        {"within 0.3 of the ground width", {2.0f, 2.0f}, 4, {}, false},
        {"further away", {9.0f, 2.0f}, 2, {9}, true},
    };
    uint32_t id = 40;
    for (const Case& c : cases) {
        alerts->ClearAlerts();
        sound.sounds.clear();
        alerts->mouse = c.mouse;
        AlertBrigade& attacker = Brigade(id, kPlayer, {4.0f, 2.0f});
        GivePendingAttack(attacker);
        Raise(Light::UnitAttackLight, id);
        EXPECT_EQ(Record(Light::UnitAttackLight, id).level, c.level) << c.what;
        EXPECT_EQ(sound.sounds, c.sounds) << c.what;
        EXPECT_EQ(alerts->IsUnseen(Light::UnitAttackLight), c.unseen) << c.what;
        ++id;
    }
}

TEST_F(AlertManagerTest, TheHotKeyVisitsTheAlertsInRegionAndListOrderAndWraps) {
    Brigade(52, kEnemy, {2.0f, 2.0f});
    Brigade(51, kEnemy, {14.0f, 2.0f});
    Brigade(53, kEnemy, {6.0f, 2.0f});
    for (uint32_t id : {52u, 51u, 53u}) Raise(Light::UnitVisibleLight, id);
    // Regions come in order of their number, and the brigades within one in the order they joined
    // it, so 51 is listed first although it was raised second.
    EXPECT_EQ(Index(Light::UnitVisibleLight), "3: 51;7: 52 53;");
    EXPECT_TRUE(alerts->IsUnseen(Light::UnitVisibleLight));

    std::vector<float> xs;
    // Each press goes to the tracked alert and then moves the tracker on: 52 at x 2, 53 at x 6,
    // over the end to 51 at x 14, then 52 again. That leaves the tracker on 53.
    for (int press = 0; press < 4; ++press) {
        alerts->OnNextAlertKey(Light::UnitVisibleLight);
        xs.push_back(camera->moves.back().x);
    }
    // The last new alert put the tracker on the first alert of its region (7).
    EXPECT_EQ(xs, (std::vector<float>{2.0f, 6.0f, 14.0f, 2.0f}));
    // Visiting alerts with the key marks the light seen, as the mouse does, but opens no page.
    EXPECT_FALSE(alerts->IsUnseen(Light::UnitVisibleLight));
    EXPECT_EQ(Tracked(Light::UnitVisibleLight), 53u);
    EXPECT_EQ(alerts->GetShownPage(), -1);
}

TEST_F(AlertManagerTest, TheHotKeyWithEveryAlertNearTheMouseGoesToItsStartAndAdvancesOnce) {
    alerts->mouse = {3.0f, 2.0f};
    for (uint32_t id : {61u, 62u, 63u}) {
        // Places the brigades at x 2.0, 2.5 and 3.0, all near the mouse at x 3.
        Brigade(id, kEnemy, {2.0f + 0.5f * static_cast<float>(id - 61), 2.0f});
        Raise(Light::UnitVisibleLight, id);
    }
    ASSERT_EQ(Tracked(Light::UnitVisibleLight), 61u);
    // The key passes over alerts near the mouse. Here that is all of them, so the search comes
    // round to 61, where it began, goes there after all and moves the tracker on by one.
    alerts->OnNextAlertKey(Light::UnitVisibleLight);
    ASSERT_EQ(camera->moves.size(), 1u);
    EXPECT_FLOAT_EQ(camera->moves[0].x, 2.0f);
    EXPECT_EQ(Tracked(Light::UnitVisibleLight), 62u);

    // One alert away from the mouse is the one the key goes to.
    alerts->mouse = {2.0f, 2.0f};
    alerts->reach = 3.0f;  // 0.75 around the mouse: 61 and 62 are near, 63 is not
    // The tracker stands on 62, which is 0.5 from the mouse and is skipped. 63 is 1.0 away,
    // outside the 0.75, so the camera goes there and the tracker wraps to 61.
    alerts->OnNextAlertKey(Light::UnitVisibleLight);
    EXPECT_FLOAT_EQ(camera->moves.back().x, 3.0f);
    EXPECT_EQ(Tracked(Light::UnitVisibleLight), 61u);
}

TEST_F(AlertManagerTest, WithOnlyGoneObjectsInTheIndexTheHotKeyEndsAndMovesNothing) {
    Brigade(71, kEnemy, {2.0f, 2.0f});
    Brigade(72, kEnemy, {14.0f, 2.0f});
    Raise(Light::UnitVisibleLight, 71);
    Raise(Light::UnitVisibleLight, 72);
    // No Frame follows, so the index still lists both ids although their objects are gone. The key
    // has to notice this itself and stop after one round.
    world.Destroy(71);
    world.Destroy(72);
    alerts->OnNextAlertKey(Light::UnitVisibleLight);
    EXPECT_TRUE(camera->moves.empty());
    // Zero means that the light tracks nothing.
    EXPECT_EQ(Tracked(Light::UnitVisibleLight), 0u);
    // A second press after the tracker gave up ends the same way; the next frame drops them.
    alerts->OnNextAlertKey(Light::UnitVisibleLight);
    EXPECT_TRUE(camera->moves.empty());
    Frame();
    EXPECT_EQ(Index(Light::UnitVisibleLight), "");
}

TEST_F(AlertManagerTest, ABrigadeChangingRegionMovesBetweenListsWithoutMovingTheTracker) {
    AlertBrigade& a = Brigade(81, kEnemy, {2.0f, 2.0f});
    Brigade(82, kEnemy, {14.0f, 2.0f});
    Raise(Light::UnitVisibleLight, 81);
    Raise(Light::UnitVisibleLight, 82);
    // Brigade 82 is the latest new alert and the first of its region, which is why it is tracked.
    ASSERT_EQ(Tracked(Light::UnitVisibleLight), 82u);
    a.StandIn(east, {15.0f, 2.0f});
    // A raise for a known object that now stands in another region files it at the end of that
    // region's list. As it is no new alert, the tracker stays where it was.
    Raise(Light::UnitVisibleLight, 81);
    EXPECT_EQ(Index(Light::UnitVisibleLight), "3: 82 81;");
    EXPECT_EQ(Tracked(Light::UnitVisibleLight), 82u);
    EXPECT_EQ(Record(Light::UnitVisibleLight, 81).region, nameless);
    // The region follows the brigade, but the place of the first raise is kept.
    EXPECT_FLOAT_EQ(Record(Light::UnitVisibleLight, 81).raisedPos.x, 2.0f);
}

TEST_F(AlertManagerTest, ClearingTheWorldGreysTheLightsAndForgetsTheFirstAlertObject) {
    Brigade(91, kEnemy, {2.0f, 2.0f});
    Raise(Light::UnitVisibleLight, 91);
    Frame();
    // Makes sure that the light was coloured before, or the grey found below would prove nothing.
    ASSERT_NE(Colour(Light::UnitVisibleLight)[0], 0.25f);
    game->ClearWorld(true);
    EXPECT_FALSE(alerts->GetFirstAlertObject().IsValid());
    EXPECT_FALSE(alerts->IsUnseen(Light::UnitVisibleLight));
    // The tracker and the unseen mark are reset by the clearing itself; the colours change only
    // with a frame.
    Frame();
    for (uint32_t light = 0; light < KVAlertManager::kLightCount; ++light)
        EXPECT_EQ(Colour(light), (std::array<float, 3>{0.25f, 0.25f, 0.25f})) << light;
}

TEST_F(AlertManagerTest, LightsBlinkOnRealTimeWhileUnseenAndStandAtThreeQuartersOnceSeen) {
    Brigade(101, kPlayer, {2.0f, 2.0f}).SetSupplies(0.0f);
    AlertBrigade& attacked = Brigade(102, kPlayer, {3.0f, 2.0f});
    // Keeps the attack alert valid; otherwise the first frame would drop it and the light would
    // turn grey.
    attacked.fighting = true;
    Raise(Light::BuildingLight, 101);
    Raise(Light::UnitAttackLight, 102);
    game->SetPaused(true);  // real time: the lights blink on while paused

    const float supply[3] = {210.0f / 255.0f, 194.0f / 255.0f, 17.0f / 255.0f};
    const float attack[3] = {197.0f / 255.0f, 2.0f / 255.0f, 1.0f / 255.0f};
    struct Case {
        float ms;
        float supplyFactor, attackFactor;
    };
    // Supply: a triangle of 4 x the seconds, period 2; attack: full for 1/8 s of each 1/4 s.
    const Case cases[] = {{100.0f, 0.4f, 1.0f}, {100.0f, 0.8f, 0.75f}, {200.0f, 0.4f, 0.75f}, {150.0f, 0.2f, 1.0f}};
    for (const Case& c : cases) {
        Frame(c.ms);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Colour(Light::BuildingLight)[i], supply[i] * c.supplyFactor, 1e-5f) << c.ms;
            EXPECT_NEAR(Colour(Light::UnitAttackLight)[i], attack[i] * c.attackFactor, 1e-5f) << c.ms;
        }
    }
    // The mouse over the light marks its alerts seen; the page opens beside it.
    alerts->cursor = {0.12f, 0.02f};
    Frame();
    EXPECT_FALSE(alerts->IsUnseen(Light::UnitAttackLight));
    EXPECT_EQ(alerts->GetShownPage(), Light::UnitAttackLight);
    // Seen alerts hold their light at three quarters, whatever point the blinking had reached.
    EXPECT_NEAR(Colour(Light::UnitAttackLight)[0], attack[0] * 0.75f, 1e-6f);
    EXPECT_EQ(lights[Light::UnitAttackLight]->GetAlpha(), 1.0f);
    EXPECT_TRUE(page->IsVisible());
    EXPECT_TRUE(backgroundWindow->IsVisible());
    // Off the light but on the page's background the page stays; off both it closes.
    alerts->cursor = {backgroundWindow->GetPos().x + 0.2f, backgroundWindow->GetPos().y + 0.02f};
    Frame();
    EXPECT_EQ(alerts->GetShownPage(), Light::UnitAttackLight);
    alerts->cursor = {-5.0f, -5.0f};
    Frame();
    EXPECT_EQ(alerts->GetShownPage(), -1);
    EXPECT_FALSE(page->IsVisible());
}

TEST_F(AlertManagerTest, TheFirstEnemyTipShowsOnceWithoutPauseOrPauseCaption) {
    game->SetGamePhase(Phase::Prelude);
    game->SetAutoPause(KVGame::kAutoPauseVisible, true);
    Brigade(111, kEnemy, {2.0f, 2.0f});
    Raise(Light::UnitVisibleLight, 111);
    EXPECT_EQ(Record(Light::UnitVisibleLight, 111).level, 3);
    // The tip takes the place of the pause and its caption although the player's flag is set; the
    // sound is played all the same.
    EXPECT_EQ(captions->captions, (std::vector<std::string>{Plain("AlertTip_FirstEnemy")}));
    EXPECT_EQ(captions->times, (std::vector<float>{10.0f}));
    EXPECT_FALSE(game->GetGameTime().IsPaused());
    EXPECT_TRUE(game->IsAlertTipShown(KVGame::kTipFirstEnemy));
    EXPECT_EQ(sound.sounds, (std::vector<int32_t>{10}));

    // The next serious sighting pauses as the player asked.
    Brigade(112, kEnemy, {22.0f, 2.0f});
    Raise(Light::UnitVisibleLight, 112);
    EXPECT_TRUE(game->GetGameTime().IsPaused());
    ASSERT_EQ(captions->captions.size(), 2u);
    EXPECT_EQ(captions->captions[1], Parsed("AlertPause_EnemySighted"));
}

TEST_F(AlertManagerTest, FirstTimeTipsOfSpottedAndRaidingBrigadesPause) {
    struct Case {
        const char* what;
        Phase       phase;
        const char* tag;
        int32_t     goalType, parentType;  // -1: none
        const char* caption;               // null: no tip
        uint32_t    flag;
    };
    // A tip needs the right phase together with a tag, a raid goal or a goal whose parent is a
    // raid. The last two rows each miss one part: the phase is too early, or neither the goal nor
    // its parent is a raid.
    const Case cases[] = {
        {"a tagged brigade", Phase::Rurevuz, "DolmarchHoplite2", -1, -1, "AlertTip_DolmarchSpotted",
         KVGame::kTipVelkorSpotted},
        {"a raid goal's brigade", Phase::Vidoduvi, "", KVAIGoal::kGoalRaid, -1, "AlertTip_FirstRaiders",
         KVGame::kTipFirstRaiders},
        {"a goal serving a raid", Phase::Game, "", 2, KVAIGoal::kGoalRaid, "AlertTip_FirstRaiders",
         KVGame::kTipFirstRaiders},
        {"raiders before the phase", Phase::Rurevuz, "", KVAIGoal::kGoalRaid, -1, nullptr, 0},
        {"a goal of another kind", Phase::Game, "", 2, 4, nullptr, 0},
    };
    uint32_t id = 120;
    for (const Case& c : cases) {
        for (uint32_t tip = 0; tip < KVGame::kAlertTipCount; ++tip) game->SetAlertTipShown(tip, false);
        // The first-enemy tip counts as shown, or it would come up in place of the tip under test.
        game->SetAlertTipShown(KVGame::kTipFirstEnemy, true);
        // A case with a tip leaves the game paused, which would hide whether the next one pauses
        // it.
        game->SetPaused(false);
        game->SetGamePhase(c.phase);
        captions->captions.clear();
        alerts->ClearAlerts();
        kvworldtest::TestFactionType goalFactionType{"raiders"};
        kvworldtest::TestFaction goalFaction{&goalFactionType};
        goalFaction.SetAISession(&game->GetAISession());
        AlertBrigade& brigade = Brigade(id, kEnemy, {2.0f, 2.0f});
        brigade.SetScriptTag(c.tag);
        if (c.goalType >= 0) {
            KVAIGoal::GoalRef goal = (new kvaitest::KindGoal(&goalFaction, c.goalType))->GetSelf();
            if (c.parentType >= 0) goal->parentGoal = (new kvaitest::KindGoal(&goalFaction, c.parentType))->GetSelf();
            // The brigade serves the goal through a task force of the goal's faction.
            KVFactionTaskForce::Ref force = (new KVFactionTaskForce(&goalFaction))->GetSelf();
            force->SetGoal(goal);
            brigade.SetTaskForce(force, 0);
        }
        Raise(Light::UnitVisibleLight, id);
        if (c.caption) {
            EXPECT_EQ(captions->captions, (std::vector<std::string>{Plain(c.caption)})) << c.what;
            EXPECT_TRUE(game->GetGameTime().IsPaused()) << c.what;
            EXPECT_TRUE(game->IsAlertTipShown(c.flag)) << c.what;
        } else {
            EXPECT_TRUE(captions->captions.empty()) << c.what;
            EXPECT_FALSE(game->GetGameTime().IsPaused()) << c.what;
        }
        // The brigade goes before the goal's faction, which leaves scope at the end of this pass.
        world.Destroy(id++);
    }
}

TEST_F(AlertManagerTest, AGoalOfAKindOrServingOneIsOfThatKindWhileItsParentLives) {
    kvworldtest::TestFactionType factionType{"raiders"};
    kvworldtest::TestFaction faction{&factionType};
    faction.SetAISession(&game->GetAISession());
    KVAIGoal::GoalRef raid = (new kvaitest::KindGoal(&faction, KVAIGoal::kGoalRaid))->GetSelf();
    KVAIGoal::GoalRef escort = (new kvaitest::KindGoal(&faction, 2))->GetSelf();
    KVAIGoal::GoalRef picket = (new kvaitest::KindGoal(&faction, 3))->GetSelf();
    escort->parentGoal = raid;
    picket->parentGoal = escort;
    // The raid is two links away: picket serves escort, and escort serves raid. The goal's own
    // kind counts too, as the next line shows.
    EXPECT_TRUE(picket->IsGoalType(KVAIGoal::kGoalRaid));
    EXPECT_TRUE(picket->IsGoalType(3));
    EXPECT_FALSE(picket->IsGoalType(4));
    // Erasing the raid from its faction ends it, although raid and escort's parent link still
    // refer to it. The chain then stops at escort.
    faction.GetGoals().Erase(raid);
    EXPECT_FALSE(picket->IsGoalType(KVAIGoal::kGoalRaid));
    // A loop of parent links ends.
    raid = (new kvaitest::KindGoal(&faction, 1))->GetSelf();
    raid->parentGoal = picket;
    escort->parentGoal = raid;
    // The links now run from picket to escort to raid and back to picket. None of the three is of
    // the raid kind, so the search must notice the loop and answer false.
    EXPECT_FALSE(picket->IsGoalType(KVAIGoal::kGoalRaid));
}

TEST_F(AlertManagerTest, ValidityOfTheAttackLightByKind) {
    struct Case {
        const char*                  what;
        std::function<void()>        arrange;
        bool                         kept;
    };
    // Declared before the table because its functions capture the brigade by reference and change
    // it.
    AlertBrigade& brigade = Brigade(131, kPlayer, {2.0f, 2.0f});
    const Case cases[] = {
        {"a brigade not attacked lately", [] {}, false},
        {"a brigade attacked lately", [&] { brigade.fighting = true; }, true},
        {"an enemy's brigade attacked lately", [&] {
             brigade.fighting = true;
             brigade.SetOwnFaction(kEnemy);
         }, false},
    };
    for (const Case& c : cases) {
        // Undoes what the case before arranged, since all cases share one brigade.
        brigade.fighting = false;
        brigade.SetOwnFaction(kPlayer);
        alerts->ClearAlerts();
        c.arrange();
        Raise(Light::UnitAttackLight, 131);
        Frame();
        EXPECT_EQ(alerts->GetAlerts(Light::UnitAttackLight).size(), c.kept ? 1u : 0u) << c.what;
    }

    // A building under capture keeps its alert; an object of no known kind raises.
    kvworldtest::TestWorld others(*game);
    kvworldtest::TestBuilding& held = others.Add(new kvworldtest::TestBuilding(&session, 1.0f, false), 132);
    held.SetOwnFaction(kPlayer);
    captureType.AddInstance();
    // The running capture command alone makes the alert valid; the building has no recent attack
    // to show.
    held.SetRunningCommand(static_cast<KVEntityCommand*>(captureType.CreateInstance().release()));
    alerts->ClearAlerts();
    alerts->RaiseAlert(Light::UnitAttackLight, others.Ref(132));
    Frame();
    EXPECT_EQ(alerts->GetAlerts(Light::UnitAttackLight).size(), 1u);
    kvworldtest::TestObject& plain = others.Add(new kvworldtest::TestObject(&session), 133);
    plain.SetOwnFaction(kPlayer);
    // Raising does not look at the object's kind, so this succeeds. The next frame's validity
    // check is what throws, naming the object's id and the light's index.
    alerts->RaiseAlert(Light::UnitAttackLight, others.Ref(133));
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { Frame(); }),
              "Error updating alert tracker. Object is unrecognized type. (133, 1)");
    // Empties the lights while the objects of the local world still exist.
    alerts->ClearAlerts();
}

TEST_F(AlertManagerTest, RaisesThatCannotBeRecordedRaiseAndRecordNothing) {
    Brigade(141, kEnemy, {40.0f, 2.0f}, nullptr).StandIn(nullptr, {40.0f, 2.0f});
    // Three is the first index past the lights. Raising and the key each check it and have their
    // own message.
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { Raise(3, 141); }), "Invalid alert light index.");
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { alerts->OnNextAlertKey(3); }),
              "Light index exceeds number of alert lights.");
    for (uint32_t light = 0; light < KVAlertManager::kLightCount; ++light)
        EXPECT_TRUE(alerts->GetAlerts(light).empty());
}

// The world patches end at the map's far edge: a brigade standing on it is in none (its tick
// finds no patch past the last column), and one past it neither. The news their ticks raise is
// kept under no region, as on a patch of no named region, and the light's key still finds it.
TEST_F(AlertManagerTest, NewsOfABrigadeInNoWorldPatchIsKeptUnderNoRegion) {
    // Two columns of 11.52 put the far edge at x = 23.04.
    const RV3Vector edge(2.0f * 11.52f, 2.0f);
    AlertBrigade& hungry = Brigade(151, kPlayer, edge);
    hungry.StandIn(nullptr, edge);
    hungry.SetSupplies(0.0f);
    AlertBrigade& beyond = Brigade(152, kEnemy, {40.0f, 2.0f});
    beyond.StandIn(nullptr, {40.0f, 2.0f});
    KVWorldEvents* events = game->GetWorldEvents();
    ASSERT_NE(events, nullptr);
    // The news goes through the world's events, not through Raise, so the whole way from a brigade
    // without a patch is covered.
    events->AlertUpkeepUnpaid(hungry);
    events->EnemySighted(beyond);
    // The largest 32-bit number is the index key for no region; the record itself then holds a
    // null region.
    const std::string none = std::to_string(0xFFFFFFFFu);
    EXPECT_EQ(Index(Light::BuildingLight), none + ": 151;");
    EXPECT_EQ(Index(Light::UnitVisibleLight), none + ": 152;");
    EXPECT_EQ(Record(Light::BuildingLight, 151).region, nullptr);
    EXPECT_EQ(Record(Light::BuildingLight, 151).level, 3);
    Frame();
    // Lacking a patch is no reason to drop an alert: its condition still holds, so the frame keeps
    // it.
    EXPECT_EQ(alerts->GetAlerts(Light::BuildingLight).size(), 1u);
    alerts->OnNextAlertKey(Light::BuildingLight);
    ASSERT_EQ(camera->moves.size(), 1u);
    EXPECT_FLOAT_EQ(camera->moves.back().x, edge.x);
}

TEST_F(AlertManagerTest, InitNamesTheFirstMissingElement) {
    struct Case {
        const char* removed;
        const char* message;
    };
    const Case cases[] = {
        {"Items", "Error initializing alert manager. Items window not found."},
        {"UnitAttackLight", "Error initializing Alert Manager. GUI Element UnitAttackLight not found."},
        {"AlertText", "Error initializing Alert Manager. GUI Element AlertText not found."},
    };
    for (const Case& c : cases) {
        gamescenetest::TestScene other(game);
        auto items = std::make_unique<RV3EntityGUIWindow>(nullptr);
        // AlertText is in no case added, so its message appears only once the other elements have
        // been found. With UnitAttackLight removed two are missing, and the message must name the
        // one looked up first.
        for (const char* name : {"BuildingLight", "UnitAttackLight", "UnitVisibleLight", "AlertBackground"})
            if (std::string(name) != c.removed) items->AddChild(std::make_unique<RV3EntityGUIWindow>(nullptr), name, 0.0f);
        // When Items is the missing one, the window with its children never reaches the scene.
        if (std::string(c.removed) != "Items") other.AddChild(std::move(items), "Items", 0.0f);
        KVAlertManager manager(&other);
        EXPECT_EQ(kvworldtest::ThrownMessage([&] { manager.Init(); }), c.message) << c.removed;
    }
}

TEST_F(AlertManagerTest, TheWorldsNewsReachesTheLightsThroughTheInterfaceEvents) {
    AlertBrigade& hungry = Brigade(171, kPlayer, {2.0f, 2.0f});
    hungry.SetSupplies(0.0f);
    AlertBrigade& enemy = Brigade(172, kEnemy, {3.0f, 2.0f});
    AlertBrigade& attacked = Brigade(173, kPlayer, {4.0f, 2.0f});
    KVWorldEvents* events = game->GetWorldEvents();
    ASSERT_NE(events, nullptr);
    // Nothing is raised by hand here: each of the three calls has to end up on its own light, with
    // the brigade it was given.
    events->AlertUpkeepUnpaid(hungry);
    events->EnemySighted(enemy);
    events->UnitAttacked(attacked);
    EXPECT_EQ(alerts->GetAlerts(Light::BuildingLight).count(171), 1u);
    EXPECT_EQ(alerts->GetAlerts(Light::UnitVisibleLight).count(172), 1u);
    EXPECT_EQ(alerts->GetAlerts(Light::UnitAttackLight).count(173), 1u);
}

TEST_F(AlertManagerTest, AGameSceneMadeAfterTheLoadKeepsTheGamesAutoPauseChoices) {
    // The scene comes after the start-up load of a saved game named on the command line.
    game->SetAutoPause(KVGame::kAutoPauseCombat, true);
    game->SetAutoPause(KVGame::kAutoPauseVisible, true);
    {
        gamescenetest::TestScene another(game);
        EXPECT_TRUE(game->GetAutoPause(KVGame::kAutoPauseCombat));
        EXPECT_TRUE(game->GetAutoPause(KVGame::kAutoPauseVisible));
        // The flag that was not set must stay clear, so a scene that switched all of them on would
        // fail as well.
        EXPECT_FALSE(game->GetAutoPause(KVGame::kAutoPauseSupply));
    }
    // The scene made in the block is gone, so the game is given the fixture's own again before the
    // teardown.
    game->SetGameScene(scene.get());
}

TEST_F(AlertManagerTest, EachLightPausesWithItsOwnCaptionWhenThePlayerAskedForIt) {
    struct Case {
        uint32_t    light;
        const char* caption;
    };
    const Case cases[] = {{Light::BuildingLight, "AlertPause_LowOnFood"},
                          {Light::UnitAttackLight, "AlertPause_UnderAttack"},
                          {Light::UnitVisibleLight, "AlertPause_EnemySighted"}};
    uint32_t id = 160;
    for (const Case& c : cases) {
        game->SetPaused(false);
        captions->captions.clear();
        alerts->ClearAlerts();
        // The light's number is also the number of its auto-pause flag. Exactly one flag is set,
        // so a pause can only come from the light under test.
        for (uint32_t light = 0; light < KVAlertManager::kLightCount; ++light) game->SetAutoPause(light, light == c.light);
        Brigade(id, kPlayer, {2.0f, 2.0f});
        // No frame is run in this test, so an alert whose condition does not hold for this brigade
        // is not dropped.
        Raise(c.light, id++);
        EXPECT_TRUE(game->GetGameTime().IsPaused()) << c.caption;
        EXPECT_EQ(captions->captions, (std::vector<std::string>{Parsed(c.caption)}));
        // Another light's alert does not pause while its own flag is clear.
        game->SetPaused(false);
        Brigade(id, kPlayer, {2.0f, 2.0f});
        // Takes the next light, from the last one back to the first, whose flag is clear. The
        // pause was lifted just before, so the check below sees only this raise.
        Raise((c.light + 1) % KVAlertManager::kLightCount, id++);
        EXPECT_FALSE(game->GetGameTime().IsPaused()) << c.caption;
    }
}

}  // namespace alertmanagertest
