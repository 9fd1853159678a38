/*
 * Checks the adapter report that RV3Caps builds, against a null Direct3D 9 backend whose adapters,
 * display modes and capabilities the tests set up themselves. A test hands gfx9::null::Adapter
 * values to SetAdapters, calls Populate and then reads the result through getters or as the text
 * tree written by operator<<. The backend's settings are shared by the whole process, so they have
 * to be in place before Populate runs, and the fixture resets them around each test. Longer texts
 * are compared with golden files, single rules with values written out in the tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3AdapterCaps.h"
#include "rv3/app/RV3Caps.h"

namespace {

class AdapterCapsTest : public testing::Test {
protected:
    // Reset on both sides: the first call drops what an earlier suite left in the backend, the
    // second keeps this test's adapters from reaching the next one.
    AdapterCapsTest() { gfx9::null::ResetSettings(); }
    ~AdapterCapsTest() override { gfx9::null::ResetSettings(); }

    // Gives the adapter a fixed identity, so that its text can be compared with a stored file.
    // What is not set here, the capabilities among it, comes from DefaultAdapter until a test
    // replaces it.
    static gfx9::null::Adapter NamedAdapter() {
        gfx9::null::Adapter adapter = gfx9::null::DefaultAdapter();
        std::strcpy(adapter.identifier.Description, "Null Device");
        std::strcpy(adapter.identifier.Driver, "kestrion-null");
        // Four 16-bit parts from the top down: 0x0006 is 6, 0x000E is 14, 0x000A is 10 and 0x1234
        // is 4660.
        adapter.identifier.DriverVersion = static_cast<int64_t>(0x0006000E000A1234ull);  // 6.14.10.4660
        adapter.identifier.VendorId = 4318;
        adapter.identifier.DeviceId = 1234;
        // The top bit is set: 2147483648 unsigned, but negative if read as a signed 32-bit number.
        adapter.identifier.SubSysId = 0x80000000u;
        adapter.identifier.Revision = 161;
        adapter.identifier.DeviceIdentifier = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
        adapter.modes = {{640, 480, 60, gfx9::D3DFMT_R5G6B5},
                         {640, 480, 60, gfx9::D3DFMT_X8R8G8B8},
                         {1024, 768, 75, gfx9::D3DFMT_X8R8G8B8}};
        return adapter;
    }

    // Each mode gets its own size, so none repeats another: 640x480, 800x600, 960x720 and so on. A
    // count of 0 gives an empty list.
    static std::vector<gfx9::D3DDISPLAYMODE> Modes(gfx9::D3DFORMAT format, uint32_t count) {
        std::vector<gfx9::D3DDISPLAYMODE> modes;
        for (uint32_t i = 0; i < count; ++i) modes.push_back({640 + 160 * i, 480 + 120 * i, 60, format});
        return modes;
    }

    static std::string Tree(const RV3Caps& caps) {
        std::ostringstream out;
        out << caps;
        return out.str();
    }
};

// Compares the whole tree byte for byte, for one adapter with two device types and one whose
// identifier cannot be read.
TEST_F(AdapterCapsTest, TextTreeOfTheNullAdaptersMatchesTheGoldenFile) {
    // Capabilities made here, so the file does not follow the null device's own figures.
    gfx9::D3DCAPS9 hal{};
    // The structure starts zeroed, so a capability appears as present only where a line below sets
    // it.
    hal.DeviceType = gfx9::D3DDEVTYPE_HAL;
    hal.MaxTextureWidth = hal.MaxTextureHeight = 4096;
    hal.MaxVertexW = 1e10f;
    hal.GuardBandLeft = -1.5f;
    hal.MaxPointSize = 64.0f;
    hal.MaxStreams = 16;
    hal.VertexShaderVersion = gfx9::D3DVS_VERSION(3, 0);
    hal.PixelShaderVersion = gfx9::D3DPS_VERSION(3, 0);
    hal.Caps = gfx9::D3DCAPS_READ_SCANLINE | 0x1;  // only the scanline bit is kept
    hal.PresentationIntervals = gfx9::D3DPRESENT_INTERVAL_IMMEDIATE | gfx9::D3DPRESENT_INTERVAL_ONE;
    hal.CursorCaps = gfx9::D3DCURSORCAPS_LOWRES;
    hal.DevCaps = gfx9::D3DDEVCAPS_TEXTURENONLOCALVIDMEM | gfx9::D3DDEVCAPS_HWRASTERIZATION;
    hal.RasterCaps = gfx9::D3DPRASTERCAPS_ZBUFFERLESSHSR;
    hal.TextureFilterCaps = gfx9::D3DPTFILTERCAPS_MAGFANISOTROPIC | gfx9::D3DPTFILTERCAPS_MIPFLINEAR;
    // The low 16 bits of FVFCaps hold the number of texture coordinate sets, here 8, beside the
    // flag for point size.
    hal.FVFCaps = gfx9::D3DFVFCAPS_PSIZE | 8;
    hal.TextureOpCaps = gfx9::D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR | gfx9::D3DTEXOPCAPS_MULTIPLYADD;
    hal.VS20Caps = {gfx9::D3DVS20CAPS_PREDICATION, 24, 32, 4};
    hal.PS20Caps = {0, 0, 12, 0, 512};
    gfx9::null::Adapter first = NamedAdapter();
    // Replaces the whole map, so the default adapter's device types are gone; the reference device
    // is added under its own key further down.
    first.caps = {{gfx9::D3DDEVTYPE_HAL, hal}};
    gfx9::D3DCAPS9 reference{};
    reference.DeviceType = gfx9::D3DDEVTYPE_REF;
    reference.VertexShaderVersion = gfx9::D3DVS_VERSION(2, 0);
    reference.PixelShaderVersion = gfx9::D3DPS_VERSION(2, 0);
    reference.VS20Caps.Caps = 0;
    reference.PS20Caps.Caps = 0x10;  // any bit counts as prediction
    first.caps[gfx9::D3DDEVTYPE_REF] = reference;
    // An adapter whose identifier query fails must still take its place in the list, marked as
    // failed, instead of being dropped or ending Populate.
    gfx9::null::Adapter broken;
    broken.identifierResult = gfx9::D3DERR_INVALIDCALL;
    gfx9::null::SetAdapters({first, broken});

    RV3Caps caps;
    caps.Populate();
    ASSERT_TRUE(caps.IsPopulated());
    ASSERT_EQ(2u, caps.GetAdapters().size());
    EXPECT_TRUE(caps.GetAdapters()[1].IdentifierFailed());

    // Binary mode keeps line feeds as they are on platforms that would translate them, here and
    // when the actual text is written.
    std::ifstream golden(std::string(KESTRION_TEST_DATA_DIR) + "/display/adapters.txt", std::ios::binary);
    ASSERT_TRUE(golden) << "golden file missing";
    std::stringstream expected;
    expected << golden.rdbuf();
    const std::string actual = Tree(caps);
    // EXPECT and not ASSERT, because the test must go on after a mismatch to write the actual
    // text.
    EXPECT_EQ(expected.str(), actual);
    // Left beside the test home for a diff when the tree changes.
    if (expected.str() != actual)
        std::ofstream(std::string(KESTRION_TEST_HOME) + "/adapters.actual.txt", std::ios::binary) << actual;
}

TEST_F(AdapterCapsTest, WithoutDirect3DOnlyTheErrorTextIsWrittenWithoutLineFeed) {
    gfx9::null::SetAvailable(false);
    RV3Caps caps;
    caps.Populate();
    EXPECT_TRUE(caps.IsUnavailable());
    EXPECT_FALSE(caps.IsPopulated());
    // No check that the file opened is needed: a missing one leaves the text empty, and the
    // comparison with the literal then fails.
    std::ifstream golden(std::string(KESTRION_TEST_DATA_DIR) + "/display/unpopulated.txt", std::ios::binary);
    std::stringstream expected;
    expected << golden.rdbuf();
    EXPECT_EQ("Error: RV3Caps was not populated.", expected.str());
    EXPECT_EQ(expected.str(), Tree(caps));

    // The same object is populated a second time. The earlier unavailable state must be cleared,
    // and a backend with no adapters is a valid result that writes just the heading.
    gfx9::null::SetAvailable(true);
    gfx9::null::SetAdapters({});
    caps.Populate();
    EXPECT_FALSE(caps.IsUnavailable());
    EXPECT_EQ("Graphics Adapters\n", Tree(caps));
}

// The report lists one 16-bit format at most, the one with more modes. In the second case the
// adapter has one X8R8G8B8, one R5G6B5 and two X1R5G5B5 modes, and the expected formats are 22,
// 24, 24: the R5G6B5 mode is left out.
TEST_F(AdapterCapsTest, ListsThirtyTwoBitModesThenTheBetterSixteenBitFormat) {
    struct Case {
        uint32_t x8r8g8b8, r5g6b5, x1r5g5b5;
        std::vector<uint32_t> formats;  // of the listed modes, in order
    };
    // In D3DFORMAT numbers 22 is X8R8G8B8, 23 is R5G6B5 and 24 is X1R5G5B5.
    const Case cases[] = {
        {1, 2, 2, {22, 23, 23}},  // equal 16-bit counts: R5G6B5
        {1, 1, 2, {22, 24, 24}},  // more X1R5G5B5 modes: only those
        {2, 0, 0, {22, 22}},      // no 16-bit modes
        {0, 1, 0, {23}},
    };
    for (const Case& c : cases) {
        gfx9::null::Adapter adapter = NamedAdapter();
        adapter.modes.clear();
        // 16-bit modes first in the adapter's own list: the report still puts 32-bit ones first.
        for (auto [format, count] : {std::pair{gfx9::D3DFMT_X1R5G5B5, c.x1r5g5b5}, std::pair{gfx9::D3DFMT_R5G6B5, c.r5g6b5},
                                     std::pair{gfx9::D3DFMT_X8R8G8B8, c.x8r8g8b8}})
            for (const gfx9::D3DDISPLAYMODE& mode : Modes(format, count)) adapter.modes.push_back(mode);
        gfx9::null::SetAdapters({adapter});
        RV3Caps caps;
        caps.Populate();
        std::vector<uint32_t> formats;
        for (const RV3DisplayModeInfo& mode : caps.GetAdapters()[0].GetModes()) {
            formats.push_back(mode.format);
            EXPECT_EQ(mode.format == gfx9::D3DFMT_X8R8G8B8 ? 32u : 16u, mode.bitsPerPixel);
        }
        EXPECT_EQ(c.formats, formats);
    }
}

TEST_F(AdapterCapsTest, FindModesFiltersKeepsAndDropsDuplicates) {
    gfx9::null::Adapter adapter = NamedAdapter();
    adapter.modes = {{800, 600, 60, gfx9::D3DFMT_X8R8G8B8},
                     {800, 600, 75, gfx9::D3DFMT_X8R8G8B8},
                     {1024, 768, 60, gfx9::D3DFMT_X8R8G8B8},
                     {800, 600, 60, gfx9::D3DFMT_R5G6B5}};
    gfx9::null::SetAdapters({adapter});
    RV3Caps caps;
    caps.Populate();
    const RV3AdapterCaps& first = caps.GetAdapters()[0];

    std::vector<RV3DisplayModeInfo> sizes;
    // The third argument selects the fields that must match, the fourth those copied to the
    // output. With nothing to match, all four modes pass, and keeping just the size folds the
    // three 800x600 modes into one. Fields not kept are 0.
    first.FindModes(sizes, {}, 0, RV3AdapterCaps::kModeSize);
    EXPECT_EQ((std::vector<RV3DisplayModeInfo>{{800, 600, 0, 0, 0}, {1024, 768, 0, 0, 0}}), sizes);

    std::vector<RV3DisplayModeInfo> rates;
    // The format rules out the 16-bit 800x600 mode and the size rules out 1024x768, which leaves
    // the rates 60 and 75.
    first.FindModes(rates, {800, 600, 22, 0, 0}, RV3AdapterCaps::kModeSize | RV3AdapterCaps::kModeFormat,
                    RV3AdapterCaps::kModeRefreshRate);
    EXPECT_EQ((std::vector<RV3DisplayModeInfo>{{0, 0, 0, 0, 60}, {0, 0, 0, 0, 75}}), rates);

    // The output is appended to and stays free of repeats.
    first.FindModes(rates, {}, 0, RV3AdapterCaps::kModeRefreshRate);
    // The four modes have just the rates 60 and 75, and both are in the list already.
    EXPECT_EQ(2u, rates.size());
}

TEST_F(AdapterCapsTest, DeviceTypesAndShaderVersionsAreReadBitExact) {
    gfx9::null::Adapter adapter = NamedAdapter();
    gfx9::D3DCAPS9 hal = gfx9::null::DefaultCaps();
    // The value is 0xFFFF0300. Bit 16 gives 0x100 and bits 8 and 9 give 3, so the major is 0x103,
    // written as 259; the low byte gives the minor, 0.
    hal.VertexShaderVersion = 0xFFFE0000u | 0x10000u | 0x0300u;  // bit 16 belongs to the major
    // D3DPS_VERSION(3, 0) is 0xFFFF0300 as well, yet the major must read as 3: for pixel shaders
    // bit 16 is not part of the major, so the two getters cannot share a mask.
    hal.PixelShaderVersion = gfx9::D3DPS_VERSION(3, 0);
    adapter.caps = {{gfx9::D3DDEVTYPE_HAL, hal}};
    gfx9::null::Adapter bare = NamedAdapter();
    bare.caps.clear();
    // The adapter without device types goes last, so that the tree ends with its empty section.
    gfx9::null::SetAdapters({adapter, bare});

    RV3Caps caps;
    caps.Populate();
    const auto& devices = caps.GetAdapters()[0].GetDeviceCaps();
    ASSERT_EQ(1u, devices.size());
    const RV3DeviceCaps& device = devices.at(gfx9::D3DDEVTYPE_HAL);
    EXPECT_EQ(0x103u, device.GetVertexShaderMajor());
    EXPECT_EQ(0u, device.GetVertexShaderMinor());
    EXPECT_EQ(3u, device.GetPixelShaderMajor());

    const std::string tree = Tree(caps);
    EXPECT_NE(std::string::npos, tree.find("        +-Vertex Shader Version = 259.0\n"));
    EXPECT_NE(std::string::npos, tree.find("        +-Pixel Shader Version = 3.0\n"));
    EXPECT_EQ(std::string::npos, tree.find("+-Reference"));
    // The adapter without capabilities ends with the heading alone.
    EXPECT_EQ(tree.size() - std::strlen("    +-Device Types\n"), tree.rfind("    +-Device Types\n"));

    std::ostringstream stream;
    // The stream starts without boolalpha and would write 1. Ending in "true" shows that writing
    // the report leaves boolalpha set on the caller's stream.
    stream << caps << true;
    EXPECT_EQ("true", stream.str().substr(stream.str().size() - 4));
}

}  // namespace
