/*
 * Turns each "submesh" child of a definition into a part record, which the compound entity's
 * constructor later reads to make its meshes. Reading moves the definition node's cursor, so it is
 * rewound before and after.
 */
#include "rv3/3d/mesh/RV3EntityCompoundMeshType.h"

#include "rv3/entities/RV3ConfigNode.h"

namespace {

RV3CompoundMeshPart ReadPart(RV3ConfigNode& submesh) {
    RV3CompoundMeshPart part;
    gfx9::D3DXMatrixIdentity(&part.offsetMatrix);
    // Rewinding before each search lets "offsetmat" and "meshent" stand in either order.
    submesh.Rewind();
    // The values are read over the identity: a matrix given with fewer than
    // 16 values changes only the entries it reaches.
    if (submesh.FindChild("offsetmat")) submesh.GetChildFloats(&part.offsetMatrix.m[0][0], 16);
    submesh.Rewind();
    if (submesh.FindChild("meshent")) submesh.GetChildEntityType(part.typeKey);
    submesh.Rewind();
    return part;
}

}  // namespace

RV3EntityCompoundMeshType::RV3EntityCompoundMeshType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityMeshType(app, definition) {
    // A type made without a definition is valid and has no parts.
    if (!definition) return;
    definition->Rewind();
    while (definition->FindChild("submesh")) m_parts.push_back(ReadPart(*definition->CurrentChild()));
    definition->Rewind();
}

std::unique_ptr<RV3EntityBase> RV3EntityCompoundMeshType::CreateInstance() {
    return std::make_unique<RV3EntityCompoundMesh>(this);
}

// The own id is tested first; other ids are left to the mesh type, so a compound passes wherever a
// mesh is asked for.
bool RV3EntityCompoundMeshType::IsA(uint32_t classId) const {
    return classId == kRV3ClassCMPM || RV3EntityMeshType::IsA(classId);
}
