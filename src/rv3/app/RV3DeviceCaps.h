#pragma once
// A compact copy of one device type's Direct3D 9 capabilities: the numbers
// the settings and the system report read, and the capability flags of 30
// groups, each group's flags packed from the lowest bit in label order. The
// labels and the bits they come from are one table, shared with the text
// report, so the copy and the report cannot drift apart.

#include <array>
#include <cstdint>
#include <ostream>

#include "platform/gfx9/Gfx9Types.h"

class RV3DeviceCaps {
public:
    static constexpr std::size_t kGroupCount = 30;

    // Copies the chosen members and flags of a capability record.
    explicit RV3DeviceCaps(const gfx9::D3DCAPS9& caps);

    int32_t GetDeviceType() const { return m_deviceType; }
    // Vertex-shader major version: bits 8 to 16 of the version word.
    uint16_t GetVertexShaderMajor() const { return m_vertexShaderMajor; }
    uint8_t GetVertexShaderMinor() const { return m_vertexShaderMinor; }
    uint8_t GetPixelShaderMajor() const { return m_pixelShaderMajor; }
    uint8_t GetPixelShaderMinor() const { return m_pixelShaderMinor; }
    // Flag `index` (label order) of group `group` (report order).
    bool GetFlag(std::size_t group, std::size_t index) const { return (m_flags[group] >> index) & 1u; }
    uint16_t GetTexCoordCount() const { return m_texCoordCount; }
    // Instruction slots of the pixel shader 2.0 capabilities.
    int32_t GetPixelShader20InstructionSlots() const { return m_ps20[3]; }

    // Writes every number and every group as the report's lines, indented for a device-type entry.
    void WriteTree(std::ostream& out) const;

private:
    // The members the numeric lines print, in report order.
    struct Numbers {
        uint32_t adapterOrdinal, maxTextureWidth, maxTextureHeight, maxVolumeExtent, maxTextureRepeat,
            maxTextureAspectRatio, maxAnisotropy;
        float    maxVertexW, guardBandLeft, guardBandTop, guardBandRight, guardBandBottom, extentsAdjust;
        uint32_t maxTextureBlendStages, maxSimultaneousTextures, maxActiveLights, maxUserClipPlanes,
            maxVertexBlendMatrices, maxVertexBlendMatrixIndex;
        float    maxPointSize;
        uint32_t maxPrimitiveCount, maxVertexIndex, maxStreams, maxStreamStride, maxVertexShaderConst;
        float    pixelShader1xMaxValue, maxNpatchTessellationLevel;
        uint32_t masterAdapterOrdinal, adapterOrdinalInGroup, numberOfAdaptersInGroup, numSimultaneousRTs,
            maxVShaderInstructionsExecuted, maxPShaderInstructionsExecuted, maxVertexShader30InstructionSlots,
            maxPixelShader30InstructionSlots;
    };
    friend struct RV3DeviceCapsTables;

    int32_t                              m_deviceType;
    Numbers                              m_numbers;
    uint16_t                             m_vertexShaderMajor;
    uint8_t                              m_vertexShaderMinor;
    uint8_t                              m_pixelShaderMajor;
    uint8_t                              m_pixelShaderMinor;
    std::array<uint32_t, kGroupCount>    m_flags{};
    uint16_t                             m_texCoordCount;
    std::array<int32_t, 3>               m_vs20;  // dynamic flow depth, temps, static flow depth
    std::array<int32_t, 4>               m_ps20;  // the same, then instruction slots
};
