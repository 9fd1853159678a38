#pragma once
// What drawing a unit needs of the scene that draws it: the program's detail distance and bias,
// the world scene's blend toward the strategy map and its light, and a renderer that takes the
// unit's constants, textures, world transform and bones and draws its mesh. The world scene
// implements it over the shader manager (KVSceneUnitDrawContext) and tests record through it;
// the world never includes the scene.
//
// It also remembers the unit drawn just before and what that unit set, so that a run of units of
// one kind sets each constant and poses each skeleton only when it differs. The scene forgets it
// when its unit pass ends.

#include <array>
#include <cstdint>

#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector3D.h"

class KVEntityUnit;
class RV3EntityBaseType;
class RV3EntityMesh;
class RV3EntitySkeleton;
class RV3Shader;
class RV3TextureResource;
namespace gfx9 {
struct D3DXMATRIX;
}

class KVUnitDrawContext {
public:
    // The unit's constants, by the game's names: "UnitColour", "ShieldOffset", "ShieldUVScale",
    // "UnitDirt", "ObjAmbient", and the engine's skin, blood, bump, light, sun and fade slots.
    enum Constant : int32_t {
        kSkinTexture,
        kUnitColour,
        kShieldTexture,
        kShieldOffset,
        kShieldUVScale,
        kUnitDirt,
        kBloodTexture,
        kBumpTexture,
        kShieldBumpTexture,
        kLightDirection,
        kSunDirection,
        kObjAmbient,
        kFade,
        kConstantCount
    };
    using Vector4 = std::array<float, 4>;

    KVUnitDrawContext() = default;
    KVUnitDrawContext(const KVUnitDrawContext&) = delete;
    KVUnitDrawContext& operator=(const KVUnitDrawContext&) = delete;
    virtual ~KVUnitDrawContext() = default;

    // The distance up to which units are drawn in full detail, and what the level-of-detail choice
    // adds to every view distance.
    virtual float GetDetailDistance() const = 0;
    virtual float GetDetailBias() const = 0;
    // The world scene's blend toward the strategy map, 0 to 1: units fade out as it rises.
    virtual float GetWorldBlend() const = 0;
    // The view's light direction and the sun's, in the world's frame (drawing order).
    virtual void GetLightDirections(RV3Vector3D& light, RV3Vector3D& sun) const = 0;

    virtual void SetVector(Constant constant, const Vector4& value) = 0;
    // One of the mode's textures (skin, blood, bump), as the mode loaded it; null when it has none.
    virtual void SetModeTexture(Constant constant, RV3TextureResource* texture) = 0;
    // The game's shield texture (the sail texture for sails), or its bump texture.
    virtual void SetShieldTexture(Constant constant, bool sail) = 0;
    // The world transform, already transposed for the shader.
    virtual void SetWorldTransform(const gfx9::D3DXMATRIX& transposed) = 0;
    // Readies a level-of-detail mesh type for the shader the first time it is drawn with it.
    virtual void PrepareMeshType(RV3EntityBaseType& meshType, RV3Shader* shader) = 0;
    // Draws the mesh whole with every bone of the skeleton, or its layers first..last with the
    // skeleton's bones first..last.
    virtual void DrawMesh(RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass, RV3EntitySkeleton& skeleton) = 0;
    virtual void DrawLayers(RV3EntityMesh& mesh, RV3Shader* shader, int32_t pass, uint32_t firstLayer,
                            uint32_t lastLayer, RV3EntitySkeleton& skeleton, uint32_t firstBone,
                            uint32_t lastBone) = 0;

    // Ends a run of units: the next unit sets everything.
    void Forget() { last.Reset(); }

    RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> last;
    int32_t               lastFace = -1;
    std::array<float, 3>  lastFade{-1.0f, -1.0f, -1.0f};
    float                 lastDistance = 0.0f;  // squared, from the camera
};
