// The tutorial's steps past the first lessons: the two trade routes, building
// on a named site, and the attack an alert leads to.

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/camera/CameraActions.h"
#include "game/camera/CameraLogic.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/hud/KVAlertManager.h"
#include "game/routes/KVTradeRoute.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/scripts/KVTutorialScriptCommands.h"
#include "game/session/KVGameTime.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// Kinds the steps tell apart.
constexpr int kKindBrigade = KVWorldObject::kTypeBrigade;
constexpr int kKindCity = KVWorldObject::kTypeCity;
constexpr int kKindMine = KVWorldObject::kTypeMine;
constexpr int kKindFort = KVWorldObject::kTypeFort;
constexpr int kKindOutpost = KVWorldObject::kTypeOutpost;

// No pending order reads as kUnknown, so a caller can compare the result with a kind without a
// null test of its own.
int32_t PendingKind(const KVCmdObject& object) {
    const KVEntityCommand* pending = object.GetPendingCommand();
    return pending ? pending->GetCommandKind() : KVEntityCommandType::kUnknown;
}

int32_t RunningKind(const KVCmdObject& object) {
    const KVEntityCommand* running = object.GetRunningCommand();
    return running ? running->GetCommandKind() : KVEntityCommandType::kUnknown;
}

// Workers, slaves and plain soldiers can build; generals, ships and the like cannot.
bool IsBuilder(const KVCmdObject& object, int32_t playerFaction) {
    if (!object.IsKindOf(kKindBrigade)) return false;
    const auto*          brigade = dynamic_cast<const KVBrigade*>(&object);
    const KVBrigadeType* type = brigade ? brigade->GetBrigadeType() : nullptr;
    // The order of the tests matters: brigade and type are used only after both were found not
    // null. Either one missing makes the object no builder.
    return brigade && type && !brigade->IsRoutingOrSurrendered() && brigade->GetUnitCount() > 0 && type->CanBuild() &&
           brigade->GetFactionIndex() == playerFaction;
}

// A city with walls begun, a mine past its first stage, any other building begun.
bool IsBuilt(KVCmdObject& target) {
    // Walls are a value of the city, while other sites are judged by their construction stage. The
    // margins keep a tiny remainder from counting: a mine at stage 1 is not yet built, a fort at
    // 0.05 is.
    if (target.IsKindOf(kKindCity)) {
        const auto* city = dynamic_cast<const KVCity*>(&target);
        return city && city->GetWalls() > 0.01f;
    }
    const auto* building = dynamic_cast<const KVEntityBuilding*>(&target);
    if (!building) return false;
    const float stage = building->GetConstructionStage();
    return target.IsKindOf(kKindMine) ? stage > 1.01f : stage > 0.01f;
}

// The seconds of real time the frame took: a pause does not stop them, nor does the game speed
// change them.
float RealSeconds(const KVScriptContext& context) { return context.Clock().GetFrameTime().realMs / 1000.0f; }

// Null is accepted and gives back the reference as it was made, without a target.
KVCmdObject::Ref RefOf(KVCmdObject* object) {
    KVCmdObject::Ref ref;
    if (object) object->GetTrackedSelf(ref);
    return ref;
}

}  // namespace

int KVScriptCommandTutorialTradeRouteFarm::Execute(float time, float, RV3Script* script) {
    KVScriptContext* context = BeginRun(script, true);
    if (!context) return kFailed;
    // The plain pointers serve this run only. Both places are looked up again on the next one, so
    // a farm or city that is gone by then ends the step as failed.
    KVEntityBuilding* farm = context->GetBuildings().FindByName("Elmara Farm").Get();
    KVCity*           elmara = context->GetCities().FindByName("Elmara").Get();
    // A map without the lesson's places cannot give it.
    if (!farm || !elmara) return kFailed;
    elapsed += time;
    // Either end out of the player's hands: the lesson cannot be done.
    if (!elmara->IsPlayerControlled() || !farm->IsPlayerControlled()) return kDone;
    const KVTradeRoute* route = farm->GetTradeRoute().Get();
    // The route counts in either direction, since the player may have drawn it from the farm or
    // from the city.
    if (route && (route->GetStartObject().Get() == elmara || route->GetEndObject().Get() == elmara)) {
        if (routeTime > 10.0f) return kDone;
        Release();
        ShowCaption("TutorialCaptionFarmTradeRoutes", false);
        // The time is never set back: if the route stood for 6 seconds and was removed, a new one
        // needs only a little over 4 more. Testing before adding keeps the caption up until the
        // limit has really been passed.
        routeTime += RealSeconds(*context);
        return kBlocked;
    }
    if (route) {
        // A route that leads elsewhere is taken away before the right one is made.
        Track({RefOf(farm)}, false, 1);
        // The select-farm hint uses the same focus 1, so moving between the two hints does not
        // restart the camera's tracking of the farm.
        ShowCaption(route->IsSelected() ? "TutorialCaptionDetachRoute" : "TutorialCaptionSelectRoute", false);
    } else if (!farm->IsSelected()) {
        ShowCaption("TutorialCaptionSelectFarm", Prefixed());
        Track({RefOf(farm)}, false, 1);
    } else {
        ShowCaption("TutorialCaptionConnectFarmElmara", Prefixed());
        Track({RefOf(farm), RefOf(elmara)}, true, 2);
    }
    return kBlocked;
}

int KVScriptCommandTutorialTradeRouteAldessa::Execute(float time, float, RV3Script* script) {
    KVScriptContext* context = BeginRun(script, true);
    if (!context) return kFailed;
    KVCity* elmara = context->GetCities().FindByName("Elmara").Get();
    KVCity* aldessa = context->GetCities().FindByName("Aldessa").Get();
    if (!elmara || !aldessa) return kFailed;
    elapsed += time;
    if (!elmara->IsPlayerControlled() || !aldessa->IsPlayerControlled()) return kDone;
    // Asked from Elmara's side by the other city's ID, so no route object has to be fetched or its
    // ends compared as in the farm's lesson.
    if (elmara->HasRoute(static_cast<int32_t>(aldessa->GetID()))) {
        if (routeTime > 10.0f) return kDone;
        Release();
        ShowCaption("TutorialCaptionCityTradeRoutes", Prefixed());
        routeTime += RealSeconds(*context);
        return kBlocked;
    }
    // Only Aldessa's selection leads on to the connecting hint; with just Elmara selected the
    // player is still told to select Aldessa.
    if (aldessa->IsSelected()) {
        ShowCaption("TutorialCaptionConnectElmaraAldessa", Prefixed());
        Track({RefOf(aldessa), RefOf(elmara)}, true, 2);
    } else {
        ShowCaption("TutorialCaptionSelectAldessa", Prefixed());
        Track({RefOf(aldessa)}, false, 1);
    }
    return kBlocked;
}

int KVScriptCommandTutorialConstruct::Execute(float time, float, RV3Script* script) {
    const bool first = firstRun;
    KVScriptContext* context = BeginRun(script, true);
    if (!context) return kFailed;
    // The name is resolved once. Later runs follow the link, so when the object goes the step
    // raises the error below and does not pick up another one of the same tag.
    if (first) targetLink = context->Objects().FindCmdObjectByName(target);
    KVCmdObject* site = targetLink.Get();
    if (!site)
        RV3_THROW(RV3ScriptException, FormatString("Error in construct tutorial. Target '%s' not found.", target.c_str()),
                  "KVScripts");
    const KVBrigade* siege = site->FindSiegeBrigade(0);
    elapsed += time;
    const bool    city = site->IsKindOf(kKindCity);
    const int32_t player = context->Factions().GetPlayerFactionIndex();

    // Comes before the refusals, so a finished site ends the lesson even if it is undiscovered or
    // belongs to someone else. A site that was built from the start still shows its caption for
    // ten seconds.
    if (IsBuilt(*site)) {
        Release();
        if (doneTime > 10.0f) return kDone;
        // A building of none of these kinds gets no new caption, but its time runs and the step
        // ends all the same.
        if (city)
            ShowCaption("TutorialConstructDoneWalls", false);
        else if (site->IsKindOf(kKindFort))
            ShowCaption("TutorialConstructDoneFort", false);
        else if (site->IsKindOf(kKindMine))
            ShowCaption("TutorialConstructDoneMine", false);
        else if (site->IsKindOf(kKindOutpost))
            ShowCaption("TutorialConstructDoneOutpost", false);
        doneTime += RealSeconds(*context);
        return kBlocked;
    }

    // A site the player cannot build on says why for a while, then the lesson is given up; the
    // reasons share one timer.
    const char* refusal = nullptr;
    // The first reason that applies is the one told: a foreign city not yet discovered is reported
    // as undiscovered, and the capture hint follows once it has been found.
    if (!site->IsDiscovered()) {
        refusal = "TutorialConstructUndiscovered";
    } else if (city && site->GetFactionIndex() != player) {
        refusal = "TutorialConstructCapture";
    } else if (site->IsKindOf(kKindOutpost)) {
        // What the faction can spend, as recruiting counts it, against a day's upkeep in whole gold.
        const KVEntityFaction* faction = context->Factions().GetFaction(player);
        // Both figures are widened to 64 bits before the subtraction, so it cannot overflow. An
        // income of 120 and expenses of 100 leave 20, which refuses a daily cost of 25 but not one
        // of 20; a missing faction counts as 0.
        const int64_t spendable = faction ? int64_t{faction->GetIncome()} - int64_t{faction->GetExpenses()} : 0;
        if (spendable < static_cast<int64_t>(context->Rules().GetTuning().outpostCostPerDay))
            refusal = "TutorialConstructLowCash";
    }
    if (refusal) {
        // The time adds up over the whole step and is not cleared when a reason goes away. After 3
        // seconds as undiscovered, the low-cash hint has only about 2 left before the step is
        // done.
        if (waitTime > 5.0f) return kDone;
        ShowCaption(refusal, false);
        waitTime += RealSeconds(*context);
        return kBlocked;
    }

    // The builders may still be on their way, with the order pending on the brigade at the site,
    // or already at work, with the order running on the site. The brigade's order counts only
    // while its first link is valid. No timer runs here: the step waits until the site is built or
    // the order is gone.
    const bool siegeBuilds = siege && PendingKind(*siege) == KVEntityCommandType::kConstruct && siege->HasValidLinkAt(0);
    if (siegeBuilds || RunningKind(*site) == KVEntityCommandType::kConstruct) {
        Release();
        ShowCaption("TutorialConstructUnitMoving", true);
        return kBlocked;
    }

    if (context->Selection().CountSelected(kKindBrigade) > 0) {
        bool builders = true;
        // Every selected object has to qualify, not just the brigades: a city or a general among
        // the selected workers is enough to bring up the not-builders caption.
        for (const KVCmdObject::Ref& entry : context->Selection().GetSelectedObjects())
            if (!entry.IsValid() || !IsBuilder(*entry.Get(), player)) builders = false;
        if (builders) {
            Track({targetLink}, true, 1);
            ShowCaption(city ? "TutorialConstructCircleMenu" : "TutorialConstructRightClick", Prefixed());
        } else {
            Release();
            ShowCaption("TutorialConstructNotBuilders", Prefixed());
        }
        return kBlocked;
    }
    // No brigade is selected, so the camera is handed back for the player to look for one.
    Release();
    ShowCaption("TutorialConstructSelectUnits", Prefixed());
    return kBlocked;
}

int KVScriptCommandTutorialPauseAttack::Execute(float time, float, RV3Script* script) {
    KVScriptContext* context = BeginRun(script, true);
    if (!context) return kFailed;
    KVEntityGameScene& shown = Scene();
    const KVCmdObject::Ref alertRef = shown.GetAlertManager().GetFirstAlertObject();
    KVCmdObject*           alert = alertRef.Get();
    KVBrigade*             companions = context->Objects().FindBrigadeByTag("Companions");
    // Tested on every run, so the step also fails midway when the alert no longer has an object or
    // the Companions rout, surrender or are defeated.
    if (!alert || !companions || companions->IsRoutingOrSurrendered() || companions->IsDefeated()) return kFailed;

    const RV3Vector enemyAt = alert->GetPosition();
    CameraLogic*    camera = Camera();
    const auto*     jump =
        camera ? dynamic_cast<const CameraLogic::ActionJump*>(camera->GetAction(CameraLogic::kSlotJump)) : nullptr;
    // The distance is squared, so the jump's target must lie within about 3.2 map units of the
    // enemy. A jump under way lets the player past the first hint before the view has rested
    // there.
    const bool jumping = jump && jump->GetTarget().DistanceSquared(enemyAt) < 10.0f;

    // Looking at the enemy: drawn in this frame or the last, within a third of the view's width
    // of the screen's centre.
    float centre[2];
    shown.GetViewCentreMapPos(centre);
    const float third = shown.GetGroundViewWidth(0.0f, 0.0f) / 3.0f;
    const int   seen = alert->GetDrawState();
    // Both sides are squared, which spares a root. With a view 300 wide the limit is 100: an enemy
    // 80 from the centre gives 6400 against 10000 and counts. Looking away stops the time but does
    // not clear it.
    if ((seen == 1 || seen == 2) && enemyAt.DistanceSquared(RV3Vector(centre[0], centre[1])) < third * third)
        viewTime += RealSeconds(*context);
    elapsed += time;

    // Stands before the hints, so a player who orders the attack at once skips the rest of them.
    // The order's target is not compared with the alert's enemy: an attack on another object
    // counts as well.
    if (const KVEntityCommand* order = companions->GetPendingCommand();
        order && order->GetCommandKind() == KVEntityCommandType::kAttack) {
        Track({RefOf(companions), order->GetTarget().GetObject()}, true, 1);
        if (context->GetGameTime().IsPaused() || context->GetGameTime().IsPauseLocked()) {
            ShowCaption("TutorialCaptionUnpauseCompanions", Prefixed());
        } else {
            // Only unpaused time counts: the player watches the attack run.
            const float limit = order->HasVariable(KVEntityCommandType::kEngagedEnemy) ? 8.0f : 12.0f;
            // The limit is chosen anew on each run while the time is kept. An attack watched for 9
            // seconds goes on under the limit of 12, and is done as soon as the order has its
            // engaged variable and the limit drops to 8.
            if (attackTime > limit) return kDone;
            attackTime += RealSeconds(*context);
            ShowCaption("TutorialCaptionPausing", true);
        }
        return kBlocked;
    }

    if (viewTime < 3.0f && !jumping) {
        Release();
        ShowCaption("TutorialCaptionNextVisibleEnemy", Prefixed());
    } else if (lightsTime < 6.0f) {
        Release();
        ShowCaption("TutorialCaptionAlertLights", Prefixed());
        // Keeps the first hint from coming back. A player who got here by the jump may have almost
        // no viewing time, and without this would fall back to that hint when the jump action
        // ends.
        viewTime = 3.0f;
        lightsTime += RealSeconds(*context);
    } else if (!companions->IsSelected()) {
        // The shortcut is taught only if group 0 holds the Companions and nothing else. The size
        // is tested first, so front is not called on an empty list. The camera is left as it is in
        // this case.
        const std::list<KVCmdObject::Ref>& first = context->GetSelectGroupMembers(0);
        if (first.size() == 1 && first.front().Get() == companions) {
            ShowCaption("TutorialCaptionQuickselect", Prefixed());
        } else {
            Track({RefOf(companions)}, false, 2);
            const KVCmdObject* container = companions->GetContainer().Get();
            ShowCaption(!container               ? "TutorialCaptionSelectCompanions"
                        : container->IsSelected() ? "TutorialCaptionSelectCompanionsContainer"
                                                  : "TutorialCaptionSelectContainer",
                        Prefixed());
        }
    } else {
        // Selecting the Companions turns the camera to the enemy; letting go of them returns to
        // the branch above, and its different focus number makes Track switch back.
        Track({alertRef}, false, 3);
        ShowCaption("TutorialCaptionAttackUnit", Prefixed());
    }
    return kBlocked;
}
