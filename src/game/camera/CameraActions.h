#pragma once
// The camera actions the controller starts itself or for the scripts and the
// game scene: the instant move, the timed jump, the tracking of objects and
// the lock of the player's control. Each writes the controller's state and
// never the engine camera.

#include <cstdint>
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
