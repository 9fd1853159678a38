#pragma once
// The geometry of a loft mesh: a profile swept along a chain of straight 3D
// segments. Every profile vertex is written twice per ring so each face keeps
// its own normal, and the index list carries, behind the visible triangles,
// the zero-area quads a shadow-volume shader stretches.
//
// Rings are placed along the covered stretch [start, end] of the path: two per
// segment for the whole path (its start and its end, mitred against the
// neighbouring segment, the path wrapping round at both ends); a partial
// stretch adds a cap ring before its first and after its last ring. The mesh
// axes are the path's (y, z, x): x across the path and y up in the profile.

#include <cstdint>
#include <vector>

#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"

class RV3LoftProfile;
class RV3PathSegment3D;

class RV3EntityLoftMeshGeometry {
public:
    // What shapes the sweep besides the path.
    struct Settings {
        const RV3LoftProfile* profile       = nullptr;
        int32_t               numVertices   = 0;      // vertices of the profile used
        bool                  open          = false;  // open line: no closing quads
        float                 textureLength = 500.0f; // path distance of one texture repetition
    };

    // Most vertices 16-bit indices can address.
    static constexpr int64_t kMaxVertices = 65536;

    // Replaces the geometry by the sweep of the stretch [start, end] of path.
    // No rings (nothing to cover) leaves it empty. Raises RV3Exception when the
    // rings would need more vertices than 16-bit indices address.
    void Build(const Settings& settings, const RV3PathSegment3D* path, float start, float end);
    // Drops every vertex and index.
    void Clear();

    // Entries of every vertex array: 4n(S+1), room for every ring of the path.
    int32_t Capacity() const { return static_cast<int32_t>(positions.size()); }

    int32_t                  vertexCount         = 0;
    int32_t                  ringCount           = 0;
    int32_t                  triangleCount       = 0;
    int32_t                  shadowTriangleCount = 0;  // the last triangles of indices
    std::vector<RV3Vector3D> positions;
    std::vector<RV3Vector3D> normals;
    std::vector<RV3Vector3D> binormals;
    std::vector<RV3Vector3D> tangents;
    std::vector<RV3Vector>   texCoords;
    std::vector<uint16_t>    indices;  // three per triangle
};
