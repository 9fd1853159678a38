/*
 * Keeps the patch grid and its neighbour links, holds the device resources shared by the terrain,
 * and draws the visible patches. Init has to run before drawing, since the device and shader
 * manager are reached through the application it stores. A draw goes from shader to pass to
 * visible patch, and Draw splits each patch further into texture batches. The visible list and the
 * modified-patch record hold plain pointers into the grid, so whatever deletes patches must clear
 * them too. Light colours come from four keys blended around a closed cycle.
 */
#include "rv3/3d/terrain/RV3TerrainEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/DebugOutput.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/terrain/RV3TerrainTriNode.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// Shader manager parameters the terrain draw writes (built-in indices).
constexpr int32_t kTerrainTextureOffsets1 = 33;
constexpr int32_t kTerrainTextureOffsets2 = 34;
constexpr int32_t kTerrainTextureScale = 36;
constexpr int32_t kTerrainTextureSlots = 37;
constexpr int32_t kTerrainPatchOffsets = 38;

// Position, normal and one three-component texture coordinate: 36 bytes a vertex.
constexpr uint32_t kEngineVertexFormat = 0x10112;
constexpr uint32_t kTriangleNodeReserve = 200000;
// Four slots fill the shader parameters exactly: two vectors of offsets at two floats a slot, and
// one vector each for scales and slot numbers.
constexpr uint32_t kMaxTextureSlots = 4;
// Makes IsDrawable pass over patches whose type does not use texture 0.
constexpr uint32_t kFlagNeedsTextureZero = 1;
// Makes Draw ignore the current render mode and use the requested shader.
constexpr uint32_t kFlagNoRenderMode = 4;
// Size of one key in the file, needed to step over keys that are not kept.
constexpr uint32_t kLightKeyBytes = 64;

const char* const kColourTextureName = "resources\\images\\terrain\\terrainclr.dds";
const char* const kDefaultShaderName = "Terrain Blend Bump.shd";

// Lets go of one reference on a resource the engine holds.
template <class Resource>
void DropResource(Resource*& resource) {
    // Accepting null and nulling the pointer afterwards lets Init and Shutdown both release
    // without tracking what was created. DecRef comes last, since the object must not be touched
    // once the reference is given up.
    if (!resource) return;
    resource->Release();
    resource->DecRef();
    resource = nullptr;
}

}  // namespace

RV3TerrainEngine::RV3TerrainEngine() { SetTriangleNodeCount(0); }

RV3TerrainEngine::~RV3TerrainEngine() { Shutdown(); }

// Links run both ways: adding a patch at (3, 2) makes (2, 2) its previous column neighbour and
// makes it the next column neighbour of (2, 2). Only the four cells around it are looked up, so
// patches can be added in any order.
void RV3TerrainEngine::AddPatch(uint32_t column, uint32_t row, RV3EntityTerrainPatch* patch, bool link) {
    minColumn = std::min(minColumn, column);
    maxColumn = std::max(maxColumn, column);
    minRow = std::min(minRow, row);
    maxRow = std::max(maxRow, row);
    patch->column = column;
    patch->row = row;

    using P = RV3EntityTerrainPatch;
    struct Side {
        bool     exists;
        uint32_t column, row;
        int      mine, theirs;
    };
    // The border tests keep coordinates within 16 bits. Without them column 65536 would be masked
    // to 0 by PatchKey and link the patch to the far side of the grid; at column 0 the wrapped
    // column - 1 is never used.
    const Side sides[4] = {
        {column > 0, column - 1, row, P::kPrevColumn, P::kNextColumn},
        {row > 0, column, row - 1, P::kPrevRow, P::kNextRow},
        {column < 65535, column + 1, row, P::kNextColumn, P::kPrevColumn},
        {row < 65535, column, row + 1, P::kNextRow, P::kPrevRow},
    };
    for (const Side& side : sides) {
        if (!side.exists) continue;
        P* other = GetPatch(side.column, side.row);
        patch->neighbours[side.mine] = other;
        if (other) other->neighbours[side.theirs] = patch;
    }
    // This replaces the pointer stored under the key without deleting it, so the cell is expected
    // to be free.
    patches[PatchKey(column, row)] = patch;

    // Joins the triangle trees as well as the patches. The patch's own two roots become base
    // neighbours of each other first, then each root is joined to the patches on its sides.
    if (link) {
        patch->rootA.baseNeighbour = &patch->rootB;
        patch->rootB.baseNeighbour = &patch->rootA;
        // The two roots facing across a shared patch edge point at each other through the same leg.
        const auto join = [](RV3TerrainTriNode& ours, RV3TerrainTriNode& theirs,
                             RV3TerrainTriNode* RV3TerrainTriNode::*leg) {
            theirs.*leg = &ours;
            ours.*leg = &theirs;
            P::StitchEdge(&ours, &theirs);
        };
        // rootA borders the previous column and row, rootB the next ones. Column edges use the
        // left leg and row edges the right leg on both sides, so one member pointer serves both
        // roots.
        if (P* n = patch->neighbours[P::kPrevColumn]) join(patch->rootA, n->rootB, &RV3TerrainTriNode::leftNeighbour);
        if (P* n = patch->neighbours[P::kNextColumn]) join(patch->rootB, n->rootA, &RV3TerrainTriNode::leftNeighbour);
        if (P* n = patch->neighbours[P::kPrevRow]) join(patch->rootA, n->rootB, &RV3TerrainTriNode::rightNeighbour);
        if (P* n = patch->neighbours[P::kNextRow]) join(patch->rootB, n->rootA, &RV3TerrainTriNode::rightNeighbour);
    }
    patch->varianceThreshold = 1;
}

// An empty cell gives null. (3, 2) is looked up as 0x20003; both indices must fit in 16 bits,
// because higher bits are dropped and would find another cell.
RV3EntityTerrainPatch* RV3TerrainEngine::GetPatch(uint32_t column, uint32_t row) const {
    auto found = patches.find(PatchKey(column, row));
    return found == patches.end() ? nullptr : found->second;
}

int RV3TerrainEngine::ClearPatches() {
    // The visible list and the brushes' record point into the grid; keeping
    // them would leave them naming deleted patches.
    std::fill(std::begin(visiblePatches), std::end(visiblePatches), nullptr);
    visibleCount = 0;
    modifiedPatches.clear();
    modifiedTypes.clear();
    for (auto& entry : patches) delete entry.second;
    patches.clear();
    // Zero bounds also describe a grid holding just patch (0, 0), so emptiness has to be read from
    // the map and not from the bounds.
    minColumn = minRow = maxColumn = maxRow = 0;
    return 0;
}

// Releasing first lets Init run again without leaking the references it took before. Buffer and
// remap sizes follow the sample counts, so these have to be set beforehand.
int RV3TerrainEngine::Init(RV3RenderHost* app) {
    ReleaseDeviceResources();
    application = app;
    // The default 65 x 65 grid gives 50,700 indices, which is four triangles a sample, and 66 * 66
    // = 4,356 vertices.
    maxIndexCount = static_cast<int32_t>(samplesX * samplesY * 12);
    maxVertexCount = static_cast<int32_t>((samplesX + 1) * (samplesY + 1));
    vertexRemap = std::make_unique<int32_t[]>(static_cast<std::size_t>(maxVertexCount));
    // Without an application or resource manager the two buffers and the texture stay null, and
    // Init still returns 1.
    if (RV3ResourceManager* resources = app ? app->GetResourceManager() : nullptr) {
        vertexBuffer = resources->CreateDynamicVBResource(kEngineVertexFormat, static_cast<uint32_t>(maxVertexCount),
                                                          "Terrain Engine");
        indexBuffer = resources->CreateDynamicIBResource(static_cast<uint32_t>(maxIndexCount), "Terrain Engine");
        colourTexture = resources->GetTexture(kColourTextureName, 0);
    }
    if (RV3ShaderManager* shaders = app ? app->GetShaderManager() : nullptr)
        shader = shaders->GetShader(kDefaultShaderName);
    ReserveTriangleNodes(kTriangleNodeReserve);
    return 1;
}

// The shader is left out because the shader manager owns it, and so are the patches' own buffers,
// which ReleasePatchBuffers handles.
void RV3TerrainEngine::ReleaseDeviceResources() {
    DropResource(vertexBuffer);
    DropResource(indexBuffer);
    DropResource(colourTexture);
}

int RV3TerrainEngine::Shutdown() {
    shader = nullptr;
    vertexRemap.reset();
    textures.clear();
    paintRules.clear();
    // Patches go before the triangle nodes are freed, so no patch is left with a tree pointing
    // into a released pool.
    ClearPatches();
    ReleaseDeviceResources();
    renderModes.clear();
    currentRenderMode = -1;
    FreeTriangleNodes();
    return 1;
}

void RV3TerrainEngine::ReadLightKeys(RV3File& file) {
    const uint32_t count = file.ReadUInt32();
    // With fewer than four keys in the file, the remaining entries keep the values they had.
    const uint32_t kept = std::min(count, kLightKeyCount);
    for (uint32_t k = 0; k < kept; ++k) lightKeys[k].Read(file);
    // The engine has room for four keys; further ones are passed over, never
    // further than the file reaches.
    const uint64_t extra = static_cast<uint64_t>(count - kept) * kLightKeyBytes;
    // Six keys leave 2 * 64 = 128 bytes to pass over. The sums are 64-bit so that a huge count
    // cannot wrap to a small skip, and a position beyond the end counts as nothing left.
    const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(file.GetSize()) - file.Tell());
    const uint64_t skip = std::min<uint64_t>(extra, static_cast<uint64_t>(left));
    if (skip > 0) file.Seek(1, static_cast<int32_t>(skip));
}

// Null until Init has stored an application; both draw methods then return 0.
gfx9::Device* RV3TerrainEngine::Device() const {
    return application ? application->GetDevice() : nullptr;
}

RV3ShaderManager* RV3TerrainEngine::Shaders() const {
    return application ? application->GetShaderManager() : nullptr;
}

// More than a test: on success the patch's vertex streams and indices are bound on the device, so
// the draw call has to follow before another patch is checked. The cheap tests come first to avoid
// binding for nothing. DrawBatches relies on the index chunk having been found non-null here.
bool RV3TerrainEngine::IsDrawable(const RV3EntityTerrainPatch& patch, RV3Shader& drawShader, uint32_t flags) const {
    if (patch.vertexCount == 0 || patch.indexCount == 0) return false;
    if (flags & kFlagNeedsTextureZero) {
        const RV3EntityTerrainPatchType* type = patch.GetPatchType();
        if (!type || type->usedTextures.count(0) == 0) return false;
    }
    if (drawShader.SetStreamSources(patch.vertexBuffers, RV3Shader::kPlainStreams) != 1) return false;
    return patch.indexChunk && patch.indexChunk->SetIndices();
}

// Gives null as soon as a step fails, so callers can go straight to the passes on success.
// Parameters are set after the method is selected and before any pass is applied.
RV3Shader* RV3TerrainEngine::PrepareShader(RV3Shader* requested, bool applyParams) const {
    RV3Shader* chosen = requested ? requested : shader;
    if (!chosen || chosen->SelectMethod() != 1) return nullptr;
    if (applyParams) {
        if (RV3ShaderManager* shaders = Shaders()) shaders->SetParams(chosen->Params());
    }
    return chosen->SetVertexDeclaration() == 1 ? chosen : nullptr;
}

int RV3TerrainEngine::Draw(RV3Shader* requested, uint32_t flags) {
    gfx9::Device* device = Device();
    RV3ShaderManager* shaders = Shaders();
    if (!device || !shaders) return 0;
    const RV3TerrainRenderMode* mode = nullptr;
    if (currentRenderMode >= 0 && static_cast<std::size_t>(currentRenderMode) < renderModes.size() &&
        !(flags & kFlagNoRenderMode))
        mode = &renderModes[static_cast<std::size_t>(currentRenderMode)];
    // An active mode overrides the request completely: if its shader is null, PrepareShader falls
    // back to the engine's own shader and not to the requested one.
    RV3Shader* drawShader = PrepareShader(mode ? mode->shader : requested, true);
    if (!drawShader) return 0;

    const auto& passes = drawShader->Passes();
    for (std::size_t i = 0; i < passes.size(); ++i) {
        RV3ShaderPass& pass = *passes[i];
        if (pass.Apply() != 1) continue;
        // Bindings belong to a pass, so they are looked up again for each one and then shared by
        // all its patches and batches.
        const TerrainBindings bindings = {
            pass.FindParamBinding(kTerrainTextureOffsets1), pass.FindParamBinding(kTerrainTextureOffsets2),
            pass.FindParamBinding(kTerrainTextureScale),    pass.FindParamBinding(kTerrainTextureSlots),
            pass.FindParamBinding(kTerrainPatchOffsets),
        };
        shaders->SetTexture(0, colourTexture ? colourTexture->GetTexture() : nullptr);
        for (uint32_t k = 0; k < visibleCount; ++k) {
            RV3EntityTerrainPatch* patch = visiblePatches[k];
            if (!patch || !IsDrawable(*patch, *drawShader, flags)) continue;
            // Neighbouring patches share their edge samples, so a patch spans one sample less than
            // it holds: column 2 with 65 samples at spacing 30 starts at 2 * 64 * 30 = 3840.
            const float origin[4] = {
                static_cast<float>(patch->column) * static_cast<float>(samplesX - 1) * spacing,
                static_cast<float>(patch->row) * static_cast<float>(samplesY - 1) * spacing, 0.0f, 0.0f};
            shaders->SetVectorParam(kTerrainPatchOffsets, origin);
            // The pass was applied before this value was known, so storing the parameter is not
            // enough and the constant is uploaded for each patch.
            drawShader->UploadVertexConstant(i, bindings.patchOffsets);
            // Runs with the patch bound and its offset uploaded, but before the batches, which
            // then write their own texture parameters.
            if (mode && mode->callback) mode->callback(patch, static_cast<int32_t>(i), flags, mode->user);
            DrawBatches(*device, *drawShader, i, *patch, bindings);
        }
        pass.End();
    }
    return 1;
}

void RV3TerrainEngine::DrawBatches(gfx9::Device& device, RV3Shader& drawShader, std::size_t pass,
                                   const RV3EntityTerrainPatch& patch, const TerrainBindings& bindings) {
    RV3ShaderManager* shaders = Shaders();
    // Batch indices count from the start of the patch's chunk: a chunk at 3000 and a batch at 600
    // start drawing at index 3600.
    const int32_t chunkFirst = patch.indexChunk->GetOffset();
    for (const RV3TerrainBatch& batch : patch.batches) {
        if (batch.triangleCount == 0) continue;
        // The arrays below have room for four slots, so this has to stop the draw before the loop
        // writes to them.
        if (textureSlots > static_cast<int32_t>(kMaxTextureSlots))
            RV3_THROW(RV3Exception, L"Terrain engine does not currently support more than 4 texture slots.",
                      "3d\\RV3TerrainEngine");
        float offsets[8] = {};
        float scales[4] = {};
        // A slot left at -1 is unused. Texture bytes 5, 0, 2 that all name valid entries give 5,
        // -1, 2, -1.
        float slots[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        for (int32_t s = 0; s < textureSlots; ++s) {
            const uint8_t index = batch.textures ? batch.textures[s] : 0;
            // Index 0 is a real texture in slot 0 but means "nothing here" in the later ones. A
            // batch without texture bytes therefore draws with texture 0 alone.
            if (s > 0 && index == 0) continue;
            if (index >= textures.size() || !textures[index]) {
                // Batch texture bytes come from the map; one naming no entry of the
                // table leaves its slot unused rather than reading past the table.
                ReportBadTextureIndex(index);
                continue;
            }
            const RV3TerrainTexture& entry = *textures[index];
            slots[s] = static_cast<float>(index);
            // Slots 0 and 1 fill the first offset vector, slots 2 and 3 the second, which is why
            // offsets + 4 is passed below.
            entry.GetAtlasOffset(offsets[2 * s], offsets[2 * s + 1]);
            scales[s] = entry.scale;
            // Stage 0 holds the colour texture, so slot s goes to stage s + 1.
            if (entry.texture && entry.texture->IsCached())
                shaders->SetTexture(static_cast<uint32_t>(s + 1), entry.texture->GetTexture());
        }
        shaders->SetVectorParam(kTerrainTextureOffsets1, offsets);
        shaders->SetVectorParam(kTerrainTextureOffsets2, offsets + 4);
        shaders->SetVectorParam(kTerrainTextureScale, scales);
        shaders->SetVectorParam(kTerrainTextureSlots, slots);
        drawShader.UploadVertexConstant(pass, bindings.textureOffsets1);
        drawShader.UploadVertexConstant(pass, bindings.textureOffsets2);
        drawShader.UploadVertexConstant(pass, bindings.textureScale);
        drawShader.UploadVertexConstant(pass, bindings.textureSlots);
        device.DrawIndexedPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, 0, patch.vertexCount,
                                    static_cast<uint32_t>(chunkFirst) + batch.firstIndex, batch.triangleCount);
    }
}

// Reports the first bad index and stays quiet after that; otherwise the same batch would print
// again in each pass of each frame.
void RV3TerrainEngine::ReportBadTextureIndex(uint32_t index) {
    if (m_reportedBadTextureIndex) return;
    m_reportedBadTextureIndex = true;
    plat::DebugOutput(FormatString("Terrain engine: texture index %u names no entry of the %u-entry texture table; "
                                   "the slot is left unused.\n",
                                   index, static_cast<uint32_t>(textures.size())));
}

// Draws the geometry alone: no render mode, no terrain textures or patch offsets, and the shader
// parameters stay as the caller left them. The texture 0 flag still filters patches.
int RV3TerrainEngine::DrawWithShader(RV3Shader* requested, uint32_t flags) {
    gfx9::Device* device = Device();
    if (!device || !Shaders()) return 0;
    RV3Shader* drawShader = PrepareShader(requested, false);
    if (!drawShader) return 0;
    for (const auto& pass : drawShader->Passes()) {
        // A pass that failed to build would draw with whatever pipeline was current.
        if (pass->Apply() != 1) continue;
        for (uint32_t k = 0; k < visibleCount; ++k) {
            RV3EntityTerrainPatch* patch = visiblePatches[k];
            if (!patch || !IsDrawable(*patch, *drawShader, flags)) continue;
            // Batches do not matter without textures, so the patch's whole index range goes out in
            // one call.
            device->DrawIndexedPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, 0, patch->vertexCount,
                                         static_cast<uint32_t>(patch->indexChunk->GetOffset()),
                                         patch->indexCount / 3);
        }
        pass->End();
    }
    return 1;
}

// Position 1.25 blends 0.75 of key 1 with 0.25 of key 2. At a whole position floor and ceil agree,
// so that key is returned unblended.
gfx9::D3DXVECTOR3 RV3TerrainEngine::GetInterpolatedLight(int term) const {
    // The owner keeps the position in [0, 4); wrapping keeps a stray value on the four keys.
    const float p = std::isfinite(seasonPosition) ? seasonPosition : 0.0f;
    const float whole = std::floor(p);
    const float f = p - whole;
    const float w = 1.0f - f;
    // Position 3.5 has a ceiling of 4, which wraps to key 0 and closes the cycle. Adding 4 before
    // the second remainder handles negatives: -1 becomes 3.
    const auto key = [](float k) { return static_cast<uint32_t>((static_cast<int64_t>(k) % 4 + 4) % 4); };
    const RV3TerrainLightKey& a = lightKeys[key(whole)];
    const RV3TerrainLightKey& b = lightKeys[key(std::ceil(p))];
    // Colour and intensity are blended separately and then multiplied. Halfway between colour 1 at
    // intensity 2 and colour 0 at intensity 4 this gives 0.5 * 3 = 1.5, not the average of the two
    // products.
    const auto mix = [w, f](const float* x, float xi, const float* y, float yi) {
        const float intensity = w * xi + f * yi;
        return gfx9::D3DXVECTOR3((w * x[0] + f * y[0]) * intensity, (w * x[1] + f * y[1]) * intensity,
                                 (w * x[2] + f * y[2]) * intensity);
    };
    switch (term) {
    case 1: return mix(a.diffuse, a.diffuseIntensity, b.diffuse, b.diffuseIntensity);
    case 2: return mix(a.ambient, a.ambientIntensity, b.ambient, b.ambientIntensity);
    case 3: return mix(a.specular, a.specularIntensity, b.specular, b.specularIntensity);
    case 4:
        // The blended direction is not normalised, so between keys its length can differ from
        // theirs.
        return gfx9::D3DXVECTOR3(w * a.direction[0] + f * b.direction[0], w * a.direction[1] + f * b.direction[1],
                                 w * a.direction[2] + f * b.direction[2]);
    default: return gfx9::D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}

// Covers the whole grid, not just the visible patches, and does not mark them dirty as
// InvalidateVisiblePatches does.
void RV3TerrainEngine::ReleasePatchBuffers() {
    for (auto& [key, patch] : patches)
        if (patch) patch->ReleaseBuffers();
}

bool RV3TerrainEngine::PickRayCoarse(const gfx9::D3DXVECTOR3& origin, const gfx9::D3DXVECTOR3& direction,
                                     float uv[2]) const {
    // TerrainHitPoint answers (0, 0) for a parallel ray, which looks like a hit at the origin;
    // testing first lets the caller tell the two apart.
    if (IsFlatRay(direction)) return false;
    TerrainHitPoint(origin, direction, uv[0], uv[1]);
    return true;
}

void RV3TerrainEngine::InvalidateVisiblePatches() {
    // Only the first visibleCount entries belong to the current list, and null ones among them are
    // skipped.
    for (uint32_t k = 0; k < visibleCount; ++k) {
        if (!visiblePatches[k]) continue;
        visiblePatches[k]->ReleaseBuffers();
        visiblePatches[k]->MarkDirty();
    }
}
