// The pending order worked off each think: orders that no longer stand are dropped, a brigade in a
// container leaves it first, and the order is then carried out by its kind once the approach is
// complete. The combat, cargo, work and container kinds are carried out by their own handlers;
// any other kind waits.
#include <exception>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldMessages.h"
#include "platform/DebugOutput.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3MacroString.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Var  = KVEntityCommandType::KVCommandVariableType;

// The caption of a landing without room: the error notice, its error the landing error's title.
constexpr int32_t kErrorNoticeText = 5404;   // Formatting::ErrorNotice, "%ERROR%"
constexpr int32_t kLandingNoRoomTitle = 2016;  // cmderrinsufficientlandingspace::TITLE
constexpr int32_t kPathNotFoundTitle = 2010;   // cmderrpathnotfound::TITLE

// The result is squared and leaves out height, so callers compare with squares: 100 stands for 10
// units, 0.1 for about 0.32 and 0.001 for about 0.03.
float Distance2(const RV3Vector& a, const RV3Vector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Stores x and y in the two places that HasUnitDirection reads; the rest of the value stays zero.
void SetDirection(KVEntityCommand& command, const RV3Vector& direction) {
    KVEntityCommand::VariableData value{};
    value.point[0] = direction.x;
    value.point[1] = direction.y;
    command.SetVariable(Var::kDir, value);
}

// An object in no container is its own outermost, and null stays null. The climb stops after 64
// steps, so containers that hold each other in a ring cannot hang the think.
const KVCmdObject* OutermostOf(const KVCmdObject* object) {
    if (!object) return nullptr;
    for (int depth = 0; depth < 64; ++depth) {
        const KVCmdObject* next = object->GetContainer().Get();
        if (!next) break;
        object = next;
    }
    return object;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    ConvertWideToUTF8(text, out);
    return out;
}

}  // namespace

// The bounds apply to the squared length, so lengths of about 0.99 to 1.01 pass. (0.6, 0.8) gives
// 1 and counts; a zero vector gives 0 and counts as no direction. The output is written only on
// success and may be null.
bool KVBrigade::HasUnitDirection(const KVEntityCommand& command, RV3Vector* direction) {
    KVEntityCommand::VariableData value{};
    if (!command.GetVariable(Var::kDir, value)) return false;
    const float d2 = value.point[0] * value.point[0] + value.point[1] * value.point[1];
    if (d2 < 0.98f || d2 > 1.02f) return false;
    if (direction) *direction = RV3Vector(value.point[0], value.point[1]);
    return true;
}

void KVBrigade::UpdateOrders() {
    // ClearPath drops the pending order as well as the path, so a brigade left without units does
    // not go on with its old order.
    if (m_unitCount == 0 && !m_dummy) ClearPath();
    // A follower never holds its own order; the dummy head, whose rows hang behind it, holds the group's.
    if (!m_dummy && HasGroupLink(0)) SetPendingCommand(nullptr);
    if (KVEntityCommand* pending = GetPendingCommand()) {
        // An order whose target has no kind has nothing to act on and is dropped before the
        // switch.
        if (pending->GetTarget().GetKind() == KVTarget::kKindNone) {
            SetPendingCommand(nullptr);
        } else if (IsLockedInCombat() && m_targets.count(pending->GetTargetId()) == 0) {
            // A brigade locked in combat may turn to something outside its present targets only by
            // sprinting away, which takes a type that can sprint and stamina above 0.05. Otherwise
            // the order is dropped.
            if (m_stamina > 0.05f && m_brigadeType && m_brigadeType->GetDefinition().cansprint)
                pending->SetIntVariable(Var::kSprint, 1);
            else
                SetPendingCommand(nullptr);
        }
    }
    // False means that the brigade is still inside with no path out; the order is kept and tried
    // again on the next think.
    if (!LeaveContainerForOrder()) return;

    // Read anew, because the checks above may have dropped the order and the exit from the
    // container has run since.
    KVEntityCommand* pending = GetPendingCommand();
    // Having no order is treated as kUnknown, which is the case that lets a queued command move
    // up.
    const int32_t kind = pending ? pending->GetCommandKind() : Kind::kUnknown;
    switch (kind) {
    case Kind::kUnknown: TakeWaitingCommand(); return;
    case Kind::kMove: ProcessPendingMove(*pending); return;
    case Kind::kMoveNear: {
        // The order stands while the target exists, is in no container and is still too far away.
        // The minimum distance is squared for the comparison: with a minimum of 5, the order ends
        // once the engage distance is 25 or less.
        const KVCmdObject* target = pending->GetTarget().GetObject().Get();
        if (target && !target->GetContainer().IsValid() &&
            !(pending->GetCommandType()->GetMinTargetDistance() * pending->GetCommandType()->GetMinTargetDistance() >=
              GetEngageDistance(target, pending)))
            return;
        SetPendingCommand(nullptr);
        return;
    }
    case Kind::kAttack:
    case Kind::kAttackRange:
    case Kind::kSwarm: ProcessAttackOrder(*pending); return;
    case Kind::kDisableUnit: ProcessDisableOrder(*pending); return;
    case Kind::kCapture: ProcessCaptureOrder(*pending); return;
    case Kind::kExecute: ProcessExecuteOrder(*pending); return;
    case Kind::kSiege: ProcessSiegeOrder(*pending); return;
    case Kind::kPickupCargo: ProcessPickupOrder(*pending); return;
    case Kind::kDropCargo: ProcessDropOrder(*pending); return;
    case Kind::kDestroyCargo:
    case Kind::kExtinguishCargo: ProcessPileWorkOrder(*pending); return;
    case Kind::kBurnCrops:
    case Kind::kExtinguishCrops: ProcessFarmWorkOrder(*pending); return;
    case Kind::kCamp: ProcessCampOrder(*pending); return;
    case Kind::kConstruct:
    case Kind::kDestruct: ProcessConstructionOrder(*pending); return;
    case Kind::kMerge: ProcessMergeOrder(*pending); return;
    case Kind::kEnter: ProcessEnterOrder(*pending); return;
    case Kind::kSettle: ProcessSettleOrder(*pending); return;
    case Kind::kReturnHome: ProcessReturnHomeOrder(*pending); return;
    case Kind::kCampBreak: SetPendingCommand(nullptr); return;
    case Kind::kSplit:
    case Kind::kRecruit:
        // Neither order can be carried out from here; one read from a saved game is dropped rather
        // than raised on every think.
        plat::DebugOutput(kind == Kind::kSplit ? "We shouldn't be calling the 'split' function.\n"
                                               : "We shouldn't be calling the 'recruit' function.\n");
        SetPendingCommand(nullptr);
        return;
    default: return;
    }
}

// Returns true when the order can be worked on now, either because no exit is needed or possible,
// or because one is under way. Returns false when the brigade must wait inside.
bool KVBrigade::LeaveContainerForOrder() {
    KVEntityCommand* pending = GetPendingCommand();
    KVCmdObject* direct = GetContainer().Get();
    if (!pending || m_pathSegment || !direct) return true;
    auto* outer = const_cast<KVCmdObject*>(GetOutermostContainer());
    const KVCmdObject* targetOuter = OutermostOf(pending->GetTarget().GetObject().Get());
    // With the target in the same outermost container, the order can be carried out without
    // leaving. A target without an object gives null here and so does not match.
    if (outer == targetOuter) return true;
    KVWorldContext* world = GetWorld();
    const KVPathRegion* region = world ? world->Ground().FindPathRegionAt(outer->GetPosition()) : nullptr;
    // A land brigade can get out only where its container stands on a land region, so one aboard a
    // ship at sea stays aboard. The result is still true, and the order goes on to its handler.
    if (!IsWaterUnit() && !(region && (region->GetFlags() & KVPathRegion::kLand) != 0)) return true;
    // From a nested container the brigade is first moved up into the outermost one, so that the
    // exit below leads into the open and not into the next container.
    if (direct != outer) {
        direct->RemoveContained(GetID());
        outer->AddContained(KVCmdObject::Ref(m_selfRef));
    }
    try {
        // An exit point given with the order takes precedence; without one the brigade leaves
        // towards the target's position.
        if (pending->HasVariable(Var::kExitPt))
            ExitContainerByCommand(pending);
        else if (pending->GetTarget().GetKind() != KVTarget::kKindNone)
            LeaveContainer(pending->GetTarget().GetPosition());
    } catch (const RV3Exception& error) {
        // The container is looked up again because the failed exit may already have changed it; 0
        // and an empty key are reported when there is none.
        const KVCmdObject* container = GetContainer().Get();
        RV3_THROW(RV3Exception,
                  FormatString("Error exiting container. Unit: %d, %s, Command: %s, Container: %d, %s\n%s",
                               static_cast<int32_t>(GetID()), Narrow(GetDisplayName()).c_str(),
                               pending->GetCommandType()->GetTypeName().c_str(),
                               container ? static_cast<int32_t>(container->GetID()) : 0,
                               container ? container->GetTypeKey().c_str() : "", error.NarrowMessage().c_str()),
                  "KVBrigade");
    }
    return !(GetContainer().IsValid() && !m_pathSegment);
}

// Starts the next queued command once the brigade stands still and no path search is outstanding.
// A search still running may belong to an earlier command, which would otherwise be overtaken.
void KVBrigade::TakeWaitingCommand() {
    auto& waiting = GetQueuedCommands();
    if (IsMoving() || waiting.empty() || !m_pendingSearches.empty()) return;
    // The command leaves the queue before it is executed. This pointer remains its owner and
    // destroys it on return, so ExecuteCommand must not keep the raw pointer.
    std::unique_ptr<KVEntityCommand> next = std::move(waiting.front());
    waiting.pop_front();
    ExecuteCommand(next.get());
    if (IsSelected()) RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
}

// Fills in a missing facing, tries a landing, and finishes the move once the brigade has arrived.
// Until then the order stays pending and this runs again on the next think.
void KVBrigade::ProcessPendingMove(KVEntityCommand& pending) {
    const RV3Vector target = pending.GetTarget().GetPosition();
    const RV3PathSegment* path = GetPath();
    const float remaining = path ? path->LengthToEnd() : 0.0f;
    if (path && !HasUnitDirection(pending)) {
        const RV3PathSegment* last = path->GetLast();
        // The path's end direction is taken only if the path ends at the target; one that stops
        // elsewhere says nothing about the facing wanted there.
        if (Distance2(last->GetEnd(), target) < 0.1f) {
            RV3Vector direction;
            path->GetEndDirection(direction);
            SetDirection(pending, direction);
        }
    }
    // After a landing the group is disbanded and its members have moves of their own, so nothing
    // more may be done for the group's move.
    if (TryLandGroup(pending, target)) return;
    if (HasBoundBrigade()) {
        SetPendingCommand(nullptr);
        return;
    }
    // Without a path the remaining length is 0 and the first test passes, so the other two matter:
    // a search may still deliver a path, and a brigade away from its target has not arrived.
    if (GetPathPosition() >= remaining && m_pendingSearches.empty() && Distance2(target, m_pos) < 0.001f) {
        m_running = false;
        RV3Vector direction;
        if (HasUnitDirection(pending, &direction)) m_dir = direction;
        m_side = m_dir;
        const KVBrigade* head = GetGroupLeader(0);
        // If the leader's group flag is set, the formations are left alone on arrival.
        const bool headHolds = head && head->GetGroupLinks().GetGroupFlag();
        const bool leadsGroup = m_dummy && m_group.links.HasLink(GroupLinkPrev, 0) &&
                                !m_group.links.HasLink(GroupLinkFront, 0) &&
                                !(m_group.links.HasLink(GroupLinkBack, 0) && m_group.links.HasLink(GroupLinkNext, 0));
        if (leadsGroup && !headHolds) {
            // The head of a group clears the local target formation for itself and its followers.
            // The walk ends at null, on coming back to this brigade, or after kMaxGroupWalk steps.
            m_group.links.SetFormation(FormationSlotLocalTarget, nullptr);
            int walked = 0;
            for (KVBrigade* b = GetFollower(0); b && b != this && walked < kMaxGroupWalk;
                 b = b->GetFollower(0), ++walked)
                b->m_group.links.SetFormation(FormationSlotLocalTarget, nullptr);
        } else if (!headHolds) {
            m_group.links.SetFormation(FormationSlotCurrent, nullptr);
        }
        // The order is dropped last because pending refers to it and its direction is read above.
        SetPendingCommand(nullptr);
    }
}

// A failed search ends the order for any faction, but the notice is shown only for the player's
// own and only with a game scene.
void KVBrigade::OnPathFailed(KVPathSearch*) {
    SetPendingCommand(nullptr);
    KVWorldContext* world = GetWorld();
    KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr;
    if (events && events->HasGameScene() && GetFactionIndex() == world->Factions().GetPlayerFactionIndex()) {
        RV3MacroString notice;
        notice.SetStringRef(kErrorNoticeText, static_cast<int32_t>(kLanguageKV));
        notice.SetTextArgument(L"%ERROR%", kPathNotFoundTitle, static_cast<int32_t>(kLanguageKV));
        events->ShowCommandCaption(notice);
        events->ShowCommandError(KVEntityCommandType::kErrPathnotfound);
    }
    // A single member that finds no path leaves its group, so the rest can go on without it. The
    // dummy head is exempt, as it stands for the group itself.
    if (!m_dummy && IsGrouped(0)) {
        const KVBrigade* leader = GetGroupLeader(0);
        float shift = 0.0f;
        DetachFromGroup(shift, leader && leader->GetPathSegment(), false);
    }
}

// Puts a waterborne group ashore once it is within 10 units of its target. Returns true only when
// the group has been disbanded and the landing moves have been handed out; on false the caller
// carries on with the move.
bool KVBrigade::TryLandGroup(KVEntityCommand& pending, const RV3Vector& target) {
    if (!m_dummy || !IsWaterUnit() || pending.HasVariable(Var::kAttemptedLanding) ||
        Distance2(target, m_pos) >= 100.0f)
        return false;
    // Marked before the outcome is known, so each order gets one attempt. Without the mark, a
    // landing without room would raise its notice again on every think.
    pending.SetIntVariable(Var::kAttemptedLanding, 1);
    KVWorldContext* world = GetWorld();
    KVPathRegion* region = world ? world->Ground().FindPathRegionAt(target) : nullptr;
    const uint32_t shore = KVPathRegion::kLand | KVPathRegion::kWater;
    // Both flags must be set: a region of pure land or open water is no shore and offers no
    // landing.
    if (!region || (region->GetFlags() & shore) != shore) return false;
    std::vector<KVBrigade*> members;
    // The members are gathered before DisbandGroup undoes the links by which they are found.
    CollectGroup(members, 0, false);
    std::vector<LandingSpot> spots;
    if (!GetLandingPositions(spots, members, target, region)) {
        // The move goes on; the player is told why his men stay aboard.
        KVWorldEvents* events = world->Messages().GetWorldEvents();
        if (events && events->HasGameScene() && GetFactionIndex() == world->Factions().GetPlayerFactionIndex()) {
            RV3MacroString notice;
            notice.SetStringRef(kErrorNoticeText, static_cast<int32_t>(kLanguageKV));
            notice.SetTextArgument(L"%ERROR%", kLandingNoRoomTitle, static_cast<int32_t>(kLanguageKV));
            events->ShowCommandCaption(notice);
            events->ShowCommandError(KVEntityCommandType::kErrInsufficientlandingspace);
        }
        return false;
    }
    std::vector<KVBrigade*> disbanded;
    DisbandGroup(0, disbanded, false);
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    // Spots and members are paired by index, and the shorter list sets the limit.
    for (size_t i = 0; i < spots.size() && i < members.size() && entities; ++i) {
        std::unique_ptr<KVEntityCommand> move = KVEntityCommand::Create(*entities, "move", KVTarget(spots[i].position));
        SetDirection(*move, spots[i].facing);
        members[i]->ExecuteCommand(move.get());
    }
    return true;
}
