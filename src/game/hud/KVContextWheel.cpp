/*
 * Lets the player pick one of several commands from a ring around a point and issues it.
 * SetCommands fills the slots; BeginOrder then either readies the sole choice or opens the wheel,
 * OnAxis moves an offset, Think turns that offset into the selected slot and redraws, and
 * CommitOrder issues the command when the binding is released. These steps share the state, the
 * selected slot and the commands, and nearly all reach the command through GetCurrentCommand. Hide
 * destroys the commands, so whatever needs them has to run before it. A second set of sprite
 * groups carries the picture that fades out afterwards.
 */
#include "game/hud/KVContextWheel.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <numbers>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/world/KVTarget.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/commands/KVTooltipText.h"
#include "game/hud/KVCaptionManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVSessionSound.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/types/RV3MacroString.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Kind = KVEntityCommandType::KVCommand;
using Var = KVEntityCommandType::KVCommandVariableType;
using VarData = KVEntityCommandType::KVCommandVariableData;

// The engine's text for an axis direction no handler knows.
constexpr uint32_t kInvalidAxisText = 39;

// Slot i's direction and the angle its frame is turned by.
constexpr float kDiagonal = 0.707f;
// Slot 0 points up, with y growing downward, and the slots follow clockwise in steps of 45
// degrees. This order is shared with kFrameAngles and with the slot numbers in kSectorOfBound, so
// the three must change together.
const RV3Vector kDirections[KVContextWheel::kSlotCount] = {
    {0.0f, -1.0f}, {kDiagonal, -kDiagonal}, {1.0f, 0.0f},  {kDiagonal, kDiagonal},
    {0.0f, 1.0f},  {-kDiagonal, kDiagonal}, {-1.0f, 0.0f}, {-kDiagonal, -kDiagonal}};
constexpr float kFrameAngles[KVContextWheel::kSlotCount] = {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, -135.0f, -90.0f, -45.0f};

// The drawing's measures.
constexpr float kIconRadius = 0.0875f;
constexpr float kIconSize = 0.04375f;
constexpr float kAtlasCell = 0.125f;
// The inset is taken off both sides of a cell: 0.125 - 2 x 0.0009765625 = 0.123046875, the value
// of kAtlasCellInside. This keeps the rectangle read for one icon clear of the cells beside it.
constexpr float kAtlasInset = 0.0009765625f;
constexpr float kAtlasCellInside = 0.123046875f;
// Half of kFrameSize, so the frame of slot 0 reaches from the centre up to 0.11875 above it, which
// is also kOuterHalf.
constexpr float kFrameRadius = 0.059375f;
constexpr float kFrameSize = 0.11875f;
constexpr float kOuterHalf = 0.11875f;
constexpr float kInnerHalf = 0.059375f;
constexpr float kDeadZoneSize = 0.1125f;
constexpr float kArrowSize = 0.025f;
constexpr float kArrowReach = 0.05f;

// Sector boundaries: the odd multiples of pi / 8.
constexpr float kSectorBounds[] = {2.7488937f, 1.9634955f, 1.1780972f, 0.3926991f,
                                   -0.3926991f, -1.1780972f, -1.9634955f, -2.7488937f};
// Parallel to kSectorBounds, which falls from entry to entry: the first bound not above the angle
// names the slot. The slot on the left straddles the jump from pi to -pi, so it has a bound here
// and is also the fallback in SectorOf.
constexpr int32_t kSectorOfBound[] = {6, 7, 0, 1, 2, 3, 4, 5};

[[noreturn]] void Raise(const std::string& message) { RV3_THROW(RV3Exception, message, "KVContextWheel"); }

VarData PointData(const RV3Vector& point) {
    VarData data{};
    data.point[0] = point.x;
    data.point[1] = point.y;
    return data;
}

VarData TrueData() {
    VarData data{};
    data.i = 1;
    return data;
}

// Off is stored as the absence of the variable rather than as 0, so a flag set earlier has to be
// erased.
void SetFlagVariable(KVEntityCommand& command, Var variable, bool set) {
    if (set)
        command.SetVariable(variable, TrueData());
    else
        command.GetVariables().erase(variable);
}

// The frame's texture rectangle (left, top, right, bottom) of a slot.
std::array<float, 4> FrameTexture(int32_t slot, bool error, bool selected) {
    // An error outranks the selection, and both outrank the cancel slot's own look, which shows
    // just while that slot is neither.
    if (error && selected) return {0.0f, 0.5f, 0.25f, 1.0f};
    if (error) return {0.25f, 0.0f, 0.5f, 0.5f};
    if (selected) return {0.5f, 0.0f, 0.75f, 0.5f};
    if (slot == KVContextWheel::kCancelSlot) return {0.25f, 0.5f, 0.5f, 1.0f};
    return {0.0f, 0.0f, 0.25f, 0.5f};
}

void Publish(RV3EntityGUISpriteGroup& group) {
    group.UpdateVertexBuffer();
    group.SetVisible(true);
    group.SetDisabled(true);
}

void ClearAndHide(RV3EntityGUISpriteGroup* group) {
    if (!group) return;
    group->ClearSprites();
    group->SetVisible(false);
}

}  // namespace

KVContextWheel::KVContextWheel() = default;

KVContextWheel::KVContextWheel(KVEntityGameScene* scene) : scene(scene) {}

KVContextWheel::~KVContextWheel() {
    for (std::unique_ptr<KVEntityCommand>& command : commands) command.reset();
}

const KVGame* KVContextWheel::Game() const { return scene ? scene->GetSession() : nullptr; }

KVPlayerControls* KVContextWheel::Controls() const { return scene ? scene->Controls() : nullptr; }

RV3App* KVContextWheel::App() const { return scene ? scene->GetApp() : nullptr; }

// ---- What the scene reads ------------------------------------------------------------------------

KVEntityCommand* KVContextWheel::GetCurrentCommand() const {
    // The range test lets callers hand any default slot to SetCommands, -1 included; such a value
    // simply means that there is no current command.
    if (selected < 0 || selected >= kSlotCount) return nullptr;
    return commands[static_cast<std::size_t>(selected)].get();
}

bool KVContextWheel::IsLocked() const { return GetCurrentCommand() && state == Locked; }

bool KVContextWheel::IsCurrentCommandOfType(int32_t kind) const {
    if (state == Hidden) return false;
    const KVEntityCommand* command = GetCurrentCommand();
    return command && command->GetCommandKind() == kind;
}

bool KVContextWheel::IsCurrentCommandCommitted() const {
    const KVEntityCommand* command = GetCurrentCommand();
    return command && command->IsTargetChosen();
}

const RV3MacroString& KVContextWheel::GetSelectedText() const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const RV3MacroString empty;
    const KVEntityCommand* command = GetCurrentCommand();
    RV3App* app = App();
    if (!command || !app) return empty;
    return command->GetTooltip(app->GetInputManager(), 2, 0).text;
}

// The cancel slot is left out, so one command plus cancel counts as 1 and BeginOrder readies that
// command without opening the wheel.
uint32_t KVContextWheel::CountChoices() const {
    uint32_t count = 0;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (slot != kCancelSlot && commands[static_cast<std::size_t>(slot)]) ++count;
    return count;
}

int32_t KVContextWheel::SectorOf(const RV3Vector& offset) {
    // y is negated so that up gives a positive angle. An offset of (0, -1) gives 1.571, the first
    // bound not above it is 1.178, and the slot is 0. For (-1, 0.1) the angle is about -3.04,
    // below all the bounds, so the slot is 6.
    const float angle = std::atan2(-offset.y, offset.x);
    for (std::size_t i = 0; i < std::size(kSectorBounds); ++i)
        if (angle >= kSectorBounds[i]) return kSectorOfBound[i];
    return 6;
}

// ---- Init ----------------------------------------------------------------------------------------

void KVContextWheel::Init() {
    // MakeGroups uses the scene without a further check, so this test has to come first.
    if (!scene) Raise("Cannot init context wheel. Scene not defined.");
    RegisterBindings();
    MakeGroups();
}

void KVContextWheel::RegisterBindings() {
    RV3App* app = App();
    if (!app) return;
    RV3InputManager* input = &app->GetInputManager();
    const auto spec = [this] {
        RV3InputCallbackSpec made(scene);
        made.cursorDriven = true;
        return made;
    };
    // Each binding's handlers are lambdas of their own, so the three specs never count as one.
    RV3InputCallbackSpec issue = spec();
    // The first handler begins the order, the second commits it on release, the third takes cursor
    // motion and the fourth tells whether an order is possible. The bindings differ mainly in the
    // flags they pass.
    issue.SetHandler1([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
             BeginOrder(0);
             return true;
         })
        .SetHandler2([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { CommitOrder(0); })
        .SetHandler3([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis& axis,
                            float value) { OnAxis(axis, value); })
        .SetHandler4([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, RV3WindowIteratorPhase) {
            return CanIssueOrder();
        });
    issueOrderBinding.Register(input, L"IssueOrder", issue);

    RV3InputCallbackSpec waypoint = spec();
    waypoint
        .SetHandler1([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
            BeginOrder(1);
            return true;
        })
        .SetHandler2([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { CommitOrder(kFlagWaypoint); })
        .SetHandler3([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis& axis,
                            float value) { OnAxis(axis, value); })
        .SetHandler4([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, RV3WindowIteratorPhase) {
            return CanIssueWaypoint();
        });
    waypointBinding.Register(input, L"Waypoint", waypoint);

    // Begins like a plain order; the sprint flag is added at the commit. No third handler is set,
    // so this binding does not run OnAxis.
    RV3InputCallbackSpec sprint = spec();
    sprint
        .SetHandler1([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
            BeginOrder(0);
            return true;
        })
        .SetHandler2([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { CommitOrder(kFlagSprint); })
        .SetHandler4([this](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, RV3WindowIteratorPhase) {
            return CanIssueOrder();
        });
    sprintBinding.Register(input, L"Sprint", sprint);
}

void KVContextWheel::MakeGroups() {
    struct Row {
        RV3EntityGUISpriteGroup** group;
        const char*               type;
        const char*               name;
        float                     depth;
        const char*               error;
    };
    // The first and fourth group carry the live wheel, the others the fading copy. The chosen icon
    // has a fade group of its own because Think gives it a different alpha from the rest.
    const Row rows[] = {
        {&wheelGroup, "contextwheelsprites", "ContextWheel", 0.0f,
         "Error creating sprite entity (spritegroup, contextwheelsprites) for context wheel."},
        {&fadeGroup, "contextwheelsprites", "ContextWheelFade", 0.0f,
         "Error creating second sprite entity (spritegroup, contextwheelsprites) for context wheel."},
        {&activeFadeGroup, "contextwheelsprites", "ContextWheelActiveFade", 0.0f,
         "Error creating third sprite entity (spritegroup, contextwheelsprites) for context wheel."},
        {&frameGroup, "contextwheelframesprites", "ContextWheelFrame", 0.01f,
         "Error creating sprite entity (spritegroup, contextwheelsprites) for context wheel."},
        {&frameFadeGroup, "contextwheelframesprites", "ContextWheelFrameFade", 0.01f,
         "Error creating second sprite entity (spritegroup, contextwheelsprites) for context wheel."},
    };
    RV3App*                   app = App();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    for (const Row& row : rows) {
        // A group that exists is kept, so a second Init adds no duplicate to the scene.
        if (*row.group) continue;
        std::unique_ptr<RV3EntityBase> made;
        if (entities) {
            try {
                made = entities->CreateEntity("guispritegroup", row.type, kRV3ClassGSPG);
            } catch (const RV3Exception&) {
                // A failed creation becomes an empty pointer, which the cast below turns into the
                // row's own error message.
                made.reset();
            }
        }
        auto* group = dynamic_cast<RV3EntityGUISpriteGroup*>(made.get());
        if (!group) Raise(row.error);
        // Ownership is let go after the type check has passed: an entity of the wrong type is
        // still freed when Raise throws. The scene then takes the group over, and the member
        // pointer is a plain reference to it.
        made.release();
        *row.group = group;
        scene->AddChild(std::unique_ptr<RV3EntityGUIWindow>(group), row.name, row.depth);
        scene->MarkTransformDirty();
    }
}

// ---- Commands ------------------------------------------------------------------------------------

std::unique_ptr<KVEntityCommand> KVContextWheel::MakeCommand(const std::string& typeName) const {
    // Null covers both a missing entity manager and a failed creation; the two callers turn it
    // into their own errors.
    RV3App*                   app = App();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) return nullptr;
    // A definition the wheel cannot make leaves its slot empty.
    try {
        return KVEntityCommand::Create(*entities, typeName);
    } catch (const RV3Exception&) {
        return nullptr;
    }
}

// Can be run again for new entries: a slot whose type name has not changed keeps its command
// object, and just its error, variables and target are renewed. The state is left alone, so
// filling the slots does not open the wheel.
void KVContextWheel::SetCommands(const KVContextWheelSlots& entries, int32_t defaultSlot,
                                 const KVCmdObject::Ref& object, const RV3Vector& point) {
    KVPlayerControls* controls = Controls();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const KVCommandButtonInfo&        entry = entries[i];
        std::unique_ptr<KVEntityCommand>& slot = commands[i];
        if (entry.name.empty()) {
            slot.reset();
            continue;
        }
        if (!slot || slot->GetCommandType()->GetTypeName() != entry.name) {
            slot.reset();
            slot = MakeCommand(entry.name);
            if (!slot) Raise(FormatString("Unrecognized context command: %s", entry.name.c_str()));
        }
        KVEntityCommand& command = *slot;
        command.SetErrorCode(entry.errorCode);
        // Replaces the whole set, so click positions and flags of an earlier order disappear.
        // OpenAt and BeginOrder, which write them, therefore have to come after this call.
        command.GetVariables() = entry.variables;
        if (KVCmdObject* target = object.Get()) {
            // The approach point is reckoned from the pointed place unless the command's target
            // method is kTargetPosition; then it is reckoned from the primary selected object, and
            // having none is an error.
            RV3Vector from = point;
            bool      water = false;
            if (controls)
                if (auto* brigade = dynamic_cast<KVBrigade*>(
                        controls->GetSelection().GetPrimarySelection(KVWorldObject::kTypeBrigade)))
                    water = brigade->IsWaterUnit();
            if (command.GetCommandType()->GetTargetMethod() == KVEntityCommandType::kTargetPosition) {
                KVCmdObject* primary = controls ? controls->GetSelection().GetPrimarySelection(0) : nullptr;
                if (!primary)
                    Raise(FormatString("Command (%s) uses object position to calculate target but no object is selected.",
                                       command.GetCommandType()->GetTypeName().c_str()));
                from = primary->GetPosition();
            }
            command.SetTarget(KVTarget(object, target->GetApproachPoint(from, &command, water)));
        } else {
            // Without an object under the pointer the target is the bare point, and neither the
            // selection nor the approach matters.
            command.SetTarget(KVTarget(point));
        }
    }
    selected = defaultSlot;
}

KVContextWheel* KVContextWheel::LockCommand(const std::string& typeName) {
    // The slots are emptied before the new command is made, so an unknown name raises the error
    // with an empty wheel and the state as it was.
    for (std::unique_ptr<KVEntityCommand>& command : commands) command.reset();
    commands[0] = MakeCommand(typeName);
    if (!commands[0]) Raise(FormatString("Error locking command. Command not found: %s", typeName.c_str()));
    selected = 0;
    state = Locked;
    return this;
}

// ---- States --------------------------------------------------------------------------------------

void KVContextWheel::ClearGroups() {
    if (wheelGroup) wheelGroup->ClearSprites();
    if (frameGroup) frameGroup->ClearSprites();
    // Has to go with the clearing: if the old picture were remembered, Think could find the next
    // open wheel equal to it and leave the groups empty.
    m_drawnPicture.reset();
}

// Leaves the fade groups alone, so a picture that CommitOrder has just copied there goes on fading
// while the wheel is hidden.
void KVContextWheel::Hide() {
    for (std::unique_ptr<KVEntityCommand>& command : commands) command.reset();
    ClearGroups();
    state = Hidden;
}

void KVContextWheel::SetIdle() {
    ClearGroups();
    state = Idle;
}

void KVContextWheel::SetHoverPosition(const RV3Vector& point) {
    centre = point;
    state = Hover;
}

void KVContextWheel::OpenAt(const RV3Vector& local) {
    float map[2] = {0.0f, 0.0f};
    if (scene) scene->GetMouseMapPos(map, nullptr);
    // All the commands get the click position and a chosen target, because the player has yet to
    // pick; whichever is selected on release is then ready to issue.
    for (std::unique_ptr<KVEntityCommand>& command : commands) {
        if (!command) continue;
        command->SetTargetChosen(true);
        command->SetVariable(Var::kClickGuiPos, PointData(local));
        command->SetVariable(Var::kClickMapPos, PointData(RV3Vector(map[0], map[1])));
    }
    centre = local;
    // Opening a wheel that is already open moves its centre but keeps the offset, so the direction
    // picked so far is not lost.
    if (state != Open) {
        offset = RV3Vector(0.0f, 0.0f);
        deadZone = true;
    }
    state = Open;
}

// ---- Input ---------------------------------------------------------------------------------------

void KVContextWheel::ClearSelectedPaths() const {
    if (KVPlayerControls* controls = Controls()) controls->ClearSelectedPaths();
}

void KVContextWheel::BeginOrder(int32_t waypoint) {
    const KVGame* game = Game();
    RV3App* app = App();
    if (!game || !app) return;
    // Orders start just while the eye is lower than maxUnitSelectDistance; at equal height nothing
    // happens.
    if (!(game->GetGlobals().maxUnitSelectDistance > scene->GetEyeHeight())) return;
    const RV3Vector clip = app->GetCursorManager().GetClipPosition();
    RV3Vector       local;
    scene->ScreenToLocal(local, clip);
    float map[2] = {0.0f, 0.0f};
    scene->GetMouseMapPos(map, nullptr);

    KVEntityCommand* command = GetCurrentCommand();
    // A sole choice needs no wheel: the command is readied at once and the state stays as it is.
    // With more choices OpenAt does the same for all slots, and the waypoint flag waits for
    // CommitOrder.
    if (state != Hidden && command && CountChoices() == 1) {
        command->SetTargetChosen(true);
        command->SetVariable(Var::kClickGuiPos, PointData(clip));
        command->SetVariable(Var::kClickMapPos, PointData(RV3Vector(map[0], map[1])));
        SetFlagVariable(*command, Var::kWayPoint, waypoint != 0);
        if (waypoint == 0) ClearSelectedPaths();
    } else {
        OpenAt(local);
    }
    scene->PreviewSiegeFormation();
}

void KVContextWheel::OnAxis(const RV3InputAxis& axis, float value) {
    if (state != Open) {
        // While the wheel is not open the motion goes on to the cursor, with the sign turned for
        // axes 3 and up. Once it is open, the motion moves the offset instead and the cursor gets
        // none of it.
        if (RV3App* app = App()) app->GetCursorManager().OnCursorAxis(axis, axis.axisId <= 2 ? value : -value);
        return;
    }
    const float step = value * kAxisScale;
    switch (axis.axisId) {
    case 1: offset.y += step; break;
    case 2: offset.y -= step; break;
    case 3: offset.x += step; break;
    case 4: offset.x -= step; break;
    default: {
        std::wstring message = LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kInvalidAxisText));
        ReplaceAll(message, L"%NUM%", std::to_wstring(axis.axisId));
        RV3_THROW(RV3Exception, message, "KVContextWheel");
    }
    }
    // Past the dead zone the offset is cut back to length 1, so a turn takes the same motion
    // however far the mouse has gone. From (1, 0), a step of 0.5 on axis 2 gives (1, -0.5),
    // shortened to about (0.894, -0.447), an angle of 26.6 degrees and so slot 1.
    if (!deadZone) offset.Normalize();
}

bool KVContextWheel::CanIssueOrder() const {
    KVPlayerControls* controls = Controls();
    // The controls come from the scene, so finding them also proves that the scene can be read
    // here.
    return controls && controls->GetSelection().CountSelected(0) != 0 && scene->mouseOverWorld;
}

// Stricter than CanIssueOrder: the primary object must belong to the player's faction, and a
// brigade's group must be selected exactly. A group of 3 within a selection of 4 is turned down. A
// selection without a brigade passes after the faction test.
bool KVContextWheel::CanIssueWaypoint() const {
    const KVGame*     game = Game();
    KVPlayerControls* controls = Controls();
    if (!game || !controls || controls->GetSelection().CountSelected(0) == 0 || !scene->mouseOverWorld) return false;
    KVSelection&  selection = controls->GetSelection();
    KVCmdObject* primary = selection.GetPrimarySelection(0);
    if (!primary || primary->GetFactionIndex() != game->GetPlayerFactionIndex()) return false;
    auto* brigade = dynamic_cast<KVBrigade*>(selection.GetPrimarySelection(KVWorldObject::kTypeBrigade));
    if (!brigade) return true;
    const KVBrigade* leader = brigade->GetGroupLeader(0);
    if (!leader) return false;
    // The whole group, and only it, is selected.
    if (!leader->FindGroupMember(0, 1, 0, false, true)) return false;
    if (leader->CountGroupMembers(0, true) != selection.CountSelected(0)) return false;
    const KVEntityCommand* running = leader->GetRunningCommand();
    // A waypoint can follow no running command or a move; any other running command rules it out.
    return !running || running->GetCommandKind() == Kind::kMove;
}

void KVContextWheel::CommitOrder(int32_t flags) {
    KVEntityCommand* command = GetCurrentCommand();
    // A command whose target was not chosen had no order begun for it, so the release just closes
    // the wheel, as the cancel command does. The selected paths stay in both cases.
    if (state == Hidden || !command || !command->IsTargetChosen() || command->GetCommandKind() == Kind::kCancel) {
        Hide();
        return;
    }
    const KVGame*   game = Game();
    KVSessionSound* sound = game ? game->GetSoundDesigner() : nullptr;
    const bool      waypoint = (flags & kFlagWaypoint) != 0;
    const bool      sprint = (flags & kFlagSprint) != 0;
    // Done before the error test, so a refused order without the waypoint flag clears the paths as
    // well.
    if (!waypoint) ClearSelectedPaths();
    if (command->HasError()) {
        if (scene) scene->ShowCommandRefusal(command->GetErrorCode());
        Hide();
        return;
    }
    // The flags of the released binding decide here, overriding what BeginOrder may have set.
    SetFlagVariable(*command, Var::kWayPoint, waypoint);
    SetFlagVariable(*command, Var::kSprint, sprint);
    if (sound) {
        // The move test comes first, so a sprinting move plays the waypoint sound and the sprint
        // sound is left to other commands.
        const int32_t played = command->GetCommandKind() == Kind::kMove ? kSoundWaypoint
                               : sprint                                 ? kSoundSprint
                               : waypoint                               ? kSoundWaypoint
                                                                        : kSoundDefault;
        sound->PlayGUISound(played);
    }
    if (scene) scene->IssueCommand(command);
    if (CountChoices() > 1) {
        // The copy must be drawn before Hide, which deletes the commands that Draw reads. A single
        // choice opened no wheel, so nothing fades.
        Draw(fadeGroup, frameFadeGroup, activeFadeGroup);
        fade = 1.0f;
    }
    Hide();
}

// ---- Frame ---------------------------------------------------------------------------------------

void KVContextWheel::Think(float frameMs) {
    if (fade > 0.0f) {
        // The fade runs from 1 to 0 in one second. The chosen icon stays full for the first half
        // and then fades; the rest is gone by then. At 0.75 the alphas are 1 and 0.5, at 0.25 they
        // are 0.5 and 0.
        fade = std::max(fade - frameMs / 1000.0f, 0.0f);
        if (activeFadeGroup) activeFadeGroup->SetAlpha(std::min(2.0f * fade, 1.0f));
        const float others = 2.0f * std::max(fade - 0.5f, 0.0f);
        if (fadeGroup) fadeGroup->SetAlpha(others);
        if (frameFadeGroup) frameFadeGroup->SetAlpha(others);
    }
    if (wheelGroup) wheelGroup->SetAlpha(1.0f);
    if (frameGroup) frameGroup->SetAlpha(1.0f);
    switch (state) {
    case Hidden:
    case Idle:
    case Locked:
        ClearAndHide(wheelGroup);
        ClearAndHide(frameGroup);
        m_drawnPicture.reset();
        break;
    case Hover:
        ClearAndHide(frameGroup);
        m_drawnPicture.reset();
        break;
    case Open: {
        // The dead zone is left once and not entered again until the wheel is reopened. Up to that
        // moment the default slot from SetCommands stays selected, so a quick click issues it.
        if (deadZone && offset.x * offset.x + offset.y * offset.y > kDeadZoneSquared) deadZone = false;
        if (!deadZone) selected = SectorOf(offset);
        const Picture picture = OpenPicture();
        // The sprites are rebuilt just when something visible has changed, which spares the work
        // on frames without input.
        if (m_drawnPicture == picture) break;
        Draw(wheelGroup, frameGroup, nullptr);
        m_drawnPicture = picture;
        break;
    }
    }
}

KVContextWheel::Picture KVContextWheel::OpenPicture() const {
    Picture picture;
    picture.wheel = wheelGroup;
    picture.frame = frameGroup;
    picture.centre = centre;
    picture.selected = selected;
    picture.deadZone = deadZone;
    // The arrow is left at its default inside the dead zone, so small motions there do not count
    // as a new picture.
    if (!deadZone) picture.arrow = offset;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        const KVEntityCommand* command = commands[static_cast<std::size_t>(slot)].get();
        // Icon and error share one number: cell 5 gives 10, or 11 with an error, and an empty slot
        // gives -1.
        picture.icons[static_cast<std::size_t>(slot)] =
            command ? static_cast<int32_t>(command->GetCommandType()->GetButtonIconSlot()) * 2 + (command->HasError() ? 1 : 0)
                    : -1;
    }
    return picture;
}

// Serves both the live wheel and the fading copy. With an active group the selected icon goes
// there, otherwise it joins the others; the centre, selection and commands are read from the
// members, so they must still be in place.
void KVContextWheel::Draw(RV3EntityGUISpriteGroup* wheel, RV3EntityGUISpriteGroup* frame,
                          RV3EntityGUISpriteGroup* active) {
    if (wheel) {
        wheel->ClearSprites();
        if (active) active->ClearSprites();
        for (int32_t slot = 0; slot < kSlotCount; ++slot) {
            const KVEntityCommand* command = commands[static_cast<std::size_t>(slot)].get();
            if (!command) continue;
            const bool      isSelected = slot == selected;
            const bool      error = command->HasError();
            const uint32_t  cell = command->GetCommandType()->GetButtonIconSlot();
            const RV3Vector& direction = kDirections[slot];
            // The sprite position is its top left corner, hence the half size taken off. For slot
            // 2 and a centre of (0.5, 0.5) the icon starts at x 0.565625 and y 0.478125.
            const float     x = centre.x + direction.x * kIconRadius - kIconSize / 2.0f;
            const float     y = centre.y + direction.y * kIconRadius - kIconSize / 2.0f;
            // The low three bits are the column and the rest the row of an atlas eight cells wide:
            // cell 10 is column 2, row 1, so u is about 0.251 and v about 0.126.
            const float     u = static_cast<float>(cell & 7u) * kAtlasCell + kAtlasInset;
            const float     v = static_cast<float>(cell >> 3) * kAtlasCell + kAtlasInset;
            const float     red = error ? 0.0f : 1.0f;
            // Blue is 1 for a selected icon and 0.5 for an unselected one, each 0.5 lower with an
            // error, while red drops from 1 to 0. The four cases thus stay distinct.
            const float     blue = (isSelected ? 0.5f : 0.0f) + (error ? 0.0f : 0.5f);
            RV3EntityGUISpriteGroup& into = isSelected && active ? *active : *wheel;
            into.AddSprite(x, y, kIconSize, kIconSize, u, v, kAtlasCellInside, kAtlasCellInside, 0.0f, red, 0.0f, blue,
                           1.0f);
        }
        Publish(*wheel);
        if (active) Publish(*active);
    }
    if (frame) {
        frame->ClearSprites();
        for (int32_t slot = 0; slot < kSlotCount; ++slot) {
            const KVEntityCommand* command = commands[static_cast<std::size_t>(slot)].get();
            if (!command) continue;
            // The rectangle comes as edges, while AddSprite takes a width and height, so the
            // differences are formed in the call.
            const std::array<float, 4> rect = FrameTexture(slot, command->HasError(), slot == selected);
            const RV3Vector&           direction = kDirections[slot];
            frame->AddSprite(centre.x + direction.x * kFrameRadius - kFrameSize / 2.0f,
                             centre.y + direction.y * kFrameRadius - kFrameSize / 2.0f, kFrameSize, kFrameSize,
                             rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1], kFrameAngles[slot], 1.0f, 1.0f,
                             1.0f, 1.0f);
        }
        frame->AddSpriteRect(centre.x - kOuterHalf, centre.y - kOuterHalf, centre.x + kOuterHalf,
                             centre.y + kOuterHalf, 0.75f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        frame->AddSpriteRect(centre.x - kInnerHalf, centre.y - kInnerHalf, centre.x + kInnerHalf,
                             centre.y + kInnerHalf, 0.75f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        // Inside the dead zone a smaller copy of the inner disc's texture marks the centre;
        // outside it an arrow takes that place.
        if (deadZone) {
            frame->AddSprite(centre.x - kDeadZoneSize / 2.0f, centre.y - kDeadZoneSize / 2.0f, kDeadZoneSize,
                             kDeadZoneSize, 0.75f, 0.0f, 0.25f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        } else {
            // A copy is normalised because Think can leave the dead zone before OnAxis has
            // shortened the offset; the arrow then still sits at kArrowReach from the centre.
            RV3Vector unit = offset;
            unit.Normalize();
            // Swapping the arguments measures the angle clockwise from up, as kFrameAngles does:
            // (0, -1) gives 0 and (1, 0) gives 90.
            const float degrees = std::atan2(unit.x, -unit.y) * 180.0f / std::numbers::pi_v<float>;
            frame->AddSprite(centre.x + unit.x * kArrowReach - kArrowSize / 2.0f,
                             centre.y + unit.y * kArrowReach - kArrowSize / 2.0f, kArrowSize, kArrowSize, 0.563f,
                             0.5f, 0.062f, 0.125f, degrees, 1.0f, 1.0f, 1.0f, 1.0f);
        }
        Publish(*frame);
    }
}
