#pragma once
// Who made the GPU a GL context runs on, in the terms of a Direct3D adapter
// identifier: the PCI vendor and device ids, and the GPU's own video memory.
// Linux tells them through sysfs for the context's DRM device; without one
// the vendor is recognised in the GL vendor and renderer strings and the
// device stays unknown (0). A software renderer (llvmpipe) is 0 and 0.

#include <cstdint>
#include <string>

#include "platform/gfx9/gl/GlLimits.h"

namespace gfx9::gl {

// The PCI vendor ids recognised.
inline constexpr uint32_t kVendorAMD    = 0x1002;
inline constexpr uint32_t kVendorNVIDIA = 0x10DE;
inline constexpr uint32_t kVendorIntel  = 0x8086;

struct GlAdapterIdentity {
    uint32_t vendorId    = 0;
    uint32_t deviceId    = 0;
    int64_t  videoMemory = -1;  // bytes; -1 when it cannot be told
};

// The identity of the GPU behind drmDeviceFile ("/dev/dri/card0", or empty)
// with the strings and figures the context reported; sysfsDrm is the sysfs
// folder of DRM devices ("/sys/class/drm").
GlAdapterIdentity ReadAdapterIdentity(const std::string& drmDeviceFile, const GlLimits& limits,
                                      const std::string& sysfsDrm = "/sys/class/drm");

// The vendor a GL vendor or renderer string names, by its words (ASCII case
// aside): "AMD", "ATI", "Radeon"; "NVIDIA", "nouveau", "GeForce"; "Intel".
// 0 for any other string.
uint32_t VendorOfGlString(const std::string& text);

}  // namespace gfx9::gl
