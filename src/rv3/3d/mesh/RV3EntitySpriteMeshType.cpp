/*
 * Turns a definition's texture keys into a rectangle of texture coordinates, and that rectangle
 * into a four-vertex quad kept in a chunk of the shared vertex buffer. The constructor reads the
 * keys once; CacheGeometry later builds the vertices from the stored values and copies them into
 * the chunk. Holding a chunk and having it placed are separate states: a flush gives up the space
 * but keeps the object for the next caching, and the destructor drops the reference. Changed
 * values reach the buffer only through a flush followed by another caching.
 */
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"

#include <cstring>

#include "rv3/3d/RV3RenderHost.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "rv3/types/RV3ExpressionNode.h"

namespace {

// Reads the current child's four expressions and evaluates each once; an
// empty value counts as 0. False when nothing could be compiled.
bool ReadFourExpressions(RV3ConfigNode& definition, float out[4]) {
    std::unique_ptr<RV3ExpressionNode> expressions[4];
    // Reads from the current child, so FindChild must have selected the key first. On failure out
    // stays unwritten and the caller must not use it.
    if (definition.GetChildExpressions(expressions, 4) != 1) return false;
    for (int i = 0; i < 4; ++i) out[i] = expressions[i] ? expressions[i]->Evaluate(nullptr, nullptr) : 0.0f;
    return true;
}

}  // namespace

RV3EntitySpriteMeshType::RV3EntitySpriteMeshType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityMeshType(app, definition) {
    if (definition != nullptr) ReadDefinition(*definition);
}

RV3EntitySpriteMeshType::~RV3EntitySpriteMeshType() {
    FlushResources();  // reaches this type's own FlushGeometry while this destructor runs
    // Comes after the flush, which still calls Release on the chunk: Release gives up its buffer
    // space, DecRef the reference held here.
    if (m_vertexChunk != nullptr) m_vertexChunk->DecRef();
}

void RV3EntitySpriteMeshType::ReadDefinition(RV3ConfigNode& definition) {
    // Each lookup starts from a rewound node, so the keys may stand in any order. The two sizes
    // are read first because the pixel rectangle below is divided by them.
    definition.Rewind();
    if (definition.FindChild("texturewidth")) definition.GetChildFloats(&m_textureWidth, 1);
    definition.Rewind();
    if (definition.FindChild("textureheight")) definition.GetChildFloats(&m_textureHeight, 1);

    float values[4];
    definition.Rewind();
    if (definition.FindChild("texturecoord")) {
        // The presence of "texturecoord" alone decides: when its expressions cannot be read, the
        // earlier coordinates stay and the pixel key is not tried.
        if (ReadFourExpressions(definition, values)) {
            m_texCoordStart[0] = values[0];
            m_texCoordStart[1] = values[1];
            m_texCoordEnd[0] = values[2];
            m_texCoordEnd[1] = values[3];
        }
    } else {
        definition.Rewind();
        if (definition.FindChild("texturecoordpxl") && ReadFourExpressions(definition, values)) {
            // With a 512 x 512 texture, the pixels 128 0 256 64 give the start (0.25, 0) and the
            // end (0.5, 0.125).
            m_texCoordStart[0] = values[0] / m_textureWidth;
            m_texCoordStart[1] = values[1] / m_textureHeight;
            m_texCoordEnd[0] = values[2] / m_textureWidth;
            m_texCoordEnd[1] = values[3] / m_textureHeight;
        }
    }
    definition.Rewind();
}

std::unique_ptr<RV3EntityBase> RV3EntitySpriteMeshType::CreateInstance() {
    return std::make_unique<RV3EntitySpriteMesh>(this);
}

bool RV3EntitySpriteMeshType::IsA(uint32_t classId) const {
    return classId == kRV3ClassSPRM || RV3EntityMeshType::IsA(classId);
}

int RV3EntitySpriteMeshType::SetFloatProperty(int32_t id, float) {
    return id == kPropertyQuiet1 || id == kPropertyQuiet2 ? 1 : 0;
}

int RV3EntitySpriteMeshType::GetFloatProperty(int32_t id, float&) {
    return id == kPropertyQuiet1 || id == kPropertyQuiet2 ? 1 : 0;
}

int RV3EntitySpriteMeshType::SetVector2Property(int32_t id, float x, float y) {
    float* target = id == kPropertyTexCoordStart ? m_texCoordStart
                    : id == kPropertyTexCoordEnd ? m_texCoordEnd
                                                 : nullptr;
    if (target == nullptr) return 0;
    // An unchanged pair costs no rebuild. A changed one must flush, because CacheGeometry leaves a
    // placed chunk as it is and the old coordinates would go on being drawn.
    if (target[0] != x || target[1] != y) {
        target[0] = x;
        target[1] = y;
        FlushResources();
    }
    return 1;
}

void RV3EntitySpriteMeshType::SetQuadOffset(float x, float y) {
    m_quadOffset[0] = x;
    m_quadOffset[1] = y;
}

void RV3EntitySpriteMeshType::BuildVertices(float out[20]) const {
    // Corner order (-,-), (+,-), (-,+), (+,+) makes a two-triangle strip.
    const float ox = m_quadOffset[0];
    // The quad reaches half a unit to each side of its centre: an offset of (0.5, 0) spans x from
    // 0 to 1 and y from -0.5 to 0.5.
    const float oy = m_quadOffset[1];
    const float corners[4][5] = {
        {ox - 0.5f, oy - 0.5f, 0.0f, m_texCoordStart[0], m_texCoordStart[1]},
        {ox + 0.5f, oy - 0.5f, 0.0f, m_texCoordEnd[0], m_texCoordStart[1]},
        {ox - 0.5f, oy + 0.5f, 0.0f, m_texCoordStart[0], m_texCoordEnd[1]},
        {ox + 0.5f, oy + 0.5f, 0.0f, m_texCoordEnd[0], m_texCoordEnd[1]},
    };
    // Four rows of five floats fill out exactly. Each row must keep the order of the vertex
    // format, position before texture coordinate.
    std::memcpy(out, corners, sizeof(corners));
}

int RV3EntitySpriteMeshType::CacheGeometry(bool rebuild, RV3Shader* shader) {
    // Flushing unplaces the chunk, so the test below fails and the quad is built again.
    if (rebuild) FlushGeometry();
    if (IsGeometryCached() != 1) {
        RV3RenderHost* render = GetRenderHost();
        RV3ResourceManager* resources = render != nullptr ? render->GetResourceManager() : nullptr;
        if (render == nullptr || render->GetDevice() == nullptr) return 0;
        float vertices[20];
        BuildVertices(vertices);
        // The chunk outlives a flush, so it is created on the first caching only and the resource
        // manager is not needed afterwards.
        if (m_vertexChunk == nullptr) {
            if (resources == nullptr) return 0;
            m_vertexChunk = resources->CreateSharedVBChunk(m_vertexFormat, 4, GetResourceName());
            if (m_vertexChunk == nullptr) return 0;
        }
        // A lock can fail (or raise) after placing the chunk: unplace it, or
        // the unfilled chunk would count as cached and be drawn.
        void* target = nullptr;
        bool locked = false;
        try {
            locked = m_vertexChunk->Lock(target);
        } catch (...) {
            m_vertexChunk->Release();
            throw;
        }
        if (!locked) {
            m_vertexChunk->Release();
            return 0;
        }
        std::memcpy(target, vertices, sizeof(vertices));
        m_vertexChunk->Unlock();
    }
    // Reached also when the quad was already cached, since the shader passed in may be one not yet
    // prepared.
    return RV3EntityMeshType::CacheGeometry(rebuild, shader);
}

int RV3EntitySpriteMeshType::FlushGeometry() {
    if (m_vertexChunk != nullptr) m_vertexChunk->Release();
    return RV3EntityMeshType::FlushGeometry();
}

int RV3EntitySpriteMeshType::IsGeometryCached() const {
    // Both tests are needed: after a flush the chunk still exists but holds no space.
    return m_vertexChunk != nullptr && m_vertexChunk->IsCached() ? 1 : 0;
}
