// The demo campaign's cities as a player finds them: the campaign opens with the fields and the
// ridge discovered, and once the player has zoomed out over both, the pointer on either city
// picks it out; a click selects it, and its panel raises brigades.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "MapPointer.h"
#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVCommandSlot.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/world/KVCmdObject.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/world/KVScreenAnchor.h"
#include "platform/Window.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// The demo's two cities: Abdera on the ridge, Kyme on the lake's west shore.
constexpr uint32_t kAbdera = 700, kKyme = 720;

// Cities are picked by a low box on the strategy map, and their picking shapes stand wide of their
// centres: the pointer finds each where its tooltip names it.
class CityPointer : public playtest::MapPointerPlayTest {
protected:
    CityPointer() { flatInStrategyView = true; }

    // The player clicks the panel's button that offers the command, allowed.
    bool ClickCommand(const std::string& command) {
        std::string listed;
        for (uint32_t slot = 0; slot < KVEntityGameScene::kCommandSlotCount; ++slot) {
            const KVCommandSlot& shown = GameScene()->GetCommandSlot(slot);
            if (!shown.button || !IsShown(*shown.button) || !shown.command || !shown.command->GetCommandType()) continue;
            const std::string name = shown.command->GetCommandType()->GetTypeName();
            if (name == command && !shown.command->HasError()) return ClickWindow(*shown.button);
            listed += name + (shown.command->HasError() ? "(off) " : " ");
        }
        ADD_FAILURE() << "the panel offers no " << command << " button: " << listed;
        return false;
    }

    void ZoomOutUntilBothShow(const RV3Vector& abderaAt, const RV3Vector& kymeAt) {
        for (int notch = 0; notch < 12 && !(OnScreen(abderaAt) && OnScreen(kymeAt)); ++notch) {
            Wheel(-1);
            ASSERT_TRUE(RunFrames(60));
        }
        ASSERT_TRUE(OnScreen(abderaAt) && OnScreen(kymeAt)) << "the wheel never brought both cities into view";
    }
};

// Neither city is in the opening view. The player turns the wheel toward them a notch at a time,
// each given a second to settle, until both are on screen; then the pointer on Abdera picks out
// Abdera and on Kyme picks out Kyme, though nothing of the player's stands near either.
TEST_F(CityPointer, ZoomedOutOverTheDiscoveredRegionsThePointerPicksOutEachCity) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    Window().SetCursorPosition(960, 400);
    ASSERT_TRUE(RunToGameScene());
    const KVCity* abdera = Game().GetCities().FindById(kAbdera).Get();
    const KVCity* kyme = Game().GetCities().FindById(kKyme).Get();
    ASSERT_TRUE(abdera && kyme);
    const RV3Vector abderaAt = abdera->GetPosition(), kymeAt = kyme->GetPosition();
    ASSERT_FALSE(OnScreen(abderaAt) && OnScreen(kymeAt)) << "both cities are in the opening view";

    ASSERT_NO_FATAL_FAILURE(ZoomOutUntilBothShow(abderaAt, kymeAt));
    EXPECT_TRUE(abdera->IsDiscovered());
    EXPECT_TRUE(kyme->IsDiscovered());
    EXPECT_TRUE(PointAtNamed(*abdera, L"Abdera (")) << "the pointer finds no Abdera";
    EXPECT_TRUE(PointAtNamed(*kyme, L"Kyme (")) << "the pointer finds no Kyme";
}

// The player clicks his city: its panel offers the build page, whose buttons raise the brigade
// types of his faction; a click on the hoplites' button raises a brigade of hoplites in the city,
// his own and at home there.
TEST_F(CityPointer, TheCitysPanelRaisesABrigadeOfHoplitesInIt) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    Window().SetCursorPosition(960, 400);
    ASSERT_TRUE(RunToGameScene());
    KVCity* abdera = Game().GetCities().FindById(kAbdera).Get();
    ASSERT_NE(nullptr, abdera);
    for (int notch = 0; notch < 12 && !OnScreen(abdera->GetPosition()); ++notch) {
        Wheel(-1);
        ASSERT_TRUE(RunFrames(60));
    }
    const std::optional<RV3Vector> at = PointAtNamed(*abdera, L"Abdera (");
    ASSERT_TRUE(at) << "the pointer finds no Abdera";
    ASSERT_TRUE(Click(static_cast<int>(at->x), static_cast<int>(at->y)));
    ASSERT_TRUE(RunFrames(5));
    ASSERT_EQ(abdera, Game().GetSelection().GetPrimarySelection(0)) << "the click selects the city";

    ASSERT_TRUE(ClickCommand("buildmenu"));
    ASSERT_TRUE(RunFrames(2));
    std::vector<const KVBrigade*> before;
    for (const KVCmdObject::Ref& contained : abdera->GetContents())
        if (const auto* brigade = dynamic_cast<const KVBrigade*>(contained.Get())) before.push_back(brigade);
    ASSERT_TRUE(ClickCommand("buildhoplites"));
    ASSERT_TRUE(RunFrames(2));
    const KVBrigade* raised = nullptr;
    for (const KVCmdObject::Ref& contained : abdera->GetContents())
        if (const auto* brigade = dynamic_cast<const KVBrigade*>(contained.Get());
            brigade && std::find(before.begin(), before.end(), brigade) == before.end())
            raised = brigade;
    ASSERT_NE(nullptr, raised) << "no brigade is raised in the city";
    EXPECT_EQ("hoplites", raised->GetBrigadeType()->GetTypeName());
    EXPECT_EQ(Game().GetPlayerFactionIndex(), raised->GetOwnFactionIndex());
    EXPECT_EQ(abdera, raised->GetHome().Get()) << "the brigade's home is the city that raised it";
}

// Zoomed out to the strategy map, each city's land is laid out in its holder's colour: the map's
// faction areas hold the data set's two lands (Abdera's ridge in two triangles, Kyme's fields and
// beach in four), each group numbered by its city's map id.
TEST_F(CityPointer, ZoomedOutTheMapLaysOutEachCitysLand) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    Window().SetCursorPosition(960, 400);
    ASSERT_TRUE(RunToGameScene());
    const KVCity* abdera = Game().GetCities().FindById(kAbdera).Get();
    const KVCity* kyme = Game().GetCities().FindById(kKyme).Get();
    ASSERT_TRUE(abdera && kyme);
    ASSERT_NO_FATAL_FAILURE(ZoomOutUntilBothShow(abdera->GetPosition(), kyme->GetPosition()));
    EXPECT_GE(GameScene()->strategyBlend, 0.5f);
    const auto* map = dynamic_cast<const KVVectorMap*>(Game().GetStrategyMap());
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->GetControlMeshType(), nullptr) << "the data set has no faction areas";
    EXPECT_EQ(Game().GetControlLayerCities(), (std::map<uint32_t, uint32_t>{{0, kAbdera}, {1, kKyme}}));
    EXPECT_EQ(map->GetControlVertexCount(), 3u * (2 + 4));
}

}  // namespace

