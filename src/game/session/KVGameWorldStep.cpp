// The frame's world work in its one written order (KVGame::StepWorld), with
// the passes over the game's lists that it runs.

#include "game/nav/KVCollisionManager.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/quests/KVQuestManager.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVBloodDecal.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVObjectPass.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/script/RV3ScriptManager.h"

namespace {

// Blood decals are deleted once they are this many calendar days old.
constexpr float kBloodDecalDays = 8.0f;
// Routes neither on screen nor busy think after half a day while fewer than
// this many routes were busy this frame, and after a whole day in any case.
constexpr uint32_t kBusyRoutesForHalfDay = 20;

bool IsBusyRoute(KVTradeRoute::RouteState state) {
    return state == KVTradeRoute::RouteState::Initializing || state == KVTradeRoute::RouteState::Building;
}

bool IsShownThisFrame(const KVWorldObject& object) { return object.GetDrawState() == 1 || object.GetDrawState() == 2; }

// An object only looks at the fog again when told to: a region's discovery
// or a change of sight clears cells under cities and buildings that never
// move, so every object standing in a patch whose fog changed looks again.
void MarkObjectsInQueuedPatches(KVGame& game) {
    if (game.GetFogRedrawQueue().empty()) return;
    for (const auto& [id, object] : game.GetObjectIds()) {
        auto* commandable = dynamic_cast<KVCmdObject*>(object);
        if (!commandable) continue;
        const RV3Vector at = commandable->GetPosition();
        uint32_t column = 0, row = 0;
        int32_t  cell = 0;
        game.GetPatchCell(at.x, at.y, column, row, cell, KVWorldPatch::kFogCellsPerSide);
        if (const KVWorldPatch* patch = game.GetWorldPatch(column, row); patch && patch->queued)
            commandable->MarkVisibilityDirty();
    }
}

}  // namespace

void KVGame::StepWorld(const KVFrameStep& given) {
    KVFrameStep step = given;
    if (m_worldHeld) step.phases = 0;
    KVWorldStepHooks none;
    KVWorldStepHooks& hooks = step.hooks ? *step.hooks : none;
    hooks.BeforeClock(step);
    if (step.Runs(KVFrameStep::kClock)) m_gameTime.Update(step.realMs, m_tuning.msecInDay);
    if (step.Runs(KVFrameStep::kScripts) && m_app) {
        RV3ProfileScope scripts("scriptmanthink", __LINE__);
        m_app->GetScriptManager().Think(step.realMs, m_gameTime.GetFrame().gameMs);
    }
    hooks.AfterScripts(step);
    if (step.Runs(KVFrameStep::kPaths))
        if (KVPathRegionGraph* paths = GetPathRegionGraph()) {
            RV3ProfileScope pathThink("paththink", __LINE__);
            paths->Think(step.realMs);
        }
    hooks.AfterPaths(step);
    if (step.Runs(KVFrameStep::kBrigades)) {
        RV3ProfileScope bins("brigadeupdate", __LINE__);
        for (int32_t level = 0; level < KVObjectScheduler<KVBrigade>::kLevelCount; ++level)
            if (auto* bin = m_brigadeScheduler.GetBin(level)) bin->Update();
    }
    hooks.AfterBrigades(step);
    if (step.Runs(KVFrameStep::kDyingUnits)) ThinkDyingUnits();
    if (step.Runs(KVFrameStep::kBloodDecals)) ThinkBloodDecals();
    if (step.Runs(KVFrameStep::kMissiles)) ThinkMissiles();
    if (step.Runs(KVFrameStep::kTradeRoutes)) ThinkTradeRoutes();
    ThinkObjectPasses(step);
    hooks.BeforeFog(step);
    if (step.Runs(KVFrameStep::kFog)) UpdateFog();
    if (step.Runs(KVFrameStep::kCollisions) && m_collisionManager) m_collisionManager->Update();
    if (step.Runs(KVFrameStep::kAutoSave)) AutoSaveThink(step.realMs);
    if (!m_worldHeld) {
        m_afterStepMs += step.realMs;
        m_afterStepDue = true;
    }
    // Last, so that the world the frame began with finishes its step before it is replaced.
    RunPendingLoad();
}

void KVGame::ThinkDyingUnits() {
    for (auto it = m_dyingUnits.begin(); it != m_dyingUnits.end();) {
        if (!it->IsValid()) {
            it = m_dyingUnits.erase(it);
            continue;
        }
        KVEntityUnit& unit = **it;
        if (unit.remains.deathProgress < 1.0f) {
            unit.Think();
            unit.StampTime();
            ++it;
            continue;
        }
        m_units.Erase(*it);
        it = m_dyingUnits.erase(it);
    }
}

void KVGame::ThinkBloodDecals() {
    const float today = GetGameDay();
    for (auto it = m_bloodDecals.Begin(); it.IsValid();) {
        if (today - it->createdDay > kBloodDecalDays)
            it = m_bloodDecals.Erase(it);
        else
            ++it;
    }
}

void KVGame::ThinkTradeRoutes() {
    // A calendar without a day's length advances no trade.
    const float days = m_tuning.msecInDay > 0.0f ? m_gameTime.GetFrame().gameDays : 0.0f;
    const auto trades = [](const KVTradeRoute& route) {
        return route.GetState() == KVTradeRoute::RouteState::Active && !route.IsWinterBlocked() &&
               !route.IsRecentlyInterrupted();
    };
    uint32_t busy = 0;
    RV3PtrList<KVTradeRoute>& routes = GetTradeRoutes();
    routes.VisitErasing([&](KVTradeRoute& route) {
        if ((route.GetDetailLevel() == 1 && IsShownThisFrame(route)) || IsBusyRoute(route.GetState())) {
            route.Think();
            route.UpdateVisuals();
            route.StampTime();
            ++busy;
        } else {
            const float age = route.GetFrameAge();
            if ((age > 0.5f && busy < kBusyRoutesForHalfDay) || age > 1.0f) {
                route.Think();
                route.StampTime();
            }
        }
        if (days > 0.0f && trades(route)) route.UpdateFlow(days);
        return route.GetState() == KVTradeRoute::RouteState::Delete;
    });
    if (days <= 0.0f) return;
    routes.VisitErasing([&](KVTradeRoute& route) {
        if (trades(route)) route.TransferGoods(days);
        return false;
    });
}

void KVGame::ThinkObjectPasses(const KVFrameStep& step) {
    if (step.Runs(KVFrameStep::kCities)) {
        RV3ProfileScope cities("citythink", __LINE__);
        KVObjectPass::Run(GetCities(), [](KVCity&) { return false; });
    }
    if (step.Runs(KVFrameStep::kBuildings)) {
        RV3ProfileScope buildings("buildingthink", __LINE__);
        KVObjectPass::Run(GetBuildings(), [](KVEntityBuilding& building) { return building.IsFinished(); });
    }
    if (!step.Runs(KVFrameStep::kPilesAndProps)) return;
    KVObjectPass::Run(GetCargoPileIndex(),
                      [](KVEntityCargoPile& pile) { return pile.GetState() == KVEntityCargoPile::State::Dead; });
    KVObjectPass::Run(GetTerrainProps(), [](KVEntityTerrainProp& prop) { return prop.IsFinished(); });
}

void KVGame::UpdateFog() {
    {
        RV3ProfileScope section("fogupdate", __LINE__);
        for (KVWorldPatch* patch : GetSightPatchQueue()) patch->UpdateFogVisibility(false);
    }
    {
        RV3ProfileScope section("vectormapupdate", __LINE__);
        if (m_vectorMap) m_vectorMap->UpdateFogTexture();
    }
    RV3ProfileScope section("fogpatches", __LINE__);
    MarkObjectsInQueuedPatches(*this);
    ClearPatchQueues(true);
}
