/*
 * Checks how Verify fits stored settings to the graphics adapter in use. A test describes the
 * adapter to the null backend, builds settings, calls Verify with the fixture's application and
 * reads the same object, since Verify corrects it in place. The outcome takes three forms here:
 * true after any corrections, false when there is no adapter, and an RV3Exception when a shader
 * version is too low.
 */
#include <gtest/gtest.h>

#include <string>

#include "SettingsTestSupport.h"
#include "rv3/core/RV3Exception.h"

namespace settingstest {
namespace {

using settings_verify = SettingsFixture;
using Version = KVSettings::ShaderVersion;

TEST_F(settings_verify, ShaderVersionsFollowTheHardware) {
    // In the last row 3.5 on 3.0 hardware stays, because major 3 is not above 3. A version that is
    // cut takes the hardware's minor number too, as with pixel 3.0 becoming 2.1.
    const struct {
        const char* what;
        AdapterSpec hardware;
        Version     storedVertex, storedPixel;
        Version     vertex, pixel;
    } cases[] = {
        {"none chosen: the hardware's", {}, {0, 0}, {0, 0}, {3, 0}, {3, 0}},
        {"this vendor's 3.0 is passed over", {.vendor = 0x1002}, {0, 0}, {0, 0}, {2, 0}, {2, 0}},
        {"below the hardware: kept", {}, {2, 0}, {2, 0}, {2, 0}, {2, 0}},
        {"above the hardware: the hardware's",
         {.vertexMajor = 2, .vertexMinor = 0, .pixelMajor = 2, .pixelMinor = 1},
         {3, 0},
         {3, 0},
         {2, 0},
         {2, 1}},
        {"only the major numbers count", {.vertexMajor = 3, .vertexMinor = 0}, {3, 5}, {2, 7}, {3, 5}, {2, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseAdapter(c.hardware);
        KVSettings settings;
        settings.VertexShader = c.storedVertex;
        settings.PixelShader = c.storedPixel;
        EXPECT_TRUE(settings.Verify(m_app));
        EXPECT_TRUE(settings.VertexShader == c.vertex) << settings.VertexShader.major << "." << settings.VertexShader.minor;
        EXPECT_TRUE(settings.PixelShader == c.pixel) << settings.PixelShader.major << "." << settings.PixelShader.minor;
    }
}

TEST_F(settings_verify, ShadersBelowTwoStopTheStartWithTheirVersions) {
    UseAdapter({.pixelMajor = 1, .pixelMinor = 4});
    KVSettings settings;
    try {
        settings.Verify(m_app);
        ADD_FAILURE() << "no error";
    } catch (const RV3Exception& error) {
        std::wstring expected = GameText(719);
        ReplaceAll(expected, L"%VERTMODEL%", L"3.0");
        ReplaceAll(expected, L"%PIXMODEL%", L"1.4");
        EXPECT_EQ(expected, error.WideMessage());
        // Makes sure the game text really contains the pixel placeholder; without it both strings
        // above would agree and show no version.
        EXPECT_NE(std::wstring::npos, error.WideMessage().find(L"1.4"));
    }
}

TEST_F(settings_verify, WithoutAnAdapterTheSettingsCannotBeVerified) {
    gfx9::null::SetAvailable(false);
    KVSettings unavailable;
    EXPECT_FALSE(unavailable.Verify(m_app));
    gfx9::null::SetAvailable(true);
    // The second way to fail: the backend is available but lists no adapter.
    gfx9::null::SetAdapters({});
    KVSettings none;
    EXPECT_FALSE(none.Verify(m_app));
}

TEST_F(settings_verify, WithoutHardwareCapabilitiesTheLowestDetailIsTaken) {
    UseAdapter({.hardware = false});
    KVSettings settings;
    // A full check would lower this volume to 0, so its survival shows that Verify stopped early.
    // The adapter itself exists, which is why the result is still true.
    settings.MasterVolume = 3.0f;
    EXPECT_TRUE(settings.Verify(m_app));
    EXPECT_EQ(0, settings.GetDetailPreset());
    EXPECT_TRUE((settings.VertexShader == Version{0, 0}));
    EXPECT_EQ(3.0f, settings.MasterVolume);  // nothing else runs
}

TEST_F(settings_verify, FewPixelShaderSlotsTurnTheWaterDownAndLoudVolumesAreCapped) {
    UseAdapter({.ps20Slots = 96});
    KVSettings settings;
    settings.MusicVolume = 3.0f;
    // The cap is an upper limit at 0, so -3 passes unchanged.
    settings.GUIVolume = -3.0f;
    EXPECT_TRUE(settings.Verify(m_app));
    EXPECT_EQ(0, settings.GetWaterPreset());
    EXPECT_EQ(0u, settings.WaterEffectsMapSize);
    EXPECT_EQ(0.0f, settings.MusicVolume);
    EXPECT_EQ(-3.0f, settings.GUIVolume);

    // 128 slots are enough to keep water preset 3, while 96 send it to 0.
    UseAdapter({.ps20Slots = 128});
    KVSettings enough;
    EXPECT_TRUE(enough.Verify(m_app));
    EXPECT_EQ(3, enough.GetWaterPreset());
}

}  // namespace
}  // namespace settingstest
