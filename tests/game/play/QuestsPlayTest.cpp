// The demo campaign's objectives as a player meets them: Kyme's starts as the campaign is read,
// with its critical task tracked on the screen and its charge told in the console, and the lake
// shore's waits until the shore is discovered.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "MapPointer.h"
#include "PlayTest.h"
#include "SmallScreenSettings.h"
#include "game/cities/KVCity.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestTask.h"
#include "game/session/KVGame.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVScreenAnchor.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace quests_play {

constexpr uint32_t kKeyZ = 0x5A;  // the zoom-all key

class Quests : public playtest::PlayTest {};

TEST_F(Quests, TheCampaignsFirstObjectiveStartsWithTheGameAndItsTaskIsTracked) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunFrames(30));
    KVQuestManager* quests = Game().GetQuestManager();
    ASSERT_NE(nullptr, quests) << "the game made no quest manager";

    KVQuestObjective* kyme = nullptr;
    quests->FindObjective(L"kyme", kyme);
    ASSERT_NE(nullptr, kyme) << "the campaign's objective file was not read";
    EXPECT_TRUE(kyme->IsDiscovered()) << "Kyme's objective starts as the campaign is read";
    KVQuestObjective* of = nullptr;
    KVQuestTask* hold = nullptr;
    quests->FindTask(L"kyme.hold", of, hold);
    ASSERT_NE(nullptr, hold);
    EXPECT_EQ(kyme, of);
    EXPECT_TRUE(hold->IsDiscovered());
    EXPECT_TRUE(hold->IsTracked()) << "the critical task is tracked";

    // The pillars draw among the strategy map's miniatures: their meshes are made ready for that
    // shader, or they bind no vertex streams and show nothing.
    RV3Shader* miniatures = GameScene()->shaders[KVEntityWorldScene::kSlotMiniatures];
    ASSERT_NE(nullptr, miniatures);
    for (uint32_t part = 0; part < KVGame::kQuestPillarPartCount; ++part) {
        const RV3EntityMesh* mesh = Game().GetQuestPillarMesh(part);
        ASSERT_NE(nullptr, mesh) << "pillar part " << part;
        ASSERT_NE(nullptr, mesh->GetMeshType());
        EXPECT_TRUE(mesh->GetMeshType()->IsShaderPrepared(miniatures->GetId())) << "pillar part " << part;
    }
    // Their shadows draw the same meshes with a shader of their own.
    RV3Shader* shadows = GameScene()->shaders[KVEntityWorldScene::kSlotPillarShadows];
    ASSERT_NE(nullptr, shadows);
    for (uint32_t part = 0; part < KVGame::kQuestPillarPartCount; ++part)
        EXPECT_TRUE(Game().GetQuestPillarMesh(part)->GetMeshType()->IsShaderPrepared(shadows->GetId()))
            << "pillar part " << part << "'s shadow";

    KVQuestObjective* shore = nullptr;
    quests->FindObjective(L"shore", shore);
    ASSERT_NE(nullptr, shore);
    EXPECT_FALSE(shore->IsDiscovered()) << "the shore's objective waits for the shore";

    // The objective's start-up script told the player its charge: the console holds the line.
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    auto* console = Find<RV3ConsoleWindow>();
    ASSERT_NE(nullptr, console);
    ASSERT_TRUE(RunFrames(2));
    bool told = false;
    std::string shown;
    for (const std::wstring& line : playtest::ConsoleLines(*console)) {
        told = told || line.find(L"The council of Abdera sends word") != std::wstring::npos;
        shown += ToUTF8(line) + "\n";
    }
    EXPECT_TRUE(told) << "the objective's start-up line is not in the console:\n" << shown;
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    EXPECT_TRUE(RunFrames(30));
}

struct QuestPixel {
    int r, g, b;
};

QuestPixel QuestPixelAt(const gfx9::ImageBgra& image, uint32_t x, uint32_t y) {
    const gfx9::D3DCOLOR c = image.At(x, y);
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// The mean colour of the 5 by 5 pixels around a point.
QuestPixel QuestPatchAt(const gfx9::ImageBgra& image, const RV3Vector& at) {
    QuestPixel sum{0, 0, 0};
    int        n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
            if (x < 0 || y < 0 || x >= static_cast<int>(image.Width()) || y >= static_cast<int>(image.Height())) continue;
            const QuestPixel c = QuestPixelAt(image, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
            ++n;
        }
    return n ? QuestPixel{sum.r / n, sum.g / n, sum.b / n} : sum;
}

int QuestBrightness(const QuestPixel& c) { return c.r + c.g + c.b; }

class QuestPicture : public playtest::MapPointerPlayTest {
protected:
    // The window pixel of a world point, if the camera shows it.
    std::optional<RV3Vector> PixelOfWorld(const gfx9::D3DXVECTOR3& world) const {
        const RV3TerrainEngine*  terrain = Game().GetTerrain();
        const RV3ScreenResource* screen = App().GetPrimaryScreen();
        if (!terrain || !terrain->camera || !screen) return std::nullopt;
        const gfx9::D3DXVECTOR3 clip = ProjectAnchorPoint(*terrain->camera, world);
        if (clip.z > 1.0f || std::fabs(clip.x) > 1.0f || std::fabs(clip.y) > 1.0f) return std::nullopt;
        int32_t x = 0, y = 0;
        screen->ClipToPixel(clip.x, clip.y, x, y);
        return RV3Vector(static_cast<float>(x), static_cast<float>(y));
    }
    // Where the light carries the point `lift` above the ground at the map point down onto the
    // strategy map's plane, and the point as far the other way (towards the sun).
    std::pair<gfx9::D3DXVECTOR3, gfx9::D3DXVECTOR3> ShadowAndSunnySide(const RV3Vector& point, float lift) const {
        gfx9::D3DXVECTOR3 towards;
        KVComputeLightDirection(towards, Game().GetTerrain()->GetInterpolatedLight(4));
        const float y = Game().GetTerrainHeight(point.x, point.y) + lift;
        const float run = y / std::max(towards.y, 0.35f);
        const gfx9::D3DXVECTOR3 shadow(point.y - towards.x * run, 0.0f, point.x - towards.z * run);
        const gfx9::D3DXVECTOR3 sunny(point.y + towards.x * run, 0.0f, point.x + towards.z * run);
        return {shadow, sunny};
    }
    // The window pixel where the camera shows the point `lift` above the ground at the map point.
    std::optional<RV3Vector> PixelAbove(const RV3Vector& point, float lift) const {
        const RV3TerrainEngine*  terrain = Game().GetTerrain();
        const RV3ScreenResource* screen = App().GetPrimaryScreen();
        if (!terrain || !terrain->camera || !screen) return std::nullopt;
        const gfx9::D3DXVECTOR3 world(point.y, Game().GetTerrainHeight(point.x, point.y) + lift, point.x);
        const gfx9::D3DXVECTOR3 clip = ProjectAnchorPoint(*terrain->camera, world);
        if (clip.z > 1.0f || std::fabs(clip.x) > 1.0f || std::fabs(clip.y) > 1.0f) return std::nullopt;
        int32_t x = 0, y = 0;
        screen->ClipToPixel(clip.x, clip.y, x, y);
        return RV3Vector(static_cast<float>(x), static_cast<float>(y));
    }
};

// Zoomed out to the strategy map, Kyme's objective stands as a pillar over its place, made of the
// data set's pillar meshes (plinth, capital, one drum for its one task, the campaign's marker), and
// the tracker at the screen's side lists its campaign task: the title in the links' orange, the
// subtasks' lines in white.
TEST_F(QuestPicture, ZoomedOutTheObjectiveStandsAsAPillarBesideTheTrackedTask) {
    ASSERT_NO_FATAL_FAILURE(
        StartGame({playtest::Device::Offscreen, {playtest::kDemoCampaign}, kvtest::kSmallScreenSettings}));
    if (IsSkipped()) return;
    Window().SetCursorPosition(400, 222);
    ASSERT_TRUE(RunToGameScene());
    KVQuestObjective* kyme = nullptr;
    Game().GetQuestManager()->FindObjective(L"kyme", kyme);
    ASSERT_NE(nullptr, kyme);
    for (int notch = 0; notch < 12 && !(OnScreen(kyme->position) && GameScene()->strategyBlend >= 0.5f); ++notch) {
        Wheel(-1);
        ASSERT_TRUE(RunFrames(40));
    }
    ASSERT_TRUE(OnScreen(kyme->position)) << "the wheel never brought the objective into view";
    ASSERT_GE(GameScene()->strategyBlend, 0.5f);

    EXPECT_TRUE(kyme->visible) << "the pillar is not in view";
    // Only pillars file the pillar meshes, each with its objective's item.
    std::vector<const RV3EntityMesh*> kymeParts;
    for (const KVRenderList::Entry& entry : GameScene()->GetRenderList().GetLayer(23))
        for (uint32_t part = 0; part < KVGame::kQuestPillarPartCount; ++part)
            if (entry.mesh && entry.mesh == Game().GetQuestPillarMesh(part) &&
                static_cast<const KVQuestObjective::PillarItem*>(entry.owner)->objective == kyme)
                kymeParts.push_back(entry.mesh);
    EXPECT_EQ((std::vector<const RV3EntityMesh*>{Game().GetQuestPillarMesh(0), Game().GetQuestPillarMesh(1),
                                                 Game().GetQuestPillarMesh(2), Game().GetQuestPillarMesh(3)}),
              kymeParts)
        << "plinth, capital, one drum for its one task and the campaign's marker";

    const std::optional<gfx9::ImageBgra> picture = Picture();
    ASSERT_TRUE(picture);
    SCOPED_TRACE(SavePicture("pillar"));
    // The pillar's weathered stone (red over green over blue) stands on the green fields from its
    // plinth to its capital; the grass and the lake around it have more green or blue than red.
    for (const float lift : {1.0f, 4.0f, 7.0f, 10.0f, 13.0f}) {
        SCOPED_TRACE(testing::Message() << "at " << lift << " above the ground");
        const std::optional<RV3Vector> at = PixelAbove(kyme->position, lift);
        ASSERT_TRUE(at) << "the pillar's point is off the screen";
        int stone = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = static_cast<int>(at->x) + dx, y = static_cast<int>(at->y) + dy;
                if (x < 0 || y < 0 || x >= static_cast<int>(picture->Width()) || y >= static_cast<int>(picture->Height()))
                    continue;
                const QuestPixel c = QuestPixelAt(*picture, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                stone += c.r > c.g + 10 && c.g > c.b + 10 ? 1 : 0;
            }
        EXPECT_GE(stone, 13) << "no pillar around pixel (" << at->x << ", " << at->y << ")";
    }

    // Its shadow falls on the field away from the sun: the ground under the shaft's shadow is
    // darker than the same field as far towards the sun.
    {
        const auto [shadow, sunny] = ShadowAndSunnySide(kyme->position, 7.0f);
        const std::optional<RV3Vector> shaded = PixelOfWorld(shadow), lit = PixelOfWorld(sunny);
        ASSERT_TRUE(shaded && lit) << "the shadow's ground is off the screen";
        const int dim = QuestBrightness(QuestPatchAt(*picture, *shaded));
        const int bright = QuestBrightness(QuestPatchAt(*picture, *lit));
        EXPECT_LT(dim * 4, bright * 3) << "no shadow at pixel (" << shaded->x << ", " << shaded->y << "): " << dim
                                       << " against " << bright << " at (" << lit->x << ", " << lit->y << ")";
    }
    // Kyme's city stands on the map as its miniature, which casts its shadow too: the field just
    // past it, away from the sun, is darker than the same field further out, where no shadow reaches.
    {
        KVCity* city = Game().FindCityByName("Kyme");
        ASSERT_NE(nullptr, city);
        const RV3Vector at = city->GetPosition();
        gfx9::D3DXVECTOR3 towards;
        KVComputeLightDirection(towards, Game().GetTerrain()->GetInterpolatedLight(4));
        const float rise = std::max(towards.y, 0.35f);
        const auto awayFromSun = [&](float run) {
            return gfx9::D3DXVECTOR3(at.y - towards.x / rise * run, 0.0f, at.x - towards.z / rise * run);
        };
        const std::optional<RV3Vector> shaded = PixelOfWorld(awayFromSun(1.5f)), open = PixelOfWorld(awayFromSun(4.0f));
        ASSERT_TRUE(shaded && open) << "the city's ground is off the screen";
        const int dim = QuestBrightness(QuestPatchAt(*picture, *shaded));
        const int bright = QuestBrightness(QuestPatchAt(*picture, *open));
        EXPECT_LT(dim * 4, bright * 3) << "no shadow beside the city's miniature at pixel (" << shaded->x << ", "
                                       << shaded->y << "): " << dim << " against " << bright;
    }
    // Each city's miniature is tinted in its faction's colour over the stone it is built of: its
    // pixels lean from grey the way the faction's colour does (Abdera's blue, which the demo's cities
    // fly). The stone alone leans to red and yellow, and a miniature with no texture shows whatever
    // was bound before it. The miniature stands on the map's plane, raised by its markers' radius.
    for (const char* name : {"Abdera", "Kyme"}) {
        SCOPED_TRACE(name);
        KVCity* city = Game().FindCityByName(name);
        ASSERT_NE(nullptr, city);
        const RV3Color faction = city->GetFactionColours();
        const float fm = (faction.red + faction.green + faction.blue) / 3.0f;
        const std::array<float, 3> lean{faction.red - fm, faction.green - fm, faction.blue - fm};
        const RV3Vector at = city->GetPosition();
        const std::optional<RV3Vector> pixel =
            PixelOfWorld(gfx9::D3DXVECTOR3(at.y, city->GetContentsMarkerRadius() + 0.8f, at.x));
        ASSERT_TRUE(pixel) << "the city is off the screen";
        int tinted = 0, brightest = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = static_cast<int>(pixel->x) + dx, y = static_cast<int>(pixel->y) + dy;
                if (x < 0 || y < 0 || x >= static_cast<int>(picture->Width()) || y >= static_cast<int>(picture->Height()))
                    continue;
                const QuestPixel c = QuestPixelAt(*picture, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                const float m = static_cast<float>(c.r + c.g + c.b) / 3.0f;
                const std::array<float, 3> d{c.r - m, c.g - m, c.b - m};
                const float dot = d[0] * lean[0] + d[1] * lean[1] + d[2] * lean[2];
                const float lengths = std::hypot(d[0], d[1], d[2]) * std::hypot(lean[0], lean[1], lean[2]);
                const bool leans = std::hypot(d[0], d[1], d[2]) >= 3.0f && dot > 0.7f * lengths;
                tinted += leans ? 1 : 0;
                if (leans) brightest = std::max(brightest, QuestBrightness(c));
            }
        EXPECT_GE(tinted, 20) << "of the 81 pixels around (" << pixel->x << ", " << pixel->y
                              << ") too few show the faction's colour";
        // And it stands in the light the map's fields have: its stone in its colour as bright as
        // the sun makes it, where it once stood almost black, dimmed by the scene's ambient light.
        EXPECT_GE(brightest, 150) << "the miniature at (" << pixel->x << ", " << pixel->y << ") stands in the dark";
    }
    // The undiscovered shore objective's pillar stands dark: its plinth and capital are far
    // dimmer than Kyme's, which are lit.
    KVQuestObjective* shore = nullptr;
    Game().GetQuestManager()->FindObjective(L"shore", shore);
    ASSERT_NE(nullptr, shore);
    ASSERT_FALSE(shore->IsDiscovered());
    for (const float lift : {1.0f, 13.0f}) {
        const std::optional<RV3Vector> lit = PixelAbove(kyme->position, lift), dark = PixelAbove(shore->position, lift);
        ASSERT_TRUE(lit && dark) << "a pillar is off the screen";
        const int kymeStone = QuestBrightness(QuestPatchAt(*picture, *lit));
        const int shoreStone = QuestBrightness(QuestPatchAt(*picture, *dark));
        EXPECT_LT(shoreStone * 2, kymeStone) << "at " << lift << " above the ground: the shore's " << shoreStone
                                             << " against Kyme's " << kymeStone;
    }

    auto* tracker = dynamic_cast<RV3EntityGUIPageLayout*>(GameScene()->FindChild("QuestTracker", kRV3ClassGPLO, true));
    ASSERT_NE(nullptr, tracker);
    ASSERT_TRUE(IsShown(*tracker));
    const RV3Vector topLeft = PixelOf(*tracker, tracker->GetPos());
    const RV3Vector bottomRight = PixelOf(
        *tracker, RV3Vector(tracker->GetPos().x + tracker->GetWidth(), tracker->GetPos().y + tracker->GetHeight()));
    int orange = 0, white = 0;
    for (auto y = static_cast<uint32_t>(std::max(topLeft.y, 0.0f));
         y < std::min(static_cast<uint32_t>(bottomRight.y), picture->Height()); ++y)
        for (auto x = static_cast<uint32_t>(std::max(topLeft.x, 0.0f));
             x < std::min(static_cast<uint32_t>(bottomRight.x), picture->Width()); ++x) {
            const QuestPixel c = QuestPixelAt(*picture, x, y);
            orange += c.r > 200 && c.g > 120 && c.g < 210 && c.b < 90 ? 1 : 0;
            white += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
    EXPECT_GT(orange, 60) << "the tracked task's title";
    EXPECT_GT(white, 30) << "its subtasks' lines";

    // The pointer on the pillar's capital highlights it: the stone below the cursor glows
    // brighter than before.
    const std::optional<RV3Vector> capital = PixelAbove(kyme->position, 13.5f);
    ASSERT_TRUE(capital);
    ASSERT_TRUE(MovePointer(static_cast<int>(capital->x), static_cast<int>(capital->y)));
    ASSERT_TRUE(RunFrames(1));
    EXPECT_EQ(kyme, GameScene()->GetHighlightedObjective()) << "the pointer on the pillar did not highlight it";
    const std::optional<gfx9::ImageBgra> highlighted = Picture();
    ASSERT_TRUE(highlighted);
    for (const float lift : {1.0f, 4.0f, 7.0f}) {
        const std::optional<RV3Vector> at = PixelAbove(kyme->position, lift);
        ASSERT_TRUE(at);
        const int before = QuestBrightness(QuestPatchAt(*picture, *at));
        const int after = QuestBrightness(QuestPatchAt(*highlighted, *at));
        EXPECT_GT(after, before + 60) << "at " << lift << " above the ground";
    }

    // Further out the miniatures start to fade, the pillar with them: the field behind shows
    // through its stone as far as the pillar has faded.
    const auto pillarAlpha = [&] {
        return (GameScene()->strategyBlend - 0.5f) * 2.0f * GameScene()->strategyDetailBlend;
    };
    const std::optional<RV3Vector> shownLow = PixelAbove(kyme->position, 4.0f), shownHigh = PixelAbove(kyme->position, 7.0f);
    ASSERT_TRUE(shownLow && shownHigh);
    Wheel(-1);
    ASSERT_TRUE(RunFrames(20));
    Wheel(-1);
    for (int frame = 0; frame < 60 && pillarAlpha() > 0.75f; ++frame) ASSERT_TRUE(RunFrames(1));
    const float alpha = pillarAlpha();
    ASSERT_LE(alpha, 0.75f) << "the pillar did not start to fade";
    ASSERT_GT(alpha, 0.4f) << "the pillar faded out at once";
    ASSERT_NE(kyme, GameScene()->GetHighlightedObjective()) << "a highlighted pillar would be brighter";
    const std::optional<gfx9::ImageBgra> fading = Picture();
    ASSERT_TRUE(fading);
    SCOPED_TRACE(SavePicture("pillar-fading"));
    // The middle of the thinner shaft, and the field on either side of it at the same height on
    // the screen; the stone's own brightness comes from the first picture, where it was fully shown.
    const auto row = [](const gfx9::ImageBgra& image, const RV3Vector& at, int from, int to) {
        std::array<float, 3> sum{};
        int n = 0;
        for (int dx = from; dx <= to; ++dx) {
            const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y);
            if (x < 0 || y < 0 || x >= static_cast<int>(image.Width()) || y >= static_cast<int>(image.Height())) continue;
            const QuestPixel c = QuestPixelAt(image, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            sum = {sum[0] + static_cast<float>(c.r), sum[1] + static_cast<float>(c.g), sum[2] + static_cast<float>(c.b)};
            ++n;
        }
        for (float& channel : sum) channel /= static_cast<float>(std::max(n, 1));
        return sum;
    };
    for (const auto& [lift, shown] : {std::pair{4.0f, *shownLow}, std::pair{7.0f, *shownHigh}}) {
        SCOPED_TRACE(testing::Message() << "at " << lift << " above the ground");
        const std::optional<RV3Vector> at = PixelAbove(kyme->position, lift);
        ASSERT_TRUE(at);
        const std::array<float, 3> stone = row(*picture, shown, -1, 1), seen = row(*fading, *at, -1, 1);
        const std::array<float, 3> left = row(*fading, *at, -10, -8), right = row(*fading, *at, 8, 10);
        // How far the colour seen has gone from the field's towards the stone's.
        float along = 0.0f, span = 0.0f;
        for (std::size_t k = 0; k < 3; ++k) {
            const float field = (left[k] + right[k]) / 2.0f;
            along += (seen[k] - field) * (stone[k] - field);
            span += (stone[k] - field) * (stone[k] - field);
        }
        ASSERT_GT(span, 40.0f * 40.0f) << "the stone's colour is hard to tell from the field's";
        const float through = along / span;
        EXPECT_LT(through, (1.0f + alpha) / 2.0f) << "the pillar stands unfaded at alpha " << alpha;
        EXPECT_GT(through, alpha / 2.0f) << "the pillar vanished at alpha " << alpha;
    }

    // The zoom-all key brings the whole known map into view, where the map's own lines lie over
    // its paint: the road leaving the ridge westward in dashes of brown across the green fields.
    PressKey(kKeyZ);
    ASSERT_TRUE(RunFrames(90));
    ASSERT_GE(GameScene()->strategyBlend, 1.0f);
    const std::optional<gfx9::ImageBgra> whole = Picture();
    ASSERT_TRUE(whole);
    SCOPED_TRACE(SavePicture("strategy-map"));
    // The map's point (first, second) lies on its plane at the world point (second, 0, first).
    const auto near = [&](float first, float second, int reach, const auto& is) {
        const std::optional<RV3Vector> at = PixelOfWorld(gfx9::D3DXVECTOR3(second, 0.0f, first));
        if (!at) return false;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int x = static_cast<int>(at->x) + dx, y = static_cast<int>(at->y) + dy;
                if (x >= 0 && y >= 0 && x < static_cast<int>(whole->Width()) && y < static_cast<int>(whole->Height()) &&
                    is(QuestPixelAt(*whole, static_cast<uint32_t>(x), static_cast<uint32_t>(y))))
                    return true;
            }
        return false;
    };
    const auto roadBrown = [](const QuestPixel& c) { return c.r > c.g + 15 && c.g > c.b + 15 && c.r > 70 && c.r < 150; };
    // Along the road from the ridge (64, 26) to the west (12, 22), a dash or the gap beside one.
    int dashes = 0;
    for (int step = 0; step <= 10; ++step) {
        const float t = static_cast<float>(step) / 10.0f;
        dashes += near(64.0f - 52.0f * t, 26.0f - 4.0f * t, 3, roadBrown) ? 1 : 0;
    }
    EXPECT_GE(dashes, 8) << "of 11 points along the road";
    EXPECT_FALSE(near(38.0f, 40.0f, 3, roadBrown)) << "the fields south of the road are brown too";
}

}  // namespace quests_play
