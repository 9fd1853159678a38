// The particle systems a building's stage runs: construction and destruction
// dust while the work goes on, siege fire above its threshold, and the
// effects of a finished stage.

#include <array>
#include <cmath>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommand.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"

namespace {

// Keeps a building's running particle systems matched to its stage and its current work.
// UpdateParticles first drops the systems whose condition has ended, then starts the missing ones
// of the current stage, asking ParticleHolds in both passes. Dust needs a command of the right
// kind that has recently progressed, so stalled work raises none.
bool WorkGoesOn(const KVEntityCommand* running, int32_t kind) {
    return running && running->GetCommandKind() == kind && running->IsRecentlyProgressed();
}

}  // namespace

// Active effects need a whole stage number: 2.0 holds and 2.5 does not. Siege fire starts strictly
// above its threshold, not at it.
bool KVEntityBuilding::ParticleHolds(const KVBuildingParticleDef& def) const {
    switch (def.kind) {
    case KVBuildingParticleKind::Construction:
        return WorkGoesOn(GetRunningCommand(), KVEntityCommandType::kConstruct);
    case KVBuildingParticleKind::Destruction:
        return WorkGoesOn(GetRunningCommand(), KVEntityCommandType::kDestruct);
    case KVBuildingParticleKind::Active:
        return m_constructionStage == std::floor(m_constructionStage);
    case KVBuildingParticleKind::Siege:
        return m_activeBurnLevel > def.threshold;
    }
    return false;
}

void KVEntityBuilding::UpdateParticles() {
    const auto whole = static_cast<int32_t>(std::floor(m_constructionStage));
    const bool shown = IsDiscovered();
    for (auto it = m_activeParticles.begin(); it != m_activeParticles.end();) {
        // A stage change drops a system even if its condition still holds, since its definition
        // belongs to the old stage.
        if (!shown || it->stageIndex != whole || !it->def || !ParticleHolds(*it->def))
            it = m_activeParticles.erase(it);
        else
            ++it;
    }
    const KVBuildingStage* stage = GetCurrentStage();
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    if (!shown || !stage || !entities) return;

    for (const auto& def : stage->particles) {
        if (!ParticleHolds(*def)) continue;
        bool running = false;
        // A system is recognised by the address of its definition, so two identical definitions in
        // a stage both run.
        for (const ActiveParticle& active : m_activeParticles) running = running || active.def == def.get();
        if (running) continue;
        std::unique_ptr<RV3EntityBase> system =
            entities->CreateEntity(def->particle.className, def->particle.typeName, kRV3ClassPSYS);
        if (!system) continue;
        if (auto* mesh = dynamic_cast<RV3EntityMesh*>(system.get())) {
            // The offset turned about the vertical by the heading, then moved to the building.
            const float c = std::cos(m_heading), s = std::sin(m_heading);
            const auto& o = def->offset;
            // With the heading at 90 degrees, an offset of (2, 0, 0) lands 2 units down the z
            // axis. The placement is set once, at creation.
            const std::array<float, 16> world = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f,
                                                 o[0] * c + o[2] * s + m_position.y, o[1] + m_height,
                                                 -o[0] * s + o[2] * c + m_position.x, 1.0f};
            mesh->SetWorldMatrix(world.data());
        }
        m_activeParticles.push_back({def.get(), whole, std::move(system)});
    }
}
