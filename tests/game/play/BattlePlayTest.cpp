// A fight as a player has one, on the ridge north of Abdera, where Teos holds nothing to shelter
// in and the player has no other troops. The player loads a saved game from the title menu in
// which a troop of the player's hoplites and one of the enemy, Teos, stand there; the player
// selects the hoplites and right-clicks the enemy, which orders the attack; the enemy's AI fights
// back under a combat goal; men fall, their bodies lie on the field for a while, and once they have
// sunk into the ground they are gone from the game; the raiders break and flee, loose, as a routed
// troop does. Then the player loads another saved game from the in-game menu, in which a small
// levy of the player's stands there before a large troop of Teos's; sent against it, the levy
// breaks: its routed men flee for their home city under their rout goal, and the game goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MapPointer.h"
#include "PlayTest.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalRout.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVTuning.h"
#include "platform/Window.h"
#include "rv3/core/RV3Vector.h"

namespace battle_play {

// The saved games of the two fights (fixtures/NAME.xml), each on the ridge north of Abdera.
const std::string kRidgeFight = "ridgefight";
const std::string kLevyRout = "levyrout";
// Where the fights are had.
const RV3Vector kRidgeNorth(80.0f, 16.0f);

class Battle : public playtest::MapPointerPlayTest {
protected:
    KVBrigade* Hoplites() const { return Game().FindBrigadeByTag("phalanx"); }

    // The brigade's men still standing.
    static std::size_t Standing(const KVBrigade& brigade) {
        std::size_t count = 0;
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits())
            if (const KVEntityUnit* unit = entry.unit.Get(); unit && unit->health > 0.0f) ++count;
        return count;
    }

    // Where the troop's figures are drawn, when it is where a player brings what he means to click:
    // a tenth of the window in from its sides and its top and above its lower third.
    std::optional<RV3Vector> WellInView(const KVBrigade& brigade) const {
        const std::optional<RV3Vector> pixel = FigurePixel(brigade);
        uint32_t width = 0, height = 0;
        Window().ClientSize(width, height);
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        if (pixel && pixel->x > 0.1f * w && pixel->x < 0.9f * w && pixel->y > 0.1f * h && pixel->y < 0.66f * h)
            return pixel;
        return std::nullopt;
    }

    // The view brought over the ridge by a right click on the mini-map, time let run, and the
    // wheel turned back, a notch at a time, until both troops are well in view.
    void LookAtTheRidgeUntilBothShow(const KVBrigade& ours, const KVBrigade& theirs) {
        ASSERT_TRUE(JumpTo(kRidgeNorth)) << "the mini-map does not show the ridge";
        ASSERT_NO_FATAL_FAILURE(LetTimeRun());
        ASSERT_TRUE(RunFrames(10));
        for (int notch = 0; notch < 12 && !(WellInView(ours) && WellInView(theirs)); ++notch) {
            Wheel(-1);
            ASSERT_TRUE(RunFrames(30));
        }
    }

    void TheRaidersAreAttackedAndTheFallenAreGoneOnceTheirBodiesHaveSunk();
    void TheLevyBreaksAndFleesForItsHomeCityUnderItsRoutGoal();
};

// The two fights are had one after the other in one run of the program: the second is loaded
// afresh over the first, so that nothing of the first is left to disturb it.
TEST_F(Battle, ARightClickOnTheEnemyAttacksItTheFallenAreGoneOnceTheirBodiesHaveSunkAndALevyThatBreaksFleesHome) {
    const std::wstring ridgeFight = PlaceSavedGame(kRidgeFight);
    const std::wstring levyRout = PlaceSavedGame(kLevyRout);
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {}}));
    Window().SetCursorPosition(960, 400);
    ASSERT_TRUE(RunToTitleMenu());
    ASSERT_TRUE(ChooseSavedGameToLoad(ridgeFight)) << "the saved game is not offered on the load page";
    ASSERT_TRUE(RunToGameScene()) << "the saved game does not load";
    ASSERT_NO_FATAL_FAILURE(TheRaidersAreAttackedAndTheFallenAreGoneOnceTheirBodiesHaveSunk());
    // The menu key first lets go of the troop selected, then opens the menu.
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"CancelAndMenu"));
    ASSERT_TRUE(LoadFromMenu(levyRout)) << "the second saved game does not load from the menu";
    ASSERT_NO_FATAL_FAILURE(TheLevyBreaksAndFleesForItsHomeCityUnderItsRoutGoal());
}

void Battle::TheRaidersAreAttackedAndTheFallenAreGoneOnceTheirBodiesHaveSunk() {
    ASSERT_NE(nullptr, Hoplites()) << "the saved game holds no hoplites of the player's";
    KVBrigade* raiders = Game().FindBrigadeByTag("raiders");
    ASSERT_NE(nullptr, raiders) << "the saved game holds no enemy troop";
    ASSERT_FALSE(Game().IsPlayerFaction(raiders->GetOwnFactionIndex()));
    // Their faction, looked up while they stand: the game lets the troop go once it is beaten.
    KVEntityFaction* teos = Game().GetFaction(raiders->GetOwnFactionIndex());
    ASSERT_NE(nullptr, teos);
    ASSERT_NO_FATAL_FAILURE(LookAtTheRidgeUntilBothShow(*Hoplites(), *raiders));
    ASSERT_TRUE(ClickFigures(*Hoplites())) << "the hoplites show no figures";
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(std::vector<KVBrigade*>{Hoplites()}, Game().GetSelection().GetLiveBrigades());

    const std::size_t before = Standing(*raiders);
    ASSERT_GT(before, 0u);
    ASSERT_TRUE(ClickFigures(*raiders, Button::Right)) << "the enemy shows no figures";
    const KVEntityCommand* order = Hoplites()->GetPendingCommand();
    ASSERT_NE(nullptr, order) << "the right click gave no order";
    EXPECT_EQ(KVEntityCommandType::kAttack, order->GetCommandKind()) << "a right click on the enemy is an attack";

    EXPECT_TRUE(RunUntil([&] { return !Game().GetDyingUnits().empty(); }, 6000)) << "no man falls";
    // The first man to fall, and when.
    const auto fallen = Game().GetDyingUnits().front();
    const float firstFall = Game().GetGameTime().GetDay();
    // When the first man to fall begins to sink, watched from here on: he may be the first body
    // the game lets go.
    float sinking = -1.0f;
    const auto watchTheFirstFallen = [&] {
        if (fallen.IsValid() && sinking < 0.0f && fallen->remains.decay > 0.0f)
            sinking = Game().GetGameTime().GetDay() - firstFall;
    };
    // Teos's troop, a task force that held its ground, turns to fight the men on it: its faction's
    // AI hands the melee to a combat goal.
    EXPECT_TRUE(RunUntil(
        [&] {
            watchTheFirstFallen();
            return teos->FindGoalByType(KVAIGoal::kGoalCombat) != nullptr;
        },
        1200))
        << "the enemy fights back under no combat goal";
    const std::size_t units = Game().GetUnits().Size();
    // Each body lies on the field, then sinks; once it has, the game lets the man go.
    EXPECT_TRUE(RunUntil(
        [&] {
            watchTheFirstFallen();
            return Game().GetUnits().Size() < units;
        },
        12000))
        << "the fallen are never taken from the field";
    // The first man to fall lies the days the table gives, then takes its days to sink.
    const KVTuning& tuning = Game().GetTuning();
    EXPECT_TRUE(RunUntil(
        [&] {
            watchTheFirstFallen();
            return !fallen.IsValid();
        },
        3000))
        << "the first of the fallen never sinks";
    // (Less a frame: his time dead counts from his last think before the fall was seen.)
    constexpr float kFrameDays = 0.01f;
    EXPECT_GE(sinking, tuning.daysTillUnitDecay - kFrameDays) << "he sank at once";
    EXPECT_GE(Game().GetGameTime().GetDay() - firstFall, tuning.daysTillUnitDecay + tuning.unitDecayDays - kFrameDays)
        << "he was gone before he had sunk";
    // The fight goes on until the raiders break: they rout (or fall to the last man), and the game
    // goes on.
    const auto broken = [&] {
        KVBrigade* left = Game().FindBrigadeByTag("raiders");
        return !left || Standing(*left) == 0 || left->IsRoutingOrSurrendered();
    };
    EXPECT_TRUE(RunUntil(broken, 12000)) << "the raiders never break";
    EXPECT_TRUE(RunFrames(120)) << "the game stops after the rout";
}

// A band of the levy's routed men: a brigade of the player's that is routing or has surrendered,
// that the rout has split off the levy (it carries no tag) and whose rout goal says so. Other
// brigades of the player's may break meanwhile elsewhere in the campaign (a cart on the farm's
// road, caught by a raid).
bool IsBandOf(const KVGame& game, const KVBrigade& brigade, uint32_t levyId) {
    if (!brigade.IsRoutingOrSurrendered() || !game.IsPlayerFaction(brigade.GetOwnFactionIndex()) ||
        !brigade.GetScriptTag().empty() || brigade.IsPendingRemoval())
        return false;
    const auto* rout = dynamic_cast<const KVAIGoalRout*>(brigade.GetTaskForceGoal());
    return rout && rout->GetParentBrigade() == levyId;
}

// The first band of the levy's routed men, or null.
KVBrigade* RoutedLevy(const KVGame& game, uint32_t levyId) {
    for (const KVBrigade& brigade : game.GetBrigades())
        if (IsBandOf(game, brigade, levyId)) return const_cast<KVBrigade*>(&brigade);
    return nullptr;
}

void Battle::TheLevyBreaksAndFleesForItsHomeCityUnderItsRoutGoal() {
    // The fight is the levy's: it and the host stand 8 apart, beyond each other's reach, so that
    // it is the player's order that starts it. The host stands on the far side from Abdera, and
    // outnumbers the levy by half again, not more: enough to break it, too few to catch every band.
    KVBrigade* levy = Game().FindBrigadeByTag("levy");
    KVBrigade* host = Game().FindBrigadeByTag("host");
    ASSERT_NE(nullptr, levy) << "the saved game holds no levy";
    ASSERT_NE(nullptr, host) << "the saved game holds no host";
    ASSERT_FALSE(Game().IsPlayerFaction(host->GetOwnFactionIndex()));
    // Its rations: starving men lose heart until they give themselves up where they broke.
    ASSERT_GT(levy->GetSupplies(), 0.0f) << "the levy has no rations";
    const KVCity* home = dynamic_cast<const KVCity*>(levy->GetHome().Get());
    ASSERT_NE(nullptr, home) << "the levy has no home city";
    ASSERT_NO_FATAL_FAILURE(LookAtTheRidgeUntilBothShow(*levy, *host));
    ASSERT_TRUE(ClickFigures(*levy)) << "the levy shows no figures";
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(std::vector<KVBrigade*>{levy}, Game().GetSelection().GetLiveBrigades());
    ASSERT_TRUE(ClickFigures(*host, Button::Right)) << "the enemy shows no figures";
    ASSERT_NE(nullptr, levy->GetPendingCommand()) << "the right click gave no order";
    ASSERT_EQ(KVEntityCommandType::kAttack, levy->GetPendingCommand()->GetCommandKind());

    const uint32_t levyId = levy->GetID();
    ASSERT_TRUE(RunUntil([&] { return RoutedLevy(Game(), levyId) != nullptr; }, 12000)) << "the levy never breaks";
    KVBrigade* routed = RoutedLevy(Game(), levyId);
    const KVAIGoal* goal = routed->GetTaskForceGoal();
    ASSERT_NE(nullptr, goal) << "the routed men have no goal";
    ASSERT_EQ(KVAIGoal::kGoalRout, goal->GetGoalType());
    const auto* rout = dynamic_cast<const KVAIGoalRout*>(goal);
    ASSERT_NE(nullptr, rout);
    EXPECT_EQ(home, rout->GetHome().Get()) << "the rout goal knows the levy's home";

    // The men break ranks: each takes the routing mode, lets go of the enemy he pressed, and the
    // brigade, no longer held by men still charging, may move. A man who cannot take that mode
    // would stand in the ranks for ever, his brigade held at a speed of 0.
    const uint32_t routedId = routed->GetID();
    const auto routedNow = [&] { return dynamic_cast<const KVBrigade*>(Game().FindCmdObject(routedId).Get()); };
    const auto loose = [&] {
        const KVBrigade* still = routedNow();
        if (!still || still->IsPendingRemoval()) return true;
        for (const KVBrigade::UnitEntry& entry : still->GetUnits())
            if (const KVEntityUnit* unit = entry.unit.Get();
                unit && (unit->mode != KVUnitMode::Routing || (unit->GetFlags() & KVEntityUnit::kFlagEngaged) != 0))
                return false;
        return (still->GetFlags() & KVBrigade::kFlagUnitsCharging) == 0 && still->GetMoveSpeed() > 0.0f;
    };
    EXPECT_TRUE(RunUntil(loose, 120)) << "the routed men stay in the ranks, held by the enemy";
    // The goal sends them for shelter: into their city, or straight home when the way is barred.
    const auto sent = [&] {
        const KVBrigade* still = routedNow();
        if (!still || still->IsPendingRemoval()) return true;
        const KVEntityCommand* pending = still->GetPendingCommand();
        return pending && (pending->GetCommandKind() == KVEntityCommandType::kEnter ||
                           pending->GetCommandKind() == KVEntityCommandType::kReturnHome);
    };
    EXPECT_TRUE(RunUntil(sent, 240)) << "the rout goal sends its men nowhere";

    // They make for home, the men on their feet (not the brigade's point alone): nearer to it by
    // 5 than where they broke. The first men to break may fall before the host is gone, so each
    // band of the levy's routed men is watched from where it broke, and one band that gets away is
    // enough. The game goes on through all of it.
    std::map<uint32_t, std::pair<float, float>> bands;  // ID: distance home where it broke, nearest since
    const auto homeward = [&] {
        for (const KVBrigade& brigade : Game().GetBrigades()) {
            if (!IsBandOf(Game(), brigade, levyId) || Standing(brigade) == 0) continue;
            const float distance = brigade.GetPosition().Distance(home->GetPosition());
            auto& [broke, nearest] = bands.try_emplace(brigade.GetID(), distance, distance).first->second;
            nearest = std::min(nearest, distance);
            if (nearest < broke - 5.0f) return true;
        }
        return false;
    };
    const auto told = [&] {
        std::string text;
        for (const auto& [id, band] : bands)
            text += " " + std::to_string(id) + ": " + std::to_string(band.second) + " of " + std::to_string(band.first);
        return text.empty() ? std::string(" none lived to flee") : text;
    };
    EXPECT_TRUE(RunUntil(homeward, 2400)) << "the routed men do not head for home;" << told();
    EXPECT_TRUE(RunFrames(120)) << "the game stops after the rout";
}

}  // namespace battle_play
