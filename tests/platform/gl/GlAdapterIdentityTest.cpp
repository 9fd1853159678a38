/*
 * Checks where ReadAdapterIdentity takes its answers from: the sysfs folder of the DRM node when
 * there is one, otherwise the GL strings and limits. A test stages a card with FakeSysfs, fills
 * the GL side with Strings and compares the identity that comes back. The fake tree sits at one
 * fixed path, so an identity has to be read before FakeSysfs is called again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gfx9/gl/GlAdapterIdentity.h"

namespace {

using gfx9::gl::GlAdapterIdentity;
using gfx9::gl::GlLimits;

// A sysfs DRM folder with one card: the attribute files given, each one line.
std::string FakeSysfs(const char* vendor, const char* device, const char* vram) {
    const std::filesystem::path root = std::filesystem::path(KESTRION_TEST_HOME) / "sysfs-drm";
    // Without this, a mem_info_vram_total written by an earlier call would linger and give the
    // next card a memory figure.
    std::filesystem::remove_all(root);
    const std::filesystem::path folder = root / "card1" / "device";
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        const char* text;
    } files[] = {{"vendor", vendor}, {"device", device}, {"mem_info_vram_total", vram}};
    // A null text leaves its file out, which stages a card whose driver reports no such attribute.
    for (const auto& file : files)
        if (file.text) std::ofstream(folder / file.name) << file.text << "\n";
    return root.string();
}

GlLimits Strings(const char* vendor, const char* renderer, int64_t nvxKiB = -1) {
    GlLimits limits;
    limits.vendor = vendor;
    limits.renderer = renderer;
    limits.dedicatedVideoMemoryKiB = nvxKiB;
    return limits;
}

TEST(gfx9_gl_identity, TheDrmDeviceNamesVendorDeviceAndMemory) {
    const std::string sysfs = FakeSysfs("0x1002", "0x73bf", "17163091968");
    const GlAdapterIdentity amd = ReadAdapterIdentity("/dev/dri/card1", Strings("Mesa", "llvmpipe"), sysfs);
    EXPECT_EQ(amd.vendorId, 0x1002u);
    EXPECT_EQ(amd.deviceId, 0x73BFu);
    EXPECT_EQ(amd.videoMemory, int64_t{17163091968});

    // Without amdgpu's figure, NVIDIA's GL extension tells the memory.
    const std::string nvidia = FakeSysfs("0x10de", "0x2484", nullptr);
    // The extension's figure is in KiB: 8388608 * 1024 = 8589934592 bytes, which is 8 << 30.
    const GlAdapterIdentity card = ReadAdapterIdentity("/dev/dri/card1", Strings("X", "Y", 8388608), nvidia);
    EXPECT_EQ(card.vendorId, 0x10DEu);
    EXPECT_EQ(card.deviceId, 0x2484u);
    EXPECT_EQ(card.videoMemory, int64_t{8} << 30);
}

TEST(gfx9_gl_identity, WithoutADrmDeviceTheGlStringsNameTheVendor) {
    // No case names this card1. Were it picked up by mistake, the device id would be 0x9a49
    // instead of 0, so the Intel row shows that its vendor came from the strings.
    const std::string sysfs = FakeSysfs("0x8086", "0x9a49", nullptr);
    const struct {
        const char* drmFile;
        const char* vendor;
        const char* renderer;
        uint32_t    expected;
    } cases[] = {
        {"", "AMD", "AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49)", 0x1002},
        {"", "ATI Technologies Inc.", "Radeon HD 5770", 0x1002},
        {"", "NVIDIA Corporation", "NVIDIA GeForce RTX 3070/PCIe/SSE2", 0x10DE},
        {"", "nouveau", "NV134", 0x10DE},
        {"", "Intel", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0x8086},
        {"", "Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", 0},
        // "Corporation" holds the letters of ATI, but not the word.
        {"", "Some Corporation", "Renderer", 0},
        {"/dev/dri/card7", "Mesa", "zink (AMD Radeon)", 0x1002},  // a node sysfs does not know
    };
    for (const auto& c : cases) {
        const GlAdapterIdentity identity = ReadAdapterIdentity(c.drmFile, Strings(c.vendor, c.renderer), sysfs);
        EXPECT_EQ(identity.vendorId, c.expected) << c.vendor << " / " << c.renderer;
        EXPECT_EQ(identity.deviceId, 0u) << c.vendor;
        EXPECT_EQ(identity.videoMemory, -1) << c.vendor;
    }
}

}  // namespace
