/*
 * Checks that textures reach the shaders through the GL backend as Direct3D defines them: formats,
 * partial updates, cube and volume layout, and sampler states. The tests share one pattern:
 * DrawWith prepares a small device and a pixel shader, textures are bound to the stage named by
 * the shader's `layout(binding = N)`, Draw covers the whole target, and BackBufferPixels reads the
 * result. Back buffers are a few pixels wide so that a pixel stands for one texel, probe or face.
 * DrawWith has to come first, since it may replace the device, and textures belong to the device
 * that made them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GlTestSupport.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/ImagePixels.h"

using namespace gltest;

namespace {

// A triangle strip in clip space, top left first, wound clockwise so that default culling keeps
// it. kClipToUvVertexShader turns (-1, 1) into uv (0, 0) and (1, -1) into uv (1, 1).
const Vertex2D kWholeTarget[] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};

// Each pixel shows what sampler 0 holds at the back buffer's own position.
const char* const kShowTexture = R"(#version 330 core
in vec2 uv;
layout(binding = 0) uniform sampler2D Tex;
void main() { rv3_SetColor(texture(Tex, uv)); }
)";

// Pixel x samples u = Probe[x] on the middle row.
const char* const kProbeTexture = R"(#version 330 core
layout(binding = 0) uniform sampler2D Tex;
uniform vec4 Probe;
void main() { rv3_SetColor(texture(Tex, vec2(Probe[int(gl_FragCoord.x)], 0.5))); }
)";

// Keeps a device of the size last asked for, together with the vertex shader and declaration made
// on it, so that a further DrawWith of the same size swaps only the pixel shader.
class gfx9_gl_textures : public GlFixture {
protected:
    // Draws the whole back buffer (of the given size) with a pixel shader.
    void DrawWith(const std::string& pixelShader, uint32_t width, uint32_t height,
                  Ref<ConstantTable>* table = nullptr) {
        // The sizes start at 0, so the first call replaces the 64 x 64 device from the fixture's
        // SetUp. Render and sampler states begin at their defaults on a new device, but carry over
        // when the device is kept.
        if (!device_ || width != width_ || height != height_) {
            // Without a depth buffer, repeated draws at the same depth of 0.5 simply overwrite one
            // another, and no Clear is needed between them.
            device_ = MakeDevice(width, height, D3DFMT_UNKNOWN);
            width_ = width;
            height_ = height;
            // Shaders and declarations are tied to their device, so both are made anew with it.
            vs_ = VertexShaderFrom(kClipToUvVertexShader);
            ASSERT_EQ(device_->CreateVertexDeclaration(kPositionOnly, declaration_.Receive()), D3D_OK);
        }
        shown_ = PixelShaderFrom(pixelShader, table);
        // The ASSERTs here return from DrawWith alone; the test that called it carries on with its
        // next statement.
        ASSERT_TRUE(vs_ && shown_);
        ASSERT_EQ(device_->SetVertexShader(vs_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetPixelShader(shown_.Get()), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.Get()), D3D_OK);
    }
    void Draw() {
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kWholeTarget, sizeof(Vertex2D)), D3D_OK);
    }
    // Releases the objects made on the device before the base class lets go of the device itself.
    void TearDown() override {
        shown_.Reset();
        vs_.Reset();
        declaration_.Reset();
        GlFixture::TearDown();
    }

    uint32_t width_ = 0, height_ = 0;
    Ref<VertexShader> vs_;
    Ref<PixelShader> shown_;
    Ref<VertexDeclaration> declaration_;
};

// Two by two blocks of four colours with four alphas.
ImageBgra FourColours() {
    return Picture(4, 4, [](uint32_t x, uint32_t y) -> D3DCOLOR {
        const D3DCOLOR colours[] = {0xFFFF0000, 0xC000FF00, 0x400000FF, 0x80FFFFFF};
        return colours[(y / 2) * 2 + x / 2];
    });
}

TEST_F(gfx9_gl_textures, EveryFormatSamplesAsTheLayerReadsIt) {
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,   D3DFMT_R5G6B5,
                                 D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4,
                                 D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_L8,       D3DFMT_A8L8,
                                 D3DFMT_DXT1,     D3DFMT_DXT3,     D3DFMT_DXT5};
    // Four by four pixels for a 4 x 4 texture: pixel x samples u = (x + 0.5) / 4, the centre of
    // texel x, so neighbouring texels do not mix.
    DrawWith(kShowTexture, 4, 4);
    for (D3DFORMAT format : formats) {
        // Names the format in failure messages by its number, such as 00000015 for
        // D3DFMT_A8R8G8B8.
        SCOPED_TRACE(Hex(format));
        Ref<Texture> texture = MakeTexture(FourColours(), format);
        ASSERT_TRUE(texture);
        // What the layer's own conversion reads from the bytes stored.
        D3DLOCKED_RECT locked{};
        // The expectation is decoded from the stored bytes, not taken from FourColours, because
        // most of these formats lose precision or whole channels. What is compared is the GPU's
        // reading against DecodePixels; the tolerance of 3 leaves room for rounding when narrow
        // channels are widened to eight bits.
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        ImageBgra expected(4, 4);
        DecodePixels(format, static_cast<const uint8_t*>(locked.pBits), static_cast<uint32_t>(locked.Pitch), 4, 4,
                     expected.Data());
        texture->UnlockRect(0);

        ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
        Draw();
        const ImageBgra drawn = BackBufferPixels();
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                EXPECT_TRUE(Near(drawn.At(x, y), expected.At(x, y), 3))
                    << x << ", " << y << ": " << Hex(drawn.At(x, y)) << " instead of " << Hex(expected.At(x, y));
    }
}

TEST_F(gfx9_gl_textures, LocksAndUpdateTextureReachTheGpuCopy) {
    DrawWith(kShowTexture, 8, 8);
    const ImageBgra red = Picture(8, 8, [](uint32_t, uint32_t) { return 0xFFFF0000; });
    // UpdateTexture copies from a system memory texture to one in the default pool, which is why
    // two textures are needed. This first update carries the whole picture across, and the check
    // of the last pixel confirms it before the partial changes start.
    Ref<Texture> staging = MakeTexture(red, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    Ref<Texture> target;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, target.Receive()), D3D_OK);
    ASSERT_EQ(device_->UpdateTexture(staging.Get(), target.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, target.Get()), D3D_OK);
    Draw();
    EXPECT_EQ(Hex(BackBufferPixels().At(7, 7)), Hex(0xFFFF0000));

    // Only what a lock dirtied goes across: blue in a rectangle, green
    // written past the dirty bookkeeping.
    D3DLOCKED_RECT locked{};
    const RECT corner{2, 1, 5, 4};
    // With a rectangle, `pBits` points at its top left texel, so the loops count from 0. Right and
    // bottom are exclusive: {2, 1, 5, 4} covers x 2 to 4 and y 1 to 3. Bytes lie in the order B,
    // G, R, A, so FF 00 00 FF is opaque blue.
    ASSERT_EQ(staging->LockRect(0, &locked, &corner, 0), D3D_OK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, "\xFF\x00\x00\xFF", 4);
    staging->UnlockRect(0);
    // This flag keeps the lock from marking the texture dirty. The green written at (7, 7)
    // therefore stays in `staging`, and the final loop expects that pixel of `target` to be red
    // still.
    ASSERT_EQ(staging->LockRect(0, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + 7 * locked.Pitch + 7 * 4, "\x00\xFF\x00\xFF", 4);
    staging->UnlockRect(0);
    ASSERT_EQ(device_->UpdateTexture(staging.Get(), target.Get()), D3D_OK);

    // A managed texture changed by a lock of a rectangle after it was drawn.
    Ref<Texture> managed = MakeTexture(red, D3DFMT_A8R8G8B8);
    // Stage 1 is not read by the shader; binding there lets the managed texture take part in a
    // draw before it is changed, while `target` stays visible on stage 0.
    ASSERT_EQ(device_->SetTexture(1, managed.Get()), D3D_OK);
    Draw();
    // Covers x 3 to 5 and y 5 to 6. The bytes 00 FF FF FF are opaque yellow.
    const RECT middle{3, 5, 6, 7};
    ASSERT_EQ(managed->LockRect(0, &locked, &middle, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, "\x00\xFF\xFF\xFF", 4);
    managed->UnlockRect(0);

    Draw();
    // Must be read before the next Draw, which overwrites the same back buffer with the managed
    // texture.
    const ImageBgra updated = BackBufferPixels();
    ASSERT_EQ(device_->SetTexture(0, managed.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, nullptr), D3D_OK);
    Draw();
    const ImageBgra managedDrawn = BackBufferPixels();
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const bool blue = x >= 2 && x < 5 && y >= 1 && y < 4;
            EXPECT_EQ(Hex(updated.At(x, y)), Hex(blue ? 0xFF0000FF : 0xFFFF0000)) << x << ", " << y;
            const bool yellow = x >= 3 && x < 6 && y >= 5 && y < 7;
            EXPECT_EQ(Hex(managedDrawn.At(x, y)), Hex(yellow ? 0xFFFFFF00 : 0xFFFF0000)) << x << ", " << y;
        }
}

TEST_F(gfx9_gl_textures, CubeFacesAndVolumeSlicesAreSampledInDirect3DOrder) {
    // In the order of D3DCUBEMAP_FACES: +X, -X, +Y, -Y, +Z, -Z, the same order as `directions` in
    // the shader. Six distinct colours make a swapped pair of faces show up.
    const D3DCOLOR faceColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    // Column i of the 6 x 2 target shows face i in row 0 and volume slice i in row 1. Slice i is
    // sampled at its centre, (i + 0.5) / 6, for instance 0.25 for slice 1.
    DrawWith(R"(#version 330 core
layout(binding = 2) uniform samplerCube Cube;
layout(binding = 3) uniform sampler3D Volume;
const vec3 directions[6] = vec3[6](vec3(1, 0, 0), vec3(-1, 0, 0), vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 1),
                                   vec3(0, 0, -1));
void main() {
    int i = int(gl_FragCoord.x);
    if (gl_FragCoord.y < 1.0)
        rv3_SetColor(texture(Cube, directions[i]));
    else
        rv3_SetColor(texture(Volume, vec3(0.5, 0.5, (float(i) + 0.5) / 6.0)));
}
)",
             6, 2);
    Ref<CubeTexture> cube;
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.Receive()), D3D_OK);
    Ref<VolumeTexture> volume;
    ASSERT_EQ(device_->CreateVolumeTexture(2, 2, 6, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, volume.Receive()),
              D3D_OK);
    D3DLOCKED_BOX box{};
    // One lock of the whole volume stays open over the loop, which fills slice `face` in the same
    // pass as the cube face. Slices lie SlicePitch bytes apart.
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    for (uint32_t face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t i = 0; i < 16; ++i)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + i * 4, &faceColours[face], 4);
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        // Slice z of the volume takes the colour of face 5 - z.
        for (uint32_t i = 0; i < 4; ++i)
            std::memcpy(static_cast<uint8_t*>(box.pBits) + face * box.SlicePitch + i * 4, &faceColours[5 - face], 4);
    }
    volume->UnlockBox(0);
    ASSERT_EQ(device_->SetTexture(2, cube.Get()), D3D_OK);
    ASSERT_EQ(device_->SetTexture(3, volume.Get()), D3D_OK);
    Draw();
    const ImageBgra drawn = BackBufferPixels();
    // The volume holds the colours in reverse, so a sampler reading the wrong texture cannot
    // satisfy both rows.
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Hex(drawn.At(i, 0)), Hex(faceColours[i])) << "cube face " << i;
        EXPECT_EQ(Hex(drawn.At(i, 1)), Hex(faceColours[5 - i])) << "volume slice " << i;
    }
}

TEST_F(gfx9_gl_textures, SamplerStatesAddressFilterMipLevelAndSrgbAsDirect3DDoes) {
    Ref<ConstantTable> table;
    DrawWith(kProbeTexture, 4, 1, &table);
    // All four probes lie outside 0..1, where the address modes differ, and fold back onto texel
    // centres of a two-texel row: wrapping turns -0.75 into 0.25, the red texel, and -0.25 into
    // 0.75, the green one.
    const float u[4] = {-0.75f, -0.25f, 1.25f, 1.75f};
    const D3DXVECTOR4 probes(u[0], u[1], u[2], u[3]);
    // The constant is set through the table that DrawWith returned for this very shader, and keeps
    // its value over the draws that follow.
    ASSERT_EQ(table->SetVector(device_.Get(), table->GetConstantByName(nullptr, "Probe"), &probes), D3D_OK);
    // Red then green, one row.
    Ref<Texture> texture = MakeTexture(Picture(2, 1, [](uint32_t x, uint32_t) { return x ? 0xFF00FF00 : 0xFFFF0000; }),
                                       D3DFMT_A8R8G8B8);
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), D3D_OK);
    // Blue occurs nowhere in the texture, so it can come only from the border; the other modes
    // ignore this state.
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF0000FF), D3D_OK);
    constexpr D3DCOLOR R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;
    // MIRROR reflects at each whole number, so 1.25 reads 0.75, green. MIRRORONCE takes the
    // absolute value and then clamps: -0.75 reads 0.75, green, -0.25 reads 0.25, red, and 1.25 and
    // 1.75 stop at the green edge.
    const struct {
        D3DTEXTUREADDRESS mode;
        D3DCOLOR expected[4];
    } cases[] = {
        {D3DTADDRESS_WRAP, {R, G, R, G}},   {D3DTADDRESS_MIRROR, {G, R, G, R}},
        {D3DTADDRESS_CLAMP, {R, R, G, G}},  {D3DTADDRESS_BORDER, {B, B, B, B}},
        {D3DTADDRESS_MIRRORONCE, {G, R, G, G}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode), D3D_OK);
        Draw();
        const ImageBgra drawn = BackBufferPixels();
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Hex(drawn.At(x, 0)), Hex(c.expected[x])) << "address mode " << c.mode << ", u " << u[x];
    }

    // Linear filtering halfway between the two texels.
    const D3DXVECTOR4 middle(0.5f, 0.5f, 0.5f, 0.5f);
    // All pixels now sample u = 0.5, the border between the texels, where red and green weigh half
    // each. Half of 255 is 127.5, hence 0x80 with a tolerance of 1.
    ASSERT_EQ(table->SetVector(device_.Get(), table->GetConstantByName(nullptr, "Probe"), &middle), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    Draw();
    EXPECT_TRUE(Near(BackBufferPixels().At(0, 0), 0xFF808000, 1)) << Hex(BackBufferPixels().At(0, 0));

    // MAXMIPLEVEL 1 makes level 1 (green) the largest level sampled.
    Ref<Texture> mipped;
    // Level 0 is 2 x 2 and red, level 1 is a single green texel, so the colour drawn tells which
    // level was sampled.
    ASSERT_EQ(device_->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, mipped.Receive()), D3D_OK);
    for (uint32_t level = 0; level < 2; ++level) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(mipped->LockRect(level, &locked, nullptr, 0), D3D_OK);
        const D3DCOLOR colour = level ? G : R;
        for (uint32_t i = 0; i < (level ? 1u : 4u); ++i)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + i * 4, &colour, 4);
        mipped->UnlockRect(level);
    }
    ASSERT_EQ(device_->SetTexture(0, mipped.Get()), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), D3D_OK);
    // The coordinate is the same in all pixels, so its derivatives are zero and the largest level
    // allowed is chosen: level 0 here, and level 1 once MAXMIPLEVEL is 1.
    Draw();
    EXPECT_EQ(Hex(BackBufferPixels().At(0, 0)), Hex(R));
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 1), D3D_OK);
    Draw();
    EXPECT_EQ(Hex(BackBufferPixels().At(0, 0)), Hex(G));

    // SRGBTEXTURE reads stored colours as sRGB: 0x80 is 0x37 in linear terms.
    Ref<Texture> grey = MakeTexture(Picture(2, 1, [](uint32_t, uint32_t) { return 0xFF808080; }), D3DFMT_A8R8G8B8);
    // MAXMIPLEVEL is still 1 from above although this texture has only level 0; the draw expects
    // that level to be sampled all the same.
    ASSERT_EQ(device_->SetTexture(0, grey.Get()), D3D_OK);
    Draw();
    // Taken before SRGBTEXTURE is switched on, to show that the stored value comes through
    // unchanged by default.
    EXPECT_EQ(Hex(BackBufferPixels().At(0, 0)), Hex(0xFF808080));
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, 1), D3D_OK);
    Draw();
    // 0x80 is 128 / 255 = 0.502, and ((0.502 + 0.055) / 1.055) ^ 2.4 is about 0.216, or 55 of 255,
    // which is 0x37. Alpha is not converted and stays 0xFF.
    EXPECT_TRUE(Near(BackBufferPixels().At(0, 0), 0xFF373737, 1)) << Hex(BackBufferPixels().At(0, 0));
}

}  // namespace
