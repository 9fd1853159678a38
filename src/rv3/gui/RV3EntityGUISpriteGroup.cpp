/*
 * Collects textured quads on the CPU and draws them from one vertex buffer. The Add methods and
 * ClearSprites change m_quads and set m_dirty; Think then has UpdateVertexBuffer copy the list
 * into the buffer and record in m_drawnCount how many quads it holds. Draw goes by that count and
 * not by the list, so quads added after a Think show up only once the next upload is done. A
 * buffer lost with the device is refilled the same way, because m_quads stays the master copy.
 */
#include "rv3/gui/RV3EntityGUISpriteGroup.h"

#include <cmath>
#include <cstring>

#include "platform/gfx9/D3DXMath.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/xml/RV3Color.h"

namespace {

constexpr uint32_t kSpriteGroupCacheError = 15;
constexpr uint32_t kTexturedFormat = 0x102;
constexpr uint32_t kColouredFormat = 0x142;
// These sizes must match what WriteVertices puts out: 12 bytes of position and 8 of texture
// coordinate make 20, and 4 more for the colour make 24.
constexpr uint32_t kTexturedVertexSize = 20;
constexpr uint32_t kColouredVertexSize = 24;
constexpr int32_t kWorldMatParam = 0;
// Draw reads this parameter and writes its product with the element's transform to parameter 4;
// without a vertex shader it sets parameter 0 instead.
constexpr int32_t kViewProjMatParam = 3;
constexpr int32_t kWorldViewProjMatParam = 4;

// The corners a quad's six vertices take: top-left, top-right, bottom-left, bottom-left, top-right, bottom-right.
constexpr int kVertexCorner[6] = {0, 1, 3, 3, 1, 2};

}  // namespace

RV3EntityGUISpriteGroup::RV3EntityGUISpriteGroup(RV3EntityBaseType* type) : RV3EntityGUIElement(type) {}

RV3EntityGUISpriteGroup::~RV3EntityGUISpriteGroup() {
    if (m_vertexBuffer) m_vertexBuffer->DecRef();
}

// A type of another class, or none, counts as uncoloured.
bool RV3EntityGUISpriteGroup::UsesColour() const {
    const auto* type = dynamic_cast<const RV3EntityGUISpriteGroupType*>(GetType());
    return type && type->GetUseColour();
}

void RV3EntityGUISpriteGroup::AddSprite(float x, float y, float width, float height, float u, float v,
                                        float textureWidth, float textureHeight, float degrees, float red, float green,
                                        float blue, float alpha) {
    // Corners clockwise from the top-left: top-left, top-right, bottom-right, bottom-left.
    gfx9::D3DXVECTOR2 corners[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    // The corners are moved so that the centre lies at the origin, turned, and moved back. For a
    // quad at (0, 0) of 10 by 20 turned by 90 degrees, the top-left corner becomes (-5, -10), then
    // (10, -5), and ends at (15, 5).
    if (degrees != 0.0f) {
        const gfx9::D3DXVECTOR2 centre(x + width / 2.0f, y + height / 2.0f);
        for (gfx9::D3DXVECTOR2& corner : corners) corner = corner - centre;
        gfx9::D3DXMATRIX rotation;
        gfx9::D3DXMatrixRotationZ(&rotation, degrees / 180.0f * 3.1415927f);
        gfx9::D3DXVec2TransformCoordArray(corners, sizeof(gfx9::D3DXVECTOR2), corners, sizeof(gfx9::D3DXVECTOR2),
                                          &rotation, 4);
        for (gfx9::D3DXVECTOR2& corner : corners) corner = corner + centre;
    }
    // Same corner order as the positions, so one index from kVertexCorner picks both.
    const float cornerUV[4][2] = {
        {u, v}, {u + textureWidth, v}, {u + textureWidth, v + textureHeight}, {u, v + textureHeight}};
    RV3SpriteQuad& quad = m_quads.emplace_back();
    // The colour is stored whatever the type says; WriteVertices leaves it out for uncoloured
    // types.
    const uint32_t colour = ColourToARGB(red, green, blue, alpha);
    for (int i = 0; i < 6; ++i) {
        const int corner = kVertexCorner[i];
        quad.position[i][0] = corners[corner].x;
        quad.position[i][1] = corners[corner].y;
        quad.uv[i][0] = cornerUV[corner][0];
        quad.uv[i][1] = cornerUV[corner][1];
        quad.colour[i] = colour;
    }
    m_dirty = true;
}

void RV3EntityGUISpriteGroup::AddSpriteRect(float left, float top, float right, float bottom, float u0, float v0,
                                            float u1, float v1, float /*unused*/, float red, float green, float blue,
                                            float alpha) {
    // Differences are passed on, so a u1 below u0 gives a negative texture width and mirrors the
    // picture.
    AddSprite(left, top, right - left, bottom - top, u0, v0, u1 - u0, v1 - v0, 0.0f, red, green, blue, alpha);
}

// Each step must move on: a tile of no positive finite size, or one that
// adds nothing at this magnitude (x + w == x), would never end the walk.
void RV3EntityGUISpriteGroup::AddTiledSprites(float x, float y, float width, float height, float tileWidth,
                                              float tileHeight, float u, float v, float textureWidth,
                                              float textureHeight) {
    // The negated comparison also turns away NaN. A width of zero or less needs no such test, as
    // the inner loop then never starts.
    if (!(y + height > y)) return;
    if (!(tileWidth > 0.0f) || !(tileHeight > 0.0f) || !std::isfinite(tileWidth) || !std::isfinite(tileHeight)) return;
    const float right = x + width;
    const float bottom = y + height;
    for (float ty = y; ty < bottom; ty += tileHeight) {
        if (ty + tileHeight == ty) return;
        float h = tileHeight;
        float th = textureHeight;
        // The last row keeps the texture's scale by cutting both by the same share. With a height
        // of 100 and tiles of 40, rows start at 0, 40 and 80, and the last is 20 high with half of
        // textureHeight.
        if (bottom < ty + tileHeight) {
            h = bottom - ty;
            th = textureHeight * h / tileHeight;
        }
        for (float tx = x; tx < right; tx += tileWidth) {
            if (tx + tileWidth == tx) return;
            float w = tileWidth;
            float tw = textureWidth;
            if (tx + tileWidth > right) {
                w = right - tx;
                tw = textureWidth * w / tileWidth;
            }
            AddSprite(tx, ty, w, h, u, v, tw, th, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
}

void RV3EntityGUISpriteGroup::ClearSprites() {
    m_quads.clear();
    // Zeroed here because UpdateVertexBuffer returns early for an empty list and would leave the
    // old count for Draw. The buffer itself is kept for the next quads.
    m_drawnCount = 0;
    m_dirty = true;
}

bool RV3EntityGUISpriteGroup::QuadsContain(float x, float y) const {
    for (const RV3SpriteQuad& quad : m_quads) {
        // Vertices 0, 1 and 2 are the top-left, top-right and bottom-left corners.
        if (x >= quad.position[0][0] && x <= quad.position[1][0] && y >= quad.position[1][1] &&
            y <= quad.position[2][1])
            return true;
    }
    return false;
}

bool RV3EntityGUISpriteGroup::EnsureBuffer(uint32_t format, uint32_t vertexSize) {
    // Worked out in 64 bits so that the limit test below sees the true size: 1000 coloured quads
    // need 1000 * 6 * 24 = 144000 bytes.
    const auto needed = static_cast<uint64_t>(m_quads.size()) * 6u * vertexSize;
    // A buffer larger than needed is kept, so clearing and refilling with fewer quads makes no new
    // one.
    if (m_vertexBuffer && m_vertexBuffer->IsCached() && m_vertexBuffer->GetSize() >= needed) return true;
    RV3ResourceManager* resources = RV3ResourceManager::Instance();
    if (!resources || needed > UINT32_MAX) return false;
    const RV3EntityBaseType* type = GetType();
    const std::string name = type ? type->GetKey().className + "|" + type->GetKey().typeName : std::string("|");
    RV3DynamicVBResource* made =
        resources->CreateDynamicVBResource(format, static_cast<uint32_t>(m_quads.size() * 6), name);
    // The old buffer is let go even when making the new one failed; the member is then null and
    // the answer false.
    if (m_vertexBuffer) m_vertexBuffer->DecRef();
    m_vertexBuffer = made;
    return m_vertexBuffer != nullptr;
}

// The memory at out must hold six vertices per quad, and colour must agree with the vertex size
// given to EnsureBuffer, since nothing is checked here.
void RV3EntityGUISpriteGroup::WriteVertices(uint8_t* out, bool colour) const {
    for (const RV3SpriteQuad& quad : m_quads) {
        for (int i = 0; i < 6; ++i) {
            std::memcpy(out, quad.position[i], sizeof quad.position[i]);
            out += sizeof quad.position[i];
            if (colour) {
                std::memcpy(out, &quad.colour[i], sizeof quad.colour[i]);
                out += sizeof quad.colour[i];
            }
            std::memcpy(out, quad.uv[i], sizeof quad.uv[i]);
            out += sizeof quad.uv[i];
        }
    }
}

int RV3EntityGUISpriteGroup::UpdateVertexBuffer() {
    if (m_quads.empty()) return 1;
    // Unchanged quads still have to be written again when the device has lost the buffer.
    if (!m_dirty && m_vertexBuffer && m_vertexBuffer->IsCached()) return 1;
    const bool colour = UsesColour();
    // Cleared before anything can fail, so that after a failed upload Draw finds nothing to draw
    // rather than an outdated count.
    m_drawnCount = 0;
    m_dirty = false;
    if (!EnsureBuffer(colour ? kColouredFormat : kTexturedFormat, colour ? kColouredVertexSize : kTexturedVertexSize))
        return 0;
    void* data = nullptr;
    if (!m_vertexBuffer->Lock(data) || !data) return 0;
    WriteVertices(static_cast<uint8_t*>(data), colour);
    m_vertexBuffer->Unlock();
    m_drawnCount = static_cast<uint32_t>(m_quads.size());
    return 1;
}

void RV3EntityGUISpriteGroup::Think(float frameMs) {
    {
        // The inner block ends the profile section before the element's own Think, which is thus
        // not counted in it.
        RV3ProfileScope section("cachespritegroup", __LINE__);
        if (RV3Profiler::Instance().IsRecording() && GetType()) RV3Profiler::Instance().TagFrame(GetType()->GetKey().typeName);
        if (UpdateVertexBuffer() != 1) {
            std::wstring message = LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kSpriteGroupCacheError));
            ReplaceAll(message, L"%NAME%", ToWide(GetName()));
            RV3_THROW(RV3Exception, message, "Gui\\RV3EntityGUISpriteGroup");
        }
    }
    RV3EntityGUIElement::Think(frameMs);
}

// Setting the present size again must not cause an upload, hence the test ahead of the base's
// work.
void RV3EntityGUISpriteGroup::SetSize(float width, float height) {
    if (width == GetWidth() && height == GetHeight()) return;
    m_dirty = true;
    RV3EntityGUIElement::SetSize(width, height);
}

bool RV3EntityGUISpriteGroup::ContainsPoint(const RV3Vector& /*local*/) const { return false; }

int RV3EntityGUISpriteGroup::Draw() {
    const RV3GUIHost* host = GetHost();
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!host || !host->HasDisplay() || !device) return 0;
    // Having nothing to show counts as success; 0 is kept for a missing display, device or usable
    // shader.
    if (!IsVisible() || m_drawnCount == 0 || !m_vertexBuffer || !m_vertexBuffer->IsCached()) return 1;
    // Unscaled, because the vertices are already in local units; the scaled form would multiply
    // the element's size in as well.
    UpdateTransform(false);
    RV3EntityGUIElementType* type = GetElementType();
    RV3Shader* shader = type ? type->GetDrawShader() : nullptr;
    RV3ShaderManager* shaders = GetShaderManager();
    if (!shader || !shaders || shader->SelectMethod() != 1) return 0;
    if (shader->UsesVertexShader()) {
        if (RV3ShaderParam* viewProj = shaders->GetParam(kViewProjMatParam); viewProj && viewProj->Values()) {
            // Vertex shaders take rows as registers, hence the transpose.
            const gfx9::D3DXMATRIX vp(viewProj->Values());
            gfx9::D3DXMATRIX product;
            gfx9::D3DXMATRIX transposed;
            gfx9::D3DXMatrixMultiply(&product, &GetTransform(), &vp);
            gfx9::D3DXMatrixTranspose(&transposed, &product);
            shaders->SetMatrixParam(kWorldViewProjMatParam, transposed.m[0]);
        }
    } else {
        shaders->SetMatrixParam(kWorldMatParam, GetTransform().m[0]);
    }
    ApplyShaderParams();
    const bool clipping = m_clip.right - m_clip.left > 0.0f;
    ScissorState saved;
    if (clipping) SetScissor(saved, true, &m_clip);
    // Runs before the declaration and stream are set, so whatever the element binds cannot replace
    // them for the passes below.
    RV3EntityGUIElement::Draw();
    shader->SetVertexDeclaration();
    m_vertexBuffer->SetStreamSource(0, 0);
    for (const auto& pass : shader->Passes()) {
        pass->Apply();
        // Two triangles per quad: 50 uploaded quads give 100 triangles from 300 vertices.
        device->DrawPrimitive(gfx9::D3DPT_TRIANGLELIST, 0, m_drawnCount * 2);
        pass->End();
    }
    if (clipping) RestoreScissor(saved);
    return 1;
}
