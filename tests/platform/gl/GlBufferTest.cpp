/*
 * Draws coloured quads from vertex and index buffers and reads the back buffer to see which bytes
 * each draw used. Positions come from stream 0, while UseColour puts a single colour on stream 1,
 * so a pixel's colour tells which draw reached it. The fixture sets shaders, declaration and
 * render states once, and a test then only fills buffers, binds stream 0 and draws. Since the
 * quads cover different columns or rows, one readback at the end can judge several draws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GlTestSupport.h"
#include "platform/DebugOutput.h"

using namespace gltest;

namespace {

// Positions from stream 0, colours from stream 1.
const D3DVERTEXELEMENT9 kTwoStreams[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};

// The input names carry the usage and index of the elements in kTwoStreams: position 0 and colour
// 0. Both have to change together.
const char* const kColourVertexShader = R"(#version 330 core
in vec2 rv3_position0;
in vec4 rv3_color0;
out vec4 colour;
void main() {
    colour = rv3_color0;
    rv3_SetPosition(vec4(rv3_position0, 0.5, 1.0));
}
)";
const char* const kColourPixelShader = R"(#version 330 core
in vec4 colour;
void main() { rv3_SetColor(colour); }
)";

// A quad as a strip over clip x [x0, x1], y [y0, y1].
std::vector<Vertex2D> Quad(float x0, float y0, float x1, float y1) {
    // Top left, top right, bottom left, bottom right, as y1 is the upper edge in clip space. A
    // strip of these four vertices makes two triangles, hence the primitive count of 2 in the
    // draws.
    return {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
}

// Adds to GlFixture a pipeline that passes position and colour straight through, with depth test
// and culling off so that later quads simply cover earlier ones, whatever their winding.
class gfx9_gl_buffers : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A skip in the base SetUp does not leave this function by itself, and the calls below
        // need a device.
        if (IsSkipped()) return;
        vs_ = VertexShaderFrom(kColourVertexShader);
        ps_ = PixelShaderFrom(kColourPixelShader);
        ASSERT_TRUE(vs_ && ps_);
        ASSERT_EQ(device_->CreateVertexDeclaration(kTwoStreams, declaration_.Receive()), D3D_OK);
        ASSERT_EQ(device_->SetVertexShader(vs_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetPixelShader(ps_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    }
    void TearDown() override {
        vs_.Reset();
        ps_.Reset();
        declaration_.Reset();
        GlFixture::TearDown();
    }

    Ref<VertexBuffer> Buffer(uint32_t bytes, uint32_t usage) {
        Ref<VertexBuffer> vb;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns one.
        EXPECT_EQ(device_->CreateVertexBuffer(bytes, usage, 0, D3DPOOL_DEFAULT, vb.Receive()), D3D_OK);
        return vb;
    }
    // One colour for every vertex: a stream of stride 0.
    void UseColour(D3DCOLOR colour) {
        // Each call makes a new buffer rather than rewriting the old one, so the colour of an
        // earlier draw is never overwritten. The member keeps the buffer referenced for the draws
        // that follow.
        colours_ = Buffer(4, D3DUSAGE_WRITEONLY);
        void* data = nullptr;
        ASSERT_EQ(colours_->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, &colour, 4);
        colours_->Unlock();
        // With stride 0 every vertex reads the same four bytes, so one D3DCOLOR serves a quad of
        // any vertex count.
        ASSERT_EQ(device_->SetStreamSource(1, colours_.Get(), 0, 0), D3D_OK);
    }

    Ref<VertexShader> vs_;
    Ref<PixelShader> ps_;
    Ref<VertexDeclaration> declaration_;
    Ref<VertexBuffer> colours_;
};

TEST_F(gfx9_gl_buffers, WholeLocksWithNotedChunksAndDiscardsReachTheGpu) {
    Ref<VertexBuffer> shared = Buffer(1024, D3DUSAGE_WRITEONLY);
    void* data = nullptr;
    const std::vector<Vertex2D> left = Quad(-1, -1, -0.5f, 1), right = Quad(0.5f, -1, 1, 1);
    ASSERT_EQ(shared->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, left.data(), sizeof(Vertex2D) * 4);
    shared->Unlock();
    UseColour(0xFFFF0000);
    ASSERT_EQ(device_->SetStreamSource(0, shared.Get(), 0, sizeof(Vertex2D)), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);

    // The whole buffer locked for one chunk, the chunk noted as written.
    ASSERT_EQ(shared->Lock(0, 0, &data, 0), D3D_OK);
    // Only the bytes from 512 on are written and noted. The left quad at offset 0 is not written
    // again, and the green draw below relies on it still being there.
    std::memcpy(static_cast<uint8_t*>(data) + 512, right.data(), sizeof(Vertex2D) * 4);
    shared->NoteWrite(512, sizeof(Vertex2D) * 4);
    shared->Unlock();
    // The stream offset selects the chunk, so the draw still starts at vertex 0. The colour stream
    // is unchanged, which makes this quad red.
    ASSERT_EQ(device_->SetStreamSource(0, shared.Get(), 512, sizeof(Vertex2D)), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, shared.Get(), 0, sizeof(Vertex2D)), D3D_OK);
    UseColour(0xFF00FF00);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);

    // A dynamic buffer refilled under D3DLOCK_DISCARD after a draw from it.
    Ref<VertexBuffer> dynamic = Buffer(sizeof(Vertex2D) * 4, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
    const std::vector<Vertex2D> middle = Quad(-0.25f, -1, 0.25f, 1), top = Quad(-0.25f, 0.5f, 0.25f, 1);
    // The second quad covers only the upper quarter of the first. Blue can therefore show below it
    // only if the first draw kept its own content after the discard and refill.
    for (const std::vector<Vertex2D>* quad : {&middle, &top}) {
        ASSERT_EQ(dynamic->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(data, quad->data(), sizeof(Vertex2D) * 4);
        dynamic->Unlock();
        ASSERT_EQ(device_->SetStreamSource(0, dynamic.Get(), 0, sizeof(Vertex2D)), D3D_OK);
        UseColour(quad == &middle ? 0xFF0000FF : 0xFFFFFFFF);
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    }

    const ImageBgra pixels = BackBufferPixels();
    // On a target 64 pixels wide, clip x -1 to -0.5 is columns 0 to 15, -0.25 to 0.25 is 24 to 39,
    // and 0.5 to 1 is 48 to 63. Column 20 lies in a gap and keeps the clear colour. Clip y 0.5 to
    // 1 is rows 0 to 15, so row 4 is inside the second dynamic quad and row 40 is not.
    EXPECT_EQ(Hex(pixels.At(4, 32)), Hex(0xFF00FF00)) << "the first chunk, drawn again in green";
    EXPECT_EQ(Hex(pixels.At(60, 32)), Hex(0xFFFF0000)) << "the noted chunk";
    EXPECT_EQ(Hex(pixels.At(32, 40)), Hex(0xFF0000FF)) << "the first fill of the dynamic buffer";
    EXPECT_EQ(Hex(pixels.At(32, 4)), Hex(0xFFFFFFFF)) << "the second fill, after a discard";
    EXPECT_EQ(Hex(pixels.At(20, 32)), Hex(0xFF000000));
}

// A buffer made without the dynamic usage and rewritten between draws (the
// interface's sprite batches are) draws each new content, and the driver has
// nothing to say about how it is updated: no note per update on stderr.
TEST_F(gfx9_gl_buffers, AStaticBufferRewrittenBetweenDrawsDrawsEachContentWithoutDriverNotes) {
    // Capture starts before the buffer is made, so notes about its creation and first fill are
    // collected as well.
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    Ref<VertexBuffer> rewritten = Buffer(sizeof(Vertex2D) * 4, D3DUSAGE_WRITEONLY);
    UseColour(0xFFFFFFFF);
    void* data = nullptr;
    for (int step = 0; step < 8; ++step) {
        // A step of 0.25 in clip space is 8 pixels: step 0 covers columns 0 to 7, step 7 covers 56
        // to 63. The loop below samples column 4 of each strip, and a draw that used another
        // step's content would leave a strip black.
        const float left = -1.0f + 0.25f * static_cast<float>(step);
        const std::vector<Vertex2D> quad = Quad(left, -1, left + 0.25f, 1);
        ASSERT_EQ(rewritten->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, quad.data(), sizeof(Vertex2D) * 4);
        rewritten->Unlock();
        ASSERT_EQ(device_->SetStreamSource(0, rewritten.Get(), 0, sizeof(Vertex2D)), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    }
    const ImageBgra pixels = BackBufferPixels();
    for (uint32_t x = 4; x < 64; x += 8) EXPECT_EQ(Hex(pixels.At(x, 32)), Hex(0xFFFFFFFF)) << "column " << x;
    const std::vector<std::string> notes = plat::CapturedDebugOutput();
    plat::ClearCapturedDebugOutput();
    plat::CaptureDebugOutput(false);
    // Other driver messages are allowed; only one that mentions glBufferSubData fails the test.
    for (const std::string& note : notes) EXPECT_EQ(note.find("glBufferSubData"), std::string::npos) << note;
}

TEST_F(gfx9_gl_buffers, IndexedDrawsHonourStartIndexAndBaseVertex) {
    // Vertices 0-3 are the left quad, 4-7 the right one.
    std::vector<Vertex2D> vertices = Quad(-1, -1, -0.5f, 1);
    const std::vector<Vertex2D> right = Quad(0.5f, -1, 1, 1);
    vertices.insert(vertices.end(), right.begin(), right.end());
    Ref<VertexBuffer> vb = Buffer(static_cast<uint32_t>(vertices.size() * sizeof(Vertex2D)), D3DUSAGE_WRITEONLY);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex2D));
    vb->Unlock();
    // Two triangles of a strip order, after one index that is not drawn.
    const uint16_t indices[] = {3, 0, 1, 2, 2, 1, 3};
    Ref<IndexBuffer> ib;
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                         ib.Receive()),
              D3D_OK);
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    ASSERT_EQ(device_->SetIndices(ib.Get()), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, vb.Get(), 0, sizeof(Vertex2D)), D3D_OK);
    UseColour(0xFFFFFF00);
    // Base vertex 4, start index 1, two triangles. The leading 3 is passed over, and 0 1 2, 2 1 3
    // become vertices 4 5 6, 6 5 7, the right quad. The vertex range 0 and 4 is counted before the
    // base is added.
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 1, 2), D3D_OK);

    const ImageBgra pixels = BackBufferPixels();
    EXPECT_EQ(Hex(pixels.At(60, 32)), Hex(0xFFFFFF00));
    // With the base vertex ignored, the same indices would paint the left quad here.
    EXPECT_EQ(Hex(pixels.At(4, 32)), Hex(0xFF000000));
}

}  // namespace
