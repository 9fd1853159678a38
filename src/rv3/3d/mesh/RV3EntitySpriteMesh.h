#pragma once
// A sprite mesh: its type's textured quad, placed and scaled by the world
// matrix. It draws with the fixed vertex format of its type, not with the
// shader's vertex streams, and applies the shader's and the type's
// parameters only.

#include "rv3/3d/mesh/RV3EntityMesh.h"

class RV3EntitySpriteMeshType;

class RV3EntitySpriteMesh : public RV3EntityMesh {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntitySpriteMesh(RV3EntityBaseType* type);

    // Width over height of the texture rectangle in pixels.
    float GetAspectRatio() override;
    // Draws the quad as a strip of two triangles for every pass (-1) or one; 0 when not ready.
    int DrawWithShader(RV3Shader* shader, int32_t pass) override;
    // Whether the point lies in the quad's x and y range (edges included);
    // the y range is non-empty only with a negative y scale. The second point is ignored.
    bool HitTest(const gfx9::D3DXVECTOR3& point, const gfx9::D3DXVECTOR3& ignored) override;

    // Writes the texture width into out[1] and the height into out[3]; 1.
    int GetTextureSize(float out[4]);
    // Sets the quad's centre in the type.
    void SetQuadOffset(float x, float y);

    RV3EntitySpriteMeshType* GetSpriteType() const;
};
