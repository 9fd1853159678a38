#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

#include "game/nav/KVPathMesh.h"
#include "game/world/KVObjectWatcher.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVTuning.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVPatchCellRef.h"
#include "game/world/KVPatchCellSpiral.h"
#include "game/world/KVTagBase.h"
#include "game/world/KVWorldPatch.h"

namespace {

// The fog division the visibility test reads, and the longest leg of its
// spiral: the 3 x 3 block around the object's cell and the cells two
// columns east and two rows south.
constexpr uint32_t kFogDivision = KVWorldPatch::kFogCellsPerSide;
constexpr uint32_t kSightLeg = 2;

// The highlight comes up at four and fades at two units a second.
constexpr float kHoverRisePerSecond = 4.0f;
constexpr float kHoverFallPerSecond = 2.0f;
constexpr float kRingTurnPerSecond = std::numbers::pi_v<float> / 80.0f;
constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;

// Drawn in the last frame or this one.
bool InView(const KVWorldObject& object) { return object.GetDrawState() == 1 || object.GetDrawState() == 2; }

}  // namespace

void KVCmdObject::UpdateVisibility() {
    if (!m_visibilityDirty) return;
    const KVWorldContext* game = GetWorld();
    if (!KVTuning::Of(GetWorld()).fogOfWar ||
        (game && GetFactionIndex() == game->Factions().GetPlayerFactionIndex() && IsAlwaysSeenByOwner())) {
        m_hidden = false;
        m_discovered = true;
    } else if (const KVCmdObject* container = m_container.Get()) {
        m_hidden = container->m_hidden;
        m_discovered = container->m_discovered;
    } else {
        bool hidden = true;
        bool discovered = false;
        if (game) {
            const RV3Vector position = GetPosition();
            KVPatchCellSpiral spiral(game->Ground(), position.x, position.y, kFogDivision);
            KVPatchCellRef cell;
            while ((hidden || !discovered) && spiral.Next(kSightLeg, &cell)) {
                const uint8_t fog = cell.patch->fogCells[cell.index];
                if (!(fog & KVWorldPatch::kFogHidden)) {
                    hidden = false;
                    discovered = true;
                } else if (!(fog & KVWorldPatch::kFogUnexplored)) {
                    discovered = true;
                }
            }
        }
        if (!m_discovered && discovered) {
            m_discovered = true;
            MeetFactions();
        }
        if (m_hidden != hidden) {
            m_hidden = hidden;
            OnHiddenChanged();
        }
    }
    m_visibilityDirty = false;
}

void KVCmdObject::Think() {
    UpdateVisibility();
    KVWorldContext* game = GetWorld();
    if (InView(*this) && GetDetailLevel() == 1 && game && BelongsToFaction(game->Factions().GetPlayerFactionIndex()))
        BuildRangeRing();
    UpdateOrders();
    UpdateCommand();
    UpdateProgressTag();
    if (m_cargoWatcher) m_cargoWatcher->Evaluate();
    // By index: a subtask may add or remove watchers as it looks.
    for (size_t i = 0; i < m_blockadeWatchers.size(); ++i) m_blockadeWatchers[i]->Evaluate();
}

void KVCmdObject::UpdateProgressTag() {
    const int detail = GetDetailLevel();
    const bool show = InView(*this) && (detail == 1 || detail == 2) && !m_hidden && m_discovered &&
                      HasCommandProgress();
    if (show && !m_tag.IsValid()) {
        KVWorldContext* game = GetWorld();
        if (KVWorldEvents* events = game ? game->Messages().GetWorldEvents() : nullptr)
            m_tag = events->AddObjectTag(game->Objects().FindCmdObject(GetID()));
    } else if (!show && m_tag.IsValid()) {
        // The tag came through the game's events, so the game is there to close it.
        if (KVWorldContext* game = GetWorld()) game->Messages().DismissTag(*m_tag);
        m_tag.Reset();
    }
}

// Real time: the highlight answers the mouse while the game is paused too.
void KVCmdObject::UpdateVisuals() {
    KVWorldContext* game = GetWorld();
    const float seconds = game ? game->Clock().GetFrameTime().realMs / 1000.0f : 0.0f;
    if (m_hovered) {
        if (m_hoverFade < 1.0f) m_hoverFade = std::min(1.0f, m_hoverFade + kHoverRisePerSecond * seconds);
    } else if (m_hoverFade > 0.0f) {
        m_hoverFade = std::max(0.0f, m_hoverFade - kHoverFallPerSecond * seconds);
    }
    if (m_selected) s_selectionRingAngle = std::fmod(s_selectionRingAngle + seconds * kRingTurnPerSecond, kFullTurn);
    DropStaleDrawMark();
}

void KVCmdObject::ReleaseRenderCache() {
    if (InView(*this) && GetDetailLevel() == 1) return;
    m_rangeRingMesh.reset();
}

void KVCmdObject::FireCallbacks(int32_t list) {
    for (auto entry = m_callbacks.Begin(); entry != m_callbacks.End();) {
        auto current = entry;
        ++entry;
        if (current->list != list || !current->function) continue;
        if (current->function(current->party, current->argument, this) == 1) m_callbacks.Erase(current);
    }
}

void KVCmdObject::SetRangeRingMesh(std::unique_ptr<KVPathMesh> mesh) { m_rangeRingMesh = std::move(mesh); }
