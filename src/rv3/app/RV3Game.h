#pragma once
// The engine's base of the game object: the game being played, owned by the
// application and called by it every frame. The game's own class derives
// from it and overrides every operation; the base supplies the camera and
// neutral answers. It is made after the root window exists, since the
// camera's aspect ratio is taken from it.

#include <memory>

class RV3App;
class RV3Camera;
class RV3EntityGUIScene;

class RV3Game {
public:
    // Keeps the application (not owned); no camera yet.
    explicit RV3Game(RV3App* app);
    virtual ~RV3Game();
    RV3Game(const RV3Game&) = delete;
    RV3Game& operator=(const RV3Game&) = delete;

    // Creates the camera on the application's display with a quarter-pi field
    // of view and the root window's aspect ratio; 1.
    virtual int Initialize();
    // The game's update before input and the window tree; the base answers 1.
    virtual int Think(float frameMs);
    // The game's update after the scene is drawn, before it is presented; the base answers 1.
    virtual int PostDrawThink(float frameMs);
    // A frame whose draw ended before that point (a lost device, a device
    // reset, a screen that could not begin); the base does nothing.
    virtual void PostDrawSkipped(float frameMs);
    // The in-game scene, or null; the base has none.
    virtual RV3EntityGUIScene* GetGameScene();

    RV3App* GetApp() const { return m_app; }
    // The camera, or null before Initialize.
    RV3Camera* GetCamera() const { return m_camera.get(); }

protected:
    RV3App*                    m_app;  // not owned
    std::unique_ptr<RV3Camera> m_camera;
};
