/*
 * Prepares what a mesh type's entities need before a shader can draw them. CacheResources with a
 * shader loads the parameter textures, then has CacheGeometry mark that shader as prepared;
 * FlushResources undoes both. The static helpers lay vertex maps out as interleaved streams in one
 * process-wide staging buffer and copy the result into chunks of shared buffers. A chunk can be
 * held and yet have lost its space, so IsCached decides whether it is usable, and repeated calls
 * skip ready streams and refill the others.
 */
#include "rv3/3d/mesh/RV3EntityMeshType.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigText.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// The position in this table is the format constant itself, so the order must match
// kIndexedTriList to kLineList: "strip" stands at index 2, which is kStrip.
constexpr const char* kPrimitiveFormats[] = {"indexedtrilist", "trilist", "strip", "fan", "indexedlinelist",
                                             "linelist"};

// One staging buffer for every mesh type: caching happens on the main thread
// only, and keeping the largest buffer seen avoids an allocation per stream.
std::unique_ptr<uint8_t[]> g_staging;
// Until the first allocation this is only the smallest size to allocate; afterwards it is the size
// of the largest buffer made.
std::size_t g_stagingSize = 20000;

// The contents are neither zeroed nor kept when the buffer grows, and the pointer is valid only
// until a later call that grows it. Doubling leaves room for the next stream: a first request of
// 15000 bytes allocates 30000, one of 8000 allocates 20000.
uint8_t* StagingBuffer(std::size_t needed) {
    if (!g_staging || g_stagingSize < needed) {
        const std::size_t size = std::max(g_stagingSize, 2 * needed);
        // On failure the old buffer is gone too while the recorded size stays, so the null test
        // above makes the next call allocate again.
        g_staging.reset(new (std::nothrow) uint8_t[size]);
        if (!g_staging) return nullptr;
        g_stagingSize = size;
    }
    return g_staging.get();
}

// Gives up the space before the reference, because the chunk may not exist after DecRef. Nulling
// the caller's pointer makes a second call do nothing.
void DropChunk(RV3SharedVBChunk*& chunk) {
    if (chunk == nullptr) return;
    chunk->Release();
    chunk->DecRef();
    chunk = nullptr;
}

}  // namespace

// Without a definition the format stays the indexed triangle list and the parameter list stays
// empty. Textures are not loaded here; CacheShaderParams does that.
RV3EntityMeshType::RV3EntityMeshType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition), m_render(RenderHostOf(app)) {
    if (definition == nullptr) return;
    definition->Rewind();
    if (definition->FindChild("primitiveformat")) {
        std::string text;
        definition->Scan("%s", &text);
        primitiveFormat = ParsePrimitiveFormat(text);
    }
    LoadShaderParams(*definition, shaderParams);
}

RV3EntityMeshType::~RV3EntityMeshType() = default;

std::unique_ptr<RV3EntityBase> RV3EntityMeshType::CreateInstance() { return std::make_unique<RV3EntityMesh>(this); }

// Streams are laid out per shader, so a call that names none has nothing to build from.
int RV3EntityMeshType::CacheResources(bool) {
    RV3_THROW(RV3Exception, L"Old cacheresources function called on mesh. New shader version should be used instead.",
              "rv3\\3d\\rv3entitymesh");
}

int RV3EntityMeshType::FlushResources() {
    FlushGeometry();
    ReleaseShaderParams();
    m_resourcesCached = false;
    return 1;
}

// Kinds must call this last: a mark set before a build that fails would let IsShaderPrepared
// answer true. A null shader marks nothing and still counts as success.
int RV3EntityMeshType::CacheGeometry(bool, RV3Shader* shader) {
    if (shader != nullptr) preparedShaders[shader->GetId()] = true;
    return 1;
}

int RV3EntityMeshType::FlushGeometry() {
    preparedShaders.clear();
    return 1;
}

// The flag is set only after the textures have loaded, so a failed call is tried again by the next
// one, even without force.
int RV3EntityMeshType::CacheShaderParams(bool force) {
    if (force) {
        ReleaseShaderParams();
    } else if (shaderParamsCached) {
        return 1;
    }
    if (m_render == nullptr || m_render->GetDevice() == nullptr || m_render->GetShaderManager() == nullptr) return 0;
    if (m_render->GetShaderManager()->CacheTextureParams(shaderParams) != 1) return 0;
    shaderParamsCached = true;
    return 1;
}

// Only the textures go; the parameters stay in the list so that CacheShaderParams can load them
// again.
void RV3EntityMeshType::ReleaseShaderParams() {
    shaderParamsCached = false;
    for (auto& entry : shaderParams)
        if (entry->type == RV3ShaderParam::kTexture) static_cast<RV3ShaderTextureParam&>(*entry).Hold(nullptr);
}

int RV3EntityMeshType::CacheResources(bool force, RV3Shader* shader) {
    if ((!shaderParamsCached || force) && CacheShaderParams(force) != 1) return 0;
    if (CacheGeometry(force, shader) != 1) return 0;
    m_resourcesCached = true;
    return 1;
}

// Uses find, since indexing the map would add an entry for each shader merely asked about.
bool RV3EntityMeshType::IsShaderPrepared(int32_t shaderId) const {
    const auto found = preparedShaders.find(shaderId);
    return found != preparedShaders.end() && found->second;
}

std::string RV3EntityMeshType::GetResourceName() const { return GetClassName() + "|" + GetTypeName(); }

int32_t RV3EntityMeshType::ParsePrimitiveFormat(const std::string& text) {
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPrimitiveFormats)); ++i)
        if (rv3cfg::EqualsNoCase(text, kPrimitiveFormats[i])) return i;
    return kIndexedTriList;
}

// The pointer leads into the vector, so adding a cache to the list can invalidate it.
RV3VertexStreamCache* RV3EntityMeshType::FindStreamCache(RV3VertexStreamCacheList& caches,
                                                        const RV3ShaderVertexStream& stream) {
    for (auto& cache : caches)
        if (cache.signature == stream.Signature()) return &cache;
    return nullptr;
}

void RV3EntityMeshType::ReleaseStreamCaches(RV3VertexStreamCacheList& caches) {
    for (auto& cache : caches) DropChunk(cache.chunk);
    caches.clear();
}

// An existing chunk is refilled without comparing sizes, so count must fit what it was made for. A
// chunk made here stays with the caller even when the lock fails, and is given back through
// DropIndexChunk.
bool RV3EntityMeshType::FillIndexChunk(RV3RenderHost* app, RV3SharedIBChunk*& chunk, const uint16_t* indices,
                                       uint32_t count, const std::string& resourceName) {
    if (chunk == nullptr) {
        RV3ResourceManager* resources = app != nullptr ? app->GetResourceManager() : nullptr;
        if (resources == nullptr) return false;
        chunk = resources->CreateSharedIBChunk(count, resourceName);
        if (chunk == nullptr) return false;
    }
    void* data = nullptr;
    if (!chunk->Lock(data) || data == nullptr) {
        // Unplaced, the chunk is filled by the next caching instead of being drawn with what it held.
        chunk->Release();
        return false;
    }
    std::memcpy(data, indices, count * sizeof(uint16_t));
    chunk->Unlock();
    return true;
}

void RV3EntityMeshType::DropIndexChunk(RV3SharedIBChunk*& chunk) {
    if (chunk == nullptr) return;
    chunk->Release();
    chunk->DecRef();
    chunk = nullptr;
}

// With no stream of the requested morph flag the answer is true, as nothing is missing.
bool RV3EntityMeshType::AreStreamsCached(const std::vector<std::unique_ptr<RV3ShaderVertexStream>>& streams,
                                         const RV3VertexStreamCacheList& caches, bool morph) {
    for (const auto& stream : streams) {
        if (stream->IsMorph() != morph) continue;
        const auto found = std::find_if(caches.begin(), caches.end(), [&](const RV3VertexStreamCache& cache) {
            return cache.signature == stream->Signature();
        });
        if (found == caches.end() || found->chunk == nullptr || !found->chunk->IsCached()) return false;
    }
    return true;
}

// Handles one stream at a time: find or start its cache, interleave into staging, then copy into a
// chunk. When a later stream fails, those already finished stay in the list and are skipped on the
// next call.
int RV3EntityMeshType::CacheVertexStreams(RV3RenderHost* app,
                                          const std::vector<std::unique_ptr<RV3ShaderVertexStream>>& streams,
                                          RV3VertexStreamCacheList& caches, const RV3VertexMapList& maps, bool morph,
                                          const std::string& resourceName) {
    if (streams.empty()) return 1;
    if (maps.empty() || !maps.front()) return 0;
    RV3ProfileScope profile("RV3EntityMeshType::CacheVertexStreams", __LINE__);
    RV3Profiler::Instance().TagSection(resourceName);
    RV3ResourceManager* resources = app != nullptr ? app->GetResourceManager() : nullptr;

    // The first map sets the vertex count for every stream; a negative count is taken as zero.
    const uint32_t vertexCount = static_cast<uint32_t>(std::max(maps.front()->count, 0));
    for (const auto& stream : streams) {
        if (stream->IsMorph() != morph) continue;
        RV3VertexStreamCache* existing = FindStreamCache(caches, *stream);
        RV3VertexStreamCache made;
        const bool isNew = existing == nullptr;
        // An existing entry is changed in place, while a new one is built aside and joins the list
        // only once it is filled.
        RV3VertexStreamCache& cache = isNew ? made : *existing;
        if (isNew) cache.signature = stream->Signature();
        if (cache.chunk != nullptr && cache.chunk->IsCached()) continue;

        const auto& elements = stream->Elements();
        uint32_t components = 0;
        for (const auto& element : elements) components += static_cast<uint32_t>(std::max(element.size, 0));
        // The leading 4ull keeps the product in 64 bits. Eight components for 1000 vertices give
        // 32000 bytes; 16 components for 100 million give 6.4 billion, which would wrap in 32 bits
        // and pass for a smaller stream.
        const uint64_t wide = 4ull * components * vertexCount;
        // Chunks are sized in 32 bits; a larger stream cannot be placed.
        if (wide > UINT32_MAX) return 0;
        const std::size_t bytes = static_cast<std::size_t>(wide);
        uint8_t* staging = StagingBuffer(bytes);
        if (staging == nullptr) return 0;

        std::vector<const RV3VertexMap*> sources;
        // Looked up once per element instead of once per vertex. A null source is kept so that the
        // element still takes its place in the layout.
        for (const auto& element : elements) sources.push_back(FindVertexMapForElement(maps, element));
        uint32_t* out = reinterpret_cast<uint32_t*>(staging);
        for (uint32_t v = 0; v < vertexCount; ++v) {
            for (std::size_t e = 0; e < elements.size(); ++e) {
                const int32_t width = std::max(elements[e].size, 0);
                const RV3VertexMap* map = sources[e];
                // A map feeds only the vertices and components it has; the rest stays zero.
                const int32_t take = (map != nullptr && map->data && static_cast<int32_t>(v) < map->count)
                                         ? std::min(width, map->dimensions)
                                         : 0;
                // The source steps by the map's own width, the output by the element's. A
                // three-wide map feeding a two-wide element copies two values per vertex and skips
                // the third.
                if (take > 0)
                    std::memcpy(out, map->data.get() + static_cast<std::size_t>(map->dimensions) * v,
                                static_cast<std::size_t>(take) * 4);
                // Staging still holds bytes of earlier streams, so the gap must be cleared: a
                // four-wide element fed by a three-wide map gets one zero.
                if (take < width) std::memset(out + take, 0, static_cast<std::size_t>(width - take) * 4);
                out += width;
            }
        }

        // A held chunk that is too small is replaced; one that is large enough is reused.
        if (cache.chunk != nullptr && cache.chunk->GetSize() < bytes) DropChunk(cache.chunk);
        if (cache.chunk == nullptr && resources != nullptr)
            cache.chunk = resources->CreateSharedVBChunkBySize(static_cast<uint32_t>(bytes), resourceName);

        bool filled = false;
        void* target = nullptr;
        try {
            if (cache.chunk != nullptr && cache.chunk->Lock(target)) {
                // Tested again under the lock, right before the copy. The chunk is unlocked first
                // so that the raise does not leave it locked.
                if (cache.chunk->GetSize() < bytes) {
                    cache.chunk->Unlock();
                    RV3_THROW(RV3Exception, L"Error attempting to write beyond vertex buffer size.",
                              "3d\\RV3EntityMesh");
                }
                std::memcpy(target, staging, bytes);
                cache.chunk->Unlock();
                filled = true;
            }
        } catch (...) {
            // A cache that never joined the list would keep its chunk forever.
            if (isNew) DropChunk(cache.chunk);
            throw;
        }
        // A chunk whose lock failed holds no vertices: unplace it so that the
        // next call fills it instead of drawing garbage.
        if (!filled && cache.chunk != nullptr && cache.chunk->IsCached()) cache.chunk->Release();

        // Copying is not enough: the chunk must also still be placed, or the stream counts as
        // failed.
        const bool ready = filled && cache.chunk != nullptr && cache.chunk->IsCached();
        if (isNew) {
            if (!ready) {
                DropChunk(cache.chunk);
                return 0;
            }
            caches.push_back(cache);
        } else if (!ready) {
            // The entry stays in the list with whatever chunk it has, and the next call tries to
            // fill it again.
            return 0;
        }
    }
    return 1;
}

// Never loads anything, so a texture that has not been cached yet gives 0, the same as an unknown
// name.
int32_t RV3EntityMeshType::GetTextureParamId(RV3EntityMeshType* type, const std::string& name) {
    if (type == nullptr) return 0;
    RV3ShaderParam* param = FindShaderParam(name, type->shaderParams);
    if (param == nullptr || param->type != RV3ShaderParam::kTexture) return 0;
    RV3TextureResource* texture = static_cast<RV3ShaderTextureParam*>(param)->texture;
    return texture != nullptr ? texture->GetId() : 0;
}

// Loads on demand, unlike GetTextureParamId. The load's result is not checked; the caller sees a
// failure only as a null texture.
RV3TextureResource* RV3EntityMeshType::GetTextureParam(const std::string& name) {
    CacheShaderParams(false);
    RV3ShaderParam* param = FindShaderParam(name, shaderParams);
    if (param == nullptr || param->type != RV3ShaderParam::kTexture) return nullptr;
    return static_cast<RV3ShaderTextureParam*>(param)->texture;
}
