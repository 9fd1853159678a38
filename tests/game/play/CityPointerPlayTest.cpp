// The demo campaign's cities as a player finds them: the campaign opens with the fields and the
// ridge discovered, and once the player has zoomed out over both, the pointer on either city
// picks it out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

#include "MapPointer.h"
#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/cities/KVCity.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/world/KVScreenAnchor.h"
#include "platform/Window.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// The demo's two cities: Abdera on the ridge, Kyme on the lake's west shore.
constexpr uint32_t kAbdera = 700, kKyme = 720;

// Cities are picked by a low box on the strategy map, and their picking shapes stand wide of their centres.
class CityPointer : public playtest::MapPointerPlayTest {
protected:
    CityPointer() { flatInStrategyView = true; }
    static constexpr int kRingStep = 6;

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
    EXPECT_TRUE(PointAt(kAbdera, abderaAt, kRingStep)) << "the pointer finds no Abdera";
    EXPECT_TRUE(PointAt(kKyme, kymeAt, kRingStep)) << "the pointer finds no Kyme";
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
