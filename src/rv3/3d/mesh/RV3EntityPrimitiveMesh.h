#pragma once
// A primitive mesh: an instance of a generated shape. All its geometry
// belongs to its type (RV3EntityPrimitiveMeshType); the entity binds and
// draws it with its own world matrix and parameters.

#include <cstdint>

#include "rv3/3d/mesh/RV3EntityMesh.h"

class RV3EntityPrimitiveMeshType;

class RV3EntityPrimitiveMesh : public RV3EntityMesh {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntityPrimitiveMesh(RV3EntityBaseType* type);
    ~RV3EntityPrimitiveMesh() override;

    // Sets the index chunk for indexed formats (its result not looked at), then
    // binds the type's stream caches to the shader's plain streams; 1 or 0.
    int BindStreams(RV3Shader* shader) override;
    // One draw of the type's primitives.
    int DrawGeometry(RV3Shader* shader, int32_t pass) override;

private:
    RV3EntityPrimitiveMeshType* PrimitiveType() const;
};
