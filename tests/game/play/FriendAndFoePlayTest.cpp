// Friend and foe as a player tells them apart: a troop of the enemy, Teos, stands beside the demo
// campaign's hoplites, with archers of Abdera's own just behind it. Its figures wear Teos's colours,
// not Abdera's; the pointer on a man of it, where the feet of the archers behind him show too, shows
// the attack cursor and a tooltip that names its kind and its faction; a right click there, with the
// hoplites selected, orders the attack on it. And every brigade type of the data set draws its figures
// where it stands, each at a place of its own, the ships on the lake, at the zooms and turns of the
// view a player uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HudLayout.h"
#include "MapPointer.h"
#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/units/KVEntityUnit.h"
#include "platform/gfx9/ImageBgra.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/input/RV3CursorManager.h"

namespace friend_and_foe {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A brigade the test's game adds to the demo campaign: its type, its side and where it stands.
struct Placing {
    const char* type;
    const char* faction;
    float       x, y;
    int         region;
    int         facing;  // along the map's x
};

// The test's brigades, in the view the game opens on, the west fields: Abdera's hoplites and
// Teos's face each other four paces apart, and every other brigade type of the data set that
// stands on land with men of its own stands at a place of its own; the ships lie on the lake, out of
// this view. Last, Abdera's archers stand
// just behind Teos's hoplites as the camera looks, so that on the screen the upper half of Teos's
// rear rank stands over the archers' feet.
const Placing kPlaced[] = {
    {"hoplites", "Abdera", 42, 66, 1, 1},
    {"hoplites", "Teos", 46, 66, 1, -1},
    {"archers", "Teos", 48, 56, 1, -1},
    {"general", "Teos", 52, 62, 1, -1},
    {"landcaravanbrigade", "Teos", 50, 52, 1, -1},
    {"migrantbrigade", "Independent", 52, 68, 1, -1},
    {"labourers", "Teos", 48, 61, 1, -1},
    {"sheep", "Independent", 44, 56, 1, 1},
    {"workerbrigade", "Teos", 56, 57, 1, -1},
    {"catapultbrigade", "Teos", 56, 66, 1, -1},
    {"triremebrigade", "Abdera", 82, 96, 3, 1},
    {"seacaravanbrigade", "Abdera", 86, 104, 3, 1},
    {"archers", "Abdera", 47.7f, 66, 1, -1},
};
constexpr std::size_t kOurs = 0, kTheirs = 1, kOursBehind = std::size(kPlaced) - 1;

std::string TagOf(std::size_t index) { return "placed" + std::to_string(index); }

class FriendAndFoe : public playtest::MapPointerPlayTest {
protected:
    // The demo campaign with the brigades of kPlaced added, as a saved game of that name.
    void WriteGame(const std::wstring& name) {
        std::string doc = ReadBytes(std::string(KESTRION_BUILD_DATA_DIR) + "/resources/entities/campaigns/corvane.xml");
        std::string added;
        for (std::size_t i = 0; i < std::size(kPlaced); ++i) {
            const Placing& p = kPlaced[i];
            std::ostringstream b;
            b << "<brigade enttype='" << p.type << "'><scripttag>" << TagOf(i) << "</scripttag><id>" << 66000 + 2 * i
              << "</id><faction>" << p.faction << "</faction><captorfaction/><pos>" << p.x << " " << p.y
              << "</pos><dir>" << p.facing << " 0</dir><region>" << p.region << "</region><supplies>20</supplies></brigade>\n";
            added += b.str();
        }
        const std::size_t at = doc.find("<traderoute");
        ASSERT_NE(at, std::string::npos);
        doc.insert(at, added);
        RV3SavedGame header;
        header.ReadGameIdFromResource();
        header.saveName = name;
        fs::create_directories(SavesFolder() + "/Kestrion");
        std::ofstream out(SavesFolder() + "/Kestrion/" + ToUTF8(name) + ".KestrionSaveGame", std::ios::binary);
        header.WriteHeader(out);
        out << doc;
    }

    KVBrigade* Placed(std::size_t index) const { return Game().FindBrigadeByTag(TagOf(index)); }

    // Where the brigade's figures stand on the screen: each unit's feet through the camera; with
    // `clearOfPanels`, only those the interface's panels leave in sight.
    std::vector<RV3Vector> FigurePixels(const KVBrigade& brigade, bool clearOfPanels = false) const {
        std::vector<RV3Vector> pixels;
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits())
            if (const KVEntityUnit* unit = entry.unit.Get())
                if (const std::optional<RV3Vector> pixel = PixelOfUnit(*unit))
                    if (!clearOfPanels || ClearOfPanels(*pixel)) pixels.push_back(*pixel);
        return pixels;
    }

    // Where a hand aims to point at a man of `front` whose figure the screen shows over the feet of
    // a man of `behind`: the middle of the figure of the man of `front` nearest such feet, and how
    // far those feet are from it on the screen.
    std::optional<std::pair<RV3Vector, float>> OverlapPixel(const KVBrigade& front, const KVBrigade& behind) const {
        std::optional<std::pair<RV3Vector, float>> best;
        for (const KVBrigade::UnitEntry& f : front.GetUnits())
            for (const KVBrigade::UnitEntry& b : behind.GetUnits()) {
                const KVEntityUnit* man = f.unit.Get();
                const KVEntityUnit* other = b.unit.Get();
                if (!man || !other) continue;
                const std::optional<RV3Vector> middle = PixelOfUnit(*man, kFigureMiddle);
                const std::optional<RV3Vector> feet = PixelOfUnit(*other, kShins);
                if (!middle || !feet || !ClearOfPanels(*middle)) continue;
                const float apart = middle->Distance(*feet);
                if (!best || apart < best->second) best = std::make_pair(*middle, apart);
            }
        return best;
    }
    static constexpr float kShins = 0.25f;

    // How many of the figures standing on those feet the picture shows: a figure is there when
    // enough pixels of a strip above its feet stand out from the ground around the brigade.
    static std::size_t FiguresDrawn(const gfx9::ImageBgra& picture, const std::vector<RV3Vector>& feet) {
        const auto channels = [&](int x, int y) {
            const uint32_t c = picture.At(static_cast<uint32_t>(std::clamp(x, 0, static_cast<int>(picture.Width()) - 1)),
                                          static_cast<uint32_t>(std::clamp(y, 0, static_cast<int>(picture.Height()) - 1)));
            return std::array<int, 3>{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                      static_cast<int>(c & 0xFF)};
        };
        float left = feet.front().x, right = left, top = feet.front().y, bottom = top;
        for (const RV3Vector& f : feet) {
            left = std::min(left, f.x), right = std::max(right, f.x);
            top = std::min(top, f.y), bottom = std::max(bottom, f.y);
        }
        // The ground: the median of points on a ring well clear of the brigade.
        std::array<std::vector<int>, 3> ring;
        const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
        const float rx = (right - left) / 2.0f + 60.0f, ry = (bottom - top) / 2.0f + 60.0f;
        for (int step = 0; step < 32; ++step) {
            const float angle = static_cast<float>(step) * 6.2831853f / 32.0f;
            const auto c = channels(static_cast<int>(cx + rx * std::cos(angle)), static_cast<int>(cy + ry * std::sin(angle)));
            for (int k = 0; k < 3; ++k) ring[k].push_back(c[k]);
        }
        std::array<int, 3> ground{};
        for (int k = 0; k < 3; ++k) {
            std::nth_element(ring[k].begin(), ring[k].begin() + 16, ring[k].end());
            ground[k] = ring[k][16];
        }
        std::size_t drawn = 0;
        for (const RV3Vector& f : feet) {
            int standingOut = 0;
            for (int y = static_cast<int>(f.y) - 24; y <= static_cast<int>(f.y) - 4; ++y)
                for (int x = static_cast<int>(f.x) - 2; x <= static_cast<int>(f.x) + 2; ++x) {
                    const auto c = channels(x, y);
                    if (std::abs(c[0] - ground[0]) + std::abs(c[1] - ground[1]) + std::abs(c[2] - ground[2]) > 60)
                        ++standingOut;
                }
            if (standingOut >= 6) ++drawn;
        }
        return drawn;
    }

    float CameraHeight() const { return Game().GetTerrain()->camera->GetPosition().y; }
    // The wheel's notches that take the opening view out over the strategy map, the camera some 70 high.
    static constexpr int kZoomOutNotches = 6;

    // Frames run until the camera has come to rest after the player's turn or zoom.
    bool RunUntilCameraRests() {
        const CameraLogic* camera = dynamic_cast<const CameraLogic*>(Game().GetCameraLogic());
        if (!camera) return false;
        float zoom = camera->GetNormalizedZoom(), angle = camera->GetAngle();
        return RunUntil(
            [&] {
                const bool still = zoom == camera->GetNormalizedZoom() && angle == camera->GetAngle();
                zoom = camera->GetNormalizedZoom(), angle = camera->GetAngle();
                return still && FramesRun() > 0;
            },
            120);
    }

    // Each brigade of kPlaced draws its figures in the view the player has set: where the picture
    // shows at least half of a brigade's men clear of the panels, at least half of those stand out
    // from the ground. A brigade the view does not show is brought into it by a jump of the camera
    // to its place on the mini-map, which keeps the zoom and the turn.
    void ExpectEveryTypeDrawnInThisView(const std::string& view) {
        SCOPED_TRACE(view);
        std::vector<bool> checked(std::size(kPlaced), false);
        for (std::size_t jumps = 0; jumps <= std::size(kPlaced); ++jumps) {
            const std::optional<gfx9::ImageBgra> picture = Picture();
            ASSERT_TRUE(picture);
            for (std::size_t i = 0; i < std::size(kPlaced); ++i) {
                const KVBrigade* brigade = Placed(i);
                ASSERT_NE(nullptr, brigade) << kPlaced[i].type;
                const std::vector<RV3Vector> feet = FigurePixels(*brigade, true);
                if (checked[i] || 2 * feet.size() < brigade->GetUnitCount() || feet.empty()) continue;
                checked[i] = true;
                const std::size_t drawn = FiguresDrawn(*picture, feet);
                EXPECT_GE(2 * drawn, feet.size()) << kPlaced[i].type << ": " << drawn << " of " << feet.size() << " figures are drawn";
            }
            if (HasFailure()) SavePicture(view);
            const auto unchecked = std::find(checked.begin(), checked.end(), false);
            if (unchecked == checked.end()) return;
            const KVBrigade* next = Placed(static_cast<std::size_t>(unchecked - checked.begin()));
            ASSERT_TRUE(JumpTo(next->GetPosition())) << "the mini-map does not show " << next->GetPosition().x << " " << next->GetPosition().y;
            ASSERT_TRUE(RunFrames(1));
        }
        FAIL() << "the camera never brought every brigade into view";
    }

    // The pause icon's words drawn where the HUD lays the icon out: light letters over the map.
    void ExpectThePauseIconDrawn(const gfx9::ImageBgra& picture) const {
        ASSERT_TRUE(ShowsPauseIcon());
        RV3EntityGUIWindow* items = GameScene()->FindChild("Items", kRV3ClassUNKN, false);
        const RV3EntityGUIWindow* icon = items ? items->FindChild("PauseIcon", kRV3ClassUNKN, false) : nullptr;
        ASSERT_NE(nullptr, icon);
        const RV3VRect r = playtest::HudScreenRect(*this, *icon);
        std::size_t light = 0;
        for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(static_cast<int>(picture.Height()), static_cast<int>(r.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(static_cast<int>(picture.Width()), static_cast<int>(r.right)); ++x) {
                const uint32_t c = picture.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200) ++light;
            }
        // A line of a dozen letters covers some hundreds of pixels.
        EXPECT_GE(light, 100u) << "no words drawn at " << playtest::HudRectText(r);
    }

    uint32_t ShownCursor() const { return App().GetCursorManager().GetCurrentCursor(); }
    uint32_t CursorNamed(const char* name) const { return App().GetCursorManager().GetCursorIndex(name); }
};

TEST_F(FriendAndFoe, TheEnemyIsPointedAtAndAttackedWhereItsFiguresAreDrawn) {
    ASSERT_NO_FATAL_FAILURE(WriteGame(L"foes"));
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Offscreen, {L"foes"}}));
    if (IsSkipped()) return;
    Window().SetCursorPosition(960, 300);
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(10));
    KVBrigade* ours = Placed(kOurs);
    KVBrigade* theirs = Placed(kTheirs);
    ASSERT_TRUE(ours && theirs);
    ASSERT_FALSE(Game().IsPlayerFaction(theirs->GetOwnFactionIndex()));
    // Each brigade type draws its figures where its men stand: above each man's feet, the picture
    // differs from the ground around the brigade.
    const std::optional<gfx9::ImageBgra> picture = Picture();
    ASSERT_TRUE(picture);
    for (std::size_t i = 0; i < std::size(kPlaced); ++i) {
        SCOPED_TRACE(kPlaced[i].type);
        const KVBrigade* brigade = Placed(i);
        ASSERT_NE(nullptr, brigade);
        if (brigade->IsWaterUnit()) continue;
        const std::vector<RV3Vector> feet = FigurePixels(*brigade);
        ASSERT_EQ(brigade->GetUnitCount(), feet.size()) << "some of its men are out of view";
        ASSERT_GT(feet.size(), 0u);
        const std::size_t drawn = FiguresDrawn(*picture, feet);
        EXPECT_GE(2 * drawn, feet.size()) << drawn << " of " << feet.size() << " figures are drawn";
    }
    if (HasFailure()) SavePicture("brigadetypes");

    ASSERT_TRUE(ClickFigures(*ours)) << "our hoplites are not in view";
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(std::vector<KVBrigade*>{ours}, Game().GetSelection().GetLiveBrigades()) << "a click on our figures selects them";

    const KVBrigade* behind = Placed(kOursBehind);
    ASSERT_NE(nullptr, behind);
    const std::optional<std::pair<RV3Vector, float>> overlap = OverlapPixel(*theirs, *behind);
    ASSERT_TRUE(overlap) << "the enemy is not in view";
    // A man's shins, seen from here, are some 20 pixels high and 24 across.
    ASSERT_LT(overlap->second, 8.0f) << "no man of the enemy stands over our archers' feet on the screen";
    const int x = static_cast<int>(std::lround(overlap->first.x)), y = static_cast<int>(std::lround(overlap->first.y));
    ASSERT_TRUE(MovePointer(x, y));
    ASSERT_TRUE(RunFrames(3));
    EXPECT_EQ(CursorNamed("Attack"), ShownCursor()) << "the pointer on the enemy shows cursor " << ShownCursor();
    const std::wstring tooltip = ShownTooltipText();
    EXPECT_NE(tooltip.find(L"Hoplites (Teos)"), std::wstring::npos) << "the tooltip names the enemy's kind and side: " << ToUTF8(tooltip);
    ASSERT_TRUE(Click(x, y, Button::Right));
    const KVEntityCommand* order = ours->GetPendingCommand();
    ASSERT_NE(nullptr, order) << "the right click gave no order";
    EXPECT_EQ(KVEntityCommandType::kAttack, order->GetCommandKind()) << "a right click on the enemy is an attack";
    EXPECT_EQ(theirs, order->GetTarget().GetObject().Get()) << "the attack is on the man under the pointer's brigade";

    // Zoomed out, the view becomes the strategy map: each brigade stands there as its miniature.
    ASSERT_TRUE(MovePointer(960, 300));
    for (int notch = 0; notch < kZoomOutNotches; ++notch) Wheel(-1);
    ASSERT_TRUE(RunUntil([&] { return GameScene()->strategyBlend >= 1.0f && CameraHeight() > 60.0f; }, 120))
        << "the camera stands " << CameraHeight() << " high, the map blended " << GameScene()->strategyBlend;
    ASSERT_TRUE(RunFrames(2));
    const std::optional<gfx9::ImageBgra> map = Picture();
    ASSERT_TRUE(map);
    for (std::size_t i = 0; i < std::size(kPlaced); ++i) {
        SCOPED_TRACE(kPlaced[i].type);
        const KVBrigade* brigade = Placed(i);
        ASSERT_NE(nullptr, brigade);
        if (brigade->IsWaterUnit()) continue;
        const std::optional<RV3Vector> base = MiniaturePixel(*brigade);
        ASSERT_TRUE(base) << "off the map's view";
        EXPECT_EQ(1u, FiguresDrawn(*map, {*base})) << "no miniature stands at " << base->x << " " << base->y;
    }
    if (HasFailure()) SavePicture("strategymap");
}

}  // namespace friend_and_foe


namespace friend_and_foe {

// Each brigade type draws its figures wherever the player looks at it: at the opening zoom, whose
// men are drawn with their near meshes, and two notches of the wheel out, where the far meshes
// take over; the view as the game opens and turned by the Q key.
TEST_F(FriendAndFoe, EveryBrigadeTypeDrawsItsFiguresAtEachZoomAndTurnOfTheView) {
    ASSERT_NO_FATAL_FAILURE(WriteGame(L"foes"));
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Offscreen, {L"foes"}}));
    if (IsSkipped()) return;
    Window().SetCursorPosition(960, 300);
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(10));
    // The saved game opens paused, and the player sees so.
    const std::optional<gfx9::ImageBgra> opening = Picture();
    ASSERT_TRUE(opening);
    ASSERT_NO_FATAL_FAILURE(ExpectThePauseIconDrawn(*opening));
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTypeDrawnInThisView("opening"));
    Wheel(-2);
    ASSERT_TRUE(RunUntilCameraRests());
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTypeDrawnInThisView("zoomedout"));
    PressKey('Q');
    ASSERT_TRUE(RunUntilCameraRests());
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTypeDrawnInThisView("zoomedoutturned"));
    Wheel(2);
    ASSERT_TRUE(RunUntilCameraRests());
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTypeDrawnInThisView("turned"));
}

}  // namespace friend_and_foe
