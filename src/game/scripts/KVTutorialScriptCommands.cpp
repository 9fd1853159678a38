#include "game/scripts/KVTutorialScriptCommands.h"

#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVCaptionManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scripts/KVScriptHost.h"
#include "game/session/KVGame.h"

KVScriptCommandTutorialStep::~KVScriptCommandTutorialStep() {
    std::shared_ptr<KVEntityGameScene> shown = scene.lock();
    if (!shown) return;
    shown->GetCaptionManager().ClearCaption();
    if (!m_releasesCamera) return;
    if (CameraLogic* camera = shown->GetCameraLogic()) camera->DeleteAllActions();
}

int KVScriptCommandBlockOnBrigadeAction::Execute(float, float, RV3Script* script) {
    KVGame* game = KVScriptHost::GameOf(script);
    if (!game) return kFailed;
    KVBrigade* watched = game->FindBrigadeByTag(brigade);
    if (!watched) return kFailed;
    const KVBrigade*           head = watched->GetGroupLeader(0);
    const KVEntityCommand*     pending = (head ? head : watched)->GetPendingCommand();
    const KVEntityCommandType* definition = pending ? pending->GetCommandType() : nullptr;
    // A pending order without a definition is of no kind a line can name.
    const int32_t kind = !pending ? KVEntityCommandType::kUnknown : definition ? definition->GetCommandType() : -1;
    return kind == commandType ? kDone : kBlocked;
}
