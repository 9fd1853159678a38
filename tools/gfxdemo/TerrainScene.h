#pragma once
// gfxdemo's terrain picture: loads a map's terrain into the engine, makes the
// terrain textures the map names, draws the patches a camera sees through the
// project's terrain shader on an off-screen OpenGL device and writes a PNG.

#include <string>

namespace gfxdemo {

struct TerrainOptions {
    std::string map;      // a map file (mkmap writes one)
    std::string dataDir;  // the project's data folder (shaders)
    std::string out = "terrain.png";
    unsigned    width = 640;
    unsigned    height = 480;
};

// 0 on success; prints what went wrong otherwise.
int RenderTerrain(const TerrainOptions& options);

}  // namespace gfxdemo
