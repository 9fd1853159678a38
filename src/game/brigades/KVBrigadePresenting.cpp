// How a brigade is put on screen and shown on the panel: the presentation draws it, places boxes
// over it, fills its panels and writes its texts, gauges and command buttons (KVObjectPresenter), so its operations
// ask the session's presenter and, without one, draw and fill nothing and answer as every
// commandable object does. What it keeps of
// drawing is its units' drawn marks.
#include <cmath>
#include <numbers>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVObjectPresenter.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"

namespace {

KVObjectPresenter* PresenterOf(const KVBrigade& brigade) {
    const KVWorldContext* world = brigade.GetWorld();
    return world ? world->Drawing().GetObjectPresenter() : nullptr;
}

// A miniature on the strategy map turns half a circle a second: seen from above, a brigade that
// snapped about would jump.
constexpr float kMiniatureTurnPerSecond = std::numbers::pi_v<float>;

}  // namespace

void KVBrigade::UpdateVisuals() {
    const bool miniature = (GetDrawState() == 1 || GetDrawState() == 2) && GetDetailLevel() == 2;
    if (!miniature) {
        m_displayFacing = m_dir;
    } else {
        const KVWorldContext* world = GetWorld();
        const float seconds = world ? world->Clock().GetFrameTime().realMs / 1000.0f : 0.0f;
        // The shorter way round, a man's turn; once within this frame's reach it is the brigade's own.
        if (std::fabs(SignedAngle(m_displayFacing, m_dir)) <= kMiniatureTurnPerSecond * seconds)
            m_displayFacing = m_dir;
        else
            m_displayFacing = RotateTowards(m_displayFacing, m_dir, kMiniatureTurnPerSecond, seconds);
    }
    KVCmdObject::UpdateVisuals();
}

void KVBrigade::GetRenderObjects(KVRenderList& list) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) presenter->AddRenderObjects(*this, list);
}

void KVBrigade::GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow* window, bool atBase, bool clamp,
                                const RV3Vector& size, RV3Vector* objectPoint) {
    if (KVObjectPresenter* presenter = PresenterOf(*this))
        presenter->GetScreenAnchor(*this, out, window, atBase, clamp, size, objectPoint);
}

void KVBrigade::ReleaseRenderCache() {
    KVCmdObject::ReleaseRenderCache();
    if (GetDetailLevel() == 1 || !(GetFlags() & kFlagUnitsCached)) return;
    for (const UnitEntry& entry : m_units)
        if (KVEntityUnit* unit = entry.unit.Get()) unit->ClearDrawState();
}

RV3MacroString* KVBrigade::GetStatText(int32_t kind, int32_t row) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) return presenter->GetStatText(*this, kind, row);
    return KVCmdObject::GetStatText(kind, row);
}

RV3MacroString* KVBrigade::GetTooltip(const KVSelectionPanel& panel, int32_t mode) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) return presenter->GetTooltip(*this, panel, mode);
    return KVCmdObject::GetTooltip(panel, mode);
}

RV3MacroString* KVBrigade::GetDetailsText(int32_t kind) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) return presenter->GetDetailsText(*this, kind);
    return KVCmdObject::GetDetailsText(kind);
}

void KVBrigade::GetProgressInfo(KVProgressInfo& progress) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) presenter->GetProgressInfo(*this, progress);
    else KVCmdObject::GetProgressInfo(progress);
}

void KVBrigade::FillSidePanel(KVSelectionPanel& panel) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) presenter->FillSidePanel(*this, panel);
}

void KVBrigade::FillPortraitSlot(KVSelectionPanel& panel) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) presenter->FillPortraitSlot(*this, panel);
}

void KVBrigade::FillSkillStars(int32_t entry, RV3EntityGUISpriteGroup& group, float x, float y) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) presenter->FillSkillStars(*this, entry, group, x, y);
}

float KVBrigade::GetStatGauge(int32_t kind, int32_t& barCell) const {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) return presenter->GetStatGauge(*this, kind, barCell);
    return KVCmdObject::GetStatGauge(kind, barCell);
}

int32_t KVBrigade::GetPortraitBars(std::array<int32_t, 3>& cells, std::array<float, 3>& values, int32_t mode) const {
    KVObjectPresenter* presenter = PresenterOf(*this);
    return presenter ? presenter->GetPortraitBars(*this, cells, values, mode) : 0;
}

uint32_t KVBrigade::GetStatRows(std::array<RolloverBar, kRolloverBarCount>& entries) const {
    KVObjectPresenter* presenter = PresenterOf(*this);
    return presenter ? presenter->GetStatRows(*this, entries) : 0;
}

void KVBrigade::GetCommands(KVCommandPanelButtons& buttons, int32_t page) const {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) presenter->GetCommands(*this, buttons, page);
}
