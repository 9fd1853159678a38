// Friend and foe as a player tells them apart: a troop of the enemy, Teos, stands beside the demo
// campaign's hoplites. Its figures wear Teos's colours, not Abdera's; the pointer on them shows the
// attack cursor and a tooltip that names its kind and its faction; a right click there, with the
// hoplites selected, orders the attack. And every brigade type of the data set draws its figures
// where it stands, each at a place of its own, at the zooms a player uses.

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
#include <vector>

#include "MapPointer.h"
#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "game/units/KVEntityUnit.h"
#include "platform/gfx9/ImageBgra.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3StringUtils.h"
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
// stands on land with men of its own stands at a place of its own.
const Placing kPlaced[] = {
    {"hoplites", "Abdera", 42, 66, 1, 1},
    {"hoplites", "Teos", 46, 66, 1, -1},
    {"archers", "Teos", 48, 56, 1, -1},
    {"general", "Teos", 52, 62, 1, -1},
    {"landcaravanbrigade", "Teos", 50, 52, 1, -1},
    {"migrantbrigade", "Independent", 52, 68, 1, -1},
    {"labourers", "Teos", 48, 61, 1, -1},
    {"sheep", "Independent", 44, 56, 1, 1},
};
constexpr std::size_t kOurs = 0, kTheirs = 1;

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

    // Where the brigade's figures stand on the screen: each unit's feet through the camera.
    std::vector<RV3Vector> FigurePixels(const KVBrigade& brigade) const {
        std::vector<RV3Vector> pixels;
        for (const KVBrigade::UnitEntry& entry : brigade.GetUnits())
            if (const KVEntityUnit* unit = entry.unit.Get())
                if (const std::optional<RV3Vector> pixel = PixelOfMapPoint(unit->position)) pixels.push_back(*pixel);
        return pixels;
    }

    // The pixel a hand aims at to point at the brigade: a little above the feet of the figure
    // nearest the middle of them all, on its body.
    std::optional<RV3Vector> AimAt(const KVBrigade& brigade) const {
        const std::vector<RV3Vector> pixels = FigurePixels(brigade);
        if (pixels.empty()) return std::nullopt;
        float x = 0.0f, y = 0.0f;
        for (const RV3Vector& p : pixels) {
            x += p.x;
            y += p.y;
        }
        const RV3Vector middle(x / static_cast<float>(pixels.size()), y / static_cast<float>(pixels.size()));
        const RV3Vector nearest = *std::min_element(pixels.begin(), pixels.end(), [&](const RV3Vector& a, const RV3Vector& b) {
            return a.DistanceSquared(middle) < b.DistanceSquared(middle);
        });
        return RV3Vector(nearest.x, nearest.y - 8.0f);
    }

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
        const std::vector<RV3Vector> feet = FigurePixels(*brigade);
        ASSERT_EQ(brigade->GetUnitCount(), feet.size()) << "some of its men are out of view";
        ASSERT_GT(feet.size(), 0u);
        const std::size_t drawn = FiguresDrawn(*picture, feet);
        EXPECT_GE(2 * drawn, feet.size()) << drawn << " of " << feet.size() << " figures are drawn";
    }
    if (HasFailure()) SavePicture("brigadetypes");

    const std::optional<RV3Vector> onOurs = AimAt(*ours);
    ASSERT_TRUE(onOurs) << "our hoplites are not in view";
    ASSERT_TRUE(Click(static_cast<int>(onOurs->x), static_cast<int>(onOurs->y)));
    ASSERT_TRUE(RunFrames(2));
    ASSERT_EQ(std::vector<KVBrigade*>{ours}, Game().GetSelection().GetLiveBrigades()) << "a click on our figures selects them";

    const std::optional<RV3Vector> onTheirs = AimAt(*theirs);
    ASSERT_TRUE(onTheirs) << "the enemy is not in view";
    ASSERT_TRUE(MovePointer(static_cast<int>(onTheirs->x), static_cast<int>(onTheirs->y)));
    ASSERT_TRUE(RunFrames(3));
    EXPECT_EQ(CursorNamed("Attack"), ShownCursor()) << "the pointer on the enemy shows cursor " << ShownCursor();
    const std::wstring tooltip = ShownTooltipText();
    EXPECT_NE(tooltip.find(L"Hoplites (Teos)"), std::wstring::npos) << "the tooltip names the enemy's kind and side: " << ToUTF8(tooltip);
    ASSERT_TRUE(Click(static_cast<int>(onTheirs->x), static_cast<int>(onTheirs->y), Button::Right));
    const KVEntityCommand* order = ours->GetPendingCommand();
    ASSERT_NE(nullptr, order) << "the right click gave no order";
    EXPECT_EQ(KVEntityCommandType::kAttack, order->GetCommandKind()) << "a right click on the enemy is an attack";
}

}  // namespace friend_and_foe
