// How a brigade is put on screen: the presentation draws it and places boxes over it
// (KVObjectPresenter), so its operations ask the session's presenter and do nothing without
// one. What it keeps of drawing is its units' drawn marks.
#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVObjectPresenter.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"

namespace {

KVObjectPresenter* PresenterOf(const KVBrigade& brigade) {
    const KVWorldContext* world = brigade.GetWorld();
    return world ? world->Drawing().GetObjectPresenter() : nullptr;
}

}  // namespace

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
