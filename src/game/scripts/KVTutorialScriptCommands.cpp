/*
 * Keeps the scene, caption and camera work that the tutorial steps share, and the wait for a
 * brigade's pending order. A step's run starts with BeginRun, which takes the scene the first time
 * and gives null on later runs once that scene is gone; Scene, Camera, ShowCaption, Track and
 * Release rely on it having given a context. Track and Release share focus, so a step may call
 * them on every update and the camera is touched only when the wanted focus changes.
 */
#include "game/scripts/KVTutorialScriptCommands.h"

#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/hud/KVCaptionManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Language.h"

KVScriptCommandTutorialStep::~KVScriptCommandTutorialStep() {
    // Holding the locked pointer keeps the scene alive until both clean-ups below are through.
    std::shared_ptr<KVEntityGameScene> shown = scene.lock();
    if (!shown) return;
    shown->GetCaptionManager().ClearCaption();
    if (!m_releasesCamera) return;
    if (CameraLogic* camera = shown->GetCameraLogic()) camera->DeleteAllActions();
}

KVScriptContext* KVScriptCommandTutorialStep::BeginRun(RV3Script* script, bool closesDialogs) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return nullptr;
    if (firstRun) {
        auto* shown = dynamic_cast<KVEntityGameScene*>(context->GetGameScene());
        if (!shown) return nullptr;
        // Cleared only after a game scene was found, so a run that fails earlier leaves the set-up
        // to the next one.
        firstRun = false;
        scene = shown->GetLifeRef();
        if (closesDialogs) {
            if (KVDialogManager* dialogs = shown->GetDialogManager()) {
                for (KVDialogManager::DialogDef& def : dialogs->defs) def.Close();
            }
        }
        return context;
    }
    // A step the console kept from a game that has ended teaches nothing in the next one.
    return scene.expired() ? nullptr : context;
}

// The pointer made here ends with the return, so the reference lives only as long as the scene's
// other owners; on an expired scene this would dereference null.
KVEntityGameScene& KVScriptCommandTutorialStep::Scene() const { return *scene.lock(); }

CameraLogic* KVScriptCommandTutorialStep::Camera() const { return Scene().GetCameraLogic(); }

void KVScriptCommandTutorialStep::ShowCaption(const char* entryName, bool prefixed) const {
    const uint32_t index = GetLanguage(kLanguageKV).GetIndex(entryName);
    Scene().GetCaptionManager().SetCaption(static_cast<int32_t>(index), prefixed);
}

void KVScriptCommandTutorialStep::Track(const std::vector<KVCmdObject::Ref>& targets, bool followHeading, int32_t k) {
    // Without this test each update would delete and restart the tracking. A k of 0 equals the
    // untracked state and would do nothing.
    if (focus == k) return;
    focus = k;
    CameraLogic* camera = Camera();
    if (!camera) return;
    camera->DeleteAllActions();
    camera->TrackObjects(targets, true, true, followHeading);
    camera->QueueDisable();
}

void KVScriptCommandTutorialStep::Release() {
    // With nothing tracked, camera actions that Track did not start are left running.
    if (focus == 0) return;
    focus = 0;
    if (CameraLogic* camera = Camera()) camera->DeleteAllActions();
}

int KVScriptCommandBlockOnBrigadeAction::Execute(float, float, RV3Script* script) {
    KVScriptContext* context = KVScriptHost::ContextOf(script);
    if (!context) return kFailed;
    KVBrigade* watched = context->Objects().FindBrigadeByTag(brigade);
    if (!watched) return kFailed;
    // Without a group leader the brigade's own pending order is the one compared.
    const KVBrigade*           head = watched->GetGroupLeader(0);
    const KVEntityCommand*     pending = (head ? head : watched)->GetPendingCommand();
    const KVEntityCommandType* definition = pending ? pending->GetCommandType() : nullptr;
    // A pending order without a definition is of no kind a line can name.
    const int32_t kind = !pending ? KVEntityCommandType::kUnknown : definition ? definition->GetCommandType() : -1;
    return kind == commandType ? kDone : kBlocked;
}
