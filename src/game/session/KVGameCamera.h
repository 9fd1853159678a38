#pragma once
// What the session does with the player's camera, declared here so that the
// session never names the camera's class: it moves the camera to a point and
// reads its view to keep it, and the scenario document's "camera" row asks
// the camera to write and read itself. CameraLogic (camera) implements it;
// the game owns the camera it is given (KVGame::SetCameraLogic).
//
// The program gives every game it makes the camera controller
// (KVApp::CreateGame); a game without one leaves the row out. The world scene
// binds the camera (CameraLogic::Init) while it lives, so that the camera's
// actions and input callbacks reach the scene.

#include "rv3/types/RV3XMLChildIndex.h"

class RV3EntityGUIScene;
class RV3XMLTree;
class RV3Vector;

class KVGameCamera {
public:
    KVGameCamera() = default;
    KVGameCamera(const KVGameCamera&) = delete;
    KVGameCamera& operator=(const KVGameCamera&) = delete;
    virtual ~KVGameCamera() = default;

    // Moves the camera to look at the point from the zoom distance and angle
    // (radians): a timed jump with the jump flag, else at once. False when
    // the camera refused the move (it is locked, or the values are no view).
    virtual bool MoveTo(RV3EntityGUIScene* scene, const RV3Vector& point, bool jump, float zoom, float angle,
                        float timeScale) = 0;
    // The zoom distance and the view angle in radians.
    virtual float GetZoom() const = 0;
    virtual float GetAngle() const = 0;

    // The camera's element of the scenario document, named name.
    virtual void WriteRow(const wchar_t* name, RV3XMLTree& scenario) = 0;
    virtual void ReadRow(const wchar_t* name, const RV3XMLChildIndex& scenario) = 0;
};
