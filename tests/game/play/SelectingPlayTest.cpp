// Choosing soldiers as a player does: a click on a troop's drawn figures selects it, a box
// dragged around two troops selects both in place of what was selected, and the shortest of
// clicks (a press and a release inside one frame) counts on the figures, on the menu's links and
// on the quit box's answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "MapPointer.h"
#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVScreenAnchor.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace selecting {

// The demo campaign's troops in the west fields, by their tags (the scouts' ID is whatever the
// start script's new brigade is given).
constexpr const char* kHoplites = "westhoplites";
constexpr const char* kStrategos = "strategos";
constexpr const char* kScouts = "westscouts";
// A frame on a slow machine, at eight frames a second: a player's click is shorter.
constexpr uint32_t kSlowFrameMs = 125;
// How far a player's hand goes on at once after a click.
constexpr int kMoveOn = 150;

class Selecting : public playtest::MapPointerPlayTest {
protected:
    KVBrigade& Troop(const char* tag) const {
        KVBrigade* brigade = Game().FindBrigadeByTag(tag);
        EXPECT_NE(nullptr, brigade) << tag;
        return *brigade;
    }

    // Where the camera of the last frame draws the middle of each of the troop's men.
    std::vector<RV3Vector> FigurePixels(const KVBrigade& troop) const {
        std::vector<RV3Vector> pixels;
        const RV3TerrainEngine* terrain = Game().GetTerrain();
        const RV3ScreenResource* screen = App().GetPrimaryScreen();
        if (!terrain || !terrain->camera || !screen) return pixels;
        for (const KVBrigade::UnitEntry& entry : troop.GetUnits()) {
            const KVEntityUnit* unit = entry.unit.Get();
            if (!unit) continue;
            const RV3Vector& at = unit->GetPosition();
            const gfx9::D3DXVECTOR3 world(at.y, Game().GetTerrainHeight(at.x, at.y) + 0.25f, at.x);
            const gfx9::D3DXVECTOR3 clip = ProjectAnchorPoint(*terrain->camera, world);
            if (clip.z > 1.0f || std::fabs(clip.x) > 1.0f || std::fabs(clip.y) > 1.0f) continue;
            int32_t x = 0, y = 0;
            screen->ClipToPixel(clip.x, clip.y, x, y);
            pixels.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
        return pixels;
    }

    std::vector<KVBrigade*> Selected() const { return Game().GetSelection().GetLiveBrigades(); }

    bool ClickQuitAnswer(const std::wstring& answer) {
        if (MessageBoxes().empty()) return false;
        auto* answers =
            dynamic_cast<RV3EntityGUIPageLayout*>(MessageBoxes().front()->FindChild("Buttons", kRV3ClassGPLO, true));
        return answers && ClickLink(*answers, answer);
    }
};

// One start, at eight frames a second: a click on the strategos' figure selects him; a box dragged
// over several frames around the hoplites' and the scouts' figures selects those two and drops
// him; the menu's quit link asks, and its No ends the program. Every click is a press and a release
// in one frame, and the pointer goes on at once after it.
TEST_F(Selecting, AClickAndABoxSelectTroopsAndTheMenusShortClicksCount) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    Window().SetCursorPosition(960, 400);
    ASSERT_TRUE(RunToGameScene());
    SetFrameWorkMs(kSlowFrameMs);
    ASSERT_TRUE(RunFrames(10));
    KVBrigade& hoplites = Troop(kHoplites);
    KVBrigade& strategos = Troop(kStrategos);
    KVBrigade& scouts = Troop(kScouts);
    for (const KVBrigade* troop : {&hoplites, &strategos, &scouts})
        ASSERT_TRUE(OnScreen(troop->GetPosition())) << troop->GetScriptTag() << " is not in view";
    ASSERT_TRUE(Selected().empty());

    const std::vector<RV3Vector> general = FigurePixels(strategos);
    ASSERT_FALSE(general.empty());
    ASSERT_TRUE(Click(static_cast<int>(general.front().x), static_cast<int>(general.front().y)));
    ASSERT_TRUE(MovePointerBy(0, -kMoveOn));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_EQ(std::vector<KVBrigade*>{&strategos}, Selected()) << "a short click on his figure does not select him";

    // The box runs a little beyond the two troops' outermost figures, clear of the strategos.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const KVBrigade* troop : {&hoplites, &scouts}) {
        const std::vector<RV3Vector> figures = FigurePixels(*troop);
        ASSERT_FALSE(figures.empty()) << troop->GetScriptTag();
        for (const RV3Vector& at : figures) {
            left = std::min(left, at.x), right = std::max(right, at.x);
            top = std::min(top, at.y), bottom = std::max(bottom, at.y);
        }
    }
    constexpr float kMargin = 40.0f;
    left -= kMargin, top -= kMargin, right += kMargin, bottom += kMargin;
    for (const RV3Vector& at : general)
        ASSERT_FALSE(at.x > left && at.x < right && at.y > top && at.y < bottom) << "the strategos stands in the box";
    ASSERT_TRUE(Drag(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)));
    ASSERT_TRUE(RunFrames(2));
    std::vector<KVBrigade*> selected = Selected();
    std::sort(selected.begin(), selected.end());
    std::vector<KVBrigade*> boxed{&hoplites, &scouts};
    std::sort(boxed.begin(), boxed.end());
    EXPECT_EQ(boxed, selected) << "the box selects the two troops in it, and only them";

    // The menu key lets go of the selection first, and opens the menu the second time.
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"CancelAndMenu"));
    ASSERT_TRUE(Selected().empty());
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(ClickLink(*TitleLinks(), L"quit"));
    ASSERT_TRUE(MovePointerBy(kMoveOn, 0));
    ASSERT_TRUE(RunUntil([&] { return !MessageBoxes().empty(); }, 60)) << "the quit link asks nothing";
    ASSERT_TRUE(ClickQuitAnswer(L"no"));
    if (!App().GetQuit()) (void)MovePointerBy(kMoveOn, 0);
    EXPECT_TRUE(RunUntil([&] { return App().GetQuit(); }, 30)) << "No does not end the program";
}

}  // namespace selecting
