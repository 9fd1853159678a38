#pragma once
// The camera controller of the game. Declared here are the distance and
// heading it holds and the move that jumps or glides it to a point; its
// actions, input and transform come with the camera.

#include "rv3/core/RV3Vector.h"

class RV3EntityGUIScene;

class CameraLogic {
public:
    CameraLogic() = default;
    CameraLogic(const CameraLogic&) = delete;
    CameraLogic& operator=(const CameraLogic&) = delete;
    virtual ~CameraLogic() = default;

    // Moves the camera to look at the point from the distance and heading
    // (radians), at once with the jump flag, else as a timed move.
    virtual void MoveTo(RV3EntityGUIScene* scene, const RV3Vector& point, bool jump, float distance, float heading,
                        float timeScale) = 0;
    // The camera's current distance from its focus, and its heading.
    float GetDistance() const { return m_distance; }
    float GetHeading() const { return m_heading; }

protected:
    float m_distance = 0.0f;
    float m_heading  = 0.0f;
};
