// The demo campaign left to itself for a hundred game days at the fastest time rate the game
// offers (the console's "timerate 2", four times the normal pace; about 7,500 frames on the null
// device): Kyme and Teos, the computer's factions, order their own brigades about under goals of
// their own, so that their soldiers stand elsewhere at the end; and no soldier of any faction stands
// starving beside a city of its own that holds food.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "PlayTest.h"
#include "game/ai/KVAIGoal.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"

namespace {

class DemoCampaignRun : public playtest::PlayTest {};

// A soldier that eats, out in the field, with nothing left to eat, within reach of a city of its
// own faction that has food in store.
bool StarvesBesideItsOwnFood(const KVGame& game, const KVBrigade& brigade) {
    if (brigade.IsDummy() || brigade.IsDefeated() || !brigade.ConsumesSupplies()) return false;
    if (brigade.GetContainer().IsValid() || brigade.GetSupplies() > 0.0f) return false;
    for (const KVCity& city : game.GetCities().GetList())
        if (city.GetFactionIndex() == brigade.GetFactionIndex() && city.GetSupplies() > 1.0f &&
            city.IsInReach(const_cast<KVBrigade*>(&brigade)))
            return true;
    return false;
}

TEST_F(DemoCampaignRun, TheComputerMovesItsSoldiersAndNoSoldierStarvesBesideItsOwnCitysFood) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    KVGame& game = Game();
    const int32_t kyme = game.GetFactionTable().FindFactionByName("Kyme")->GetIndex();
    const int32_t teos = game.GetFactionTable().FindFactionByName("Teos")->GetIndex();

    // Where each of the computer's brigades stands at the start.
    std::map<uint32_t, RV3Vector> startedAt;
    for (const KVBrigade& brigade : game.GetBrigades())
        if (!brigade.IsDummy() && (brigade.GetFactionIndex() == kyme || brigade.GetFactionIndex() == teos))
            startedAt[brigade.GetID()] = brigade.GetPosition();
    ASSERT_FALSE(startedAt.empty()) << "the computer has no soldiers";

    ASSERT_NO_FATAL_FAILURE(EnterConsoleLine(L"timerate 2"));
    if (game.GetGameTime().IsPaused()) ASSERT_NO_FATAL_FAILURE(PressBinding(L"Pause"));
    const float firstDay = game.GetGameTime().GetDay();
    ASSERT_FALSE(game.GetGameTime().IsPaused());

    // Sampled every 50 frames (about two thirds of a day at this pace); one starving at two samples
    // running has stood beside the food without drawing it.
    std::set<uint32_t> starvingLastTime;
    std::ostringstream starved;
    std::set<int32_t> ordered;  // the computer's factions seen with a brigade in a task force of their goal
    while (game.GetGameTime().GetDay() < firstDay + 100.0f) {
        ASSERT_TRUE(RunFrames(50));
        // A tip or an alert pauses the game (the first raid, the first enemy seen): played on.
        if (game.GetGameTime().IsPaused()) ASSERT_NO_FATAL_FAILURE(PressBinding(L"Pause"));
        ASSERT_LT(FramesRun(), 12000) << "the days do not pass: day " << game.GetGameTime().GetDay() - firstDay << (game.GetGameTime().IsPaused() ? " paused" : "");
        std::set<uint32_t> starving;
        for (const KVBrigade& brigade : game.GetBrigades()) {
            if (StarvesBesideItsOwnFood(game, brigade)) {
                if (starvingLastTime.count(brigade.GetID()))
                    starved << " " << brigade.GetScriptTag() << " (" << brigade.GetID() << ") on day "
                            << game.GetGameTime().GetDay() << ";";
                starving.insert(brigade.GetID());
            }
            const int32_t faction = brigade.GetFactionIndex();
            if ((faction == kyme || faction == teos) && brigade.GetTaskForce().IsValid() &&
                brigade.GetTaskForce()->GetGoal().IsValid() &&
                brigade.GetTaskForce()->GetGoal()->GetFaction() == game.GetFaction(faction))
                ordered.insert(faction);
        }
        starvingLastTime = starving;
    }
    EXPECT_TRUE(starved.str().empty()) << "starving beside their own city's food:" << starved.str();
    EXPECT_TRUE(ordered.count(kyme)) << "no brigade of Kyme's ever served a goal of Kyme's";

    // Each computer faction moved its soldiers about: one of its brigades stands now far from
    // where any of its brigades started (a brigade it raised counts too).
    std::set<int32_t> moved;
    for (const KVBrigade& brigade : game.GetBrigades()) {
        const int32_t faction = brigade.GetOwnFactionIndex();
        if (brigade.IsDummy() || (faction != kyme && faction != teos)) continue;
        bool away = true;
        for (const auto& [id, at] : startedAt) {
            const auto* first = dynamic_cast<const KVBrigade*>(game.FindCmdObject(id).Get());
            if (first && first->GetOwnFactionIndex() == faction && brigade.GetPosition().Distance(at) <= 10.0f) away = false;
        }
        if (away) moved.insert(faction);
    }
    EXPECT_TRUE(moved.count(kyme)) << "Kyme's soldiers stand where they started";
    EXPECT_TRUE(moved.count(teos)) << "Teos's soldiers stand where they started";
}

}  // namespace
