#pragma once
// A ground-cover type: one "gcpatch" entry of "resources\data\groundcover.xnt"
// (grass, crops, undergrowth drawn over the terrain). The map file places its
// patches by the type's position in the game's list. It holds its name; its
// clumps, textures and meshes come with the ground-cover drawing.

#include <string>

class RV3App;
class RV3ConfigNode;

class KVGroundCover {
public:
    // Reads the type's keys from its "gcpatch" node. The name becomes the name of the type's cached
    // mesh files, so one that is empty or could leave the cache folder ('/', '\\', ':' or "..")
    // raises "Invalid ground cover name: %s".
    KVGroundCover(RV3App* app, RV3ConfigNode& definition);

    const std::string& GetName() const { return m_name; }

private:
    RV3App*     m_app;  // not owned
    std::string m_name;  // attribute "name"
};
