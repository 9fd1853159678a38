#pragma once
// The strategy map shown when the camera zooms far out: a painted background
// with detail and table textures, a fog-of-war texture, the control mesh of
// coloured faction areas and the vector layers (KVMapLayer) read from
// "resources\data\strategymap.xml". The game owns one; the loading pipeline
// fills it, the game scene updates its fog, the world scene thinks and draws it.
//
// The file, read by the configuration-node parser (names carry the prefix
// "kestrion:"):
//   <kestrion:vectormap backgroundsizex=1300 backgroundsizey=1300
//       backgroundoffsetx=0 backgroundoffsety=0 detailscale=25 tablescale=400
//       bordersize=0 backgroundtexture= detailtexture= tabletexture=>
//     <kestrion:maplayer kestrion:layertype="lines|sprite|text|objects" id=
//         kestrion:minviewdist=50 kestrion:maxviewdist=500 ...>...</kestrion:maplayer>
//   </kestrion:vectormap>
// Each load resets the sizes, scales and border to those defaults; the two
// offsets keep what they held. An unknown layer type is skipped.
//
// Fog texture: 1024 x 1024 A8R8G8B8. World patch (X, Y) owns texels from
// (8X - 108, 8Y - 56), 8 x 8, one per fog cell; a texel holds the weighted
// count of its 3 x 3 cells that are undiscovered (alpha) and fogged (blue).
//
// VectorMapLoadItem reads the file after the globals and before the binary map. A
// queued world patch redraws its block of 10 x 10 texels, clipped to the texture. The
// control mesh ("MapMeshLayers") is coloured per city from the game's layer-to-city
// table and rebuilt after a scenario is read and after a device reset
// (KVGame::RebuildStrategyMap). Geometry is built in the map's two staging arrays and
// copied into shared or dynamic buffers.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/map/KVMapObjectVertex.h"
#include "game/session/KVVectorMapSource.h"
#include "game/session/KVSessionStrategyMap.h"

class KVMapLayer;
class RV3App;
class RV3ConfigNode;
class RV3DynamicTextureResource;
class RV3DynamicVBResource;
class RV3EntityObjectMeshType;
class RV3Shader;
class RV3TextureResource;

// A vertex of the line and sprite layers: position and one texture pair, 20 bytes (format 0x102).
struct KVMapLayerVertex {
    float x;
    float y;
    float z;
    float u;
    float v;
};
static_assert(sizeof(KVMapLayerVertex) == 20);

class KVVectorMap : public KVSessionStrategyMap {
public:
    static constexpr uint32_t kFogTextureSize = 1024;
    static constexpr uint32_t kStagingVertices = 50000;
    static constexpr uint32_t kLayerVertexFormat = 0x102;   // position, one texture pair
    static constexpr uint32_t kObjectVertexFormat = 0x142;  // position, diffuse, one texture pair
    static constexpr uint32_t kMissingPatchTexel = 0xFF000000u;

    // Everything empty or zero.
    explicit KVVectorMap(RV3App* app);
    KVVectorMap(const KVVectorMap&) = delete;
    KVVectorMap& operator=(const KVVectorMap&) = delete;
    ~KVVectorMap() override;

    // What the map reads of the game and of the world scene (not owned; null: none).
    void SetSource(KVVectorMapSource* source) override { m_source = source; }
    KVVectorMapSource* GetSource() const { return m_source; }
    void SetView(const KVStrategyMapView* view) { m_view = view; }
    const KVStrategyMapView* GetView() const { return m_view; }

    // Reads the file: "Could not load SVN file '<path>'." when it does not
    // parse with the root "kestrion:vectormap"; a layer's error ends the load.
    void Load(const std::string& path) override;
    // Releases everything, then makes the fog texture, takes the sprite
    // sheet, sets the size defaults, loads the shaders and finds the control mesh.
    void CreateResources();
    // Destroys every layer and releases the textures.
    void ReleaseResources();
    // Every layer drops its cached buffers; true.
    bool ReleaseLayerBuffers() override;
    // Level 0 of the fog texture opaque black; false without the texture or its lock.
    bool ClearMapTexture() override;
    // Redraws the texels of the queued patches inside the redraw area,
    // clipped to the texture; false when the lock fails.
    bool UpdateFogTexture() override;
    // Rebuilds the faction areas from the cities that hold each group.
    void UpdateControlMesh() override;
    // Draws the faction areas (the object layer of type "control").
    void RenderControlMesh();
    // Per frame while the strategy map shows: rebuilds the faction areas when a city that holds
    // one has changed hands since, resets the label budget and updates every layer.
    void Think(float frameTime);
    // Draws every layer inside its distance band, in order.
    void RenderMap();

    // The camera's zoom distance; 0 without a view.
    float GetViewDistance() const;
    // The world scene's strategy-map blend; 0 without a view.
    float GetStrategyMapBlend() const;
    // Left, top, right, bottom in map coordinates.
    void SetViewRect(const std::array<float, 4>& rect) { m_viewRect = rect; }
    const std::array<float, 4>& GetViewRect() const { return m_viewRect; }
    // Whether the rectangle (left, top, right, bottom) overlaps the view (strict).
    bool OverlapsView(float left, float top, float right, float bottom) const;
    // The larger of the background's two sizes.
    float GetBackgroundExtent() const;

    RV3App* GetApp() const { return m_app; }
    const std::string& GetFilePath() const { return m_filePath; }
    RV3TextureResource* GetBackgroundTexture() const { return m_backgroundTexture; }
    RV3TextureResource* GetDetailTexture() const { return m_detailTexture; }
    RV3TextureResource* GetTableTexture() const { return m_tableTexture; }
    RV3TextureResource* GetSpriteSheet() const { return m_spriteSheet; }
    RV3DynamicTextureResource* GetFogTexture() const { return m_fogTexture; }
    float GetBackgroundSizeX() const { return m_backgroundSize[0]; }
    float GetBackgroundSizeY() const { return m_backgroundSize[1]; }
    float GetBackgroundOffsetX() const { return m_backgroundOffset[0]; }
    float GetBackgroundOffsetY() const { return m_backgroundOffset[1]; }
    float GetDetailScale() const { return m_detailScale; }
    float GetTableScale() const { return m_tableScale; }
    float GetBorderSize() const { return m_borderSize; }
    // (offset x, offset y, 1 / size x, 1 / size y) for the shaders' "BackgroundOffset".
    std::array<float, 4> GetBackgroundOffsetParam() const;

    // The shaders by role; null when a file is missing.
    enum ShaderRole { kLineShader, kPlainSpriteShader, kObjectShader, kFogSpriteShader, kColourSpriteShader,
                      kTextShader, kControlShader, kShaderRoleCount };
    RV3Shader* GetShader(ShaderRole role) const { return m_shaders[role]; }

    // The geometry the layers build into before copying it to their buffers.
    KVMapLayerVertex* GetLayerStaging() { return m_layerStaging.data(); }
    KVMapObjectVertex* GetObjectStaging() { return m_objectStaging.data(); }

    // Text-label rebuilding done in this frame (reset by Think).
    float GetLabelBudget() const { return m_labelBudget; }
    void AddLabelBudget(float cost) { m_labelBudget += cost; }

    const std::vector<std::unique_ptr<KVMapLayer>>& GetLayers() const { return m_layers; }
    // The control mesh's buffer and the vertices last written to it.
    RV3DynamicVBResource* GetControlBuffer() const { return m_controlBuffer; }
    uint32_t GetControlVertexCount() const { return m_controlVertexCount; }
    const RV3EntityObjectMeshType* GetControlMeshType() const { return m_controlMesh; }

private:
    void ReadRootAttributes(RV3ConfigNode& root);
    void ReadLayers(RV3ConfigNode& root);
    void LoadShaders();
    void ReleaseTexture(RV3TextureResource*& texture);
    // A texture of the resource manager with one reference; null when it cannot be had.
    static RV3TextureResource* TakeTexture(const std::string& name);
    // Appends the group's triangles to the staging buffer in the colour; false once it is full.
    bool AppendControlGroup(uint32_t group, uint32_t colour, uint32_t& written);
    void UploadControlMesh(uint32_t vertices);
    // Whether a group's city now shows other faction colours than the areas were built with.
    bool ControlColoursChanged() const;

    RV3App*                    m_app;  // not owned
    KVVectorMapSource*         m_source = nullptr;  // not owned
    const KVStrategyMapView*   m_view = nullptr;    // not owned
    std::string                m_filePath;
    RV3TextureResource*        m_backgroundTexture = nullptr;  // one reference each
    RV3TextureResource*        m_detailTexture = nullptr;
    RV3TextureResource*        m_spriteSheet = nullptr;
    RV3TextureResource*        m_tableTexture = nullptr;
    RV3DynamicTextureResource* m_fogTexture = nullptr;
    std::array<float, 2>       m_backgroundSize{1300.0f, 1300.0f};
    std::array<float, 2>       m_backgroundOffset{0.0f, 0.0f};
    float                      m_detailScale = 25.0f;
    float                      m_tableScale = 400.0f;
    float                      m_borderSize = 0.0f;
    std::vector<KVMapLayerVertex>  m_layerStaging;
    std::vector<KVMapObjectVertex> m_objectStaging;
    std::array<RV3Shader*, kShaderRoleCount> m_shaders{};  // the shader manager's
    RV3EntityObjectMeshType*   m_controlMesh = nullptr;     // the entity manager's
    RV3DynamicVBResource*      m_controlBuffer = nullptr;   // one reference
    uint32_t                   m_controlVertexCount = 0;
    std::vector<uint32_t>      m_controlColours;  // by group, as the areas were last built
    std::array<float, 4>       m_viewRect{};
    float                      m_labelBudget = 0.0f;
    std::vector<std::unique_ptr<KVMapLayer>> m_layers;
};
