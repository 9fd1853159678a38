// The data set holds a shader file for every slot of the world scene under every choice of the
// settings that pick between files: a missing or misspelt file ends the scene's start.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/app/settings/KVSettings.h"
#include "game/scenes/KVEntityWorldScene.h"

namespace {

namespace fs = std::filesystem;

TEST(WorldSceneDataShaders, EverySlotsFileIsInTheDataSetUnderEverySettingChoice) {
    // The project's data folder beside the tests' fixtures.
    const fs::path folder = fs::path(KESTRION_TEST_DATA_DIR) / ".." / ".." / "data" / "resources" / "shaders";
    std::set<std::string> named;
    for (int choice = 0; choice < 32; ++choice) {
        KVSettings settings;
        settings.ShadowMap = choice & 1;
        settings.TerrainShader = choice & 2 ? KVSettings::TerrainShader::Low : KVSettings::TerrainShader::High;
        settings.CityShader = choice & 4 ? KVSettings::CityShader::Low : KVSettings::CityShader::High;
        settings.UnitShaderLODDist = choice & 8 ? 0.0f : 3.5f;
        // The water slot: both, reflections only, refractions only, neither.
        const int water = (choice >> 4) | ((choice & 1) << 1);
        settings.TerrainReflections = settings.CityReflections = settings.UnitReflections =
            settings.GroundCoverReflections = water & 1;
        settings.TerrainRefractions = settings.CityRefractions = settings.UnitRefractions =
            settings.GroundCoverRefractions = water & 2;
        for (uint32_t slot = 0; slot < KVEntityWorldScene::kShaderSlotCount; ++slot) {
            const std::string file = KVEntityWorldScene::ShaderFileOfSlot(slot, settings);
            if (file.empty()) continue;
            named.insert(file);
            EXPECT_TRUE(fs::exists(folder / file)) << "slot " << slot << ": " << file;
        }
    }
    // Every file a choice can pick was asked for, the water's four among them.
    for (const char* water : {"water high.shd", "water high reflect.shd", "water high refract.shd", "water low.shd"})
        EXPECT_TRUE(named.count(water)) << water;
    // The debug lines' shader is loaded by name, outside the slots.
    EXPECT_TRUE(fs::exists(folder / "NodeLines.shd"));
}

}  // namespace
