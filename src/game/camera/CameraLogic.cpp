/*
 * Holds the player's view as a map point, an angle and a zoom, and turns it into the engine
 * camera's position, pitch and near plane. Running actions sit one to a slot and write the view
 * through the setters, which raise the dirty flag. A start first passes CancelActions, which
 * refuses it or ends what it displaces, and then AddAction. Each frame Update runs the actions,
 * rebuilds the transform if the view changed, runs their PostUpdate against the rebuilt camera and
 * rebuilds again if that moved the view. The history, the named positions and the saved fields
 * store the same three values.
 */
#include "game/camera/CameraLogic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "game/app/settings/KVSettings.h"
#include "game/camera/CameraActions.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldRules.h"
#include "rv3/2d/RV3PathData.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Game.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3File.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3PropertySerializer.h"

// Instantiates the serializer base for the controller in this translation unit; the WriteXML and
// ReadXML it works with are defined at the end.
template class RV3BoundSerializerBase<CameraLogic>;

namespace {

constexpr const char* kSettingsFile = "resources\\data\\camera.xnt";
constexpr float kPi = 3.14159265f;
// The transform search climbs by this step while the view cuts into the terrain.
constexpr float kFirstSearchStep = 2.0f;
// A search that has not settled after this many passes keeps its last free view.
constexpr int kMaxSearchPasses = 64;

// Holds a coordinate between the first and the last patch index of its axis
// scaled to map units: the lower bound first, then the upper. A coordinate
// that is no number (a damaged saved game's) takes the lower bound.
float HoldOnAxis(float value, uint32_t firstPatch, uint32_t lastPatch, uint32_t samples, float spacing) {
    // The map length of one patch index. With 32 samples 2.0 apart it is 64, so patches 1 to 3
    // hold a coordinate between 64 and 192.
    const float unit = static_cast<float>(samples) * spacing;
    const float low = static_cast<float>(firstPatch) * unit, high = static_cast<float>(lastPatch) * unit;
    // A comparison with NaN is false, so the bound has to stand in the else branch; with the test
    // turned round, NaN would pass through.
    value = value >= low ? value : low;
    return value <= high ? value : high;
}

// The D3DX functions return the address of their output argument, so the result is copied out
// before the local goes.
gfx9::D3DXVECTOR3 Cross(const gfx9::D3DXVECTOR3& a, const gfx9::D3DXVECTOR3& b) {
    gfx9::D3DXVECTOR3 out;
    return *gfx9::D3DXVec3Cross(&out, &a, &b);
}
float Dot(const gfx9::D3DXVECTOR3& a, const gfx9::D3DXVECTOR3& b) { return gfx9::D3DXVec3Dot(&a, &b); }
gfx9::D3DXVECTOR3 Normalized(const gfx9::D3DXVECTOR3& v) {
    gfx9::D3DXVECTOR3 out;
    return *gfx9::D3DXVec3Normalize(&out, &v);
}

}  // namespace

// The controller finishes a slot whose action answers false. An action that overrides neither
// update therefore lives until its active flag is cleared or something else ends it.
bool CameraLogic::Action::Update(float, KVEntityWorldScene*) { return m_active; }
bool CameraLogic::Action::PostUpdate(float, KVEntityWorldScene*) { return m_active; }
// GetActionCursor passes over an action that answers this and asks the next slot.
int32_t CameraLogic::Action::GetCursor() const { return kNoCursor; }

// Either pointer may be null: the getters for the camera, application, settings and terrain answer
// null then, and the code that uses them tests for it.
CameraLogic::CameraLogic(RV3Game* engine, KVWorldContext* world) : m_engine(engine), m_world(world) {}

CameraLogic::~CameraLogic() {
    // Each action's destructor runs (a jump completes) while the controller is whole.
    DeleteAllActions();
}

void CameraLogic::SetMapPosition(const RV3Vector& point) {
    // Only the point: the zoom distance of a fresh controller is 0, whose
    // logarithm would turn the saved zoom into no number.
    HoldMapPosition(point);
    // 1 asks the next Update for a rebuild of the camera; see Update for the flag's other two
    // values.
    m_dirty = 1;
}

// Moves the point in any case, but takes the zoom only when it has a finite logarithm; otherwise
// the present zoom stays.
void CameraLogic::SetPosition(const RV3Vector& point, float zoom) {
    HoldMapPosition(point);
    // The logarithm of 0 is minus infinity and that of a negative number is NaN. NaN itself fails
    // the first comparison.
    if (zoom > 0.0f && std::isfinite(zoom))
        SetZoomDistance(zoom);
    else
        m_dirty = 1;
}

// Stores the point without raising the dirty flag, which is left to the callers. Without terrain
// patches the point is taken as it comes.
void CameraLogic::HoldMapPosition(const RV3Vector& point) {
    m_mapPosition = point;
    const RV3TerrainEngine* terrain = GetTerrain();
    // Without patches the terrain has no extent to keep the point in.
    if (terrain && !terrain->patches.empty()) {
        m_mapPosition.x = HoldOnAxis(point.x, terrain->minColumn, terrain->maxColumn, terrain->samplesX, terrain->spacing);
        m_mapPosition.y = HoldOnAxis(point.y, terrain->minRow, terrain->maxRow, terrain->samplesY, terrain->spacing);
    }
}

// Keeps both forms of the zoom in step: the distance, and its logarithm to the zoom base. With a
// base of 2, a distance of 8 gives 3. The distance must be above 0, and the upper limit is applied
// later, in UpdateTransform.
void CameraLogic::SetZoomDistance(float zoom) {
    m_zoom = zoom;
    m_normalizedZoom = std::log(zoom) / std::log(m_zoomBase);
    m_dirty = 1;
}

RV3Camera* CameraLogic::GetGameCamera() const { return m_engine ? m_engine->GetCamera() : nullptr; }

// Angles are in radians, 0 looking along map +x. The unit direction is stored beside the angle and
// the two must change together, since the eye is placed by the direction while the history and
// saved games keep the angle.
void CameraLogic::SetAngle(float angle) {
    if (std::isnan(angle)) return;
    m_angle = angle;
    m_direction = RV3Vector(std::cos(angle), std::sin(angle));
    m_dirty = 1;
}

// The vector may have any length: (3, 4) is stored as (0.6, 0.8) with an angle of about 0.927.
void CameraLogic::SetDirection(const RV3Vector& direction) {
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A vector without a direction would leave the angle disagreeing with it.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    m_direction = RV3Vector(direction.x / length, direction.y / length);
    // The angle does not depend on the length, so the vector as given serves here.
    m_angle = std::atan2(direction.y, direction.x);
    m_dirty = 1;
}

// The inverse of SetZoomDistance: the distance is the base raised to the value. A value out of
// range is accepted here and brought back by the next rebuild.
void CameraLogic::SetNormalizedZoom(float normalizedZoom) {
    if (std::isnan(normalizedZoom)) return;
    m_normalizedZoom = normalizedZoom;
    m_zoom = std::pow(m_zoomBase, normalizedZoom);
    m_dirty = 1;
}

// The zoom distance is a length along the zoom path. The point found there gives the eye's place:
// x is how far it stands behind the map point, y its height. Without a path both are 0.
RV3Vector CameraLogic::ZoomPathPoint(float zoom) const {
    RV3Vector point(0.0f, 0.0f);
    if (m_zoomPath) m_zoomPath->PositionAtDistance(zoom, point);
    return point;
}

// Works out the view in which raised ground at the point stands at the screen centre with the eye
// as far above it as it would be above flat ground. It returns the view and leaves the controller
// alone. The zoom must be above 0, as its logarithm is taken.
CameraLogic::View CameraLogic::ViewShowingGround(const RV3Vector& point, float groundHeight, float zoom,
                                                 float angle) const {
    View view{point, std::log(zoom) / std::log(m_zoomBase), angle};
    // The negated test also sends a height that is NaN this way, to the plain view of the point.
    if (!m_zoomPath || !(groundHeight > 0.0f)) return view;
    // The eye's height grows along the path: halve the stretch between the zoom and a distance
    // high enough until it finds the distance at the raised height.
    const float wanted = ZoomPathPoint(zoom).y + groundHeight;
    // The upper end starts at 1 or more, because doubling a distance of 0 would never move it.
    float       low = zoom, high = std::max(zoom, 1.0f);
    // The cap on the doublings ends the loop on a path that never reaches the wanted height.
    for (int grow = 0; grow < 32 && ZoomPathPoint(high).y < wanted; ++grow) high *= 2.0f;
    // Forty halvings narrow the stretch by 2 to the 40th, finer than a float tells apart. The
    // upper end is used afterwards, as it is the one that stays at or above the wanted height once
    // the doubling has reached it.
    for (int halve = 0; halve < 40; ++halve) {
        const float middle = 0.5f * (low + high);
        (ZoomPathPoint(middle).y < wanted ? low : high) = middle;
    }
    const RV3Vector eye = ZoomPathPoint(high);
    view.normalizedZoom = std::log(high) / std::log(m_zoomBase);
    if (eye.y > 0.0f) {
        // The view ray comes down to height 0 at the map point, so it crosses the raised ground
        // earlier. By similar triangles the map point must lie this much further on. With the eye
        // 20 back and 40 high over ground 10 high that is 5: the ray falls 30 in its first 15
        // units and meets the ground at the wanted point.
        const float ahead = groundHeight * eye.x / eye.y;
        view.mapPosition = RV3Vector(point.x + ahead * std::cos(angle), point.y + ahead * std::sin(angle));
    }
    return view;
}

// The eye in map axes with the height last, standing back from the map point against the view
// direction. At point (100, 50), direction (1, 0) and path point (20, 40) it is (80, 50, 40).
RV3Vector3D CameraLogic::GetEyePosition() const {
    const RV3Vector path = ZoomPathPoint(m_zoom);
    return {m_mapPosition.x - path.x * m_direction.x, m_mapPosition.y - path.x * m_direction.y, path.y};
}

// Null when no scene is bound or the bound one is of another kind, so users of the result must
// test it.
KVEntityWorldScene* CameraLogic::WorldScene() const { return dynamic_cast<KVEntityWorldScene*>(m_scene); }

// Binds the controller to a scene and registers the player's input, or unbinds it when given null.
// Handles from an earlier call are dropped first.
void CameraLogic::Init(RV3EntityGUIScene* scene) {
    m_handles.clear();
    m_scene = scene;
    if (!scene) {
        // The scene goes: nothing of it may be reached again.
        DeleteAllActions();
        // The scene pointer is already null when the actions are deleted, so a destructor that
        // writes the view runs without a scene.
        return;
    }
    // One handle a slot, so that a slot number indexes the handles and the actions alike. Slots
    // without player input keep a handle that is never registered here, and FinishAction checks
    // for a manager before using one.
    m_handles.resize(kSlotCount);
    for (auto& handle : m_handles) handle = std::make_unique<RV3InputCallbackHandle>();
    RV3App* app = GetApp();
    if (!app) return;
    RV3InputManager* input = &app->GetInputManager();
    // These factories wrap a member function together with the bare controller pointer, so the
    // controller has to outlive the registrations made with them.
    auto axis = [](void (CameraLogic::*handler)(const RV3InputAxis&, float), CameraLogic* self) {
        return [self, handler](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis& axis,
                               float value) { (self->*handler)(axis, value); };
    };
    auto release = [](void (CameraLogic::*handler)(), CameraLogic* self) {
        return [self, handler](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { (self->*handler)(); };
    };
    auto press = [](bool (CameraLogic::*handler)(), CameraLogic* self) {
        return [self, handler](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { return (self->*handler)(); };
    };
    // The player's view is not driven from behind a modal window (the in-game menu, a box asking for
    // a name): keys typed there, the wheel over it, are the window's, as the border pan's rule is.
    auto unblocked = [](CameraLogic* self) {
        return [self](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, RV3WindowIteratorPhase) {
            return !self->m_scene || !self->m_scene->IsBlockedByModal();
        };
    };
    // The four specs' handlers come from the same three factories and so have
    // the same types: the slot tells them apart, or the input manager would
    // take one callback's press for another's (and unregistering one would
    // disconnect its twin).
    RV3InputCallbackSpec pan;
    pan.id = kSlotPan;
    pan.SetHandler4(unblocked(this));
    // Panning has no release handler, unlike the three below: its velocity decays by itself once
    // input stops arriving.
    pan.SetHandler1(press(&CameraLogic::OnPanPress, this)).SetHandler3(axis(&CameraLogic::OnPanAxis, this));
    m_handles[kSlotPan]->Register(input, L"Pan", pan);
    RV3InputCallbackSpec cursorPan;
    cursorPan.id = kSlotCursorPan;
    cursorPan.SetHandler4(unblocked(this));
    cursorPan.SetHandler1(press(&CameraLogic::OnCursorPanPress, this))
        .SetHandler2(release(&CameraLogic::OnCursorPanRelease, this))
        .SetHandler3(axis(&CameraLogic::OnCursorPanAxis, this));
    cursorPan.cursorDriven = true;
    m_handles[kSlotCursorPan]->Register(input, L"CursorPan", cursorPan);
    RV3InputCallbackSpec inertia;
    inertia.id = kSlotInertiaZoomRotate;
    inertia.SetHandler4(unblocked(this));
    inertia.SetHandler1(press(&CameraLogic::OnInertiaZoomRotatePress, this))
        .SetHandler2(release(&CameraLogic::OnInertiaZoomRotateRelease, this))
        .SetHandler3(axis(&CameraLogic::OnInertiaZoomRotateAxis, this));
    m_handles[kSlotInertiaZoomRotate]->Register(input, L"InertiaZoomRotate", inertia);
    RV3InputCallbackSpec cursorZoom;
    cursorZoom.id = kSlotCursorZoomRotate;
    cursorZoom.SetHandler4(unblocked(this));
    cursorZoom.SetHandler1(press(&CameraLogic::OnCursorZoomRotatePress, this))
        .SetHandler2(release(&CameraLogic::OnCursorZoomRotateRelease, this))
        .SetHandler3(axis(&CameraLogic::OnCursorZoomRotateAxis, this));
    cursorZoom.cursorDriven = true;
    m_handles[kSlotCursorZoomRotate]->Register(input, L"CursorZoomRotate", cursorZoom);
}

RV3CursorManager* CameraLogic::GetCursorManager() const {
    RV3App* app = GetApp();
    return app ? &app->GetCursorManager() : nullptr;
}

KVSettings* CameraLogic::GetSettings() const { return m_world ? m_world->Rules().GetSettings() : nullptr; }

RV3App* CameraLogic::GetApp() const { return m_engine ? m_engine->GetApp() : nullptr; }

RV3TerrainEngine* CameraLogic::GetTerrain() const { return m_world ? m_world->Ground().GetTerrain() : nullptr; }

// Casts a ray from the cursor's clip position through the camera onto the terrain. False means the
// camera, the cursor manager or the terrain is absent, and out is then left untouched.
bool CameraLogic::PickUnderCursor(RV3Vector3D& out) const {
    RV3Camera* camera = GetGameCamera();
    RV3CursorManager* cursor = GetCursorManager();
    const RV3TerrainEngine* terrain = GetTerrain();
    if (!camera || !cursor || !terrain) return false;
    const RV3Vector clip = cursor->GetClipPosition();
    gfx9::D3DXVECTOR3 origin, direction;
    camera->Unproject(clip.x, clip.y, &origin, &direction);
    const gfx9::D3DXVECTOR3 hit = terrain->PickRay(origin, direction);
    out = RV3Vector3D(hit.x, hit.y, hit.z);
    return true;
}

// Reads the zoom path from the settings file. A file that cannot be opened or parsed leaves the
// present path in place; once parsing has succeeded the old path is dropped, even if the file
// names no new one.
void CameraLogic::LoadSettings() {
    RV3App* app = GetApp();
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files) return;
    std::unique_ptr<RV3File> file = files->OpenOrSayRefused(RV3FileReference(kSettingsFile), RV3_FILE_READ);
    if (!file) return;
    RV3ConfigNode root(app, std::string(), 0);
    try {
        if (root.ParseStream(file.get(), "camera", 0, kSettingsFile) != 1) return;
    } catch (const RV3Exception&) {
        return;
    }
    file.reset();
    m_zoomPath.reset();
    root.Rewind();
    if (!root.FindChild("zoompath")) return;
    std::string data;
    root.Scan("%s", &data);
    RV3PathChainBuilder chain;
    // Each command of the path text appends to the chain, and the controller then takes ownership
    // of the whole chain through its head.
    ParsePathData(data, [&chain](char command, RV3Vector& current, const float* values, int count) {
        return AppendPathCommand(command, current, values, count, &chain);
    });
    m_zoomPath = std::move(chain.head);
}

// Asks whether an action of the given kind may start, and ends those that must give way. Kinds are
// bits, 1 shifted by the slot. A running pan blocks 0x0E, so it refuses kind 2 (0x04); its cancel
// mask 0xC1 holds 0x40, so kind 6 ends it. A kind of 8 or more leaves no bit in the byte and
// neither is refused nor ends anything.
bool CameraLogic::CancelActions(uint32_t kindMask) {
    const uint8_t kind = static_cast<uint8_t>(kindMask & 0xFFu);
    // All blocks are checked before the first cancellation, so a refused start leaves every
    // running action as it was.
    for (const auto& action : m_slots)
        if (action && (action->GetBlocks() & kind)) return false;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (m_slots[slot] && (m_slots[slot]->GetCancelledBy() & kind)) FinishAction(slot);
    return true;
}

// Ends one slot's action. The slot number must be valid, since only the handles are range checked:
// they are empty until a scene is bound.
void CameraLogic::FinishAction(int32_t slot) {
    // Every binding of the slot's callback still held counts as released, so
    // that a key held down does not feed a later action of the kind.
    if (slot < static_cast<int32_t>(m_handles.size()) && m_handles[slot] && m_handles[slot]->Manager())
        m_handles[slot]->Manager()->ReleaseBinding(m_handles[slot]->Name());
    // The slot is emptied before the destructor runs, so controller code called from the
    // destructor finds no action there.
    std::unique_ptr<Action> gone = std::move(m_slots[slot]);
    gone.reset();
}

// Takes ownership of the action and stores it in its slot; one with a slot out of range is
// destroyed on return. It does not consult the masks, so callers go through CancelActions first.
// The answer is 1 in every case.
int32_t CameraLogic::AddAction(std::unique_ptr<Action> action) {
    if (!action) return 1;
    const int32_t slot = action->GetSlot();
    if (slot < 0 || slot >= kSlotCount) return 1;
    // A second tracking or path action meets an occupied slot: the earlier
    // one would never be updated or release its input again.
    std::unique_ptr<Action> earlier = std::move(m_slots[slot]);
    // The earlier action's destructor may still write the view, so it runs before the new action
    // is in place.
    earlier.reset();
    m_slots[slot] = std::move(action);
    // Counts starts and is not lowered when an action ends, so a caller can notice a new action in
    // a slot that looks occupied throughout.
    ++m_startedActions[slot];
    return 1;
}

// Ends everything without asking the masks, the lock on the player's control included. Unlike
// FinishAction it releases no input bindings.
void CameraLogic::DeleteAllActions() {
    for (auto& action : m_slots) {
        // Moved out first: a jump's destructor writes the controller, which
        // must not see the action it is deleting.
        std::unique_ptr<Action> gone = std::move(action);
        gone.reset();
    }
}

// The controller keeps ownership: the pointer is good until the slot's action is finished or
// replaced.
CameraLogic::Action* CameraLogic::GetAction(int32_t slot) const {
    return slot >= 0 && slot < kSlotCount ? m_slots[slot].get() : nullptr;
}

uint32_t CameraLogic::StartedActions(int32_t slot) const {
    return slot >= 0 && slot < kSlotCount ? m_startedActions[slot] : 0;
}

// Starts an instant move or a timed jump. True means the action was started; the camera moves in
// later updates. A jump whose time scale is not above 0 raises from its constructor, when the
// actions it displaces have already been ended.
bool CameraLogic::MoveTo(RV3EntityGUIScene* window, const RV3Vector& point, bool jump, float zoom, float angle,
                         float timeScale) {
    constexpr float kKeep = std::numeric_limits<float>::infinity();
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    // Plus infinity means keep the present value, which only the instant move understands; a jump
    // needs finite ends to fly between. NaN and minus infinity fail for both.
    const bool zoomUsable = zoom > 0.0f && (std::isfinite(zoom) || (!jump && zoom == kKeep));
    const bool angleUsable = std::isfinite(angle) || (!jump && angle == kKeep);
    if (!zoomUsable || !angleUsable) return false;
    if (!jump) {
        if (!CancelActions(1u << kSlotMoveInstant)) return false;
        AddAction(std::make_unique<ActionMoveInstant>(*this, point, zoom, angle));
        return true;
    }
    if (!CancelActions(1u << kSlotJump)) return false;
    (void)window;  // the jump reaches the game through the controller
    AddAction(std::make_unique<ActionJump>(*this, point, zoom, angle, timeScale));
    return true;
}

bool CameraLogic::MoveToKeepingRotation(RV3EntityGUIScene* window, const RV3Vector& point, bool jump, float zoom) {
    // Passes the present angle itself and not the keep value, because a jump refuses an infinite
    // angle.
    return MoveTo(window, point, jump, zoom, m_angle, 1.0f);
}

// Takes the player's control away from the camera. False when a running action blocks this kind,
// in which case nothing is locked.
bool CameraLogic::QueueDisable() {
    if (!CancelActions(1u << kSlotDisable)) return false;
    AddAction(std::make_unique<ActionDisable>());
    return true;
}

void CameraLogic::TrackObjects(const std::vector<KVCmdObject::Ref>& targets, bool slide, bool followZoom,
                               bool followHeading) {
    // A refused start is dropped without notice: the camera goes on with whatever it was doing.
    if (!CancelActions(1u << kSlotTrack)) return;
    AddAction(std::make_unique<ActionTrack>(*this, targets, slide, followZoom, followHeading));
}

void CameraLogic::TrackObjects(const std::list<KVCmdObject::Ref>& targets, bool slide, bool followZoom,
                               bool followHeading) {
    TrackObjects(std::vector<KVCmdObject::Ref>(targets.begin(), targets.end()), slide, followZoom, followHeading);
}

// When several actions want a cursor the lowest slot wins.
int32_t CameraLogic::GetActionCursor() const {
    for (const auto& action : m_slots)
        if (action && action->GetCursor() != kNoCursor) return action->GetCursor();
    return kNoCursor;
}

bool CameraLogic::IsLocked() const { return m_slots[kSlotDisable] != nullptr; }

// Advances the camera by one frame; dt is in milliseconds. The order matters: Update sets the
// view, the rebuild places the engine camera, and PostUpdate can correct the view against that
// camera.
void CameraLogic::Update(float dt) {
    // The flag is 0 for an unchanged view, 1 for a view waiting to be rebuilt and 2 for one
    // rebuilt in the last update. A single move gives 1, then 2 until the next update, which sets
    // it back to 0 here.
    if (m_dirty == 2) m_dirty = 0;
    // Unbound (the scene went), nothing of the scene may be reached.
    if (!m_scene) return;
    KVEntityWorldScene* scene = WorldScene();
    const KVSettings* settings = GetSettings();
    const RV3CursorManager* cursor = GetCursorManager();
    if (settings && settings->EdgePanStyle != KVSettings::EdgePanStyle::Off && cursor) {
        const RV3Vector push = cursor->GetEdgeOverflow();
        // A running action that blocks edge panning keeps the cursor's push from starting it.
        if ((push.x != 0.0f || push.y != 0.0f) && CancelActions(1u << kSlotEdgePan))
            AddAction(std::make_unique<ActionEdgePan>(*this));
    }
    // Slots run in ascending order. An action that ends here gets no PostUpdate, but what its
    // destructor writes is still covered by the rebuild below.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (m_slots[slot] && !m_slots[slot]->Update(dt, scene)) FinishAction(slot);
    bool rebuilt = false;
    if (m_dirty != 0) {
        UpdateTransform(static_cast<int32_t>(dt), m_scene);
        rebuilt = true;
        // Cleared after the rebuild, since the terrain search raises the flag itself. Any value
        // but 0 after the next loop then means that PostUpdate moved the view.
        m_dirty = 0;
    }
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (m_slots[slot] && !m_slots[slot]->PostUpdate(dt, scene)) FinishAction(slot);
    if (m_dirty != 0) {
        UpdateTransform(0, m_scene);
        m_dirty = 2;
    } else if (rebuilt) {
        m_dirty = 2;
    }
}

// Places the engine camera for the present view and raises the zoom while the near plane would cut
// into the terrain. The raised zoom is written back to the controller, so the next rebuild starts
// from it.
void CameraLogic::UpdateTransform(int32_t, RV3EntityGUIScene* window) {
    if (m_normalizedZoom > m_maxNormalizedZoom) SetNormalizedZoom(m_maxNormalizedZoom);
    RV3Camera* camera = GetGameCamera();
    // Before the game has its camera there is nothing to rebuild.
    if (!camera) return;
    auto* scene = dynamic_cast<KVEntityWorldScene*>(window);
    RV3TerrainEngine* terrain = GetTerrain();
    m_searchPasses = 0;
    if (m_zoomPath) {
        // The sign of the step tells the phase: positive climbs out of the terrain, negative
        // probes downwards, and it halves at each turn. From 1.0 a hit climbs to 3.0; free there,
        // it returns to 1.0 with step -1; a hit again gives 2.0 with step 0.5. The search settles
        // on a free view once the positive step is below 0.01, which the halving reaches at
        // 0.0078.
        float step = kFirstSearchStep;
        for (int pass = 0; pass < kMaxSearchPasses; ++pass) {
            // Every pass keeps the zoom inside the path's range: a path whose
            // height stops growing, or terrain above every eye, would
            // otherwise climb without end.
            if (!(m_normalizedZoom >= 0.0f)) {
                // The negated test above also catches NaN. A normalized zoom of 0 is a distance of
                // 1 for whatever base, so both forms can be written directly.
                m_normalizedZoom = 0.0f;
                m_zoom = 1.0f;
                m_dirty = 1;
            } else if (m_normalizedZoom > m_maxNormalizedZoom) {
                SetNormalizedZoom(m_maxNormalizedZoom);
            }
            const RV3Vector path = ZoomPathPoint(m_zoom);
            const float back = path.x, height = path.y;
            // The engine's axes differ from the map's: world x is map y, world y is the height and
            // world z is map x.
            camera->SetDirection(gfx9::D3DXVECTOR3(m_direction.y, 0.0f, m_direction.x));
            camera->SetPosition(gfx9::D3DXVECTOR3(m_mapPosition.y - back * m_direction.y, height,
                                                  m_mapPosition.x - back * m_direction.x));
            // For an eye behind and above the point this equals the arctangent of height over
            // distance: 10 back and 10 high give pi/4. With both at 0 there is no slope to take,
            // so the pitch is 0.
            const float pitch = (back != 0.0f || height != 0.0f) ? std::atan2(-height, -back) + kPi : 0.0f;
            camera->Pitch(pitch);
            // The distance at which a ray pi/8 flatter than the view reaches height 0. At height
            // 10 and pitch pi/4 it is about 26.1. At a pitch of pi/8 or less the sine is 0, and an
            // eye above the ground sees to infinity.
            float viewDistance = height / std::sin(std::max(pitch - kPi / 8.0f, 0.0f));
            if (scene && scene->strategyBlend < 1.0f) viewDistance = std::min(viewDistance, 60.0f);
            if (terrain) terrain->pickDistance = viewDistance;
            // Must be set before the terrain test, which reads it back. At height 10 and a view
            // distance of 26.1 it is 0.52; for an infinite view distance the half height decides.
            camera->SetNearPartA(std::min(height * 0.5f, viewDistance / 50.0f));
            // Only the starting view is excused for being high, because the search itself may
            // climb past 2.5 and still has to be tested there.
            if ((pass == 0 && m_normalizedZoom > 2.5f) || camera->GetOwnerFlag() == 0) break;
            const bool hit = NearSliceHitsTerrain(*camera);
            ++m_searchPasses;
            // The view was free from the start, so the player's zoom stays exactly as chosen.
            if (!hit && pass == 0) break;
            // There is no higher zoom left to try, so this view is kept although it touches the
            // terrain.
            if (hit && m_normalizedZoom >= m_maxNormalizedZoom) break;
            if (hit) {
                if (step >= 0.0f) {
                    m_normalizedZoom += step;
                } else {
                    m_normalizedZoom -= step;
                    step = -step / 2.0f;
                }
            } else if (step < 0.0f) {
                m_normalizedZoom += step;
            } else if (step < 0.01f) {
                break;
            } else {
                m_normalizedZoom -= step;
                step = -step / 2.0f;
            }
            // The next pass reads the distance from here, after it has held the normalized zoom to
            // its range.
            m_zoom = std::pow(m_zoomBase, m_normalizedZoom);
            m_dirty = 1;
        }
    }
    // Comes after the search and before the sound code, which reads the up vector from the view
    // matrix.
    camera->UpdateMatrices(nullptr);
    RV3App* app = GetApp();
    if (RV3SoundManager* sound = app ? app->GetSoundManager() : nullptr) {
        // Sounds are heard from the ground point the scene reports, or from the origin when the
        // scene is no world scene.
        const RV3Vector3D listener = scene ? scene->GetCameraGroundPoint() : RV3Vector3D();
        const gfx9::D3DXVECTOR3& front = camera->GetDirection();
        const gfx9::D3DXMATRIX& view = camera->GetViewMatrix();
        // The second column of a Direct3D view matrix is the camera's up vector in world space.
        sound->SetListener(listener, RV3Vector3D(0.0f, 0.0f, 0.0f), RV3Vector3D(front.x, front.y, front.z),
                           RV3Vector3D(view(0, 1), view(1, 1), view(2, 1)));
    }
}

namespace {

// The whole sample places from floor(low) to ceil(high), held to the places a
// grid of patches keyed by 16-bit columns and rows can have (a place count
// a float still tells apart); false when none is left, or the span is no
// number. The walks over them count in integers: a float stops moving once
// it passes 2^24.
bool NearSliceSpan(float low, float high, uint32_t stride, int64_t& first, int64_t& last) {
    // Doubles hold these place numbers exactly: a stride of 32 gives 2097151 as the last place.
    const double limit = 65536.0 * static_cast<double>(stride) - 1.0;
    const double from = std::max(std::floor(static_cast<double>(low)), 0.0);
    const double to = std::min(std::ceil(static_cast<double>(high)), limit);
    // A span from -0.3 to 2.4 yields 0 to 3. The negated test also rejects NaN, which max and min
    // let through in this argument order, and the reversed infinities of a row that no edge
    // touched.
    if (!(from <= to)) return false;
    first = static_cast<int64_t>(from);
    last = static_cast<int64_t>(to);
    return true;
}

}  // namespace

// Tells whether ground reaches into the space between the eye and the near plane. It walks the
// terrain samples under that part of the view and tests a small upright square at each. As a side
// effect it stores the near plane's corners and the eye in the camera, even when there is no
// terrain.
bool CameraLogic::NearSliceHitsTerrain(RV3Camera& camera) const {
    const gfx9::D3DXVECTOR3 eye = camera.GetPosition();
    const gfx9::D3DXVECTOR3 forward = Normalized(camera.GetDirection());
    // Slightly beyond the near plane, so that ground just touching it already counts.
    const float nearDistance = camera.GetNearPartA() + camera.GetNearPartB() + 0.05f;
    const gfx9::D3DXVECTOR3 centre(eye.x + nearDistance * forward.x, eye.y + nearDistance * forward.y,
                                   eye.z + nearDistance * forward.z);
    const float fov = camera.GetFieldOfView(), aspect = camera.GetAspectRatio();
    const float halfWidth = nearDistance * std::tan(fov / 2.0f);
    // Here the field of view is the horizontal one, and the vertical angle is taken as that
    // divided by the aspect ratio. An aspect ratio that is not positive counts as 1.
    const float halfHeight = nearDistance * std::tan(fov / (2.0f * (aspect > 0.0f ? aspect : 1.0f)));
    // Left-handed axes: world up crossed with a forward of +z gives a right of +x.
    const gfx9::D3DXVECTOR3 right = Normalized(Cross(gfx9::D3DXVECTOR3(0.0f, 1.0f, 0.0f), forward));
    const gfx9::D3DXVECTOR3 up = Normalized(Cross(forward, right));
    auto corner = [&](float sx, float sy) {
        return gfx9::D3DXVECTOR3(centre.x + sx * halfWidth * right.x + sy * halfHeight * up.x,
                                 centre.y + sx * halfWidth * right.y + sy * halfHeight * up.y,
                                 centre.z + sx * halfWidth * right.z + sy * halfHeight * up.z);
    };
    const gfx9::D3DXVECTOR3 upperRight = corner(1.0f, 1.0f), upperLeft = corner(-1.0f, 1.0f);
    const gfx9::D3DXVECTOR3 lowerRight = corner(1.0f, -1.0f), lowerLeft = corner(-1.0f, -1.0f);
    camera.frustumCorners.corners[0] = upperRight;
    camera.frustumCorners.corners[1] = upperLeft;
    camera.frustumCorners.corners[2] = lowerRight;
    camera.frustumCorners.corners[3] = lowerLeft;
    camera.frustumCorners.eye = eye;

    const RV3TerrainEngine* terrain = GetTerrain();
    // Two samples an axis are the least that leave a stride of 1; a stride of 0 would divide by
    // zero below.
    if (!terrain || terrain->spacing <= 0.0f || terrain->samplesX < 2 || terrain->samplesY < 2) return false;
    const gfx9::D3DXVECTOR3 toRight(eye.x - lowerRight.x, eye.y - lowerRight.y, eye.z - lowerRight.z);
    const gfx9::D3DXVECTOR3 toLeft(eye.x - lowerLeft.x, eye.y - lowerLeft.y, eye.z - lowerLeft.z);
    // The normal of the plane through the eye and the near plane's lower edge; it points
    // downwards.
    const gfx9::D3DXVECTOR3 normal = Normalized(Cross(toRight, toLeft));
    // A point counts when it lies on the eye's side of the near plane and above the plane through
    // the lower edge, where it would stand in the picture.
    auto hits = [&](const gfx9::D3DXVECTOR3& r) {
        const gfx9::D3DXVECTOR3 fromNear(r.x - lowerRight.x, r.y - lowerRight.y, r.z - lowerRight.z);
        const gfx9::D3DXVECTOR3 fromEye(r.x - eye.x, r.y - eye.y, r.z - eye.z);
        return Dot(fromNear, forward) < 0.0f && Dot(fromEye, normal) < 0.0f;
    };

    // The ground triangle under the eye and the two upper corners, in sample
    // units: rows along world x, columns along world z.
    const float spacing = terrain->spacing;
    const float xs[3] = {eye.x / spacing, upperRight.x / spacing, upperLeft.x / spacing};
    const float zs[3] = {eye.z / spacing, upperRight.z / spacing, upperLeft.z / spacing};
    // Places advance by one less than the sample count from patch to patch. With 33 samples, place
    // 70 is sample 6 of patch 2.
    const uint32_t rowStride = terrain->samplesY - 1, columnStride = terrain->samplesX - 1;
    int64_t firstRow = 0, lastRow = 0;
    if (!NearSliceSpan(std::min({xs[0], xs[1], xs[2]}), std::max({xs[0], xs[1], xs[2]}), rowStride, firstRow, lastRow))
        return false;
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        const float rowF = static_cast<float>(row);
        // The columns the triangle covers on this row's band [row - 1/2, row + 1/2].
        float low = std::numeric_limits<float>::infinity(), high = -low;
        // Clips each edge to the band and widens the column range by both clipped ends, which
        // suffices because z is linear along an edge. An edge from (0, 0) to (4, 8) on row 2
        // covers x 1.5 to 2.5 and gives z 3 and 5.
        for (int edge = 0; edge < 3; ++edge) {
            const float x0 = xs[edge], z0 = zs[edge], x1 = xs[(edge + 1) % 3], z1 = zs[(edge + 1) % 3];
            const float bandLow = rowF - 0.5f, bandHigh = rowF + 0.5f;
            const float edgeLow = std::min(x0, x1), edgeHigh = std::max(x0, x1);
            if (edgeHigh < bandLow || edgeLow > bandHigh) continue;
            for (float x : {std::max(bandLow, edgeLow), std::min(bandHigh, edgeHigh)}) {
                // An edge with equal x values yields only its start; its other end is the start of
                // the next edge and is added there.
                const float t = x1 != x0 ? (x - x0) / (x1 - x0) : 0.0f;
                const float z = z0 + t * (z1 - z0);
                low = std::min(low, z);
                high = std::max(high, z);
            }
        }
        int64_t firstColumn = 0, lastColumn = 0;
        if (!NearSliceSpan(low, high, columnStride, firstColumn, lastColumn)) continue;
        const auto patchRow = static_cast<uint32_t>(row / rowStride), sampleRow = static_cast<uint32_t>(row % rowStride);
        // A row whose first patch is missing is skipped; a run ends where the patches do.
        if (!terrain->GetPatch(static_cast<uint32_t>(firstColumn / columnStride), patchRow)) continue;
        for (int64_t at = firstColumn; at <= lastColumn; ++at) {
            const auto column = static_cast<uint32_t>(at);
            const float columnF = static_cast<float>(at);
            const RV3EntityTerrainPatch* patch = terrain->GetPatch(column / columnStride, patchRow);
            const RV3EntityTerrainPatchType* type = patch ? patch->GetPatchType() : nullptr;
            if (!type) break;
            // Ground lower than 0.11 is treated as standing at 0.11, so the near plane is kept
            // above that level everywhere.
            const float h = std::max(
                static_cast<float>(type->GetHeightSample(column % columnStride, sampleRow)) * terrain->heightScale, 0.11f);
            // The tested square is one spacing wide and high, stands on the ground and is centred
            // on the sample along x. Its upper corners make the test strike before the ground
            // itself is reached.
            const gfx9::D3DXVECTOR3 q(rowF * spacing - spacing / 2.0f, h, columnF * spacing - spacing / 2.0f);
            const gfx9::D3DXVECTOR3 points[4] = {q, {q.x + spacing, q.y, q.z}, {q.x + spacing, q.y + spacing, q.z},
                                                 {q.x, q.y + spacing, q.z}};
            for (const gfx9::D3DXVECTOR3& point : points)
                if (hits(point)) return true;
        }
    }
    return false;
}

// Records the present view as the newest entry and drops those ahead of the cursor. With A, B, C
// and the cursor on B, a new view D leaves A, B, D.
void CameraLogic::PushHistory() {
    // Steps past the current entry so that the erase keeps it.
    if (m_historyCursor != m_history.end()) ++m_historyCursor;
    m_history.erase(m_historyCursor, m_history.end());
    m_history.push_back(CurrentView());
    m_historyCursor = std::prev(m_history.end());
    // The cursor already stands on the newest entry, so removing the oldest does not invalidate
    // it.
    if (m_history.size() > kHistoryLimit) m_history.pop_front();
}

// Null while the cursor stands on no entry. The pointer refers into the history, so it should not
// be held across a later push.
const CameraLogic::View* CameraLogic::GetHistoryView() const {
    return m_historyCursor == m_history.end() ? nullptr : &*m_historyCursor;
}

void CameraLogic::RestoreView(const View& view) {
    // The zoom passed here is just the present one; the next call replaces it with the view's. The
    // point is held to the terrain again.
    SetPosition(view.mapPosition, m_zoom);
    SetNormalizedZoom(view.normalizedZoom);
    SetAngle(view.angle);
}

// Does nothing while the camera is locked or when no older entry exists.
void CameraLogic::HistoryBack() {
    if (IsLocked() || m_history.size() < 2 || m_historyCursor == m_history.begin()) return;
    // A jump under way records its end view as it is destroyed, which moves the cursor, so the
    // step back is taken only afterwards.
    DeleteAllActions();
    --m_historyCursor;
    RestoreView(*m_historyCursor);
}

// Does nothing while the camera is locked or when the cursor is already on the newest entry.
void CameraLogic::HistoryForward() {
    if (IsLocked() || m_history.size() < 2 || m_historyCursor == m_history.end() ||
        std::next(m_historyCursor) == m_history.end())
        return;
    DeleteAllActions();
    ++m_historyCursor;
    RestoreView(*m_historyCursor);
}

// A name already in use keeps its first view, as emplace does not overwrite; ClearPosition frees
// the name for a new one.
void CameraLogic::SavePosition(const std::wstring& name) { m_savedPositions.emplace(name, CurrentView()); }

// True means that a scene is bound and the name is known; a running action may still refuse the
// move.
bool CameraLogic::RecallPosition(const std::wstring& name, bool jump) {
    const auto found = m_savedPositions.find(name);
    if (!m_scene || found == m_savedPositions.end()) return false;
    const View view = found->second;
    // Views keep the normalized zoom while MoveTo takes a distance, hence the power: with a base
    // of 2, a stored 3 becomes 8.
    MoveTo(m_scene, view.mapPosition, jump, std::pow(m_zoomBase, view.normalizedZoom), view.angle, 1.0f);
    return true;
}

void CameraLogic::ClearPosition(const std::wstring& name) { m_savedPositions.erase(name); }

namespace {

// Loading goes through SetMapPosition, so a saved point is held to the terrain and the camera is
// marked for a rebuild.
auto FocusPoint(CameraLogic& camera) {
    return RV3Serializer<RV3Vector>().BindProperty(
        MakePropertySerializer<RV3Vector>(&camera, &CameraLogic::GetMapPosition, &CameraLogic::SetMapPosition));
}

auto Angle(CameraLogic& camera) {
    return RV3Serializer<float>().BindProperty(
        MakePropertySerializer<float>(&camera, &CameraLogic::GetAngle, &CameraLogic::SetAngle));
}

// Saves the normalized zoom; on loading, the setter computes the distance from it and ignores NaN.
auto ZoomPosition(CameraLogic& camera) {
    return RV3Serializer<float>().BindProperty(
        MakePropertySerializer<float>(&camera, &CameraLogic::GetNormalizedZoom, &CameraLogic::SetNormalizedZoom));
}

}  // namespace

// Writing and reading differ only in how the fields object is made; both go through VisitRow, so
// the two sides cannot disagree on names or order.
void CameraLogic::WriteRow(const wchar_t* name, RV3XMLTree& scenario) {
    KVSavedFields fields(scenario);
    VisitRow(name, fields);
}

void CameraLogic::ReadRow(const wchar_t* name, const RV3XMLChildIndex& scenario) {
    KVSavedFields fields(scenario);
    VisitRow(name, fields);
}

// Passes the controller as one named element. Its bound serializer comes back through WriteXML or
// ReadXML below to VisitSavedFields for the contents.
void CameraLogic::VisitRow(const wchar_t* name, KVSavedFields& fields) {
    fields.Through(name, MakeBoundSerializer(this));
}

// The view's fields go through the camera's own setters, which keep each in its range.
void CameraLogic::VisitSavedFields(KVSavedFields& fields) {
    // These element names are part of the saved game format, so renaming one would stop existing
    // saves from matching it.
    fields.Through(L"focuspt", FocusPoint(*this));
    fields.Through(L"angle", Angle(*this));
    fields.Through(L"zoomposlinear", ZoomPosition(*this));
}

void RV3BoundSerializer<CameraLogic>::WriteXML(RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    m_value->VisitSavedFields(fields);
}

// The const tree makes the fields object a reading one, so the same visit now calls the setters.
void RV3BoundSerializer<CameraLogic>::ReadXML(const RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    m_value->VisitSavedFields(fields);
}
