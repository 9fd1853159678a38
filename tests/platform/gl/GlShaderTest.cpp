/*
 * Runs GLSL shaders through the Direct3D style interface and checks how constants, textures and
 * render states reach them, and how unusable shaders are turned down. The fixture keeps one
 * full-size square in a vertex buffer and a matching declaration. A test creates its shaders,
 * binds them, sets constants through a ConstantTable or raw register calls, and then calls
 * DrawSquare. Constant registers belong to the device and not to a program, so they may be set
 * before a shader is bound. The last test works on captured debug output and the call log as well
 * as on return codes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GlTestSupport.h"
#include "platform/DebugOutput.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/D3DXShader.h"
#include "platform/gfx9/D3DXShaderCode.h"

using namespace gltest;

namespace {

// The layout must agree with kPosTexElements below: three floats put the texture coordinates at
// byte 12, and the vertex takes 20 bytes.
struct PosTexVertex {
    float x, y, z;
    float u, v;
};

const D3DVERTEXELEMENT9 kPosTexElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// The whole clip square as a strip, texture coordinates 0..1 from the top left.
const PosTexVertex kSquare[] = {
    {-1.0f, 1.0f, 0.5f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.5f, 1.0f, 0.0f},
    {-1.0f, -1.0f, 0.5f, 0.0f, 1.0f},
    {1.0f, -1.0f, 0.5f, 1.0f, 1.0f},
};

// The position is multiplied from the left, as a row vector. Register 200 is added after the
// matrix, so it shifts the result in clip space.
const char* const kTexturedVertexShader = R"(#version 330 core
in vec3 rv3_position0;
in vec2 rv3_texcoord0;
uniform mat4 WorldViewProjMat;
uniform vec4 TexOffset;
out vec2 uv;
void main() {
    uv = rv3_texcoord0 + TexOffset.xy;
    rv3_SetPosition(vec4(rv3_position0, 1.0) * WorldViewProjMat + rv3_vsConst[200]);
}
)";

// The three factors arrive by different routes: the texture through sampler unit 1, Tint through
// the constant table, and register 100 through a raw upload. A route that fails changes the
// colour.
const char* const kTexturedPixelShader = R"(#version 330 core
in vec2 uv;
layout(binding = 1) uniform sampler2D TexClr;
uniform vec4 Tint;
void main() {
    rv3_SetColor(texture(TexClr, uv) * Tint * rv3_psConst[100]);
}
)";

const char* const kFlatVertexShader = R"(#version 330 core
in vec3 rv3_position0;
void main() { rv3_SetPosition(vec4(rv3_position0, 1.0)); }
)";

// The colour comes from pixel register 0 whichever shader declares it.
const char* const kRegisterPixelShader = R"(#version 330 core
uniform vec4 Colour;
void main() { rv3_SetColor(Colour); }
)";

class gfx9_gl_shaders : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(device_->CreateVertexDeclaration(kPosTexElements, declaration_.Receive()), D3D_OK);
        // The size and offset of 0 in the Lock call below cover the whole buffer, so the copy may
        // fill it completely.
        ASSERT_EQ(device_->CreateVertexBuffer(sizeof kSquare, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                              square_.Receive()),
                  D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(square_->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, kSquare, sizeof kSquare);
        square_->Unlock();
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0), D3D_OK);
    }
    // The buffer and declaration go before the base class tears down.
    void TearDown() override {
        square_.Reset();
        declaration_.Reset();
        GlFixture::TearDown();
    }

    // Returns the result of the draw instead of asserting on it, so that a test can also expect a
    // refusal. The declaration and stream are bound again on each call. Four strip vertices give
    // the two triangles.
    HRESULT DrawSquare() {
        EXPECT_EQ(device_->SetVertexDeclaration(declaration_.Get()), D3D_OK);
        EXPECT_EQ(device_->SetStreamSource(0, square_.Get(), 0, sizeof(PosTexVertex)), D3D_OK);
        return device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }

    Ref<VertexDeclaration> declaration_;
    Ref<VertexBuffer> square_;
};

TEST_F(gfx9_gl_shaders, UniformsRawRegistersAndSamplerBindingsReachTheShaders) {
    Ref<ConstantTable> vsTable, psTable;
    Ref<VertexShader> vs = VertexShaderFrom(kTexturedVertexShader, &vsTable);
    Ref<PixelShader> ps = PixelShaderFrom(kTexturedPixelShader, &psTable);
    ASSERT_TRUE(vs && ps);
    ASSERT_EQ(device_->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(ps.Get()), D3D_OK);

    // Half size, moved left and up: the engine keeps the matrix transposed
    // and uploads it with SetMatrixTranspose.
    const D3DXMATRIX worldViewProj(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, -0.25f, 0.25f, 0, 1);
    D3DXMATRIX stored;
    D3DXMatrixTranspose(&stored, &worldViewProj);
    // The upload transposes a second time, which undoes the transposition above.
    ASSERT_EQ(vsTable->SetMatrixTranspose(device_.Get(), vsTable->GetConstantByName(nullptr, "WorldViewProjMat"),
                                          &stored),
              D3D_OK);
    const D3DXVECTOR4 offset(0.5f, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(vsTable->SetVector(device_.Get(), vsTable->GetConstantByName(nullptr, "TexOffset"), &offset), D3D_OK);
    // Only blue is halved, so the red and green quadrants keep their colour while white turns into
    // 0xFFFF80 and blue into 0x000080.
    const D3DXVECTOR4 tint(1.0f, 1.0f, 0.5f, 1.0f);
    ASSERT_EQ(psTable->SetVector(device_.Get(), psTable->GetConstantByName(nullptr, "Tint"), &tint), D3D_OK);
    // Raw registers, as skinning code uploads them: a quarter of the clip
    // square to the right, and a pixel factor of one.
    const float shift[4] = {0.25f, 0.0f, 0.0f, 0.0f}, one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(device_->SetVertexShaderConstantF(200, shift, 1), D3D_OK);
    ASSERT_EQ(device_->SetPixelShaderConstantF(100, one, 1), D3D_OK);

    Ref<Texture> texture = MakeTexture(Picture(4, 4, [](uint32_t x, uint32_t y) { return Quadrant(x, y, 4); }),
                                       D3DFMT_A8R8G8B8);
    // Stage 1 matches the binding declared in the pixel shader.
    ASSERT_EQ(device_->SetTexture(1, texture.Get()), D3D_OK);
    ASSERT_EQ(DrawSquare(), D3D_OK);

    const ImageBgra pixels = BackBufferPixels();
    ExpectMatchesReference(pixels, "shader_uniforms", 8);
    // The square covers x 16..47 and y 8..39; the texture is shifted by half
    // its width (wrapping), so green and white come first.
    EXPECT_EQ(Hex(pixels.At(15, 20)), Hex(0xFF202020));
    EXPECT_EQ(Hex(pixels.At(48, 20)), Hex(0xFF202020));
    EXPECT_EQ(Hex(pixels.At(20, 7)), Hex(0xFF202020));
    EXPECT_EQ(Hex(pixels.At(20, 40)), Hex(0xFF202020));
    // The centre of column 20 is 4.5 / 32 = 0.14 across the square. The offset makes u = 0.64, in
    // the right half of the texture, hence green. Column 44 reaches 0.89 + 0.5 = 1.39, which wraps
    // to 0.39, hence red.
    EXPECT_TRUE(Near(pixels.At(20, 12), 0xFF00FF00, 1)) << Hex(pixels.At(20, 12));
    EXPECT_TRUE(Near(pixels.At(44, 12), 0xFFFF0000, 1)) << Hex(pixels.At(44, 12));
    EXPECT_TRUE(Near(pixels.At(20, 36), 0xFFFFFF80, 1)) << Hex(pixels.At(20, 36));
    EXPECT_TRUE(Near(pixels.At(44, 36), 0xFF000080, 1)) << Hex(pixels.At(44, 36));
}

TEST_F(gfx9_gl_shaders, RegistersAreDeviceStateThatOutlivesShaderSwitches) {
    Ref<VertexShader> vs = VertexShaderFrom(kFlatVertexShader);
    Ref<PixelShader> first = PixelShaderFrom(kRegisterPixelShader);
    // The trailing comment makes the source text differ while the shader still behaves the same.
    Ref<PixelShader> second = PixelShaderFrom(std::string(kRegisterPixelShader) + "// another program\n");
    ASSERT_TRUE(vs && first && second);
    // Set before any shader is bound.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetPixelShaderConstantF(0, green, 1), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(first.Get()), D3D_OK);
    ASSERT_EQ(DrawSquare(), D3D_OK);
    EXPECT_EQ(Hex(BackBufferPixels().At(5, 5)), Hex(0xFF00FF00));

    // Changed while another program is current, then back to the first.
    ASSERT_EQ(device_->SetPixelShader(second.Get()), D3D_OK);
    // No clear is needed between the draws: the square covers the whole target, and its unchanged
    // depth of 0.5 passes Direct3D's default LESSEQUAL comparison.
    ASSERT_EQ(DrawSquare(), D3D_OK);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // GL stores uniform values per program. The new value must therefore reach the first program
    // when it is drawn again, although the second one was current when the register changed.
    ASSERT_EQ(device_->SetPixelShaderConstantF(0, red, 1), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(first.Get()), D3D_OK);
    ASSERT_EQ(DrawSquare(), D3D_OK);
    EXPECT_EQ(Hex(BackBufferPixels().At(5, 5)), Hex(0xFFFF0000));
}

TEST_F(gfx9_gl_shaders, AlphaTestAndClipPlanesActThroughThePreludeHelpers) {
    // Alpha falls from 1 at the left to 0 at the right.
    Ref<VertexShader> vs = VertexShaderFrom(R"(#version 330 core
in vec3 rv3_position0;
in vec2 rv3_texcoord0;
out float alpha;
void main() { alpha = 1.0 - rv3_texcoord0.x; rv3_SetPosition(vec4(rv3_position0, 1.0)); }
)");
    // The shader contains no discard of its own, so pixels that go missing are removed by what
    // rv3_SetColor and rv3_SetPosition add.
    Ref<PixelShader> ps = PixelShaderFrom(R"(#version 330 core
in float alpha;
void main() { rv3_SetColor(vec4(1.0, 1.0, 1.0, alpha)); }
)");
    ASSERT_TRUE(vs && ps);
    ASSERT_EQ(device_->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(ps.Get()), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 128), D3D_OK);
    // Keeps clip-space y <= 0: the lower half (shader planes are in clip space).
    const float lowerHalf[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    ASSERT_EQ(device_->SetClipPlane(0, lowerHalf), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 1), D3D_OK);
    ASSERT_EQ(DrawSquare(), D3D_OK);

    const ImageBgra pixels = BackBufferPixels();
    // Alpha at column 4 is about 0.93 and would pass the alpha test, so only the plane can have
    // removed this pixel.
    EXPECT_EQ(Hex(pixels.At(4, 16)), Hex(0xFF202020)) << "clipped away";
    // The shader's alpha of about 237 is stored in the target as well, so the alpha byte is masked
    // out and only the colour is compared.
    EXPECT_EQ(Hex(pixels.At(4, 48) | 0xFF000000), Hex(0xFFFFFFFF)) << "kept: opaque enough";
    // Row 48 is on the kept side of the plane. Alpha at column 60 is about 0.05, or 14 of 255,
    // well below the reference of 128.
    EXPECT_EQ(Hex(pixels.At(60, 48)), Hex(0xFF202020)) << "discarded by the alpha test";
}

TEST_F(gfx9_gl_shaders, ShadersGlCannotRunAreRefusedWithTheReason) {
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    // The text is gathered afresh on each call and still includes earlier messages, so the checks
    // below search for phrases specific to their own failure.
    auto said = [] {
        std::string all;
        for (const std::string& text : plat::CapturedDebugOutput()) all += text;
        return all;
    };

    // A compile error is reported at its line of the shader's own text.
    const std::string broken =
        "#version 330 core\nuniform vec4 Tint;\nvoid main() {\n  rv3_SetColor(Tint * nope);\n}\n";
    Ref<D3DXBuffer> code;
    Ref<ConstantTable> table;
    // This step succeeds even though the GLSL is faulty. The error only comes out when the device
    // creates the shader.
    ASSERT_EQ(D3DXCompileShader(broken.data(), static_cast<uint32_t>(broken.size()), nullptr, nullptr, "main",
                                "ps_3_0", 0, code.Receive(), nullptr, table.Receive()),
              D3D_OK);
    Ref<PixelShader> ps;
    EXPECT_EQ(device_->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), ps.Receive()),
              D3DERR_INVALIDCALL);
    EXPECT_FALSE(ps);
    EXPECT_NE(said().find("does not compile"), std::string::npos) << said();
    EXPECT_NE(said().find("0:4("), std::string::npos) << "line 4 of the shader's text: " << said();

    // Code of the other stage, and assembly, which GL cannot run.
    Ref<VertexShader> vs;
    // The same code was compiled for ps_3_0, so the vertex stage has to turn it down.
    EXPECT_EQ(device_->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), vs.Receive()),
              D3DERR_INVALIDCALL);
    // The container is filled in by hand and encoded, which produces assembly code without going
    // through D3DXCompileShader.
    D3DXShaderCode assembly;
    assembly.language = ShaderLanguage::Assembly;
    assembly.stage = ShaderStage::Vertex;
    assembly.major = 2;
    assembly.source = "vs_2_0\nmov oPos, v0\n";
    const std::vector<uint8_t> assembled = assembly.Encode();
    EXPECT_EQ(device_->CreateVertexShader(assembled.data(), static_cast<uint32_t>(assembled.size()), vs.Receive()),
              D3DERR_INVALIDCALL);
    EXPECT_NE(said().find("shader assembly"), std::string::npos) << said();

    // A pair that compiles but does not link: the draw is refused and logged.
    Ref<VertexShader> flat = VertexShaderFrom(kFlatVertexShader);
    // Elsewhere is declared but never defined. That is valid within one shader, so creation
    // succeeds, and the gap is only noticed when the two stages are linked for a draw.
    Ref<PixelShader> unresolved =
        PixelShaderFrom("#version 330 core\nvec4 Elsewhere();\nvoid main() { rv3_SetColor(Elsewhere()); }\n");
    ASSERT_TRUE(flat && unresolved);
    ASSERT_EQ(device_->SetVertexShader(flat.Get()), D3D_OK);
    ASSERT_EQ(device_->SetPixelShader(unresolved.Get()), D3D_OK);
    // The mark limits the log text examined below to the calls made from here on.
    const uint64_t mark = device_->Log().Mark();
    EXPECT_EQ(DrawSquare(), D3DERR_INVALIDCALL);
    EXPECT_NE(device_->Log().TextSince(mark).find("DrawPrimitive(TRIANGLESTRIP, 0, 2) = D3DERR_INVALIDCALL"),
              std::string::npos)
        << device_->Log().TextSince(mark);
    EXPECT_NE(said().find("do not link"), std::string::npos) << said();
    plat::CaptureDebugOutput(false);
}

}  // namespace
