// Ambient sounds as the map's regions make them heard: where the source is
// and how far away, from the regions near the listening point and the
// camera's direction; the source's glide; the altitude rolloff; the looping
// layer's fades, the periodic layer's pauses, the sound detail; and the
// trees emptied of a map's regions. The view is handed in (no game), the
// listener stands at the origin at height 0, time is a manual clock.

#include "SoundDesignFixture.h"
#include "game/audio/KVEnvSound.h"
#include "platform/null/ManualClock.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundActionPlay.h"
#include "rv3/sound/RV3SoundHandle2D.h"

namespace sounddesign {
namespace {

// Level -10 at every distance up to far beyond the map, silence past it.
const char* const kFlat =
    "<soundgroup name=\"lake\"><custrolloff type=\"vector2d\">0, -10</custrolloff>"
    "<custrolloff type=\"vector2d\">100000, -10</custrolloff><custrolloff type=\"vector2d\">200000, -80</custrolloff>"
    "<sound wildcard=\"false\"><file>tone.wav</file></sound></soundgroup>";

class EnvSoundTest : public SoundDesignTest {
protected:
    EnvSoundTest() {
        clock.SetMsec(plat::MsecNow());
        previous = plat::SetClock(&clock);
        WriteWave("tone.wav");
        designer = MakeDesigner();
        sounds = app.GetSoundManager();
        KVSoundGroup& group = AddGroup(*designer, kFlat);
        for (const auto& entry : group.GetSounds()) {
            EXPECT_TRUE(sounds->GetSoundByIndex(entry.soundId, true)->Cache());
            group.MarkCached(entry.soundId);
        }
    }
    ~EnvSoundTest() override {
        designer.reset();
        plat::SetClock(previous);
    }

    // An ambient sound read from its definition.
    std::unique_ptr<KVEnvSound> Make(const std::string& definition) {
        auto sound = std::make_unique<KVEnvSound>(*designer);
        std::unique_ptr<RV3ConfigNode> node = Parse(definition);
        EXPECT_EQ(1, sound->Load(node.get(), false));
        sound->UpdateEnabled();
        return sound;
    }
    // A view from L looking along +x, the eye at ground level.
    static KVEnvSound::View At(float x, float y, float fx = 1.0f, float fy = 0.0f) {
        KVEnvSound::View view;
        view.listeningPoint = {x, y};
        view.forward = {fx, fy};
        view.hasCamera = true;
        return view;
    }
    // One frame: the source, the layers, then the handles.
    void Frame(KVEnvSound& sound, const KVEnvSound::View& view, uint32_t ms = 100) {
        clock.Advance(ms);
        RV3SoundManager::buffersCreatedThisFrame = 0;
        sound.UpdateSource(view, 0.0f);
        sound.Think(static_cast<float>(ms));
        sounds->Think(static_cast<float>(ms));
    }
    KVEnvSoundRegion& Region(float x, float y, float radius) {
        regions.push_back(std::make_unique<KVEnvSoundRegion>(x, y, radius, 0));
        return *regions.back();
    }

    plat::ManualClock                              clock;
    plat::Clock*                                   previous = nullptr;
    std::unique_ptr<KVSoundDesigner>               designer;
    RV3SoundManager*                               sounds = nullptr;
    std::vector<std::unique_ptr<KVEnvSoundRegion>> regions;
};

// Heard from the ground up to height 1000, at no cost of level.
const char* const kLake = "<envsound name=\"lake\"><maxdist>20</maxdist>"
                          "<layer layertype=\"looping\"><soundgroup name=\"lake\"/>"
                          "<altrolloff type=\"vector2d\">1000, 0</altrolloff></layer></envsound>";

TEST_F(EnvSoundTest, NearRegionsAheadWeighMoreAndOnlyThoseInRangeCount) {
    // Regions of radius 5 whose edges are 10 from L = (100, 100): the one ahead
    // weighs 10^3 x 2 x 5 = 10000, the one behind 10^3 x 0.75 x 5 = 3750.
    std::unique_ptr<KVEnvSound> lake = Make(kLake);
    lake->AddRegion(Region(115, 100, 5));
    lake->AddRegion(Region(85, 100, 5));
    lake->UpdateSource(At(100, 100), 0.0f);
    EXPECT_NEAR(lake->GetTargetSource().x, 100.0f + (10000.0f * 10 - 3750.0f * 10) / 13750.0f, 1e-3f);
    EXPECT_FLOAT_EQ(lake->GetTargetSource().y, 100.0f);
    EXPECT_FLOAT_EQ(lake->GetDistance(), 10.0f);

    // An edge 20 or more away is out of range: nothing is heard.
    lake->ClearRegions();
    lake->AddRegion(Region(125, 100, 5));
    lake->UpdateSource(At(100, 100), 0.0f);
    EXPECT_EQ(lake->GetDistance(), 8999999488.0f);
    EXPECT_FLOAT_EQ(lake->GetTargetSource().x, 0.0f);
    EXPECT_FLOAT_EQ(lake->GetTargetSource().y, 0.0f);

    // With the eye above the highest altitude point no region is looked for.
    lake->AddRegion(Region(110, 100, 5));
    KVEnvSound::View high = At(100, 100);
    high.eyeHeight = 1000.0f;
    lake->UpdateSource(high, 0.0f);
    EXPECT_EQ(lake->GetDistance(), 8999999488.0f);
    lake->UpdateSource(At(100, 100), 0.0f);
    EXPECT_FLOAT_EQ(lake->GetDistance(), 5.0f);
}

TEST_F(EnvSoundTest, InsideARegionOrGlobalTheSourceIsTheListeningPoint) {
    std::unique_ptr<KVEnvSound> lake = Make(kLake);
    KVEnvSoundRegion& pond = Region(100, 100, 10);
    lake->AddRegion(pond);
    lake->AddRegion(Region(120, 100, 5));  // nearer ahead, but L is inside the pond
    lake->UpdateSource(At(105, 100), 0.0f);
    EXPECT_EQ(lake->GetInsideRegion(), &pond);
    EXPECT_EQ(lake->GetDistance(), 0.0f);
    EXPECT_FLOAT_EQ(lake->GetTargetSource().x, 105.0f);

    // On the circle is outside.
    lake->UpdateSource(At(90, 100), 0.0f);
    EXPECT_EQ(lake->GetInsideRegion(), nullptr);

    std::unique_ptr<KVEnvSound> wind =
        Make("<envsound name=\"wind\"><global>true</global><layer layertype=\"looping\"><soundgroup name=\"lake\"/>"
             "</layer></envsound>");
    wind->UpdateSource(At(1500, 20), 0.0f);
    EXPECT_EQ(wind->GetDistance(), 0.0f);
    EXPECT_FLOAT_EQ(wind->GetTargetSource().x, 1500.0f);
}

TEST_F(EnvSoundTest, TheSourceGlidesAFractionOfTheGapAMillisecondAndNeverOvershoots) {
    std::unique_ptr<KVEnvSound> wind = Make("<envsound name=\"wind\"><global>true</global></envsound>");
    const struct {
        float gap, moved;
    } cases[] = {{100.0f, 8.0f}, {0.2f, 0.02f}, {0.09f, 0.0f}, {0.05f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        wind->SetSource({0.0f, 50.0f});
        wind->UpdateSource(At(c.gap, 50.0f), 20.0f);
        EXPECT_NEAR(wind->GetSource().x, c.moved, 1e-5f);
        EXPECT_FLOAT_EQ(wind->GetSource().y, 50.0f);
    }
    // A long frame closes the gap and stops there.
    wind->SetSource({0.0f, 0.0f});
    wind->UpdateSource(At(3.0f, 4.0f), 100000.0f);
    EXPECT_FLOAT_EQ(wind->GetSource().x, 3.0f);
    EXPECT_FLOAT_EQ(wind->GetSource().y, 4.0f);
}

TEST_F(EnvSoundTest, AltitudeRolloffRunsBetweenItsPointsFromGroundLevel) {
    std::unique_ptr<KVEnvSound> lake =
        Make("<envsound name=\"lake\"><layer layertype=\"looping\"><soundgroup name=\"lake\"/>"
             "<altrolloff type=\"vector2d\">100, -10</altrolloff><altrolloff type=\"vector2d\">200, -30</altrolloff>"
             "</layer><layer layertype=\"periodic\"><soundgroup name=\"lake\"/></layer></envsound>");
    ASSERT_EQ(2u, lake->GetLayers().size());
    const KVEnvSoundLayerBase& layer = *lake->GetLayers()[0];
    EXPECT_FLOAT_EQ(lake->GetMaxAltHeight(), 200.0f);
    const struct {
        float height, level;
    } cases[] = {{0, 0}, {50, -5}, {100, -10}, {150, -20}, {200, -30}, {450, -30}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(layer.GetAltRolloff(c.height), c.level) << c.height;
    EXPECT_FLOAT_EQ(lake->GetLayers()[1]->GetAltRolloff(120.0f), 0.0f);
    // Below 0: the listener's altitude, at ground level here.
    EXPECT_FLOAT_EQ(layer.GetAltRolloff(-1.0f), 0.0f);
}

TEST_F(EnvSoundTest, ALoopingSoundFadesInAndOutOverOneAndAHalfSeconds) {
    std::unique_ptr<KVEnvSound> lake = Make(kLake);
    lake->AddRegion(Region(100, 100, 10));
    auto& loop = static_cast<KVEnvSoundLoopingLayer&>(*lake->GetLayers()[0]);
    Frame(*lake, At(100, 100));
    ASSERT_NE(nullptr, loop.GetHandle());
    EXPECT_FLOAT_EQ(loop.GetLevel(), -40.0f);
    // 20 units a second: from -40 to the rolloff's -10 in 15 frames of 100 ms.
    for (int frame = 1; frame < 15; ++frame) Frame(*lake, At(100, 100));
    EXPECT_NEAR(loop.GetLevel(), -12.0f, 1e-3f);
    Frame(*lake, At(100, 100));
    EXPECT_FLOAT_EQ(loop.GetLevel(), -10.0f);
    EXPECT_EQ(loop.GetHandle()->playState, RV3SoundHandleBase::PlayStatePlaying);
    EXPECT_NE(std::string::npos, loop.Describe().find("tone.wav (-10.0dB)")) << loop.Describe();

    // Out of range the target is silence: down to -40 in 1.5 s, then stopped.
    for (int frame = 0; frame < 14; ++frame) Frame(*lake, At(500, 500));
    EXPECT_NE(nullptr, loop.GetHandle());
    Frame(*lake, At(500, 500));
    EXPECT_FLOAT_EQ(loop.GetLevel(), -40.0f);
    EXPECT_EQ(nullptr, loop.GetHandle());
    EXPECT_EQ(loop.Describe(), "");
}

TEST_F(EnvSoundTest, PeriodicPausesAreDrawnBetweenTheirBoundsOrFixedWithoutARange) {
    const struct {
        uint32_t minPeriod, maxPeriod, lowest, highest;
    } cases[] = {{3000, 3000, 3000, 3000}, {6000, 4000, 6000, 6000}, {2000, 2500, 2000, 2499}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minPeriod << "/" << c.maxPeriod);
        std::unique_ptr<KVEnvSound> birds =
            Make(FormatString("<envsound name=\"birds\"><global>true</global><layer layertype=\"periodic\">"
                              "<soundgroup name=\"lake\"/><minperiod>%u</minperiod><maxperiod>%u</maxperiod>"
                              "</layer></envsound>",
                              c.minPeriod, c.maxPeriod));
        KVEnvSoundLayerBase& layer = *birds->GetLayers()[0];
        for (int sound = 0; sound < 5; ++sound) {
            RV3SoundManager::buffersCreatedThisFrame = 0;
            birds->UpdateSource(At(0, 0), 0.0f);
            ASSERT_EQ(1, layer.Play());
            RV3SoundHandle2D* handle = layer.GetHandle();
            ASSERT_NE(nullptr, handle);
            auto* play = dynamic_cast<RV3SoundActionPlay*>(handle->FrontAction());
            ASSERT_NE(nullptr, play);
            const uint32_t pause = play->GetTime() - sounds->GetCurrentTime();
            EXPECT_GE(pause, c.lowest);
            EXPECT_LE(pause, c.highest);
            // While it waits, the layer keeps it.
            EXPECT_EQ(1, layer.Play());
            EXPECT_EQ(handle, layer.GetHandle());
            layer.Stop();
            EXPECT_EQ(nullptr, layer.GetHandle());
        }
    }
}

TEST_F(EnvSoundTest, SoundDetailDecidesWhichLayersPlayAndZeroFreezesTheSource) {
    std::unique_ptr<KVEnvSound> lake =
        Make("<envsound name=\"lake\"><global>true</global>"
             "<layer layertype=\"looping\"><soundgroup name=\"lake\"/></layer>"
             "<layer layertype=\"looping\"><mindetaillevel>High</mindetaillevel><soundgroup name=\"lake\"/></layer>"
             "</envsound>");
    lake->UpdateSource(At(0, 0), 0.0f);  // heard at distance 0 from here on
    const KVEnvSoundLayerBase& low = *lake->GetLayers()[0];
    const KVEnvSoundLayerBase& high = *lake->GetLayers()[1];
    for (int32_t detail : {0, 1, 2}) {
        SCOPED_TRACE(detail);
        settings.AdvancedSoundDetail = static_cast<decltype(settings.AdvancedSoundDetail)>(detail);
        lake->UpdateEnabled();
        for (int frame = 0; frame < 3; ++frame) {
            clock.Advance(100);
            RV3SoundManager::buffersCreatedThisFrame = 0;
            lake->Think(100.0f);
        }
        EXPECT_EQ(low.GetHandle() != nullptr, detail >= 1);
        EXPECT_EQ(high.GetHandle() != nullptr, detail >= 2);
    }
}

TEST_F(EnvSoundTest, LayerDefinitionsReadTheirWordsInAnyLetterCase) {
    const struct {
        const char* keys;
        uint32_t    flags;
        bool        is3D;
    } cases[] = {
        {"<flags type=\"stringlist\">spring, SUMMER</flags>", 3, false},
        {"<flags type=\"stringlist\">winter, Global</flags><pos>3d</pos>", 24, true},
        {"<flags type=\"stringlist\">spring, autumn</flags><pos>left</pos>", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::unique_ptr<KVEnvSound> sound =
            Make(std::string("<envsound name=\"x\"><layer layertype=\"PERIODIC\">") + c.keys +
                 "</layer><layer layertype=\"chorus\"/></envsound>");
        ASSERT_EQ(1u, sound->GetLayers().size());
        EXPECT_EQ(sound->GetLayers()[0]->GetFlags(), c.flags);
        EXPECT_EQ(sound->GetLayers()[0]->Is3D(), c.is3D);
        // A layer without a group never plays.
        EXPECT_EQ(0, sound->GetLayers()[0]->Think(100.0f));
    }
    auto sound = std::make_unique<KVEnvSound>(*designer);
    std::unique_ptr<RV3ConfigNode> node =
        Parse("<envsound><layer layertype=\"looping\"><mindetaillevel>medium</mindetaillevel></layer></envsound>");
    try {
        sound->Load(node.get(), false);
        ADD_FAILURE() << "no exception";
    } catch (const RV3Exception& e) {
        EXPECT_NE(std::string::npos,
                  std::string(e.what()).find("Uknown sound detail level when parsing env sound layer: medium"))
            << e.what();
    }
    EXPECT_TRUE(sound->GetLayers().empty());
}

// The designer reads "atmos sounds.xnt" in file order; a region enters the
// ambient sound its index names, and one naming none is refused; emptying
// the trees lets the game delete its regions before the next think.
TEST_F(EnvSoundTest, TheDesignerEntersRegionsByIndexAndEmptiesTheTrees) {
    WriteData("resources/sounds/atmos sounds.xnt",
              std::string("<!-- ambience -->") + kLake + "<envsound name=\"wind\"><global>1</global></envsound>");
    ASSERT_EQ(1, designer->LoadEnvSounds(false));
    ASSERT_EQ(2u, designer->GetEnvSoundCount());
    EXPECT_EQ(designer->GetEnvSound(1)->GetName(), "wind");

    auto pond = std::make_unique<KVEnvSoundRegion>(100, 100, 10, 0, "pond");
    auto stray = std::make_unique<KVEnvSoundRegion>(100, 100, 10, 2, "stray");
    EXPECT_TRUE(designer->EnterEnvSoundRegion(*pond));
    EXPECT_FALSE(designer->EnterEnvSoundRegion(*stray));
    KVEnvSound& lake = *designer->GetEnvSound(0);
    lake.UpdateSource(At(100, 100), 0.0f);
    EXPECT_EQ(lake.GetInsideRegion(), pond.get());
    const std::vector<KVSessionSound::DebugRegion> shown = designer->GetDebugRegions();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(shown[0].name, "lake");
    EXPECT_FLOAT_EQ(shown[0].range, 20.0f);
    const std::vector<KVSessionSound::DebugEnvironmentLayer> drawn = designer->GetDebugEnvironmentLayers();
    ASSERT_EQ(2u, drawn.size());
    ASSERT_NE(nullptr, drawn[0].emitters);
    std::size_t emitters = 0;
    for (auto walk = drawn[0].emitters->Region(0, 0, 2000, 2000); !walk.AtEnd(); ++walk) {
        EXPECT_FLOAT_EQ((**walk).radius, 10.0f);
        ++emitters;
    }
    EXPECT_EQ(1u, emitters);

    designer->ClearEnvSoundRegions();
    pond.reset();
    lake.UpdateSource(At(100, 100), 0.0f);
    EXPECT_EQ(lake.GetInsideRegion(), nullptr);
    EXPECT_EQ(lake.GetDistance(), 8999999488.0f);
    EXPECT_TRUE(lake.GetDebugEmitters().GetEntries().empty());
}

}  // namespace
}  // namespace sounddesign
