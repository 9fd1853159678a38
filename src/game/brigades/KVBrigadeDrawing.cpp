// How a brigade is put on screen: the presentation draws it and places boxes over it
// (KVObjectPresenter), so its operations ask the session's presenter and do nothing without
// one. What it keeps of drawing is its units' drawn marks.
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
        const float most = kMiniatureTurnPerSecond * (world ? world->Clock().GetFrameTime().realMs / 1000.0f : 0.0f);
        constexpr float kPi = std::numbers::pi_v<float>;
        const float shown = std::atan2(m_displayFacing.y, m_displayFacing.x);
        float turn = std::atan2(m_dir.y, m_dir.x) - shown;
        if (turn > kPi) turn -= 2.0f * kPi;  // the shorter way round
        if (turn < -kPi) turn += 2.0f * kPi;
        if (std::fabs(turn) <= most) {
            m_displayFacing = m_dir;
        } else {
            const float angle = shown + std::copysign(most, turn);
            m_displayFacing = RV3Vector(std::cos(angle), std::sin(angle));
        }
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
