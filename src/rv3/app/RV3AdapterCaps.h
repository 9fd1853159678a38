#pragma once
// One graphics adapter as Direct3D 9 reports it: identity and driver, the
// display modes it offers in the game's two colour depths (32-bit modes
// first, then those of one 16-bit format), and compact capabilities of the
// hardware and reference device types.

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "rv3/app/RV3DeviceCaps.h"
#include "base/RV3Guid.h"

// One display mode: width, height, format code, bits per pixel (32 or 16), refresh rate in hertz.
struct RV3DisplayModeInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t refreshRate = 0;
    bool operator==(const RV3DisplayModeInfo&) const = default;
};

// Product, version, sub-version and build joined by ".", in decimal.
std::string FormatDriverVersion(uint16_t product, uint16_t version, uint16_t subVersion, uint16_t build);

class RV3AdapterCaps {
public:
    // FindModes mask bits.
    static constexpr uint32_t kModeSize = 1;  // width and height together
    static constexpr uint32_t kModeFormat = 2;
    static constexpr uint32_t kModeBitsPerPixel = 4;
    static constexpr uint32_t kModeRefreshRate = 8;

    // Reads adapter `ordinal` of the Direct3D object.
    RV3AdapterCaps(gfx9::Direct3D* direct3D, uint32_t ordinal);

    // Appends the modes agreeing with `pattern` in the `match` fields, cut to
    // the `keep` fields, each distinct result once; returns `out`.
    std::vector<RV3DisplayModeInfo>& FindModes(std::vector<RV3DisplayModeInfo>& out,
                                               const RV3DisplayModeInfo& pattern, uint32_t match,
                                               uint32_t keep) const;
    // Writes the adapter's branch of the report.
    void WriteTree(std::ostream& out) const;

    bool IdentifierFailed() const { return m_identifierFailed; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetDriver() const { return m_driver; }
    const std::string& GetDescription() const { return m_description; }
    uint32_t GetVendorId() const { return m_vendorId; }
    uint32_t GetDeviceId() const { return m_deviceId; }
    // Bytes of memory the card has for itself, or -1 when it cannot be told.
    int64_t GetDedicatedVideoMemory() const { return m_dedicatedVideoMemory; }
    const std::vector<RV3DisplayModeInfo>& GetModes() const { return m_modes; }
    // By device type: 1 hardware, 2 reference; a type that failed to read is absent.
    const std::map<int32_t, RV3DeviceCaps>& GetDeviceCaps() const { return m_deviceCaps; }

private:
    void ReadModes(gfx9::Direct3D* direct3D, uint32_t ordinal);

    bool                                 m_identifierFailed = false;
    std::string                          m_name;
    std::string                          m_driver;
    std::string                          m_description;
    std::array<uint16_t, 4>              m_driverVersion{};  // product, version, sub-version, build
    uint32_t                             m_vendorId = 0;
    uint32_t                             m_deviceId = 0;
    int64_t                              m_dedicatedVideoMemory = -1;
    uint32_t                             m_subSysId = 0;
    uint32_t                             m_revision = 0;
    GUID                                 m_deviceIdentifier{};
    std::vector<RV3DisplayModeInfo>      m_modes;
    std::map<int32_t, RV3DeviceCaps>     m_deviceCaps;
};
