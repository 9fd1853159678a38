// The player's camera actions.

#include <limits>

#include "game/camera/CameraActions.h"

bool CameraLogic::ActionMoveInstant::Update(float, KVEntityWorldScene*) {
    constexpr float kKeep = std::numeric_limits<float>::infinity();
    m_camera.SetPosition(m_point, m_camera.m_zoom);
    if (m_newZoom != kKeep) m_camera.SetZoomDistance(m_newZoom);
    if (m_newAngle != kKeep) m_camera.SetAngle(m_newAngle);
    return false;
}
