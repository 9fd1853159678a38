#pragma once
// The commands that drive the game camera: reports, following a brigade,
// locking the player out, updates and the named positions. Their readers,
// writers and Execute come with the commands' logic; a class without them
// cannot be made yet.

#include <cstdint>
#include <limits>
#include <string>

#include "rv3/script/RV3ScriptCommand.h"

// "camerareport": prints the camera's position.
class KVScriptCommandCameraReport : public RV3ScriptCommand {};

// "cameratrack <brigade> [-noslide]".
class KVScriptCommandCameraTrack : public RV3ScriptCommand {
public:
    std::string brigade;
    bool        noSlide = false;
};

// "cameradisable": locks the player's control of the camera.
class KVScriptCommandCameraDisable : public RV3ScriptCommand {};

// "cameraclear": every camera action ends.
class KVScriptCommandCameraClear : public RV3ScriptCommand {};

// "cameraforceupdate": one camera step of no time.
class KVScriptCommandCameraForceUpdate : public RV3ScriptCommand {};

// "camerasavepos <name>".
class KVScriptCommandCameraSavePos : public RV3ScriptCommand {
public:
    std::wstring name;
};

// "camerarecallpos <name> [-jump]".
class KVScriptCommandCameraRecallPos : public RV3ScriptCommand {
public:
    std::wstring name;
    bool         jump = false;  // fly there rather than move at once
};

// "cameraclearpos <name>".
class KVScriptCommandCameraClearPos : public RV3ScriptCommand {
public:
    std::wstring name;
};

// "lastknownpos <brigade id> [-zoom z] [-instant]": the camera to where the player last saw a brigade.
class KVScriptCommandLastKnownPos : public RV3ScriptCommand {
public:
    uint32_t brigadeId = 0;
    float    zoom = std::numeric_limits<float>::infinity();  // infinity keeps the zoom
    bool     instant = false;
};
