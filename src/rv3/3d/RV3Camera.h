#pragma once
// The engine's view of the world, as far as the game base uses it so far: a
// camera belongs to a display and keeps its vertical field of view and its
// aspect ratio. Position, direction, the matrices and rays through the screen
// are not built yet.

class RV3Display;

class RV3Camera {
public:
    // A camera of the display (not owned), looking with a quarter-pi field of view at a square screen.
    explicit RV3Camera(RV3Display* display) : m_display(display) {}

    // Stores the vertical field of view in radians.
    void SetFieldOfView(float radians) { m_fieldOfView = radians; }
    // Stores width / height.
    void SetAspectRatio(float ratio) { m_aspectRatio = ratio; }

    RV3Display* GetDisplay() const { return m_display; }
    float GetFieldOfView() const { return m_fieldOfView; }
    float GetAspectRatio() const { return m_aspectRatio; }

private:
    RV3Display* m_display;  // not owned
    float       m_fieldOfView = 0.7853982f;
    float       m_aspectRatio = 1.0f;
};
