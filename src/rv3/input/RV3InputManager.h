#pragma once
// The input manager: reads the keyboard, mouse and controllers every frame
// and fires the callbacks bound to keys and axes. The application holds one
// from its construction to its destruction; devices, bindings and callbacks
// come with the input code.

class RV3InputHost;

class RV3InputManager {
public:
    // A manager of the application (not owned) with no devices.
    explicit RV3InputManager(RV3InputHost* app) : m_app(app) {}
    RV3InputManager(const RV3InputManager&) = delete;
    RV3InputManager& operator=(const RV3InputManager&) = delete;

    // Reads the devices and fires the callbacks of what changed.
    void Think(float frameMs) {}

    RV3InputHost* GetApp() const { return m_app; }

private:
    RV3InputHost* m_app;  // not owned
};
