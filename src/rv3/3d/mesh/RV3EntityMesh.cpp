/*
 * Supplies what meshes have in common: the guarded path to a draw call, world matrices along a
 * parent chain, and helpers for normals and ray hits. DrawWithShader prepares the matrices through
 * BeginDraw, lays the parameter lists over one another, binds the declaration and streams, and
 * then lets DrawPasses call DrawGeometry for each chosen pass. The bodies of BindStreams and
 * DrawGeometry here just return 0, so with them nothing is drawn; DrawPrimitives issues the actual
 * device call. The int results along that path are 1 for success and 0 for failure.
 */
#include "rv3/3d/mesh/RV3EntityMesh.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3SharedIBChunk.h"

using gfx9::D3DXMATRIX;
using gfx9::D3DXVECTOR3;

namespace {

// Shader manager matrix parameters the draw sets.
constexpr int32_t kWorldMat = 0;
constexpr int32_t kViewProjMat = 3;
constexpr int32_t kWorldViewProjMat = 4;

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    D3DXVECTOR3 out;
    return *gfx9::D3DXVec3Cross(&out, &a, &b);
}
float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return gfx9::D3DXVec3Dot(&a, &b); }

// The test is bitwise: a matrix holding -0.0 counts as different, which costs the caller one
// needless multiplication and nothing more.
bool IsIdentity(const D3DXMATRIX& m) {
    D3DXMATRIX identity;
    gfx9::D3DXMatrixIdentity(&identity);
    return std::memcmp(m.m, identity.m, sizeof(m.m)) == 0;
}

struct PrimitiveRow {
    int32_t                 format;
    gfx9::D3DPRIMITIVETYPE  type;
    bool                    indexed;
};
// DrawPrimitives takes the row whose format matches the type's primitiveFormat; a format without a
// row draws nothing and returns 0.
constexpr PrimitiveRow kPrimitiveRows[] = {
    {RV3EntityMeshType::kIndexedTriList, gfx9::D3DPT_TRIANGLELIST, true},
    {RV3EntityMeshType::kTriList, gfx9::D3DPT_TRIANGLELIST, false},
    {RV3EntityMeshType::kStrip, gfx9::D3DPT_TRIANGLESTRIP, false},
    {RV3EntityMeshType::kFan, gfx9::D3DPT_TRIANGLEFAN, false},
    {RV3EntityMeshType::kIndexedLineList, gfx9::D3DPT_LINELIST, true},
    {RV3EntityMeshType::kLineList, gfx9::D3DPT_LINELIST, false},
};

}  // namespace

RV3EntityMesh::RV3EntityMesh(RV3EntityBaseType* type) : RV3EntityBase(type) {
    gfx9::D3DXMatrixIdentity(&worldMatrix);
}

RV3EntityMesh::~RV3EntityMesh() = default;

// This is kept out of the destructor, since destructors are noexcept by default and an exception
// leaving one ends the program. It has to run before destruction starts.
void RV3EntityMesh::CheckDestroyAllowed() const {
    const RV3RenderHost* render = m_type != nullptr ? GetMeshType()->GetRenderHost() : nullptr;
    if (render != nullptr && render->GetRenderObjectsLocked()) RV3_THROW(RV3Exception, L"Render objects locked.", "3d\\RV3EntityMesh");
}

int RV3EntityMesh::GetBounds(float*, bool) { return 0; }

void RV3EntityMesh::SetWorldMatrix(const float* matrix) {
    if (matrix != nullptr) std::memcpy(worldMatrix.m, matrix, sizeof(worldMatrix.m));
}

float RV3EntityMesh::GetAspectRatio() { return 1.0f; }

int RV3EntityMesh::GetVertexBufferId() { return 0; }

int RV3EntityMesh::SpareOperation(uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }

int RV3EntityMesh::BindStreams(RV3Shader*) { return 0; }

int RV3EntityMesh::DrawGeometry(RV3Shader*, int32_t) { return 0; }

bool RV3EntityMesh::HitTest(const D3DXVECTOR3&, const D3DXVECTOR3&) { return false; }

// The cast is unchecked: a mesh must be constructed with an RV3EntityMeshType or null.
RV3EntityMeshType* RV3EntityMesh::GetMeshType() const { return static_cast<RV3EntityMeshType*>(m_type); }

gfx9::Device* RV3EntityMesh::GetDevice() const {
    const RV3RenderHost* render = m_type != nullptr ? GetMeshType()->GetRenderHost() : nullptr;
    return render != nullptr ? render->GetDevice() : nullptr;
}

int RV3EntityMesh::DrawWithShader(RV3Shader* shader, int32_t pass) {
    RV3EntityMeshType* type = GetMeshType();
    if (type == nullptr || GetDevice() == nullptr) return 0;
    // BeginDraw has to come first, because it also rejects a null shader, which the lines below
    // dereference.
    RV3ShaderManager* manager = BeginDraw(*type, shader);
    if (manager == nullptr) return 0;

    // Later lists override earlier ones: shader, then type, then entity.
    manager->SetParams(shader->Params());
    manager->SetParams(type->shaderParams);
    manager->SetParams(shaderParams);

    if (shader->SetVertexDeclaration() != 1 || BindStreams(shader) != 1) return 0;

    DrawPasses(*shader, pass, [&](int32_t index) { DrawGeometry(shader, index); });
    return 1;
}

RV3ShaderManager* RV3EntityMesh::BeginDraw(RV3EntityMeshType& type, RV3Shader* shader) const {
    RV3ShaderManager* manager = type.GetRenderHost() ? type.GetRenderHost()->GetShaderManager() : nullptr;
    if (manager == nullptr || type.CacheShaderParams(false) != 1) return nullptr;
    if (shader == nullptr || shader->SelectMethod() != 1) return nullptr;
    SetWorldMatrixParams(*manager, *shader);
    return manager;
}

void RV3EntityMesh::DrawPasses(const RV3Shader& shader, int32_t pass, const std::function<void(int32_t)>& draw) {
    const auto& passes = shader.Passes();
    // -1 draws all passes in order, another value just that pass, and one out of range nothing.
    // Negative numbers are ruled out before the cast, which would make them huge.
    if (pass == -1) {
        for (std::size_t i = 0; i < passes.size(); ++i) {
            passes[i]->Apply();
            draw(static_cast<int32_t>(i));
            passes[i]->End();
        }
    } else if (pass >= 0 && static_cast<std::size_t>(pass) < passes.size()) {
        passes[static_cast<std::size_t>(pass)]->Apply();
        draw(pass);
    }
}

// The fixed pipeline gets the plain world matrix. A vertex shader gets world times view-projection
// in one matrix, and none is set when the view-projection parameter or its values are absent.
void RV3EntityMesh::SetWorldMatrixParams(RV3ShaderManager& manager, const RV3Shader& shader) const {
    if (!shader.UsesVertexShader()) {
        manager.SetMatrixParam(kWorldMat, worldMatrix.m[0]);
    } else if (RV3ShaderParam* viewProj = manager.GetParam(kViewProjMat);
               viewProj != nullptr && viewProj->Values() != nullptr) {
        // Vertex shaders take rows as registers, hence the transpose.
        const D3DXMATRIX vp(viewProj->Values());
        D3DXMATRIX product;
        D3DXMATRIX transposed;
        gfx9::D3DXMatrixMultiply(&product, &worldMatrix, &vp);
        gfx9::D3DXMatrixTranspose(&transposed, &product);
        manager.SetMatrixParam(kWorldViewProjMat, transposed.m[0]);
    }
}

int RV3EntityMesh::DrawPrimitives(uint32_t primitiveCount, uint32_t vertexCount, RV3SharedIBChunk* indices,
                                  uint32_t startIndex) {
    gfx9::Device* device = GetDevice();
    if (device == nullptr) return 0;
    const int32_t format = GetMeshType()->primitiveFormat;
    for (const PrimitiveRow& row : kPrimitiveRows) {
        if (row.format != format) continue;
        gfx9::HRESULT result;
        if (row.indexed) {
            if (indices == nullptr) return 0;
            // startIndex counts within this mesh's chunk of the shared buffer: a chunk at offset
            // 300 with startIndex 6 reads from index 306. Rows without indices start at vertex 0
            // and ignore it.
            const uint32_t first = static_cast<uint32_t>(indices->GetOffset()) + startIndex;
            result = device->DrawIndexedPrimitive(row.type, 0, 0, vertexCount, first, primitiveCount);
        } else {
            result = device->DrawPrimitive(row.type, 0, primitiveCount);
        }
        return gfx9::SUCCEEDED(result) ? 1 : 0;
    }
    return 0;
}

void RV3EntityMesh::GetChainWorldMatrix(D3DXMATRIX& out) const {
    if (parent == nullptr) {
        out = worldMatrix;
        return;
    }
    D3DXMATRIX above;
    parent->GetChainWorldMatrix(above);
    gfx9::D3DXMatrixMultiply(&out, &above, &worldMatrix);
}

void RV3EntityMesh::ApplyChainTransform(gfx9::Device* device) const {
    if (device == nullptr) return;
    // Gathered from this mesh upwards and applied from the top down. The list holds at least this
    // mesh, so back() is valid, and SetTransform replaces the device's old world matrix before the
    // others are multiplied on.
    std::vector<const RV3EntityMesh*> chain;
    for (const RV3EntityMesh* mesh = this; mesh != nullptr; mesh = mesh->parent) chain.push_back(mesh);
    device->SetTransform(gfx9::D3DTS_WORLD, &chain.back()->worldMatrix);
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
        if (!IsIdentity((*it)->worldMatrix)) device->MultiplyTransform(gfx9::D3DTS_WORLD, &(*it)->worldMatrix);
}

int ComputeFaceNormals(std::unique_ptr<D3DXVECTOR3[]>& out, const D3DXVECTOR3* positions, const uint32_t* indices,
                       uint32_t faceCount) {
    if (positions == nullptr || indices == nullptr) return 0;
    // No faces is a success that leaves out as it was.
    if (faceCount == 0) return 1;
    out = std::make_unique<D3DXVECTOR3[]>(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f) {
        const D3DXVECTOR3& p0 = positions[indices[3 * f]];
        const D3DXVECTOR3& p1 = positions[indices[3 * f + 1]];
        const D3DXVECTOR3& p2 = positions[indices[3 * f + 2]];
        // The corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1); swapping two of them turns
        // the normal round.
        const D3DXVECTOR3 normal = Cross(p2 - p1, p0 - p1);
        gfx9::D3DXVec3Normalize(&out[f], &normal);
    }
    return 1;
}

int ComputeVertexNormals(std::unique_ptr<D3DXVECTOR3[]>& out, const D3DXVECTOR3* faceNormals,
                         const uint32_t* indices, uint32_t vertexCount, uint32_t faceCount) {
    // Tested before the pointers, so an empty mesh may pass null; out is then left alone.
    if (vertexCount == 0 || faceCount == 0) return 1;
    if (faceNormals == nullptr || indices == nullptr) return 0;
    out = std::make_unique<D3DXVECTOR3[]>(vertexCount);
    // Per vertex the distinct normals seen, so a flat area split into many
    // triangles does not outweigh a single neighbouring face.
    std::vector<std::vector<uint32_t>> seen(vertexCount);
    for (uint32_t f = 0; f < faceCount; ++f) {
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t v = indices[3 * f + c];
            if (v >= vertexCount) continue;
            bool duplicate = false;
            // Two triangles of one flat side with (0, 0, 1) each and a neighbour with (1, 0, 0)
            // add up to (1, 0, 1), not (1, 0, 2).
            for (uint32_t other : seen[v])
                if (faceNormals[other] == faceNormals[f]) duplicate = true;
            if (duplicate) continue;
            seen[v].push_back(f);
            out[v] += faceNormals[f];
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v) {
        if (seen[v].empty()) continue;
        const D3DXVECTOR3 sum = out[v];
        gfx9::D3DXVec3Normalize(&out[v], &sum);
    }
    return 1;
}

bool IntersectRayTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& p0,
                          const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, D3DXVECTOR3* out) {
    const D3DXVECTOR3 e1 = p1 - p0;
    const D3DXVECTOR3 e2 = p2 - p0;
    const D3DXVECTOR3 p = Cross(direction, e2);
    // The sign of det depends on the side from which the ray meets the triangle. Flipping det and
    // t together lets both sides count and keeps the range tests on u and v the same.
    float det = Dot(e1, p);
    D3DXVECTOR3 t;
    if (det > 0) {
        t = origin - p0;
    } else {
        det = -det;
        t = p0 - origin;
    }
    // Near 0 the ray runs along the triangle's plane; leaving here also keeps the divisions by det
    // below from blowing up.
    if (det < 0.0001f) return false;
    const float u = Dot(t, p);
    if (u < 0 || u > det) return false;
    const D3DXVECTOR3 q = Cross(t, e1);
    const float v = Dot(direction, q);
    if (v < 0 || u + v > det) return false;
    if (out != nullptr) {
        // The tests above compare with det instead of dividing, which leaves the division to a hit
        // whose point is wanted. With det = 4, u = 1 and v = 2, p1 weighs 0.25, p2 0.5 and p0 the
        // remaining 0.25.
        const float uu = u / det;
        const float vv = v / det;
        *out = p1 * uu + p2 * vv + p0 * (1.0f - uu - vv);
    }
    return true;
}
