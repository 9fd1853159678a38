#pragma once
// The type of loft meshes: a profile swept along a path (class "loftmesh").
// It holds the profiles read from the definition; only the first shapes the
// geometry. It answers 'LFTM', then what its base type answers.

#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/3d/mesh/RV3EntityLoftMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3LoftProfile.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityLoftMeshType : public RV3EntityMeshType {
public:
    // Reads "open", "faceted", "numsubdivisions", "texturelength", "numvertices"
    // and the "profile" children that follow "numvertices".
    RV3EntityLoftMeshType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~RV3EntityLoftMeshType() override;

    // A new loft mesh of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    // Adds the profile's length to the total, computes its normals and appends it.
    void AddProfile(std::unique_ptr<RV3LoftProfile> profile);

    int32_t GetNumVertices() const { return m_numVertices; }
    const std::vector<std::unique_ptr<RV3LoftProfile>>& GetProfiles() const { return m_profiles; }
    float GetTotalLength() const { return m_totalLength; }
    bool IsOpen() const { return m_open; }
    bool IsFaceted() const { return m_faceted; }
    float GetTextureLength() const { return m_textureLength; }
    int32_t GetNumSubdivisions() const { return m_numSubdivisions; }

    void SetNumVertices(int32_t count) { m_numVertices = count; }
    void SetOpen(bool open) { m_open = open; }
    void SetFaceted(bool faceted) { m_faceted = faceted; }
    void SetTextureLength(float length) { m_textureLength = length; }

private:
    void ReadDefinition(RV3ConfigNode& definition);
    // The profile of one "profile" child, or null when it lacks vertices or texture coordinates.
    std::unique_ptr<RV3LoftProfile> ReadProfile(RV3ConfigNode& node) const;

    int32_t                                      m_numVertices = 0;
    std::vector<std::unique_ptr<RV3LoftProfile>> m_profiles;
    float                                        m_totalLength     = 0.0f;
    bool                                         m_open            = false;
    bool                                         m_faceted         = true;
    float                                        m_textureLength   = 500.0f;
    int32_t                                      m_numSubdivisions = 1;  // kept; the geometry ignores it
};

// Registered under "loftmesh".
using RV3EntityLoftMeshPrototype = RV3EntityTypePrototypeOf<RV3EntityLoftMeshType>;
