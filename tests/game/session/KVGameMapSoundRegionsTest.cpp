// The map's ambient sound regions: the load makes them, the game keeps them
// and enters them into the sound designer's ambient sounds, which only point
// at them; a region naming no ambient sound fails the load; clearing the map
// for the next one empties the designer of them before they are deleted.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MapGameFixture.h"
#include "game/map/KVEnvSoundRegion.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "rv3/core/RV3Exception.h"

namespace {

using mapgametest::MapApp;
using mapgametest::MapBytes;
using mapgametest::SmallDescription;

// A designer with `count` ambient sounds that keeps the regions entered, as
// the real one's trees do, and reads every one of them in its think.
class RegionKeepingDesigner : public KVSessionSound {
public:
    explicit RegionKeepingDesigner(std::size_t count) : count(count) {}
    void PlayGUISound(int32_t) override {}
    void Think(float) override {
        heard = 0.0f;
        for (const KVEnvSoundRegion* region : regions) heard += region->radius;
    }
    bool EnterEnvSoundRegion(KVEnvSoundRegion& region) override {
        if (region.soundIndex >= count) return false;
        regions.push_back(&region);
        return true;
    }
    void ClearEnvSoundRegions() override { regions.clear(); }

    std::size_t                    count;
    std::vector<KVEnvSoundRegion*> regions;
    float                          heard = 0.0f;
};

std::string MapWithRegions(std::vector<KVMapFile::SoundRegion> regions) {
    return MapBytes(SmallDescription(), [&](KVMapFile::Contents& contents) { contents.soundRegions = regions; });
}

std::string LoadError(MapApp& app) {
    try {
        app.LoadMap();
    } catch (const RV3Exception& error) {
        return error.what();
    }
    return "(loaded)";
}

}  // namespace

TEST(GameMapSoundRegions, AMapsRegionsAreEnteredAndLetGoBeforeTheNextMapDeletesThem) {
    MapApp app;
    RegionKeepingDesigner designer(2);
    app.game->SetSoundDesigner(&designer);
    app.SetMap(MapWithRegions({{10.0f, 12.0f, 4.0f, 1, "pond"}, {30.0f, 8.0f, 2.0f, 0, ""}}));
    ASSERT_EQ(LoadError(app), "(loaded)");
    ASSERT_EQ(app.game->GetEnvSoundRegions().size(), 2u);
    const KVEnvSoundRegion& pond = *app.game->GetEnvSoundRegions()[0];
    EXPECT_EQ(pond.name, "pond");
    EXPECT_FLOAT_EQ(pond.x, 10.0f);
    EXPECT_FLOAT_EQ(pond.y, 12.0f);
    EXPECT_EQ(pond.soundIndex, 1);
    ASSERT_EQ(designer.regions.size(), 2u);
    EXPECT_EQ(designer.regions[0], &pond);

    // The next map: the first map's regions are gone from the designer
    // before the game deletes them, so the think reads only the new one.
    app.SetMap(MapWithRegions({{50.0f, 50.0f, 7.0f, 0, "marsh"}}));
    ASSERT_EQ(LoadError(app), "(loaded)");
    ASSERT_EQ(designer.regions.size(), 1u);
    EXPECT_EQ(designer.regions[0]->name, "marsh");
    designer.Think(20.0f);
    EXPECT_FLOAT_EQ(designer.heard, 7.0f);
    app.game->SetSoundDesigner(nullptr);
}

TEST(GameMapSoundRegions, ARegionNamingNoAmbientSoundFailsTheLoadAndNoDesignerKeepsThem) {
    {
        MapApp app;
        RegionKeepingDesigner designer(1);
        app.game->SetSoundDesigner(&designer);
        app.SetMap(MapWithRegions({{10.0f, 12.0f, 4.0f, 0, "pond"}, {30.0f, 8.0f, 2.0f, 3, "stray"}}));
        EXPECT_EQ(LoadError(app), "Error loading environment sound region. Environment sound index not found.");
        app.game->SetSoundDesigner(nullptr);
    }
    // Without a designer the game keeps them all, to be entered by a sound reload.
    MapApp app;
    app.SetMap(MapWithRegions({{10.0f, 12.0f, 4.0f, 0, "pond"}, {30.0f, 8.0f, 2.0f, 3, "stray"}}));
    ASSERT_EQ(LoadError(app), "(loaded)");
    EXPECT_EQ(app.game->GetEnvSoundRegions().size(), 2u);
}
