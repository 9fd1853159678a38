/*
 * Finds out which GPU a context runs on, first from the sysfs attributes of its DRM device,
 * otherwise from the words of the GL strings. Video memory is settled separately, so a figure from
 * the GL limits can complete ids that came from sysfs.
 */
#include "platform/gfx9/gl/GlAdapterIdentity.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace gfx9::gl {

namespace {

struct VendorWord {
    const char* word;  // lower case
    uint32_t    vendor;
};

constexpr VendorWord kVendorWords[] = {
    {"amd", kVendorAMD},         {"ati", kVendorAMD},         {"radeon", kVendorAMD},
    {"nvidia", kVendorNVIDIA},   {"nouveau", kVendorNVIDIA},  {"geforce", kVendorNVIDIA},
    {"intel", kVendorIntel},
};

// The first line of a sysfs attribute read as a number ("0x1002", "8589934592").
std::optional<uint64_t> ReadNumber(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
    char* end = nullptr;
    // Base 0 lets the prefix choose the radix: "0x1002" reads as 4098, "8589934592" as decimal.
    // Text after the number is ignored.
    const unsigned long long value = std::strtoull(line.c_str(), &end, 0);
    if (end == line.c_str()) return std::nullopt;
    return value;
}

}  // namespace

uint32_t VendorOfGlString(const std::string& text) {
    std::string word;
    // The loop runs one step past the end, where a space stands in, so that the last word is
    // compared too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (std::isalnum(c)) {
            word += static_cast<char>(std::tolower(c));
            continue;
        }
        // Whole words are compared because "corporation" contains "ati". "Intel(R)" gives "intel",
        // which matches at the bracket.
        for (const VendorWord& known : kVendorWords)
            if (word == known.word) return known.vendor;
        word.clear();
    }
    return 0;
}

GlAdapterIdentity ReadAdapterIdentity(const std::string& drmDeviceFile, const GlLimits& limits,
                                      const std::string& sysfsDrm) {
    GlAdapterIdentity identity;
    const std::size_t slash = drmDeviceFile.rfind('/');
    const std::string node = slash == std::string::npos ? drmDeviceFile : drmDeviceFile.substr(slash + 1);
    // "/dev/dri/card0" leads to "/sys/class/drm/card0/device/".
    const std::string device = sysfsDrm + "/" + node + "/device/";
    const std::optional<uint64_t> vendor = node.empty() ? std::nullopt : ReadNumber(device + "vendor");
    const std::optional<uint64_t> product = node.empty() ? std::nullopt : ReadNumber(device + "device");
    // Both ids must be readable; with only one, neither is used and the strings decide the vendor.
    if (vendor && product) {
        identity.vendorId = static_cast<uint32_t>(*vendor);
        identity.deviceId = static_cast<uint32_t>(*product);
        // Only amdgpu reports its memory here.
        if (const std::optional<uint64_t> vram = ReadNumber(device + "mem_info_vram_total"); vram && *vram <= INT64_MAX)
            identity.videoMemory = static_cast<int64_t>(*vram);
    } else {
        identity.vendorId = VendorOfGlString(limits.vendor);
        if (identity.vendorId == 0) identity.vendorId = VendorOfGlString(limits.renderer);
    }
    // Still -1 here means sysfs gave no figure; 8388608 KiB becomes 8589934592 bytes.
    if (identity.videoMemory < 0 && limits.dedicatedVideoMemoryKiB >= 0)
        identity.videoMemory = limits.dedicatedVideoMemoryKiB * 1024;
    return identity;
}

}  // namespace gfx9::gl
