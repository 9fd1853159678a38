/*
 * The type's geometry is put on the device by BindStreams and drawn by DrawGeometry, which relies
 * on the streams and indices bound before it.
 */
#include "rv3/3d/mesh/RV3EntityPrimitiveMesh.h"

#include "rv3/3d/mesh/RV3EntityPrimitiveMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/resources/RV3SharedIBChunk.h"

RV3EntityPrimitiveMesh::RV3EntityPrimitiveMesh(RV3EntityBaseType* type) : RV3EntityMesh(type) {}

RV3EntityPrimitiveMesh::~RV3EntityPrimitiveMesh() = default;

RV3EntityPrimitiveMeshType* RV3EntityPrimitiveMesh::PrimitiveType() const {
    // The checked cast gives null for a type of another kind, and both callers then answer 0.
    return dynamic_cast<RV3EntityPrimitiveMeshType*>(GetType());
}

int RV3EntityPrimitiveMesh::BindStreams(RV3Shader* shader) {
    RV3EntityPrimitiveMeshType* type = PrimitiveType();
    if (type == nullptr || shader == nullptr) return 0;
    const int32_t format = type->primitiveFormat;
    // Other formats leave the device's current indices alone.
    if ((format == RV3EntityMeshType::kIndexedTriList || format == RV3EntityMeshType::kIndexedLineList) &&
        type->GetIndexChunk() != nullptr)
        type->GetIndexChunk()->SetIndices();
    return shader->SetStreamSources(type->GetStreamCaches(), RV3Shader::kPlainStreams) == 1 ? 1 : 0;
}

int RV3EntityPrimitiveMesh::DrawGeometry(RV3Shader*, int32_t) {
    RV3EntityPrimitiveMeshType* type = PrimitiveType();
    if (type == nullptr) return 0;
    // The index chunk is handed over whatever the format, and may be null.
    return DrawPrimitives(static_cast<uint32_t>(type->GetPrimitiveCount()),
                          static_cast<uint32_t>(type->GetVertexCount()), type->GetIndexChunk(), 0);
}
