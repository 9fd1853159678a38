// The developer text over the world: its lines for injected values, and
// which section the draw flags choose.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scenes/WorldSceneTestSupport.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace worldscenetest {
namespace {

// A sound designer with fixed read-outs.
struct ReadOutSound : KVSessionSound {
    void PlayGUISound(int32_t) override {}
    void Think(float) override {}
    float GetDebugTerrainHeight() const override { return 0.5f; }
    float GetDebugPrimaryStrength() const override { return 0.75f; }
    std::vector<DebugRegion> GetDebugRegions() const override { return regions; }
    std::string DescribeSoundEvent(int32_t event) const override {
        return event == 0 || event == 54 ? "event " + std::to_string(event) + "\n" : "";
    }
    std::string DescribeMusic() const override { return "music: calm\n"; }
    std::string DescribeComposer() const override { return "composer: idle\n"; }
    std::vector<DebugRegion> regions;
};

class world_debug_text : public WorldSceneTest {
protected:
    ~world_debug_text() override {
        game->SetSoundDesigner(savedSound);
    }

    // A scene whose camera stands 20 up over the map, day 400.25 at the default speed.
    KVEntityWorldScene& Ready() {
        KVEntityWorldScene& world = MakeScene();
        camera->view.SetPosition({100.0f, 20.0f, 175.0f});
        camera->view.SetDirection({0.0f, -1.0f, 0.5f});
        camera->view.SetAspectRatio(4.0f / 3.0f);
        camera->view.SetFieldOfView(0.8f);
        camera->view.SetNearPartA(0.5f);
        const gfx9::D3DXVECTOR3 up(0, 1, 0);
        camera->view.UpdateMatrices(&up);
        game->GetTerrain()->camera = &camera->view;
        world.CacheMouseMapPos();
        game->SetGameDay(400.25f);
        game->SetTimeRateIndex(-1);
        savedSound = game->GetSoundDesigner();
        game->SetSoundDesigner(&sound);
        sound.regions = {{"Coast", 2.5f, 4.0f, {"\n  surf layer"}}, {"Forest", 3.0f, 3.0f, {}}};
        return world;
    }

    KVSessionSound* savedSound = nullptr;
    ReadOutSound    sound;
};

TEST_F(world_debug_text, TheTextShowsTheCalendarCameraMouseAndTheChosenSection) {
    KVEntityWorldScene& world = Ready();
    // Day 400.25 of a 360-day year: day 40.25 of the year, 0.45 of a quarter in, year 1. The
    // ray through the screen's centre meets the ground at map (184.9, 100): patch (16, 8) of
    // 32 x 0.36, 1.6 and 21.8 samples into it.
    const std::string head = "Day: 400.25000, 40.2, Season: 0.45, Year: 1, Mult: 1.00\n"
                             "Zoom Pos: 40.00, Cam Alt: 20.00\n"
                             "Map Pos: 184.90, 100.00 Alt: 0.20\n"
                             "Patch: 16, 8  Offset: 1, 21\n";
    const std::string sound = "\nSound Time: 0, Altitude: 20.0km, Terrain Height: 0.5km Relative Alt: 19.5km\n"
                              "Primary Sound Strength: 0.8\n";
    const struct Case {
        const char* what;
        uint32_t    flags;
        std::string section;
    } cases[] = {
        // A region at exactly its range is outside it.
        {"environment", KVEntityWorldScene::kDrawAudioEnv,
         sound + "\nCoast - Dist: 2.5km\n  surf layer\nForest - Dist: Outside Range"},
        {"environment wins over music", KVEntityWorldScene::kDrawAudioEnv | KVEntityWorldScene::kDrawMusic,
         sound + "\nCoast - Dist: 2.5km\n  surf layer\nForest - Dist: Outside Range"},
        {"unit sounds", KVEntityWorldScene::kDrawAudioUnits, sound + "event 0\nevent 54\n"},
        {"building sounds", KVEntityWorldScene::kDrawAudioBuildings, sound + "event 0\nevent 54\n"},
        {"music", KVEntityWorldScene::kDrawMusic, "music: calm\ncomposer: idle\n"},
    };
    for (const Case& c : cases) {
        world.drawFlags = c.flags;
        EXPECT_EQ(head + c.section, world.BuildDebugText()) << c.what;
    }

    // No section flag: the map's 16 patches, none drawn yet, and the test session's pools
    // (one shared vertex buffer of 1 MiB, one index buffer of 65,536 indices, nothing placed).
    world.drawFlags = KVEntityWorldScene::kDrawDefault;
    EXPECT_EQ(head + "Patches Loaded: 16, Patches Visible: 0, Patch VBs: 0\n"
                     "Flex: (1048576/0) (0/0/0)\nTex: (0/0) (0/0/0)\nIB: (65536/0) (0/0/0)",
              world.BuildDebugText());
}

TEST_F(world_debug_text, TheMultiplierIsTheSpeedTablesEntry) {
    KVEntityWorldScene& world = Ready();
    world.drawFlags = KVEntityWorldScene::kDrawMusic;
    game->SetTimeRateIndex(0);
    const float rate = game->GetGameTime().GetTimeRate();
    EXPECT_NE(std::string::npos, world.BuildDebugText().find(FormatString("Mult: %.2f\n", rate)));
    game->SetTimeRateIndex(1000);
    EXPECT_NE(std::string::npos, world.BuildDebugText().find("Mult: 1.00\n"));
}

}  // namespace
}  // namespace worldscenetest
