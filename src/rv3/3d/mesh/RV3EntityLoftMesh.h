#pragma once
// A loft mesh: its type's first profile swept along a chain of straight 3D
// segments (city walls). The entity owns the path, the stretch of it to cover
// and the geometry generated from both; the geometry is generated again after
// the path or the stretch changed.

#include <cstdint>
#include <memory>

#include "rv3/3d/mesh/RV3EntityLoftMeshGeometry.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/RV3PathSegment3D.h"
#include "rv3/3d/mesh/RV3VertexMap.h"

class RV3EntityLoftMeshType;
class RV3SharedIBChunk;

class RV3EntityLoftMesh : public RV3EntityMesh {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityLoftMesh(RV3EntityBaseType* type);
    ~RV3EntityLoftMesh() override;

    // Takes the segment; it becomes the path or is linked behind its last
    // segment, its start distance following on. Marks the geometry dirty.
    void AppendPathSegment(std::unique_ptr<RV3PathSegment3D> segment);
    // The sum of the segments' lengths; 0 without a path.
    float GetPathLength() const;
    // The stretch to cover; dirty when either end changes.
    void SetRange(float start, float end);
    // The whole path; dirty when that changes either end.
    void SetFullRange();
    // Generates the vertices and indices of the covered stretch from the
    // type's first profile, and the vertex maps "position", "normal",
    // "binormal", "tangent", "texcoord" and, with any ring, "shadownormal";
    // clears dirty. Raises RV3Exception when the
    // rings would need more vertices than 16-bit indices address.
    void LoftMesh();

    // Fills the device chunks the shader's streams need and the index chunk,
    // generating the geometry first when dirty; false when the display has
    // no device, the type no profile, there is no path or no loaded shader,
    // or a chunk cannot be made.
    virtual bool CacheGeometry(bool rebuild, RV3Shader* shader);
    // Releases the index and vertex chunks; the generated data stays.
    virtual void FlushGeometry();
    // Sets the index chunk (indexed formats) and binds the vertex chunks to the shader's streams.
    int BindStreams(RV3Shader* shader) override;
    // Every triangle in shadow passes; the others leave the shadow quads out.
    int DrawGeometry(RV3Shader* shader, int32_t pass) override;

    const RV3PathSegment3D* GetPath() const { return m_path.get(); }
    float GetStart() const { return m_start; }
    float GetEnd() const { return m_end; }
    bool IsDirty() const { return m_dirty; }
    const RV3EntityLoftMeshGeometry& GetGeometry() const { return m_geometry; }
    const RV3VertexMapList& GetVertexMaps() const { return m_vertexMaps; }
    int32_t GetVertexCount() const { return m_geometry.vertexCount; }
    int32_t GetTriangleCount() const { return m_geometry.triangleCount; }
    int32_t GetShadowTriangleCount() const { return m_geometry.shadowTriangleCount; }

private:
    RV3EntityLoftMeshType* LoftType() const;

    // The maps of the generated vertices, each with room for every ring of the path.
    void BuildVertexMaps();

    RV3EntityLoftMeshGeometry         m_geometry;  // vertices, indices and counts
    RV3VertexMapList                  m_vertexMaps;
    RV3VertexStreamCacheList          m_streamChunks;         // device copies of the maps, per stream layout
    RV3SharedIBChunk*                 m_indexBuffer = nullptr;  // one reference held, or null
    std::unique_ptr<RV3PathSegment3D> m_path;      // first segment; owns the rest
    float                             m_start = 0.0f;
    float                             m_end   = 0.0f;
    bool                              m_dirty = false;
};
