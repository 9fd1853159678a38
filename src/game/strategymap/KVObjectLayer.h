#pragma once
// A strategy-map layer of live map objects ("kestrion:layertype"
// "objects"), rebuilt every frame as icon quads into one dynamic buffer.
// "kestrion:objecttype" (required: "Error loading vector map object layer.
// No object type defined.") picks what: "city", "control" (the faction
// areas, KVVectorMap::RenderControlMesh), "building", "prop", "objectives",
// "traderoute", "littraderoute" or "alerts". "kestrion:objectfile" is the
// icon texture; "kestrion:usecolour" (false) and "kestrion:usefog" (true)
// are on only for the exact text "true".

#include <cstdint>
#include <string>
#include <vector>

#include "game/strategymap/KVMapLayer.h"
#include "game/session/KVVectorMapSource.h"

class KVCity;
class KVEntityBuilding;
class KVEntityTerrainProp;
class KVTradeRoute;
class RV3DynamicVBResource;
class RV3TextureResource;
struct KVMapObjectVertex;

class KVObjectLayer : public KVMapLayer {
public:
    // No quad is started once the vertices reach this many.
    static constexpr uint32_t kVertexLimit = 49996;
    static constexpr uint32_t kBufferVertices = 50000;

    KVObjectLayer(KVVectorMap& map, RV3ConfigNode& node);
    ~KVObjectLayer() override;

    void Render() override;
    bool ReleaseBuffers() override;

    // Builds this frame's quads into the map's object staging buffer: their count.
    uint32_t BuildQuads();

    const std::string& GetObjectType() const { return m_objectType; }
    bool UsesColour() const { return m_useColour; }
    bool UsesFog() const { return m_useFog; }
    uint32_t GetQuadCount() const { return m_quadCount; }
    const RV3DynamicVBResource* GetBuffer() const { return m_buffer; }

private:
    // Appends a quad centred on (a, b) of size (along a, along b): false once full.
    bool AddQuad(float a, float b, float sizeA, float sizeB, const float* uvs, uint32_t colour);
    void AddCities();
    void AddBuildings();
    void AddProps();
    void AddObjectives();
    void AddTradeRoutes(bool lit);
    void AddAlerts();
    // The icon scale for the view distance: max(1, d / 400).
    float DistanceFactor() const;

    RV3TextureResource*   m_objectTexture = nullptr;  // one reference, or null
    RV3DynamicVBResource* m_buffer = nullptr;          // one reference, or null
    uint32_t              m_quadCount = 0;
    std::string           m_objectType;
    bool                  m_useColour = false;
    bool                  m_useFog = true;
    // Reused every frame, so that a frame allocates nothing once they have grown.
    std::vector<KVCity*>                            m_cities;
    std::vector<KVEntityBuilding*>                  m_buildings;
    std::vector<KVEntityTerrainProp*>               m_props;
    std::vector<KVTradeRoute*>                      m_routes;
    std::vector<KVVectorMapSource::ObjectiveMarker> m_markers;
    std::vector<KVStrategyMapView::Alert>           m_alerts;
};
