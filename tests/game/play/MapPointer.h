#pragma once
// What play tests that point at the map share: where the camera shows a map point, whether it
// lies clear of the interface's panels, and the pointer moved onto an object standing there.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/world/KVScreenAnchor.h"
#include "platform/Window.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace playtest {

class MapPointerPlayTest : public PlayTest {
protected:
    // The window pixel where the camera shows the map point: on the ground, or, with
    // `flatInStrategyView` set and the view blended to the strategy map, on the flat map, where a
    // city is picked by a low box.
    std::optional<RV3Vector> PixelOfMapPoint(const RV3Vector& point) const {
        const RV3TerrainEngine* terrain = Game().GetTerrain();
        const RV3ScreenResource* screen = App().GetPrimaryScreen();
        if (!terrain || !terrain->camera || !screen) return std::nullopt;
        const bool flat = flatInStrategyView && GameScene()->strategyBlend >= 0.5f;
        const gfx9::D3DXVECTOR3 world(point.y, flat ? 1.0f : Game().GetTerrainHeight(point.x, point.y), point.x);
        const gfx9::D3DXVECTOR3 clip = ProjectAnchorPoint(*terrain->camera, world);
        if (clip.z > 1.0f || std::fabs(clip.x) > 1.0f || std::fabs(clip.y) > 1.0f) return std::nullopt;
        int32_t x = 0, y = 0;
        screen->ClipToPixel(clip.x, clip.y, x, y);
        return RV3Vector(static_cast<float>(x), static_cast<float>(y));
    }

    // The map point is on screen, inside a border of a tenth of the window and above its lower
    // third, where the interface's panels lie.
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

    // The pointer moved onto the map point's pixel or, where the object's picking shape stands off
    // it, the nearest pixel around it (in rings `step` pixels apart) where the object of that ID is
    // picked out: that pixel, or nothing when none picks it.
    std::optional<RV3Vector> PointAt(uint32_t id, const RV3Vector& point, int step = 4) {
        const std::optional<RV3Vector> pixel = PixelOfMapPoint(point);
        if (!pixel) return std::nullopt;
        for (int ring = 0; ring <= 6; ++ring)
            for (int dy = -ring; dy <= ring; ++dy)
                for (int dx = -ring; dx <= ring; ++dx) {
                    if (std::abs(dx) != ring && std::abs(dy) != ring) continue;
                    const int x = static_cast<int>(std::lround(pixel->x)) + dx * step;
                    const int y = static_cast<int>(std::lround(pixel->y)) + dy * step;
                    if (!MovePointer(x, y) || !RunFrames(1)) return std::nullopt;
                    if (HighlightedId() == id) return RV3Vector(static_cast<float>(x), static_cast<float>(y));
                }
        return std::nullopt;
    }

    bool flatInStrategyView = false;
};

}  // namespace playtest
