#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/gfx9/BackBufferPixels.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/gl/GlBackend.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/resources/RV3DynamicTextureResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

namespace fs = std::filesystem;
using namespace gfx9;

// The engine over the OpenGL backend off-screen, its files read from one folder.
struct GlEngine {
    RV3AppStrings strings;
    RV3FileManager files{&strings};
    RV3Display display;
    RV3ShaderManager shaders;
    RV3App app;
    std::string skipped;  // why the machine cannot run it, when it cannot

    explicit GlEngine(const fs::path& folder) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        SetBackend(Backend::Real);
        gl::InstallBackend();
        files.Initialize();
        files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder.string())), RV3MakeId("DFLT"));
        if (display.Init() != 1 || !display.GetDirect3D()) {
            skipped = "OpenGL through EGL is not available here";
            return;
        }
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 64;
        params.BackBufferFormat = D3DFMT_A8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = true;
        params.EnableAutoDepthStencil = true;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        Device* device = nullptr;
        if (FAILED(display.GetDirect3D()->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device))) {
            skipped = "no OpenGL device here";
            return;
        }
        display.AttachDevice(device);
        app.SetFileManager(&files);
        app.SetDisplay(&display);
        app.SetShaderManager(&shaders);
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(&app);
        app.AdoptResourceManager(std::move(resources));
        shaders.Init(&app);
        shaders.SetPixelShaderVersion(3, 0);
        shaders.SetVertexShaderVersion(3, 0);
    }
    ~GlEngine() {
        if (!skipped.empty()) return;
        shaders.Shutdown();
        app.AdoptResourceManager(nullptr);
    }
};

// Every shader file the game ships must build each of its passes on the
// OpenGL backend: a pass that fails is skipped when drawing, so a broken
// file would only show as something missing from the picture.
TEST(shippedShaders, EveryPassOfEveryShippedShaderBuildsOnOpenGL) {
    GlEngine engine(KESTRION_DATA_DIR);
    if (!engine.skipped.empty()) GTEST_SKIP() << engine.skipped;
    int checked = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(KESTRION_DATA_DIR) / "resources" / "shaders")) {
        if (entry.path().extension() != ".shd") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        RV3Shader* shader = engine.shaders.GetShader(name);
        ASSERT_NE(shader, nullptr);
        ASSERT_EQ(shader->SelectMethod(), 1);
        ASSERT_FALSE(shader->Passes().empty());
        for (const auto& pass : shader->Passes()) {
            EXPECT_EQ(pass->Apply(), 1);
            pass->End();
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// A pass whose GLSL does not compile draws nothing, and says so: the file, the pass and the side
// once in the debug output with the compiler's words, however often it is applied.
TEST(shippedShaders, APassThatDoesNotCompileSaysWhichFileAndPassOnce) {
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "broken-shader";
    fs::create_directories(folder / "resources" / "shaders");
    const std::string vertex = "<vertexshader language=\"glsl\" version=\"glsl330\"><![CDATA[\n#version 330 core\n"
                               "in vec3 rv3_position0;\nvoid main() { rv3_SetPosition(vec4(rv3_position0, 1.0)); }\n"
                               "]]></vertexshader>";
    const std::string pixel = [](const char* colour) {
        return std::string("<pixelshader language=\"glsl\" version=\"glsl330\"><![CDATA[\n#version 330 core\n"
                           "void main() { rv3_SetColor(") + colour + "); }\n]]></pixelshader>";
    }("vec4(1.0) + noSuchValue");
    {
        std::ofstream out(folder / "resources" / "shaders" / "Broken.shd");
        out << "<shader><method><vertexstream><vertexelement type=\"stringlist\">position,position,float3"
               "</vertexelement></vertexstream>"
            << "<pass>" << vertex << "<pixelshader language=\"glsl\" version=\"glsl330\"><![CDATA[\n#version 330 core\n"
            << "void main() { rv3_SetColor(vec4(1.0)); }\n]]></pixelshader></pass>"
            << "<pass>" << vertex << pixel << "</pass></method></shader>";
    }
    GlEngine engine(folder);
    if (!engine.skipped.empty()) GTEST_SKIP() << engine.skipped;
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    RV3Shader* shader = engine.shaders.GetShader("Broken.shd");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->SelectMethod(), 1);
    ASSERT_EQ(shader->Passes().size(), 2u);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(shader->Passes()[0]->Apply(), 1);
        shader->Passes()[0]->End();
        EXPECT_EQ(shader->Passes()[1]->Apply(), 0) << "a pass that did not build answers as built";
    }
    std::string said;
    int reports = 0;
    for (const std::string& text : plat::CapturedDebugOutput()) {
        said += text;
        if (text.rfind("Shader '", 0) == 0) ++reports;
    }
    plat::CaptureDebugOutput(false);
    EXPECT_EQ(reports, 1) << said;
    EXPECT_NE(said.find("Broken.shd', pass 2: the pixel shader does not build"), std::string::npos) << said;
    EXPECT_NE(said.find("noSuchValue"), std::string::npos) << "no compiler's words: " << said;
    EXPECT_EQ(said.find("pass 1"), std::string::npos) << said;
}

// ---- Pictures: what the shaders draw, on the 64 x 64 back buffer ----------------------------------------

int Red(D3DCOLOR c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(D3DCOLOR c) { return static_cast<int>(c & 0xFF); }
int Alpha(D3DCOLOR c) { return static_cast<int>(c >> 24); }

// A texture of width x height texels whose texel (x, y) (rows from the top) is colour(x, y).
RV3DynamicTextureResource* PaintedTexture(GlEngine& engine, uint32_t width, uint32_t height,
                                          D3DCOLOR (*colour)(uint32_t, uint32_t)) {
    RV3DynamicTextureResource* texture =
        engine.app.GetResourceManager()->CreateDynamicTexture(width, height, D3DFMT_A8R8G8B8, 1, "");
    RV3LockedSurface locked;
    if (!texture || !texture->LockRect(0, locked, 0, nullptr) || !locked.bits) return texture;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const D3DCOLOR c = colour(x, y);
            std::memcpy(locked.bits + y * static_cast<std::size_t>(locked.pitch) + 4 * x, &c, 4);
        }
    texture->UnlockRect(0);
    return texture;
}

// The screen cleared to transparent black (depth 1), then one quad over all of it at depth 0.5
// drawn with every pass of a shipped shader, its world-view-projection the identity. `vertex`
// writes one corner's bytes after the position (x, y the corner's clip place, u, v its texture
// place, rows from the top); the stride is the shader's.
std::unique_ptr<ImageBgra> DrawQuad(GlEngine& engine, const std::string& file, uint32_t stride,
                                    void (*vertex)(uint8_t* after, float u, float v)) {
    Device* device = engine.display.GetDevice();
    RV3Shader* shader = engine.shaders.GetShader(file);
    if (!shader || shader->SelectMethod() != 1) return nullptr;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    engine.shaders.SetMatrixParam(4, identity);
    std::vector<uint8_t> bytes(4 * stride);
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        const float position[3] = {corners[i][0], corners[i][1], 0.5f};
        std::memcpy(&bytes[i * stride], position, sizeof position);
        vertex(&bytes[i * stride + sizeof position], (corners[i][0] + 1) / 2, (1 - corners[i][1]) / 2);
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    engine.shaders.SetParams(shader->Params());
    if (shader->SetVertexDeclaration() != 1) return nullptr;
    for (const auto& pass : shader->Passes()) {
        if (pass->Apply() != 1) continue;
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bytes.data(), stride), D3D_OK);
        pass->End();
    }
    device->EndScene();
    return ReadBackBufferPixels(*device);
}

// A blood decal's vertex colour is its age, not its colour (red 1 while it is fresh, green its
// fade, alpha 0): the shader makes the splash's colour and cover from them, where it once wrote
// the colour's alpha of 0 and so nothing at all into the decal overlay. A faded decal leaves none.
TEST(shippedShaders, ABloodDecalCoversTheGroundWithItsSplashUntilItFades) {
    GlEngine engine(KESTRION_DATA_DIR);
    if (!engine.skipped.empty()) GTEST_SKIP() << engine.skipped;
    const auto decal = [&](D3DCOLOR age) {
        static D3DCOLOR s_age;
        s_age = age;
        return DrawQuad(engine, "BloodDecal.shd", 24, [](uint8_t* after, float u, float v) {
            std::memcpy(after, &s_age, 4);
            const float uv[2] = {u, v};
            std::memcpy(after + 4, uv, sizeof uv);
        });
    };
    const std::unique_ptr<ImageBgra> fresh = decal(0x00FFFF00u);
    ASSERT_TRUE(fresh);
    const D3DCOLOR middle = fresh->At(32, 32);
    EXPECT_GT(Alpha(middle), 100) << std::hex << middle;
    EXPECT_GT(Red(middle), Green(middle) + 40) << std::hex << middle;
    EXPECT_GT(Red(middle), Blue(middle) + 40) << std::hex << middle;
    EXPECT_EQ(fresh->At(0, 0), 0u) << "the splash fills its square to the corners";
    const std::unique_ptr<ImageBgra> faded = decal(0x00FF0000u);
    ASSERT_TRUE(faded);
    EXPECT_EQ(Alpha(faded->At(32, 32)), 0) << std::hex << faded->At(32, 32);
}

// The water reads the refraction image where the screen point lies in it: an image red above and
// blue below shows red through the upper half of the water and blue through the lower, where the
// water once read it upside down.
TEST(shippedShaders, TheWaterShowsTheRefractionTheWayUpTheCameraSawIt) {
    GlEngine engine(KESTRION_DATA_DIR);
    if (!engine.skipped.empty()) GTEST_SKIP() << engine.skipped;
    RV3DynamicTextureResource* refraction =
        PaintedTexture(engine, 16, 16, [](uint32_t, uint32_t y) { return y < 8 ? 0xFFFF0000u : 0xFF0000FFu; });
    ASSERT_NE(refraction, nullptr);
    SetShaderTextureParam("FXMap", refraction, engine.shaders.Params());
    const float winter[4] = {0, 0, 0, 0};  // the ice's pale tint lets the image's colours through
    SetShaderVectorParam("WinterBlend", winter, engine.shaders.Params());
    SetShaderVectorParam("Tint", winter, engine.shaders.Params());
    for (const char* file : {"water high refract.shd", "water high.shd"}) {
        SCOPED_TRACE(file);
        const std::unique_ptr<ImageBgra> water = DrawQuad(engine, file, 12, [](uint8_t*, float, float) {});
        ASSERT_TRUE(water);
        const D3DCOLOR top = water->At(32, 8), bottom = water->At(32, 56);
        EXPECT_GT(Red(top), Red(bottom) + 60) << std::hex << top << " over " << bottom;
        EXPECT_GT(Blue(bottom), Blue(top) + 60) << std::hex << top << " over " << bottom;
    }
    refraction->DecRef();
}

// The objects' shaders darken by the blurred shadow mask at the screen point itself, over the
// whole mask: a mask shadowed in its top-left corner only shades the quad's top-left corner, where
// they once read the middle quarter of the mask, at a quarter of its resolution.
TEST(shippedShaders, TheObjectShadersReadTheShadowMaskAtTheirScreenPoint) {
    GlEngine engine(KESTRION_DATA_DIR);
    if (!engine.skipped.empty()) GTEST_SKIP() << engine.skipped;
    RV3DynamicTextureResource* mask =
        PaintedTexture(engine, 16, 16, [](uint32_t x, uint32_t y) { return x < 4 && y < 4 ? 0xFF000000u : 0xFFFFFFFFu; });
    RV3DynamicTextureResource* white = PaintedTexture(engine, 4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    ASSERT_TRUE(mask && white);
    SetShaderTextureParam("FXMap", mask, engine.shaders.Params());
    SetShaderTextureParam("TexClr", white, engine.shaders.Params());
    const float up[4] = {0, 1, 0, 0}, none[4] = {0, 0, 0, 0}, sun[4] = {1, 1, 1, 1};
    SetShaderVectorParam("ObjLightDir", up, engine.shaders.Params());
    engine.shaders.SetVectorParam(11, none);  // Ambient
    engine.shaders.SetVectorParam(12, sun);   // Diffuse
    const std::unique_ptr<ImageBgra> prop = DrawQuad(engine, "Props.shd", 32, [](uint8_t* after, float u, float v) {
        const float rest[5] = {0, 1, 0, u, v};  // the normal up, into the sun; the texture place
        std::memcpy(after, rest, sizeof rest);
    });
    ASSERT_TRUE(prop);
    EXPECT_LT(Green(prop->At(4, 4)), 40) << std::hex << prop->At(4, 4) << ": the shadowed corner is lit";
    EXPECT_GT(Green(prop->At(28, 28)), 200) << std::hex << prop->At(28, 28);
    EXPECT_GT(Green(prop->At(60, 60)), 200) << std::hex << prop->At(60, 60);
    mask->DecRef();
    white->DecRef();
}

// The objects are lit from where the ground is: their light direction points towards the light, as
// the ground's does (its shader lights a face turned to "LightDir"), so a face turned to it takes
// the sun and one turned away only the ambient light. The objects' shaders once lit the faces
// turned away, so roofs, the soldiers' heads and the strategy map's miniatures stood dark under a
// sun that lit the fields.
TEST(shippedShaders, TheObjectsTakeTheSunOnTheFacesTurnedTowardsIt) {
    GlEngine engine(KESTRION_DATA_DIR);
    if (!engine.skipped.empty()) GTEST_SKIP() << engine.skipped;
    RV3DynamicTextureResource* white = PaintedTexture(engine, 4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    ASSERT_TRUE(white);
    SetShaderTextureParam("FXMap", white, engine.shaders.Params());  // nothing in shadow
    SetShaderTextureParam("TexClr", white, engine.shaders.Params());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SetShaderMatrixParam("ViewProjMat", identity, engine.shaders.Params());
    SetShaderMatrixParam("WorldMat", identity, engine.shaders.Params());
    const float none[4] = {0, 0, 0, 0}, sun[4] = {1, 1, 1, 1};
    SetShaderVectorParam("FactionColour", sun, engine.shaders.Params());
    engine.shaders.SetVectorParam(10, none);  // Tint
    engine.shaders.SetVectorParam(11, none);  // Ambient
    engine.shaders.SetVectorParam(12, sun);   // Diffuse
    const auto upFacingQuad = [](uint8_t* after, float u, float v) {
        const float rest[5] = {0, 1, 0, u, v};  // the normal up; the texture place
        std::memcpy(after, rest, sizeof rest);
    };
    for (const char* file : {"Props.shd", "Forest.shd", "Buildings Low.shd", "Miniatures.shd"}) {
        SCOPED_TRACE(file);
        for (const float towards : {1.0f, -1.0f}) {
            const float light[4] = {0, towards, 0, 0};
            SetShaderVectorParam("ObjLightDir", light, engine.shaders.Params());
            const std::unique_ptr<ImageBgra> face = DrawQuad(engine, file, 32, upFacingQuad);
            ASSERT_TRUE(face);
            if (towards > 0)
                EXPECT_GT(Green(face->At(32, 32)), 200) << std::hex << face->At(32, 32) << ": the sun above leaves it dark";
            else
                EXPECT_LT(Green(face->At(32, 32)), 40) << std::hex << face->At(32, 32) << ": lit by a sun below";
        }
    }
    white->DecRef();
}

// The ground runs on across a wrap of its tile as it does inside it. The tile holds one period of a
// wave across it, so the wave goes on smoothly from one repeat to the next; the view squeezes eight
// repeats into the height of the picture, so the level read is the one of eight texels a pixel,
// whose texels span eight pixels across. The place in the tile was once held half such a texel
// from the tile's edges: a flat band of four pixels each side of every wrap, and a step between.
TEST(shippedShaders, TheGroundRunsOnAcrossAWrapOfItsTile) {
    GlEngine engine(KESTRION_DATA_DIR);
    if (!engine.skipped.empty()) GTEST_SKIP() << engine.skipped;
    RV3TextureResource* atlas = PaintedTexture(engine, 256, 128, [](uint32_t x, uint32_t y) -> D3DCOLOR {
        if (x >= 64 || y >= 64) return 0xFFFF0000u;  // the other tiles
        const double wave = 0.5 + 0.4 * std::sin(2 * 3.14159265358979 * (x + 0.5) / 64);
        return 0xFF000000u | (static_cast<uint32_t>(std::lround(255 * wave)) << 8);
    });
    RV3TextureResource* white = PaintedTexture(engine, 4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    ASSERT_TRUE(atlas && white);
    Device* device = engine.display.GetDevice();
    RV3Shader* shader = engine.shaders.GetShader("Terrain Low.shd");
    ASSERT_TRUE(shader && shader->SelectMethod() == 1);
    // World z 120 to 360 across the picture (the tile's place 0.5 to 1.5, the wrap in the middle),
    // world x 0 to 1,920 up it (eight repeats); row vectors, as the shader's ViewProjMat reads them.
    const float viewProj[16] = {0, 1 / 960.0f, 0, 0, 0, 0, 0, 0, 1 / 120.0f, 0, 0, 0, -2, -1, 0.5f, 1};
    SetShaderMatrixParam("ViewProjMat", viewProj, engine.shaders.Params());
    const float none[16] = {};
    SetShaderMatrixParam("OverlayMat", none, engine.shaders.Params());
    const float slots[4] = {0, -1, -1, 0}, scales[4] = {1, 1, 1, 0}, offsets[4] = {0, 0, 0, 0};
    const float up[4] = {0, 1, 0, 0}, dark[4] = {0, 0, 0, 0}, sun[4] = {1, 1, 1, 1};
    SetShaderVectorParam("TerrainTextureSlots", slots, engine.shaders.Params());
    SetShaderVectorParam("TerrainTextureScale", scales, engine.shaders.Params());
    SetShaderVectorParam("TerrainTextureOffsets1", offsets, engine.shaders.Params());
    SetShaderVectorParam("TerrainTextureOffsets2", offsets, engine.shaders.Params());
    engine.shaders.SetVectorParam(14, up);    // LightDir
    engine.shaders.SetVectorParam(11, dark);  // Ambient
    engine.shaders.SetVectorParam(12, sun);   // Diffuse
    struct Vertex {
        float x, y, z, nx, ny, nz, texture;
    };
    const Vertex quad[4] = {{1920, 0, 120, 0, 1, 0, 0}, {1920, 0, 360, 0, 1, 0, 0}, {0, 0, 120, 0, 1, 0, 0},
                            {0, 0, 360, 0, 1, 0, 0}};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    engine.shaders.SetParams(shader->Params());
    ASSERT_EQ(shader->SetVertexDeclaration(), 1);
    for (const auto& pass : shader->Passes()) {
        if (pass->Apply() != 1) continue;
        engine.shaders.SetTexture(0, white->GetTexture());
        engine.shaders.SetTexture(1, atlas->GetTexture());
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
        pass->End();
    }
    device->EndScene();
    const std::unique_ptr<ImageBgra> ground = ReadBackBufferPixels(*device);
    ASSERT_TRUE(ground);
    const auto at = [&](uint32_t x) { return Green(ground->At(x, 32)); };
    EXPECT_LT(Red(ground->At(32, 32)), 8) << "another tile showed at the wrap";
    // Near the wrap the wave climbs steadily: the step over it is about the step before it.
    const int before = at(31) - at(29), over = at(33) - at(31), after = at(35) - at(33);
    EXPECT_GT(before, 10) << at(29) << " " << at(31);
    EXPECT_LT(std::abs(over - before), 12) << at(29) << " " << at(31) << " " << at(33);
    EXPECT_LT(std::abs(after - over), 12) << at(31) << " " << at(33) << " " << at(35);
    atlas->DecRef();
    white->DecRef();
}

}  // namespace
