#pragma once
// What the session asks of the strategy map it holds: the map is drawn by the
// interface, above the session, so the game sees it only through this. The
// game hands the map what it reads of the game (its KVVectorMapSource), the
// loading step reads the map's file, clearing the world clears its fog
// texture, the world step redraws the fog of the queued patches, and a read
// scenario or a device reset has it rebuild its buffers and the control mesh.
// KVVectorMap (game/strategymap) implements it.

#include <string>

class KVVectorMapSource;

class KVSessionStrategyMap {
public:
    // The file the game's loading step reads.
    static constexpr const char* kDefaultFile = "resources\\data\\strategymap.xml";

    virtual ~KVSessionStrategyMap() = default;

    // What the map reads of the game (not owned; null: none).
    virtual void SetSource(KVVectorMapSource* source) = 0;
    // Reads the map's file; raises when it does not parse.
    virtual void Load(const std::string& path) = 0;
    // Every layer drops its cached buffers.
    virtual bool ReleaseLayerBuffers() = 0;
    // The fog texture opaque black; false without the texture.
    virtual bool ClearMapTexture() = 0;
    // Redraws the fog of the game's queued patches; false when the texture cannot be written.
    virtual bool UpdateFogTexture() = 0;
    // Rebuilds the faction areas from the cities that hold each group.
    virtual void UpdateControlMesh() = 0;
};
