#pragma once
// What play tests that point at the map share: where the camera shows a map point, whether it
// lies clear of the interface's panels, where an object's figures are drawn, and the pointer
// moved onto an object standing there, until the tooltip names it where need be.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "HudLayout.h"
#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/brigades/KVBrigade.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVScreenAnchor.h"
#include "platform/Window.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace playtest {

class MapPointerPlayTest : public PlayTest {
protected:
    // The window pixel where the camera of the last frame shows the world point (x across, y up,
    // z along, as the meshes are placed), or nothing when it lies off screen or behind.
    std::optional<RV3Vector> PixelOfWorldPoint(const gfx9::D3DXVECTOR3& world) const {
        const RV3TerrainEngine* terrain = Game().GetTerrain();
        const RV3ScreenResource* screen = App().GetPrimaryScreen();
        if (!terrain || !terrain->camera || !screen) return std::nullopt;
        const gfx9::D3DXVECTOR3 clip = ProjectAnchorPoint(*terrain->camera, world);
        if (clip.z > 1.0f || std::fabs(clip.x) > 1.0f || std::fabs(clip.y) > 1.0f) return std::nullopt;
        int32_t x = 0, y = 0;
        screen->ClipToPixel(clip.x, clip.y, x, y);
        return RV3Vector(static_cast<float>(x), static_cast<float>(y));
    }

    // The window pixel where the camera shows the map point: on the ground, or, with
    // `flatInStrategyView` set and the view blended to the strategy map, on the flat map, where a
    // city is picked by a low box.
    std::optional<RV3Vector> PixelOfMapPoint(const RV3Vector& point, float rise = 0.0f) const {
        const bool flat = flatInStrategyView && GameScene()->strategyBlend >= 0.5f;
        const float height = flat ? 1.0f : Game().GetTerrainHeight(point.x, point.y) + rise;
        return PixelOfWorldPoint(gfx9::D3DXVECTOR3(point.y, height, point.x));
    }

    // The window pixel where the camera shows the unit's figure, `rise` above its feet: a man
    // stands on the ground, a ship floats on the water at the height the game keeps for it (the
    // ground under it is the lake's bed, well below). On the flat strategy map, as PixelOfMapPoint.
    std::optional<RV3Vector> PixelOfUnit(const KVEntityUnit& unit, float rise = 0.0f) const {
        if (flatInStrategyView && GameScene()->strategyBlend >= 0.5f) return PixelOfMapPoint(unit.position, rise);
        const float feet = unit.IsWaterUnit() ? unit.height : Game().GetTerrainHeight(unit.position.x, unit.position.y);
        return PixelOfWorldPoint(gfx9::D3DXVECTOR3(unit.position.y, feet + rise, unit.position.x));
    }

    // The window pixel where the mini-map in the interface's corner shows the map point, or nothing
    // when the mini-map is not shown or the point lies beyond what it shows.
    std::optional<RV3Vector> MiniMapPixel(const RV3Vector& point) const {
        KVEntityGameScene* scene = GameScene();
        RV3EntityGUIWindow* items = scene ? scene->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
        const RV3EntityGUIWindow* map = items ? items->FindChild("MiniMap", kRV3ClassUNKN, false) : nullptr;
        if (!map || !IsShown(*map)) return std::nullopt;
        const std::array<float, 4> shown = scene->GetMiniMapWorldRect();
        if (shown[2] <= shown[0] || shown[3] <= shown[1]) return std::nullopt;
        const float u = (point.x - shown[0]) / (shown[2] - shown[0]), v = (point.y - shown[1]) / (shown[3] - shown[1]);
        if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) return std::nullopt;
        const RV3Vector& pos = map->GetPos();
        const RV3Vector& size = map->GetSize();
        const RV3Vector from = PixelOf(*map, pos);
        const RV3Vector to = PixelOf(*map, RV3Vector(pos.x + size.x, pos.y + size.y));
        return RV3Vector(from.x + u * (to.x - from.x), from.y + v * (to.y - from.y));
    }

    // The camera jumped at once to the map point, by a right click where the mini-map shows it:
    // false when the mini-map does not show it.
    bool JumpTo(const RV3Vector& point) {
        const std::optional<RV3Vector> pixel = MiniMapPixel(point);
        return pixel && Click(static_cast<int>(std::lround(pixel->x)), static_cast<int>(std::lround(pixel->y)), Button::Right);
    }

    // The pixel shows the map: no shown window of the interface takes a click there, and it lies
    // off the window's edge, where the pointer pushes the view along.
    bool ClearOfPanels(const RV3Vector& pixel) const {
        uint32_t width = 0, height = 0;
        Window().ClientSize(width, height);
        const float edge = kEdgePixels;
        if (pixel.x < edge || pixel.y < edge || pixel.x > static_cast<float>(width) - edge ||
            pixel.y > static_cast<float>(height) - edge)
            return false;
        for (const RV3VRect& panel : ShownPanelRects(*this))
            if (pixel.x >= panel.left && pixel.x <= panel.right && pixel.y >= panel.top && pixel.y <= panel.bottom)
                return false;
        return true;
    }
    // How far in from the window's edge a map pixel lies at least.
    static constexpr float kEdgePixels = 8.0f;

    // The map point is well in view: clear of the interface's panels, and where a player brings
    // what he means to look at, a tenth of the window in from its sides and its top and above its
    // lower third, so that the ground round it shows too.
    bool OnScreen(const RV3Vector& point) const {
        const std::optional<RV3Vector> pixel = PixelOfMapPoint(point);
        if (!pixel || !ClearOfPanels(*pixel)) return false;
        uint32_t width = 0, height = 0;
        Window().ClientSize(width, height);
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        return pixel->x > 0.1f * w && pixel->x < 0.9f * w && pixel->y > 0.1f * h && pixel->y < 0.66f * h;
    }

    // A man's figure stands about 1.8 of the map's units tall; the pointer aims at his middle.
    static constexpr float kFigureMiddle = 0.9f;
    // A city's or building's mesh rises around its place; the pointer aims a little above the
    // ground there.
    static constexpr float kPlaceRise = 0.5f;
    // On the strategy map it lies on the flat map, and the pointer aims just above it.
    static constexpr float kMapPlaceRise = 1.0f;

    // The frame shows the strategy map, where a brigade stands as its miniature, not as its men.
    bool ShowsStrategyMap() const { return GameScene()->strategyBlend >= 0.5f; }

    // The window pixel where the strategy map shows the brigade's miniature: on its place, lifted
    // over the flat map by its marker's radius (whatever the ground's height there).
    std::optional<RV3Vector> MiniaturePixel(const KVBrigade& brigade) const {
        const RV3Vector& at = brigade.GetPosition();
        return PixelOfWorldPoint(gfx9::D3DXVECTOR3(at.y, brigade.GetContentsMarkerRadius(), at.x));
    }

    // The window pixel where a city's or building's mesh is drawn over the map point: a little
    // above the ground, or just above the flat strategy map.
    std::optional<RV3Vector> PlacePixel(const RV3Vector& at) const {
        return ShowsStrategyMap() ? PixelOfWorldPoint(gfx9::D3DXVECTOR3(at.y, kMapPlaceRise, at.x))
                                  : PixelOfMapPoint(at, kPlaceRise);
    }

    // How far out from a place's middle, in map units, the pointer looks for where the tooltip
    // names it: a ring of points at each unit.
    static constexpr float kNamedRings = 4.0f;

    // The window pixel where the player sees the object's figures, clear of the panels, as the
    // last frame's camera shows them: for a brigade, of its men drawn on screen the one nearest
    // the middle of them all, at half his height, or on the strategy map its miniature (nothing
    // while it is inside a place and shows none); for a city or building, its place, on the
    // ground or on the flat strategy map. Nothing when none of it shows clear of the panels.
    std::optional<RV3Vector> FigurePixel(const KVCmdObject& object) const {
        const KVBrigade* brigade = object.ToBrigade();
        if (!brigade) {
            const std::optional<RV3Vector> pixel = PlacePixel(object.GetPosition());
            return pixel && ClearOfPanels(*pixel) ? pixel : std::nullopt;
        }
        if (brigade->GetContainer().Get()) return std::nullopt;
        if (ShowsStrategyMap()) {
            const std::optional<RV3Vector> pixel = MiniaturePixel(*brigade);
            return pixel && ClearOfPanels(*pixel) ? pixel : std::nullopt;
        }
        std::vector<RV3Vector> men;
        for (const KVBrigade::UnitEntry& entry : brigade->GetUnits()) {
            const KVEntityUnit* unit = entry.unit.Get();
            if (!unit || (unit->GetFlags() & KVEntityUnit::kFlagHidden)) continue;
            const std::optional<RV3Vector> pixel = PixelOfUnit(*unit, kFigureMiddle);
            if (pixel && ClearOfPanels(*pixel)) men.push_back(*pixel);
        }
        if (men.empty()) return std::nullopt;
        RV3Vector middle(0.0f, 0.0f);
        for (const RV3Vector& man : men) middle = RV3Vector(middle.x + man.x, middle.y + man.y);
        middle = RV3Vector(middle.x / static_cast<float>(men.size()), middle.y / static_cast<float>(men.size()));
        const RV3Vector* nearest = &men.front();
        for (const RV3Vector& man : men)
            if (man.Distance(middle) < nearest->Distance(middle)) nearest = &man;
        return *nearest;
    }

    // The pointer moved onto the object's figures: false when none shows clear of the panels.
    bool PointAtFigures(const KVCmdObject& object) {
        const std::optional<RV3Vector> pixel = FigurePixel(object);
        return pixel && MovePointer(static_cast<int>(std::lround(pixel->x)), static_cast<int>(std::lround(pixel->y)));
    }

    // The object's figures clicked with the button: false when none shows clear of the panels.
    bool ClickFigures(const KVCmdObject& object, Button button = Button::Left) {
        const std::optional<RV3Vector> pixel = FigurePixel(object);
        return pixel && Click(static_cast<int>(std::lround(pixel->x)), static_cast<int>(std::lround(pixel->y)), button);
    }

    // The tooltip's words begin with the name: it tells of what the pointer rests on.
    bool TooltipNames(const std::wstring& name) const { return ShownTooltipText().rfind(name, 0) == 0; }

    // The pointer rested on each of the pixels in turn until the tooltip there names what it rests
    // on by the name: that pixel, or nothing when none does.
    std::optional<RV3Vector> HoverUntilNamed(const std::vector<RV3Vector>& pixels, const std::wstring& name) {
        for (const RV3Vector& pixel : pixels) {
            const int x = static_cast<int>(std::lround(pixel.x)), y = static_cast<int>(std::lround(pixel.y));
            if (!MovePointer(x, y)) continue;
            if (TooltipNames(name)) return RV3Vector(static_cast<float>(x), static_cast<float>(y));
        }
        return std::nullopt;
    }

    // The pointer moved onto the object where its figures are drawn and, while the tooltip there
    // does not name it (a city is picked by a shape that stands off its middle, and a quest's
    // marker over its middle tells of the quest), over points of its ground round its middle, a
    // ring further out each time, until the tooltip names it: that pixel, or nothing when no point
    // in view names it.
    std::optional<RV3Vector> PointAtNamed(const KVCmdObject& object, const std::wstring& name) {
        std::vector<RV3Vector> pixels;
        if (const std::optional<RV3Vector> figure = FigurePixel(object)) pixels.push_back(*figure);
        const RV3Vector& middle = object.GetPosition();
        for (float ring = 1.0f; ring <= kNamedRings; ring += 1.0f)
            for (int step = 0; step < 8; ++step) {
                const float angle = 0.785398f * static_cast<float>(step);
                const RV3Vector at(middle.x + ring * std::cos(angle), middle.y + ring * std::sin(angle));
                const std::optional<RV3Vector> pixel = PlacePixel(at);
                if (pixel && ClearOfPanels(*pixel)) pixels.push_back(*pixel);
            }
        return HoverUntilNamed(pixels, name);
    }

    bool flatInStrategyView = false;
};

}  // namespace playtest
