// The commandable object's window-filling operations: the presentation fills the windows
// (KVObjectPresenter), so each asks the session's presenter and does nothing without one.
#include "game/world/KVCmdObject.h"
#include "game/world/KVObjectPresenter.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"

namespace {

KVObjectPresenter* PresenterOf(const KVCmdObject& object) {
    const KVWorldContext* world = object.GetWorld();
    return world ? world->Drawing().GetObjectPresenter() : nullptr;
}

}  // namespace

void KVCmdObject::FillRolloverWindow(RV3EntityGUIWindow* sceneWindow) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) presenter->FillRolloverWindow(*this, sceneWindow);
}

void KVCmdObject::FillPortraitSlot(KVSelectionPanel& panel) {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) presenter->FillPortraitSlot(*this, panel);
}

void KVCmdObject::FillBuffSprites(RV3EntityGUISpriteGroup& group, float x, float y) const {
    if (KVObjectPresenter* presenter = PresenterOf(*this)) presenter->FillBuffSprites(*this, group, x, y);
}
