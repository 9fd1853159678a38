// A slave brigade's drift into rebellion, and the helpers that walk a brigade's group.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/RV3FourCC.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityManagerServices.h"

namespace {

constexpr int32_t kRebelBuff = 26;
// Time is gathered until more than this has passed, then weighed at once.
constexpr float   kRebellionStep = 0.1f;
constexpr uint32_t kRefreshRebellion = 8;
constexpr uint32_t kRebelPatchCells = 16;
// A group chain is walked at most this far: links that loop must not hang the game.
constexpr int     kRebelGroupWalk = 100000;

// An object of the faction that keeps slaves in check: anything but the brigade itself, and
// among brigades none that is a rebel, a herd, a caravan, routing or surrendered.
bool IsLoyalForce(const KVCmdObject& object, const KVBrigade& slave) {
    if (&object == &slave || object.GetFactionIndex() != slave.GetFactionIndex()) return false;
    const auto* brigade = object.IsKindOf(KVWorldObject::kTypeBrigade) ? dynamic_cast<const KVBrigade*>(&object) : nullptr;
    if (!brigade) return true;
    const KVBrigadeType* type = brigade->GetBrigadeType();
    const KVBrigadeType::Subclass subclass = type ? type->GetSubclass() : KVBrigadeType::Subclass::None;
    return brigade->GetCaptiveState() != KVBrigade::BrigadeCaptiveState::Rebel &&
           subclass != KVBrigadeType::Subclass::Sheep && subclass != KVBrigadeType::Subclass::Caravan &&
           !brigade->IsRoutingOrSurrendered();
}

}  // namespace

void KVBrigade::UpdateRebellion() {
    m_condition.rebellionTimer += GetFrameAge();
    if (m_condition.rebellionTimer <= kRebellionStep) return;
    if (GetContainer().IsValid()) {
        m_condition.rebellionTimer = 0.0f;
        m_condition.morale = 0.0f;
        SyncFacts();
        RemoveBuff(kRebelBuff);
        return;
    }
    KVWorldContext* world = GetWorld();
    const float days = world ? world->Rules().GetTuning().brigadeRebelDays : 0.0f;
    const float step = days > 0.0f ? m_condition.rebellionTimer / days : 1.0f;
    const RV3Vector centre = GetPosition();
    bool watched = false;
    if (world) {
        uint32_t column = 0, row = 0;
        int32_t  cell = 0;
        world->Ground().GetPatchCell(centre.x, centre.y, column, row, cell, kRebelPatchCells);
        if (const KVWorldPatch* patch = world->Ground().GetWorldPatch(column, row))
            for (const KVCmdObject* object : patch->GetObservers()) {
                const float sight = object->GetSightRadius();
                if (IsLoyalForce(*object, *this) && object->GetPosition().DistanceSquared(centre) <= sight * sight) {
                    watched = true;
                    break;
                }
            }
    }
    if (watched) {
        m_condition.morale = std::clamp(m_condition.morale - step, 0.0f, 1.0f);
        SyncFacts();
        RemoveBuff(kRebelBuff);
    } else {
        m_condition.morale = std::min(1.0f, m_condition.morale + step);
        SyncFacts();
        AddBuff(kRebelBuff, m_condition.morale, -1.0f);
        if (m_condition.morale >= m_condition.rebelThreshold) {
            RV3App* app = GetApp();
            RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
            if (entities) {
                std::unique_ptr<KVEntityCommand> rebel = KVEntityCommand::Create(*entities, "rebel", KVTarget());
                ExecuteCommand(rebel.get());
            }
        }
    }
    if (m_condition.morale > 0.0f && IsSelected()) RefreshSelection(*this, kRefreshRebellion);
    m_condition.rebellionTimer = 0.0f;
}

void KVBrigade::UpdateMiniature() {
    RV3App* app = GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities || !m_brigadeType) return;
    const RV3EntityTypeKey& own = m_brigadeType->GetDefinition().miniatureent;
    if (!m_dummy) {
        // A type that names no miniature has none; only a name of no mesh is an error.
        if (!m_miniature && !own.typeName.empty())
            m_miniature = entities->CreateEntity(own.className, own.typeName, RV3MakeId("OBJM"));
        return;
    }
    UpdateLeaderMesh();
}

void KVBrigade::UpdateLeaderMesh() {
    // A brigade that leads only itself shows its own type's model.
    if (!m_dummy) {
        UpdateMiniature();
        return;
    }
    RV3App* app = GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities || !m_brigadeType) return;
    // Units per member type, in the order the types first appear along the group.
    std::vector<std::pair<const KVBrigadeType*, uint64_t>> census;
    int walked = 0;
    for (KVBrigade* member = GetFollower(0); member && walked < kRebelGroupWalk; member = member->GetFollower(0), ++walked) {
        if (!member->m_brigadeType || member->IsDummy()) continue;
        auto entry = std::find_if(census.begin(), census.end(),
                                  [member](const auto& e) { return e.first == member->m_brigadeType; });
        if (entry == census.end()) entry = census.insert(census.end(), {member->m_brigadeType, 0});
        entry->second += member->GetUnitCount();
    }
    // The type of the most units stands for the group; when none is alone at the top the head
    // keeps its own, so a mixed group of equals is not drawn as any one of them.
    const KVBrigadeType* largest = nullptr;
    uint64_t most = 0;
    bool alone = false;
    for (const auto& [type, units] : census) {
        if (!largest || units > most) {
            largest = type;
            most = units;
            alone = true;
        } else if (units == most) {
            alone = false;
        }
    }
    const KVBrigadeType* shown = largest && alone ? largest : m_brigadeType;
    const std::string& chosen = shown->GetDefinition().miniatureent.typeName;
    const RV3EntityBaseType* current = m_miniature ? m_miniature->GetType() : nullptr;
    if (m_miniature && current && current->GetTypeName() == chosen) return;
    m_miniature.reset();
    // A type that names no miniature has none, as a brigade alone of that type has none: asking
    // the entities for a nameless mesh would stop the game whenever such brigades group.
    if (chosen.empty()) return;
    m_miniature = entities->CreateEntity("objectmesh", chosen, RV3MakeId("UNKN"));
}

void KVBrigade::RefreshGroupLeader() {
    if (!m_dummy) return;
    UpdateGroupSpeeds();
    UpdateLeaderMesh();
    CountContents();
}

void KVBrigade::CollectGroup(std::vector<KVBrigade*>& out, int32_t layer, bool includeDummies) {
    int walked = 0;
    for (KVBrigade* member = this; member && walked < kRebelGroupWalk; member = member->GetFollower(layer), ++walked)
        if (includeDummies || !member->IsDummy()) out.push_back(member);
}
