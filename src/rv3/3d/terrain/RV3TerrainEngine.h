#pragma once
// The ground of the world: a sparse grid of terrain patches keyed by
// (row << 16) | column, the table of terrain textures the patches splat
// together, the map's paint rules and four seasonal light keys, the grid
// values and scratch the patches' tessellation uses, and the up to 50 patches
// visible this frame. Draws the visible patches with the terrain shader,
// converts ground points to patches and samples, picks with rays and offers
// the map-making operations (patch creation, height brushes, painting).
//
// Ground points are map coordinates (u = map x along world z, v = map y
// along world x); heights run along world y. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/terrain/RV3TerrainLightKey.h"
#include "rv3/3d/terrain/RV3TerrainPaintRule.h"
#include "rv3/3d/terrain/RV3TerrainTexture.h"

namespace gfx9 {
class Device;
}
class RV3RenderHost;
class RV3Camera;
class RV3DynamicIBResource;
class RV3DynamicVBResource;
class RV3EntityTerrainPatch;
class RV3EntityTerrainPatchType;
class RV3File;
class RV3Shader;
class RV3ShaderManager;
class RV3TextureResource;
struct RV3ShaderConstantBinding;
struct RV3HeightImage;

// A draw mode the engine can be switched to: its shader replaces the draw's
// and its callback runs for every patch drawn.
struct RV3TerrainRenderMode {
    using Callback = void (*)(RV3EntityTerrainPatch* patch, int32_t pass, uint32_t flags, void* user);
    RV3Shader* shader = nullptr;
    Callback   callback = nullptr;
    void*      user = nullptr;
};

class RV3TerrainEngine {
public:
    static constexpr uint32_t kMaxVisiblePatches = 50;
    static constexpr uint32_t kLightKeyCount = 4;

    // Default grid 65 x 65, spacing 30, 16-bit samples; default light keys; node counter 0.
    RV3TerrainEngine();
    // Shutdown, then the containers.
    virtual ~RV3TerrainEngine();
    RV3TerrainEngine(const RV3TerrainEngine&) = delete;
    RV3TerrainEngine& operator=(const RV3TerrainEngine&) = delete;

    // Buffers, colour texture, shader, remap table, 200,000 pooled nodes; 1.
    int Init(RV3RenderHost* app);
    // Releases what Init and the map created; 1.
    int Shutdown();
    // Puts a patch into the grid (the engine owns it) and links it to its neighbours.
    void AddPatch(uint32_t column, uint32_t row, RV3EntityTerrainPatch* patch, bool link);
    RV3EntityTerrainPatch* GetPatch(uint32_t column, uint32_t row) const;
    // Deletes every patch; bounds become 0; 0.
    int ClearPatches();
    static uint32_t PatchKey(uint32_t column, uint32_t row) { return (row << 16) | (column & 0xFFFFu); }

    // Reads the light-key block: u32 count, then the keys (at most four are kept).
    void ReadLightKeys(RV3File& file);

    virtual int Draw(RV3Shader* shader, uint32_t flags);
    virtual int DrawWithShader(RV3Shader* shader, uint32_t flags);
    // Chooses the visible patches from the camera; 1.
    virtual int BuildVisiblePatches(float frameMs);
    // Seasonal light: term 1 diffuse, 2 ambient, 3 specular (colour x intensity), 4 direction.
    gfx9::D3DXVECTOR3 GetInterpolatedLight(int term) const;
    // Every visible patch releases its device buffers and is marked dirty.
    void InvalidateVisiblePatches();
    // Every patch of the grid releases its device buffers (the device was lost).
    void ReleasePatchBuffers();

    void WorldToPatch(float u, float v, uint32_t& column, uint32_t& row) const;
    void WorldToPatchVertex(float u, float v, uint32_t& column, uint32_t& row, uint32_t& sampleColumn,
                            uint32_t& sampleRow) const;
    void PatchVertexToWorld(uint32_t column, uint32_t row, uint32_t sampleColumn, uint32_t sampleRow, float& u,
                            float& v) const;
    // Fast march over sample cells; (u, v) of the hit or of the plane y = 0.2; (0, 0) for a ray parallel to the ground.
    void TerrainHitPoint(const gfx9::D3DXVECTOR3& origin, const gfx9::D3DXVECTOR3& direction, float& u,
                         float& v) const;
    // TerrainHitPoint's (u, v) for a ray that can reach the ground; false,
    // uv untouched, for one that cannot.
    bool PickRayCoarse(const gfx9::D3DXVECTOR3& origin, const gfx9::D3DXVECTOR3& direction, float uv[2]) const;
    // Exact patch-by-patch test within the grid; (u, v, height); (0, 0, 0) for a ray parallel to the ground.
    gfx9::D3DXVECTOR3 PickRay(const gfx9::D3DXVECTOR3& origin, const gfx9::D3DXVECTOR3& direction) const;
    // Whether a ray's height changes too little along its length ever to reach
    // the ground within any distance the grid can span (or it has no length).
    static bool IsFlatRay(const gfx9::D3DXVECTOR3& direction);

    // Map-making edits the grid with these.
    int32_t AllocatePatchId();
    RV3EntityTerrainPatch* CreatePatch(uint32_t column, uint32_t row);
    // Detaches the patch and takes it out of the grid; the caller owns it.
    RV3EntityTerrainPatch* RemovePatch(uint32_t column, uint32_t row);
    void ClearGrid();
    void ImportHeights(uint32_t firstColumn, uint32_t firstRow, uint32_t firstSampleColumn, uint32_t firstSampleRow,
                       const uint8_t* source, uint32_t sourceBits, uint32_t sourceWidth, uint32_t sourceHeight);
    void RaiseCircle(float centreX, float centreY, float radius, int32_t amount, bool record);
    void SetHeightCircle(float centreX, float centreY, float radius, int32_t value, bool record);
    void SmoothCircle(float centreX, float centreY, float radius, int32_t kernelWidth, bool record);
    void RampBetween(float startX, float startY, float endX, float endY, float halfWidth, bool record);
    void PaintSplatCircle(uint32_t firstColumn, uint32_t firstRow, uint32_t firstSampleColumn,
                          uint32_t firstSampleRow, int32_t radius, uint8_t texture);
    // All patches when rect is null; rect = first column, first row, last column, last row.
    void FillSplat(uint8_t texture, const uint32_t* rect);
    void SetPatchFlags(uint8_t value, uint32_t firstColumn, uint32_t firstRow, uint32_t lastColumn, uint32_t lastRow);
    // Every enabled rule into the patch, or into every patch when null.
    void ApplyPaintRules(RV3EntityTerrainPatch* patch);
    void ResetTessellation();
    void ResampleGrid(uint32_t newSamplesX, uint32_t newSamplesY);
    void MergeNeighbourSamples(uint32_t column, uint32_t row, RV3EntityTerrainPatchType& target);
    int32_t GetHeightAt(float u, float v) const;
    void GetNormalAt(float u, float v, gfx9::D3DXVECTOR3& out) const;
    void GetVisibleBounds(const gfx9::D3DXMATRIX& matrix, gfx9::D3DXVECTOR3& minimum,
                          gfx9::D3DXVECTOR3& maximum) const;
    bool LoadHeightFile(const std::string& fileName, RV3HeightImage& image);
    int BuildVisiblePatchesAndTessellate(bool tessellate);
    // Enters a patch into the modified-patch record: the patch once, and its
    // own, its four neighbours' and its four diagonals' types.
    void RecordModifiedPatch(RV3EntityTerrainPatch* patch);

    RV3RenderHost*                                   application = nullptr;  // not owned
    std::map<uint32_t, RV3EntityTerrainPatch*>       patches;                // owned
    uint32_t                                         minColumn = 0;
    uint32_t                                         minRow = 0;
    uint32_t                                         maxColumn = 0;
    uint32_t                                         maxRow = 0;
    RV3Camera*                                       camera = nullptr;  // not owned
    int32_t                                          maxVertexCount = 0;
    int32_t                                          maxIndexCount = 0;
    int32_t                                          textureSlots = 3;
    RV3DynamicVBResource*                            vertexBuffer = nullptr;  // one reference held
    RV3DynamicIBResource*                            indexBuffer = nullptr;   // one reference held
    RV3TextureResource*                              colourTexture = nullptr; // one reference held
    RV3TerrainLightKey                               lightKeys[kLightKeyCount];
    std::vector<std::unique_ptr<RV3TerrainTexture>>  textures;
    std::vector<std::unique_ptr<RV3TerrainPaintRule>> paintRules;
    RV3EntityTerrainPatch*                           visiblePatches[kMaxVisiblePatches] = {};
    uint32_t                                         visibleCount = 0;
    int32_t                                          nextPatchId = 0;
    RV3Shader*                                       shader = nullptr;  // owned by the shader manager
    float                                            cycleTime = 0.0f;
    float                                            seasonPosition = 0.0f;
    std::unique_ptr<int32_t[]>                       vertexRemap;  // maxVertexCount entries
    uint32_t                                         samplesY = 65;
    uint32_t                                         samplesX = 65;
    uint32_t                                         bitsPerSample = 16;
    float                                            spacing = 30.0f;
    float                                            heightScale = 1.0f;
    float                                            pickDistance = 6000.0f;
    int32_t                                          blendKernelWidth = 4;
    uint32_t                                         triangleTotal = 0;
    std::vector<RV3TerrainRenderMode>                renderModes;
    int32_t                                          currentRenderMode = -1;  // none
    // The modified-patch record of the recording brushes; the owner clears it.
    std::vector<RV3EntityTerrainPatch*>              modifiedPatches;  // touch order, each once
    std::set<RV3EntityTerrainPatchType*>             modifiedTypes;

private:
    // A pass's bindings of the terrain parameters, looked up once per pass.
    struct TerrainBindings {
        RV3ShaderConstantBinding* textureOffsets1;
        RV3ShaderConstantBinding* textureOffsets2;
        RV3ShaderConstantBinding* textureScale;
        RV3ShaderConstantBinding* textureSlots;
        RV3ShaderConstantBinding* patchOffsets;
    };

    gfx9::Device* Device() const;
    RV3ShaderManager* Shaders() const;
    // The shader to draw with (the request or the engine's), method selected and declaration set; null when not.
    RV3Shader* PrepareShader(RV3Shader* requested, bool applyParams) const;
    // Geometry, texture 0 when flags bit 0 asks, streams and index chunk bound.
    bool IsDrawable(const RV3EntityTerrainPatch& patch, RV3Shader& drawShader, uint32_t flags) const;
    // One indexed draw per non-empty splat batch of the patch.
    void DrawBatches(gfx9::Device& device, RV3Shader& drawShader, std::size_t pass, const RV3EntityTerrainPatch& patch,
                     const TerrainBindings& bindings);
    void ReportBadTextureIndex(uint32_t index);
    // Drops the dynamic buffers and the colour texture.
    void ReleaseDeviceResources();
    // Steps of the visibility pass that need the camera.
    void ChooseVisiblePatches();
    // The patch at (column, row), or null; indices past the grid's 16-bit range name none.
    RV3EntityTerrainPatch* FindGridPatch(uint32_t column, uint32_t row) const;

    bool m_reportedBadTextureIndex = false;
};
