#pragma once
// The commands that drive the game camera: moves to points, objects and
// brigades, reports, following a brigade, locking the player out, updates
// and the named positions. Each acts on the game's camera controller within
// one run and answers Done once it has asked the controller, also when the
// controller refuses the move; without a game (or its camera) it answers
// Failed and does nothing. Those that need the game scene raise the string
// table's "no scene" text without one.

#include <cstdint>
#include <limits>
#include <list>
#include <string>

#include "rv3/core/RV3Vector.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/types/RV3BoundSerializerVector.h"

// "cameramove [-obj o] [-move x y]... [-unit tag]... [-zoom z] [-angle a]
// [-autoangle] [-instant] [-timescale t]": the camera to an object ("%playercapital",
// an ID or a script tag), or to the mean of the points and the tagged
// brigades found (none: where it looks now). The zoom is a normalized one,
// raised from the controller's zoom base.
class KVScriptCommandCamera : public RV3ScriptCommand {
public:
    static constexpr float kNotGiven = std::numeric_limits<float>::infinity();

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Option(L"-zoom", zoom, kNotGiven);
        args.Option(L"-angle", angle, kNotGiven);
        args.Switch(L"-autoangle", autoAngle);
        args.ListOption(L"-move", move);
        args.ListOption(L"-unit", units);
        args.Option(L"-obj", object, std::string());
        args.Switch(L"-instant", instant);
        args.Option(L"-timescale", timescale, 1.0f);
    }

    std::list<RV3Vector>   move;
    std::list<std::string> units;  // brigades' script tags
    std::string            object;
    float                  zoom = kNotGiven;   // normalized; kNotGiven keeps the zoom
    float                  angle = kNotGiven;  // radians; kNotGiven keeps the angle
    bool                   autoAngle = false;  // with an object: face along its heading
    bool                   instant = false;
    float                  timescale = 1.0f;  // of the jump; unused by an instant move
};

// "camerareport": the camera's position, zoom, angle and eye into the script's log.
class KVScriptCommandCameraReport : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
};

// "cameratrack [-noslide] <brigade tag>".
class KVScriptCommandCameraTrack : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Switch(L"-noslide", noSlide);
        args.Required(brigade);
    }

    std::string brigade;
    bool        noSlide = false;
};

// "cameradisable": locks the player's control of the camera.
class KVScriptCommandCameraDisable : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
};

// "cameraclear": every camera action ends.
class KVScriptCommandCameraClear : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
};

// "cameraforceupdate": one camera step of no time.
class KVScriptCommandCameraForceUpdate : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
};

// "camerasavepos <name>": a name already stored keeps its view.
class KVScriptCommandCameraSavePos : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(name); }

    std::wstring name;
};

// "camerarecallpos <name> [-jump]": the name is read first, so a line
// beginning with "-jump" names a view "-jump".
class KVScriptCommandCameraRecallPos : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(name);
        args.Switch(L"-jump", jump);
    }

    std::wstring name;
    bool         jump = false;  // fly there rather than move at once
};

// "cameraclearpos <name>".
class KVScriptCommandCameraClearPos : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) { args.Required(name); }

    std::wstring name;
};

// "lastknownpos <brigade id> [-zoom z] [-instant]": the camera to where the
// player last saw a brigade. The zoom here is a zoom distance.
class KVScriptCommandLastKnownPos : public RV3ScriptCommand {
public:
    static constexpr float kNotGiven = std::numeric_limits<float>::infinity();

    int Execute(float frameTime, float gameTime, RV3Script* script) override;
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(brigadeId);
        args.Option(L"-zoom", zoom, kNotGiven);
        args.Switch(L"-instant", instant);
    }

    uint32_t brigadeId = 0;
    float    zoom = kNotGiven;  // kNotGiven keeps the zoom
    bool     instant = false;
};
