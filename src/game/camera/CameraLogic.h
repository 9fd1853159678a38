#pragma once
// The camera controller of the game: the map point it looks at, its view
// angle and its zoom, which moves and saved games set through the setters
// below so that the camera's transform is rebuilt after any change. It is
// the session's camera (KVGameCamera): the move that jumps or glides it to a
// point is declared there, and it writes its own scenario row. Everything
// that moves it is an action in one of ten slots (CameraActions.h); the
// transform it rebuilds places the eye on the zoom path read from
// "camera.xnt", lifted while the view would cut into the terrain.
//
// The zoom is a distance along the camera's zoom path; the normalized zoom is
// its logarithm to the zoom base (zoom = zoom base ^ normalized zoom), the
// linear position saved games keep.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "game/session/KVGameCamera.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class KVEntityWorldScene;
class KVSavedFields;
class KVSettings;
class KVWorldContext;
class RV3App;
class RV3CursorManager;
class RV3Game;
class RV3InputCallbackHandle;
struct RV3InputAxis;
class RV3Camera;
class RV3EntityGUIScene;
class RV3PathSegment;
class RV3TerrainEngine;

class CameraLogic : public KVGameCamera {
public:
    // One view of the history and of the scripts' saved positions.
    struct View {
        RV3Vector mapPosition;
        float     normalizedZoom = 0.0f;
        float     angle = 0.0f;
    };

    // Something that moves the camera, held in its slot of the controller: at
    // most one per slot runs. Update runs before the transform is rebuilt and
    // PostUpdate after; false from either ends the action. The kind of an
    // action is 1 shifted by its slot; a start whose kind a running action's
    // GetBlocks holds is refused, and a start deletes the running actions
    // whose GetCancelledBy holds its kind.
    class Action {
    public:
        Action() = default;
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;
        virtual ~Action() = default;
        virtual bool Update(float dt, KVEntityWorldScene* scene);
        virtual bool PostUpdate(float dt, KVEntityWorldScene* scene);
        virtual uint8_t GetCancelledBy() const = 0;
        virtual uint8_t GetBlocks() const = 0;
        virtual int32_t GetSlot() const = 0;
        // kNoCursor: no wish.
        virtual int32_t GetCursor() const;
        // Releasing a held input clears it, so that the next base update ends the action.
        virtual void SetActive(bool active) { m_active = active; }
        bool IsActive() const { return m_active; }

    protected:
        bool m_active = true;
    };
    class ActionMoveInstant;
    class InertiaPan;
    class ActionPan;
    class ActionEdgePan;
    class ActionCursorPan;
    class ActionInertiaZoomRotate;
    class ActionCursorZoomRotate;
    class ActionJump;
    class ActionTrack;
    class ActionDisable;
    class ActionPath;

    static constexpr int32_t kSlotCount = 10;
    static constexpr int32_t kSlotMoveInstant = 0;
    static constexpr int32_t kSlotPan = 1;
    static constexpr int32_t kSlotEdgePan = 2;
    static constexpr int32_t kSlotCursorPan = 3;
    static constexpr int32_t kSlotInertiaZoomRotate = 4;
    static constexpr int32_t kSlotCursorZoomRotate = 5;
    static constexpr int32_t kSlotDisable = 6;
    static constexpr int32_t kSlotJump = 7;
    static constexpr int32_t kSlotTrack = 8;
    static constexpr int32_t kSlotPath = 9;
    static constexpr std::size_t kHistoryLimit = 50;

    // A camera of the engine's game, whose application it takes its input, sound and files from,
    // over the world whose ground bounds its focus point (none: the point is not bounded).
    CameraLogic(RV3Game* engine, KVWorldContext* world);
    CameraLogic() : CameraLogic(nullptr, nullptr) {}
    CameraLogic(const CameraLogic&) = delete;
    CameraLogic& operator=(const CameraLogic&) = delete;
    ~CameraLogic() override;

    void WriteRow(const wchar_t* name, RV3XMLTree& scenario) override;
    void ReadRow(const wchar_t* name, const RV3XMLChildIndex& scenario) override;
    // The view's saved fields, both ways: "focuspt", "angle" and "zoomposlinear".
    void VisitSavedFields(KVSavedFields& fields);

    // The map point looked at.
    const RV3Vector& GetMapPosition() const { return m_mapPosition; }
    // Looks at the point, held inside the terrain's extent; the zoom stays.
    void SetMapPosition(const RV3Vector& point);
    // Looks at the point (held as SetMapPosition holds it) from the zoom
    // distance; a distance not above 0 or not finite keeps the zoom.
    void SetPosition(const RV3Vector& point, float zoom);
    // The view angle in radians, and its direction (cos, sin) on the map. An
    // angle that is no number is ignored.
    float GetAngle() const override { return m_angle; }
    const RV3Vector& GetDirection() const { return m_direction; }
    void SetAngle(float angle);
    // Faces along the vector; a vector of no length (or not finite) changes nothing.
    void SetDirection(const RV3Vector& direction);
    // The linear zoom position, and the zoom distance it gives. A position
    // that is no number is ignored.
    float GetNormalizedZoom() const { return m_normalizedZoom; }
    float GetZoom() const override { return m_zoom; }
    float GetZoomBase() const { return m_zoomBase; }
    float GetMaxNormalizedZoom() const { return m_maxNormalizedZoom; }
    void SetNormalizedZoom(float normalizedZoom);
    // 0 while the transform is current, 1 after a change, 2 when the latest
    // update rebuilt it.
    int32_t GetDirty() const { return m_dirty; }
    // The eye: behind the map point by the zoom path's back distance, at its
    // height (map x, map y, height); the map point at height 0 without a zoom path.
    RV3Vector3D GetEyePosition() const;
    // The zoom path's (back distance, height) at a zoom distance; (0, 0) without one.
    RV3Vector ZoomPathPoint(float zoom) const;
    const RV3PathSegment* GetZoomPath() const { return m_zoomPath.get(); }
    // The view that shows a point of ground standing at a height as a view of the zoom distance and
    // angle shows ground at height 0: the eye as much higher (the zoom moved on along its path to
    // where the eye stands that height above its own), and the focus point, which the view looks at
    // at height 0, moved on along the view to where the ray through the screen's centre comes down
    // to the ground point. Without a zoom path, the point at the zoom.
    View ViewShowingGround(const RV3Vector& point, float groundHeight, float zoom, float angle) const;

    // Binds the camera to its world scene and registers the player's four
    // camera callbacks ("Pan", "CursorPan", "InertiaZoomRotate",
    // "CursorZoomRotate"); a second call first drops the earlier ones. A null
    // scene unbinds it: every action goes, and the handlers start nothing.
    virtual void Init(RV3EntityGUIScene* scene);
    RV3EntityGUIScene* GetScene() const { return m_scene; }
    // Reads the camera's tuning ("camera.xnt"): the zoom path. A file that is
    // missing or cannot be read leaves the present path.
    virtual void LoadSettings();
    // The per-frame camera step; dt in milliseconds.
    virtual void Update(float dt);
    // Rebuilds the game camera's position and orientation from the focus
    // point, angle and zoom (lifted while the view cuts into the terrain), its
    // frustum corners and the sound listener.
    virtual void UpdateTransform(int32_t mode, RV3EntityGUIScene* scene);
    // The terrain tests the latest rebuild made (its search's passes).
    int32_t GetSearchPasses() const { return m_searchPasses; }
    // The cursor of the first running action (in slot order) that asks for
    // one; kNoCursor when none does.
    static constexpr int32_t kNoCursor = 35;
    virtual int32_t GetActionCursor() const;
    // Whether the disable action holds its slot: the player's control is locked.
    virtual bool IsLocked() const;
    // The camera UpdateTransform rebuilds: the game's; null without a game.
    virtual RV3Camera* GetGameCamera() const;

    // Actions.
    // Makes room for an action of the kind (only the low 8 bits take part):
    // false, cancelling nothing, when a running action blocks it.
    bool CancelActions(uint32_t kindMask);
    // Stores the action in its slot (an earlier occupant is deleted first); 1.
    int32_t AddAction(std::unique_ptr<Action> action);
    // Deletes every action without releasing held input.
    void DeleteAllActions();
    Action* GetAction(int32_t slot) const;
    // How many actions the slot has been given since the camera was made: a
    // new action may take the address of the one it replaced, so its
    // address does not tell a start from the action that ran before.
    uint32_t StartedActions(int32_t slot) const;
    // An instant move (jump false; zoom or angle +infinity keeps its value)
    // or a timed jump. False, changing nothing, when the move is refused or
    // its values are no usable view: a point or angle that is no finite
    // number, a zoom not above 0 (an instant move's +infinity excepted).
    bool MoveTo(RV3EntityGUIScene* window, const RV3Vector& point, bool jump, float zoom, float angle,
                float timeScale) override;
    // MoveTo at the angle the camera has now, at the normal time scale.
    bool MoveToKeepingRotation(RV3EntityGUIScene* window, const RV3Vector& point, bool jump, float zoom);
    // Locks the player's control until DeleteAllActions; false when already locked.
    bool QueueDisable();
    // Keeps the objects in view (gliding with slide, zooming to fit them,
    // turning with them); a running tracking action is replaced.
    void TrackObjects(const std::vector<KVCmdObject::Ref>& targets, bool slide, bool followZoom, bool followHeading);
    void TrackObjects(const std::list<KVCmdObject::Ref>& targets, bool slide, bool followZoom, bool followHeading);

    // Starts the flight a camera path document describes: "CameraPath" and
    // "TargetPath" (curves of eye and target points), "CameraIPO" and
    // "TargetIPO" (their timing), and optionally "StartBlend", "EndBlend" and
    // "UseCameraPosAsOrigin". A document missing a curve, or holding one whose
    // weights and points differ in number or that spans nothing, raises
    // RV3Exception naming the curve; nothing starts or ends then.
    void SerializePath(const RV3XMLTree& tree);

    // History of views recorded by jumps, and the scripts' named views.
    void PushHistory();
    void HistoryBack();
    void HistoryForward();
    const std::list<View>& GetHistory() const { return m_history; }
    // The current view of the history; null at the end.
    const View* GetHistoryView() const;
    void SavePosition(const std::wstring& name);
    bool RecallPosition(const std::wstring& name, bool jump);
    void ClearPosition(const std::wstring& name);

    // The input handlers of the four callbacks. A press starts the slot's
    // action when its kind is allowed and answers true either way; an axis
    // value feeds the running action by the axis's direction code 1-4 (any
    // other code raises RV3Exception); a release lets the action go.
    bool OnPanPress();
    void OnPanAxis(const RV3InputAxis& axis, float value);
    bool OnCursorPanPress();
    void OnCursorPanAxis(const RV3InputAxis& axis, float value);
    void OnCursorPanRelease();
    bool OnInertiaZoomRotatePress();
    void OnInertiaZoomRotateAxis(const RV3InputAxis& axis, float value);
    void OnInertiaZoomRotateRelease();
    bool OnCursorZoomRotatePress();
    void OnCursorZoomRotateAxis(const RV3InputAxis& axis, float value);
    void OnCursorZoomRotateRelease();

    // The terrain point under the cursor: (map x, map y, height); false when
    // there is no camera or terrain to pick with.
    bool PickUnderCursor(RV3Vector3D& out) const;
    // The cursor manager of the game's application; null without one.
    RV3CursorManager* GetCursorManager() const;
    KVSettings* GetSettings() const;
    // The engine game's application and the world's terrain; null without them.
    RV3App* GetApp() const;
    RV3TerrainEngine* GetTerrain() const;

protected:
    // The camera's row of the scenario, both ways.
    void VisitRow(const wchar_t* name, KVSavedFields& fields);
    // Finishing an action: its held input is released, then it is deleted.
    void FinishAction(int32_t slot);
    // The view test of the transform search: whether the near slice of the
    // view reaches below the terrain (and the frustum corners it stores).
    bool NearSliceHitsTerrain(RV3Camera& camera) const;
    KVEntityWorldScene* WorldScene() const;
    View CurrentView() const { return {m_mapPosition, m_normalizedZoom, m_angle}; }
    void RestoreView(const View& view);
    void SetZoomDistance(float zoom);
    // The point held inside the terrain's extent.
    void HoldMapPosition(const RV3Vector& point);
    // The zoom distance whose zoom path height is the height, searched
    // between the lowest and the highest zoom; the current zoom without a
    // usable zoom path.
    float ZoomForHeight(float height) const;

    RV3Game*  m_engine;  // not owned
    KVWorldContext* m_world;  // not owned
    RV3EntityGUIScene* m_scene = nullptr;  // not owned
    int32_t   m_dirty = 0;
    int32_t   m_searchPasses = 0;
    std::unique_ptr<RV3PathSegment> m_zoomPath;
    float     m_normalizedZoom = 0.0f;
    float     m_zoom = 0.0f;
    float     m_zoomBase = 5.0f;
    float     m_maxNormalizedZoom = 4.7f;
    float     m_panZoomOffset = 8.0f;
    float     m_panZoomSlope = 1.0f / 3.0f;
    RV3Vector m_mapPosition{700.0f, 680.0f};
    RV3Vector m_direction{0.0f, -1.0f};
    float     m_angle = -std::numbers::pi_v<float> / 2.0f;
    std::array<std::unique_ptr<Action>, kSlotCount> m_slots;
    std::array<uint32_t, kSlotCount>                m_startedActions{};
    std::vector<std::unique_ptr<RV3InputCallbackHandle>> m_handles;  // one per slot once bound
    std::list<View>                 m_history;
    std::list<View>::iterator       m_historyCursor = m_history.end();
    std::map<std::wstring, View>    m_savedPositions;
};

// Saved games keep the camera as three child elements, in this order, each
// read through its setter (an absent one leaves its value) and written from
// its getter:
//   <camera>
//     <focuspt>700 680</focuspt>        the map point looked at
//     <angle>-1.5708</angle>            radians
//     <zoomposlinear>2</zoomposlinear>  the normalized zoom
//   </camera>
template <>
class RV3BoundSerializer<CameraLogic> : public RV3BoundSerializerBase<CameraLogic> {
public:
    using RV3BoundSerializerBase<CameraLogic>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in CameraLogic.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<CameraLogic>;
