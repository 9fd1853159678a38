// The game scene's mouse orders: the selection press and release, the
// formation gestures, the context wheel that follows the cursor, issuing a
// command for the selection, the cursor shape and the refused-command line.

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVContextOrderCodes.h"
#include "game/brigades/KVFormationMeshes.h"
#include "game/brigades/KVFormations.h"
#include "game/camera/CameraLogic.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVCaptionManager.h"
#include "game/hud/KVCommandSlot.h"
#include "game/hud/KVContextWheel.h"
#include "game/hud/KVPortraitSlot.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3XMLElement.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using VarData = KVEntityCommandType::KVCommandVariableData;
using CmdObjectRef = KVWorldObjects::CmdObjectRef;

// Drag modes UpdateDragMode picks.
constexpr int32_t kDragNone = 0, kDragMove = 1, kDragRotate = 7;
// Rotations nearer the anchor than this (squared) keep their angle.
constexpr float kRotateDeadZone = 0.3f;
// How long the cursor rests before the wheel opens, in seconds.
constexpr float kWheelOpenRest = 0.2f;
// The log line of a command error.
constexpr int32_t kErrorLogLine = 1330;
// The field of an error's text pair that ShowCommandError puts into the log line; an error without
// it is not logged.
constexpr uint32_t kBodyField = 3;

// Keeps only x and y, the map-plane part, which is all that the points and directions stored in
// command variables here use.
VarData PointData(const RV3Vector& point) {
    VarData data{};
    data.point[0] = point.x;
    data.point[1] = point.y;
    return data;
}

// A pending command's "dir" is kept as a unit facing; a missing or stretched one reads as unset.
bool HasUnitDir(const KVEntityCommand* command) { return command && KVBrigade::HasUnitDirection(*command); }

// A null command reads as kUnknown, so callers can compare kinds without a null check of their
// own.
int32_t KindOf(const KVEntityCommand* command) { return command ? command->GetCommandKind() : Kind::kUnknown; }

// Gives null both for a null object and for one that is no brigade, so selection lookups can be
// passed in unchecked.
KVBrigade* AsBrigade(KVCmdObject* object) { return dynamic_cast<KVBrigade*>(object); }

// Builds the list that SetSelection takes, with one entry, or none if the object yields no valid
// tracked reference. The object itself must not be null.
std::list<CmdObjectRef> RefsOf(KVCmdObject* object) {
    std::list<CmdObjectRef> refs;
    CmdObjectRef ref;
    object->GetTrackedSelf(ref);
    if (ref.IsValid()) refs.push_back(ref);
    return refs;
}

// The command of the first grid button that holds the screen point, or null.
const KVEntityCommand* GridCommandAt(const KVEntityGameScene& scene, const RV3Vector& clip) {
    for (uint32_t slot = 0; slot < KVEntityGameScene::kCommandSlotCount; ++slot) {
        const KVCommandSlot& grid = scene.GetCommandSlot(slot);
        // Slots without a command are passed over before the hit test. The slot keeps ownership of
        // the command, so the returned pointer must not outlive it.
        if (grid.command && grid.ContainsPoint(clip)) return grid.command.get();
    }
    return nullptr;
}

}  // namespace

// Without a session, terrain or camera the height is 0, which the distance limits in
// OnSelectionRelease and UpdateCursor treat as a camera right at the ground.
float KVEntityGameScene::GetEyeHeight() const {
    const RV3TerrainEngine* terrain = GetSession() ? GetSession()->GetTerrain() : nullptr;
    return terrain && terrain->camera ? terrain->camera->GetPosition().y : 0.0f;
}

// Starts whichever gesture UpdateDragMode has already picked. dragState is 0 when idle, 1 when
// pressed but not yet moved far enough, and 2 when dragging. Rotating and resizing go straight to
// 2, while a move waits at 1 for the drag threshold.
void KVEntityGameScene::OnSelectionPress(bool toggle) {
    KVEntityWorldScene::OnSelectionPress(toggle);
    const KVGame*   game = GetSession();
    KVContextWheel* wheel = &GetContextWheel();
    if (!game) return;
    // A locked command is already waiting for its target, so this press must not begin a gesture;
    // the release then issues the command because the wheel is locked.
    if (wheel->IsLocked()) {
        dragState = 0;
        return;
    }
    KVSelection& selection = Controls()->GetSelection();
    if (dragMode == kDragRotate) {
        dragState = 2;
        wheel->LockCommand("formationrotate");
        KVEntityCommand* command = wheel->GetCurrentCommand();
        auto*            primary = AsBrigade(selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
        if (!command || !primary) return;
        KVBrigade* leader = primary->GetGroupLeader(0);
        const RV3Vector facing = leader->GetFormationFacing(KVBrigade::FormationSlotLocalTarget, 0, 0.0f, 0.0f);
        // Only a missing or unusable direction is filled in, so a facing that was already ordered
        // is kept.
        if (KVEntityCommand* pending = leader->GetPendingCommand(); pending && !HasUnitDir(pending))
            pending->SetVariable(Var::kDir, PointData(facing));
        leader->BeginFormationPreview(false);
        float extent = 0.0f, front = 0.0f;
        // A linked group is measured from front to back over all of it, with front left at 0;
        // otherwise the leader's own target formation gives the length and the front offset.
        if (leader->HasValidLinkAt(0)) {
            const KVGroupExtent e = leader->GetGroupExtent(KVBrigade::FormationSlotGroupTarget, 0, false);
            extent = std::fabs(e.back - e.front);
        } else if (const KVEntityFormation* target = leader->GetFinalTargetFormation()) {
            extent = target->GetLength();
            front = target->GetFrontOffset();
        }
        // The pivot is the middle of the depth, counted backwards from the front. A single
        // formation of length 8 with a front offset of 1 gives -0.5 * 8 - 1 = -5.
        const float     pivot = -0.5f * extent - front;
        const RV3Vector anchor = leader->GetFormationOffset(KVBrigade::FormationSlotLocalTarget, 0, pivot, 0.0f);
        const RV3Vector f = leader->GetFormationFacing(KVBrigade::FormationSlotLocalTarget, 0, pivot, 0.0f);
        float mouse[2];
        GetMouseMapPos(mouse, nullptr);
        RV3Vector d(mouse[0] - anchor.x, mouse[1] - anchor.y);
        const float squared = d.x * d.x + d.y * d.y;
        // The limit is squared, so the dead zone reaches about 0.55 map units from the anchor. It
        // also keeps the division below away from a zero length.
        if (squared > kRotateDeadZone) {
            const float length = std::sqrt(squared);
            d = {d.x / length, d.y / length};
            // The cross product of the facing and the mouse direction gives the sign of the turn.
            // With f = (1, 0) and d = (0, 1) it is 1, so side is -1 and the offset becomes about
            // -1.57, a quarter turn.
            const float side = (d.y * f.x - d.x * f.y > 0.0f) ? -1.0f : 1.0f;
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // would return NaN.
            const float cosine = std::clamp(d.x * f.x + d.y * f.y, -1.0f, 1.0f);
            command->SetFloatVariable(Var::kDirOffset, std::acos(cosine) * side);
        }
        // The facing is stored unturned and the turn stays apart in kDirOffset, so the preview
        // needs both variables.
        command->SetVariable(Var::kDir, PointData(facing));
        command->SetTargetChosen(true);
        leader->PreviewCommand(GetPreviewView(), command, 0.0f);
        return;
    }
    if (dragMode >= 2 && dragMode <= 5) {
        if (selection.CountSelected(KVWorldObject::kTypeBrigade) != 1) return;
        auto* brigade = AsBrigade(selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
        if (!brigade) return;
        KVBrigade*    leader = brigade->GetGroupLeader(0);
        // A follower in a group is measured by its place in the group target; a lone brigade or a
        // group's head is measured by its own local target.
        const int32_t kind = (!brigade->HasValidLinkAt(0) && brigade->IsGrouped(0)) ? KVBrigade::FormationSlotGroupTarget
                                                                                     : KVBrigade::FormationSlotLocalTarget;
        // Tested before any drag state changes, so a brigade that cannot be adjusted leaves the
        // wheel and the gesture as they were.
        if (!brigade->CanAdjustFormation()) return;
        resizeAmount = 0.0f;
        dragState = 2;
        wheel->LockCommand(dragMode <= 3 ? "formationresizenumcols" : "formationresizenumrows");
        KVEntityCommand* command = wheel->GetCurrentCommand();
        if (!command) return;
        command->SetTargetChosen(true);
        const KVEntityFormation* formation = brigade->GetGroupLinks().GetFormation(brigade->GetActualPosType(kind));
        const float              w = formation ? formation->GetLength() : 0.0f;
        if (leader->GetContainer().IsValid()) command->SetTarget(KVTarget(leader->GetContainer()));
        // Picks the edge being dragged. With a length of 6, mode 5 takes the front at 0, mode 4
        // the back at -6, and the side modes 2 and 3 the middle at -3.
        const float forward = dragMode == 5 ? 0.0f : dragMode == 4 ? -w : -w / 2.0f;
        const RV3Vector point = brigade->GetFormationOffset(kind, 0, forward, 0.0f);
        RV3Vector       axis;
        if (dragMode == 2 || dragMode == 3) {
            axis = brigade->GetFormationSide(kind, 0, forward, 0.0f);
            // Modes 2 and 3 share one side axis and modes 4 and 5 the facing; the even mode flips
            // it, so that the axis points outwards from the edge that was grabbed.
            if (dragMode == 2) axis = {-axis.x, -axis.y};
        } else {
            axis = brigade->GetFormationFacing(kind, 0, forward, 0.0f);
            if (dragMode == 4) axis = {-axis.x, -axis.y};
        }
        command->SetVariable(Var::kResizePt, PointData(point));
        command->SetVariable(Var::kResizeDir, PointData(axis));
        return;
    }
    // A move is only armed here, and only over a highlighted brigade. UpdateMouseCommands turns it
    // into a drag once the cursor has gone far enough, so a plain click moves nothing.
    if (selection.CountHighlighted(KVWorldObject::kTypeBrigade) != 0 && dragMode == kDragMove) dragState = 1;
}

// The order of the steps matters: drags are promoted first, then the highlight is renewed, then
// the wheel is filled from that highlight, and only then may the wheel open. The next drag mode is
// picked last.
void KVEntityGameScene::UpdateMouseCommands() {
    const KVGame*   game = GetSession();
    KVContextWheel* wheel = &GetContextWheel();
    if (!game) return;
    KVSelection& selection = Controls()->GetSelection();
    RV3Vector    local;
    ScreenToLocal(local, GetApp() ? GetApp()->GetCursorManager().GetClipPosition() : RV3Vector(0.0f, 0.0f));
    float mouse[2];
    GetMouseMapPos(mouse, nullptr);
    RV3Vector   mapPoint(mouse[0], mouse[1]);
    const float dx = local.x - pressLocalPos[0], dy = local.y - pressLocalPos[1];
    // Both sides are squared distances from the press point, which saves a square root; small
    // jitter during a click stays below the limit.
    const bool  pastThreshold = dx * dx + dy * dy > kDragThresholdSquared;
    // With no drag mode, state 2 is a box selection, which DoHighlight recognises by this same
    // pair of values.
    if (dragState == 1 && dragMode == kDragNone && pastThreshold) dragState = 2;
    if (dragMode == kDragMove && dragState == 1 && pastThreshold) BeginMoveDrag();

    // An open wheel freezes the highlight, so the object the commands were gathered for stays the
    // target while the cursor travels over the wheel. A resize or rotation in progress freezes it
    // too.
    if (wheel->state != KVContextWheel::Open && (dragMode == kDragNone || dragState == 0 || dragMode == kDragMove))
        DoHighlight();

    // Commands are offered when idle, in move mode, or during a resize or rotation that has really
    // begun. Merely hovering over a resize edge, or dragging a selection box, hides the wheel
    // instead.
    const bool candidates = selection.CountSelected(0) != 0 && mouseOverWorld &&
                            ((dragMode == kDragNone && dragState == 0) || dragMode == kDragMove ||
                             (dragMode >= 2 && dragMode <= 7 && dragState != 0));
    if (!candidates) {
        wheel->Hide();
    } else {
        KVEntityCommand* current = wheel->GetCurrentCommand();
        // A locked command, or one whose target is chosen, must survive this pass; refilling the
        // slots would replace it in the middle of the gesture.
        const bool       held = (wheel->IsLocked()) ||
                          (wheel->state != KVContextWheel::Hidden && current && current->IsTargetChosen());
        if (!held) {
            KVContextWheelSlots slots;
            int32_t             defaultIndex = 0;
            // During a move the target is where the brigade's reference point would land, not the
            // cursor itself; BeginMoveDrag works out the offset.
            if (dragMode == kDragMove && dragState == 2) mapPoint = {mapPoint.x + dragOffset[0], mapPoint.y + dragOffset[1]};
            KVCmdObject* primary = selection.GetPrimarySelection(0);
            // For another faction's object, or while a quest objective is highlighted, the slots
            // go to the wheel empty.
            if (primary && game->IsPlayerFaction(primary->GetFactionIndex()) && !GetHighlightedObjective())
                GatherContextCommands(slots, defaultIndex, mapPoint);
            wheel->SetCommands(slots, defaultIndex, selection.TrackFirstHighlighted(0), mapPoint);
        }
    }
    // Runs again on each pass of a move drag, so that the offset and facing keep up with the
    // reference brigade's formation.
    if (wheel->IsCurrentCommandOfType(Kind::kMove) && dragMode == kDragMove && dragState == 2 && pastThreshold)
        BeginMoveDrag();

    if (wheel->state != KVContextWheel::Open) {
        const KVEntityCommand* current = wheel->GetCurrentCommand();
        // The wheel opens only for a resting cursor outside any drag, with a current command other
        // than cancel and the slot at index 3 filled. If one of these fails it goes back to idle.
        if (GetMouseRestTime() > kWheelOpenRest && wheel->state != KVContextWheel::Hidden && wheel->commands[3] &&
            current && KindOf(current) != Kind::kCancel && dragState == 0) {
            RV3Vector cursorLocal;
            ScreenToLocal(cursorLocal, GetApp() ? GetApp()->GetCursorManager().GetClipPosition() : RV3Vector(0.0f, 0.0f));
            wheel->SetHoverPosition(cursorLocal);
        } else {
            wheel->SetIdle();
        }
    }
    // One special command for all the portraits: the first slot walks them.
    if (!GetPortraitSlots().empty() && GetPortraitSlots().front()) GetPortraitSlots().front()->UpdateSpecialCommand();
    // The mode may change only while idle; changing it during a press would turn one gesture into
    // another halfway through.
    if (dragState == 0) UpdateDragMode();
}

// Issues the wheel's command, or shows why it is refused, or opens the quest of a highlighted
// objective. With a session, each of these paths ends with the wheel hidden and the drag state at
// 0.
void KVEntityGameScene::OnSelectionRelease(bool toggle) {
    KVEntityWorldScene::OnSelectionRelease(toggle);
    const KVGame*   game = GetSession();
    KVContextWheel* wheel = &GetContextWheel();
    if (!game) {
        dragState = 0;
        return;
    }
    KVEntityCommand* command = wheel->GetCurrentCommand();
    // A plain click on the world issues nothing; there must be a drag or a locked command. A box
    // selection also ends in state 2, but UpdateMouseCommands has hidden the wheel for it.
    const bool       issue = wheel->state != KVContextWheel::Hidden && command &&
                       (dragState == 2 || wheel->IsLocked()) && mouseOverWorld &&
                       GetEyeHeight() < game->GetGlobals().maxUnitSelectDistance;
    if (issue) {
        if (toggle) {
            VarData one{};
            one.i = 1;
            command->SetVariable(Var::kWayPoint, one);
        } else {
            // The command object may still carry the waypoint mark from an earlier release, so it
            // is removed rather than just left unset. A move drag without the toggle also replaces
            // the paths laid so far.
            command->GetVariables().erase(Var::kWayPoint);
            if (dragMode == kDragMove) Controls()->ClearSelectedPaths();
        }
        // A move dropped on another brigade joins the groups before the order goes out.
        // IssueDefaultOrder checks the drop target as well and then withholds the move from the
        // leaders.
        if (KindOf(command) == Kind::kMove && KVBrigade::GetDropTarget().brigade.IsValid() && !command->HasError()) {
            CommitGroupMerge();
        }
        if (command->HasError()) {
            ShowCommandRefusal(command->GetErrorCode());
        } else {
            if (KVSessionSound* sound = game->GetSoundDesigner())
                sound->PlayGUISound(toggle || KindOf(command) == Kind::kMove ? kSoundCommandWaypoint
                                                                            : kSoundCommandDefault);
            command->SetTargetChosen(true);
            IssueCommand(command);
        }
    } else if (const KVQuestObjective* marker = GetHighlightedObjective()) {
        // Reached only when there was no command to issue, so a click on an objective marker never
        // competes with an order.
        ShowQuest(const_cast<KVQuestObjective*>(marker), nullptr, true);
    }
    wheel->Hide();
    dragState = 0;
}

// The macro is expanded before parsing, so text filled into it is read as markup too.
void KVEntityGameScene::ShowCommandCaption(const RV3MacroString& text) {
    auto tree = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*tree, text.Expand());
    GetCaptionManager().AddCaption(*tree);
}

// The caption and the sound come with every refusal, while the log line is held back by
// ShowCommandError when the same code repeats.
void KVEntityGameScene::ShowCommandRefusal(int32_t code) {
    const KVGame*  game = GetSession();
    RV3MacroString caption;
    caption.SetStringRef(kRefusedCommandCaption, static_cast<int32_t>(kLanguageKV));
    FormatCommandErrorText(game, code, caption, 2);
    ShowCommandCaption(caption);
    if (KVSessionSound* sound = game ? game->GetSoundDesigner() : nullptr) sound->PlayGUISound(kSoundCommandError);
    ShowCommandError(code);
}

// Orders each group once, through its leader, whichever of its members are selected; objects that
// are no brigades get the command directly. Returns 0 only without a session or command, and 1
// otherwise, even if nothing was selected.
int KVEntityGameScene::IssueDefaultOrder(KVEntityCommand* command) {
    const KVGame* game = GetSession();
    if (!game || !command) return 0;
    KVSelection& selection = Controls()->GetSelection();
    const bool merging = KindOf(command) == Kind::kMove && dragState == 2 && dragMode == kDragMove &&
                         KVBrigade::GetDropTarget().brigade.IsValid();
    PrepareBrigadesForCommand(command);
    std::vector<KVBrigade*> served;
    for (KVCmdObject* object : selection.GetLiveEntries()) {
        KVBrigade* brigade = AsBrigade(object);
        if (!brigade) {
            object->ExecuteCommand(command);
            continue;
        }
        KVBrigade* leader = brigade->GetGroupLeader(0);
        // Three selected members of one group share a leader, so the first one gives the order and
        // the other two stop here.
        if (std::find(served.begin(), served.end(), leader) != served.end()) continue;
        // True for a lone brigade, where both are false, and for a linked head, where both are
        // true. A grouped leader without a valid link gets no order.
        if (leader->IsGrouped(0) == leader->HasValidLinkAt(0)) {
            if (!leader->GetContainer().IsValid()) {
                // When only followers were picked, their leader is not in the selection yet and is
                // brought in before it is ordered.
                if (!leader->IsSelected()) selection.SetSelection(RefsOf(leader), true, false);
                leader->UpdateLeaderMesh();
                leader->CountContents();
            }
            if (!merging) leader->ExecuteCommand(command);
        }
        served.push_back(leader);
    }
    Controls()->ReleaseMarkedObjects();
    return 1;
}

// The command is destroyed when this returns, so nothing reached through IssueCommand may keep the
// raw pointer. An invalid target creates the command without one.
void KVEntityGameScene::IssueNamedCommand(const std::string& name, const KVCmdObject::Ref& target) {
    if (!GetApp() || !GetApp()->GetEntityManager()) return;
    RV3EntityManagerServices&        entities = *GetApp()->GetEntityManager();
    std::unique_ptr<KVEntityCommand> command =
        target.IsValid() ? KVEntityCommand::Create(entities, name, KVTarget(target)) : KVEntityCommand::Create(entities, name);
    IssueCommand(command.get());
}

// Works on the selected group heads outside containers; the command itself is not read.
void KVEntityGameScene::PrepareBrigadesForCommand(KVEntityCommand*) {
    const KVGame* game = GetSession();
    if (!game) return;
    const std::vector<KVBrigade*> brigades = Controls()->GetSelection().GetLiveBrigades();
    // A group's head that walks on its own starts from its formation's targets again.
    for (KVBrigade* brigade : brigades)
        if (brigade->HasValidLinkAt(0) && !brigade->GetContainer().IsValid()) brigade->UpdateMoveTarget();
    // The heads of groups centre their rows and take their slowest member's pace.
    for (KVBrigade* brigade : brigades) {
        if (!brigade->HasValidLinkAt(0) || brigade->GetContainer().IsValid()) continue;
        brigade->CenterGroupOffsets(0);
        brigade->UpdateGroupSpeeds();
        brigade->CountContents();
    }
}

// Fills the wheel's slots for the cursor position. A primary that is no brigade makes a single
// offer of its own; brigades have their order codes merged, and the slots are built from the
// result.
void KVEntityGameScene::GatherContextCommands(KVContextWheelSlots& out, int32_t& defaultIndex,
                                              const RV3Vector& mapPoint) {
    const KVGame* game = GetSession();
    if (!game) return;
    KVSelection& selection = Controls()->GetSelection();
    KVCmdObject* primary = selection.GetPrimarySelection(0);
    if (!primary) return;
    auto* primaryBrigade = AsBrigade(primary);
    if (!primaryBrigade) {
        KVCommandButtonInfo offer;
        primary->GetContextCommand(offer, defaultIndex);
        // The object chooses its own slot, and an index outside the wheel falls back to 0, since
        // it is used to write into the slots below.
        if (defaultIndex < 0 || defaultIndex >= static_cast<int32_t>(out.size())) defaultIndex = 0;
        out[static_cast<std::size_t>(defaultIndex)] = std::move(offer);
        return;
    }
    const std::vector<KVBrigade*> selected = selection.GetLiveBrigades();
    const uint32_t n = static_cast<uint32_t>(selected.size());
    KVBrigade*     root = primaryBrigade->GetGroupLeader(0);
    const auto     merged = [](const std::vector<KVBrigade*>& from) {
        KVContextOrderCodes codes;
        bool                first = true;
        for (KVBrigade* brigade : from) {
            brigade->UpdateContextOrderCodes();
            // The first brigade's codes are taken as they stand, so the default value never enters
            // the merge; an empty list returns that default.
            codes = first ? brigade->GetContextOrderCodes()
                          : MergeContextOrderCodes(codes, brigade->GetContextOrderCodes());
            first = false;
        }
        return codes;
    };
    KVContextOrderCodes codes;
    // One brigade, or a selection matching its whole group, counts as the group. Picking one
    // member out of four gives n = 1, and the codes then come from all of the leader's followers.
    if (n < 2 || (n == root->CountGroupMembers(0, false) && root->FindGroupMember(0, 1, 0, false, false))) {
        if (!root->HasValidLinkAt(0) || root->GetContainer().IsValid()) {
            root->UpdateContextOrderCodes();
            codes = root->GetContextOrderCodes();
        } else {
            std::vector<KVBrigade*> followers;
            // The head itself is left out, and the cap ends the walk even if the follower links
            // formed a loop.
            for (KVBrigade* at = root->GetFollower(0); at && followers.size() < static_cast<std::size_t>(KVBrigade::kMaxGroupWalk);
                 at = at->GetFollower(0))
                followers.push_back(at);
            codes = merged(followers);
        }
    } else {
        std::vector<KVBrigade*> members;
        for (KVBrigade* brigade : selected)
            if (!brigade->HasValidLinkAt(0)) members.push_back(brigade);
        codes = merged(members);
    }
    KVBrigade::GetContextCommands(GetApp(), *Roles(), codes, out, defaultIndex, mapPoint);
}

// Turns a press on a highlighted brigade into a move drag and records how the brigade lies
// relative to the press point.
void KVEntityGameScene::BeginMoveDrag() {
    const KVGame* game = GetSession();
    if (!game) return;
    KVSelection& selection = Controls()->GetSelection();
    if (selection.CountHighlighted(KVWorldObject::kTypeBrigade) == 0) return;
    dragState = 2;
    auto* highlighted = AsBrigade(selection.GetFirstHighlighted(KVWorldObject::kTypeBrigade));
    // Grabbing an unselected brigade selects it first, so that the reference below is taken from
    // the new selection.
    if (highlighted && !highlighted->IsSelected()) selection.SetSelection(RefsOf(highlighted), false, true);
    auto*          reference = AsBrigade(selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
    const uint32_t count = selection.CountSelected(KVWorldObject::kTypeBrigade);
    // Several selected brigades whose primary is only a follower have no common reference, so the
    // drag uses the bare cursor and a fixed facing. A single selected follower can still serve.
    if (!reference || (reference->GetGroupLeader(0) != reference && count != 1)) {
        dragOffset = {0.0f, 0.0f};
        dragFacing = {0.0f, -1.0f};
        return;
    }
    const int32_t   kind = reference->GetFormationKind();
    const RV3Vector facing = reference->GetFormationFacing(kind, 0, 0.0f, 0.0f);
    const RV3Vector point = reference->GetFormationOffset(kind, 0, 0.0f, 0.0f);
    dragFacing = {facing.x, facing.y};
    // Keeps the grabbed spot under the cursor. Pressed at (10, 10) with the reference at (12, 9),
    // the offset is (2, -1), so a cursor at (20, 20) aims at (22, 19).
    dragOffset = {point.x - pressMapPos[0], point.y - pressMapPos[1]};
    SelectionRefresh().AddBits(KVSelectionRefresh::kRefreshAll);
}

bool KVEntityGameScene::UpdateCursor() {
    RV3App* app = GetApp();
    const KVGame* game = GetSession();
    if (!app || !game) return true;
    RV3CursorManager& cursors = app->GetCursorManager();
    // An id without a loaded cursor is ignored, which leaves the previous shape in place.
    const auto        show = [&cursors](uint32_t id) {
        if (id < cursors.GetIdMap().size() && cursors.GetIdMap()[id]) cursors.SetCursor(id);
    };
    // The first matching case wins, from the camera's action down to the current command. Being a
    // lambda, it can return early from each case and the extra layers are still hidden afterwards.
    const auto choose = [&]() {
        if (const CameraLogic* camera = GetCameraLogic()) {
            const int32_t action = camera->GetActionCursor();
            if (action != CameraLogic::kNoCursor && action >= 0 && static_cast<uint32_t>(action) != kCursorNone) {
                show(static_cast<uint32_t>(action));
                return;
            }
        }
        if (GetEyeHeight() > game->GetGlobals().maxCitySelectDistance) {
            show(kCursorOpenHand);
            return;
        }
        const KVContextWheel*  wheel = &GetContextWheel();
        const KVEntityCommand* current = wheel->GetCurrentCommand();
        if (wheel && wheel->state == KVContextWheel::Open) {
            show(kCursorNone);
            return;
        }
        if (current && current->HasError()) {
            show(kCursorIllegal);
            return;
        }
        KVSelection& selection = Controls()->GetSelection();
        if (dragMode == kDragMove) {
            bool overOwnSelected = false;
            if (KVCmdObject* hovered = selection.GetFirstHighlighted(0))
                overOwnSelected = hovered->IsSelected() && game->IsPlayerFaction(hovered->GetFactionIndex());
            // Once the drag runs, the move shape lasts only while the wheel still offers a move;
            // otherwise the tests below pick the shape of the command that took its place.
            if ((dragState == 2 && wheel && wheel->IsCurrentCommandOfType(Kind::kMove)) ||
                (dragState != 2 && overOwnSelected)) {
                show(kCursorMoveBrigade);
                return;
            }
        } else if (dragMode >= 2 && dragMode <= 5) {
            show(kCursorResizeBrigade);
            // The main cursor layer disappears while an edge is being dragged and returns when the
            // drag ends.
            cursors.SetVisible(dragState != 2, 0);
            return;
        } else if (dragMode == kDragRotate) {
            show(kCursorRotateBrigade);
            return;
        }
        if (!current) {
            // Off the world, a grid button under the pointer shows the cursor of its command.
            const KVEntityCommand* hovered = mouseOverWorld ? nullptr : GridCommandAt(*this, cursors.GetClipPosition());
            const KVEntityCommandType* type = hovered ? hovered->GetCommandType() : nullptr;
            show(type ? type->GetCursor() : kCursorNormal);
            return;
        }
        show(current->GetCommandType() ? current->GetCommandType()->GetCursor() : kCursorNormal);
    };
    choose();
    HideCursorExtras();
    return true;
}

// Starts at layer 1, because layer 0 is the main cursor, whose visibility UpdateCursor sets
// itself.
void KVEntityGameScene::HideCursorExtras() {
    if (!GetApp()) return;
    RV3CursorManager& cursors = GetApp()->GetCursorManager();
    const auto        count = static_cast<int32_t>(cursors.GetSpriteWindows().size());
    for (int32_t layer = 1; layer < count; ++layer) cursors.SetVisible(false, layer);
}

// Logs an error once until a different one is logged. The code is remembered only after the
// message is added, so an error that lacks its text does not block later ones.
void KVEntityGameScene::ShowCommandError(int32_t code) {
    if (code == lastCommandError) return;
    const uint32_t index = KVEntityCommandType::GetErrorTextIndex(code);
    const RV3Language& texts = GetLanguage(kLanguageKV);
    if (index == 0 || !texts.HasPairString(index, kBodyField)) return;
    const RV3LanguageEntry* line = nullptr;
    if (!texts.TryGetString(kErrorLogLine, line)) return;
    auto markup = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*markup, LanguageEntryText(line));
    RV3XMLTree errorText;
    RV3XMLElement::Parse(errorText, LanguageEntryText(texts.GetString(texts.GetPairIndex(index, kBodyField))));
    // The log line is a template, and the error's own text goes under its element with the id
    // "error".
    markup->AddChildUnderId(errorText, L"error", true);
    MessageLogItem item;
    item.markup = std::move(markup);
    item.sound = kSoundNone;
    AddLogMessage(std::move(item));
    lastCommandError = code;
}
