// The command protocol of a commandable object: the pending and running
// commands, progress, and the reset of the command state.
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "game/commands/KVEntityCommand.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTradeRouteOrders.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;

// Capture progress left alone this long starts to decay.
constexpr float kCaptureIdleDays = 0.5f;

bool IsOneOf(int32_t kind, std::initializer_list<int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Whether a mine or building has come down far enough to be pulled down;
// other objects answer nothing (they end like a siege).
std::optional<bool> IsPulledDown(const KVCmdObject& object) {
    // The two kinds come down to different floors: a mine counts as pulled down at stage 1 or
    // less, a building only at 0 or less, so at stage 0.5 a mine is done and a building is not.
    // The empty answer lets UpdateCommand tell "not finished yet" from "no such rule for this
    // object".
    const std::optional<float> stage = object.GetBuiltStage();
    if (!stage) return std::nullopt;
    if (object.IsKindOf(KVCmdObject::kTypeMine)) return *stage <= 1.0f;
    if (object.IsKindOf(KVCmdObject::kTypeBuilding)) return *stage <= 0.0f;
    return std::nullopt;
}

}  // namespace

// Takes ownership of the command; null clears the pending one. The refresh is asked for only when
// the command changes, and before the swap, which destroys the command held so far.
void KVCmdObject::SetPendingCommand(KVEntityCommand* command) {
    if (m_selected && command != m_pendingCommand.get())
        RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
    m_pendingCommand.reset(command);
}

// Takes ownership, as the callers hand over a released pointer, and destroys the command held
// before; null ends the running command. Read whatever is still needed from the old command before
// calling this.
void KVCmdObject::SetRunningCommand(KVEntityCommand* command) { m_runningCommand.reset(command); }

// Only the creation of trade routes is handled by every kind alike; the
// kinds take their own commands before calling this.
int32_t KVCmdObject::ExecuteCommand(KVEntityCommand* command) {
    if (!command) return 0;
    RefreshSelectionIf(m_selected, KVSelectionRefresh::kRefreshAll);
    if (command->GetCommandKind() != Kind::kCreateTradeRoute) return 0;
    KVWorldContext* game = GetWorld();
    KVTradeRouteOrders* routes = game ? game->Objects().GetTradeRouteOrders() : nullptr;
    return routes ? routes->Execute(*this, *command) : 0;
}

int32_t KVCmdObject::PreviewCommand(KVCommandPreviewView& view, KVEntityCommand* command, float restTime) {
    KVWorldContext* game = GetWorld();
    KVTradeRouteOrders* routes = game ? game->Objects().GetTradeRouteOrders() : nullptr;
    // Unlike ExecuteCommand, this does not test the kind: whatever command comes in goes to the
    // trade route orders. Without orders or a command the answer is 1, not 0.
    return routes && command ? routes->Preview(*this, view, *command, restTime) : 1;
}

void KVCmdObject::FindNearestRouteNode(RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>& out,
                                       const RV3Vector&, bool) {
    out.Reset();
}

// Starts or feeds work on this object. A running command of the same kind is kept with the work it
// has gathered, while one of another kind is dropped with its work: two capture calls of 2 and 3
// add up to 5 if nothing decays in between, but a camp call between them starts the count anew.
// The actor must not be null.
void KVCmdObject::BeginCommand(int32_t commandType, const std::string& commandTypeName, KVCmdObject* actor,
                               float amount) {
    if (m_runningCommand && m_runningCommand->GetCommandKind() != commandType) SetRunningCommand(nullptr);
    if (!m_runningCommand && GetApp() && GetApp()->GetEntityManager())
        SetRunningCommand(KVEntityCommand::Create(*GetApp()->GetEntityManager(), commandTypeName).release());
    if (!m_runningCommand) return;
    m_runningCommand->SetLastProgressDay(GetWorld()->Clock().GetGameDay());
    // Each call overwrites the faction, so a capture goes to whoever worked on it last, not to the
    // one who began it.
    m_runningCommand->SetIntVariable(Var::kFactionId, actor->GetFactionIndex());
    AddCommandProgress(amount, actor);
}

// An actor's command of amount 0 names the faction but records no progress,
// so a siege begun that way ends on the next tick unless it is fed.
void KVCmdObject::BeginCommand(KVEntityCommand* actorCommand, KVCmdObject* actor, float amount) {
    // The actor's command is only read: its kind and type name serve to make a separate command
    // for this object, so ownership of the actor's command does not change.
    const int32_t commandType = actorCommand->GetCommandKind();
    if (m_runningCommand && m_runningCommand->GetCommandKind() != commandType) SetRunningCommand(nullptr);
    if (!m_runningCommand && GetApp() && GetApp()->GetEntityManager())
        SetRunningCommand(
            KVEntityCommand::Create(*GetApp()->GetEntityManager(), actorCommand->GetCommandType()->GetTypeName())
                .release());
    if (!m_runningCommand) return;
    if (amount > 0.0f) m_runningCommand->SetLastProgressDay(GetWorld()->Clock().GetGameDay());
    m_runningCommand->SetIntVariable(Var::kFactionId, actor->GetFactionIndex());
    if (amount > 0.0f) AddCommandProgress(amount, actor);
}

void KVCmdObject::AddCommandProgress(float amount, KVCmdObject*) {
    if (!m_runningCommand) return;
    // Only capture, camp, camp break, bribe and rescue gather work. For other kinds, such as siege
    // or construction, the amount is ignored and the day stamped by BeginCommand is what keeps
    // them going.
    const int32_t kind = m_runningCommand->GetCommandKind();
    if (kind == Kind::kCapture) {
        // The attack is reported only for a positive amount against something of the player's
        // faction, and not for brigades. Without an event sink the report is skipped, but the
        // progress still counts.
        if (amount > 0.0f && GetFactionIndex() == GetWorld()->Factions().GetPlayerFactionIndex() && !IsKindOf(kTypeBrigade))
            if (KVWorldEvents* events = GetWorld()->Messages().GetWorldEvents()) events->UnitAttacked(*this);
    } else if (!IsOneOf(kind, {Kind::kCamp, Kind::kCampBreak, Kind::kBribe, Kind::kRescue})) {
        return;
    }
    const KVEntityCommand::VariableData start{};
    m_runningCommand->AddToVariable(Var::kWorkDone, amount, &start);
}

void KVCmdObject::UpdateCommand() {
    if (!m_runningCommand) return;
    const float day = GetWorld()->Clock().GetGameDay();
    const int32_t kind = m_runningCommand->GetCommandKind();
    if (kind == Kind::kCapture) {
        const float progress = m_runningCommand->GetFloatVariable(Var::kWorkDone);
        const float work = GetCaptureWork();
        // The work must be exceeded, not just reached: with a capture work of 10, progress of 10
        // goes on and 10.5 captures.
        if (work < progress) {
            const int32_t faction = m_runningCommand->GetVariableOrThrow(Var::kFactionId, nullptr).i;
            Capture(faction, 0);
            SetRunningCommand(nullptr);
            RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
        } else if (day - m_runningCommand->GetLastProgressDay() > kCaptureIdleDays) {
            // After half a day without progress the work shrinks on each update by frame age /
            // (0.5 * work): with work 4 and a frame age of 0.1, by 0.05. It stops at 0, and the
            // next idle update then removes the command.
            if (progress <= 0.0f)
                SetRunningCommand(nullptr);
            else
                m_runningCommand->SetFloatVariable(
                    Var::kWorkDone, std::max(0.0f, progress - GetFrameAge() / (kCaptureIdleDays * work)));
        }
        return;
    }
    if (kind == Kind::kDestruct) {
        // While a mine or building still stands above its floor, the return below keeps the
        // command however long it has been idle. Other objects fall through to the idle test
        // shared with siege and construction.
        if (const std::optional<bool> pulledDown = IsPulledDown(*this)) {
            if (*pulledDown) {
                Capture(0, 2);
                SetRunningCommand(nullptr);
            }
            return;
        }
    }
    if (IsOneOf(kind, {Kind::kSiege, Kind::kConstruct, Kind::kDestruct}) &&
        !m_runningCommand->IsRecentlyProgressed(day))
        SetRunningCommand(nullptr);
}

bool KVCmdObject::HasCommandProgress() const {
    const float day = GetWorld()->Clock().GetGameDay();
    // A running command that shows progress settles the answer alone; the pending one is looked at
    // only when there is none. The day is read first, so a world is needed even without a command.
    if (m_runningCommand && m_runningCommand->GetCommandType()->ShowsRunningProgress()) {
        const int32_t kind = m_runningCommand->GetCommandKind();
        if (IsOneOf(kind, {Kind::kCamp, Kind::kCampBreak, Kind::kCapture, Kind::kRescue}))
            return m_runningCommand->GetFloatVariable(Var::kWorkDone) > 0.0f;
        if (IsOneOf(kind, {Kind::kBribe, Kind::kExecute, Kind::kSiege, Kind::kConstruct, Kind::kDestruct}))
            return m_runningCommand->IsRecentlyProgressed(day);
        return kind == Kind::kCollectCorpses;
    }
    if (m_pendingCommand && m_pendingCommand->GetCommandType()->ShowsPendingProgress()) {
        const int32_t kind = m_pendingCommand->GetCommandKind();
        if (IsOneOf(kind, {Kind::kPickupCargo, Kind::kDropCargo})) return m_pendingCommand->IsRecentlyProgressed(day);
        if (kind == Kind::kReturnHome)
            return m_pendingCommand->GetFloatVariable(Var::kWorkDone) > 0.0f ||
                   m_pendingCommand->GetFloatVariable(Var::kCargoAmount) > 0.0f;
    }
    return false;
}

bool KVCmdObject::HasSiegeLoopOrder() const {
    return m_pendingCommand && m_pendingCommand->HasVariable(Var::kSiegeLineLoop);
}

void KVCmdObject::Reset() {
    KVWorldObject::Reset();
    m_selected = false;
    m_hovered = false;
    m_hidden = true;
    m_discovered = false;
    m_visibilityDirty = false;
    m_captureWatchers.clear();
    m_containerWatchers.clear();
    m_garrisonWatchers.clear();
    m_tradeRouteWatchers.clear();
    m_blockadeWatchers.clear();
    m_cargoWatcher = nullptr;
    m_pendingCommand.reset();
    m_runningCommand.reset();
    m_queuedCommands.clear();
    ReleaseContentsOnReset();
}

// Each object inside says whether it leaves (siege dummies stay with the
// place they besiege; other brigades and the piles that destroy themselves
// when empty go; other piles stay, emptied).
void KVCmdObject::ReleaseContentsOnReset() {
    // The entries are erased here rather than through RemoveContained, which would invalidate the
    // iterator and would notify and recount for each object. Entries whose object is gone are
    // kept.
    for (auto it = m_contents.begin(); it != m_contents.end();) {
        KVCmdObject* object = it->Get();
        if (object && object->LeavesOnContainerReset()) {
            object->m_container.Reset();
            object->OnStandingChanged();
            it = m_contents.erase(it);
        } else {
            ++it;
        }
    }
}

void KVCmdObject::SetExit(int32_t, const RV3PtrListIterTypes::tracked_iterator<KVBrigade>&) {
    RV3_THROW(RV3Exception, std::string("Object does not support exits."), "KVCmdObject");
}

// An object without exits of its own offers its position here, while SetExit and GetExitPosition
// throw.
void KVCmdObject::GetExit(RV3Vector& out) const { out = GetPosition(); }

KVCmdObject::ExitPosition KVCmdObject::GetExitPosition(const RV3Vector&, bool) {
    RV3_THROW(RV3Exception, std::string("Can't calculate exit position for unknown container type."), "KVCmdObject");
}

bool KVCmdObject::DrawCommandPreview(KVWorldView&, KVEntityCommand*) { return true; }
