#include "game/hud/KVPortraitSlot.h"

#include "game/scenes/KVEntityGameScene.h"

KVPortraitSlot::~KVPortraitSlot() = default;

const KVCmdObject::Ref& KVPortraitSlot::GetObject() const {
    static const KVCmdObject::Ref none;
    if (!scene || index >= scene->portraitSlots.size()) return none;
    return scene->portraitSlots[index].object;
}
