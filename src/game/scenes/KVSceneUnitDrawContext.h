#pragma once
// The world scene's drawing of units over the shader manager: each constant a unit sets goes to
// the parameter of its name that the unit shaders read ("UnitColour", "ShieldOffset",
// "ShieldUVScale", "ShieldTexture", "ShieldBumpTexture", "UnitDirt", "ObjAmbient"; the skin in
// "TexClr", blood in "TexClr2", bump in "TexBump", the turned light in "ObjLightDir", the fade in
// "Alpha"), the world transform to "WorldMat" and to the mesh (whose draw makes
// "WorldViewProjMat"), and the bones as three rows each into the vertex constants from register 0.

#include <cstdint>

#include "game/units/KVUnitDrawContext.h"
#include "platform/gfx9/D3DXMath.h"

class KVEntityWorldScene;

class KVSceneUnitDrawContext : public KVUnitDrawContext {
public:
    // The unit shaders keep this many bones' rows (192 registers).
    static constexpr uint32_t kMostBones = 64;

    explicit KVSceneUnitDrawContext(KVEntityWorldScene& scene) : m_scene(scene) {}

    // The application's detail distance and the "UnitLODBias" setting.
    float GetDetailDistance() const override;
    float GetDetailBias() const override;
    // The scene's strategy blend: units fade out as the map comes in.
    float GetWorldBlend() const override;
    // The light the unit pass set ("LightDir"); the sun's is the shadows' light direction.
    void GetLightDirections(RV3Vector3D& light, RV3Vector3D& sun) const override;

    void SetVector(Constant constant, const Vector4& value) override;
    void SetModeTexture(Constant constant, RV3TextureResource* texture) override;
    void SetShieldTexture(Constant constant, bool sail) override;
    void SetWorldTransform(const gfx9::D3DXMATRIX& transposed) override;
    void PrepareMeshType(RV3EntityBaseType& meshType, RV3Shader* shader) override;
    void DrawMesh(RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass, RV3EntitySkeleton& skeleton) override;
    void DrawLayers(RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass, uint32_t firstLayer, uint32_t lastLayer,
                    RV3EntitySkeleton& skeleton, uint32_t firstBone, uint32_t lastBone) override;

    // The shader manager's index of a constant; -1 for one no unit shader reads (the sun's direction).
    static int32_t ParameterOf(Constant constant);

    // The render entries of units draw through these (owner: the unit; params: squared distance
    // from the eye, pass kind): the colour passes set the unit's constants, the shadow map only
    // places and poses it. Nothing without the game's world view.
    static void DrawUnitEntry(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>& params);
    static void DrawUnitShadowEntry(void* owner, RV3EntityMesh* mesh, RV3Shader* shader,
                                    const std::array<float, 3>& params);

private:
    // Places the mesh at the unit and draws it with every pass (-1) or one.
    void Draw(RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass);
    void UploadBones(RV3EntitySkeleton& skeleton, uint32_t firstBone, uint32_t count) const;

    KVEntityWorldScene& m_scene;
    gfx9::D3DXMATRIX    m_world;  // the unit's, untransposed
};
