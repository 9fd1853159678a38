#pragma once
// The base of the game's particle kinds (entity class "particlebase", code PRTB). The world scene
// gathers the types answering PRTB; "showstrategymap" (bool, default false) keeps a kind visible
// while the strategy map is up. Each kind reads its own keys after the engine's and this one; an
// absent key keeps its default, and a pair is (lowest, highest) as written.
//
// Every kind draws from the type's generator (plat::crt unless a test replaces it):
//   Signed() = (rand % 2000 - 1000) / 1000, in [-1, 1)
//   Unit()   = (rand % 1000) / 1000, in [0, 1)
// and the particle's `frame` holds the kind's phase (age, animation phase or fade).

#include <cstdint>

#include "base/RV3FourCC.h"
#include "rv3/3d/mesh/RV3EntityParticleSystemType.h"

class RV3EntityMesh;

class KVEntityParticleBaseType : public RV3EntityParticleSystemType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("PRTB");

    KVEntityParticleBaseType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityParticleBaseType() override;

    bool IsA(uint32_t classId) const override {
        return classId == kClassId || RV3EntityParticleSystemType::IsA(classId);
    }

    bool ShowsOnStrategyMap() const { return m_showStrategyMap; }

    float Signed() { return static_cast<float>(NextRandom() % 2000 - 1000) / 1000.0f; }
    float Unit() { return static_cast<float>(NextRandom() % 1000) / 1000.0f; }
    static float Lerp(const float range[2], float r) { return range[0] + r * (range[1] - range[0]); }

    // Appends a particle at rest at the origin, white and opaque, and answers it.
    RV3Particle& AppendParticle();

protected:
    // The float key's value over out; false when absent.
    static bool ReadFloat(RV3ConfigNode& definition, const char* key, float& out);
    // Two floats of the key over out; false when absent or short (out unchanged).
    static bool ReadPair(RV3ConfigNode& definition, const char* key, float out[2]);

private:
    bool m_showStrategyMap = false;
};

// The translation of an emitter's world matrix.
void GetEmitterPosition(const RV3EntityMesh& emitter, float out[3]);
