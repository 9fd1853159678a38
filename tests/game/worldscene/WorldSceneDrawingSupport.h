#pragma once
// What the drawing tests add to the world scene fixture: the game's own
// shader parameters (registered by the program's application, which the test
// session is not), so that the passes' "FaceTexture" and "CropLevel" exist.

#include <array>

#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"

namespace worldscenetest {

// Registers the game's first eleven parameters, indices 39 to 49, as the program does.
inline void RegisterGameShaderParams(RV3ShaderManager& shaders) {
    constexpr int32_t kVector = RV3ShaderParam::kVector, kTexture = RV3ShaderParam::kTexture;
    static const struct {
        const char* name;
        int32_t     type;
    } kParams[] = {{"AmbientLightMod", kVector}, {"LineColour", kVector},        {"PortraitSlot", kVector},
                   {"UnitColour", kVector},      {"ShieldOffset", kVector},      {"ShieldUVScale", kVector},
                   {"ShieldTexture", kTexture},  {"ShieldBumpTexture", kTexture}, {"FaceTexture", kTexture},
                   {"UnitDirt", kVector},        {"CropLevel", kVector}};
    static std::array<RV3ShaderParam*, std::size(kParams)> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = RegisterShaderParam(kParams[i].name, kParams[i].type, shaders.Params());
    shaders.SetRegisteredParams(table.data(), static_cast<uint32_t>(table.size()));
}

}  // namespace worldscenetest
