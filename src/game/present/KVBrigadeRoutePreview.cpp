#include <algorithm>
#include <cmath>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormationBox.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathMesh.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

using Kind     = KVEntityCommandType::KVCommand;
using Variable = KVEntityCommandType::KVCommandVariableType;

// Room for one mesh: the scene's dynamic buffers hold 3000 vertices and 8000 indices.
constexpr uint32_t kMeshVertexRoom = 3000;
constexpr uint32_t kMeshIndexRoom  = 8000;
// A resize drag gives the formation one row (or unit per row) for each such stretch of the
// screen (clip units) it runs out along the edge's outward direction.
constexpr float kResizeStep = 0.15f;

bool IsGroupOrder(int32_t kind) {
    return kind == Kind::kMoveDrag || kind == Kind::kFormationResizeNumRows || kind == Kind::kFormationResizeNumCols ||
           kind == Kind::kSiege;
}

RV3Vector Normalised(const RV3Vector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length <= 0.0f) return {0.0f, 1.0f};
    return {v.x / length, v.y / length};
}

RV3Vector PointOf(const KVEntityCommandType::KVCommandVariableData& data) { return {data.point[0], data.point[1]}; }

void StorePoint(KVEntityCommand& command, Variable variable, const RV3Vector& point) {
    KVEntityCommandType::KVCommandVariableData data{};
    data.point[0] = point.x;
    data.point[1] = point.y;
    command.SetVariable(variable, data);
}

// The preview's direction: the stored one, else straight on from the brigade to the target.
RV3Vector PreviewFacing(const KVEntityCommand& command, const RV3Vector& from, const RV3Vector& target) {
    KVEntityCommandType::KVCommandVariableData data{};
    if (command.GetVariable(Variable::kDir, data)) return Normalised(PointOf(data));
    return Normalised(target - from);
}

void DrawOrderMeshEntry(void* owner, RV3EntityMesh*, RV3Shader* shader, const std::array<float, 3>&) {
    const auto* mesh = static_cast<const KVBrigade::OrderMesh*>(owner);
    if (mesh->drawer) mesh->drawer->DrawOrderMesh(mesh->vertices, mesh->indices, shader);
}

void DrawSearchEntry(void* owner, RV3EntityMesh*, RV3Shader* shader, const std::array<float, 3>&) {
    static_cast<KVPathSearch*>(owner)->DrawPathMesh(shader);
}

void DrawRibbonEntry(void* owner, RV3EntityMesh*, RV3Shader* shader, const std::array<float, 3>&) {
    static_cast<KVPathMesh*>(owner)->Draw(shader);
}

// The order's target would turn the brigade away at its door: an Enter order at a place whose
// availability for the brigade is a refusal (a busy way in only makes it wait).
bool TargetRefuses(KVBrigade& brigade, const KVEntityCommand& command, const KVCmdObject::Ref& targetObject) {
    if (!targetObject.IsValid() || command.GetCommandKind() != Kind::kEnter) return false;
    KVCmdObject::Ref self;
    brigade.GetTrackedSelf(self);
    const int32_t code = targetObject->CanBeEnteredBy({self});
    return code != KVEntityCommandType::kErrNone && code != KVEntityCommandType::kErrExitbusy;
}

// An order at the brigade's own side, or any order of the player's brigade.
bool TargetsOwnSide(const KVBrigade& brigade, const KVEntityCommand& command) {
    const KVCmdObject::Ref targetObject = command.GetTarget().GetObject();
    const KVWorldContext*  world        = brigade.GetWorld();
    return (targetObject.IsValid() && targetObject->GetFactionIndex() == brigade.GetFactionIndex()) ||
           (world && world->Factions().IsPlayerFaction(brigade.GetFactionIndex()));
}

}  // namespace

int32_t KVBrigade::PlotRoutePreview(KVOrderOverlay& view, KVEntityCommand* command, float width) {
    if (!command) return 1;
    const int32_t kind = command->GetCommandKind();

    // A group previews once, through its layer-1 leader.
    if (!(view.selectionCount == 1 && IsGroupOrder(kind))) {
        KVBrigade* leader = IsGrouped(1) ? GetGroupLeader(1) : IsGrouped(0) ? GetGroupLeader(0) : nullptr;
        if (leader && leader != this) {
            if (!leader->IsSelected()) leader->PlotRoutePreview(view, command, width);
            return 1;
        }
    }
    if (m_hasOrderMeshes && m_orderMeshFrame == view.frame) return 1;

    // An order for the brigade's own side drops the old preview once the brigade moved on.
    const KVCmdObject::Ref targetObject = command->GetTarget().GetObject();
    if (TargetsOwnSide(*this, *command)) {
        const RV3Vector d = m_pos - m_goal;
        if (GetPendingCommand() || d.x * d.x + d.y * d.y > 0.01f || TargetRefuses(*this, *command, targetObject))
            command->ReleasePathSearches(GetID());
    }

    // A resize acts where the formation stands: its order has no target of its own.
    const bool      resize = kind == Kind::kFormationResizeNumRows || kind == Kind::kFormationResizeNumCols;
    const RV3Vector target = resize && command->GetTarget().GetKind() == KVTarget::kKindNone
                                 ? m_pos
                                 : command->GetTarget().GetPosition();

    // A brigade inside a container sets out from the exit the container offers towards the
    // target; the order keeps that exit for the brigade to leave by.
    KVCmdObject*          container = GetContainer().Get();
    KVWorldContext*       world     = GetWorld();
    bool                  exitKnown = false;
    RV3Vector             start     = m_pos;
    if (container && !m_pathSegment && world && world->Selection().GetFirstSelected()) {
        ExitPosition exit;
        try {
            exit = container->GetExitPosition(target, IsWaterUnit());
        } catch (const RV3Exception&) {
            // A place without a way out towards the target (no gate, or a kind without exits).
            RV3_THROW(RV3Exception, std::string("Can't find container exit."), "KVBrigade");
        }
        StorePoint(*command, Variable::kExitPt, exit.point);
        StorePoint(*command, Variable::kExitDir, exit.direction);
        command->SetFloatVariable(Variable::kExitWidth, exit.width);
        command->SetIntVariable(Variable::kExitGate, exit.gate);
        if (!(GetFlags() & kFlagInPreviewList)) BeginFormationPreview(false);
        exitKnown = true;
        start     = exit.point;
    }

    // The path the order would take, from where the brigade stands or from its exit; one walking
    // a siege path previews none, nor does a brigade the player does not command (another side's
    // brigade in the selection is only looked at).
    const KVEntityCommand* pending = GetPendingCommand();
    const bool waitsForMove = !pending || pending->GetCommandKind() == Kind::kMove;
    const bool mayPlot = m_dummy ? IsGrouped(0) || IsGrouped(1) : true;
    const bool commanded = world && world->Factions().IsPlayerFaction(GetFactionIndex());
    if (command->GetCommandType()->UsesPath() && commanded && waitsForMove && !m_pathSegment && mayPlot &&
        (!container || exitKnown)) {
        if (IsPointBlockedFor(target, nullptr)) {
            if (!command->HasError()) command->SetErrorCode(KVEntityCommandType::kErrTerrainblocked);
        } else {
            const uint32_t id = GetID();
            const bool moved = !command->HasPathSearches(id) ||
                               command->GetLastPathSearchGoal(id).DistanceSquared(target) > 0.0001f;
            if (moved)
                if (KVPathRegionGraph* graph = GetPathFinder())
                    if (KVPathSearch* search = graph->RequestPath(start, target, IsWaterUnit(), GetPathRadius(), true,
                                                                  true, true, nullptr, "Brigade Preview"))
                        command->AddPathSearch(id, search);
            // A way the search could not find (this brigade's or another's of the order) is the
            // order's error.
            if (!command->HasError() && command->AnyPathSearchFailed())
                command->SetErrorCode(KVEntityCommandType::kErrPathnotfound);
        }
    }
    if (kind == Kind::kSiege) {
        if (!m_pathSegment)
            RV3_THROW(RV3Exception, std::string("Error trying to preview siege command with non siege leader"),
                      "KVBrigade");
        if (!targetObject.IsValid() || targetObject.Get() != GetContainer().Get())
            RV3_THROW(RV3Exception, std::string("Siege targets don't match when preview siege command."),
                      "KVBrigade");
        PreviewSiegeRow(view, *command, *targetObject);
    }

    if (kind == Kind::kFormationRotate || kind == Kind::kFormationRotateTarget) {
        const RV3Vector toCursor = view.cursorGround - m_centre;
        if (toCursor.x * toCursor.x + toCursor.y * toCursor.y >= 1.0f) {
            RV3Vector dir = Normalised(toCursor);
            KVEntityCommandType::KVCommandVariableData offset{};
            if (command->GetVariable(Variable::kDirOffset, offset)) {
                const float c = std::cos(offset.f);
                const float s = std::sin(offset.f);
                dir = {dir.x * c - dir.y * s, dir.x * s + dir.y * c};
            }
            StorePoint(*command, Variable::kDir, dir);
        }
    } else if (!resize && kind != Kind::kSiege) {
        KVEntityCommandType::KVCommandVariableData click{};
        if (command->GetVariable(Variable::kClickGuiPos, click)) {
            const RV3Vector moved = view.cursorScreen - PointOf(click);
            const RV3Vector toCursor = view.cursorGround - target;
            if (moved.x * moved.x + moved.y * moved.y > 0.0025f &&
                toCursor.x * toCursor.x + toCursor.y * toCursor.y > 0.0f) {
                StorePoint(*command, Variable::kDir, Normalised(toCursor));
                command->SetIntVariable(Variable::kDrag, 1);
            }
        }
    }

    // The target formation at the target: each brigade's outline, each row's frame, and the
    // rotation markers while the order display shows.
    m_orderMeshes.clear();
    m_orderMeshFrame = view.frame;
    m_hasOrderMeshes = true;
    if (resize) PreviewResize(view, *command, kind);
    else BeginFormationPreview(kind == Kind::kSiege);
    const RV3Vector facing = PreviewFacing(*command, m_pos, target);
    const int32_t   layer  = resize ? 0 : IsGrouped(1) ? 1 : 0;

    auto build = [&](OrderMeshKind meshKind, KVBrigade& brigade, auto&& write) {
        OrderMesh mesh;
        mesh.kind    = meshKind;
        mesh.brigade = &brigade;
        mesh.drawer  = view.drawer;
        mesh.vertices.resize(kMeshVertexRoom);
        mesh.indices.resize(kMeshIndexRoom);
        KVMeshVertex* vertexCursor = mesh.vertices.data();
        uint16_t*     indexCursor  = mesh.indices.data();
        uint32_t      vertexRoom   = kMeshVertexRoom;
        uint32_t      indexRoom    = kMeshIndexRoom;
        if (!write(vertexCursor, vertexRoom, indexCursor, indexRoom)) return;
        mesh.vertices.resize(kMeshVertexRoom - vertexRoom);
        mesh.indices.resize(kMeshIndexRoom - indexRoom);
        if (mesh.indices.empty()) return;
        m_orderMeshes.push_back(std::move(mesh));
        if (view.list)
            view.list->AddRenderObject(kOrderMeshLayer, 0, 0, &DrawOrderMeshEntry, &m_orderMeshes.back(), nullptr,
                                       {static_cast<float>(meshKind), 0.0f, 0.0f}, 0);
    };

    // A resize shows the group where its formations stand, at their own targets.
    if (resize) {
        KVBrigade* first = IsGrouped(0) ? GetGroupLeader(0) : this;
        int walked = 0;
        for (KVBrigade* member = first; member && walked < kMaxGroupWalk; member = member->GetFollower(0), ++walked) {
            if (member->IsDummy()) continue;
            build(OrderMeshKind::FormationOutline, *member,
                  [&](KVMeshVertex*& vc, uint32_t& vr, uint16_t*& ic, uint32_t& ir) {
                      return member->BuildFormationOutline(vc, vr, ic, 0, ir, member->GetFormationKind(), 0, false, 0);
                  });
        }
        return 1;
    }

    int walked = 0;
    for (KVBrigade* member = this; member && walked < kMaxGroupWalk;
         member = layer == 1 ? member->GetFollower(1) : nullptr, ++walked) {
        if (member->IsDummy()) continue;
        build(OrderMeshKind::FormationOutline, *member,
              [&](KVMeshVertex*& vc, uint32_t& vr, uint16_t*& ic, uint32_t& ir) {
                  return member->BuildFormationOutline(vc, vr, ic, 0, ir, FormationSlotPreview, layer, false, 0,
                                                       &target, &facing);
              });
        if (member->IsGrouped(layer) && member->GetRowHead(layer) == member)
            build(OrderMeshKind::RowOutline, *member, [&](KVMeshVertex*& vc, uint32_t& vr, uint16_t*& ic, uint32_t& ir) {
                return member->BuildGroupOutline(vc, vr, ic, 0, ir, FormationSlotPreview, layer, 2, &target, &facing);
            });
        if (view.orderDisplayShown)
            build(OrderMeshKind::RotationMarker, *member,
                  [&](KVMeshVertex*& vc, uint32_t& vr, uint16_t*& ic, uint32_t& ir) {
                      return member->BuildFormationMarker(vc, vr, ic, 0, ir, FormationSlotPreview, layer, false, 1,
                                                          0.0f, 0.0f, &target, &facing);
                  });
    }
    return 1;
}

KVBrigade* KVBrigade::PreviewResize(const KVOrderOverlay& view, const KVEntityCommand& command, int32_t kind) {
    KVEntityCommandType::KVCommandVariableData pointData{}, axisData{};
    if (!view.groundToScreen || !command.GetVariable(Variable::kResizePt, pointData) ||
        !command.GetVariable(Variable::kResizeDir, axisData))
        return nullptr;
    // The edge's outward direction as the screen shows it there; the press put the cursor in the
    // screen's middle, so where it is now is how far it was dragged.
    const RV3Vector point = PointOf(pointData);
    const RV3Vector from  = view.groundToScreen(point);
    const RV3Vector along = view.groundToScreen(point + PointOf(axisData)) - from;
    const float     span  = std::sqrt(along.x * along.x + along.y * along.y);
    if (!(span > 1e-6f)) return nullptr;
    const float dragged = (view.cursorScreen.x * along.x + view.cursorScreen.y * along.y) / span;
    const float steps   = std::clamp(std::floor(dragged / kResizeStep), -1.0e6f, 1.0e6f);
    const auto  wanted  = static_cast<int64_t>(steps);

    KVBrigade* leader = GetGroupLeader(0);
    KVBrigade* owner  = leader && !leader->IsDummy() ? leader : this;
    auto*      box    = dynamic_cast<KVEntityFormationBox*>(owner->GetTargetFormation());
    if (!box) return nullptr;
    // The box keeps its count within what its units fill.
    if (kind == Kind::kFormationResizeNumRows)
        box->ChangeDepth(static_cast<int32_t>(wanted - static_cast<int64_t>(box->GetRowUnits().size())));
    else
        box->ChangeWidth(static_cast<int32_t>(wanted - static_cast<int64_t>(box->GetFrontRowUnits())));
    owner->AssignFormationSlots(true);
    // Its row stands side by side again around the new width.
    if (owner->IsGrouped(0))
        if (KVBrigade* head = owner->GetRowHead(0); head && !head->IsDummy()) head->CentreRow(0);
    return owner;
}

void KVBrigade::PreviewSiegeRow(const KVOrderOverlay& view, KVEntityCommand& command, KVCmdObject& place) {
    std::vector<KVBrigade*> row;
    if (KVWorldContext* world = GetWorld())
        for (const KVCmdObject::Ref& ref : world->Selection().GetSelectedObjects()) {
            if (!ref.IsValid()) continue;
            KVBrigade* brigade = ref->ToBrigade();
            if (!brigade)
                RV3_THROW(RV3Exception, std::string("Non-brigade selected when trying to preview siege formation."),
                          "KVBrigade");
            if (!brigade->IsDummy()) row.push_back(brigade);
        }
    if (row.empty()) return;

    // The row goes in where the cursor points along the line, as far as it fits between the
    // brigades already previewed there.
    float along = 0.0f;
    m_pathSegment->GetClosestDistance(view.cursorGround, along, nullptr);
    float width = 0.0f;
    for (const KVBrigade* brigade : row) width += brigade->GetMinimumRowWidth();
    along = FitPreviewInRow(along, width);
    if (!place.AddToSiege(row, this, along, true)) {
        command.SetErrorCode(KVEntityCommandType::kErrInsufficientsiegespace);
        return;
    }
    KVPathRegionGraph* graph = GetPathFinder();
    if (!graph) return;
    for (KVBrigade* brigade : row) {
        // Its spot: the point of the line at its place along the row.
        RV3Vector spot;
        m_pathSegment->PointAtExtended(brigade->GetGroupLinks().GetSlotOffset(FormationSlotPreview).x, spot);
        const uint32_t  id   = brigade->GetID();
        if (command.HasPathSearches(id) && command.GetLastPathSearchGoal(id).DistanceSquared(spot) <= 0.0001f)
            continue;
        command.ReleasePathSearches(id);
        if (KVPathSearch* search = graph->RequestPath(brigade->m_pos, spot, brigade->IsWaterUnit(),
                                                      brigade->GetPathRadius(), true, true, true, nullptr,
                                                      "Brigade Siege Preview"))
            command.AddPathSearch(id, search);
    }
}

void KVBrigade::DrawPathRibbon(KVOrderOverlay& view, float width) {
    const RV3PathSegment* path = GetPath();
    if (!path) return;
    if (!m_pathMesh) m_pathMesh = std::make_unique<KVPathMesh>(GetApp());

    if (!view.freeCamera) {
        float end = 0.0f;
        for (const RV3PathSegment* g = path; g; g = g->GetNext()) end = g->GetStartDistance() + g->GetLength();
        if (end <= GetPathPosition() + 2.0f * width) return;
    }

    const float alpha = IsSelected() ? 1.0f : 0.6f;
    std::vector<KVPathColourKey> keys(2);
    keys[0].alpha = alpha;
    keys[1].distance = GetPathLength();
    keys[1].alpha = alpha;
    m_pathMesh->Build(path, GetPathPosition(), width, 2, keys);
    if (view.list)
        view.list->AddRenderObject(kOrderPathLayer, 0, 0, &DrawRibbonEntry, m_pathMesh.get(), nullptr,
                                   {alpha, width, 0.0f}, 0);
}

bool KVBrigade::DrawPath(KVOrderOverlay& view, KVEntityCommand* command) {
    if (!command || !TargetsOwnSide(*this, *command)) return true;
    const float width = std::clamp(0.03f * view.cameraDistance, 0.2f, 1.0f);
    for (KVPathSearch* search : command->GetPathSearches(GetID())) {
        if (!search || search->state != KVPathSearch::kFinished || search->failed) continue;
        const float alpha = std::clamp((search->finishedTime - 50.0f) / 500.0f, 0.0f, 1.0f);
        std::vector<KVPathColourKey> keys(1);
        keys[0].alpha = alpha;
        if (!search->BuildPathMesh(width, keys)) continue;
        if (view.list)
            view.list->AddRenderObject(kOrderPathLayer, 0, 0, &DrawSearchEntry, search, nullptr,
                                       {alpha, width, 0.0f}, 0);
    }
    return true;
}
