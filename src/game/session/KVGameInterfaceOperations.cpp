/*
 * Marks which world objects are in view, gathers what they draw, and carries out interface actions
 * on brigades, selections and select groups. A view pass ages an object's draw mark, renews it
 * when the object is in view and drops it once stale. UpdateBrigadeViews leaves the brigades to
 * draw in a list that can be handed to CollectRenderObjects, which adds the viewed entries of four
 * object indexes. UpdateObjectViews must refresh those indexes first, because collecting only
 * reads their current view arrays. Many lists hold tracked references, so a reference whose object
 * is gone is skipped.
 */
#include <functional>
#include <list>
#include <span>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVObjectIndex.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldView.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

// Each plane pointer must lead to at least four planes, as that count is passed on unchecked.
// Cities are tested with their own mode and planes, while the other three indexes share one set.
void KVGame::UpdateObjectViews(int cityMode, int objectMode, const RV3VRect& rect, const RV3Vector3D* cityPlanes,
                               const RV3Vector3D* objectPlanes, const RV3VRect& nearRect) {
    constexpr uint32_t kPlanes = 4;
    m_cities.UpdateView(cityMode, rect, cityPlanes, kPlanes);
    m_buildings.UpdateView(objectMode, rect, objectPlanes, kPlanes);
    m_cargoPileIndex.UpdateView(objectMode, rect, objectPlanes, kPlanes);
    m_terrainProps.UpdateView(objectMode, rect, objectPlanes, kPlanes);

    // Cargo piles take part in the view pass above but not in this near pass.
    m_cities.UpdateNear(nearRect);
    m_buildings.UpdateNear(nearRect);
    m_terrainProps.UpdateNear(nearRect);
}

// Refills the caller's list from empty, in brigade list order. Both marks are aged before any
// sight test, so a brigade that passes none reaches the drop step with nothing renewed.
void KVGame::UpdateBrigadeViews(bool worldView, const BrigadeSight& sight, std::vector<KVBrigade::BrigadeRef>& drawn) {
    drawn.clear();
    for (auto it = m_brigades.Begin(); it.IsValid(); ++it) {
        KVBrigade& brigade = *it;
        brigade.AgeDrawMark();
        brigade.AgeNearMark();
        if (sight.IsConsidered(brigade)) {
            if (!worldView) {
                // The marker view marks a brigade with 2 and the world view with 1; the filter at
                // the end of the loop accepts both.
                if (sight.IsMarkerShown(brigade)) brigade.MarkDrawn(2);
            } else {
                if (sight.AreUnitsShown(brigade)) {
                    if (!brigade.IsDummy()) brigade.SetCached();
                    for (KVBrigade::UnitEntry& entry : brigade.GetUnits()) {
                        KVEntityUnit* unit = entry.unit.Get();
                        // A unit counts only under the brigade it points back to. If brigade A
                        // still lists a unit whose own reference names B, A neither marks nor ages
                        // it.
                        if (!unit || unit->brigade.Get() != &brigade) continue;
                        const bool inView = sight.IsUnitInView(brigade, *unit);
                        MarkUnitInView(*unit, inView);
                        // One unit in view is enough to have the whole brigade drawn.
                        if (inView) brigade.MarkDrawn(1);
                    }
                }
                if (sight.IsNear(brigade)) brigade.MarkNear();
            }
        }
        brigade.DropStaleDrawMark();
        brigade.DropStaleNearMark();
        // Read after the stale marks are dropped, so the list reflects this pass.
        if (brigade.GetDrawState() == 1 || brigade.GetDrawState() == 2) drawn.emplace_back(it);
    }
}

void KVGame::UpdateDyingUnitViews(const std::function<bool(const KVEntityUnit&)>& inView) {
    for (const auto& ref : m_dyingUnits)
        if (KVEntityUnit* unit = ref.Get()) MarkUnitInView(*unit, inView(*unit));
}

void KVGame::SelectDyingUnitMeshes(RV3Shader* shader, const std::function<float(const KVEntityUnit&)>& distanceSquared) {
    KVWorldView* view = GetWorldView();
    if (!view) return;
    for (const auto& ref : m_dyingUnits) {
        KVEntityUnit* unit = ref.Get();
        // The distance callback runs only for units in this state, so draw marks should be brought
        // up to date beforehand.
        if (unit && unit->GetDrawState() == 2)
            unit->SelectLodMesh(view->GetUnitDrawContext(), shader, distanceSquared(*unit));
    }
}

// Unlike a brigade, a unit is aged only when out of view; in view, its mark is simply renewed.
void KVGame::MarkUnitInView(KVEntityUnit& unit, bool inView) {
    if (inView) {
        unit.MarkDrawn(1);
    } else {
        unit.AgeDrawMark();
        unit.DropStaleDrawMark();
    }
}

void KVGame::UpdateQuestPillarViews(bool shown, const std::function<bool(const KVQuestObjective&)>& inView,
                                    KVRenderList& list) {
    if (!m_questManager) return;
    for (KVQuestObjective& objective : m_questManager->GetObjectives()) {
        // When pillars are not shown, the flag is still cleared and the view test is not called.
        objective.visible = shown && inView(objective);
        if (objective.visible) objective.DrawPillar(list);
    }
}

// The route buffer and its count are shared by all patches of the call. The count is not reset
// here, so the caller sets its starting value.
void KVGame::UpdatePatchViews(std::span<RV3Shader* const> shaders, RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>* routes,
                              uint32_t* count, uint32_t max, const std::function<void(KVWorldPatch&)>& shown) {
    RV3TerrainEngine* terrain = GetTerrain();
    if (!terrain) return;
    for (uint32_t i = 0; i < terrain->visibleCount && i < RV3TerrainEngine::kMaxVisiblePatches; ++i) {
        auto* patch = dynamic_cast<KVWorldPatch*>(terrain->visiblePatches[i]);
        if (!patch) continue;
        // The map stores each patch's tessellation ready made: its vertex maps come from that, once.
        // The trees were never grown, so a rebuild from them would draw, and pick on, two flat
        // triangles spanning the whole patch.
        if (patch->vertexMaps.empty()) patch->RebuildFromStored();
        // This follows the rebuild so that a patch has its vertex maps before a shader is prepared
        // for it.
        for (RV3Shader* shader : shaders)
            if (shader) patch->PrepareForShader(false, shader);
        patch->viewedClock = GetRealClock();
        patch->CollectRoutes(routes, count, max);
        // Called last, so the callback sees the patch with its clock stamped and its routes
        // collected.
        shown(*patch);
    }
}

namespace {

template <class T>
void AddViewedRenderObjects(KVObjectIndex<T>& index, KVRenderList& list) {
    // Only the first count entries are read, and each must point to a live object.
    auto& viewed = index.GetStateArray(KVObjectIndex<T>::kViewCurrent);
    for (uint32_t i = 0; i < viewed.count; ++i) viewed.items[i]->GetRenderObjects(list);
}

}  // namespace

void KVGame::CollectRenderObjects(KVRenderList& list, std::span<const KVBrigade::BrigadeRef> brigades) {
    AddViewedRenderObjects(m_cities, list);
    AddViewedRenderObjects(m_buildings, list);
    AddViewedRenderObjects(m_cargoPileIndex, list);
    AddViewedRenderObjects(m_terrainProps, list);
    for (const KVBrigade::BrigadeRef& ref : brigades)
        if (KVBrigade* brigade = ref.Get()) brigade->GetRenderObjects(list);
}

void KVGame::AgeRouteViews(std::span<const RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>> drawn) {
    for (const auto& ref : drawn)
        if (KVTradeRoute* route = ref.Get()) route->AgeDrawMark();
}

void KVGame::DropRouteViews(std::span<RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>> stale) {
    for (auto& ref : stale) {
        if (KVTradeRoute* route = ref.Get()) route->DropStaleDrawMark();
        // Empties the caller's slots as well, so a later pass over the same span finds no routes.
        ref.Reset();
    }
}

void KVGame::EndFormationPreviews(bool onlyPartialGroups) {
    for (KVBrigade* brigade : m_selection.GetLiveBrigades()) {
        KVBrigade* leader = brigade->GetGroupLeader(0);
        // Skipped only when both are missing: a leader with a target formation but no valid link
        // still has its preview ended.
        if (!leader->GetGroupLinks().GetFormation(KVBrigade::FormationSlotGroupTarget) && !leader->HasValidLinkAt(0))
            continue;
        // The whole group of the leader is selected.
        if (onlyPartialGroups && leader->FindGroupMember(0, 1, 0, false, false)) continue;
        // Runs once per selected member. With A and B selected under leader L, L is ended twice
        // and A and B once each.
        leader->EndPreview(false);
        if (brigade != leader) brigade->EndPreview(false);
    }
}

void KVGame::MergeDraggedBrigade(KVBrigade& dragged, KVBrigade& target, const KVBrigade::DropTarget& drop) {
    target.GetGroupLeader(0)->EndPreview(false);
    float moved = 0.0f;
    dragged.DragFormation(&target, drop.side, drop.offset, 0, moved);
}

void KVGame::ClearSelectedPaths() {
    // Walks a copy, so a selection change during ClearPath cannot invalidate the iterator.
    const std::list<CmdObjectRef> selection = m_selection.GetEntries();
    for (const CmdObjectRef& ref : selection)
        if (auto* brigade = dynamic_cast<KVBrigade*>(ref.Get())) brigade->ClearPath();
}

void KVGame::ResetObjectViews() {
    m_terrainProps.Reset();
    m_cities.Reset();
    m_buildings.Reset();
    m_cargoPileIndex.Reset();
}

// Replaces the slot's former members and leaves its flags as they were. A slot out of range
// throws, here and in the two methods below.
void KVGame::AssignSelectGroup(uint32_t slot, const std::list<CmdObjectRef>& members) {
    m_selectGroups.at(slot).members.assign(members.begin(), members.end());
}

void KVGame::PruneSelectGroup(uint32_t slot, int32_t faction) {
    m_selectGroups.at(slot).members.remove_if(
        [faction](const CmdObjectRef& member) { return !member.IsValid() || member->GetFactionIndex() != faction; });
}

void KVGame::MarkSelectGroup(uint32_t slot, bool alert, bool allSelected) {
    SelectGroup& group = m_selectGroups.at(slot);
    group.alert = alert;
    group.allSelected = allSelected;
}

void KVGame::TakeIntoBrigade(KVBrigade& into, KVBrigade& entering, bool select) {
    // The reference is looked up by ID, so the entering brigade must already be registered with
    // the game; otherwise an empty reference is passed.
    into.AddContained(FindCmdObject(entering.GetID()));
    into.UpdateStatus();
    if (select) m_selection.SetSelection({FindCmdObject(into.GetID())}, false, false);
}

void KVGame::MergeSlavesInto(KVBrigade& into, KVBrigade& slaves) { into.AbsorbSlaves(slaves); }
