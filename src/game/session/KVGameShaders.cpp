// The shaders the game's world objects ready their meshes for.

#include "game/app/settings/KVSettings.h"
#include "game/session/KVGame.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"

const char* KVGame::BuildingShaderName(const KVSettings* settings) {
    const bool bump = !settings || settings->CityShader == KVSettings::CityShader::High;
    return bump ? "Buildings Bump.shd" : "Buildings Low.shd";
}

RV3Shader* KVGame::GetBuildingShader() const {
    RV3ShaderManager* shaders = GetApp() ? GetApp()->GetShaderManager() : nullptr;
    if (!shaders) return nullptr;
    // Asked every frame; without the file the meshes are made all the same and readied when they are drawn.
    return shaders->FindShader(BuildingShaderName(m_settings));
}
