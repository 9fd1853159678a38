// Buffs on a commandable object.
#include <array>

#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

// The one is widened to 64 bits before the shift so that types 32 to 63 get a bit of their own;
// type 3 gives 8. The type must lie in 0 to 63, since a larger shift is undefined.
uint64_t BuffBit(int32_t buffType) { return uint64_t{1} << static_cast<uint32_t>(buffType); }

// Shared by new and repeated buffs. A negative flash period selects the type's own rate, while
// zero is passed on as given.
void SetBuffValues(KVEntityBuff& buff, const KVEntityBuffType& type, float value, float flashPeriod) {
    buff.SetValue(value);
    buff.SetFlashPeriod(flashPeriod < 0.0f ? type.GetFlashRate() : flashPeriod);
}

}  // namespace

bool KVCmdObject::HasBuff(int32_t buffType) const {
    const KVEntityBuffType* type = KVEntityBuffType::Find(buffType);
    return type && (m_buffMask & BuffBit(type->GetBuffType())) != 0;
}

void KVCmdObject::AddBuff(int32_t buffType, float value, float flashPeriod) {
    KVEntityBuffType* type = KVEntityBuffType::Find(buffType);
    if (!type)
        RV3_THROW(RV3Exception, FormatString("Error adding buff. Buff type %d is not defined.", buffType),
                  "KVCmdObject");
    // A set bit means the buff is active and not being removed, so a repeated add only updates its
    // values: no second entity is made and the selection is not refreshed.
    if (m_buffMask & BuffBit(buffType)) {
        if (auto found = m_buffs.find(buffType); found != m_buffs.end())
            SetBuffValues(*found->second, *type, value, flashPeriod);
        return;
    }
    std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(type);
    // The cast comes before ownership moves, so an entity of the wrong class is still held by its
    // pointer and is destroyed when the throw unwinds.
    auto* buff = dynamic_cast<KVEntityBuff*>(entity.get());
    if (!buff)
        RV3_THROW(RV3Exception,
                  FormatString("Unrecognized buff entity: (%s, %s)", type->GetClassName().c_str(),
                               type->GetTypeName().c_str()),
                  "KVCmdObject");
    entity.release();
    std::unique_ptr<KVEntityBuff> owned(buff);
    Ref self;
    GetTrackedSelf(self);
    owned->SetOwner(self);
    SetBuffValues(*owned, *type, value, flashPeriod);
    m_buffMask |= BuffBit(buffType);
    // A buff still fading out under this type is replaced, and deleted with
    // its entry rather than left unreachable.
    m_buffs[buffType] = std::move(owned);
    const KVCmdObject* container = m_container.Get();
    // A selected container counts too, because this object may be shown as part of it.
    if (m_selected || (container && container->m_selected))
        RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
}

// Removal has two stages. The bit goes at once, so HasBuff turns false, but the entry stays in the
// map until UpdateBuffs finds it Finished. An AddBuff in between therefore builds a new entity.
void KVCmdObject::RemoveBuff(int32_t buffType) {
    if (!KVEntityBuffType::Find(buffType) || !(m_buffMask & BuffBit(buffType))) return;
    if (auto found = m_buffs.find(buffType); found != m_buffs.end()) {
        found->second->SetState(KVEntityBuff::State::Remove);
        const KVCmdObject* container = m_container.Get();
        if (m_selected || (container && container->m_selected))
            RefreshSelection(*this, KVSelectionRefresh::kRefreshPortraits |
                                                      KVSelectionRefresh::kRefreshStatusIcons);
    }
    m_buffMask &= ~BuffBit(buffType);
}

void KVCmdObject::UpdateBuffs(float milliseconds) {
    for (auto it = m_buffs.begin(); it != m_buffs.end();) {
        // Thinking comes before the state test, so a buff that finishes in this call is also
        // erased in it. The erase returns the next valid iterator.
        it->second->Think(milliseconds);
        if (it->second->GetState() == KVEntityBuff::State::Finished)
            it = m_buffs.erase(it);
        else
            ++it;
    }
}

void KVCmdObject::UpdateBuffIcons(const RV3Vector3D& above) const {
    // Only over an object the view drew in this frame or the last, and that the player has found.
    if (!m_discovered || (GetDrawState() != 1 && GetDrawState() != 2)) return;
    KVWorldContext* world = GetWorld();
    KVWorldEvents*  events = world ? world->Messages().GetWorldEvents() : nullptr;
    if (!events || !events->HasGameScene()) return;
    // A buff fading out keeps its place until it is gone, so the others do not jump aside.
    std::size_t shown = 0;
    for (const auto& [type, buff] : m_buffs)
        if (buff->GetStrength() > 0.0f) ++shown;
    // Slots are centred on zero: three icons get -1, 0 and 1, two get -0.5 and 0.5. The test for
    // zero keeps the unsigned subtraction from wrapping.
    float slot = -0.5f * static_cast<float>(shown > 0 ? shown - 1 : 0);
    for (const auto& [type, buff] : m_buffs) {
        // This must match the test used for counting, or the row would sit off centre.
        if (!(buff->GetStrength() > 0.0f)) continue;
        events->AddBuffIcon(*buff, above, slot, 1.0f);
        slot += 1.0f;
    }
}

void KVCmdObject::ReleaseBuffs() { m_buffs.clear(); }
