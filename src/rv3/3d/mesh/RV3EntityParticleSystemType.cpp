/*
 * Particles that emitters add to one shared list are moved, expanded into two triangles each in a
 * byte array, copied to a dynamic vertex buffer and drawn as a triangle list. UpdateParticles
 * drives the building half: it moves and culls, then CacheGeometry rewrites the array and
 * FillVertexBuffer copies it. DrawParticles relies on what that left behind: the vertex count, the
 * filled buffer and a shader marked as prepared. The vertex format settles both stride and layout,
 * so GetStride and WriteParticle must change together.
 */
#include "rv3/3d/mesh/RV3EntityParticleSystemType.h"

#include <algorithm>
#include <cstring>

#include "platform/CrtRand.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace {

struct OrientationWord {
    const char* word;
    int32_t     orientation;
};
// The words stand in lower case because the definition's word is lowered before it is compared.
constexpr OrientationWord kOrientationWords[] = {
    {"world", RV3EntityParticleSystemType::kWorld},
    {"camera", RV3EntityParticleSystemType::kCamera},
    {"dir", RV3EntityParticleSystemType::kDir},
};

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

constexpr int32_t kWorldMatParam = 0;
constexpr int32_t kViewProjMatParam = 3;
constexpr int32_t kWorldViewProjMatParam = 4;
constexpr int32_t kCamUpParam = 29;
constexpr int32_t kCamRightParam = 30;

// Room for 100 particles at six vertices each, so small systems do not keep outgrowing their
// buffer.
constexpr uint32_t kMinBufferVertices = 600;

// Corner offsets along U and R, and the texture coordinates, of the two triangles of a quad.
struct Corner {
    float up, right, u, v;
};
// The two triangles share the diagonal from (-1, 1) to (1, -1). There is no index list, so its two
// corners are written twice, which makes six vertices per particle.
constexpr Corner kCorners[6] = {
    {-1, -1, 0, 1}, {-1, 1, 1, 1}, {1, -1, 0, 0}, {-1, 1, 1, 1}, {1, 1, 1, 0}, {1, -1, 0, 0},
};

// Packs r, g, b, a with alpha in the top byte: {1, 0.5, 0, 1} gives 255, 127, 0, 255 and so
// 0xFFFF7F00.
uint32_t PackColour(const float colour[4]) {
    // A colour's rates carry it past 0 and 1 over a particle's life; a byte
    // of such a value is undefined and, as compiled, wraps (-0.1 drew as 230).
    auto byte = [](float c) {
        const float v = c * 255.0f;
        // Written as a negated test so that a NaN also ends as 0 and never reaches the cast.
        if (!(v > 0.0f)) return 0u;
        if (v >= 255.0f) return 255u;
        return static_cast<uint32_t>(v);
    };
    return byte(colour[3]) << 24 | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
}

}  // namespace

RV3EntityParticleSystemType::RV3EntityParticleSystemType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityMeshType(app, definition), m_random(&plat::crt::rand) {
    // The definition comes first: the shader lookup needs its name, and the array size needs its
    // maximum and vertex format. The defaults give 2500 x 6 x 20 = 300000 bytes.
    if (definition) ReadDefinition(*definition);
    RV3ShaderManager* shaders = GetRenderHost() ? GetRenderHost()->GetShaderManager() : nullptr;
    if (shaders) m_shader = shaders->GetShader(m_shaderName);
    m_vertices.resize(static_cast<std::size_t>(std::max(m_maxParticles, 0)) * 6 * GetStride());
}

RV3EntityParticleSystemType::~RV3EntityParticleSystemType() {
    ClearParticles();
    DropVertexBuffer();
    ReleaseShaderParams();
}

// Rewinding before each lookup lets the keys stand in any order; a key that is absent leaves the
// member's default.
void RV3EntityParticleSystemType::ReadDefinition(RV3ConfigNode& definition) {
    definition.Rewind();
    if (definition.FindChild("particleshader")) definition.Scan("%s", &m_shaderName);
    bool flag = false;
    definition.Rewind();
    if (definition.FindChild("useframes") && definition.Scan("%b", &flag) && flag) m_vertexFormat |= kFramesFVF;
    flag = false;
    definition.Rewind();
    if (definition.FindChild("usecolour") && definition.Scan("%b", &flag) && flag) m_vertexFormat |= kColourFVF;

    definition.Rewind();
    if (definition.FindChild("particleorientation")) {
        std::string word;
        definition.Scan("%s", &word);
        const std::string lower = AsciiLower(word);
        const auto* found = std::find_if(std::begin(kOrientationWords), std::end(kOrientationWords),
                                         [&](const OrientationWord& entry) { return lower == entry.word; });
        if (found == std::end(kOrientationWords))
            RV3_THROW(RV3Exception, "Unknown particle orientation: " + word, "RV3EntityParticleSystemType");
        m_orientation = found->orientation;
    }

    definition.Rewind();
    if (definition.FindChild("maxparticles")) definition.GetChildInts(&m_maxParticles, 1);
    // The vertex store is sized from the maximum when the type is made: a
    // definition's absurd figure would otherwise ask for hundreds of gigabytes.
    m_maxParticles = std::min(m_maxParticles, kMaxParticleLimit);
    definition.Rewind();
    if (definition.FindChild("particlespersec")) definition.Scan("%f, %f", &m_rateMin, &m_rateMax);
    // A minimum of 20 with a maximum of 5 becomes 20 to 20, so an emitter's draw between the two
    // cannot fall below the minimum.
    m_rateMax = std::max(m_rateMax, m_rateMin);
    definition.Rewind();
}

std::unique_ptr<RV3EntityBase> RV3EntityParticleSystemType::CreateInstance() { return nullptr; }

uint32_t RV3EntityParticleSystemType::GetStride() const {
    // Twelve bytes of position and eight of texture coordinates, then four each for colour and
    // frame: 20, 24 or 28.
    return 20 + ((m_vertexFormat & kColourFVF) ? 4 : 0) + ((m_vertexFormat & kFramesFVF) ? 4 : 0);
}

bool RV3EntityParticleSystemType::UpdateParticle(RV3Particle& particle, float dtMs) {
    // Velocity is per second and time in milliseconds: a velocity of 2 over 50 ms moves the
    // particle 0.1.
    for (int axis = 0; axis < 3; ++axis) particle.position[axis] += particle.velocity[axis] * dtMs / 1000.0f;
    return true;
}

bool RV3EntityParticleSystemType::UpdateParticles(float dtMs) {
    if (dtMs > 0) {
        for (auto it = m_particles.begin(); it != m_particles.end();) {
            if (UpdateParticle(**it, dtMs))
                ++it;
            else
                it = m_particles.erase(it);
        }
    }
    // When the list has run empty the last build's vertices and count stay; DrawParticles tests
    // the list itself and draws nothing.
    if (!m_particles.empty()) {
        m_vertexCount = 0;
        CacheGeometry(false, m_shader);
    }
    return true;
}

// World quads lie in the x-z plane. For the camera orientation each axis is replaced by the shader
// manager's current value if that parameter exists, so the quads face the camera as it was when
// the vertices were built, not when they are drawn.
void RV3EntityParticleSystemType::SharedAxes(float up[3], float right[3]) const {
    const float worldUp[3] = {0, 0, 1};
    const float worldRight[3] = {1, 0, 0};
    std::copy(worldUp, worldUp + 3, up);
    std::copy(worldRight, worldRight + 3, right);
    if (m_orientation != kCamera) return;
    RV3ShaderManager* shaders = GetRenderHost() ? GetRenderHost()->GetShaderManager() : nullptr;
    if (!shaders) return;
    if (RV3ShaderParam* param = shaders->GetParam(kCamUpParam)) std::copy(param->Values(), param->Values() + 3, up);
    if (RV3ShaderParam* param = shaders->GetParam(kCamRightParam))
        std::copy(param->Values(), param->Values() + 3, right);
}

// Appends six vertices at m_vertexCount; the caller must have made room. With a stride of 20 the
// third particle starts at byte 12 x 20 = 240. A particle of size 2 at the origin with the world
// axes gets its first corner at (-2, 0, -2).
void RV3EntityParticleSystemType::WriteParticle(const RV3Particle& particle, const float up[3],
                                                const float right[3]) {
    const uint32_t stride = GetStride();
    const bool     colour = (m_vertexFormat & kColourFVF) != 0;
    const bool     frames = (m_vertexFormat & kFramesFVF) != 0;
    const uint32_t packed = PackColour(particle.colour);
    const float    s = particle.size;
    uint8_t*       out = m_vertices.data() + static_cast<std::size_t>(m_vertexCount) * stride;
    for (const Corner& corner : kCorners) {
        float position[3];
        for (int axis = 0; axis < 3; ++axis)
            position[axis] = particle.position[axis] + corner.up * s * up[axis] + corner.right * s * right[axis];
        std::size_t at = 0;
        auto put = [&](const void* data, std::size_t size) {
            std::memcpy(out + at, data, size);
            at += size;
        };
        // The order is fixed by the vertex format: position, diffuse colour, then texture
        // coordinates, with the frame as their third component.
        put(position, sizeof position);
        if (colour) put(&packed, 4);
        put(&corner.u, 4);
        put(&corner.v, 4);
        if (frames) put(&particle.frame, 4);
        out += stride;
    }
    m_vertexCount += 6;
}

int RV3EntityParticleSystemType::CacheGeometry(bool rebuild, RV3Shader* shader) {
    if (rebuild) FlushGeometry();
    // Every build writes the whole list afresh: appending to an earlier build would draw particles
    // twice and run past the array. Emission may overshoot the maximum by one burst, and every live
    // particle is still written.
    m_vertexCount = 0;
    const std::size_t needed = m_particles.size() * 6 * GetStride();
    if (m_vertices.size() < needed) m_vertices.resize(needed);
    // Reached with no particles and a maximum of zero or less.
    if (m_vertices.empty()) return 0;

    float up[3], right[3];
    SharedAxes(up, right);
    for (const auto& particle : m_particles) {
        // Each particle has its own axes here, taken from its x-z velocity and not normalised.
        // Velocity (3, 5, 4) gives up (3, 0, 4) and right (-4, 0, 3), both of length 5, so the
        // half edge is five times the size; without x-z motion the quad has no area.
        if (m_orientation == kDir) {
            const float dirUp[3] = {particle->velocity[0], 0, particle->velocity[2]};
            const float dirRight[3] = {-particle->velocity[2], 0, particle->velocity[0]};
            WriteParticle(*particle, dirUp, dirRight);
        } else {
            WriteParticle(*particle, up, right);
        }
    }
    FillVertexBuffer();
    return RV3EntityMeshType::CacheGeometry(false, shader);
}

bool RV3EntityParticleSystemType::FillVertexBuffer() {
    const uint32_t stride = GetStride();
    const uint32_t bytes = m_vertexCount * stride;
    // A buffer only released would keep its old size and the copy below would overrun it.
    if (m_vertexBuffer && m_vertexBuffer->GetSize() < bytes) DropVertexBuffer();
    if (!m_vertexBuffer) {
        RV3ResourceManager* resources = RV3ResourceManager::Instance();
        if (!resources) return false;
        // Twice the present need leaves room to grow: 40 particles need 240 vertices and get 600,
        // while 150 need 900 and get 1800.
        m_vertexBuffer = resources->CreateDynamicVBResource(
            m_vertexFormat, std::max(kMinBufferVertices, 2 * m_vertexCount), GetResourceName());
        if (!m_vertexBuffer) return false;
    }
    if (bytes == 0) return true;
    // FlushGeometry releases the device memory but keeps the buffer object, so it may have to be
    // cached again before the lock.
    if (!m_vertexBuffer->IsCached()) m_vertexBuffer->Cache();
    void* data = nullptr;
    if (!m_vertexBuffer->Lock(data) || !data) return false;
    std::memcpy(data, m_vertices.data(), bytes);
    m_vertexBuffer->Unlock();
    return true;
}

// Unlike FlushGeometry this also gives up the reference, so the next fill creates a buffer of a
// new size.
void RV3EntityParticleSystemType::DropVertexBuffer() {
    if (!m_vertexBuffer) return;
    m_vertexBuffer->Release();
    m_vertexBuffer->DecRef();
    m_vertexBuffer = nullptr;
}

int RV3EntityParticleSystemType::FlushGeometry() {
    if (m_vertexBuffer) m_vertexBuffer->Release();
    // With the count at zero DrawParticles draws nothing until the next build.
    m_vertexCount = 0;
    return RV3EntityMeshType::FlushGeometry();
}

bool RV3EntityParticleSystemType::DrawParticles(RV3Shader* shader, int32_t pass) {
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return false;
    // Nothing to draw counts as success, and is decided before the shader is looked at.
    if (m_particles.empty() || m_vertexCount == 0) return true;
    if (!shader) shader = m_shader;
    RV3ShaderManager* shaders = GetRenderHost() ? GetRenderHost()->GetShaderManager() : nullptr;
    if (!shader || !shaders || !IsShaderPrepared(shader->GetId())) return false;
    if (!shaderParamsCached && CacheShaderParams(false) != 1) return false;
    if (!shader->IsLoaded() || !m_vertexBuffer) return false;
    const auto& passes = shader->Passes();
    if (pass != -1 && (pass < 0 || static_cast<std::size_t>(pass) >= passes.size())) return false;

    // The vertices are already in world space. Fixed-function drawing therefore takes an identity
    // world matrix, and a vertex shader takes plain view-projection, transposed, as its
    // world-view-projection.
    if (!shader->UsesVertexShader()) {
        gfx9::D3DXMATRIX identity;
        gfx9::D3DXMatrixIdentity(&identity);
        shaders->SetMatrixParam(kWorldMatParam, &identity._11);
    } else if (RV3ShaderParam* viewProj = shaders->GetParam(kViewProjMatParam)) {
        gfx9::D3DXMATRIX transposed;
        const gfx9::D3DXMATRIX viewProjMatrix(viewProj->Values());
        gfx9::D3DXMatrixTranspose(&transposed, &viewProjMatrix);
        shaders->SetMatrixParam(kWorldViewProjMatParam, &transposed._11);
    }
    shaders->SetParams(shader->Params());
    // Set after the shader's own parameters, so the type's value is the later one where both name
    // the same parameter.
    shaders->SetParams(shaderParams);
    m_vertexBuffer->SetStreamSource(0, GetStride());
    device->SetFVF(m_vertexFormat);

    // Pass 2 runs the range 2 to 3; -1 with three passes runs 0 to 3.
    const std::size_t first = pass == -1 ? 0 : static_cast<std::size_t>(pass);
    const std::size_t last = pass == -1 ? passes.size() : first + 1;
    for (std::size_t index = first; index < last; ++index) {
        passes[index]->Apply();
        // Ten particles are 60 vertices and so 20 triangles.
        device->DrawPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, m_vertexCount / 3);
        passes[index]->End();
    }
    return true;
}

void RV3EntityParticleSystemType::ClearParticles() { m_particles.clear(); }
