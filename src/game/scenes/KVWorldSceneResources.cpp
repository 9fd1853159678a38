// The device resources of the world scene's own passes, made and cached
// again on every frame that finds one missing or lost.

#include <cstring>

#include "base/RV3FourCC.h"
#include "game/app/settings/KVSettings.h"
#include "game/map/KVGroundCover.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

// The one vertex format that the sprite-like buffers below share, so code that fills them must
// write the same vertex layout.
constexpr uint32_t kFvfSprite = 0x142;
// Matched by index with scaffoldMeshes, so the two must keep the same length and order.
const char* const kScaffoldTypes[2] = {"WallScaffold_1A", "WallScaffold_1B"};

// Prepares the mesh's type for the shader; nothing for no mesh or no shader.
void PrepareFor(RV3EntityBase* entity, RV3Shader* shader) {
    // The cast gives null both for a null entity and for one that is not a mesh, so callers can
    // hand over a getter's result unchecked.
    auto* mesh = dynamic_cast<RV3EntityMesh*>(entity);
    RV3EntityMeshType* type = mesh ? mesh->GetMeshType() : nullptr;
    if (type && shader) type->CacheResources(false, shader);
}

}  // namespace

// Brings one resource to the cached state. A missing one is made, but one that exists and has lost
// its cache is kept and cached again, so pointers to it stay good. cachedNow is raised only when
// this call did the caching and is never lowered, which lets several calls share one flag.
template <class T, class Make>
bool KVEntityWorldScene::EnsureCached(T*& resource, Make make, bool* cachedNow) {
    if (resource && resource->IsCached()) return true;
    if (!resource) resource = make();
    if (!resource || resource->Cache() != 1) return false;
    if (cachedNow) *cachedNow = true;
    return true;
}

// Cheap to call again: what is already made and cached is mostly passed over. A failure returns
// early and leaves the remaining steps to a later call, which picks up where this one stopped.
void KVEntityWorldScene::CacheResources() {
    RV3ProfileScope section("KVEntityWorldScene::CacheResources", __LINE__);
    RV3ResourceManager* resources = m_app ? m_app->GetResourceManager() : nullptr;
    RV3EntityManagerServices* entities = m_app ? m_app->GetEntityManager() : nullptr;
    if (!m_game || !resources || !entities) return;

    // A miniature whose globals entry now names another mesh type is made again.
    const KVGame::EntityName* miniatureNames[2] = {&m_game->GetGlobals().cityMiniature,
                                                   &m_game->GetGlobals().walledCityMiniature};
    for (std::size_t i = 0; i < cityMiniatureMeshes.size(); ++i) {
        std::unique_ptr<RV3EntityBase>& mesh = cityMiniatureMeshes[i];
        const KVGame::EntityName& name = *miniatureNames[i];
        // Only the type name is compared. When the entry changes from one name to another, the
        // mesh is dropped here and made again just below; when it becomes empty, the slot stays
        // empty.
        if (mesh && (!mesh->GetType() || mesh->GetType()->GetTypeName() != name.second)) mesh.reset();
        if (!mesh && !name.second.empty()) {
            mesh = entities->CreateEntity(name.first, name.second, kTagMesh);
            PrepareFor(mesh.get(), shaders[kSlotMiniatures]);
            PrepareFor(mesh.get(), shaders[kSlotMiniatureShadows]);
        }
    }
    for (std::size_t i = 0; i < scaffoldMeshes.size(); ++i) {
        // Scaffold types are fixed, so a mesh once made is neither replaced nor prepared again;
        // one that could not be created is tried again on the next call.
        if (scaffoldMeshes[i]) continue;
        scaffoldMeshes[i] = entities->CreateEntity("objectmesh", kScaffoldTypes[i], kTagMesh);
        PrepareFor(scaffoldMeshes[i].get(), shaders[kSlotProps]);
    }
    // Each miniature is drawn again with the miniature shadows' shader; a mesh not made ready for it
    // binds no streams there and casts no shadow.
    PrepareFor(m_game->GetMiniatureBaseMesh(), shaders[kSlotMiniatures]);
    PrepareFor(m_game->GetMiniatureBaseMesh(), shaders[kSlotMiniatureShadows]);
    for (uint32_t digit = 0; digit < KVGame::kResourceChipCount; ++digit) {
        PrepareFor(m_game->GetResourceChipMesh(digit), shaders[kSlotMiniatures]);
        PrepareFor(m_game->GetResourceChipMesh(digit), shaders[kSlotMiniatureShadows]);
    }
    // The quest pillars draw with the miniatures' shader too; an unprepared mesh binds no streams and draws nothing.
    // Their shadows draw the same meshes with the pillar shadows' shader.
    for (uint32_t part = 0; part < KVGame::kQuestPillarPartCount; ++part) {
        PrepareFor(m_game->GetQuestPillarMesh(part), shaders[kSlotMiniatures]);
        PrepareFor(m_game->GetQuestPillarMesh(part), shaders[kSlotPillarShadows]);
    }
    // Without settings the bias is 0.
    const float lodBias = m_game->GetSettings() ? m_game->GetSettings()->GroundCoverLODBias : 0.0f;
    for (const auto& cover : m_game->GetGroundCoverTypes()) {
        if (!cover) continue;
        cover->BuildAllMeshes(shaders[kSlotGroundCover]);
        cover->PrepareGraphics(shaders[kSlotGroundCover], lodBias);
    }

    // The node buffer exists only in debug mode, but there its failure holds back everything after
    // it.
    if (m_app->GetDebug() &&
        !EnsureCached(nodeVertexBuffer, [&] { return resources->CreateDynamicVBResource(kFvfSprite, 8000, "Node Vertices"); }))
        return;
    // Raised when either boundary buffer was cached in this call. The chain below stops at the
    // first failure, so later buffers are not even tried until the earlier ones succeed.
    bool boundaryCached = false;
    const bool buffersReady =
        EnsureCached(pathDotVertexBuffer, [&] { return resources->CreateDynamicVBResource(kFvfSprite, 2000, "Path Dots"); }) &&
        EnsureCached(markerVertexBuffer,
                     [&] { return resources->CreateDynamicVBResource(kFvfSprite, 4000, "Unit Shadow Dots"); }) &&
        EnsureCached(decalVertexBuffer, [&] { return resources->CreateDynamicVBResource(kFvfSprite, 2000, "Blood Decal"); }) &&
        EnsureCached(buffIconVertexBuffer, [&] { return resources->CreateDynamicVBResourceBySize(88000, "Buff Icons"); }) &&
        EnsureCached(outlineVertexBuffer,
                     [&] { return resources->CreateDynamicVBResource(kFvfSprite, 3000, "Brigade Outline VB"); }) &&
        EnsureCached(outlineIndexBuffer, [&] { return resources->CreateDynamicIBResource(8000, "Brigade Outline IB"); }) &&
        EnsureCached(boundaryVB, [&] { return resources->CreateSharedVBChunkBySize(kBoundaryChunkBytes, "Boundary VB"); },
                     &boundaryCached) &&
        EnsureCached(boundaryIB, [&] { return resources->CreateSharedIBChunk(kBoundaryChunkIndices, "Boundary IB"); },
                     &boundaryCached);
    if (!buffersReady) return;
    // A freshly cached buffer holds no boundary yet, so losing either of the two means writing the
    // mesh again. It has to wait for the whole chain, since it needs both buffers.
    if (boundaryCached) BuildBoundaryMesh();
    PrepareFor(buildingDecalPlane.get(), shaders[kSlotBuildingDecal]);

    // The contents are the same for every sprite quad and never change, so a buffer that is still
    // cached needs no refill.
    if (spriteIndexBuffer && spriteIndexBuffer->IsCached()) return;
    if (!spriteIndexBuffer) spriteIndexBuffer = resources->CreateSharedIBChunk(kStagingIndices, "Shared Sprite Index Buf");
    if (!spriteIndexBuffer) return;
    for (uint32_t q = 0; q < kSpriteQuadCount; ++q) {
        // Each quad has four vertices and two triangles, (0, 1, 2) and (1, 3, 2), which share the
        // edge 1-2. Quad 2 writes 8, 9, 10, 9, 11, 10 at places 12 to 17. With 16-bit indices
        // kSpriteQuadCount must not exceed 16384, or the numbers wrap round to the first vertices.
        const auto first = static_cast<uint16_t>(4 * q);
        const uint16_t pattern[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                                     static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 3),
                                     static_cast<uint16_t>(first + 2)};
        std::memcpy(&indexStaging[6 * q], pattern, sizeof pattern);
    }
    void* data = nullptr;
    // A failed lock leaves the buffer unfilled; the next call tries again as long as it does not
    // report itself cached.
    if (!spriteIndexBuffer->Lock(data) || !data) return;
    // Copies the whole staging table, so the chunk's index count and the table's size must be
    // changed together.
    std::memcpy(data, indexStaging.data(), sizeof indexStaging);
    spriteIndexBuffer->Unlock();
}
