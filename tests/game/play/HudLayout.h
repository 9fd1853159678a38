#pragma once
// What the game scene's HUD shows on the left above its bar and what the caption line shows,
// each in its own part of the screen at the screen's size: the message log (its shade and its
// page), the season's line under it and the caption line. A layout laid out for a wide screen
// runs the centred caption line into the log on a 4:3 one, and a log too tall runs its last
// line under the season's.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "PlayTest.h"
#include "game/scenes/KVEntityGameScene.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace playtest {

// The window's rectangle in screen pixels.
inline RV3VRect HudScreenRect(const PlayTest& test, const RV3EntityGUIWindow& window) {
    const RV3Vector& pos = window.GetPos();
    const RV3Vector& size = window.GetSize();
    const RV3Vector from = test.PixelOf(window, pos);
    const RV3Vector to = test.PixelOf(window, RV3Vector(pos.x + size.x, pos.y + size.y));
    return {from.x, from.y, to.x, to.y};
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
