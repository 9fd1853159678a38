#pragma once
// The camera actions the controller starts itself or for the scripts and the
// game scene: the instant move, the timed jump, the tracking of objects and
// the lock of the player's control. Each writes the controller's state and
// never the engine camera.

#include <cstdint>
#include <map>
#include <vector>

#include "game/camera/CameraLogic.h"

// Moves the camera in its one update: to the point, and to the zoom distance
// and angle unless they are +infinity (keep).
class CameraLogic::ActionMoveInstant : public CameraLogic::Action {
public:
    ActionMoveInstant(CameraLogic& camera, const RV3Vector& point, float newZoom, float newAngle)
        : m_camera(camera), m_point(point), m_newZoom(newZoom), m_newAngle(newAngle) {}
    bool Update(float dt, KVEntityWorldScene* scene) override;
    uint8_t GetCancelledBy() const override { return 0xBF; }
    uint8_t GetBlocks() const override { return 0x00; }
    int32_t GetSlot() const override { return kSlotMoveInstant; }

private:
    CameraLogic& m_camera;
    RV3Vector    m_point;
    float        m_newZoom;
    float        m_newAngle;
};

// A timed flight to a map point: the position eases out of the start and into
// the end, the zoom rises on an arc that grows with the distance, the angle
// turns the short way. However it ends, it leaves the camera at its end view
// and records that view in the history.
class CameraLogic::ActionJump : public CameraLogic::Action {
public:
    // zoom is the end zoom distance, angle the end angle. A time scale not
    // above 0 raises RV3Exception (a history entry may have been recorded).
    ActionJump(CameraLogic& camera, const RV3Vector& target, float zoom, float angle, float timeScale);
    ~ActionJump() override;
    bool Update(float dt, KVEntityWorldScene* scene) override;
    uint8_t GetCancelledBy() const override { return 0xBF; }
    uint8_t GetBlocks() const override { return 0x00; }
    int32_t GetSlot() const override { return kSlotJump; }
    // Milliseconds: 50 a map unit, at most 5 seconds, times the time scale.
    float GetDuration() const;
    // The map point the jump ends at.
    const RV3Vector& GetTarget() const { return m_target; }

private:
    CameraLogic& m_camera;
    RV3Vector    m_target;
    float        m_pathLength = 0.0f;
    float        m_elapsed = 0.0f;
    float        m_startAngle = 0.0f;
    float        m_angleDelta = 0.0f;
    float        m_timeScale = 1.0f;
    float        m_lowZoom = 0.0f;
    float        m_startRise = 0.0f;
    float        m_endRise = 0.0f;
    float        m_arcHeight = 0.0f;
    float        m_arcRate = 0.0f;
    float        m_arcStart = 0.0f;
};

// Keeps command objects in view: the camera glides (or jumps) so that their
// mean stands at the screen centre, zooms so that they fit and turns with
// them as asked. It ends when the last of them is gone.
class CameraLogic::ActionTrack : public CameraLogic::Action {
public:
    ActionTrack(CameraLogic& camera, std::vector<KVCmdObject::Ref> targets, bool slide, bool followZoom,
                bool followHeading)
        : m_camera(camera), m_targets(std::move(targets)), m_slide(slide), m_followZoom(followZoom),
          m_followHeading(followHeading) {}
    bool PostUpdate(float dt, KVEntityWorldScene* scene) override;
    uint8_t GetCancelledBy() const override { return 0x8F; }
    uint8_t GetBlocks() const override { return 0x00; }
    int32_t GetSlot() const override { return kSlotTrack; }

    const std::vector<KVCmdObject::Ref>& GetTargets() const { return m_targets; }
    bool  IsSliding() const { return m_slide; }
    // The player's zoom and rotation clear these.
    bool  FollowsZoom() const { return m_followZoom; }
    bool  FollowsHeading() const { return m_followHeading; }
    void  StopFollowing() { m_followZoom = m_followHeading = false; }
    float GetZoomVelocity() const { return m_zoomVelocity; }

private:
    CameraLogic&                  m_camera;
    std::vector<KVCmdObject::Ref> m_targets;
    bool                          m_slide;
    bool                          m_followZoom;
    bool                          m_followHeading;
    float                         m_zoomVelocity = 0.0f;
};

// Locks the player's camera: while it holds its slot every start of kinds
// 0-7 is refused. Only DeleteAllActions ends it.
class CameraLogic::ActionDisable : public CameraLogic::Action {
public:
    uint8_t GetCancelledBy() const override { return 0x00; }
    uint8_t GetBlocks() const override { return 0xFF; }
    int32_t GetSlot() const override { return kSlotDisable; }
};

// Key panning with inertia: input accelerates the velocity, which decays
// when the input stops or turns; the move grows with the zoom beyond 11.
class CameraLogic::InertiaPan : public CameraLogic::Action {
public:
    explicit InertiaPan(CameraLogic& camera) : m_camera(camera) {}
    bool Update(float dt, KVEntityWorldScene* scene) override;

    RV3Vector input{0.0f, 0.0f};     // accumulated since the last update
    RV3Vector velocity{0.0f, 0.0f};  // map units a millisecond along the view axes
    float     lastDt = 0.0f;         // the last update's frame time

protected:
    CameraLogic& m_camera;
};

class CameraLogic::ActionPan : public CameraLogic::InertiaPan {
public:
    using InertiaPan::InertiaPan;
    uint8_t GetCancelledBy() const override { return 0xC1; }
    uint8_t GetBlocks() const override { return 0x0E; }
    int32_t GetSlot() const override { return kSlotPan; }
};

// Panning at the screen's border: with inertia by the cursor's place
// ("auto"), or by the cursor's push past the edge ("push"); the cursor shows
// the direction. It ends when the cursor leaves the border.
class CameraLogic::ActionEdgePan : public CameraLogic::InertiaPan {
public:
    using InertiaPan::InertiaPan;
    bool Update(float dt, KVEntityWorldScene* scene) override;
    uint8_t GetCancelledBy() const override { return 0xC3; }
    uint8_t GetBlocks() const override { return 0x04; }
    int32_t GetSlot() const override { return kSlotEdgePan; }
    int32_t GetCursor() const override { return cursorId; }

    int32_t cursorId = kNoCursor;
};

// Dragging the terrain with the cursor: the grabbed point stays under the
// cursor, which may leave the screen during the drag.
class CameraLogic::ActionCursorPan : public CameraLogic::Action {
public:
    explicit ActionCursorPan(CameraLogic& camera);
    ~ActionCursorPan() override;
    bool Update(float dt, KVEntityWorldScene* scene) override;
    bool PostUpdate(float dt, KVEntityWorldScene* scene) override;
    uint8_t GetCancelledBy() const override { return 0xE1; }
    uint8_t GetBlocks() const override { return 0x0E; }
    int32_t GetSlot() const override { return kSlotCursorPan; }
    // The open hand for the first 100 ms, then the closed one.
    int32_t GetCursor() const override { return elapsed > 100.0f ? 10 : 9; }

    RV3Vector   delta{0.0f, 0.0f};      // cursor pixels since the last frame
    RV3Vector   lastDelta{0.0f, 0.0f};  // what the last update used
    RV3Vector3D anchor;                 // world point grabbed
    float       elapsed = 0.0f;

private:
    CameraLogic& m_camera;
};

// Zooming and turning with inertia (the wheel and two keys).
class CameraLogic::ActionInertiaZoomRotate : public CameraLogic::Action {
public:
    explicit ActionInertiaZoomRotate(CameraLogic& camera) : m_camera(camera) {}
    bool Update(float dt, KVEntityWorldScene* scene) override;
    uint8_t GetCancelledBy() const override { return 0xC1; }
    uint8_t GetBlocks() const override { return 0x10; }
    int32_t GetSlot() const override { return kSlotInertiaZoomRotate; }
    // Holds or lets go (the base flag stays, so the action coasts to rest).
    void SetActive(bool active) override { held = active; }

    float zoomInput = 0.0f, rotateInput = 0.0f;
    float zoomVelocity = 0.0f, rotateVelocity = 0.0f;
    bool  held = true;

private:
    CameraLogic& m_camera;
};

// Zooming and turning by dragging: the terrain point under the cursor stays there.
class CameraLogic::ActionCursorZoomRotate : public CameraLogic::Action {
public:
    explicit ActionCursorZoomRotate(CameraLogic& camera) : m_camera(camera) {}
    bool Update(float dt, KVEntityWorldScene* scene) override;
    bool PostUpdate(float dt, KVEntityWorldScene* scene) override;
    uint8_t GetCancelledBy() const override { return 0xC9; }
    uint8_t GetBlocks() const override { return 0x20; }
    int32_t GetSlot() const override { return kSlotCursorZoomRotate; }

    float       zoomInput = 0.0f, rotateInput = 0.0f;
    RV3Vector3D anchor;  // map x, map y, height

private:
    CameraLogic& m_camera;
};

// A scripted flight: the eye follows one curve and looks at the point on a
// second, each timed by its own curve; the controller's zoom is chosen so
// that its zoom path puts the eye at the curve's height.
class CameraLogic::ActionPath : public CameraLogic::Action {
public:
    explicit ActionPath(CameraLogic& camera) : m_camera(camera) {}
    bool Update(float dt, KVEntityWorldScene* scene) override;
    bool PostUpdate(float dt, KVEntityWorldScene* scene) override;
    uint8_t GetCancelledBy() const override { return 0x87; }
    uint8_t GetBlocks() const override { return 0x00; }
    int32_t GetSlot() const override { return kSlotPath; }

    // The value at key k: the first entry at or after k, interpolated from
    // the entry before it; the first entry's value before it, the last one's after.
    template <class T>
    static T Lookup(const std::map<float, T>& table, float k);

    std::map<float, RV3Vector3D> cameraPathTable;  // by arc length
    std::map<float, RV3Vector3D> targetPathTable;
    std::map<float, RV3Vector>   cameraIpoTable;   // by time
    std::map<float, RV3Vector>   targetIpoTable;
    float       elapsed = 0.0f;
    float       startBlend = 0.0f, endBlend = 0.0f;
    RV3Vector3D startEye;
    bool        useCameraPosAsOrigin = false;

private:
    CameraLogic& m_camera;
};
