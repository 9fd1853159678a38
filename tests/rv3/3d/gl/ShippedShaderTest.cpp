#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Ref.h"
#include "platform/gfx9/gl/GlBackend.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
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

}  // namespace
