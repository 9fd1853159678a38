#include "game/brigades/KVBrigade.h"

#include <cmath>
#include <string>

#include "game/brigades/KVFormations.h"
#include "game/world/KVWorldContext.h"

void KVBrigade::GetTrackedSelf(KVCmdObject::Ref& out) {
    if (m_selfRef.IsValid()) out = KVCmdObject::Ref(m_selfRef);
    else KVCmdObject::GetTrackedSelf(out);
}

bool KVBrigade::IsIdle() const { return GetPendingCommand() == nullptr; }

uint32_t KVBrigade::GetPortraitIndex() const {
    if (m_dummy) return 1;
    return m_brigadeType ? static_cast<uint32_t>(m_brigadeType->GetDefinition().portraitslot) : 0;
}

float KVBrigade::GetCaptureWork() const {
    if (m_captiveState == BrigadeCaptiveState::Surrendered) return 0.1f * static_cast<float>(m_unitCount);
    return 3.0f;
}

float KVBrigade::GetSupplyCapacity() const {
    if (!m_brigadeType) return 0.0f;
    return m_brigadeType->GetConstant(KVBrigadeType::kCargoCapacityPerUnit) * static_cast<float>(m_unitCount);
}

void KVBrigade::Select() {
    KVCmdObject::Select();
    UpdateSchedulerPriority();
}

void KVBrigade::BeginPreview() {
    if (GetFlags() & kFlagInPreviewList) return;
    SetFlags(GetFlags() | kFlagInPreviewList);
    KVCmdObject::BeginPreview();
}

void KVBrigade::EndPreview(bool removeFromList) {
    SetFlags(GetFlags() & ~kFlagInPreviewList);
    for (int32_t dir = 0; dir < KVBrigadeGroupLinks::kDirections; ++dir) m_groupLinks.ClearLink(dir, 1);
    m_groupLinks.SetSlotOffset(kPreviewSlot, RV3Vector(0.0f, 0.0f));
    if (!m_dummy) m_groupLinks.SetFormation(kPreviewSlot, nullptr);
    KVCmdObject::EndPreview(removeFromList);
}

bool KVBrigade::IsWaterUnit() const { return m_brigadeType && m_brigadeType->IsWaterUnit(); }

int32_t KVBrigade::GetMoveStyle() const { return m_brigadeType ? m_brigadeType->GetMoveStyle() : 0; }

RV3Vector3D KVBrigade::GetPosition3D(int32_t, int32_t) { return RV3Vector3D(m_centre.y, m_height, m_centre.x); }

bool KVBrigade::IsMoving() const {
    const float dx = m_pos.x - m_goal.x, dy = m_pos.y - m_goal.y;
    return GetCurrentSpeed() > 0.0f || dx * dx + dy * dy > 0.1f;
}

void KVBrigade::FormatBonusPercent(std::wstring& text, float x) {
    text += std::to_wstring(static_cast<int32_t>(std::floor(100.0f * (1.0f - 1.0f / (1.0f + x)) + 0.5f)));
}
