#pragma once
// gfxdemo's interface picture: loads the entity files of the project's data
// and of a folder, opens one scene under the root window on an off-screen
// OpenGL device, puts the pointer where asked, thinks some frames and writes
// what the screen shows as a PNG. Authors of interface data see a scene
// without the game. With a script file, a game object of the engine's base
// class exists (so the console shows its lines and "dialog" may run, its box
// under the root window) and the script engine runs once before each frame's
// window update.

#include <string>

namespace gfxdemo {

struct SceneOptions {
    std::string type;         // the scene type ("guiscene" class); may be empty with a script
    std::string script;       // a script file (.gsc) to run (may be empty)
    std::string fontsDir;     // the build's data folder, where the font registry names its fonts from
    std::string entitiesDir;  // a further folder of entity files and their textures (may be empty)
    std::string dataDir;      // the project's data folder (shaders, entity files)
    std::string out = "scene.png";
    float       cursorX = 0.0f;  // the pointer in screen pixels from the top left
    float       cursorY = 0.0f;
    int         frames = 1;
    unsigned    width = 640;
    unsigned    height = 480;
};

// 0 on success; prints what went wrong otherwise.
int RenderScene(const SceneOptions& options);

}  // namespace gfxdemo
