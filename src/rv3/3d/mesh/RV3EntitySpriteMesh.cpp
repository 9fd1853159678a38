#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"

#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/resources/RV3SharedVBChunk.h"

RV3EntitySpriteMesh::RV3EntitySpriteMesh(RV3EntityBaseType* type) : RV3EntityMesh(type) {}

RV3EntitySpriteMeshType* RV3EntitySpriteMesh::GetSpriteType() const {
    return static_cast<RV3EntitySpriteMeshType*>(m_type);
}

float RV3EntitySpriteMesh::GetAspectRatio() {
    const RV3EntitySpriteMeshType* type = GetSpriteType();
    const float* start = type->GetTexCoordStart();
    const float* end = type->GetTexCoordEnd();
    const float coordinates = (end[0] - start[0]) / (end[1] - start[1]);
    const float pixels = type->GetTextureWidth() / type->GetTextureHeight();
    return coordinates * pixels;
}

int RV3EntitySpriteMesh::GetTextureSize(float out[4]) {
    out[1] = GetSpriteType()->GetTextureWidth();
    out[3] = GetSpriteType()->GetTextureHeight();
    return 1;
}

void RV3EntitySpriteMesh::SetQuadOffset(float x, float y) { GetSpriteType()->SetQuadOffset(x, y); }

int RV3EntitySpriteMesh::DrawWithShader(RV3Shader* shader, int32_t pass) {
    RV3EntitySpriteMeshType* type = GetSpriteType();
    gfx9::Device* device = GetDevice();
    if (type == nullptr || device == nullptr || type->IsGeometryCached() != 1) return 0;
    RV3ShaderManager* manager = BeginDraw(*type, shader);
    if (manager == nullptr) return 0;

    // The entity's own parameters are not applied to sprites.
    manager->SetParams(shader->Params());
    manager->SetParams(type->shaderParams);

    device->SetFVF(type->GetVertexFormat());
    if (!type->GetVertexChunk()->SetStreamSource(0, RV3EntitySpriteMeshType::kVertexSize)) return 0;

    DrawPasses(*shader, pass, [device](int32_t) { device->DrawPrimitive(gfx9::D3DPT_TRIANGLESTRIP, 0, 2); });
    return 1;
}

bool RV3EntitySpriteMesh::HitTest(const gfx9::D3DXVECTOR3& point, const gfx9::D3DXVECTOR3&) {
    const float sx = worldMatrix._11;
    const float sy = worldMatrix._22;
    const float tx = worldMatrix._41;
    const float ty = worldMatrix._42;
    // The interface's sprites are drawn with y pointing down (a negative y
    // scale); the y range is written for that case.
    return tx - sx / 2 <= point.x && point.x <= tx + sx / 2 && ty + sy / 2 <= point.y && point.y <= ty - sy / 2;
}
