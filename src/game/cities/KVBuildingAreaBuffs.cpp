// The buffs a building's stage hands to the friendly brigades around it, and
// those a shrine gives itself, nearby forts and nearby cities.

#include <algorithm>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/nav/KVPathRegion.h"

namespace {

constexpr float kShrineReach = 20.0f;

float SquaredDistance(const RV3Vector& a, const RV3Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool HasBuffs(const KVBuildingStage* stage) { return stage && !stage->buffs.empty(); }

// Catapults and sheep never take a building's buffs.
bool TakesAreaBuffs(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    if (!type) return true;
    const KVBrigadeType::Subclass subclass = type->GetSubclass();
    return subclass != KVBrigadeType::Subclass::Catapult && subclass != KVBrigadeType::Subclass::Sheep;
}

// A brigade of the game's list is reached through its list entry, which costs less than a cast
// across the world object's virtual base.
KVBrigade* AsBrigade(KVWorldObject& object) {
    if (KVCmdObject* listed = object.GetListRef().Get())
        return listed->IsKindOf(KVWorldObject::kTypeBrigade) ? static_cast<KVBrigade*>(listed) : nullptr;
    return dynamic_cast<KVBrigade*>(&object);
}

}  // namespace

void KVEntityBuilding::UpdateAreaBuffs() {
    const KVEntityBuildingType* type = GetBuildingType();
    const int32_t slot = CurrentStageSlot(type);
    const KVBuildingStage* stage = StageInSlot(type, slot);
    const bool stageBuffs = HasBuffs(stage);
    const int32_t side = GetFactionIndex();

    // The brigades that stay are moved up over those that leave, in their order.
    std::size_t staying = 0;
    for (std::size_t i = 0; i < m_buffedBrigades.size(); ++i) {
        KVBrigade* brigade = m_buffedBrigades[i].Get();
        bool kept = false;
        if (!brigade || !stageBuffs) {
            // A stage without buffs takes back what the last step gave, so that
            // no brigade keeps a ruined building's buff for good.
            if (const KVBuildingStage* buffed = brigade ? StageInSlot(type, m_buffStageSlot) : nullptr)
                for (const KVBuildingStageBuff& buff : buffed->buffs) brigade->RemoveBuff(buff.buffType);
        } else {
            const bool free = !brigade->GetContainer().IsValid() && brigade->GetFactionIndex() == side;
            const float distance = SquaredDistance(m_position, brigade->GetPosition());
            const float radius = brigade->GetFootprintRadius();
            for (const KVBuildingStageBuff& buff : stage->buffs) {
                const float reach = radius + buff.range;
                // The distance first: it needs nothing more of the brigade, where the
                // brigade's own answer reads its state from another cache line.
                if (free && distance <= reach * reach && brigade->CanTakeBuff(buff.buffType))
                    kept = true;
                else
                    brigade->RemoveBuff(buff.buffType);
            }
        }
        if (!kept) continue;
        if (staying != i) m_buffedBrigades[staying] = m_buffedBrigades[i];
        ++staying;
    }
    m_buffedBrigades.resize(staying);
    // Written only when it changes, so that a step leaves the line clean, with nothing to write back.
    if (const int32_t buffed = stageBuffs ? slot : 0; m_buffStageSlot != buffed) m_buffStageSlot = buffed;
    if (!stageBuffs) return;

    float widest = 0.0f;
    for (const KVBuildingStageBuff& buff : stage->buffs) widest = std::max(widest, buff.range);

    for (KVPathRegion* region : m_nearbyRegions) {
        for (const KVPathRegion::ObjectRef& standing : region->GetBrigades()) {
            KVBrigade* brigade = standing.IsValid() ? AsBrigade(*KVWorldObject::Of(standing.Get())) : nullptr;
            if (!brigade) continue;
            // Most brigades of the nearby regions stand beyond every range: they are passed over
            // before anything else is asked of them.
            const float distance = SquaredDistance(m_position, brigade->GetPosition());
            const float radius = brigade->GetFootprintRadius();
            if (distance >= (radius + widest) * (radius + widest)) continue;
            // The side before the type: the side sits in the line the container was just read
            // from, where the type is read through a line of its own.
            if (brigade->GetContainer().IsValid() || brigade->GetFactionIndex() != side || !TakesAreaBuffs(*brigade))
                continue;
            bool given = false;
            for (const KVBuildingStageBuff& buff : stage->buffs) {
                const float reach = radius + buff.range;
                // A buff type without a definition cannot be given.
                if (distance >= reach * reach || !brigade->CanTakeBuff(buff.buffType) ||
                    !KVEntityBuffType::Find(buff.buffType) || brigade->HasBuff(buff.buffType))
                    continue;
                brigade->AddBuff(buff.buffType, 1.0f, 0.0f);
                given = true;
            }
            // Listed once: a brigade that loses a buff to another building and gets it back here
            // would otherwise be listed again at every step.
            if (given && std::none_of(m_buffedBrigades.begin(), m_buffedBrigades.end(),
                                      [brigade](const BrigadeRef& listed) { return listed.Get() == brigade; })) {
                Ref self;
                brigade->GetTrackedSelf(self);
                m_buffedBrigades.push_back(BrigadeRef(self));
            }
        }
    }
}

void KVEntityBuilding::UpdateShrineBuffs() {
    if (!IsKindOf(kTypeShrine)) return;
    KVWorldContext* game = GetWorld();
    const KVBuildingStage* stage = GetCurrentStage();
    if (!game || !HasBuffs(stage)) return;

    // The answers' room is kept from step to step, however many a square holds.
    thread_local std::vector<KVEntityBuilding*> buildings;
    thread_local std::vector<KVCity*>           cities;
    game->Ground().QueryBuildingsInSquare(m_position, kShrineReach, buildings);
    game->Ground().QueryCitiesInSquare(m_position, kShrineReach, cities);
    const int32_t side = GetFactionIndex();

    for (const KVBuildingStageBuff& buff : stage->buffs) {
        AddBuff(buff.buffType, 1.0f, 0.0f);
        for (KVEntityBuilding* fort : buildings) {
            if (!fort->IsKindOf(kTypeFort) || SquaredDistance(m_position, fort->GetPosition()) > buff.range * buff.range)
                continue;
            if (fort->GetFactionIndex() == side && fort->GetConstructionStage() >= 1.0f)
                fort->AddBuff(buff.buffType, 1.0f, 0.0f);
            else
                fort->RemoveBuff(buff.buffType);
        }
        for (KVCity* city : cities) {
            const float reach = city->GetFootprintRadius() + buff.range;
            if (SquaredDistance(m_position, city->GetPosition()) > reach * reach) continue;
            if (city->GetFactionIndex() == side)
                city->AddBuff(buff.buffType, 1.0f, 0.0f);
            else
                city->RemoveBuff(buff.buffType);
        }
    }
}
