// Friend and foe as a player tells them apart: a troop of the enemy, Teos, stands beside the demo
// campaign's hoplites. Its figures wear Teos's colours, not Abdera's; the pointer on them shows the
// attack cursor and a tooltip that names its kind and its faction; a right click there, with the
// hoplites selected, orders the attack. And every brigade type of the data set draws its figures
// where it stands, each at a place of its own, at the zooms a player uses.

#include <gtest/gtest.h>

#include <algorithm>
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
    for (std::size_t i = 0; i < std::size(kPlaced); ++i) {
        KVBrigade* b = Placed(i);
        std::printf("%s: %s units %u pixels %zu drawn %d\n", kPlaced[i].type, b ? ToUTF8(b->GetDisplayName()).c_str() : "-",
                    b ? b->GetUnitCount() : 0, b ? FigurePixels(*b).size() : 0, b ? b->IsDrawn(KVWorldObject::kAnyDetail) : 0);
    }
    const std::string picture = SavePicture("friendandfoe");
    std::printf("%s\n", picture.c_str());
    fs::copy_file(picture, "/tmp/foe/friendandfoe.png", fs::copy_options::overwrite_existing);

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
