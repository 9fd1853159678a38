// The demo campaign's cities as a player finds them: the campaign opens with the fields and the
// ridge discovered, and once the player has zoomed out over both, the pointer on either city
// picks it out.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/cities/KVCity.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/world/KVScreenAnchor.h"
#include "platform/Window.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// The demo's two cities: Abdera on the ridge, Kyme on the lake's west shore.
constexpr uint32_t kAbdera = 700, kKyme = 720;

class CityPointer : public playtest::PlayTest {
protected:
    // The window pixel where the camera shows the map point: on the ground, or in the strategy
    // view, where a city is picked by a low box on the flat map, a unit above it.
    std::optional<RV3Vector> PixelOfMapPoint(const RV3Vector& point) const {
        const RV3TerrainEngine* terrain = Game().GetTerrain();
        const RV3ScreenResource* screen = App().GetPrimaryScreen();
        if (!terrain || !terrain->camera || !screen) return std::nullopt;
        const bool flat = GameScene()->strategyBlend >= 0.5f;
        const gfx9::D3DXVECTOR3 world(point.y, flat ? 1.0f : Game().GetTerrainHeight(point.x, point.y), point.x);
        const gfx9::D3DXVECTOR3 clip = ProjectAnchorPoint(*terrain->camera, world);
        if (clip.z > 1.0f || std::fabs(clip.x) > 1.0f || std::fabs(clip.y) > 1.0f) return std::nullopt;
        int32_t x = 0, y = 0;
        screen->ClipToPixel(clip.x, clip.y, x, y);
        return RV3Vector(static_cast<float>(x), static_cast<float>(y));
    }

    // The city is on screen, inside a border of a tenth of the window and above its lower third,
    // where the interface's panels lie.
    bool OnScreen(const RV3Vector& point) const {
        const std::optional<RV3Vector> pixel = PixelOfMapPoint(point);
        uint32_t width = 0, height = 0;
        Window().ClientSize(width, height);
        return pixel && pixel->x > 0.1f * static_cast<float>(width) && pixel->x < 0.9f * static_cast<float>(width) &&
               pixel->y > 0.1f * static_cast<float>(height) && pixel->y < 0.66f * static_cast<float>(height);
    }

    // The object the pointer picks out, its ID; 0 for none.
    uint32_t HighlightedId() const {
        KVCmdObject* object = Game().GetSelection().GetFirstHighlighted(0);
        return object ? object->GetID() : 0;
    }

    // The pointer moved onto the object whose centre lies at the map point: on the point's pixel
    // or, where the object's picking shape stands off it, the nearest pixel around that picks it.
    bool PointAt(uint32_t id, const RV3Vector& point) {
        const std::optional<RV3Vector> pixel = PixelOfMapPoint(point);
        if (!pixel) return false;
        for (int ring = 0; ring <= 6; ++ring)
            for (int dy = -ring; dy <= ring; ++dy)
                for (int dx = -ring; dx <= ring; ++dx) {
                    if (std::abs(dx) != ring && std::abs(dy) != ring) continue;
                    const int x = static_cast<int>(std::lround(pixel->x)) + dx * 6;
                    const int y = static_cast<int>(std::lround(pixel->y)) + dy * 6;
                    if (!MovePointer(x, y) || !RunFrames(1)) return false;
                    if (HighlightedId() == id) return true;
                }
        return false;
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

    for (int notch = 0; notch < 12 && !(OnScreen(abderaAt) && OnScreen(kymeAt)); ++notch) {
        Wheel(-1);
        ASSERT_TRUE(RunFrames(60));
    }
    ASSERT_TRUE(OnScreen(abderaAt) && OnScreen(kymeAt)) << "the wheel never brought both cities into view";
    EXPECT_TRUE(abdera->IsDiscovered());
    EXPECT_TRUE(kyme->IsDiscovered());
    EXPECT_TRUE(PointAt(kAbdera, abderaAt)) << "the pointer finds no Abdera";
    EXPECT_TRUE(PointAt(kKyme, kymeAt)) << "the pointer finds no Kyme";
}

}  // namespace
