#pragma once
// A compound mesh: several meshes drawn as one. The entity makes one part
// entity per part of its type when it is made, each placed by its part's
// offset matrix and parented to the compound, and owns them. Drawing,
// thinking and the int and float properties go to the parts; the compound
// itself has no geometry, and SetWorldMatrix moves only its own matrix.
//
// A compound type that lists itself among its parts, directly or through
// other compounds, is refused with an RV3Exception when an entity is made.

#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/3d/mesh/RV3EntityMesh.h"

class RV3EntityCompoundMesh : public RV3EntityMesh {
public:
    // Makes the parts through the entity manager; raises when a part's type
    // is missing, is no mesh, or contains this compound's type.
    explicit RV3EntityCompoundMesh(RV3EntityBaseType* type);
    // Deletes the parts, then the mesh.
    ~RV3EntityCompoundMesh() override;

    // Passed to every part; 0 whatever they answer.
    int SetIntProperty(int32_t id, int32_t value) override;
    int SetFloatProperty(int32_t id, float value) override;
    // The first part that answers 1 answers; 0 when none does.
    int GetIntProperty(int32_t id, int32_t& out) override;
    int GetFloatProperty(int32_t id, float& out) override;
    // Every part thinks with the same time.
    void Think(float frameMs) override;
    // Every part draws with the shader and pass; 1 with a display, also without parts.
    int DrawWithShader(RV3Shader* shader, int32_t pass) override;

    // The compound and every part take the matrix (the offsets are not applied).
    void SetWorldMatrixAll(const float* matrix);

    const std::vector<std::unique_ptr<RV3EntityMesh>>& GetParts() const { return m_parts; }

private:
    std::vector<std::unique_ptr<RV3EntityMesh>> m_parts;
};
