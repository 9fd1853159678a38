/*
 * Turns the definition of a loft mesh type into profiles and the settings that go with them. The
 * constructor runs ReadDefinition, which takes the flags and numbers first, then hands each
 * profile child to ReadProfile and each usable result to AddProfile. The order is binding:
 * ReadProfile sizes its arrays from m_numVertices, and AddProfile computes normals from m_open and
 * m_faceted.
 */
#include "rv3/3d/mesh/RV3EntityLoftMeshType.h"

#include <algorithm>
#include <cstddef>

#include "rv3/3d/mesh/RV3EntityLoftMeshGeometry.h"
#include "rv3/entities/RV3ConfigNode.h"

RV3EntityLoftMeshType::RV3EntityLoftMeshType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityMeshType(app, definition) {
    if (definition) ReadDefinition(*definition);
}

RV3EntityLoftMeshType::~RV3EntityLoftMeshType() = default;

std::unique_ptr<RV3EntityBase> RV3EntityLoftMeshType::CreateInstance() {
    return std::make_unique<RV3EntityLoftMesh>(this);
}

bool RV3EntityLoftMeshType::IsA(uint32_t classId) const {
    return classId == kRV3ClassLFTM || RV3EntityMeshType::IsA(classId);
}

// Needs a non-null profile and takes it over. The normals follow the flags as they stand now; a
// flag set later does not reach a profile already added.
void RV3EntityLoftMeshType::AddProfile(std::unique_ptr<RV3LoftProfile> profile) {
    m_totalLength += profile->length;
    profile->ComputeNormals(m_open, m_faceted);
    m_profiles.push_back(std::move(profile));
}

void RV3EntityLoftMeshType::ReadDefinition(RV3ConfigNode& definition) {
    definition.Rewind();
    if (definition.FindChild("open")) definition.Scan("%b", &m_open);
    definition.Rewind();
    if (definition.FindChild("faceted")) definition.Scan("%b", &m_faceted);
    definition.Rewind();
    if (definition.FindChild("numsubdivisions")) definition.GetChildInts(&m_numSubdivisions, 1);
    definition.Rewind();
    if (definition.FindChild("texturelength")) definition.GetChildFloats(&m_textureLength, 1);

    // Profiles are read with the vertex count known, so only those after "numvertices" count.
    definition.Rewind();
    if (!definition.FindChild("numvertices")) {
        definition.Rewind();
        return;
    }
    definition.GetChildInts(&m_numVertices, 1);
    // Arrays are sized from this count: one from a file that is negative, or
    // too large for any ring to be indexed, must not reach an allocation.
    if (m_numVertices < 0 || m_numVertices > RV3EntityLoftMeshGeometry::kMaxVertices / 2) m_numVertices = 0;
    // There is no rewind inside the loop: each search goes on from the child just read.
    while (definition.FindChild("profile")) {
        std::unique_ptr<RV3LoftProfile> profile = ReadProfile(*definition.CurrentChild());
        if (profile) AddProfile(std::move(profile));
    }
    definition.Rewind();
}

std::unique_ptr<RV3LoftProfile> RV3EntityLoftMeshType::ReadProfile(RV3ConfigNode& node) const {
    const size_t n       = static_cast<size_t>(m_numVertices);
    auto         profile = std::make_unique<RV3LoftProfile>();

    node.Rewind();
    if (node.FindChild("length")) node.GetChildFloats(&profile->length, 1);

    node.Rewind();
    // Without vertices or texture coordinates the half-built profile is freed on return, and the
    // caller skips it.
    if (!node.FindChild("vertices")) return nullptr;
    // Filled with zeros first, so any value the call does not write reads as 0.
    std::vector<float> values(2 * n, 0.0f);
    node.GetChildFloats(values.data(), static_cast<int32_t>(2 * n));
    profile->vertices.resize(n);
    for (size_t i = 0; i < n; ++i) {
        RV3Vector& v = profile->vertices[i];
        v            = {values[2 * i], values[2 * i + 1]};
        profile->boundsMin = {std::min(profile->boundsMin.x, v.x), std::min(profile->boundsMin.y, v.y)};
        profile->boundsMax = {std::max(profile->boundsMax.x, v.x), std::max(profile->boundsMax.y, v.y)};
    }

    node.Rewind();
    if (!node.FindChild("texcoords")) return nullptr;
    profile->texCoords.assign(n, 0.0f);
    node.GetChildFloats(profile->texCoords.data(), static_cast<int32_t>(n));

    node.Rewind();
    if (node.FindChild("capindices")) {
        // A negative count would turn into a huge size in the cast below, hence the floor of 0.
        const int32_t        count = std::max(node.CurrentChild()->ValueCount(), 0);
        std::vector<int32_t> indices(static_cast<size_t>(count), 0);
        if (count > 0) node.GetChildInts(indices.data(), count);
        profile->capIndices.assign(indices.begin(), indices.end());
        // Only whole triangles count: 7 indices give 2, and the cap loop never reaches the
        // seventh.
        profile->capTriangleCount = static_cast<uint32_t>(count / 3);
    }

    node.Rewind();
    // These are optional: without them the cap vertices get u = 0.
    if (node.FindChild("captexcoords")) {
        values.assign(2 * n, 0.0f);
        node.GetChildFloats(values.data(), static_cast<int32_t>(2 * n));
        profile->capTexCoords.resize(n);
        for (size_t i = 0; i < n; ++i) profile->capTexCoords[i] = {values[2 * i], values[2 * i + 1]};
    }
    node.Rewind();
    return profile;
}
