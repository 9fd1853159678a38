/*
 * Takes a snapshot of one graphics adapter and answers from it. The constructor does all the
 * querying: identity first, then the display modes, then the capabilities of each device type.
 * After that nothing talks to Direct3D again, so searches and the report work on stored values. If
 * the identity cannot be read, the modes and device types are left empty too. Mode searches reduce
 * both sides to the fields asked for and compare the results.
 */
#include "rv3/app/RV3AdapterCaps.h"

#include <algorithm>
#include <cstring>

#include "rv3/core/RV3StringUtils.h"

namespace {

// The identifier's fixed-size text up to its terminator (or its whole size).
std::string IdentifierText(const char* text, std::size_t size) {
    // The length is bounded by the field's size, so text that fills the field without a terminator
    // is not read past its end.
    return std::string(text, strnlen(text, size));
}

// Fields outside the mask stay 0, so two masked modes are equal exactly when they agree in the
// chosen fields. With mask 0 every mode becomes the same all-zero value.
RV3DisplayModeInfo Masked(const RV3DisplayModeInfo& mode, uint32_t mask) {
    RV3DisplayModeInfo kept;
    if (mask & RV3AdapterCaps::kModeSize) {
        kept.width = mode.width;
        kept.height = mode.height;
    }
    if (mask & RV3AdapterCaps::kModeFormat) kept.format = mode.format;
    if (mask & RV3AdapterCaps::kModeBitsPerPixel) kept.bitsPerPixel = mode.bitsPerPixel;
    if (mask & RV3AdapterCaps::kModeRefreshRate) kept.refreshRate = mode.refreshRate;
    return kept;
}

}  // namespace

std::string FormatDriverVersion(uint16_t product, uint16_t version, uint16_t subVersion, uint16_t build) {
    return std::to_string(product) + "." + std::to_string(version) + "." + std::to_string(subVersion) + "." +
           std::to_string(build);
}

// The video memory is read in the initializer list, before the identifier, so its value is kept
// even when the identifier fails and the rest stays at its defaults.
RV3AdapterCaps::RV3AdapterCaps(gfx9::Direct3D* direct3D, uint32_t ordinal)
    : m_dedicatedVideoMemory(direct3D->GetAdapterDedicatedVideoMemory(ordinal)) {
    gfx9::D3DADAPTER_IDENTIFIER9 identifier{};
    if (direct3D->GetAdapterIdentifier(ordinal, 0, &identifier) != gfx9::D3D_OK) {
        m_identifierFailed = true;
        return;
    }
    m_driver = IdentifierText(identifier.Driver, sizeof identifier.Driver);
    m_description = IdentifierText(identifier.Description, sizeof identifier.Description);
    // Four 16-bit parts are packed into 64 bits, the product highest. Each cast to uint16_t keeps
    // the low 16 bits of the shifted value: 0x0006000E000A1234 gives 6, 14, 10 and 4660, reported
    // as "6.14.10.4660".
    const uint64_t version = static_cast<uint64_t>(identifier.DriverVersion);
    m_driverVersion = {static_cast<uint16_t>(version >> 48), static_cast<uint16_t>(version >> 32),
                       static_cast<uint16_t>(version >> 16), static_cast<uint16_t>(version)};
    m_vendorId = identifier.VendorId;
    m_deviceId = identifier.DeviceId;
    m_subSysId = identifier.SubSysId;
    m_revision = identifier.Revision;
    m_deviceIdentifier = identifier.DeviceIdentifier;
    // Both numbers are written in decimal: vendor 4660 and device 22 give "Ven4660_Dev22".
    m_name = "Ven" + std::to_string(m_vendorId) + "_Dev" + std::to_string(m_deviceId);

    ReadModes(direct3D, ordinal);
    for (gfx9::D3DDEVTYPE type : {gfx9::D3DDEVTYPE_HAL, gfx9::D3DDEVTYPE_REF}) {
        gfx9::D3DCAPS9 caps{};
        if (direct3D->GetDeviceCaps(ordinal, type, &caps) == gfx9::D3D_OK)
            m_deviceCaps.emplace(static_cast<int32_t>(type), RV3DeviceCaps(caps));
    }
}

// Of the two 16-bit formats just the one with more modes is listed, and a tie goes to R5G6B5.
// Counts of 20 and 12 list the 20 R5G6B5 modes; counts of 0 and 12 list the 12 X1R5G5B5 ones.
void RV3AdapterCaps::ReadModes(gfx9::Direct3D* direct3D, uint32_t ordinal) {
    const uint32_t count32 = direct3D->GetAdapterModeCount(ordinal, gfx9::D3DFMT_X8R8G8B8);
    const uint32_t count565 = direct3D->GetAdapterModeCount(ordinal, gfx9::D3DFMT_R5G6B5);
    const uint32_t count555 = direct3D->GetAdapterModeCount(ordinal, gfx9::D3DFMT_X1R5G5B5);

    std::vector<std::pair<gfx9::D3DFORMAT, uint32_t>> formats;
    if (count32 != 0) formats.emplace_back(gfx9::D3DFMT_X8R8G8B8, count32);
    if (count565 != 0 || count555 != 0) {
        if (count565 >= count555)
            formats.emplace_back(gfx9::D3DFMT_R5G6B5, count565);
        else
            formats.emplace_back(gfx9::D3DFMT_X1R5G5B5, count555);
    }
    for (const auto& [format, count] : formats) {
        const uint32_t bits = format == gfx9::D3DFMT_X8R8G8B8 ? 32 : 16;
        for (uint32_t index = 0; index < count; ++index) {
            gfx9::D3DDISPLAYMODE mode{};
            // A mode that cannot be read is skipped, so m_modes may hold fewer entries than the
            // counts announced.
            if (direct3D->EnumAdapterModes(ordinal, format, index, &mode) != gfx9::D3D_OK) continue;
            m_modes.push_back({mode.Width, mode.Height, static_cast<uint32_t>(format), bits, mode.RefreshRate});
        }
    }
}

// With 800x600 at 60 and 75 Hz and 1024x768 at 60 Hz, all 32-bit, matching kModeBitsPerPixel
// against 32 and keeping kModeSize appends 800x600 and 1024x768, their other fields 0.
std::vector<RV3DisplayModeInfo>& RV3AdapterCaps::FindModes(std::vector<RV3DisplayModeInfo>& out,
                                                           const RV3DisplayModeInfo& pattern, uint32_t match,
                                                           uint32_t keep) const {
    const RV3DisplayModeInfo wanted = Masked(pattern, match);
    for (const RV3DisplayModeInfo& mode : m_modes) {
        if (!(Masked(mode, match) == wanted)) continue;
        const RV3DisplayModeInfo kept = Masked(mode, keep);
        // The search covers what the caller already had in out, which is not emptied first, so
        // several calls can gather into one list without repeats. Order of first appearance is
        // kept.
        if (std::find(out.begin(), out.end(), kept) == out.end()) out.push_back(kept);
    }
    return out;
}

void RV3AdapterCaps::WriteTree(std::ostream& out) const {
    if (m_identifierFailed) {
        out << "  +-Error\n";
        return;
    }
    std::string guid;
    GuidToString(m_deviceIdentifier, guid);
    out << "  +-" << m_description << "\n";
    out << "    +-sDeviceID = " << m_name << "\n";
    out << "    +-sDriver = " << m_driver << "\n";
    out << "    +-rDriverVersion = "
        << FormatDriverVersion(m_driverVersion[0], m_driverVersion[1], m_driverVersion[2], m_driverVersion[3])
        << "\n";
    out << "    +-iVendorID = " << m_vendorId << "\n";
    out << "    +-iDeviceID = " << m_deviceId << "\n";
    out << "    +-iSubSysID = " << m_subSysId << "\n";
    out << "    +-iRevision = " << m_revision << "\n";
    out << "    +-guid = " << guid << "\n";
    out << "    +-Display Modes\n";
    for (const RV3DisplayModeInfo& mode : m_modes)
        out << "      +-" << mode.width << "x" << mode.height << "x" << mode.bitsPerPixel << "@" << mode.refreshRate
            << "Hz (Pixel format: " << mode.format << ")\n";
    out << "    +-Device Types\n";
    // The map is ordered by its key, so the hardware type is written before the reference type.
    for (const auto& [type, caps] : m_deviceCaps) {
        if (type == gfx9::D3DDEVTYPE_HAL)
            out << "      +-HAL\n";
        else if (type == gfx9::D3DDEVTYPE_REF)
            out << "      +-Reference\n";
        // The flag stays set on the caller's stream after the report is written.
        out << std::boolalpha;
        caps.WriteTree(out);
    }
}
