/*
 * Makes the patch meshes of a ground cover type, each a square of cells strewn with many small
 * objects by seeded random draws. BuildAllMeshes runs through sizes and variants, and
 * BuildPatchMesh takes each mesh from the first source that has it: the entity manager, the cache
 * folder, or GenerateMesh, whose result is then written to the cache. Each route ends in
 * AppendMesh, which puts the mesh into m_meshCache. Placed instances name a mesh by its position
 * there, so the order of building matters, as does the order of the random draws.
 */
#include "game/map/KVGroundCover.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <streambuf>

#include "platform/CrtRand.h"
#include "platform/DebugOutput.h"
#include "platform/fs/FileSystem.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileManager.h"

namespace {

constexpr const char* kCoverMeshClass = "objectmesh";
constexpr float kCoverCell = 0.36f;
constexpr float kCoverPi = 3.14159265358979f;

// The streams of a generated mesh: name, vertex-map id, usage, components.
struct CoverStreamRow {
    const char* name;
    int32_t     id;
    int32_t     usage;
    int32_t     dimensions;
};
enum CoverStream { kCoverPosition, kCoverTexcoord, kCoverBlendWeight, kCoverBlendIndices, kCoverColor, kCoverStreamCount };
constexpr CoverStreamRow kCoverStreams[kCoverStreamCount] = {
    {"position", 1, 3, 3}, {"texcoord", 6, 5, 2}, {"blendweight", 2, 1, 4}, {"blendindices", 3, 2, 1},
    {"color", 11, 10, 1},
};
constexpr int32_t kCoverSourcePositions = 1;
constexpr int32_t kCoverSourceTexcoords = 6;

// Gives 0 to 0.999 in steps of a thousandth, so 1 itself is not reached.
float CoverFraction() { return static_cast<float>(plat::crt::rand() % 1000) / 1000.0f; }
// Gives -1 to 0.999 in steps of a thousandth.
float CoverSigned() { return static_cast<float>(plat::crt::rand() % 2000 - 1000) / 1000.0f; }

// The mesh being generated: the five streams' values, interleaved per stream, and the indices.
struct CoverMeshBuilder {
    // Each stream must hold exactly vertices times its component count, such as 3 floats a vertex
    // for positions, because GenerateMesh copies it whole into a vertex map of that size.
    std::vector<float>    values[kCoverStreamCount];  // colours stored as their bits
    std::vector<uint16_t> indices;
    int32_t               vertices = 0;
    int32_t Polygons() const { return static_cast<int32_t>(indices.size() / 3); }
};

// Component c of vertex v of a source map, 0 where the map has none.
float CoverSourceValue(const RV3VertexMap* map, int32_t v, int32_t c) {
    if (!map || !map->HasData() || v >= map->count || c >= map->dimensions) return 0.0f;
    return map->data ? reinterpret_cast<const float*>(map->data.get())[map->dimensions * v + c] : 0.0f;
}

// The four corner weights of a point at (fx, fy) inside its cell, summing to 1. A point on a
// corner belongs to that corner alone (its inverse distance has no value there).
std::array<float, 4> CoverCornerWeights(float fx, float fy) {
    // The corners run (0,0), (1,0), (0,1), (1,1), the same order in which
    // KVGroundCoverPatch::UpdateBones stores a cell's four heights. Changing one order without the
    // other would pair weights with the wrong corners.
    const float distances[4] = {std::sqrt(fx * fx + fy * fy), std::sqrt((1 - fx) * (1 - fx) + fy * fy),
                                std::sqrt(fx * fx + (1 - fy) * (1 - fy)),
                                std::sqrt((1 - fx) * (1 - fx) + (1 - fy) * (1 - fy))};
    std::array<float, 4> weights{};
    for (int i = 0; i < 4; ++i)
        if (distances[i] < 1e-6f) {
            weights[i] = 1.0f;
            return weights;
        }
    float sum = 0.0f;
    // Nearer corners weigh more. At the middle of a cell all four distances are about 0.707, so
    // each weight ends as 0.25.
    for (int i = 0; i < 4; ++i) sum += weights[i] = 1.0f / distances[i];
    for (float& weight : weights) weight /= sum;
    return weights;
}

// The object's placement on the patch.
struct CoverPlacement {
    float px, py, scale, angle;
};

// Copies one source object into the patch mesh at its placement. Weights and cell come from the
// object's origin and are shared by all its vertices, so an object that leans over a cell border
// still follows a single cell.
void AppendCoverObject(CoverMeshBuilder& mesh, const RV3EntityObjectMeshType& source, const KVGroundCoverObject& object,
                  const KVGroundCoverClump& clump, const CoverPlacement& at, int32_t size) {
    const RV3VertexMap* positions = FindVertexMap(source.vertexMaps, kCoverSourcePositions);
    const RV3VertexMap* texcoords = FindVertexMap(source.vertexMaps, kCoverSourceTexcoords);
    const float c = std::cos(at.angle), s = std::sin(at.angle);
    const float half = 0.18f * static_cast<float>(size);
    // Placements are measured from the patch's middle, cells from its minimum corner, hence the
    // shift by half. With size 4, half is 0.72, and px 0.5 becomes 1.22 / 0.36 = 3.39: column 3,
    // with fx 0.39. The caller keeps px and py inside the patch, so the shifted values are not
    // negative.
    const float fx = std::fmod(at.px + half, kCoverCell) / kCoverCell, fy = std::fmod(at.py + half, kCoverCell) / kCoverCell;
    const std::array<float, 4> weights = CoverCornerWeights(fx, fy);
    // A point a rounding step short of the far edge still belongs to the last cell.
    const int32_t column = std::clamp(static_cast<int32_t>(std::floor((at.px + half) / kCoverCell)), 0, size - 1);
    const int32_t row = std::clamp(static_cast<int32_t>(std::floor((at.py + half) / kCoverCell)), 0, size - 1);
    uint32_t colour = 0;
    // Puts a random byte in bits 8 to 15 and 255 in the lowest byte; a draw of 16 gives 0x10FF.
    // The extra draw happens only for tinted objects, so switching the tint on or off shifts the
    // draws for every later object of the clump.
    if (object.randomTint) colour = static_cast<uint32_t>((plat::crt::rand() & 255) * 256 + 255);
    // At most 0xFFFF is set so far, so the sum cannot carry past 0xFFFFFF.
    if (object.marked) colour += 0xFF0000u;
    float colourBits = 0.0f;
    // The streams are float vectors, so the colour travels as raw bits. Converting the number to a
    // float would change those bits.
    std::memcpy(&colourBits, &colour, sizeof colour);

    // Source indices count from the object's own first vertex. After an object of 4 vertices,
    // index 2 of the next one becomes 6.
    const int32_t first = mesh.vertices;
    for (int32_t v = 0; v < source.vertexCount; ++v) {
        // Rotation about the vertical axis (row-vector convention), then the scale, then the move.
        const float x = CoverSourceValue(positions, v, 0), y = CoverSourceValue(positions, v, 1), z = CoverSourceValue(positions, v, 2);
        mesh.values[kCoverPosition].insert(mesh.values[kCoverPosition].end(),
                                      {(x * c - z * s) * at.scale + at.px, y * at.scale, (x * s + z * c) * at.scale + at.py});
        mesh.values[kCoverTexcoord].insert(mesh.values[kCoverTexcoord].end(),
                                      {CoverSourceValue(texcoords, v, 0) * clump.uvScale[0] + clump.uvOffset[0],
                                       CoverSourceValue(texcoords, v, 1) * clump.uvScale[1] + clump.uvOffset[1]});
        mesh.values[kCoverBlendWeight].insert(mesh.values[kCoverBlendWeight].end(), weights.begin(), weights.end());
        // Cells are numbered row by row, as UpdateBones lays out its bones: column 3 of row 2 in a
        // size 4 patch is cell 11.
        mesh.values[kCoverBlendIndices].push_back(static_cast<float>(column + size * row));
        mesh.values[kCoverColor].push_back(colourBits);
    }
    mesh.vertices += source.vertexCount;
    const uint32_t indexCount = source.indices ? source.IndexCount() : 0;
    for (uint32_t i = 0; i < indexCount; ++i)
        mesh.indices.push_back(static_cast<uint16_t>(source.indices[i] + first));
}

// The object of the clump that a draw picks: the first whose threshold reaches it, else the last.
const KVGroundCoverObject* PickCoverObject(const KVGroundCoverClump& clump, float q) {
    // Weights act as rising thresholds, not as shares. With 0.3, 0.7 and 0.9, a draw of 0.25 takes
    // the first object, 0.5 the second, and 0.95 falls through to the last. A middle object whose
    // weight is not above those before it is never picked.
    if (clump.objects.empty()) return nullptr;
    for (const KVGroundCoverObject& object : clump.objects)
        if (object.weight >= q) return &object;
    return &clump.objects.back();
}

// Counts no polygons without an index list, as AppendCoverObject then adds none either.
int32_t CoverPolygonsOf(const RV3EntityObjectMeshType& type) { return type.indices ? type.faceCount : 0; }

// The text of the element's first child of that name, or "".
std::string CoverFileKey(RV3ConfigNode& element, const char* key) {
    std::string text;
    // The same element is asked for several keys in turn, so each search starts over and does not
    // depend on the order of the children.
    element.Rewind();
    if (element.FindChild(key)) element.Scan("%s", &text);
    return text;
}

}  // namespace

void KVGroundCover::BuildAllMeshes(RV3Shader* shader) {
    // The cache is filled once; later calls change nothing.
    if (!m_meshCache.empty()) return;
    for (std::size_t k = 0; k < kCacheSizes.size(); ++k) {
        const int32_t size = kCacheSizes[k];
        // The variants' counts are listed from size 1 up.
        const int32_t variants = m_patchVariants[kCacheSizes.size() - 1 - k];
        // Position in the cache is what KVGroundCoverPatch::meshIndex refers to, and the map file
        // stores that number. Building in another order would make existing maps show other
        // meshes.
        for (int32_t variant = 0; variant < variants; ++variant) BuildPatchMesh(size, variant, shader);
    }
}

void KVGroundCover::BuildPatchMesh(int32_t size, int32_t variant, RV3Shader* shader) {
    RV3EntityManager* entities = Entities();
    if (!entities)
        RV3_THROW(RV3Exception, std::string("Ground cover meshes need the entity manager."), "KVGroundCover");
    // Serves both as the entity type's name and as the cache file's name. A type named grass gives
    // grass_4_0 for size 4, variant 0.
    const std::string meshName = FormatString("%s_%d_%d", m_name.c_str(), size, variant);
    if (auto* known = dynamic_cast<RV3EntityObjectMeshType*>(entities->FindEntityType(kCoverMeshClass, meshName, kRV3ClassOBJM))) {
        AppendMesh(size, meshName, *known);
        return;
    }
    // A null result covers every ordinary failure, from a missing file to unreadable text, and
    // simply leads on to generation.
    if (RV3EntityObjectMeshType* cached = LoadCachedMesh(meshName)) {
        AppendMesh(size, meshName, *cached);
        return;
    }
    RV3EntityObjectMeshType& made = GenerateMesh(size, variant, shader, meshName);
    AppendMesh(size, meshName, made);
    // Written last, when the mesh is already in use, so a failed write costs only the work of
    // making it again another time.
    WriteCachedMesh(made, meshName);
}

void KVGroundCover::AppendMesh(int32_t size, const std::string& meshName, RV3EntityObjectMeshType& type) {
    auto record = std::make_unique<KVGroundCoverMesh>();
    // The record keeps the address of this cover, so the cover must not move while its records are
    // in use.
    record->owner = this;
    record->size = size;
    record->mesh = {kCoverMeshClass, meshName};
    record->entity = RV3EntityManager::CreateEntityFromType(&type);
    m_meshCache.push_back(std::move(record));
}

RV3EntityObjectMeshType& KVGroundCover::GenerateMesh(int32_t size, int32_t variant, RV3Shader* shader,
                                                     const std::string& meshName) {
    RV3EntityManager& entities = *Entities();
    const float half = 0.18f * static_cast<float>(size);
    CoverMeshBuilder mesh;
    std::vector<RV3MeshLayer> ranges;
    // Each clump scatters by a sequence of its own; a mesh made now, or read from the cache
    // instead, leaves the game's sequence as it was.
    const plat::crt::KeptSequence kept;
    for (std::size_t index = 0; index < m_clumps.size(); ++index) {
        KVGroundCoverClump& clump = *m_clumps[index];
        for (KVGroundCoverObject& object : clump.objects) {
            // Failed lookups are remembered too, so a missing mesh is not searched for again with
            // each size and variant.
            if (!object.lookedUp) {
                auto* found = dynamic_cast<RV3EntityObjectMeshType*>(
                    entities.FindEntityType(object.mesh.className, object.mesh.typeName, kRV3ClassOBJM));
                // Indices naming vertices the mesh lacks would name another object's vertices here.
                object.meshType = found && found->IndicesInRange() ? found : nullptr;
                object.lookedUp = true;
            }
            if (object.meshType && shader) object.meshType->CacheResources(false, shader);
        }
        // Seeding anew for each clump makes its scatter independent of the draws made by the
        // clumps before it.
        plat::crt::srand(static_cast<unsigned int>(variant + clump.seed));
        // Radius 1 and spacing 0.5 give steps 3 and reach 1.5, so 7 points on each axis, from -1.5
        // to 1.5 around the centre. A radius under half the spacing leaves the centre point alone.
        const float steps = std::max(2.0f * clump.radius / clump.spacing - 1.0f, 0.0f);
        const float reach = std::floor(steps) * 0.5f;
        // Hostile data must not hold the loading screen for hours, or forever on an infinite radius.
        const double perAxis = 2.0 * static_cast<double>(reach) / clump.spacing + 1.0;
        // A spacing of zero makes the count infinite or NaN, so it is turned away here as well.
        if (!std::isfinite(perAxis) || perAxis * perAxis > kMaxLatticePoints)
            RV3_THROW(RV3Exception,
                      FormatString("Ground cover clump %d of %s scatters too many points (radius %g, spacing %g).",
                                   static_cast<int>(index), m_name.c_str(), clump.radius, clump.spacing),
                      "KVGroundCover");

        const int32_t polygonsBefore = mesh.Polygons();
        const float cx = clump.position[0], cy = clump.position[1];
        for (float x = cx - reach; x <= cx + reach; x += clump.spacing) {
            for (float y = cy - reach; y <= cy + reach; y += clump.spacing) {
                // Drawn before the circle test, so a point outside the circle still uses up one
                // number. The order of draws is threshold, x jitter, y jitter, scale, angle, then
                // tint; moving any of them gives a different scatter for the same seed.
                const float q = CoverFraction();
                // Tests the lattice point before jitter, so a jittered object may stand a little
                // outside the radius.
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > clump.radius * clump.radius) continue;
                const KVGroundCoverObject* object = PickCoverObject(clump, q);
                if (!object || !object->meshType) continue;
                CoverPlacement at{};
                at.px = x + CoverSigned() * clump.jitter;
                at.py = y + CoverSigned() * clump.jitter;
                at.scale = object->minScale + CoverFraction() * (object->maxScale - object->minScale);
                // Only the origin has to lie inside the patch; vertices may hang over the edge.
                // Written as a negated test, it also drops NaN positions, for which each
                // comparison is false.
                if (!(at.px > -half && at.px < half && at.py > -half && at.py < half)) continue;
                at.angle = CoverFraction() * kCoverPi * 2.0f;
                const RV3EntityObjectMeshType& source = *object->meshType;
                // Tested before the object is added, and for vertices and indices alike, so the
                // mesh never grows past the limit. Going over it raises instead of leaving objects
                // out.
                if (mesh.vertices + source.vertexCount > kMaxPatchVertices ||
                    (mesh.Polygons() + CoverPolygonsOf(source)) * 3 > kMaxPatchVertices)
                    RV3_THROW(RV3Exception,
                              FormatString("Exceeded maximum vertex/index count when building groundcover patch (%s, size: %d).",
                                           m_name.c_str(), size),
                              "KVGroundCover");
                AppendCoverObject(mesh, source, *object, clump, at, size);
            }
        }
        // Each clump gets a range, even one without triangles, so the layer number equals the
        // clump's index. If clump 0 adds 10 triangles, clump 1 starts at index 30.
        RV3MeshLayer range;
        range.firstIndex = 3 * polygonsBefore;
        range.triangleCount = mesh.Polygons() - polygonsBefore;
        ranges.push_back(std::move(range));
    }
    // Also reached when none of the clumps' object meshes could be found.
    if (mesh.Polygons() == 0 || mesh.vertices == 0)
        RV3_THROW(RV3Exception,
                  FormatString("Error generating ground cover mesh.\nMesh has no vertices or faces.\nPatch: %s, Size: %d",
                               m_name.c_str(), size),
                  "KVGroundCover");
    plat::DebugOutput(FormatString("Groundcover %s cached. Num Polys: %d, Num Vertices: %d\n", meshName.c_str(),
                                   mesh.Polygons(), mesh.vertices));

    // The type is defined only once the mesh has passed its checks. Defined earlier, a failed
    // build would leave an empty type under this name, and BuildPatchMesh would take it as
    // finished next time.
    if (!entities.DefineEntityType(kCoverMeshClass, meshName))
        RV3_THROW(RV3Exception, "Could not define the ground cover mesh " + meshName + ".", "KVGroundCover");
    auto& type = *dynamic_cast<RV3EntityObjectMeshType*>(entities.FindEntityType(kCoverMeshClass, meshName, kRV3ClassOBJM));
    for (int32_t s = 0; s < kCoverStreamCount; ++s) {
        const CoverStreamRow& row = kCoverStreams[s];
        auto map = std::make_unique<RV3VertexMap>(row.name, row.id, row.usage, row.dimensions, mesh.vertices);
        // Copies colours and cell numbers in the same way as the rest, since each stream is held
        // as floats.
        std::memcpy(map->data.get(), mesh.values[s].data(), mesh.values[s].size() * sizeof(float));
        type.vertexMaps.push_back(std::move(map));
    }
    type.vertexCount = mesh.vertices;
    type.faceCount = mesh.Polygons();
    type.indices = std::make_unique<uint16_t[]>(mesh.indices.size());
    std::copy(mesh.indices.begin(), mesh.indices.end(), type.indices.get());
    for (RV3MeshLayer& range : ranges) type.layers.push_back(std::make_unique<RV3MeshLayer>(std::move(range)));
    return type;
}

// An empty result means there is no file manager; both callers then work without a cache.
std::string KVGroundCover::CacheFolder(RV3App* app) {
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files) return {};
    return ToUTF8(files->GetUserDataFolder()) + "/groundcover";
}

RV3EntityObjectMeshType* KVGroundCover::LoadCachedMesh(const std::string& meshName) {
    std::string folder;
    try {
        folder = CacheFolder(m_app);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (folder.empty()) return nullptr;
    const std::string path = folder + "/" + meshName + ".xnt";
    plat::fs::FileSystem& fs = plat::fs::Current();
    const std::optional<plat::fs::FileInfo> info = fs.Stat(path);
    // The size is checked before reading, because the whole file is taken into memory.
    if (!info || info->isFolder || info->size > RV3FileManager::kMaxNamedFileBytes) return nullptr;
    std::unique_ptr<std::streambuf> in = fs.OpenRead(path);
    if (!in) return nullptr;
    const std::string text{std::istreambuf_iterator<char>(in.get()), std::istreambuf_iterator<char>()};

    RV3EntityManager& entities = *Entities();
    try {
        RV3ConfigNode root(m_app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        // The file may define the one mesh it is named after, nothing else.
        for (const auto& element : root.Children()) {
            if (CoverFileKey(*element, "class") != kCoverMeshClass || CoverFileKey(*element, "type") != meshName)
                continue;
            entities.LoadEntityType(element.get(), false);
            break;
        }
    } catch (const RV3Exception& error) {
        plat::DebugOutput("The cached ground cover mesh " + path + " cannot be read (" + error.what() +
                          "); it is made again.\n");
        return nullptr;
    }
    // BuildPatchMesh looked for this name before and did not find it, so a type found now comes
    // from the file. If no element matched, the caller gets null and generates the mesh.
    return dynamic_cast<RV3EntityObjectMeshType*>(entities.FindEntityType(kCoverMeshClass, meshName, kRV3ClassOBJM));
}

void KVGroundCover::WriteCachedMesh(const RV3EntityObjectMeshType& type, const std::string& meshName) {
    std::string folder;
    try {
        folder = CacheFolder(m_app);
    } catch (const std::exception& error) {
        plat::DebugOutput(std::string("Ground cover meshes are not cached: ") + error.what() + "\n");
        return;
    }
    if (folder.empty()) return;
    plat::fs::FileSystem& fs = plat::fs::Current();
    const std::string path = folder + "/" + meshName + ".xnt";
    RV3Buffer text;
    // The full text is made in memory first, so the file is touched only once its content is
    // complete.
    type.WriteXnt(text, meshName);
    std::string reason;
    // If the folder cannot be made, no write is tried and the reason stays empty in the message.
    if (!fs.MakeFolder(folder) ||
        !plat::fs::WriteFileReplacing(fs, path,
                                      std::string(reinterpret_cast<const char*>(text.GetBuffer()),
                                                  static_cast<std::size_t>(text.GetSize())),
                                      &reason))
        plat::DebugOutput("Could not cache the ground cover mesh " + path + ": " + reason + "\n");
}
