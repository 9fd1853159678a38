#pragma once
// An object mesh: an entity of a static indexed mesh type. It draws either
// the type's whole index list or one contiguous range of its layers, so that
// a skinned unit can draw layer by layer with the bone matrices each layer
// needs. A pass without the shadow-polygon flag leaves the shadow triangles
// out.

#include <cstdint>

#include "rv3/3d/mesh/RV3EntityMesh.h"

class RV3EntityObjectMeshType;
struct RV3MeshLayer;

class RV3EntityObjectMesh : public RV3EntityMesh {
public:
    // Keeps the type, which must outlive the entity; draws every layer.
    explicit RV3EntityObjectMesh(RV3EntityBaseType* type);

    // The type's bounds (six floats: min x, max x, min y, max y, min z, max z).
    int GetBounds(float* out, bool store) override;
    // The resource id of the first stream cache's chunk while it is on the device, else 0.
    int GetVertexBufferId() override;
    // Sets the index chunk (indexed formats) and binds the stream caches to the shader.
    int BindStreams(RV3Shader* shader) override;
    // Draws the whole list or the layer range; shadow passes add the shadow triangles.
    int DrawGeometry(RV3Shader* shader, int32_t pass) override;
    // Whether the line through first along the direction second (both in
    // world space) hits a triangle, shadow triangles included.
    bool HitTest(const gfx9::D3DXVECTOR3& first, const gfx9::D3DXVECTOR3& second) override;

    // The type's bounds of layers first..last.
    virtual int GetLayerRangeBounds(uint32_t first, uint32_t last, float* out);
    // The type's bounds of one layer.
    virtual int GetLayerBounds(uint32_t layer, float* out, bool store);

    // Draws layers first..last, each clamped to the layers that exist.
    void SetLayerRange(uint32_t first, uint32_t last);
    // True when the type has no layers or the range covers all of them.
    bool DrawsAllLayers() const;
    // The type's layer at that index, or null past the end.
    const RV3MeshLayer* GetLayer(uint32_t index) const;

    RV3EntityObjectMeshType* GetObjectMeshType() const;

    uint32_t firstLayer = 0;
    uint32_t lastLayer = 0;  // layers - 1 (wraps round for a type without layers)

private:
    // Draws count triangles from index position first when they lie inside the index list.
    int DrawRun(int64_t count, int64_t first);
};
