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
    // Reads the type's keys from its "gcpatch" node.
    KVGroundCover(RV3App* app, RV3ConfigNode& definition);

    const std::string& GetName() const { return m_name; }

private:
    RV3App*     m_app;  // not owned
    std::string m_name;  // attribute "name"
};
