#pragma once
// A ground-cover type: one "gcpatch" entry of "resources\data\groundcover.xnt"
// (grass, crops, undergrowth drawn over the terrain). Its clumps scatter small
// object meshes over circles on a jittered lattice; from them the type
// generates square patch meshes of 8, 4, 2 and 1 cells (0.36 map units a
// cell), several seeded variants of each, which the map file's instances
// (KVGroundCoverPatch) name by their place in the mesh cache. The world
// scene fades each clump's triangles by camera distance.
//
// Keys of a "gcpatch" node (a missing key keeps its default):
//   attributes name, clr (colour text)
//   castshadows, texclr, texbump, numpatches (variants of sizes 1, 2, 4, 8),
//   shaderstyle ("basic", "trees", "crops"), clump (repeated):
//     pos (2 floats), radius, spacing (at least 0.1), jitter, seed,
//     uvoffset (2), uvscale (2), faderange (4: in start, in end, out start,
//     out end), obj (repeated: name, weight, min scale, max scale, random
//     tint, marked)
//
// Generated meshes are written as entity definitions to "groundcover" in the
// user's data folder, one "<name>_<size>_<variant>.xnt" each, and read from
// there by a later run instead of being generated again.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/xml/RV3Color.h"

class RV3App;
class RV3ConfigNode;
class RV3EntityBase;
class RV3EntityManager;
class RV3EntityObjectMeshType;
class RV3Shader;
class RV3TextureResource;
class KVGroundCover;

// One "obj" of a clump: an object mesh and how often and how large it is scattered.
struct KVGroundCoverObject {
    RV3EntityTypeKey         mesh;                // class "objectmesh" and the type name
    RV3EntityObjectMeshType* meshType = nullptr;  // found on first use; not owned
    bool                     lookedUp = false;
    float                    weight = 0.0f;       // after loading: the cumulative threshold
    float                    minScale = 1.0f;
    float                    maxScale = 1.0f;
    bool                     randomTint = true;
    bool                     marked = true;
};

// One "clump": objects scattered over a circle.
struct KVGroundCoverClump {
    std::vector<KVGroundCoverObject> objects;
    std::array<float, 2> position{0.0f, 0.0f};  // centre, the patch's centre being 0, 0
    float                radius = 0.0f;
    float                spacing = 0.0f;
    float                jitter = 0.0f;
    int32_t              seed = 0;
    std::array<float, 2> uvOffset{0.0f, 0.0f};
    std::array<float, 2> uvScale{1.0f, 1.0f};
    std::array<float, 4> fadeRange{0.0f, 0.01f, 8.0f, 10.0f};
};

// One generated patch mesh of the cache.
struct KVGroundCoverMesh {
    KVGroundCover*                 owner = nullptr;  // not owned
    int32_t                        size = 0;         // cells a side: 1, 2, 4 or 8
    RV3EntityTypeKey               mesh;             // class "objectmesh", "<name>_<size>_<variant>"
    std::unique_ptr<RV3EntityBase> entity;
    RV3EntityObjectMeshType* GetMeshType() const;
};

class KVGroundCover {
public:
    // Shader styles ("shaderstyle").
    enum ShaderStyle : int32_t { kBasic = 0, kTrees = 1, kCrops = 2 };
    // The cells of a patch mesh a side, in the order the cache holds them.
    static constexpr std::array<int32_t, 4> kCacheSizes{8, 4, 2, 1};
    // A patch mesh holds at most this many vertices and indices (16-bit indices suffice).
    static constexpr int32_t kMaxPatchVertices = 20000;
    // Map instances name a cached mesh by an 8-bit index.
    static constexpr int32_t kMaxCachedMeshes = 256;
    // A clump's lattice may hold at most this many points.
    static constexpr double kMaxLatticePoints = 16.0 * 1024 * 1024;

    // Reads the type's keys from its "gcpatch" node. The name becomes the name of the type's cached
    // mesh files, so one that is empty or could leave the cache folder ('/', '\\', ':' or "..")
    // raises "Invalid ground cover name: %s".
    KVGroundCover(RV3App* app, RV3ConfigNode& definition);
    // Releases the graphics.
    ~KVGroundCover();
    KVGroundCover(const KVGroundCover&) = delete;
    KVGroundCover& operator=(const KVGroundCover&) = delete;

    // Builds the patch meshes once (empty cache only): the variants of size 8, then 4, 2 and 1.
    void BuildAllMeshes(RV3Shader* shader);
    // Appends the mesh "<name>_<size>_<variant>": the entity manager's type
    // of that name, else the one cached in the user's folder, else one
    // generated (and cached there).
    void BuildPatchMesh(int32_t size, int32_t variant, RV3Shader* shader);
    // Disables a type whose far fade the level-of-detail bias (the setting
    // "GroundCoverLODBias", which the caller reads) puts out of sight;
    // otherwise loads the colour texture and prepares every cached mesh for the shader.
    void PrepareGraphics(RV3Shader* shader, float lodBias);
    // Drops the textures and the cached meshes' device resources.
    void ReleaseGraphics();
    // The clump's fade at that distance: 0 before the fade-in, rising to 1,
    // 1 until the fade-out, falling to 0; 0 for a clump that does not exist.
    float GetFadeFactor(int32_t clump, float distance) const;

    // The folder of the generated mesh files.
    static std::string CacheFolder(RV3App* app);

    const std::string& GetName() const { return m_name; }
    const RV3Color& GetColour() const { return m_colour; }
    const std::vector<std::unique_ptr<KVGroundCoverClump>>& GetClumps() const { return m_clumps; }
    const std::vector<std::unique_ptr<KVGroundCoverMesh>>& GetMeshCache() const { return m_meshCache; }
    float GetFadeNear() const { return m_fadeNear; }
    float GetFadeFar() const { return m_fadeFar; }
    bool CastsShadows() const { return m_castShadows; }
    bool IsEnabled() const { return m_enabled; }
    const std::string& GetColourTextureName() const { return m_colourTextureName; }
    const std::string& GetBumpTextureName() const { return m_bumpTextureName; }
    RV3TextureResource* GetColourTexture() const { return m_colourTexture; }
    const std::array<int32_t, 4>& GetPatchVariants() const { return m_patchVariants; }
    int32_t GetShaderStyle() const { return m_shaderStyle; }

private:
    void ReadClump(RV3ConfigNode& node);
    void ReadObject(RV3ConfigNode& node, KVGroundCoverClump& clump);
    RV3EntityManager* Entities() const;
    // Appends the cache record of an existing mesh type.
    void AppendMesh(int32_t size, const std::string& meshName, RV3EntityObjectMeshType& type);
    // The type defined by the mesh's file in the cache folder, or null.
    RV3EntityObjectMeshType* LoadCachedMesh(const std::string& meshName);
    // Fills a new mesh type from the clumps (steps of the generation).
    RV3EntityObjectMeshType& GenerateMesh(int32_t size, int32_t variant, RV3Shader* shader, const std::string& meshName);
    // Writes the mesh type to the cache folder; a failure only costs the next run the generation.
    void WriteCachedMesh(const RV3EntityObjectMeshType& type, const std::string& meshName);

    RV3App*                                          m_app;  // not owned
    std::string                                      m_name;
    RV3Color                                         m_colour;
    std::vector<std::unique_ptr<KVGroundCoverClump>> m_clumps;
    float                                            m_fadeFar = 0.0f;
    float                                            m_fadeNear = 40.0f;
    bool                                             m_castShadows = false;
    bool                                             m_enabled = true;
    std::string                                      m_colourTextureName;
    RV3TextureResource*                              m_colourTexture = nullptr;  // one reference held, or null
    std::string                                      m_bumpTextureName;
    RV3TextureResource*                              m_bumpTexture = nullptr;    // one reference held, or null
    std::array<int32_t, 4>                           m_patchVariants{1, 1, 1, 1};
    std::vector<std::unique_ptr<KVGroundCoverMesh>>  m_meshCache;
    int32_t                                          m_shaderStyle = kBasic;
};
