/*
 * Gives settings tests a repeatable environment and the means to describe hardware and compare
 * results. SettingsFixture loads the texts, selects the null backend and prepares the application
 * before the test body runs. The body can then pass an AdapterSpec through UseAdapter, which
 * replaces the backend's adapter list, and let a KVSettings object query it. Backend and desktop
 * state outlives a fixture object, so it is reset both before and after a test.
 */
#pragma once
// What the settings tests share: an application with a file manager (its
// user folder named after the running test, so no two tests meet) and an
// expression manager; the string tables the build makes from data/strings;
// the null graphics backend with the adapters a test describes; and
// comparisons and readers of settings.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ScopedLanguageTables.h"
#include "base/RV3FourCC.h"
#include "game/app/settings/KVSettings.h"
#include "platform/Desktop.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLTree.h"

namespace settingstest {

// A text of the game's table as the build makes it.
inline std::wstring GameText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)); }

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, the
// same as an empty file.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Settings read from an XML text into a fresh object (or the one given).
inline void ReadInto(KVSettings& settings, const std::string& xml) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(xml);
    MakeBoundSerializer(&settings).ReadXML(tree);
}

inline KVSettings Read(const std::string& xml) {
    KVSettings settings;
    ReadInto(settings, xml);
    return settings;
}

// A null adapter with the given modes (X8R8G8B8, 60 Hz), vendor and
// hardware shader versions; the rest as the null backend's default.
struct AdapterSpec {
    // Tests fill this struct with designated initializers, which must follow declaration order, so
    // moving a member can stop them compiling. The two default sizes give a resolution list of
    // three, counting the desktop entry.
    std::vector<std::pair<uint32_t, uint32_t>> sizes = {{800, 600}, {1024, 768}};
    uint32_t vendor = 0x10DE;
    uint32_t device = 0x1234;
    uint32_t vertexMajor = 3, vertexMinor = 0;
    uint32_t pixelMajor = 3, pixelMinor = 0;
    int32_t  ps20Slots = 512;
    // False leaves the adapter with its modes and identifiers but without capabilities, which is a
    // different case from having no adapter.
    bool     hardware = true;
    int64_t  videoMemory = -1;
};

inline gfx9::null::Adapter MakeAdapter(const AdapterSpec& spec) {
    gfx9::null::Adapter adapter = gfx9::null::DefaultAdapter();
    adapter.identifier.VendorId = spec.vendor;
    adapter.identifier.DeviceId = spec.device;
    // The default adapter's modes are dropped, so the list holds what the spec names, in the same
    // order; tests rely on that order when they change a mode by position.
    adapter.modes.clear();
    for (const auto& [width, height] : spec.sizes)
        adapter.modes.push_back({width, height, 60, gfx9::D3DFMT_X8R8G8B8});
    // Cleared before the test for hardware, so that capabilities from the default adapter cannot
    // remain when the spec asks for none.
    adapter.caps.clear();
    if (spec.hardware) {
        gfx9::D3DCAPS9 caps = gfx9::null::DefaultCaps();
        // The macros pack major and minor into the single number in which Direct3D reports a
        // shader version.
        caps.VertexShaderVersion = gfx9::D3DVS_VERSION(spec.vertexMajor, spec.vertexMinor);
        caps.PixelShaderVersion = gfx9::D3DPS_VERSION(spec.pixelMajor, spec.pixelMinor);
        caps.PS20Caps.NumInstructionSlots = spec.ps20Slots;
        adapter.caps[gfx9::D3DDEVTYPE_HAL] = caps;
    }
    adapter.dedicatedVideoMemory = spec.videoMemory;
    return adapter;
}

inline void UseAdapter(const AdapterSpec& spec) { gfx9::null::SetAdapters({MakeAdapter(spec)}); }

// Every stored setting of a and b, member by member.
inline void ExpectSameSettings(const KVSettings& a, const KVSettings& b) {
// EXPECT lets the comparison go on after a difference, and #member puts the field's name in the
// message. Floats are compared exactly. A setting added to KVSettings has to be added here by
// hand, or a difference in it goes unnoticed.
#define SETTINGS_EXPECT_SAME(member) EXPECT_TRUE(a.member == b.member) << #member
    SETTINGS_EXPECT_SAME(Resolution);
    SETTINGS_EXPECT_SAME(WindowPos);
    SETTINGS_EXPECT_SAME(Windowed);
    SETTINGS_EXPECT_SAME(PixelShader);
    SETTINGS_EXPECT_SAME(VertexShader);
    SETTINGS_EXPECT_SAME(Command);
    SETTINGS_EXPECT_SAME(UpdateURL);
    SETTINGS_EXPECT_SAME(ShadowMap);
    SETTINGS_EXPECT_SAME(ShadowMapSize);
    SETTINGS_EXPECT_SAME(ShadowVolumes);
    SETTINGS_EXPECT_SAME(EffectsMapSize);
    SETTINGS_EXPECT_SAME(TerrainShader);
    SETTINGS_EXPECT_SAME(WaterShader);
    SETTINGS_EXPECT_SAME(CityShader);
    SETTINGS_EXPECT_SAME(WaterEffectsMapSize);
    SETTINGS_EXPECT_SAME(TerrainReflections);
    SETTINGS_EXPECT_SAME(CityReflections);
    SETTINGS_EXPECT_SAME(UnitReflections);
    SETTINGS_EXPECT_SAME(GroundCoverReflections);
    SETTINGS_EXPECT_SAME(TerrainRefractions);
    SETTINGS_EXPECT_SAME(CityRefractions);
    SETTINGS_EXPECT_SAME(UnitRefractions);
    SETTINGS_EXPECT_SAME(GroundCoverRefractions);
    SETTINGS_EXPECT_SAME(GroundCoverLODBias);
    SETTINGS_EXPECT_SAME(TextureDetail);
    SETTINGS_EXPECT_SAME(UnitLODBias);
    SETTINGS_EXPECT_SAME(UnitShaderLODDist);
    SETTINGS_EXPECT_SAME(BuildingLODBias);
    SETTINGS_EXPECT_SAME(MasterVolume);
    SETTINGS_EXPECT_SAME(AtmosVolume);
    SETTINGS_EXPECT_SAME(EffectsVolume);
    SETTINGS_EXPECT_SAME(GUIVolume);
    SETTINGS_EXPECT_SAME(MusicVolume);
    SETTINGS_EXPECT_SAME(CutsceneVolume);
    SETTINGS_EXPECT_SAME(SoundVariations);
    SETTINGS_EXPECT_SAME(AdvancedSoundDetail);
    SETTINGS_EXPECT_SAME(AvoidForestPaths);
    SETTINGS_EXPECT_SAME(VerboseMessages);
    SETTINGS_EXPECT_SAME(ShowResourceChips);
    SETTINGS_EXPECT_SAME(ResupplyMethod);
    SETTINGS_EXPECT_SAME(GUIFontScale);
    SETTINGS_EXPECT_SAME(AssetListTab);
    SETTINGS_EXPECT_SAME(EdgePanStyle);
    SETTINGS_EXPECT_SAME(MousePanStyle);
    SETTINGS_EXPECT_SAME(msecDoubleClick);
    SETTINGS_EXPECT_SAME(primarySelectionStyle);
    SETTINGS_EXPECT_SAME(NextLoadingTip);
    SETTINGS_EXPECT_SAME(NumAutoSaveSlots);
    SETTINGS_EXPECT_SAME(NumQuickSaveSlots);
    SETTINGS_EXPECT_SAME(LastAutoSaveSlot);
    SETTINGS_EXPECT_SAME(LastQuickSaveSlot);
    SETTINGS_EXPECT_SAME(AutoSaveFrequencyMinutes);
#undef SETTINGS_EXPECT_SAME
    // Sort order and filters are reached through getters that take an index, so they need loops
    // instead of the macro: three tabs and twelve filters.
    for (uint32_t tab = 0; tab < 3; ++tab) {
        EXPECT_EQ(a.GetAssetListSortColumn(tab), b.GetAssetListSortColumn(tab)) << "sort column " << tab;
        EXPECT_EQ(a.GetAssetListSortReverse(tab), b.GetAssetListSortReverse(tab)) << "sort reverse " << tab;
    }
    for (uint32_t index = 0; index < 12; ++index)
        EXPECT_EQ(a.GetAssetListFilter(index), b.GetAssetListFilter(index)) << "filter " << index;
}

class SettingsFixture : public testing::Test {
protected:
    SettingsFixture() {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &RV3XMLLanguageModule(),
                                                           &KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        gfx9::SetBackend(gfx9::Backend::Null);
        gfx9::null::ResetSettings();
        plat::ResetDesktopSettings();

        // A suite that uses an alias of this fixture still reports the alias as its name, so the
        // product reads, for instance, settings_verify.ShaderVersionsFollowTheHardware.
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string product = std::string(test->test_suite_name()) + "." + test->name();
        // Parameterized tests have slashes in their names, which would split the folder name into
        // several levels.
        for (char& c : product)
            if (c == '/') c = '_';
        // The file manager is given a pointer to these strings, so both names are set before it is
        // created.
        m_app.GetStrings().company = L"Kestrion Tests";
        m_app.GetStrings().product = ToWide(product);
        m_app.AdoptFileManager(std::make_unique<RV3FileManager>(&m_app.GetStrings()));
        m_app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeFourCC("DFLT"));
        auto expressions = std::make_unique<RV3ExpressionManager>();
        // Initialized while the local pointer still owns it; the move afterwards hands it to the
        // application and leaves that pointer empty.
        expressions->Initialize(&m_app);
        m_app.AdoptExpressionManager(std::move(expressions));
    }
    ~SettingsFixture() override {
        gfx9::null::ResetSettings();
        plat::ResetDesktopSettings();
    }

    // The settings file's path (UTF-8) in this test's user folder.
    std::string SettingsPath() { return ToUTF8(m_app.GetFileManager()->GetUserDataFolder()) + "/Settings.xml"; }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file, so it can be read at once. An existing file is replaced.
    void WriteSettingsFile(const std::string& bytes) { std::ofstream(SettingsPath(), std::ios::binary) << bytes; }
    // The names in the user folder, sorted.
    std::vector<std::string> UserFolderNames() {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(ToUTF8(m_app.GetFileManager()->GetUserDataFolder())))
            names.push_back(entry.path().filename().string());
        // The directory iterator promises no order, so sorting makes the result comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before m_app, so it exists when the constructor loads the tables and is destroyed
    // after the application.
    ScopedLanguageTables m_tables;
    RV3App               m_app;
};

}  // namespace settingstest
