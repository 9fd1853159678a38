#pragma once
// Where the game scene's HUD and the windows over it take the screen: every shown window's
// rectangle, which a click meant for the map must pass by. And what the HUD shows on the left
// above its bar and what the caption line shows, each in its own part of the screen at the
// screen's size: the message log (its shade and its page), the season's line under it and the
// caption line. A layout laid out for a wide screen runs the centred caption line into the log on
// a 4:3 one, and a log too tall runs its last line under the season's.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PlayTest.h"
#include "platform/Window.h"
#include "game/scenes/KVEntityGameScene.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3RootWindow.h"

namespace playtest {

// The window's rectangle in screen pixels.
inline RV3VRect HudScreenRect(const PlayTest& test, const RV3EntityGUIWindow& window) {
    const RV3Vector& pos = window.GetPos();
    const RV3Vector& size = window.GetSize();
    const RV3Vector from = test.PixelOf(window, pos);
    const RV3Vector to = test.PixelOf(window, RV3Vector(pos.x + size.x, pos.y + size.y));
    return {from.x, from.y, to.x, to.y};
}

namespace hud_detail {
inline void CollectPanelRects(const PlayTest& test, const RV3EntityGUIWindow& window, float width, float height,
                              std::vector<RV3VRect>& rects) {
    for (const auto& child : window.GetChildren()) {
        // What a click passes by, the window tree passes by with all it holds.
        if (!child->IsVisible() || child->IsDisabled() || child->GetAlpha() <= 0.0f) continue;
        const RV3VRect r = HudScreenRect(test, *child);
        // A sprite group lets every click through to what lies under its icons, and so do the
        // quest tracker's and the message log's lines, written over the map, but at their links.
        const bool passesClicks = dynamic_cast<const RV3EntityGUISpriteGroup*>(child.get()) != nullptr ||
                                  child->GetName() == "QuestTracker" || child->GetName() == "MessageLog";
        const bool wholeScreen = r.left <= 1.0f && r.top <= 1.0f && r.right >= width - 1.0f && r.bottom >= height - 1.0f;
        if (!passesClicks && !wholeScreen && r.right > r.left && r.bottom > r.top) rects.push_back(r);
        // Over the game scene only its HUD ("Items") keeps a click from the map: the tooltip and
        // the caption line let it through.
        if (const auto* scene = dynamic_cast<const KVEntityGameScene*>(child.get())) {
            if (const RV3EntityGUIWindow* items = scene->FindChild("Items", kRV3ClassUNKN, false))
                if (items->IsVisible() && !items->IsDisabled() && items->GetAlpha() > 0.0f)
                    CollectPanelRects(test, *items, width, height, rects);
            continue;
        }
        CollectPanelRects(test, *child, width, height, rects);
    }
}
}  // namespace hud_detail

// The screen rectangles of the windows that take a click before the map can: every window the
// player sees and can click (shown, drawn, not disabled) over the game scene and in its HUD, but
// the layers that span the whole screen and the icon groups that clicks pass through.
inline std::vector<RV3VRect> ShownPanelRects(const PlayTest& test) {
    uint32_t width = 0, height = 0;
    test.Window().ClientSize(width, height);
    std::vector<RV3VRect> rects;
    hud_detail::CollectPanelRects(test, test.Root(), static_cast<float>(width), static_cast<float>(height), rects);
    return rects;
}

inline std::string HudRectText(const RV3VRect& r) {
    return std::to_string(static_cast<int>(r.left)) + "," + std::to_string(static_cast<int>(r.top)) + " to " +
           std::to_string(static_cast<int>(r.right)) + "," + std::to_string(static_cast<int>(r.bottom));
}

inline void ExpectTheLogTheSeasonAndTheCaptionApart(const PlayTest& test) {
    KVEntityGameScene* scene = test.GameScene();
    ASSERT_NE(scene, nullptr);
    const auto find = [&](const char* name) { return scene->FindChild(name, kRV3ClassUNKN, true); };
    const char* const names[] = {"MessageLogBackground", "MessageLog", "SeasonText", "Caption"};
    for (const char* name : names) ASSERT_NE(find(name), nullptr) << name;
    // Pairs that may not share a pixel (the log's page lies on its shade by design).
    const std::pair<const char*, const char*> apart[] = {
        {"Caption", "MessageLogBackground"}, {"Caption", "MessageLog"}, {"Caption", "SeasonText"},
        {"MessageLog", "SeasonText"}};
    for (const auto& [first, second] : apart) {
        const RV3VRect a = HudScreenRect(test, *find(first));
        const RV3VRect b = HudScreenRect(test, *find(second));
        const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        EXPECT_FALSE(overlap) << first << " at " << HudRectText(a) << " runs into " << second << " at "
                              << HudRectText(b);
    }
}

}  // namespace playtest
