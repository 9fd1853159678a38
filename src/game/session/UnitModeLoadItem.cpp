/*
 * Turns the graphics settings into two lists of shader files and readies the meshes of one entity
 * type per Step for the shaders on its list. The constructor chooses and fetches the shaders once;
 * Step then moves a cursor through the entity manager's type map and hands each matching type to
 * Ready, which branches on its class. The cursor is an iterator into a map this item does not own,
 * so the map must outlive the item and the type under the cursor must not be erased between calls.
 */
#include "game/session/UnitModeLoadItem.h"

#include "base/RV3FourCC.h"
#include "game/app/settings/KVSettings.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnitType.h"
#include "platform/Clock.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

constexpr uint32_t kUnitClass = RV3MakeId("UNIT");
constexpr uint32_t kBuildingClass = RV3MakeId("BLDG");
constexpr uint32_t kBrigadeClass = RV3MakeId("BRGD");
constexpr uint32_t kObjectMeshClass = RV3MakeId("OBJM");

}  // namespace

std::vector<std::string> UnitModeLoadItem::UnitShadersFor(const KVSettings& settings) {
    std::vector<std::string> names;
    // A distance of 0 or less selects the single basic shader instead of the full and distant
    // pair. With a distance of 0 and only ShadowMap set, the list is UnitBasic.shd, then
    // SkinnedUnitShadowMap.shd.
    if (settings.UnitShaderLODDist > 0.0f) {
        names.push_back("UnitFull.shd");
        names.push_back("UnitDistant.shd");
    } else {
        names.push_back("UnitBasic.shd");
    }
    if (settings.ShadowMap) names.push_back("SkinnedUnitShadowMap.shd");
    if (settings.UnitReflections) names.push_back("UnitReflect.shd");
    if (settings.UnitRefractions) names.push_back("UnitRefract.shd");
    return names;
}

std::vector<std::string> UnitModeLoadItem::BuildingShadersFor(const KVSettings& settings) {
    std::vector<std::string> names;
    names.push_back(KVGame::BuildingShaderName(&settings));
    if (settings.ShadowVolumes) {
        names.push_back("ShadowVolumeFront.shd");
        names.push_back("ShadowVolumeBack.shd");
    }
    if (settings.CityRefractions) names.push_back("BuildingReflect.shd");
    return names;
}

UnitModeLoadItem::UnitModeLoadItem(RV3App* app) : LoadItem(app) {
    // Without an application, or with an entity manager of another class, m_types stays null, and
    // IsDone is true from the start.
    if (auto* entities = m_app ? dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager()) : nullptr) {
        m_types = &entities->Types();
        m_cursor = m_types->begin();
    }
    const KVGame* game = SessionGame();
    const KVSettings defaults;
    const KVSettings& settings = game && game->GetSettings() ? *game->GetSettings() : defaults;
    m_unitShaderNames = UnitShadersFor(settings);
    m_buildingShaderNames = BuildingShadersFor(settings);
    RV3ShaderManager* shaders = m_app ? m_app->GetShaderManager() : nullptr;
    if (!shaders) return;
    // Whatever GetShader returns is stored in the order of the names, so shader i belongs to name
    // i.
    for (const std::string& name : m_unitShaderNames) m_unitShaders.push_back(shaders->GetShader(name));
    for (const std::string& name : m_buildingShaderNames) m_buildingShaders.push_back(shaders->GetShader(name));
    m_miniatureShader = shaders->GetShader(kMiniatureShader);
}

bool UnitModeLoadItem::IsDone() { return !m_types || m_cursor == m_types->end(); }

int UnitModeLoadItem::Step(float* /*progress*/) {
    if (!m_started) {
        m_started = true;
        m_startMs = plat::MsecNow();
    }
    if (!m_types) return 1;
    // Types of other classes are passed over within the same call, so they do not use up a step of
    // their own.
    while (m_cursor != m_types->end() && !(m_cursor->second->IsA(kUnitClass) || m_cursor->second->IsA(kBuildingClass) ||
                                           m_cursor->second->IsA(kBrigadeClass)))
        ++m_cursor;
    if (m_cursor != m_types->end()) {
        Ready(*m_cursor->second);
        ++m_cursor;
    }
    // Types left over after the last match take one more call, which readies nothing and only
    // reaches the end and writes the row.
    if (m_cursor == m_types->end()) WriteLoadTimeRow("Meshes", m_startMs, plat::MsecNow());
    return 1;
}

// Step calls this only with m_types set, which the constructor does only when there is an
// application, so m_app is not null here.
void UnitModeLoadItem::Ready(RV3EntityBaseType& type) {
    auto* entities = dynamic_cast<RV3EntityManager*>(m_app->GetEntityManager());
    // A type that names no mesh, or a shader the manager could not give, readies nothing.
    auto meshOf = [&](const RV3EntityTypeKey& key) -> RV3EntityMeshType* {
        if (!entities || key.className.empty() || key.typeName.empty()) return nullptr;
        return dynamic_cast<RV3EntityMeshType*>(entities->FindEntityType(key.className, key.typeName, kObjectMeshClass));
    };
    if (auto* brigade = dynamic_cast<KVBrigadeType*>(&type)) {
        if (RV3EntityMeshType* mesh = meshOf(brigade->GetDefinition().miniatureent); mesh && m_miniatureShader)
            mesh->CacheResources(true, m_miniatureShader);
    } else if (auto* building = dynamic_cast<KVEntityBuildingType*>(&type)) {
        RV3EntityMeshType* high = meshOf(building->GetBuildingMesh());
        RV3EntityMeshType* low = meshOf(building->GetBuildingMeshLow());
        const KVGame* game = SessionGame();
        const KVSettings* settings = game ? game->GetSettings() : nullptr;
        // The templates are resolved for a shader before the high and low meshes cache their
        // resources for it. The settings may be null here, unlike in the constructor, which falls
        // back on defaults.
        for (RV3Shader* shader : m_buildingShaders) {
            building->ResolveMeshTemplates(shader, settings);
            if (high) high->CacheResources(false, shader);
            if (low) low->CacheResources(false, shader);
        }
        if (RV3EntityMeshType* miniature = meshOf(building->GetMiniatureMesh()); miniature && m_miniatureShader)
            miniature->CacheResources(true, m_miniatureShader);
    } else if (auto* unit = dynamic_cast<KVEntityUnitType*>(&type)) {
        // Each mode the type has is touched once per shader; a mode without an object gives null
        // and is passed over.
        for (RV3Shader* shader : m_unitShaders)
            for (int32_t mode = 0; mode < KVUnitMode::kModeCount; ++mode)
                if (KVUnitMode* present = unit->GetMode(mode)) present->TouchLodMeshes(shader);
    }
}
