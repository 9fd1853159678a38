#pragma once
// The base of every drawable 3D entity: object meshes, sprites, compound
// meshes, generated primitives, morph meshes, particle systems and loft
// meshes. It holds a world matrix and its own shader parameters and draws
// itself with one shader: all passes (-1) or one pass, after its type has
// cached its resources for that shader. Kinds supply BindStreams and
// DrawGeometry; DrawPrimitives issues the draw call for the type's
// primitive format.
//
// Also the geometry helpers the kinds share (normals, ray tests).

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/entities/RV3EntityBase.h"

class RV3EntityMeshType;
class RV3SharedIBChunk;
class RV3Shader;
class RV3ShaderManager;

namespace gfx9 {
class Device;
}

class RV3EntityMesh : public RV3EntityBase {
public:
    // Keeps the type, which must outlive the entity; identity world matrix.
    explicit RV3EntityMesh(RV3EntityBaseType* type);
    // Deletes the entity's parameters. An entity must not be destroyed while
    // the application draws; a destructor cannot raise through the entity
    // base, so owners call CheckDestroyAllowed first.
    ~RV3EntityMesh() override;
    // Raises "Render objects locked." while the type's owner draws the window tree.
    void CheckDestroyAllowed() const;

    // Six floats (min xyz, max xyz); the base knows none and answers 0.
    virtual int GetBounds(float* out, bool store);
    // Copies the 16 floats.
    virtual void SetWorldMatrix(const float* matrix);
    virtual float GetAspectRatio();
    // The vertex buffer the game groups draws by; the base answers 0.
    virtual int GetVertexBufferId();
    // Draws every pass (-1) or one; 0 and nothing drawn when something needed is missing.
    virtual int DrawWithShader(RV3Shader* shader, int32_t pass);
    // Kept for the slot; answers 1 and changes nothing.
    virtual int SpareOperation(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Binds the type's streams to the shader; the base answers 0.
    virtual int BindStreams(RV3Shader* shader);
    // Issues the draw calls of one pass; the base answers 0.
    virtual int DrawGeometry(RV3Shader* shader, int32_t pass);
    // Whether the line through the two points hits the mesh; the base answers false.
    virtual bool HitTest(const gfx9::D3DXVECTOR3& first, const gfx9::D3DXVECTOR3& second);

    // One draw call for the type's primitive format; 1 when the device took it.
    int DrawPrimitives(uint32_t primitiveCount, uint32_t vertexCount, RV3SharedIBChunk* indices, uint32_t startIndex);
    // The world matrix through the parent chain (parent's x own).
    void GetChainWorldMatrix(gfx9::D3DXMATRIX& out) const;
    // Sets the device's world transform to the chain's, multiplying each non-identity level in.
    void ApplyChainTransform(gfx9::Device* device) const;

    RV3EntityMeshType* GetMeshType() const;
    // The device through type, application and display, or null.
    gfx9::Device* GetDevice() const;

    RV3EntityMesh*      parent = nullptr;  // not owned
    gfx9::D3DXMATRIX    worldMatrix;
    RV3ShaderParamList  shaderParams;

protected:
    // "WorldMat" for fixed-function shaders; with a vertex shader the
    // transposed world x view-projection in "WorldViewProjMat", when a
    // view-projection is set.
    void SetWorldMatrixParams(RV3ShaderManager& manager, const RV3Shader& shader) const;
    // The shader manager, once the type's parameters are loaded, the shader's
    // method is selected and the world matrix parameters are set; null when
    // one of these fails.
    RV3ShaderManager* BeginDraw(RV3EntityMeshType& type, RV3Shader* shader) const;
    // Every pass applied, drawn with draw(index) and ended (-1), or that one
    // pass applied and drawn; a pass the shader lacks draws nothing.
    static void DrawPasses(const RV3Shader& shader, int32_t pass, const std::function<void(int32_t)>& draw);
};

// Face normals normalise((p2 - p1) x (p0 - p1)) from 32-bit indices, three a
// face; 0 without positions or indices, 1 otherwise.
int ComputeFaceNormals(std::unique_ptr<gfx9::D3DXVECTOR3[]>& out, const gfx9::D3DXVECTOR3* positions,
                       const uint32_t* indices, uint32_t faceCount);
// Per vertex the normalised sum of its faces' normals, each distinct normal counted once.
int ComputeVertexNormals(std::unique_ptr<gfx9::D3DXVECTOR3[]>& out, const gfx9::D3DXVECTOR3* faceNormals,
                         const uint32_t* indices, uint32_t vertexCount, uint32_t faceCount);
// Two-sided test of the whole line through origin along direction; writes the hit point when asked.
bool IntersectRayTriangle(const gfx9::D3DXVECTOR3& origin, const gfx9::D3DXVECTOR3& direction,
                          const gfx9::D3DXVECTOR3& p0, const gfx9::D3DXVECTOR3& p1, const gfx9::D3DXVECTOR3& p2,
                          gfx9::D3DXVECTOR3* out);
