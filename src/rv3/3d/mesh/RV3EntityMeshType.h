#pragma once
// The base of the types of every drawable 3D entity. A mesh type holds what
// its entities share: geometry (kept by the kinds as vertex maps and
// indices), a primitive format and the definition's shader parameters. For
// each vertex stream layout a shader declares, the type keeps a stream cache:
// a chunk of the shared vertex buffer holding the stream's vertices
// interleaved from the type's vertex maps. Shaders declaring the same layout
// share one cache. It answers 'MESH' and 'UNKN'.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"

class RV3EntityHost;
class RV3RenderHost;
class RV3ConfigNode;
class RV3SharedIBChunk;
class RV3TextureResource;

// A stream cache: the key of the layout it was made for and its chunk (one
// reference held, or null).
using RV3VertexStreamCache = RV3ShaderMeshStream;
using RV3VertexStreamCacheList = std::vector<RV3VertexStreamCache>;

class RV3EntityMeshType : public RV3EntityBaseType {
public:
    // Primitive formats ("primitiveformat").
    static constexpr int32_t kIndexedTriList = 0;
    static constexpr int32_t kTriList = 1;
    static constexpr int32_t kStrip = 2;
    static constexpr int32_t kFan = 3;
    static constexpr int32_t kIndexedLineList = 4;
    static constexpr int32_t kLineList = 5;

    // Reads "primitiveformat" and the shader parameter list when a definition is given.
    RV3EntityMeshType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~RV3EntityMeshType() override;

    // A plain mesh entity of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // Meshes cache per shader: raises.
    int CacheResources(bool force) override;
    // FlushGeometry, ReleaseShaderParams, clears the cached flag; 1.
    int FlushResources() override;
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassMESH || RV3EntityBaseType::IsA(classId);
    }

    // Marks the shader prepared; kinds build their caches first, then call this.
    virtual int CacheGeometry(bool rebuild, RV3Shader* shader);
    // Empties the prepared shaders; 1.
    virtual int FlushGeometry();
    // Loads the parameters' textures (force: release first); 1 when loaded.
    virtual int CacheShaderParams(bool force);
    // Drops the parameters' textures.
    virtual void ReleaseShaderParams();
    // Parameters, then geometry for the shader; sets the cached flag; 1 or 0.
    virtual int CacheResources(bool force, RV3Shader* shader);

    // Interleaves the maps into one cache per stream of that morph flag; 1 when all are cached.
    static int CacheVertexStreams(RV3RenderHost* app, const std::vector<std::unique_ptr<RV3ShaderVertexStream>>& streams,
                                  RV3VertexStreamCacheList& caches, const RV3VertexMapList& maps, bool morph,
                                  const std::string& resourceName);
    // Whether every stream of that morph flag has a cached chunk.
    static bool AreStreamsCached(const std::vector<std::unique_ptr<RV3ShaderVertexStream>>& streams,
                                 const RV3VertexStreamCacheList& caches, bool morph);
    // The first cache whose key equals the stream's, or null.
    static RV3VertexStreamCache* FindStreamCache(RV3VertexStreamCacheList& caches, const RV3ShaderVertexStream& stream);
    // Releases and drops every cache's chunk and empties the list.
    static void ReleaseStreamCaches(RV3VertexStreamCacheList& caches);
    // Copies count indices into the chunk, first making it (one reference held) from the application's shared
    // index buffer when null; false when it cannot be made or locked.
    static bool FillIndexChunk(RV3RenderHost* app, RV3SharedIBChunk*& chunk, const uint16_t* indices, uint32_t count,
                               const std::string& resourceName);
    // Releases the chunk's space, drops its reference and forgets it; nothing for null.
    static void DropIndexChunk(RV3SharedIBChunk*& chunk);
    // Resource id of the loaded texture of that texture parameter, or 0.
    static int32_t GetTextureParamId(RV3EntityMeshType* type, const std::string& name);
    // CacheShaderParams(false), then the texture of that texture parameter, or null.
    RV3TextureResource* GetTextureParam(const std::string& name);
    // Class name, "|" and type name.
    std::string GetResourceName() const;
    // "indexedtrilist" ... "linelist" (any case); 0 for anything else.
    static int32_t ParsePrimitiveFormat(const std::string& text);

    bool IsShaderPrepared(int32_t shaderId) const;
    // The owner's rendering services; null when it only reads definitions.
    RV3RenderHost* GetRenderHost() const { return m_render; }

    std::unordered_map<int32_t, bool> preparedShaders;
    bool                              shaderParamsCached = false;
    RV3ShaderParamList                shaderParams;
    int32_t                           primitiveFormat = kIndexedTriList;

private:
    RV3RenderHost* m_render;  // not owned
};
