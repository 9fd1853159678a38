// The game scene's command previews: which object previews the wheel's
// command for the selection each frame, the formation a selection would
// take, the merge a drag onto a group proposes, and the path lines.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVEntityArmyLayout.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVContextWheel.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using VarData = KVEntityCommandType::KVCommandVariableData;
using CmdObjectRef = KVWorldContext::CmdObjectRef;

constexpr int32_t kMoveDragMode = 1;
// The army layout's spacing for a previewed selection of several brigades.
constexpr float kPreviewLayoutSpacing = 12.0f;
// Path lines: 3 % of the eye height, within these bounds.
constexpr float kPathWidthFactor = 0.03f, kPathWidthMin = 0.2f, kPathWidthMax = 1.0f;

[[noreturn]] void ThrowPreviewError(const std::string& text, int32_t line) {
    throw RV3Exception(text, "KVGameScene", line);
}

KVBrigade* BrigadeOf(KVCmdObject* object) { return dynamic_cast<KVBrigade*>(object); }

bool TargetsObject(const KVEntityCommand& command) {
    return (command.GetTarget().GetKind() & KVTarget::kKindObject) != 0;
}

VarData VectorData(const RV3Vector& point) {
    VarData data{};
    data.point[0] = point.x;
    data.point[1] = point.y;
    return data;
}

// The whole group of the leader is selected.
bool WholeGroupSelected(const KVBrigade& leader) { return leader.FindGroupMember(0, 1, 0, false, false); }

}  // namespace

float KVEntityGameScene::CommandPathWidth(float eyeHeight) {
    return std::clamp(eyeHeight * kPathWidthFactor, kPathWidthMin, kPathWidthMax);
}

void KVEntityGameScene::PreviewSiegeFormation() {
    KVGame* game = GetGame();
    if (!game) return;
    game->ReleaseMarkedObjects();
    KVBrigade::GetDropTarget() = {};
    try {
        PreviewSelection();
    } catch (const RV3Exception& error) {
        // The frame shows no preview; the text goes to the console the first time it is met.
        if (m_reportedPreviewErrors.insert(error.NarrowMessage()).second && GetApp())
            GetApp()->PrintConsoleLine(error.WideMessage());
    }
}

void KVEntityGameScene::PreviewSelection() {
    KVGame&          game = *GetGame();
    KVSelection&     selection = game.GetSelection();
    KVEntityCommand* command = GetContextWheel().GetCurrentCommand();
    const std::vector<KVCmdObject*> selected = selection.GetLiveEntries();
    if (selected.empty() || !command || command->HasError()) return;
    const float restTime = GetMouseRestTime();
    KVBrigade*  first = BrigadeOf(selected.front());
    if (!first) {
        for (KVCmdObject* object : selected) object->PreviewCommand(GetPreviewView(), command, restTime);
        return;
    }

    const bool        targetsObject = TargetsObject(*command);
    const CmdObjectRef target = command->GetTarget().GetObject();
    const bool        moveDrag = dragState == 2 && dragMode == kMoveDragMode;
    bool              allInside = targetsObject && target.IsValid() && !moveDrag;
    if (allInside)
        for (KVBrigade* brigade : selection.GetLiveBrigades()) {
            const CmdObjectRef& carrier = brigade->GetGroupLeader(0)->GetContainer();
            if (!carrier.IsValid() || carrier->GetID() != target->GetID()) {
                allInside = false;
                break;
            }
        }
    if (targetsObject && !allInside) ResetFormationPreview(false);

    const KVEntityCommandType* type = command->GetCommandType();
    const CmdObjectRef&        attached = first->GetContainer();
    const bool                 isMove = command->GetCommandKind() == Kind::kMove;
    const bool formationDue =
        (isMove && (command->IsTargetChosen() || dragState == 2)) ||
        (attached.IsValid() && !targetsObject &&
         (!target.IsValid() || target->GetID() != attached->GetID() ||
          (type && type->GetFormationDisplay() == KVEntityCommandType::kFormationAlways)));
    if (formationDue) {
        PreviewGroupFormation(targetsObject);
        first->GetGroupLeader(1)->PreviewCommand(GetPreviewView(), command, restTime);
        return;
    }
    const int32_t kind = command->GetCommandKind();
    if (targetsObject && kind != Kind::kFormationResizeNumRows && kind != Kind::kFormationResizeNumCols) {
        if (!target.IsValid()) return;
        const int32_t side = first->IsWaterUnit() ? 1 : 0;
        KVBrigade*    leader = target->FindSiegeBrigade(side);
        if (leader) {
            leader->PreviewCommand(GetPreviewView(), command, restTime);
        } else if (dynamic_cast<KVCity*>(target.Get())) {
            ThrowPreviewError("Error previewing command (" + (type ? type->GetCommandName() : std::string()) +
                                  ") siege formation. Siege leader not found for target. (" +
                                  std::to_string(target->GetObjectType()) + ")",
                              __LINE__);
        }
        return;
    }
    for (KVCmdObject* object : selected) object->PreviewCommand(GetPreviewView(), command, restTime);
}

void KVEntityGameScene::PreviewGroupFormation(bool targetsObject) {
    KVGame* game = GetGame();
    if (!game) return;
    KVSelection& selection = game->GetSelection();
    KVBrigade*   hovered = BrigadeOf(selection.GetFirstHighlighted(KVWorldObject::kTypeBrigade));
    if (hovered && hovered->GetContainer().IsValid()) hovered = nullptr;
    if (hovered && !hovered->IsSelected()) {
        CmdObjectRef ref;
        hovered->GetTrackedSelf(ref);
        if (ref.IsValid()) selection.SetSelection({ref}, true, false);
    }
    const std::vector<KVBrigade*> brigades = selection.GetLiveBrigades();
    const auto previewOne = [targetsObject](KVBrigade& brigade) {
        brigade.BeginPreview();
        brigade.BeginFormationPreview(targetsObject && brigade.GetContainer().IsValid());
    };
    if (brigades.size() == 1) {
        previewOne(*brigades.front());
        return;
    }
    if (hovered) {
        previewOne(*hovered);
        return;
    }
    std::vector<KVBrigade*> loose;
    for (KVBrigade* brigade : brigades) {
        brigade->BeginPreview();
        if (!brigade->HasValidLinkAt(0)) {
            loose.push_back(brigade);
            continue;
        }
        if (!WholeGroupSelected(*brigade))
            ThrowPreviewError("Error previewing group merge. Sub-group is not all selected.", __LINE__);
    }
    if (loose.empty()) return;
    KVBrigade* dummy = game->CreateDummyBrigade(loose.front());
    if (!dummy) return;
    dummy->BeginPreview();
    KVEntityArmyLayout::Arrange(dummy, loose, true, kPreviewLayoutSpacing);
    KVBrigade* subLeader = nullptr;
    float      nearest = 0.0f;
    for (KVBrigade* at = dummy->GetFollower(1); at; at = at->GetFollower(1)) {
        const float lateral = std::fabs(at->GetGroupLinks().GetSlotOffset(KVBrigade::kPreviewSlot).x);
        if (!subLeader || lateral < nearest) {
            subLeader = at;
            nearest = lateral;
        }
    }
    if (!subLeader) ThrowPreviewError("Error finding sub-leader to place preview group.", __LINE__);
    RV3Vector position, facing;
    subLeader->GetPosition2D(position);
    subLeader->GetDirection(facing);
    dummy->SetPosition(position);
    dummy->SetFacing(facing, true, false);
}

void KVEntityGameScene::ResetFormationPreview(bool onlyPartialGroups) {
    KVGame* game = GetGame();
    if (!game) return;
    for (KVBrigade* brigade : game->GetSelection().GetLiveBrigades()) {
        KVBrigade* leader = brigade->GetGroupLeader(0);
        if (!leader->GetGroupLinks().GetFormation(KVBrigade::FormationSlotGroupTarget) && !leader->HasValidLinkAt(0))
            continue;
        if (onlyPartialGroups && WholeGroupSelected(*leader)) continue;
        leader->EndPreview(false);
        if (brigade != leader) brigade->EndPreview(false);
    }
}

int32_t KVEntityGameScene::CommitGroupMerge() {
    KVGame* game = GetGame();
    if (!game) return 0;
    KVSelection&               selection = game->GetSelection();
    const KVBrigade::DropTarget drop = KVBrigade::GetDropTarget();
    KVEntityCommand*           command = GetContextWheel().GetCurrentCommand();
    KVBrigade*                 target = drop.brigade.Get();
    if (!target || !command || command->GetCommandKind() != Kind::kMove ||
        selection.CountSelected(KVWorldObject::kTypeBrigade) != 1)
        return 0;
    auto* dragged = BrigadeOf(selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
    if (!dragged || dragged == target) return 0;
    target->GetGroupLeader(0)->EndPreview(false);
    float moved = 0.0f;
    dragged->DragFormation(target, drop.side, drop.offset, 0, moved);
    const int32_t   kind = drop.slotKind;
    const RV3Vector point = dragged->GetFormationOffset(kind, 0, 0.0f, 0.0f);
    const RV3Vector facing = target->GetFormationFacing(kind, 0, 0.0f, 0.0f);
    command->SetVariable(Var::kDir, VectorData(facing));
    command->SetTarget(KVTarget(point));
    if (!game->FindPathRegionAt(point)) return 0;
    command->SetTargetChosen(true);
    return 1;
}

void KVEntityGameScene::DrawCommandPaths() {
    KVGame* game = GetGame();
    if (!game) return;
    KVOrderOverlay overlay;
    overlay.list = &GetRenderList();
    overlay.cameraDistance = GetEyeHeight();
    overlay.cursorGround = [this] {
        float mouse[2];
        GetMouseMapPos(mouse, nullptr);
        return RV3Vector(mouse[0], mouse[1]);
    }();
    KVSelection& selection = game->GetSelection();
    overlay.selectionCount = static_cast<int32_t>(selection.CountSelected(0));
    const float width = CommandPathWidth(GetEyeHeight());
    const bool  controlAll = GetApp() && GetApp()->GetDebug();
    for (KVCmdObject* object : selection.GetLiveEntries()) {
        KVBrigade* brigade = BrigadeOf(object);
        if (!brigade) break;
        if (!controlAll && !game->IsPlayerFaction(brigade->GetFactionIndex())) continue;
        if (!controlAll && brigade->GetGroupLinks().HasLink(KVBrigade::GroupLinkFront, 0) &&
            !brigade->GetGroupLinks().GetFormation(KVBrigade::FormationSlotCurrent))
            continue;
        brigade->DrawPathRibbon(overlay, width);
    }
    KVEntityCommand* command = GetContextWheel().GetCurrentCommand();
    if (!mouseOverWorld || !command) return;
    for (KVBrigade* brigade : selection.GetLiveBrigades()) brigade->DrawPath(overlay, command);
}
