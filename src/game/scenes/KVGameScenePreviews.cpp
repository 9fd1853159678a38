// The game scene's command previews: which object previews the wheel's
// command for the selection each frame, the formation a selection would
// take, the merge a drag onto a group proposes, the path lines, the
// formation outlines on the ground, the navigation-region overlay and the
// scene's overlay pass.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVEntityArmyLayout.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/hud/KVContextWheel.h"
#include "game/hud/KVPortraitSlot.h"
#include "game/nav/KVPathRegion.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/world/KVScreenAnchor.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/text/RV3DebugFont.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using VarData = KVEntityCommandType::KVCommandVariableData;
using CmdObjectRef = KVWorldObjects::CmdObjectRef;

// This value counts as a move drag only together with dragState == 2. PreviewSelection and
// BuildFormationOutlines both test the pair.
constexpr int32_t kMoveDragMode = 1;
// The army layout's spacing for a previewed selection of several brigades.
constexpr float kPreviewLayoutSpacing = 12.0f;
// Path lines: 3 % of the eye height, within these bounds.
constexpr float kPathWidthFactor = 0.03f, kPathWidthMin = 0.2f, kPathWidthMax = 1.0f;
// The path shader's inputs: the built-in world matrix and the line colour, the second parameter
// the application registers.
constexpr int32_t kPathWorldMatrixParam = 0, kPathColourParam = 40;

// Does not return, so code after a failed check may use the tested value without another test, as
// PreviewGroupFormation does with its sub-leader. Callers pass __LINE__ so that the exception
// names the place of the check rather than this helper.
[[noreturn]] void ThrowPreviewError(const std::string& text, int32_t line) {
    throw RV3Exception(text, "KVGameScene", line);
}

// Gives null for a null pointer as well as for an object that is no brigade, so the result of a
// selection lookup can go straight in and one test covers both cases.
KVBrigade* BrigadeOf(KVCmdObject* object) { return dynamic_cast<KVBrigade*>(object); }

// The kind is read as a bit mask: a target that carries other bits besides the object bit still
// counts as an object target.
bool TargetsObject(const KVEntityCommand& command) {
    return (command.GetTarget().GetKind() & KVTarget::kKindObject) != 0;
}

// Packs a map vector as the payload of a command variable. Only the first two components are
// written after the value initialisation.
VarData VectorData(const RV3Vector& point) {
    VarData data{};
    data.point[0] = point.x;
    data.point[1] = point.y;
    return data;
}

// The whole group of the leader is selected.
bool WholeGroupSelected(const KVBrigade& leader) { return leader.FindGroupMember(0, 1, 0, false, false); }

}  // namespace

// The width follows the eye height between the two bounds: a height of 20 gives 0.6, a height of 5
// would give 0.15 and is raised to 0.2, and a height of 50 would give 1.5 and is cut to 1.0.
float KVEntityGameScene::CommandPathWidth(float eyeHeight) {
    return std::clamp(eyeHeight * kPathWidthFactor, kPathWidthMin, kPathWidthMax);
}

// Clears what the previous preview marked and then builds the new one. It is also where the
// RV3Exception errors of PreviewSelection and PreviewGroupFormation end, so a formation that
// cannot be previewed costs one frame's preview and not the frame.
void KVEntityGameScene::PreviewSiegeFormation() {
    const KVGame* game = GetSession();
    if (!game) return;
    Controls()->ReleaseMarkedObjects();
    // The drop target is shared by all brigades and read by CommitGroupMerge. Resetting it before
    // each preview keeps a merge proposed in an earlier frame from being committed later.
    KVBrigade::GetDropTarget() = {};
    try {
        PreviewSelection();
    } catch (const RV3Exception& error) {
        // The frame shows no preview; the text goes to the console the first time it is met.
        if (m_reportedPreviewErrors.insert(error.NarrowMessage()).second && GetApp())
            GetApp()->PrintConsoleLine(error.WideMessage());
    }
}

// Chooses who previews the command. A selection that starts with something other than a brigade
// previews object by object. For brigades there are three routes: a formation preview followed by
// the leader's, the siege brigade of a targeted object, or each selected brigade by itself.
void KVEntityGameScene::PreviewSelection() {
    KVSelection&     selection = Controls()->GetSelection();
    KVEntityCommand* command = GetContextWheel().GetCurrentCommand();
    // A local copy: PreviewGroupFormation may call SetSelection further down, and the entry taken
    // from here must still be usable after that.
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
    // Stays true only if a valid object is targeted outside a move drag and every selected
    // brigade's group leader is already inside that object. With target 7, leaders in 7 and 7 keep
    // it true; leaders in 7 and in nothing make it false.
    bool              allInside = targetsObject && target.IsValid() && !moveDrag;
    if (allInside)
        for (KVBrigade* brigade : selection.GetLiveBrigades()) {
            // The container is asked of the group's leader and not of the brigade itself, so a
            // follower is judged by where its leader is.
            const CmdObjectRef& carrier = brigade->GetGroupLeader(0)->GetContainer();
            if (!carrier.IsValid() || carrier->GetID() != target->GetID()) {
                allInside = false;
                break;
            }
        }
    // An order onto an object that some of the selection still has to reach shows no formation on
    // the ground, so all formation previews end here, those of whole groups included.
    if (targetsObject && !allInside) ResetFormationPreview(false);

    const KVEntityCommandType* type = command->GetCommandType();
    const CmdObjectRef&        attached = first->GetContainer();
    const bool                 isMove = command->GetCommandKind() == Kind::kMove;
    // Two cases call for a formation: a move whose target is chosen or that is being dragged, and
    // a first brigade that sits in a container while the command targets no object. The second
    // also needs a target other than that container, or a command type that always displays its
    // formation. A brigade in container 5 with a plain ground target qualifies, because the target
    // reference is then not valid.
    const bool formationDue =
        (isMove && (command->IsTargetChosen() || dragState == 2)) ||
        (attached.IsValid() && !targetsObject &&
         (!target.IsValid() || target->GetID() != attached->GetID() ||
          (type && type->GetFormationDisplay() == KVEntityCommandType::kFormationAlways)));
    if (formationDue) {
        // This runs before the leader is looked up: it begins the preview and may build the
        // preview chain that index 1 refers to, while index 0 is the current group.
        PreviewGroupFormation(targetsObject);
        first->GetGroupLeader(1)->PreviewCommand(GetPreviewView(), command, restTime);
        return;
    }
    const int32_t kind = command->GetCommandKind();
    // The two resize commands change the selected brigades' own rows and columns, so even with an
    // object target they fall through to the loop at the end.
    if (targetsObject && kind != Kind::kFormationResizeNumRows && kind != Kind::kFormationResizeNumCols) {
        if (!target.IsValid()) return;
        const int32_t side = first->IsWaterUnit() ? 1 : 0;
        // The target keeps separate siege brigades for water units and for the others, and the
        // first selected brigade decides which is asked. A city that has none raises an error; any
        // other object without one simply shows no preview.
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

// Starts the formation preview of the selection. A single brigade, or failing that a hovered one,
// previews alone. Otherwise the ungrouped brigades are laid out as one army behind a dummy leader,
// while brigades already in a group only begin their preview.
void KVEntityGameScene::PreviewGroupFormation(bool targetsObject) {
    const KVGame* game = GetSession();
    if (!game) return;
    KVSelection& selection = Controls()->GetSelection();
    KVBrigade*   hovered = BrigadeOf(selection.GetFirstHighlighted(KVWorldObject::kTypeBrigade));
    // A brigade inside a container is not treated as hovered, so it can neither enter the
    // selection here nor take over the preview.
    if (hovered && hovered->GetContainer().IsValid()) hovered = nullptr;
    // This must come before the brigade list is read below, or that list would not reflect the
    // changed selection.
    if (hovered && !hovered->IsSelected()) {
        CmdObjectRef ref;
        hovered->GetTrackedSelf(ref);
        if (ref.IsValid()) selection.SetSelection({ref}, true, false);
    }
    const std::vector<KVBrigade*> brigades = selection.GetLiveBrigades();
    // BeginPreview comes first in every path of this method. The flag passed on is true only for a
    // brigade that is itself in a container while the command targets an object.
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
    // Brigades without a valid link at index 0 belong to no group yet and are the only ones the
    // layout places.
    std::vector<KVBrigade*> loose;
    for (KVBrigade* brigade : brigades) {
        brigade->BeginPreview();
        if (!brigade->HasValidLinkAt(0)) {
            loose.push_back(brigade);
            continue;
        }
        // A group can be merged only as a whole. One unselected member raises, and
        // PreviewSiegeFormation then gives up the rest of this frame's preview.
        if (!WholeGroupSelected(*brigade))
            ThrowPreviewError("Error previewing group merge. Sub-group is not all selected.", __LINE__);
    }
    // A selection made up of complete groups has nothing left to arrange, and front() below needs
    // at least one entry.
    if (loose.empty()) return;
    KVBrigade* dummy = Roles()->Lists().CreateDummyBrigade(loose.front());
    if (!dummy) return;
    dummy->BeginPreview();
    // The arranged brigades are reached afterwards as the dummy's followers at index 1, which is
    // the chain the loop below walks.
    KVEntityArmyLayout::Arrange(dummy, loose, true, kPreviewLayoutSpacing);
    KVBrigade* subLeader = nullptr;
    float      nearest = 0.0f;
    int        walked = 0;
    // Finds the brigade closest to the middle of the layout by its sideways offset. Offsets -12, 0
    // and 12 choose the one at 0; with -6 and 6 the first met stays, because only a smaller
    // distance replaces it. The step limit ends the walk even if the links form a ring.
    for (KVBrigade* at = dummy->GetFollower(1); at && walked < KVBrigade::kMaxGroupWalk; at = at->GetFollower(1), ++walked) {
        const float lateral = std::fabs(at->GetGroupLinks().GetSlotOffset(KVBrigade::kPreviewSlot).x);
        if (!subLeader || lateral < nearest) {
            subLeader = at;
            nearest = lateral;
        }
    }
    if (!subLeader) ThrowPreviewError("Error finding sub-leader to place preview group.", __LINE__);
    // The dummy takes the place and facing of the middle brigade, so the previewed army stands
    // around a brigade that is really there instead of where the dummy was created.
    RV3Vector position, facing;
    subLeader->GetPosition2D(position);
    subLeader->GetDirection(facing);
    dummy->SetPosition(position);
    dummy->SetFacing(facing, true, false);
}

// With onlyPartialGroups false every formation preview ends; PreviewSelection uses it that way.
// Without a session it does nothing.
void KVEntityGameScene::ResetFormationPreview(bool onlyPartialGroups) {
    const KVGame* game = GetSession();
    if (!game) return;
    Controls()->EndFormationPreviews(onlyPartialGroups);
}

// Carries out the merge proposed by the drop target and turns the current move command into the
// dragged brigade's march to its new place. It returns 1 only if the command ends with a chosen
// target. Exactly one brigade must be selected, and it cannot be dropped on itself.
int32_t KVEntityGameScene::CommitGroupMerge() {
    const KVGame* game = GetSession();
    if (!game) return 0;
    KVSelection&               selection = Controls()->GetSelection();
    // Taken by value, so the slot kind read after the merge is the one that was proposed, whatever
    // happens to the shared drop target meanwhile.
    const KVBrigade::DropTarget drop = KVBrigade::GetDropTarget();
    KVEntityCommand*           command = GetContextWheel().GetCurrentCommand();
    KVBrigade*                 target = drop.brigade.Get();
    if (!target || !command || command->GetCommandKind() != Kind::kMove ||
        selection.CountSelected(KVWorldObject::kTypeBrigade) != 1)
        return 0;
    auto* dragged = BrigadeOf(selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
    if (!dragged || dragged == target) return 0;
    Controls()->MergeDraggedBrigade(*dragged, *target, drop);
    // Destination and facing are worked out after the merge, when the dragged brigade already has
    // its place in the group: the point comes from the dragged brigade, the direction from the one
    // it joined.
    const int32_t   kind = drop.slotKind;
    const RV3Vector point = dragged->GetFormationOffset(kind, 0, 0.0f, 0.0f);
    const RV3Vector facing = target->GetFormationFacing(kind, 0, 0.0f, 0.0f);
    command->SetVariable(Var::kDir, VectorData(facing));
    command->SetTarget(KVTarget(point));
    // A point outside every path region cannot be marched to, so the target is not marked as
    // chosen. The merge itself stands, and a result of 0 therefore does not mean that nothing
    // changed.
    if (!game->FindPathRegionAt(point)) return 0;
    command->SetTargetChosen(true);
    return 1;
}

// Works in two steps. The brigades first add ribbons and meshes to orderOverlay, then
// DrawOrderOverlay draws the collected layers. The list is cleared at the start, so entries last
// from one call to the next at most.
void KVEntityGameScene::DrawCommandPaths() {
    const KVGame* game = GetSession();
    if (!game) return;
    orderOverlay.Clear();
    KVOrderOverlay overlay;
    overlay.list = &orderOverlay;
    overlay.drawer = this;
    // Rises with each call, which gives every overlay handed to the brigades its own frame number.
    overlay.frame = ++orderOverlayFrame;
    if (GetApp()) overlay.cursorScreen = GetApp()->GetCursorClipPosition();
    overlay.cameraDistance = GetEyeHeight();
    overlay.cursorGround = [this] {
        float mouse[2];
        GetMouseMapPos(mouse, nullptr);
        return RV3Vector(mouse[0], mouse[1]);
    }();
    if (const RV3Camera* camera = GetCamera())
        overlay.groundToScreen = [camera, game](const RV3Vector& point) {
            // Map coordinates become world coordinates by swapping: map y goes to world x, the
            // terrain height to world y, and map x to world z. Map point (10, 20) at height 3
            // becomes (20, 3, 10). The region overlay below uses the same order.
            const gfx9::D3DXVECTOR3 clip = ProjectAnchorPoint(
                *camera, gfx9::D3DXVECTOR3(point.y, game->GetTerrainHeight(point.x, point.y), point.x));
            return RV3Vector(clip.x, clip.y);
        };
    KVSelection& selection = Controls()->GetSelection();
    overlay.selectionCount = static_cast<int32_t>(selection.CountSelected(0));
    const float width = CommandPathWidth(GetEyeHeight());
    // In debug mode the path ribbons of every faction are drawn and the group filter below is
    // skipped too.
    const bool  controlAll = GetApp() && GetApp()->GetDebug();
    for (KVCmdObject* object : selection.GetLiveEntries()) {
        KVBrigade* brigade = BrigadeOf(object);
        // Ends the loop instead of skipping the entry: a selection that holds other objects gets
        // no ribbons from that entry on.
        if (!brigade) break;
        if (!controlAll && !game->IsPlayerFaction(brigade->GetFactionIndex())) continue;
        if (!controlAll && brigade->GetGroupLinks().HasLink(KVBrigade::GroupLinkFront, 0) &&
            !brigade->GetGroupLinks().GetFormation(KVBrigade::FormationSlotCurrent))
            continue;
        brigade->DrawPathRibbon(overlay, width);
    }
    // A brigade of a group lays out nothing of its own: its leader lays out the whole group once,
    // each mesh an entry of the overlay's mesh layer.
    KVEntityCommand* command = GetContextWheel().GetCurrentCommand();
    if (mouseOverWorld && command)
        for (KVBrigade* brigade : selection.GetLiveBrigades()) {
            // A route that cannot be plotted costs only this brigade its path. The others are
            // still laid out, and what has been collected is drawn below.
            try {
                brigade->PlotRoutePreview(overlay, command, width);
            } catch (const RV3Exception&) {
                continue;
            }
            brigade->DrawPath(overlay, command);
        }
    // Outside the condition on the cursor, because the ribbons collected above are drawn even when
    // the mouse is off the world or no command is current.
    DrawOrderOverlay();
}

// Draws the mesh layer first and the path ribbons after it. The shader setup below is done once
// for the whole path layer, and is skipped when that layer is empty.
void KVEntityGameScene::DrawOrderOverlay() {
    const auto draw = [this](int32_t layer, RV3Shader* shader) {
        for (const KVRenderList::Entry& entry : orderOverlay.GetLayer(layer))
            if (entry.draw) entry.draw(entry.owner, entry.mesh, shader, entry.params);
    };
    draw(KVBrigade::kOrderMeshLayer, shaders[kSlotBrigadeOutlines]);
    RV3Shader*        paths = shaders[kSlotPathLine];
    RV3ShaderManager* shaderManager = GetApp() ? GetApp()->GetShaderManager() : nullptr;
    if (orderOverlay.GetLayer(KVBrigade::kOrderPathLayer).empty() || !shaderManager || !paths ||
        paths->SelectMethod() != 1)
        return;
    // The path shader's parameter table must be current before the matrix and the colour are set,
    // since both are addressed through the shader manager by parameter number.
    shaderManager->SetParams(paths->Params());
    // The ribbons are laid out in map coordinates, in the path shader's yellow.
    gfx9::D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    shaderManager->SetMatrixParam(kPathWorldMatrixParam, identity.m[0]);
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    shaderManager->SetVectorParam(kPathColourParam, yellow);
    draw(KVBrigade::kOrderPathLayer, paths);
    // The ribbons set their format past the shader manager's record.
    ForgetDirectStreamState();
}

// Draws one mesh through the same dynamic buffers the formation outlines use, so each call
// overwrites their contents and must draw before the next one fills them. False means that nothing
// was drawn. A null shader stands for the outline shader.
bool KVEntityGameScene::DrawOrderMesh(const std::vector<KVMeshVertex>& vertices, const std::vector<uint16_t>& indices,
                                      RV3Shader* shader) {
    gfx9::Device*     device = GetApp() ? GetApp()->GetDevice() : nullptr;
    RV3ShaderManager* shaderManager = GetApp() ? GetApp()->GetShaderManager() : nullptr;
    if (!shader) shader = shaders[kSlotBrigadeOutlines];
    if (!device || !shaderManager || !outlineVertexBuffer || !outlineIndexBuffer || !shader ||
        shader->SelectMethod() != 1)
        return false;
    // The buffers have a fixed size, so a mesh that does not fit is refused whole rather than cut.
    // Fewer than three indices make no triangle.
    if (vertices.empty() || indices.size() < 3 || vertices.size() > kOutlineVertices || indices.size() > kOutlineIndices)
        return false;
    // The largest index must name an existing vertex: with 4 vertices, 3 is accepted and 4
    // refused. The emptiness test above must come first, since max_element on an empty range
    // yields an iterator that may not be read.
    if (*std::max_element(indices.begin(), indices.end()) >= vertices.size()) return false;
    void* data = nullptr;
    if (!outlineVertexBuffer->Lock(data) || !data) return false;
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(KVMeshVertex));
    outlineVertexBuffer->Unlock();
    data = nullptr;
    if (!outlineIndexBuffer->Lock(data) || !data) return false;
    std::memcpy(data, indices.data(), indices.size() * sizeof(uint16_t));
    outlineIndexBuffer->Unlock();
    if (!outlineVertexBuffer->SetStreamSource(0, sizeof(KVMeshVertex)) || !outlineIndexBuffer->SetIndices()) return false;
    device->SetFVF(kSpriteVertexFormat);
    shaderManager->SetParams(shader->Params());
    const uint32_t vertexCount = static_cast<uint32_t>(vertices.size());
    // Whole triangles only: 7 indices draw 2 and leave the last one unused.
    const uint32_t triangles = static_cast<uint32_t>(indices.size() / 3);
    for (const auto& pass : shader->Passes()) {
        // End belongs to a pass that was applied, so a pass that fails to apply is left without
        // it.
        if (pass->Apply() != 1) continue;
        device->DrawIndexedPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, triangles);
        pass->End();
    }
    // The format was set past the shader manager's record.
    ForgetDirectStreamState();
    return true;
}

// ---- The context order's hint -------------------------------------------------------------------

bool KVEntityGameScene::FormatContextCommandHint(RV3MacroString& line) const {
    // What the selection would do to the object under the cursor is the portraits' special
    // command: the one offer the panel makes between two objects it shows.
    RV3App* app = GetApp();
    // The application is tested first because the tooltip needs its input manager; without one no
    // hint is offered.
    return app && KVPortraitSlot::FormatSpecialCommandTooltip(line, app->GetInputManager());
}

// ---- Formation outlines -------------------------------------------------------------------------

namespace {

// Outline styles: 2 and 3 are the hollow group frames, odd ones opaque.
constexpr int32_t kGroupStyle = 2, kSelectedGroupStyle = 3, kTargetStyle = 3;
// The radius the formation's reference point is tested against the view with.
constexpr float kOutlineViewRadius = 5.0f;

// The outline staging as the builders advance through it.
struct OutlineCursor {
    // Vertex and index point at the next free places in the staging arrays, and the two rooms
    // count what is left. The builders take all four by reference and advance them together.
    KVMeshVertex* vertex;
    uint32_t      vertexRoom;
    uint16_t*     index;
    uint32_t      indexRoom;
    // Vertices used so far, which is also the number of the next vertex. With a capacity of 1000
    // and room for 940, the next outline starts at 60. The capacity must be the one vertexRoom
    // started from.
    uint32_t      Written(uint32_t capacity) const { return capacity - vertexRoom; }
};

}  // namespace

// Fills the staging arrays with every outline due this frame, leaves the vertex count in
// outlineVertexCount and returns the index count. DrawFormationOutlines uploads exactly these
// amounts.
uint32_t KVEntityGameScene::BuildFormationOutlines() {
    outlineVertexCount = 0;
    const KVGame* game = GetSession();
    if (!game) return 0;
    KVSelection&          selection = Controls()->GetSelection();
    const KVContextWheel& wheel = GetContextWheel();
    OutlineCursor         at{outlineStaging.data(), kOutlineVertices, indexStaging.data(), kOutlineIndices};

    // Each build starts at the vertex number reached; a build that runs out of room keeps what it
    // wrote and later ones find no room either. A formation the builders cannot place raises: the
    // brigade is left out, as the draw pass must not end the frame.
    const auto build = [&](auto&& write) {
        try {
            // The first vertex number is passed by value, computed before the builder runs, so it
            // stays fixed while the builder lowers vertexRoom.
            write(at.vertex, at.vertexRoom, at.index, at.Written(kOutlineVertices), at.indexRoom);
        } catch (const RV3Exception&) {
        }
    };
    const auto targetOutline = [&](KVBrigade& brigade) {
        build([&](KVMeshVertex*& vc, uint32_t& vr, uint16_t*& ic, uint32_t first, uint32_t& ir) {
            return brigade.BuildFormationMarker(vc, vr, ic, first, ir, brigade.GetFormationKind(), 0, false,
                                                kTargetStyle, 0.0f, 0.0f);
        });
    };
    const auto groupOutline = [&](KVBrigade& brigade, int32_t style) {
        build([&](KVMeshVertex*& vc, uint32_t& vr, uint16_t*& ic, uint32_t first, uint32_t& ir) {
            return brigade.BuildGroupOutline(vc, vr, ic, first, ir, brigade.GetFormationKind(), 0, style);
        });
    };

    const auto forEachPlayerBrigade = [this, game](auto&& visit) {
        for (KVBrigade* brigade : Roles()->Objects().ListBrigades())
            if (game->IsPlayerFaction(brigade->GetFactionIndex())) visit(brigade);
    };

    const bool moveDrag = dragState == 2 && dragMode == kMoveDragMode;
    KVBrigade* general = nullptr;
    // The special view needs a move drag, a current move command and exactly one selected brigade
    // that is a general. If one of these fails, general stays null and the ordinary outlines are
    // built.
    if (moveDrag && wheel.IsCurrentCommandOfType(Kind::kMove) &&
        selection.CountSelected(KVWorldObject::kTypeBrigade) == 1) {
        general = BrigadeOf(selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
        if (general && !general->IsOfSubclass(KVBrigadeType::Subclass::General)) general = nullptr;
    }

    if (general) {
        // Only the groups the dragged general could join.
        forEachPlayerBrigade([&](KVBrigade* brigade) {
            // Accepting only the brigade at the end of its chain keeps a group from being framed
            // once for each member. The leader is then looked up from that end.
            if (brigade == general || !brigade->CanMergeWith(general) || !KVBrigade::IsGroupChainEnd(brigade, 0))
                return;
            KVBrigade* leader = brigade->GetGroupLeader(0);
            groupOutline(*leader, kGroupStyle);
            int walked = 0;
            // The leader carries the frame of the whole group, and the followers get a marker
            // each. The dragged general is left out in case it already belongs to this group.
            for (KVBrigade* member = leader->GetFollower(0); member && walked < KVBrigade::kMaxGroupWalk;
                 member = member->GetFollower(0), ++walked)
                if (member != general) targetOutline(*member);
        });
    } else {
        const bool locked = wheel.IsLocked();
        const bool allPaths = ShowsAllFactions();
        const auto groupDragged = [&](const KVBrigade& brigade) { return moveDrag && brigade.IsSelected(); };
        forEachPlayerBrigade([&](KVBrigade* brigade) {
            // Brigades in a container have no formation on the ground, and a locked wheel hides
            // the outlines of the selected ones.
            if (brigade->GetContainer().IsValid() || (brigade->IsSelected() && locked)) return;
            KVBrigade*             leader = brigade->GetGroupLeader(0);
            const KVEntityCommand* leaderOrder = leader->GetPendingCommand();
            const bool             selected = brigade->IsSelected();
            // A group is normally represented by its chain end. Selected brigades are shown
            // individually as long as no drag is running, and the all-factions display shows each
            // member.
            const bool shown = (selected && dragState != 2) || KVBrigade::IsGroupChainEnd(brigade, 0) || allPaths;
            if (!shown || brigade->IsOfSubclass(KVBrigadeType::Subclass::Caravan)) return;
            const bool leaderCarried = leader->GetContainer().IsValid();
            // A leader already under an order other than a move hides its brigades' outlines,
            // unless that leader is inside a container.
            if (!leaderCarried && leaderOrder && leaderOrder->GetCommandKind() != Kind::kMove) return;

            const int32_t   kind = brigade->GetFormationKind();
            // Only the formation's reference point with a small radius is tested, before anything
            // is built, so formations out of view take no room in the staging arrays.
            const RV3Vector reference = brigade->GetFormationPosition(kind, 0, 0.0f, 0.0f);
            const float     uv[2] = {reference.x, reference.y};
            if (!IsCircleInView(uv, kOutlineViewRadius)) return;
            if (leader->IsSelected() && (locked || wheel.IsCurrentCommandCommitted())) return;

            // Open means that the leader has no pending order, or one for which HasUnitDirection
            // holds. Group frames and target markers both depend on it.
            const bool leaderOrderOpen = !leaderOrder || KVBrigade::HasUnitDirection(*leaderOrder);
            // The brigade itself is in no container: a follower frames its row, a leader its formation.
            if (brigade != leader) {
                if ((brigade->IsGrouped(0) || allPaths) && KVBrigade::IsGroupChainEnd(brigade, 0) && leaderOrderOpen)
                    groupOutline(*brigade, leader->IsSelected() ? kSelectedGroupStyle : kGroupStyle);
            } else if (selected && !groupDragged(*brigade)) {
                // A selected leader that is not being dragged gets its full formation outline,
                // with hovering passed as 1 or 0. The return below keeps the target marker from
                // being added on top.
                build([&](KVMeshVertex*& vc, uint32_t& vr, uint16_t*& ic, uint32_t first, uint32_t& ir) {
                    return brigade->BuildFormationOutline(vc, vr, ic, first, ir, kind, 0, selected,
                                                          brigade->IsHovered() ? 1 : 0);
                });
                return;
            }
            // Reached by followers and by a dragged leader. A selected follower gets its marker
            // unless it and its leader are both being dragged; a dragged leader is its own leader,
            // so it gets none.
            if (selected && (!groupDragged(*brigade) || !groupDragged(*leader)) && leaderOrderOpen)
                targetOutline(*brigade);
        });
    }
    outlineVertexCount = at.Written(kOutlineVertices);
    // Capacity less the room left is the number of indices written; 0 tells the caller to draw
    // nothing.
    return kOutlineIndices - at.indexRoom;
}

// Builds the outlines in memory first and locks the buffers only if there is something to show.
// The device, buffers and shader are checked before that, so no outline is built that could not be
// drawn.
void KVEntityGameScene::DrawFormationOutlines() {
    gfx9::Device*     device = GetApp() ? GetApp()->GetDevice() : nullptr;
    RV3ShaderManager* shaderManager = GetApp() ? GetApp()->GetShaderManager() : nullptr;
    RV3Shader*        shader = shaders[kSlotBrigadeOutlines];
    if (!device || !shaderManager || !outlineVertexBuffer || !outlineIndexBuffer || !shader ||
        shader->SelectMethod() != 1)
        return;
    const uint32_t indices = BuildFormationOutlines();
    if (indices == 0 || outlineVertexCount == 0) return;
    void* data = nullptr;
    if (!outlineVertexBuffer->Lock(data) || !data) return;
    // Only the part of the staging array filled this frame is copied; what lies behind it may be
    // left from earlier frames.
    std::memcpy(data, outlineStaging.data(), outlineVertexCount * sizeof(KVMeshVertex));
    outlineVertexBuffer->Unlock();
    data = nullptr;
    if (!outlineIndexBuffer->Lock(data) || !data) return;
    std::memcpy(data, indexStaging.data(), indices * sizeof(uint16_t));
    outlineIndexBuffer->Unlock();
    if (!outlineVertexBuffer->SetStreamSource(0, sizeof(KVMeshVertex)) || !outlineIndexBuffer->SetIndices()) return;
    device->SetFVF(kSpriteVertexFormat);
    shaderManager->SetParams(shader->Params());
    for (const auto& pass : shader->Passes()) {
        if (pass->Apply() != 1) continue;
        device->DrawIndexedPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, 0, outlineVertexCount, 0, indices / 3);
        pass->End();
    }
    // The format was set past the shader manager's record.
    ForgetDirectStreamState();
}

// ---- The overlay pass and the navigation regions ------------------------------------------------

void KVEntityGameScene::DrawOverlays() {
    KVEntityWorldScene::DrawOverlays();
    // Placed before the test for a session and a command, so the region overlay also appears with
    // the mouse off the world. DrawPathRegionDebug checks the session for itself.
    if (drawFlags & kDrawNodes) DrawPathRegionDebug();
    const KVGame*    game = GetSession();
    KVEntityCommand* command = GetContextWheel().GetCurrentCommand();
    if (!game || !mouseOverWorld || !command) return;
    for (KVCmdObject* object : Controls()->GetSelection().GetLiveEntries()) object->DrawCommandPreview(*this, command);
}

// The order of the tests is the priority: flags 0x07 give green because 0x04 is asked first, and
// 0x12 give blue because 0x02 comes before 0x10. Bit 0x01 alone changes nothing and stays white.
uint32_t KVEntityGameScene::RegionLabelColour(uint32_t flags) {
    if (flags & 0x04) return 0xFF00FF00;
    // Must stand before the test of 0x02 alone, which would otherwise catch this combination as
    // well.
    if ((flags & 0x03) == 0x03) return 0xFFFF00FF;
    if (flags & 0x02) return 0xFF0000FF;
    if (flags & 0x10) return 0xFFFF0000;
    return 0xFFFFFFFF;
}

void KVEntityGameScene::DrawPathRegionDebug() {
    const KVGame* game = GetSession();
    if (!game || !GetApp() || !GetApp()->GetDevice()) return;
    // The working arrays are made the first time the overlay is shown and reused afterwards. Each
    // segment needs two vertices of its own, as the lines are not joined into a strip.
    if (!m_regionOverlay) {
        m_regionOverlay = std::make_unique<RegionOverlay>();
        m_regionOverlay->regions.reserve(kRegionOverlayRegions);
        m_regionOverlay->vertices.resize(2u * kRegionOverlaySegments);
        m_regionOverlay->labels.resize(kRegionOverlayLabels);
        m_regionOverlay->labelColours.resize(kRegionOverlayLabels);
    }
    RegionOverlay& overlay = *m_regionOverlay;

    // The regions in view: every region the view lines do not leave wholly outside, the first 500.
    std::array<RV3Vector3D, 4> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ViewLine& line = GetViewLines()[i];
        lines[i] = RV3Vector3D(line.a, line.b, line.d);
    }
    // The display tree is the scene's: filled with every path region the first time it is found
    // empty for the map's region list.
    KVWorldGround::RegionTree& tree = Controls()->GetRegionIndex().GetRegionTrees()[KVWorldGround::kDisplayRegionTree];
    const auto& pathRegions = game->GetRegionIndex().GetPathRegions();
    // The address of the first region, together with the count, serves as a mark of which list the
    // tree was filled from. It is compared and never read through.
    const void* regionList = pathRegions.empty() ? nullptr : pathRegions.front().get();
    if (tree.GetEntries().empty() && !tree.GetChild(0) && !tree.GetChild(1) && !tree.GetChild(2) && !tree.GetChild(3) &&
        (overlay.filledFrom != regionList || overlay.filledCount != pathRegions.size())) {
        // Recorded before the inserts, so a list whose regions all fail to fit is tried once and
        // not again every frame.
        overlay.filledFrom = regionList;
        overlay.filledCount = pathRegions.size();
        for (const auto& region : pathRegions) {
            try {
                tree.Insert(region->GetCentre().x, region->GetCentre().y, region->GetRadius(), region.get());
            } catch (const RV3Exception&) {
                // A region off the tree's square or wider than it is not shown.
            }
        }
    }
    overlay.regions.clear();
    // Bounds this wide exclude nothing, which leaves the choice of regions to the four view lines.
    constexpr float kAll = 1.0e30f;
    tree.Query(-kAll, -kAll, kAll, kAll, lines.data(), static_cast<uint32_t>(lines.size()), overlay.regions);
    if (overlay.regions.size() > kRegionOverlayRegions) overlay.regions.resize(kRegionOverlayRegions);

    const KVRegionIndex& heights = game->GetRegionIndex();
    uint32_t             segments = 0, labels = 0;
    for (const KVPathRegion* region : overlay.regions) {
        const RV3Vector& centre = region->GetCentre();
        // Labels and segments have separate limits: once the labels are used up, further regions
        // still get their outlines while segments remain.
        if (labels < kRegionOverlayLabels) {
            KVDebugLabel& label = overlay.labels[labels];
            label.position = {centre.y, heights.GetTerrainHeight(centre.x, centre.y, true), centre.x};
            char text[48];
            std::snprintf(text, sizeof text, "%d (%.1f)", region->GetId(), static_cast<double>(region->TimeSinceVisit()));
            label.text = text;
            overlay.labelColours[labels++] = RegionLabelColour(region->GetFlags());
        }
        constexpr uint32_t colour = 0xFFFF0000;
        // Each edge joins point i to point i + 1. For 4 points the last edge asks for point 4, so
        // GetPoint has to accept an index equal to the count. The segment limit can end a region
        // part of the way round.
        for (uint32_t i = 0; i < region->GetCount() && segments < kRegionOverlaySegments; ++i, ++segments) {
            const RV3Vector& p = region->GetPoint(i);
            const RV3Vector& q = region->GetPoint(i + 1);
            // Segment n owns vertices 2n and 2n + 1, so segment 3 fills places 6 and 7.
            overlay.vertices[2u * segments] = {p.y, heights.GetTerrainHeight(p.x, p.y, true), p.x, colour};
            overlay.vertices[2u * segments + 1] = {q.y, heights.GetTerrainHeight(q.x, q.y, true), q.x, colour};
        }
    }
    DrawLayerLines(overlay.vertices.data(), segments, LineSetup::kLayer);
    DrawRegionLabels(overlay.labels.data(), overlay.labelColours.data(), labels);
}

// Projects the labels first, because the text is placed by the screen positions that this step
// writes into them. If the projection fails, no label is drawn.
void KVEntityGameScene::DrawRegionLabels(KVDebugLabel* labels, const uint32_t* colours, uint32_t count) {
    if (!debugFont || !ProjectLayerLabels(labels, count)) return;
    for (uint32_t i = 0; i < count; ++i) {
        gfx9::RECT size{};
        debugFont->Measure(labels[i].text, size);
        const int32_t width = size.right - size.left, height = size.bottom - size.top;
        gfx9::RECT rect{};
        // Centres the text on its projected point. At screen x 100.7 and width 41 the position is
        // cut to 100 and half the width to 20, so the text runs from 80 to 121.
        rect.left = static_cast<int32_t>(labels[i].screen[0]) - width / 2;
        rect.top = static_cast<int32_t>(labels[i].screen[1]) - height / 2;
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        debugFont->Draw(labels[i].text, rect, colours[i]);
    }
}
