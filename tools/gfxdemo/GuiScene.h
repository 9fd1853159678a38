#pragma once
// gfxdemo's interface picture: loads the entity files of the project's data
// and of a folder, opens one scene under the root window on an off-screen
// OpenGL device, puts the pointer where asked, thinks some frames and writes
// what the screen shows as a PNG. Authors of interface data see a scene
// without the game.

#include <string>

namespace gfxdemo {

struct SceneOptions {
    std::string type;         // the scene type ("guiscene" class)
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
