// The sound design as a player meets it: the loading screen makes the sound
// designer from the data set, caches the interface's sounds and loads the
// music's segments, the game
// scene puts it in its in-game state, and a link the player clicks in the
// title menu is heard (read from the sound manager's playing handles on the
// null device); in the demo campaign the music starts and follows the game,
// and the lake's ambience is heard from the opening view and falls silent
// while the in-game menu is open.

#include <gtest/gtest.h>

#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/audio/KVEnvSound.h"
#include "game/audio/KVSoundDesigner.h"
#include "rv3/sound/RV3SoundHandle2D.h"
#include "rv3/sound/RV3SoundManager.h"

namespace {

class SoundDesign : public playtest::PlayTest {
protected:
    int Playing2D() const {
        int count = 0;
        for (const auto& handle : App().GetSoundManager()->GetHandles())
            if (dynamic_cast<const RV3SoundHandle2D*>(handle.get()) && handle->playState != RV3SoundHandleBase::PlayStateStopped) ++count;
        return count;
    }
};

TEST_F(SoundDesign, TheDesignerLoadsFromTheDataAndATitleMenuLinkIsHeard) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(RunToTitleMenu());
    KVSoundDesigner* designer = App().GetSoundDesigner();
    ASSERT_NE(designer, nullptr) << "the load steps made no sound designer";
    EXPECT_EQ(KVSoundDesigner::kStateGame, designer->GetState());
    EXPECT_TRUE(designer->IsLoadingSoundGroups()) << "the groups are kept at their targets from now on";
    EXPECT_FLOAT_EQ(-6.0f, designer->GetMusicOffsetTarget()) << "the title menu's music is loud";
    ASSERT_NE(designer->GetGUISound(0), nullptr);
    const KVSoundGroup* click = designer->GetGUISound(0)->GetGroup();
    ASSERT_NE(click, nullptr);
    EXPECT_GE(click->GetCachedCount(), 1u) << "cached by the sound-group load step";

    KVMusicComposer* composer = designer->GetComposer();
    ASSERT_NE(composer, nullptr);
    ASSERT_NE(composer->FindSection("A"), nullptr);
    for (std::size_t s = 0; s < composer->GetSectionCount(); ++s)
        for (int32_t kind = 0; kind < 3; ++kind)
            for (int32_t intensity = 1; intensity < 5; ++intensity)
                for (const auto& segment : composer->GetSection(s)->Segments(kind, intensity))
                    EXPECT_NE(segment->handle, nullptr) << segment->file << " was not loaded by the music's load step";

    const int before = Playing2D();
    ASSERT_TRUE(ClickLink(*TitleLinks(), L"options"));
    EXPECT_GT(Playing2D(), before) << "the click was not heard";
}

TEST_F(SoundDesign, InTheDemoCampaignTheMusicOfSectionAPlays) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    KVSoundDesigner* designer = App().GetSoundDesigner();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(KVSoundDesigner::kStateGame, designer->GetState());
    KVMusicComposer* composer = designer->GetComposer();
    ASSERT_NE(composer, nullptr);
    const auto segmentPlaying = [&] {
        KVMusicSection* section = composer->GetCurrentSection();
        if (!section) return false;
        for (int32_t kind = 0; kind < 3; ++kind)
            for (int32_t intensity = 1; intensity < 5; ++intensity)
                for (const auto& segment : section->Segments(kind, intensity))
                    if (segment->handle && segment->handle->playState != RV3SoundHandleBase::PlayStateStopped)
                        return true;
        return false;
    };
    // The virtual clock starts at 0, too early for the loading screen's loop
    // time: the first loop runs its full 32 s before section A takes over.
    ASSERT_TRUE(RunUntil(segmentPlaying, 3000)) << "no segment of the music was heard";
    EXPECT_EQ(composer->FindSection("A"), composer->GetCurrentSection());
}

TEST_F(SoundDesign, InTheDemoCampaignTheLakesAmbienceIsHeard) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    KVSoundDesigner* designer = App().GetSoundDesigner();
    ASSERT_NE(designer, nullptr);
    ASSERT_GE(designer->GetEnvSoundCount(), 1u);
    KVEnvSound* lake = designer->GetEnvSound(0);
    ASSERT_EQ(lake->GetName(), "lake");
    std::size_t regions = 0;
    lake->ForEachRegion([&](const KVEnvSoundRegion&) { ++regions; });
    EXPECT_EQ(2u, regions) << "the map's regions were not entered";
    ASSERT_FALSE(lake->GetLayers().empty());
    const KVEnvSoundLayerBase& water = *lake->GetLayers()[0];
    const auto waterPlaying = [&] {
        return water.GetHandle() && water.GetHandle()->playState != RV3SoundHandleBase::PlayStateStopped;
    };
    ASSERT_TRUE(RunUntil(waterPlaying, 600)) << "the lake is " << lake->GetDistance() << " away";
    EXPECT_LT(lake->GetDistance(), lake->GetMaxDist());

    // What the device is told to play the water at.
    const auto heard = [&] {
        int32_t hundredths = 0;
        RV3SoundHandle2D* handle = water.GetHandle();
        if (!handle || !handle->GetBuffer() || !handle->GetBuffer()->GetVolume(hundredths)) return 0;
        return static_cast<int>(hundredths);
    };
    ASSERT_GT(heard(), -10000) << "the water is silent before the menu";
    ASSERT_TRUE(OpenGameMenu());
    ASSERT_TRUE(RunFrames(90)) << "a second and a half behind the menu";
    EXPECT_FLOAT_EQ(-80.0f, designer->GetAtmosOffset()) << "the ambience plays on behind the menu";
    EXPECT_FLOAT_EQ(-80.0f, designer->GetEffectsOffset()) << "the effects play on behind the menu";
    if (waterPlaying()) EXPECT_EQ(-10000, heard()) << "the device still plays the water aloud";
}

}  // namespace
