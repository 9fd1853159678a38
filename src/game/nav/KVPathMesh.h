#pragma once
// The flat ribbon drawn on the ground along a path: a brigade's route, a
// path search's result, a trade route's course. A chain of lines and arcs
// becomes one textured triangle strip with a rounded start piece and an end
// piece, coloured along its length by colour keys. Its owner holds it on the
// heap, rebuilds it when the path changes and draws it with its own shader.
//
// Texture layout along v: start piece 0 .. 0.25, body 0.375, the approach to
// the end 0.5, end piece 0.75 (0 for end style 1); across, u runs from 0 on
// the left side to 0.125 on the right.
//
// A path search builds and draws one for its chain
// (KVPathSearch::BuildPathMesh, DrawPathMesh); a commandable object holds one
// for its range ring.

#include <cstdint>
#include <vector>

class RV3App;
class RV3DynamicVBResource;
class RV3PathSegment;
class RV3Shader;

// A colour from a distance along the path on; keys come in increasing distance.
struct KVPathColourKey {
    float distance = 0.0f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
};

// One vertex of the strip in vertex format 0x142.
struct KVPathMeshVertex {
    float    x;  // the path point's second map coordinate
    float    y;  // 0
    float    z;  // the path point's first map coordinate
    uint32_t colour;
    float    u;
    float    v;
};
static_assert(sizeof(KVPathMeshVertex) == 24);

class KVPathMesh {
public:
    static constexpr uint32_t kVertexFormat = 0x142;
    static constexpr uint32_t kMaxVertices = 5000;

    // No buffer, no primitives.
    explicit KVPathMesh(RV3App* application);
    KVPathMesh(const KVPathMesh&) = delete;
    KVPathMesh& operator=(const KVPathMesh&) = delete;
    virtual ~KVPathMesh();

    // Lets go of the vertex buffer; the next build makes a new one.
    void Release();
    // A resident buffer, made on first use; false when none can be had.
    bool EnsureBuffer();
    // Rebuilds the strip from the chain starting at path distance
    // startDistance. End style 0 draws no textured ends; 1 and 2 draw the
    // start piece and pick the end piece's texture row.
    void Build(const RV3PathSegment* first, float startDistance, float width, int32_t endStyle,
               const std::vector<KVPathColourKey>& keys);
    // Draws the strip once per shader pass; nothing without buffer, primitives or shader.
    void Draw(RV3Shader* shader);

    RV3DynamicVBResource* GetVertexBuffer() const { return m_vertexBuffer; }
    int32_t GetPrimitiveCount() const { return m_primitiveCount; }
    RV3App* GetApplication() const { return m_application; }

private:
    RV3DynamicVBResource* m_vertexBuffer = nullptr;  // one reference held
    int32_t               m_primitiveCount = 0;
    RV3App*               m_application;
};
