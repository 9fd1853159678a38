// The demo campaign's trade routes as a player runs them: the farm's road to Kyme is picked out by
// its ribbon and given up with its panel's command (the farm has one trade node, and two places
// share one road at most); a new road from Kyme to the farm is laid by selecting Kyme and ordering
// the route onto the farm with the right button; it is built over the days that follow, and once
// it carries trade a click on its ribbon selects it and a click on the panel's upgrade button raises its
// level, which the faction then pays for each day.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "MapPointer.h"
#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/hud/KVCommandSlot.h"
#include "game/routes/KVTradeRoute.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVScreenAnchor.h"
#include "platform/Window.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace trade_routes_play {

// Kyme, the farm north of it and the farm's road to Kyme's west market.
constexpr uint32_t kKyme = 720, kFarm = 730, kFarmRoad = 65601;

class TradeRoutes : public playtest::MapPointerPlayTest {
protected:

    KVTradeRoute* Route(uint32_t id) const {
        for (KVTradeRoute& route : Game().GetTradeRoutes())
            if (route.GetID() == id) return &route;
        return nullptr;
    }

    // The live land route between the two objects, either way round; null for none.
    KVTradeRoute* RouteBetween(uint32_t a, uint32_t b) const {
        for (KVTradeRoute& route : Game().GetTradeRoutes()) {
            const auto state = route.GetState();
            if (route.IsWaterRoute()) continue;
            if (state != KVTradeRoute::RouteState::Building && state != KVTradeRoute::RouteState::Active) continue;
            const uint32_t from = route.GetStartObject().IsValid() ? route.GetStartObject()->GetID() : 0;
            const uint32_t to = route.GetEndObject().IsValid() ? route.GetEndObject()->GetID() : 0;
            if ((from == a && to == b) || (from == b && to == a)) return &route;
        }
        return nullptr;
    }

    // A point of the route's ribbon, the fraction of its length along it.
    static RV3Vector RibbonPoint(const KVTradeRoute& route, float fraction) {
        RV3Vector point;
        const RV3PathSegment* path = route.GetPath();
        if (path) path->GetPointAtDistance(fraction * route.GetLength(), point);
        return point;
    }

    // The player clicks the route's ribbon: the pointer rests on its middle stretch where it is
    // drawn until the tooltip tells of a trade route, and the left button selects it.
    bool ClickRibbon(const KVTradeRoute& route) {
        std::vector<RV3Vector> ribbon;
        for (const float fraction : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f})
            if (const std::optional<RV3Vector> pixel = PixelOfMapPoint(RibbonPoint(route, fraction));
                pixel && ClearOfPanels(*pixel))
                ribbon.push_back(*pixel);
        const std::optional<RV3Vector> on = HoverUntilNamed(ribbon, L"Trade route");
        return on && Click(static_cast<int>(on->x), static_cast<int>(on->y)) && RunFrames(2);
    }

    KVCmdObject* Selected() const { return Game().GetSelection().GetPrimarySelection(0); }

    // The command the panel's button in that slot shows the player, and whether it may be given
    // (no error); empty when the slot shows no button.
    struct Offer {
        std::string command;
        bool        allowed = false;
    };
    Offer ShownCommand(uint32_t slot) const {
        const KVCommandSlot& shown = GameScene()->GetCommandSlot(slot);
        if (!shown.button || !IsShown(*shown.button) || !shown.command || !shown.command->GetCommandType()) return {};
        return {shown.command->GetCommandType()->GetTypeName(), !shown.command->HasError()};
    }
};

// The demo world at peace, where Kyme and its farm are the player's with the road between them.
TEST_F(TradeRoutes, APlayerGivesUpARoadLaysItAgainFromHisCityAndUpgradesItOnceBuilt) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {L"resources\\entities\\campaigns\\lakeroads.xml"}}));
    Window().SetCursorPosition(960, 400);
    ASSERT_TRUE(RunToGameScene());
    KVCity* kyme = Game().GetCities().FindById(kKyme).Get();
    KVEntityBuilding* farm = Game().GetBuildings().FindById(kFarm).Get();
    ASSERT_TRUE(kyme && farm);
    ASSERT_TRUE(Game().IsPlayerFaction(kyme->GetFactionIndex()) && Game().IsPlayerFaction(farm->GetFactionIndex()));
    KVTradeRoute* road = Route(kFarmRoad);
    ASSERT_NE(nullptr, road);
    ASSERT_EQ(road, RouteBetween(kKyme, kFarm));

    // Kyme, the farm and the road between them in view.
    const RV3Vector kymeAt = kyme->GetPosition(), farmAt = farm->GetPosition();
    for (int notch = 0; notch < 12 && !(OnScreen(kymeAt) && OnScreen(farmAt)); ++notch) {
        Wheel(-1);
        ASSERT_TRUE(RunFrames(60));
    }
    ASSERT_TRUE(OnScreen(kymeAt) && OnScreen(farmAt)) << "the wheel never brought Kyme and the farm into view";

    // The caravan on the road drives its carts apart: no two stand closer than a cart is wide over
    // its wheels (0.9), where at a man's spacing they stood half a cart apart, one block of boards.
    std::size_t pairs = 0;
    for (const KVTradeCaravan& caravan : road->GetCaravans()) {
        if (!caravan.brigade.IsValid()) continue;
        const auto& carts = caravan.brigade->GetUnits();
        for (auto a = carts.begin(); a != carts.end(); ++a)
            for (auto b = std::next(a); b != carts.end(); ++b) {
                const KVEntityUnit* first = a->unit.Get();
                const KVEntityUnit* second = b->unit.Get();
                if (!first || !second) continue;
                ++pairs;
                EXPECT_GT(std::hypot(first->position.x - second->position.x, first->position.y - second->position.y), 0.9f)
                    << "carts at (" << first->position.x << ", " << first->position.y << ") and (" << second->position.x
                    << ", " << second->position.y << ")";
            }
    }
    EXPECT_GT(pairs, 0u) << "the farm's road shows no caravan with its carts";

    // The farm's one node serves the road already: the player gives it up from its panel.
    ASSERT_TRUE(ClickRibbon(*road)) << "the pointer finds no ribbon of the farm's road";
    ASSERT_EQ(road, Selected()) << "a click on the ribbon selects the road";
    ASSERT_TRUE(RunFrames(10));
    ASSERT_EQ("deletetraderoute", ShownCommand(0).command) << "the road's panel offers no way to give it up";
    PressBinding(L"CommandBottomLeft");
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(nullptr, RouteBetween(kKyme, kFarm)) << "the road is given up";

    // Kyme selected, the pointer on the farm, the right button: the new road is ordered.
    const std::optional<RV3Vector> onKyme = PointAtNamed(*kyme, L"Kyme (");
    ASSERT_TRUE(onKyme) << "the pointer finds no Kyme";
    ASSERT_TRUE(Click(static_cast<int>(onKyme->x), static_cast<int>(onKyme->y)));
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(kyme, Selected()) << "a click selects Kyme";
    // Orders are given close enough to see the farm drawn: the player drags the map with the
    // middle button to bring the farm to the middle of the window, and turns the wheel toward it a
    // notch at a time, each given a second to settle.
    uint32_t width = 0, height = 0;
    Window().ClientSize(width, height);
    const int middleX = static_cast<int>(width / 2), middleY = static_cast<int>(height / 2);
    for (int notch = 0; notch < 12 && !(GameScene()->GetEyeHeight() < 150.0f && OnScreen(farmAt)); ++notch) {
        const std::optional<RV3Vector> pixel = PixelOfMapPoint(farmAt);
        ASSERT_TRUE(pixel) << "the farm went out of view";
        ASSERT_TRUE(Drag(static_cast<int>(pixel->x), static_cast<int>(pixel->y), middleX, middleY, Button::Middle));
        ASSERT_TRUE(RunFrames(30));
        Wheel(1);
        ASSERT_TRUE(RunFrames(60));
    }
    ASSERT_TRUE(GameScene()->GetEyeHeight() < 150.0f && OnScreen(farmAt)) << "the wheel never came close to the farm";
    ASSERT_EQ(kyme, Selected()) << "Kyme stays selected";
    const std::optional<RV3Vector> onFarm = PointAtNamed(*farm, L"Farm");
    ASSERT_TRUE(onFarm) << "the pointer finds no farm";
    ASSERT_TRUE(RunFrames(10));
    ASSERT_TRUE(Click(static_cast<int>(onFarm->x), static_cast<int>(onFarm->y), Button::Right));
    ASSERT_TRUE(RunFrames(2));
    KVTradeRoute* built = RouteBetween(kKyme, kFarm);
    ASSERT_NE(nullptr, built) << "the right button on the farm lays no road from Kyme";
    EXPECT_NE(kFarmRoad, built->GetID()) << "a new road";
    EXPECT_EQ(KVTradeRoute::RouteState::Building, built->GetState());
    const uint32_t builtId = built->GetID();

    // The campaign opens paused; the player lets the time run until the road is built.
    ASSERT_NO_FATAL_FAILURE(LetTimeRun());
    ASSERT_TRUE(RunUntil([&] { return Route(builtId) && Route(builtId)->GetState() == KVTradeRoute::RouteState::Active; },
                         60 * 60 * 20))
        << "the road is still being built at " << (Route(builtId) ? Route(builtId)->GetBuild() : -1.0f);
    built = Route(builtId);
    ASSERT_NE(nullptr, built);

    // A click on its ribbon selects it; a click on its panel's upgrade button raises its level.
    ASSERT_TRUE(ClickRibbon(*built)) << "the pointer finds no ribbon of the new road";
    ASSERT_EQ(built, Selected());
    const KVEntityFaction* owner = built->GetOwnFaction();
    ASSERT_NE(nullptr, owner);
    const int32_t expenses = owner->GetExpenses();
    EXPECT_EQ(0u, built->GetUpgradeLevel());
    ASSERT_TRUE(RunFrames(10));
    const Offer upgrade = ShownCommand(1);
    ASSERT_EQ("upgradetraderoute", upgrade.command) << "the road's panel offers no upgrade";
    ASSERT_TRUE(upgrade.allowed) << "the faction cannot afford the upgrade";
    // The player clicks the panel's button.
    const RV3EntityGUIButton* button = GameScene()->GetCommandSlot(1).button;
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(ClickWindow(*button)) << "the pointer does not reach the upgrade button";
    ASSERT_TRUE(RunFrames(2));
    EXPECT_EQ(1u, built->GetUpgradeLevel()) << "the upgrade command was not carried out";
    EXPECT_EQ(KVTradeRoute::RouteState::Building, built->GetState()) << "the upgraded road is built up again";
    EXPECT_GT(owner->GetExpenses(), expenses) << "the faction pays for the better road";
}

}  // namespace trade_routes_play
