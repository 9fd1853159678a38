#pragma once
// The load step that readies the meshes of the unit, building and brigade
// types for the shaders the settings will draw them with, one type per call,
// so the first frames of play do not stall on it. It walks the entity
// manager's types in their order and writes the load-time row "Meshes" at
// the end.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/session/LoadItem.h"

class KVSettings;
class RV3EntityBaseType;
class RV3Shader;

class UnitModeLoadItem : public LoadItem {
public:
    // Starts at the first type and chooses the shaders from the game's
    // settings (their defaults without any); each shader comes from the
    // application's shader manager (none without one).
    explicit UnitModeLoadItem(RV3App* app);

    // Readies the next unit ('UNIT'), building ('BLDG') or brigade ('BRGD')
    // type, passing over the others; 1.
    int Step(float* progress) override;
    bool IsDone() override;

    // The shader file names chosen, in the order they are readied.
    const std::vector<std::string>& GetUnitShaderNames() const { return m_unitShaderNames; }
    const std::vector<std::string>& GetBuildingShaderNames() const { return m_buildingShaderNames; }
    static constexpr const char* kMiniatureShader = "miniatures.shd";

    // The file names for the settings.
    static std::vector<std::string> UnitShadersFor(const KVSettings& settings);
    static std::vector<std::string> BuildingShadersFor(const KVSettings& settings);

private:
    using TypeMap = std::map<std::string, std::unique_ptr<RV3EntityBaseType>>;

    void Ready(RV3EntityBaseType& type);

    const TypeMap*             m_types = nullptr;  // the entity manager's; null without one
    TypeMap::const_iterator    m_cursor;
    std::vector<std::string>   m_unitShaderNames, m_buildingShaderNames;
    std::vector<RV3Shader*>    m_unitShaders, m_buildingShaders;  // the shader manager's
    RV3Shader*                 m_miniatureShader = nullptr;
    bool                       m_started = false;
    uint32_t                   m_startMs = 0;
};
