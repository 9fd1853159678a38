/*
 * Checks how KVSettings translates between stored fields and numbered choices or readable texts.
 * The getters are tested as searches over the current fields, with -1 when nothing matches, and
 * the setters as writes of a list entry into the fields, ignored when the index lies past the
 * list. The resolution tests first describe an adapter to the null backend, then read the list or
 * pick a size through a settings object. The last tests compare enumeration values with game texts
 * and with their names in XML.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "rv3/core/RV3Exception.h"

namespace settingstest {
namespace {

using settings_presets = SettingsFixture;
using settings_display_modes = SettingsFixture;
using settings_value_texts = SettingsFixture;

// The detail preset is an index into its own list of four, so 3 is its last entry although the
// texture and shader families report 2. Text 1250 is the name given for index -1, as the sound
// check shows on a fresh object.
TEST_F(settings_presets, FreshDefaultsAreDetailPresetThreeAndNoSoundPreset) {
    KVSettings settings;
    EXPECT_EQ(2, settings.GetTextureDetailPreset());
    EXPECT_EQ(3, settings.GetShadowPreset());
    EXPECT_EQ(3, settings.GetWaterPreset());
    EXPECT_EQ(3, settings.GetGroundCoverPreset());
    EXPECT_EQ(3, settings.GetModelDetailPreset());
    EXPECT_EQ(2, settings.GetShaderPreset());
    EXPECT_EQ(3, settings.GetDetailPreset());
    EXPECT_EQ(GameText(1251), settings.GetDetailPresetName());
    EXPECT_EQ(-1, settings.GetSoundPreset());
    EXPECT_EQ(GameText(1250), settings.GetSoundPresetName());
    ASSERT_EQ(4u, settings.DetailPresets().size());
    EXPECT_EQ(GameText(1254), settings.DetailPresets()[0].name);

    settings.SetSoundPreset(1);
    EXPECT_EQ(0.33f, settings.SoundVariations);
    EXPECT_EQ(1, settings.GetSoundPreset());
    EXPECT_EQ(GameText(1253), settings.GetSoundPresetName());
}

TEST_F(settings_presets, ASettingOutsideEveryEntryMatchesNoPresetOfItsFamilyNorADetailPreset) {
    KVSettings settings;
    // 0.7 equals no texture entry. A detail preset matches when its families all match, so this
    // one stray value also takes the detail preset from 3 to -1.
    settings.TextureDetail = 0.7f;
    EXPECT_EQ(-1, settings.GetTextureDetailPreset());
    EXPECT_EQ(-1, settings.GetDetailPreset());
    EXPECT_EQ(GameText(1250), settings.GetTextureDetailPresetName());
    EXPECT_EQ(GameText(1250), settings.GetDetailPresetName());
    // Selecting what a get reports (-1 passed on as an index) changes nothing.
    settings.SetTextureDetailPreset(static_cast<uint32_t>(settings.GetTextureDetailPreset()));
    // The cast turns -1 into 4294967295, far past the list, and the setter leaves the field alone.
    EXPECT_EQ(0.7f, settings.TextureDetail);
}

TEST_F(settings_presets, MatchRulesIgnoreWhatTheSettingDoesNotUse) {
    KVSettings settings;
    // The low water shader draws no reflections: only the shader counts.
    settings.WaterShader = KVSettings::WaterShader::Low;
    settings.WaterEffectsMapSize = 333;
    settings.UnitRefractions = false;
    EXPECT_EQ(0, settings.GetWaterPreset());
    // Matching is loose but setting is complete: choosing preset 0 again overwrites the ignored
    // fields, so 333 becomes 0 and the eight flags below are cleared.
    settings.SetWaterPreset(0);
    EXPECT_EQ(0u, settings.WaterEffectsMapSize);
    for (bool on : {settings.TerrainReflections, settings.CityReflections, settings.UnitReflections,
                    settings.GroundCoverReflections, settings.TerrainRefractions, settings.CityRefractions,
                    settings.UnitRefractions, settings.GroundCoverRefractions})
        EXPECT_FALSE(on);

    // Without the shadow map its sizes do not count.
    settings.ShadowMap = false;
    // Volumes without the map are shadow preset 1, whatever the sizes 77 and 5 say. Once the map
    // is on, the same two sizes take part in the match and fit no entry.
    settings.ShadowVolumes = true;
    settings.ShadowMapSize = 77;
    settings.EffectsMapSize = 5;
    EXPECT_EQ(1, settings.GetShadowPreset());
    settings.ShadowMap = true;
    EXPECT_EQ(-1, settings.GetShadowPreset());
}

TEST_F(settings_presets, ADetailPresetSetsSixFamiliesAndAnIndexPastTheListNothing) {
    KVSettings settings;
    settings.SoundVariations = 0.5f;
    // The text of the settings file acts as a snapshot, so a change to a written setting shows
    // without a check for each field. Index 4 is the first one past the four entries.
    const std::string before = settings.FileText();
    settings.SetDetailPreset(4);
    EXPECT_EQ(before, settings.FileText());

    settings.SetDetailPreset(0);
    EXPECT_EQ(0.0f, settings.TextureDetail);
    EXPECT_FALSE(settings.ShadowMap);
    EXPECT_FALSE(settings.ShadowVolumes);
    EXPECT_EQ(0u, settings.ShadowMapSize);
    EXPECT_EQ(0u, settings.EffectsMapSize);
    EXPECT_EQ(KVSettings::WaterShader::Low, settings.WaterShader);
    EXPECT_EQ(-25.0f, settings.GroundCoverLODBias);
    EXPECT_EQ(15.0f, settings.UnitLODBias);
    EXPECT_EQ(-1000.0f, settings.BuildingLODBias);
    EXPECT_EQ(KVSettings::TerrainShader::Low, settings.TerrainShader);
    EXPECT_EQ(KVSettings::CityShader::Low, settings.CityShader);
    EXPECT_EQ(0.0f, settings.UnitShaderLODDist);
    EXPECT_EQ(0.5f, settings.SoundVariations);  // not part of a detail preset
    EXPECT_EQ(0, settings.GetDetailPreset());

    // Moving up from preset 0 checks that preset 2 replaces the lowest values; a compared field
    // left behind would keep the getter from returning 2.
    settings.SetDetailPreset(2);
    EXPECT_EQ(2, settings.GetDetailPreset());
    EXPECT_EQ(GameText(1255), settings.GetDetailPresetName());
}

TEST_F(settings_presets, ShaderVersionListsNameTheVersionsTheyHold) {
    KVSettings settings;
    // The position in the list is the index the setters take, so this order fixes what the calls
    // below choose: pixel index 1 is v1.4 and vertex index 2 is v3.0.
    std::vector<std::wstring> names;
    for (const auto& entry : settings.PixelShaderVersions()) names.push_back(entry.name);
    EXPECT_EQ((std::vector<std::wstring>{L"v1.1", L"v1.4", L"v2.0", L"v3.0"}), names);
    names.clear();
    for (const auto& entry : settings.VertexShaderVersions()) names.push_back(entry.name);
    EXPECT_EQ((std::vector<std::wstring>{L"v1.1", L"v2.0", L"v3.0"}), names);

    EXPECT_EQ(-1, settings.GetPixelShaderVersion());  // 0.0: none chosen
    settings.SetPixelShaderVersion(1);
    settings.SetVertexShaderVersion(2);
    EXPECT_TRUE((settings.PixelShader == KVSettings::ShaderVersion{1, 4}));
    EXPECT_TRUE((settings.VertexShader == KVSettings::ShaderVersion{3, 0}));
    EXPECT_EQ(1, settings.GetPixelShaderVersion());
    EXPECT_EQ(2, settings.GetVertexShaderVersion());
    // Index 3 would name v3.0 in the pixel list, but the vertex list has three entries, so the
    // call is ignored and 2 stays.
    settings.SetVertexShaderVersion(3);
    EXPECT_EQ(2, settings.GetVertexShaderVersion());
}

class settings_display_modes_list : public SettingsFixture {
protected:
    // Runs after the SettingsFixture constructor, which resets the null backend, so the adapter
    // set here survives into the test.
    settings_display_modes_list() {
        AdapterSpec spec;
        spec.sizes = {{800, 600},   {1024, 768},  {1280, 720},  {1280, 1024}, {1366, 768},
                      {1600, 900},  {1920, 1080}, {1920, 1200}, {1024, 768},  {1920, 1080}};
        gfx9::null::Adapter adapter = MakeAdapter(spec);
        // MakeAdapter keeps the order of the sizes and gives each mode 60 Hz, so positions 8 and 9
        // are the repeated 1024x768 and 1920x1080. Inserting a size before them would shift these
        // numbers.
        adapter.modes[8].RefreshRate = 75;  // a second rate of a size: listed once
        adapter.modes[9].RefreshRate = 144;
        adapter.modes.push_back({640, 480, 60, gfx9::D3DFMT_R5G6B5});  // a 16-bit mode comes after the 32-bit ones
        gfx9::null::SetAdapters({adapter});
    }
};

TEST_F(settings_display_modes_list, ListsEachSizeOnceAfterTheDesktopEntryNamedWithItsAspect) {
    KVSettings settings;
    const auto& modes = settings.GetResolutionList();
    // The ratio names allow some tolerance: 1366/768 is about 1.779, not exactly 16/9, yet counts
    // as 16:9. 1280/1024 gets no whole-number name and is written as 1.25:1. The order is the
    // adapter's own, so 640x480 comes last instead of being sorted to the front.
    std::vector<std::wstring> names;
    for (const auto& mode : modes) names.push_back(mode.name);
    EXPECT_EQ((std::vector<std::wstring>{GameText(1249), L"800x600 (4:3)", L"1024x768 (4:3)", L"1280x720 (16:9)",
                                         L"1280x1024 (1.25:1)", L"1366x768 (16:9)", L"1600x900 (16:9)",
                                         L"1920x1080 (16:9)", L"1920x1200 (16:10)", L"640x480 (4:3)"}),
              names);
    EXPECT_EQ(0, modes[0].width);
    EXPECT_EQ(0, modes[0].height);
    EXPECT_EQ(1366, modes[5].width);
    EXPECT_EQ(768, modes[5].height);

    EXPECT_EQ(0, settings.GetResolutionIndex());
    settings.SelectResolution(4);
    EXPECT_TRUE((settings.Resolution == RV3Point{1280, 1024}));
    EXPECT_EQ(4, settings.GetResolutionIndex());
    // Eight distinct 32-bit sizes, one 16-bit size and the desktop entry make ten, so 10 is the
    // first index past the end and changes nothing.
    settings.SelectResolution(10);
    EXPECT_TRUE((settings.Resolution == RV3Point{1280, 1024}));
    settings.Resolution = {1, 1};
    EXPECT_EQ(-1, settings.GetResolutionIndex());
}

TEST_F(settings_display_modes_list, APixelBudgetPicksTheLargestModeOfTheDesktopsAspectThatFits) {
    plat::SetStoredDesktopSize(1920, 1080);
    // The budget counts thousands of pixels. With 1920, 1600x900 (1,440,000) fits and 1920x1080
    // (2,073,600) does not; with 1000, 1280x720 (921,600) is taken. A result of 0 by 0 covers two
    // outcomes: the desktop size itself fits, as with 2100, or no mode of its ratio does, as with
    // 100.
    const struct {
        uint32_t budget;
        RV3Point expected;
    } cases[] = {
        {1920, {1600, 900}},
        {2100, {0, 0}},
        {2073, {1600, 900}},  // 2,073,000 pixels: the desktop's 2,073,600 do not fit
        {1000, {1280, 720}},
        {4294967295u, {0, 0}},
        // 4,295,967 thousand pixels wrap to 999,704 in 32 bits, which would pick 1280x720.
        {4295967, {0, 0}},
        {100, {0, 0}},  // nothing of 16:9 fits
    };
    for (const auto& c : cases) {
        KVSettings settings;
        // No mode is 5 by 5, so an expected 0 by 0 shows that the call wrote the field.
        settings.Resolution = {5, 5};
        settings.PickResolutionForPixelBudget(c.budget);
        EXPECT_TRUE(settings.Resolution == c.expected)
            << c.budget << ": " << settings.Resolution.x << "x" << settings.Resolution.y;
    }

    // A desktop whose ratio no mode shares, and one whose size reads 0.
    for (const auto& [width, height] : std::vector<std::pair<uint32_t, uint32_t>>{{1000, 1000}, {1920, 0}, {0, 0}}) {
        plat::SetStoredDesktopSize(width, height);
        KVSettings settings;
        settings.Resolution = {5, 5};
        // 500,000 pixels would hold 800x600 (480,000), so the modes are turned down for their
        // ratio, not for their size.
        settings.PickResolutionForPixelBudget(500);
        EXPECT_TRUE((settings.Resolution == RV3Point{0, 0})) << width << "x" << height;
    }
}

TEST_F(settings_display_modes, WithoutDirect3DTheListStaysEmptyAndIsTriedAgain) {
    gfx9::null::SetAvailable(false);
    KVSettings settings;
    // Without Direct3D even the desktop entry is absent, so fresh settings report -1 here instead
    // of 0, and entry 0 cannot be selected.
    EXPECT_TRUE(settings.GetResolutionList().empty());
    EXPECT_EQ(-1, settings.GetResolutionIndex());
    settings.Resolution = {5, 5};
    settings.SelectResolution(0);
    EXPECT_TRUE((settings.Resolution == RV3Point{5, 5}));

    gfx9::null::SetAvailable(true);
    // The default description has two sizes, which with the desktop entry makes three. The same
    // object is asked again, so an empty list must not be kept as a final answer.
    UseAdapter({});
    EXPECT_EQ(3u, settings.GetResolutionList().size());

    // An adapter list without adapters leaves the desktop entry alone.
    gfx9::null::SetAdapters({});
    KVSettings none;
    ASSERT_EQ(1u, none.GetResolutionList().size());
    EXPECT_EQ(GameText(1249), none.GetResolutionList()[0].name);
}

TEST_F(settings_value_texts, EachValueShowsItsGameText) {
    KVSettings settings;
    // Each row pairs a setter with a getter; std::function calls the member pointer on the object
    // passed in. The rows share one settings object, so a row writes its field before its text is
    // read.
    const struct {
        std::function<void(KVSettings&)>         set;
        std::function<std::wstring(KVSettings&)> text;
        uint32_t                                 expected;
    } cases[] = {
        {[](KVSettings& s) { s.EdgePanStyle = KVSettings::EdgePanStyle::Auto; }, &KVSettings::GetEdgePanStyleText, 1260},
        {[](KVSettings& s) { s.EdgePanStyle = KVSettings::EdgePanStyle::Off; }, &KVSettings::GetEdgePanStyleText, 1261},
        {[](KVSettings& s) { s.EdgePanStyle = KVSettings::EdgePanStyle::Push; }, &KVSettings::GetEdgePanStyleText, 1262},
        {[](KVSettings& s) { s.MousePanStyle = KVSettings::MousePanStyle::Camera; }, &KVSettings::GetMousePanStyleText,
         1288},
        {[](KVSettings& s) { s.MousePanStyle = KVSettings::MousePanStyle::Terrain; }, &KVSettings::GetMousePanStyleText,
         1289},
        {[](KVSettings& s) { s.primarySelectionStyle = KVSettings::SelectionStyle::Brigade; },
         &KVSettings::GetSelectionStyleText, 1290},
        {[](KVSettings& s) { s.primarySelectionStyle = KVSettings::SelectionStyle::Group; },
         &KVSettings::GetSelectionStyleText, 1291},
        {[](KVSettings& s) { s.ResupplyMethod = KVSettings::ResupplyMethod::ExitBuilding; },
         &KVSettings::GetResupplyMethodText, 1294},
        {[](KVSettings& s) { s.ResupplyMethod = KVSettings::ResupplyMethod::ExitRadius; },
         &KVSettings::GetResupplyMethodText, 1295},
    };
    for (const auto& c : cases) {
        c.set(settings);
        EXPECT_EQ(GameText(c.expected), c.text(settings)) << c.expected;
    }
    // The keyword enum is needed because KVSettings has a data member of the same name, which
    // hides the type. The value 9 belongs to no known style, so the getter must throw rather than
    // return some text.
    settings.EdgePanStyle = static_cast<enum KVSettings::EdgePanStyle>(9);
    try {
        settings.GetEdgePanStyleText();
        ADD_FAILURE() << "no error";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ("No name is known for the value 9.", error.what());
    }
}

// The vocabularies, through the element form the settings file uses.
TEST_F(settings_value_texts, EnumerationsReadAndWriteTheirNames) {
    // Writes the value as element k below the root t, compares the text, then reads the value back
    // from the same tree. The parameter is a copy, so decltype gives the plain enumeration type.
    auto roundTrip = [](auto value, const char* name) {
        RV3XMLTree tree(L"t");
        MakeBoundSerializer(&value).WriteElement(L"k", tree);
        std::ostringstream text;
        tree.Write(text);
        EXPECT_EQ(std::string("<t><k>") + name + "</k></t>", text.str());
        // Starts from a value that none of the calls below use, so a read that stores nothing
        // fails the comparison.
        auto read = static_cast<decltype(value)>(99);
        MakeBoundSerializer(&read).ReadElement(L"k", tree);
        EXPECT_EQ(value, read) << name;
    };
    roundTrip(KVSettings::Detail::Lowest, "lowest");
    roundTrip(KVSettings::Detail::Low, "low");
    roundTrip(KVSettings::Detail::Medium, "medium");
    roundTrip(KVSettings::Detail::High, "high");
    roundTrip(KVSettings::TerrainShader::High, "high");
    roundTrip(KVSettings::TerrainShader::Low, "low");
    roundTrip(KVSettings::WaterShader::Low, "low");
    roundTrip(KVSettings::CityShader::Low, "low");
    roundTrip(KVSettings::AdvancedSoundDetail::Off, "off");
    roundTrip(KVSettings::AdvancedSoundDetail::Low, "low");
    roundTrip(KVSettings::AdvancedSoundDetail::High, "high");
    roundTrip(KVSettings::SelectionStyle::Group, "group");
    roundTrip(KVSettings::SelectionStyle::Brigade, "brigade");
    roundTrip(KVSettings::ResupplyMethod::ExitBuilding, "exitbuilding");
    roundTrip(KVSettings::ResupplyMethod::ExitRadius, "exitradius");
    roundTrip(KVSettings::MousePanStyle::Terrain, "terrain");
    roundTrip(KVSettings::MousePanStyle::Camera, "camera");
    roundTrip(KVSettings::EdgePanStyle::Off, "off");
    roundTrip(KVSettings::EdgePanStyle::Auto, "auto");
    roundTrip(KVSettings::EdgePanStyle::Push, "push");
    // The shader enumerations count from the high quality.
    EXPECT_EQ(1, static_cast<int32_t>(KVSettings::WaterShader::Low));
}

}  // namespace
}  // namespace settingstest
