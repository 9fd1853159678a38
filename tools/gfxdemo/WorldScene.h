#pragma once
// gfxdemo's world picture: the game's own application on an off-screen OpenGL
// device. It starts the program's managers and game as the program does, runs
// the game's load steps to their end on the demo campaign, opens a scene of
// the data set's world-scene type under the root window, poses the game's
// camera controller (its zoom path places and lifts the eye), optionally
// starts a camera flight, thinks and draws N frames and writes the last
// picture. Authors of maps, shaders and object data see the world without
// the game.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gfxdemo {

// A binding of the controls held from the start of one frame to the start of a later one.
struct ScriptedPress {
    std::string binding;  // a binding's name in data/controls.xml
    int         from = 0;  // the frame (of the frames drawn) its buttons go down before
    int         to = 1;    // the frame they come up before; past the last frame: held in the picture
};
// An alert an object of the world raises before a frame.
struct ScriptedAlert {
    std::string light;  // "building", "attack" or "visible" (IsAlertLightName)
    uint32_t    object = 0;
    int         frame = 0;
};

struct WorldOptions {
    std::string dataDir;   // the program folder the build assembles (lang.txt, resources, the demo map)
    std::string settings;  // a Settings.xml to start with; empty: the settings are detected
    std::string path;      // a camera path document to fly before the frames; empty: none
    std::string out = "world.png";
    // A scenario of the program folder to load instead of the demo campaign (as named on the
    // program's command line); empty: the demo campaign.
    std::string campaign;
    std::string scene = "KVWorldScene";  // the class (and type) of the scene opened over the world
    // The game scene opens the title menu over the world, as the program does when no game is named;
    // otherwise it starts as with a campaign named on the command line (paused).
    bool        title = false;
    std::string page;    // a link of the title menu to follow once its opening fade is over; empty: none
    std::optional<uint32_t> select;  // the object selected before the frames
    std::string dialog;  // a dialog the game scene's dialog manager opens before the frames (IsDialogName); empty: none
    std::optional<float> lookU, lookV;  // the map point looked at; unset: the campaign's
    std::optional<float> zoom;          // the zoom distance; unset: the campaign's
    std::optional<float> headingDegrees;
    std::optional<uint32_t> drawFlags;  // the world scene's draw flags; unset: its defaults
    std::vector<ScriptedPress> presses;  // the game scene's scripted input, in any order
    std::vector<ScriptedAlert> alerts;
    std::optional<float> pointerX, pointerY;  // the pointer's screen pixel; unset: the middle
    // The AI goal whose labels, routes and plans the AI-actions layer draws (KVAISession::DebugGoal), by
    // its id, as soon as a faction holds it; unset: none.
    std::optional<int32_t> debugGoal;
    int      frames = 1;
    unsigned width = 640;
    unsigned height = 480;
};

// Whether --dialog takes the name: "assets", "diplomacy", "skills", "questlog", "pedia" or "message".
bool IsDialogName(const std::string& name);

// Whether --alert takes the light's name.
bool IsAlertLightName(const std::string& name);

// Reads "NAME@FRAME" or "NAME@FROM-TO" (FROM < TO) into the press; false for anything else.
bool ParseScriptedPress(const std::string& text, ScriptedPress& press);
// Reads "LIGHT:ID@FRAME" into the alert; false for anything else.
bool ParseScriptedAlert(const std::string& text, ScriptedAlert& alert);

// The draw flags of a comma-separated list of the flag names the "draw"
// command takes ("default", "grid", ...) combined; false for an unknown name.
bool ParseDrawFlags(const std::string& list, uint32_t& flags);

// 0 on success; prints what went wrong otherwise. On success it prints the
// camera's final map point, zoom, normalized zoom and heading.
int RenderWorld(const WorldOptions& options);

}  // namespace gfxdemo
