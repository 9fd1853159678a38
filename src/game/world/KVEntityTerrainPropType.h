#pragma once
// A terrain prop's definition (entity class "terrainprop", code PROP). Keys,
// an absent one keeping its default:
//   "spritesize"              two floats                              0 0
//   "spriteuvs"               four floats                             0 0 0 0
//   "shadowtype"              "volume" 1, "map" 2 (any case), else 0  0
//   "grassdisplacementradius" float                                   0
//   "grassdisplacementoffset" two floats                              0 0
//   "sound"                   sound event name (FindSoundEventIndex)  56, none
//   "mesh"                    entity reference of the mesh            none
//   "particles"               "CLASS TYPE X UP Z", one per child, in order
// The world scene draws the sprite and shadow and displaces the grass; the
// prop itself uses the mesh and the particles.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RV3FourCC.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityTypeKey.h"

// A particle system a prop carries, at an offset (x, up, z) from its origin.
struct KVPropParticleDef {
    std::string          className;
    std::string          typeName;
    std::array<float, 3> offset{};
};

class KVEntityTerrainPropType : public RV3EntityBaseType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("PROP");
    static constexpr uint32_t kUnknownClassId = RV3MakeId("UNKN");
    enum ShadowType : int32_t { kNoShadow = 0, kVolumeShadow = 1, kMapShadow = 2 };

    KVEntityTerrainPropType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityTerrainPropType() override;

    // A new prop of this type, made for the application the type was read for.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override { return classId == kClassId || classId == kUnknownClassId; }

    const std::array<float, 2>& GetSpriteSize() const { return m_spriteSize; }
    const std::array<float, 4>& GetSpriteUVs() const { return m_spriteUVs; }
    int32_t GetShadowType() const { return m_shadowType; }
    float GetGrassDisplacementRadius() const { return m_grassRadius; }
    const std::array<float, 2>& GetGrassDisplacementOffset() const { return m_grassOffset; }
    int32_t GetSound() const { return m_sound; }
    const RV3EntityTypeKey& GetMesh() const { return m_mesh; }
    const std::vector<std::unique_ptr<KVPropParticleDef>>& GetParticles() const { return m_particles; }

private:
    void ReadKeys(RV3ConfigNode& definition);

    std::array<float, 2> m_spriteSize{};
    std::array<float, 4> m_spriteUVs{};
    int32_t              m_shadowType = kNoShadow;
    float                m_grassRadius = 0.0f;
    std::array<float, 2> m_grassOffset{};
    int32_t              m_sound;
    RV3EntityTypeKey     m_mesh;
    std::vector<std::unique_ptr<KVPropParticleDef>> m_particles;
};
