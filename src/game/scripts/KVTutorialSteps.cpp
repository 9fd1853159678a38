/*
 * Runs the tutorial's first lessons, from moving the camera to capturing a city. The lessons about
 * brigades look up their objects afresh on each run, test whether the goal is met, and otherwise
 * choose caption and tracking from what is selected at that moment, so the order of the branches
 * is the priority of the hints. Only timers, the focus number and the selection memory last
 * between runs. That memory, wasSelected with errorTimer, gives a player who lost the selection a
 * short reminder before the ordinary hint returns. Frame and game time arrive in milliseconds and
 * are divided by 1000 where a timer counts seconds.
 */
#include "game/scripts/KVTutorialScriptCommands.h"

#include <cmath>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraActions.h"
#include "game/camera/CameraLogic.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scripts/KVScriptContext.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/entities/RV3EntityClassIds.h"

namespace {

// A tracked reference to the object, as the camera follows it.
KVCmdObject::Ref TutorialRefOf(const KVCmdObject& object) {
    KVCmdObject::Ref self;
    object.GetTrackedSelf(self);
    return self;
}

// The kind of the object's pending order; kUnknown for none or one of no kind.
int32_t TutorialPendingKind(const KVCmdObject& object) {
    const KVEntityCommand*     pending = object.GetPendingCommand();
    const KVEntityCommandType* type = pending ? pending->GetCommandType() : nullptr;
    return type ? type->GetCommandType() : KVEntityCommandType::kUnknown;
}

// Reads the order being carried out instead of the one waiting. A missing order and one without a
// type both come back as kUnknown, which matches none of the kinds the lessons compare with.
int32_t TutorialRunningKind(const KVCmdObject& object) {
    const KVEntityCommand*     running = object.GetRunningCommand();
    const KVEntityCommandType* type = running ? running->GetCommandType() : nullptr;
    return type ? type->GetCommandType() : KVEntityCommandType::kUnknown;
}

// Real seconds of this frame: they run on while the game is paused.
float TutorialRealSeconds(const KVScriptContext& context) { return context.GetGameTime().GetRealFrameTime() / 1000.0f; }

}  // namespace

int KVScriptCommandTutorialPan::Execute(float, float, RV3Script* script) {
    // BeginRun clears firstRun, so the flag is copied before the call; read afterwards it would be
    // false and the caption would never be set.
    const bool first = firstRun;
    if (!BeginRun(script, false)) return kFailed;
    CameraLogic* camera = Camera();
    if (!camera) return kFailed;
    if (first) ShowCaption("TutorialCaptionCameraPan", false);
    // The slot may be empty or hold an action of another class; the cast then gives null and the
    // frame adds nothing.
    if (auto* drag = dynamic_cast<CameraLogic::ActionCursorPan*>(camera->GetAction(CameraLogic::kSlotCursorPan))) {
        // Adds the length of the path, not the distance from its start: a delta of 3 and 4 adds 5,
        // and dragging 6 pixels out and 6 back makes 12, which is enough.
        dragged += std::sqrt(drag->lastDelta.x * drag->lastDelta.x + drag->lastDelta.y * drag->lastDelta.y);
        if (dragged > 10.0f) return kDone;
    }
    // Key panning has its own sum in milliseconds. The two are not added together, so 8 pixels of
    // dragging and 400 ms of keys still leave the step blocked.
    if (auto* pan = dynamic_cast<CameraLogic::InertiaPan*>(camera->GetAction(CameraLogic::kSlotPan))) {
        panTime += pan->lastDt;
    }
    return panTime > 500.0f ? kDone : kBlocked;
}

int KVScriptCommandTutorialZoomRotate::Execute(float, float, RV3Script* script) {
    const bool first = firstRun;
    if (!BeginRun(script, false)) return kFailed;
    CameraLogic* camera = Camera();
    if (!camera) return kFailed;
    const float angle = camera->GetAngle();
    const float zoom = camera->GetNormalizedZoom();
    if (first) {
        // The first run only sets the starting point. Measured from the initial 0 instead, a
        // camera standing at zoom 0.8 would count as having zoomed by 0.8 at once.
        lastAngle = angle;
        lastZoom = zoom;
        ShowCaption("TutorialCaptionCameraZoomRotate", false);
    }
    // An angle that has wrapped past a full turn counts by its short way round.
    constexpr float kFullTurn = 6.2831855f;
    const float     direct = std::fabs(angle - lastAngle);
    const float     wrapped = std::fabs((angle - kFullTurn) - lastAngle);
    turned += std::fmin(direct, wrapped);
    lastAngle = angle;
    // Steps in both directions add up, so zooming in by 0.15 and out by 0.15 gives 0.3 and passes
    // the 0.25 asked for. The turn must reach its own limit, about 22.5 degrees, as well; neither
    // makes up for the other.
    zoomed += std::fabs(lastZoom - zoom);
    lastZoom = zoom;
    return zoomed > 0.25f && turned > 0.39269909f ? kDone : kBlocked;
}

int KVScriptCommandTutorialUnpause::Execute(float, float, RV3Script* script) {
    const bool first = firstRun;
    KVScriptContext* context = BeginRun(script, false);
    if (!context) return kFailed;
    if (first) ShowCaption("TutorialCaptionUnpause", false);
    const KVGameTime& time = context->GetGameTime();
    // A game that is not paused when the step first runs makes it done in that same run.
    return time.IsPaused() || time.IsPauseLocked() ? kBlocked : kDone;
}

int KVScriptCommandTutorialExit::Execute(float, float dt, RV3Script* script) {
    const bool first = firstRun;
    KVScriptContext* context = BeginRun(script, false);
    if (!context) return kFailed;
    if (first) {
        KVEntityGameScene& shown = Scene();
        if (RV3EntityGUIWindow* items = shown.FindChild("Items", kRV3ClassUNKN, false)) items->SetVisible(true);
        // The view flies to Aldessa, at the lesson's closeness above its ground: the camera looks
        // at height 0, and the city stands on the ridge, which would put it above the view's top.
        KVObjectIndex<KVCity>::Ref aldessa = context->GetCities().FindByName("Aldessa");
        // The flight is optional: without a camera or the city it is left out and the lesson goes
        // on with its captions.
        if (CameraLogic* camera = Camera(); camera && aldessa.IsValid()) {
            const RV3Vector&        at = aldessa->GetPosition();
            const CameraLogic::View view =
                camera->ViewShowingGround(at, context->Ground().GetTerrainHeight(at.x, at.y),
                                          std::pow(camera->GetZoomBase(), 1.51f), -1.5783499f);
            // The normalized zoom is an exponent of the zoom base, while MoveTo is given the power
            // itself: with a base of 2, a normalized zoom of 1.5 becomes about 2.83.
            camera->MoveTo(&shown, view.mapPosition, true, std::pow(camera->GetZoomBase(), view.normalizedZoom),
                           view.angle, 1.0f);
        }
    }
    KVBrigade* general = context->Objects().FindBrigadeByTag("Corvane");
    if (!general) return kFailed;
    const KVCmdObject* city = general->GetContainer().IsValid() ? general->GetContainer().Get() : nullptr;
    // Being in no container, or in one that is not a city, both count as having left, so a general
    // held by a brigade ends the step too.
    if (!city || !city->IsKindOf(KVWorldObject::kTypeCity)) return kDone;
    if (general->IsSelected()) {
        ShowCaption("TutorialCaptionExit", false);
        errorTimer = 0.0f;
        wasSelected = true;
    } else if (city->IsSelected()) {
        ShowCaption("TutorialCaptionSelectCorvaneAldessa", false);
    } else if (wasSelected && errorTimer < kSelectErrorSeconds) {
        // Counts only while the reminder is shown. With 50 ms of game time a run it stays for
        // about 60 runs, then the branch below takes over until the general is selected again,
        // which sets the timer back to 0. Selecting the city hides the reminder without using up
        // its time.
        errorTimer += dt / 1000.0f;
        ShowCaption("TutorialCaptionSelectError", false);
    } else {
        ShowCaption("TutorialCaptionSelectAldessa", false);
    }
    return kBlocked;
}

int KVScriptCommandTutorialMerge::Execute(float time, float dt, RV3Script* script) {
    KVScriptContext* context = BeginRun(script, true);
    if (!context) return kFailed;
    KVBrigade*          general = context->Objects().FindBrigadeByTag("Corvane");
    KVBrigade*          companions = context->Objects().FindBrigadeByTag("Companions");
    KVObjectIndex<KVCity>::Ref aldessa = context->GetCities().FindByName("Aldessa");
    if (!general || !companions || !aldessa.IsValid()) return kFailed;
    elapsed += time;
    const KVCmdObject::Ref& container = general->GetContainer();
    const KVCmdObject*      holder = container.IsValid() ? container.Get() : nullptr;
    // A completed merge is recognised by the container: the Companions are then the object that
    // holds the general.
    const bool              joined = holder == companions;
    if (joined || TutorialPendingKind(*general) == KVEntityCommandType::kMerge) {
        // The timer below already runs while the merge order is pending, but only a completed
        // merge ends the step. If the order was pending for 6 seconds, the first run after joining
        // is done; if for 2, the caption stays about 3 seconds more.
        if (joined && mergeTime > 5.0f) return kDone;
        ShowCaption("TutorialCaptionMergeHelp", Prefixed());
        mergeTime += TutorialRealSeconds(*context);
        return kBlocked;
    }
    // A general selected together with others fails this test and goes on to the later branches,
    // where the group caption can be chosen if he is grouped.
    if (general->IsSelected() && context->Selection().CountSelected(0) == 1) {
        ShowCaption("TutorialCaptionMergeCompanions", Prefixed());
        errorTimer = 0.0f;
        wasSelected = true;
        // The focus numbers have meaning only within one step. Each set of targets needs its own,
        // or Track would take the new set for the one already running.
        Track({TutorialRefOf(*general), TutorialRefOf(*companions)}, true, 3);
    } else if (holder == aldessa.Get()) {
        ShowCaption(aldessa->IsSelected() ? "TutorialCaptionSelectCorvaneAldessa" : "TutorialCaptionSelectAldessa",
                    Prefixed());
        Track({TutorialRefOf(*aldessa)}, false, 1);
    } else {
        if (wasSelected && errorTimer < kSelectErrorSeconds) {
            errorTimer += dt / 1000.0f;
            ShowCaption("TutorialCaptionSelectError", false);
        } else if (general->IsSelected() && general->IsGrouped(0)) {
            ShowCaption("TutorialCaptionSelectCorvaneGroup", Prefixed());
        } else {
            ShowCaption("TutorialCaptionSelectCorvane", Prefixed());
        }
        Track({TutorialRefOf(*general)}, false, 2);
    }
    return kBlocked;
}

int KVScriptCommandTutorialResupply::Execute(float time, float dt, RV3Script* script) {
    const bool first = firstRun;
    KVScriptContext* context = BeginRun(script, true);
    if (!context) return kFailed;
    if (first) {
        // Queued before anything is tracked, so focus stays 0; the first Track deletes this with
        // the other actions and queues its own.
        if (CameraLogic* camera = Camera()) camera->QueueDisable();
    }
    KVBrigade*                 companions = context->Objects().FindBrigadeByTag("Companions");
    KVObjectIndex<KVCity>::Ref aldessa = context->GetCities().FindByName("Aldessa");
    KVCmdObject::Ref       source = context->Objects().FindCmdObject(kSupplySourceId);
    if (!companions || !aldessa.IsValid() || !source.IsValid()) return kFailed;
    elapsed += time;
    // Tested ahead of the hints, so enough supplies end the lesson whatever is selected. With a
    // capacity of 200, a cargo of 170 is 0.85 and goes on, while 190 is 0.95 and is done.
    if (companions->GetCargo(0) / companions->GetSupplyCapacity() > 0.9f) return kDone;
    const KVCmdObject::Ref& container = companions->GetContainer();
    const KVCmdObject*      holder = container.IsValid() ? container.Get() : nullptr;
    // The buff type is looked up first, so HasBuff is asked only when the type exists. While
    // supplies are being gathered there is nothing to point at, and the camera is given back.
    if (KVEntityBuffType::Find(KVEntityBuff::kGatherSupply) && companions->HasBuff(KVEntityBuff::kGatherSupply)) {
        Release();
        ShowCaption("TutorialCaptionResupplyWait", Prefixed());
    } else if (companions->IsSelected()) {
        ShowCaption("TutorialCaptionResupplyFarm", Prefixed());
        errorTimer = 0.0f;
        wasSelected = true;
        Track({TutorialRefOf(*companions), source}, true, 2);
    } else if (holder == aldessa.Get()) {
        ShowCaption(aldessa->IsSelected() ? "TutorialCaptionSelectCompanionsContainer" : "TutorialCaptionSelectAldessa",
                    Prefixed());
        Track({TutorialRefOf(*aldessa)}, false, 1);
    } else {
        if (wasSelected && errorTimer < kSelectErrorSeconds) {
            errorTimer += dt / 1000.0f;
            ShowCaption("TutorialCaptionSelectError", Prefixed());
        } else {
            ShowCaption("TutorialCaptionSelectCompanions", Prefixed());
        }
        Track({TutorialRefOf(*companions)}, false, 3);
    }
    return kBlocked;
}

int KVScriptCommandTutorialElmara::Execute(float time, float dt, RV3Script* script) {
    KVScriptContext* context = BeginRun(script, true);
    if (!context) return kFailed;
    KVBrigade*                 companions = context->Objects().FindBrigadeByTag("Companions");
    KVObjectIndex<KVCity>::Ref elmara = context->GetCities().FindByName("Elmara");
    if (!companions || !elmara.IsValid()) return kFailed;
    elapsed += time;
    // One of the three timers under 0.05 is enough. The loop stands before the capture and defeat
    // tests, so an attack ends the lesson even while one of their captions is waiting out its
    // time.
    for (int32_t kind = 0; kind < 3; ++kind) {
        if (companions->GetCombatTimer(kind) < 0.05f) return kDone;
    }
    const bool taken = elmara->GetFactionIndex() == context->Factions().GetPlayerFactionIndex();
    // Before the city changes hands, a capture order running on the city itself counts, provided
    // it progressed recently by the game day. A capture that stalls falls through to the hints
    // below.
    if (taken || (TutorialRunningKind(*elmara) == KVEntityCommandType::kCapture &&
                  elmara->GetRunningCommand()->IsRecentlyProgressed(context->Clock().GetGameDay()))) {
        // The timer also runs during the capture. If that took 12 seconds, the step is done on the
        // first run after the city is taken; if 4, the caption remains about 6 more.
        if (taken && captureTime > 10.0f) return kDone;
        Release();
        ShowCaption("TutorialCaptionCapturing", Prefixed());
        captureTime += TutorialRealSeconds(*context);
        return kBlocked;
    }
    // Reached only when the city is neither taken nor being captured, so the capture caption wins
    // over the defeat one.
    if (companions->GetUnitCount() == 0) {
        if (defeatTime > 5.0f) return kDone;
        ShowCaption("TutorialCaptionDefeated", false);
        defeatTime += TutorialRealSeconds(*context);
        return kBlocked;
    }
    const KVCmdObject::Ref& container = companions->GetContainer();
    if (companions->IsSelected()) {
        ShowCaption("TutorialCaptionCaptureElmara", Prefixed());
        errorTimer = 0.0f;
        wasSelected = true;
        Track({TutorialRefOf(*companions), TutorialRefOf(*elmara)}, true, 1);
    } else if (container.IsValid()) {
        // The container may be any object here, not just a known city, so the captions are the
        // general ones and its own reference is tracked as it is.
        ShowCaption(container->IsSelected() ? "TutorialCaptionSelectCompanionsContainer" : "TutorialCaptionSelectContainer",
                    Prefixed());
        Track({container}, false, 3);
    } else {
        if (wasSelected && errorTimer < kSelectErrorSeconds) {
            errorTimer += dt / 1000.0f;
            ShowCaption("TutorialCaptionSelectError", Prefixed());
        } else {
            ShowCaption("TutorialCaptionSelectCompanions", Prefixed());
        }
        Track({TutorialRefOf(*companions)}, false, 2);
    }
    return kBlocked;
}
