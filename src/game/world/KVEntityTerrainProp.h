#pragma once
// A static object of the map (a tree, a rock, a ruin) or a sheep prop the AI
// places: an entity of its terrain-prop type placed on the map, with a scale,
// a rotation about the vertical axis and a height, a light taken from the
// terrain under it and an opacity that fades in and out. The map file's
// record gives its placement (KVMapFile::Prop).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/map/KVMapFile.h"
#include "game/world/KVWorldObject.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/xml/RV3Color.h"

class KVEntityTerrainPropType;
class KVRenderList;
class RV3EntityMesh;
class RV3Shader;

class KVEntityTerrainProp : public KVWorldObject, public RV3EntityBase {
public:
    enum FadeState : int32_t { kShown = 0, kFadingIn = 1, kFadingOutShown = 2, kFadingOutHidden = 3, kHidden = 4 };
    // Game-clock units a whole fade takes.
    static constexpr float kFadeTime = 0.2f;
    // Calendar days between two samplings of the terrain's light.
    static constexpr float kLightSampleDays = 6.0f;

    explicit KVEntityTerrainProp(RV3App* app, KVEntityTerrainPropType* type = nullptr);
    ~KVEntityTerrainProp() override;

    bool IsKindOf(int code) const override { return code == kTypeTerrainProp || code == kTypeAny; }
    int GetObjectType() const override { return kTypeTerrainProp; }
    void Reset() override;
    // Fades, samples the terrain's light (staggered by ID, so props do not all sample in one
    // frame), blends toward it, rebuilds the transform when it changed and lets the mesh think
    // over the scaled frame time in seconds (nothing while paused).
    void Think() override;
    using RV3EntityBase::Think;
    RV3Vector GetPosition() const override { return m_position; }
    // A unit square around the position, whatever the scale.
    RV3VRect GetBounds() const override;
    // One plane unit.
    float GetFrustumRadius() const override { return 1.0f; }
    float GetConditionValue(int code) override { return 1.0f; }
    // (second coordinate, height, first coordinate).
    RV3Vector3D GetPosition3D(int32_t a, int32_t b) override;
    int PositionSound(RV3SoundHandle3D& sound) override;

    KVEntityTerrainPropType* GetPropType() const;
    // The placement of a map record; the ID when the record has one.
    virtual void ReadMapRecord(const KVMapFile::Prop& record);
    // The record of the current form, the class and type names included.
    virtual void WriteMapRecord(KVMapFile::Prop& record) const;
    virtual bool IsHidden() const { return m_fadeState == kHidden; }
    // The prop is done with and leaves the game's index at the scene's next
    // pass over it; the removal comes with the props' life cycle.
    virtual bool IsFinished() const { return false; }
    // Rebuilds the world matrix (scale, then the rotation, then the position) when it is stale.
    virtual void UpdateTransform();

    int32_t GetFadeState() const { return m_fadeState; }
    void SetFadeState(int32_t state) { m_fadeState = state; }
    float GetOpacity() const { return m_opacity; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    void SetPlacement(const RV3Vector& position, const std::array<float, 3>& scale, float rotation, float height);
    const std::array<float, 3>& GetScale() const { return m_scale; }
    float GetRotation() const { return m_rotation; }
    float GetHeight() const { return m_height; }
    // The map's two render flags: bits 0 and 1 of the flags of the prop's main render entry.
    bool HasStyleBit1() const { return m_styleBit1; }
    bool HasStyleBit2() const { return m_styleBit2; }
    const RV3Color& GetLight() const { return m_light; }
    const RV3Color& GetTargetLight() const { return m_targetLight; }
    float GetLightSampleTime() const { return m_lightSampleTime; }
    const gfx9::D3DXMATRIX& GetWorldMatrix() const { return m_world; }

    // Graphics (KVEntityTerrainPropGraphics.cpp), made while the prop is shown.
    // Makes the mesh of the type's reference (class OBJM) when there is none and
    // prepares its type for the shader when one is given, makes the particle
    // systems of the type's definitions (class PSYS) when there are none, then
    // rebuilds the transform. Errors of the entity manager pass on. True.
    virtual bool LoadGraphics(RV3Shader* shader);
    // Deletes the mesh and the particle systems. True.
    virtual bool ReleaseGraphics();
    // Makes the graphics, readied for the game's building shader, while the world scene draws
    // the prop at detail 1; releases them otherwise. The scene calls it (as the render cache's
    // refresh) whenever it changes the prop's draw words.
    void UpdateGraphics();
    void ReleaseRenderCache() override { UpdateGraphics(); }
    // Draws the mesh with the shader at full opacity. True.
    virtual bool DrawWithShader(RV3Shader* shader);
    // Three entries with the mesh: layer 27 with the mesh type's "TexClr"
    // texture, the prop's opacity and its render bits as flags 1 and 2, and
    // layers 21 and 22 at opacity 1; none while hidden or without a mesh.
    void GetRenderObjects(KVRenderList& list) override;
    // The entries' draw callback: the prop's light, opacity and world matrix
    // for the shader (the light direction turned into the prop's frame), then
    // the mesh drawn with every pass. Nothing without an object mesh.
    static void Draw(void* owner, RV3EntityMesh* mesh, RV3Shader* shader, const std::array<float, 3>& params);
    RV3EntityMesh* GetMesh() const { return m_mesh.get(); }
    const std::vector<std::unique_ptr<RV3EntityMesh>>& GetParticleSystems() const { return m_particles; }

private:
    void Fade(float dt);
    // The mesh and the particle systems take the world matrix (the particles at their offsets).
    void PlaceGraphics();
    void SampleLight();

    int32_t    m_fadeState = kShown;
    float      m_opacity = 1.0f;
    RV3Vector  m_position;
    std::array<float, 3> m_scale{1.0f, 1.0f, 1.0f};
    float      m_rotation = 0.0f;
    float      m_height = 0.0f;
    RV3Color   m_light{1.0f, 1.0f, 1.0f, 1.0f};
    RV3Color   m_targetLight{1.0f, 1.0f, 1.0f, 1.0f};
    bool       m_lightBlending = false;
    float      m_lightSampleTime = 0.0f;
    bool       m_styleBit1 = false;
    bool       m_styleBit2 = false;
    gfx9::D3DXMATRIX m_world;
    bool       m_transformDirty = true;
    std::unique_ptr<RV3EntityMesh>              m_mesh;
    std::vector<std::unique_ptr<RV3EntityMesh>> m_particles;  // particle systems, one per definition made
};
