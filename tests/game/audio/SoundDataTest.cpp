// The data set's sound definitions as the program reads them: the designer
// starts over the build's data folder with every interface sound defined and
// its group found in the sound-group cache the build wrote.

#include "SoundDesignFixture.h"

namespace sounddesign {
namespace {

TEST(SoundData, TheDataSetsDesignerStartsWithEveryInterfaceSound) {
    RV3App app;
    app.GetStrings().company = L"KestrionTests";
    app.GetStrings().product = L"SoundData";
    auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
    files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_BUILD_DATA_DIR)), 1);
    app.AdoptFileManager(std::move(files));
    app.AdoptSoundManager(std::make_unique<RV3SoundManager>());
    KVSettings settings;
    KVSoundDesigner designer(&app, &settings);
    ASSERT_EQ(1, designer.Init());
    EXPECT_GE(designer.GetRolloffCurveCount(), 1u);
    for (int32_t type = 0; type < KVGUISound::kTypeCount; ++type) {
        SCOPED_TRACE(type);
        const KVGUISound* sound = designer.GetGUISound(type);
        ASSERT_NE(nullptr, sound);
        ASSERT_NE(nullptr, sound->GetGroup());
        EXPECT_FALSE(sound->GetGroup()->GetSounds().empty());
    }
}

}  // namespace
}  // namespace sounddesign
