/*
 * Generates a swept mesh on demand and keeps device copies of it. Changes to the path or range
 * only set a dirty flag; CacheGeometry later regenerates the data through LoftMesh and fills
 * vertex and index chunks from it. BindStreams and DrawGeometry then use those chunks and the
 * stored counts, so caching has to succeed before drawing. The generated data outlives a flush,
 * which lets chunks be refilled without a new sweep.
 */
#include "rv3/3d/mesh/RV3EntityLoftMesh.h"

#include <cstring>

#include "rv3/3d/mesh/RV3EntityLoftMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBChunk.h"

namespace {

// Describes one vertex map to build. The rows are matched by position with the sources array in
// BuildVertexMaps, so both must be reordered or extended together.
struct MapRow {
    const char* name;
    int32_t     id;
    int32_t     usage;
    int32_t     dimensions;
};

// The generated maps in the order the mesh lists them; shadow normals copy the normals.
const MapRow kMapRows[] = {
    {"position", 1, 3, 3},
    {"normal", 4, 3, 3},
    {"binormal", 8, 3, 3},
    {"tangent", 7, 3, 3},
    {"texcoord", 6, 3, 2},
    {"shadownormal", 15, 5, 3},
};

}  // namespace

RV3EntityLoftMesh::RV3EntityLoftMesh(RV3EntityBaseType* type) : RV3EntityMesh(type) {}

// The chunks are given back here while the members that refer to them still exist. In a destructor
// the virtual call runs this class's version, not an override.
RV3EntityLoftMesh::~RV3EntityLoftMesh() { FlushGeometry(); }

// Null when the type is of another class; LoftMesh and CacheGeometry both test for that.
RV3EntityLoftMeshType* RV3EntityLoftMesh::LoftType() const {
    return dynamic_cast<RV3EntityLoftMeshType*>(GetType());
}

// The covered stretch is not extended: after appending, SetFullRange or SetRange has to be called
// unless the end already reaches far enough.
void RV3EntityLoftMesh::AppendPathSegment(std::unique_ptr<RV3PathSegment3D> segment) {
    if (!segment) return;
    if (m_path)
        m_path->AppendAtEnd(std::move(segment));
    else
        m_path = std::move(segment);
    m_dirty = true;
}

float RV3EntityLoftMesh::GetPathLength() const { return m_path ? m_path->LengthToEnd() : 0.0f; }

// Compares exactly, so setting the same range again keeps the geometry and its chunks.
void RV3EntityLoftMesh::SetRange(float start, float end) {
    if (start != m_start || end != m_end) m_dirty = true;
    m_start = start;
    m_end   = end;
}

void RV3EntityLoftMesh::SetFullRange() { SetRange(0.0f, GetPathLength()); }

// Flushes first because the chunks hold copies of the data about to be replaced. Without a profile
// the result is empty geometry that still counts as up to date. If Build raises, the dirty flag is
// not cleared, so a mesh that was dirty is generated again at the next attempt.
void RV3EntityLoftMesh::LoftMesh() {
    FlushGeometry();
    m_geometry.Clear();
    m_vertexMaps.clear();
    RV3ProfileScope profile("RV3EntityLoftMesh::LoftMesh", __LINE__);
    const RV3EntityLoftMeshType* type = LoftType();
    if (type && !type->GetProfiles().empty()) {
        RV3EntityLoftMeshGeometry::Settings settings;
        settings.profile       = type->GetProfiles().front().get();
        settings.numVertices   = type->GetNumVertices();
        settings.open          = type->IsOpen();
        settings.textureLength = type->GetTextureLength();
        m_geometry.Build(settings, m_path.get(), m_start, m_end);
        BuildVertexMaps();
    }
    m_dirty = false;
}

void RV3EntityLoftMesh::BuildVertexMaps() {
    // Each row's source; texture coordinates (null) have two values a vertex.
    const std::vector<RV3Vector3D>* sources[] = {&m_geometry.positions, &m_geometry.normals, &m_geometry.binormals,
                                                 &m_geometry.tangents, nullptr, &m_geometry.normals};
    // Maps are sized by capacity, not by the current vertex count, so each generated array must
    // hold at least this many elements for the loop below.
    const int32_t entries = m_geometry.Capacity();
    size_t        row     = 0;
    for (const MapRow& map : kMapRows) {
        const std::vector<RV3Vector3D>* source = sources[row++];
        // Leaving the loop drops just the shadow normals because they are the last row; a row
        // placed after them would be lost too.
        if (map.id == 15 && m_geometry.ringCount == 0) break;
        auto out = std::make_unique<RV3VertexMap>(map.name, map.id, map.usage, map.dimensions, entries);
        for (int32_t v = 0; v < entries; ++v) {
            const size_t at = static_cast<size_t>(v);
            if (source) {
                const float values[3] = {(*source)[at].x, (*source)[at].y, (*source)[at].z};
                out->SetValues(v, 0, values, 3);
            } else {
                const float values[2] = {m_geometry.texCoords[at].x, m_geometry.texCoords[at].y};
                out->SetValues(v, 0, values, 2);
            }
        }
        m_vertexMaps.push_back(std::move(out));
    }
}

void RV3EntityLoftMesh::FlushGeometry() {
    RV3EntityMeshType::DropIndexChunk(m_indexBuffer);
    RV3EntityMeshType::ReleaseStreamCaches(m_streamChunks);
}

// Flushing comes before the shader test, so outdated chunks go even when nothing can be cached
// yet. Generating comes after it, so the mesh stays dirty until a loaded shader arrives. With
// rebuild set on a mesh that is not dirty, the chunks are refilled from the existing data.
bool RV3EntityLoftMesh::CacheGeometry(bool rebuild, RV3Shader* shader) {
    RV3EntityLoftMeshType* type = LoftType();
    if (!GetDevice() || !type || type->GetProfiles().empty() || type->GetNumVertices() == 0 || !m_path) return false;
    if (rebuild || m_dirty) FlushGeometry();
    if (!shader || !shader->IsLoaded()) return false;
    if (m_dirty) LoftMesh();

    RV3RenderHost* app = type->GetRenderHost();
    if (RV3EntityMeshType::CacheVertexStreams(app, shader->Streams(), m_streamChunks, m_vertexMaps, false,
                                              type->GetResourceName()) != 1)
        return false;

    // Three indices a triangle: 12 triangles need 36, so a chunk of 30 is dropped while one of 48
    // is kept.
    const uint32_t indexCount = 3 * static_cast<uint32_t>(m_geometry.triangleCount);
    if (m_indexBuffer && m_indexBuffer->GetCount() < indexCount) RV3EntityMeshType::DropIndexChunk(m_indexBuffer);
    // Reusing a filled chunk relies on the flush above having removed it whenever the geometry
    // changed.
    if (m_indexBuffer && m_indexBuffer->IsCached()) return true;
    if (m_geometry.indices.empty() || m_geometry.triangleCount == 0) return false;

    // A chunk that cannot be filled is given back, so that it is filled next time
    // instead of being drawn with what it held before.
    return RV3EntityMeshType::FillIndexChunk(app, m_indexBuffer, m_geometry.indices.data(), indexCount,
                                             type->GetResourceName());
}

// Formats without indices skip the index chunk and need only the vertex streams.
int RV3EntityLoftMesh::BindStreams(RV3Shader* shader) {
    const int32_t format = GetMeshType()->primitiveFormat;
    if (format == RV3EntityMeshType::kIndexedTriList || format == RV3EntityMeshType::kIndexedLineList) {
        if (!m_indexBuffer || !m_indexBuffer->SetIndices()) return 0;
    }
    return shader->SetStreamSources(m_streamChunks, RV3Shader::kPlainStreams) == 1 ? 1 : 0;
}

// Leaving out the shadow quads only lowers the count, so their triangles must come last in the
// index list. With 100 triangles of which 20 are shadow, an ordinary pass draws 80 and a shadow
// pass 100. A pass number outside the shader's list draws nothing and answers 0.
int RV3EntityLoftMesh::DrawGeometry(RV3Shader* shader, int32_t pass) {
    const auto& passes = shader->Passes();
    if (pass < 0 || static_cast<size_t>(pass) >= passes.size()) return 0;
    const bool     shadows   = (passes[static_cast<size_t>(pass)]->GetFlags() & RV3ShaderPass::kShadowPolys) != 0;
    const uint32_t triangles = static_cast<uint32_t>(
        shadows ? m_geometry.triangleCount : m_geometry.triangleCount - m_geometry.shadowTriangleCount);
    return DrawPrimitives(triangles, static_cast<uint32_t>(m_geometry.vertexCount), m_indexBuffer, 0);
}
