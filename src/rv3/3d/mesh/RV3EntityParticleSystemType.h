#pragma once
// The base of the particle-system types; the game registers the concrete particle kinds. A type owns
// every live particle of all emitters made from it, moves and culls them, writes them as quads into
// one vertex array and one dynamic vertex buffer, and draws them all with one call per shader pass.
// It answers 'PSYS', then what its base type answers, and creates no instance itself.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/entities/RV3EntityClassIds.h"

class RV3EntityHost;
class RV3ConfigNode;
class RV3DynamicVBResource;
class RV3Shader;

// What the type reads of every particle; kinds derive larger records from it.
struct RV3Particle {
    virtual ~RV3Particle() = default;

    float position[3] = {0, 0, 0};  // centre of the quad, world units
    float velocity[3] = {0, 0, 0};  // world units per second
    float size = 0;                 // half the edge of the quad
    float frame = 0;                // third texture coordinate (animation frame)
    float colour[4] = {1, 1, 1, 1};  // r, g, b, a in 0..1
};

class RV3EntityParticleSystemType : public RV3EntityMeshType {
public:
    enum Orientation : int32_t { kWorld = 1, kCamera = 2, kDir = 3 };
    static constexpr uint32_t kBaseFVF = 0x102;      // position, one texture coordinate set
    static constexpr uint32_t kColourFVF = 0x40;     // diffuse colour
    static constexpr uint32_t kFramesFVF = 0x10000;  // first texture coordinate set has three components

    // Reads the definition's particle keys over the defaults; raises RV3Exception for an unknown orientation.
    RV3EntityParticleSystemType(RV3EntityHost* app, RV3ConfigNode* definition);
    // Deletes the particles and lets go of the vertex buffer.
    ~RV3EntityParticleSystemType() override;

    // Null: each particle kind creates its own entities.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassPSYS || RV3EntityMeshType::IsA(classId);
    }

    // Moves one particle by its velocity over dtMs; false removes it. Kinds age, fade and kill here.
    virtual bool UpdateParticle(RV3Particle& particle, float dtMs);
    // Updates and culls every particle (only when dtMs > 0), then rebuilds the vertices: true.
    bool UpdateParticles(float dtMs);
    // Builds the vertices and fills the vertex buffer (rebuild: flush first); marks shader prepared: 1,
    // or 0 without a vertex array.
    int CacheGeometry(bool rebuild, RV3Shader* shader) override;
    // Frees the vertex buffer's device memory, forgets the vertices built and the prepared shaders: 1.
    int FlushGeometry() override;
    // Draws every particle with shader (null: the type's own) in pass, or every pass for -1.
    bool DrawParticles(RV3Shader* shader, int32_t pass);
    // Deletes every particle.
    void ClearParticles();

    // The next draw of the emission generator, 0..32767 (the C runtime's sequence unless replaced).
    int NextRandom() const { return m_random(); }
    void SetRandom(std::function<int()> random) { m_random = std::move(random); }

    std::list<std::unique_ptr<RV3Particle>>& Particles() { return m_particles; }
    uint32_t GetVertexFormat() const { return m_vertexFormat; }
    uint32_t GetStride() const;
    uint32_t GetVertexCount() const { return m_vertexCount; }
    const uint8_t* GetVertices() const { return m_vertices.data(); }
    // The most particles a definition's "maxparticles" may ask for; more is taken as this.
    static constexpr int32_t kMaxParticleLimit = 100000;
    int32_t GetMaxParticles() const { return m_maxParticles; }
    float GetRateMin() const { return m_rateMin; }
    float GetRateMax() const { return m_rateMax; }
    int32_t GetOrientation() const { return m_orientation; }
    RV3Shader* GetShader() const { return m_shader; }
    RV3DynamicVBResource* GetVertexBuffer() const { return m_vertexBuffer; }

private:
    void ReadDefinition(RV3ConfigNode& definition);
    // The two quad axes shared by every particle (world and camera orientations).
    void SharedAxes(float up[3], float right[3]) const;
    void WriteParticle(const RV3Particle& particle, const float up[3], const float right[3]);
    bool FillVertexBuffer();
    void DropVertexBuffer();

    std::list<std::unique_ptr<RV3Particle>> m_particles;
    std::vector<uint8_t>  m_vertices;  // maxParticles x 6 vertices, grown when a burst overshoots
    std::string           m_shaderName;
    RV3Shader*            m_shader = nullptr;  // the shader manager's
    uint32_t              m_vertexFormat = kBaseFVF;
    RV3DynamicVBResource* m_vertexBuffer = nullptr;  // one reference held
    uint32_t              m_vertexCount = 0;
    int32_t               m_maxParticles = 2500;
    float                 m_rateMin = 5;
    float                 m_rateMax = 5;
    int32_t               m_orientation = kCamera;
    std::function<int()>  m_random;
};
