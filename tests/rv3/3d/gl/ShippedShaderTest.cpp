#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

// Every shader file the game ships must build each of its passes on the
// OpenGL backend: a pass that fails is skipped when drawing, so a broken
// file would only show as something missing from the picture.
TEST(shippedShaders, EveryPassOfEveryShippedShaderBuildsOnOpenGL) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    SetBackend(Backend::Real);
    gl::InstallBackend();
    RV3AppStrings strings;
    RV3FileManager files{&strings};
    files.Initialize();
    files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(std::string(KESTRION_DATA_DIR))), RV3MakeId("DFLT"));
    RV3Display display;
    ASSERT_EQ(display.Init(), 1);
    if (!display.GetDirect3D()) GTEST_SKIP() << "OpenGL through EGL is not available here";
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
                                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device)))
        GTEST_SKIP() << "no OpenGL device here";
    display.AttachDevice(device);

    RV3ShaderManager shaders;
    RV3App app;
    app.SetFileManager(&files);
    app.SetDisplay(&display);
    app.SetShaderManager(&shaders);
    auto resources = std::make_unique<RV3ResourceManager>();
    resources->Init(&app);
    app.AdoptResourceManager(std::move(resources));
    ASSERT_EQ(shaders.Init(&app), 1);
    shaders.SetPixelShaderVersion(3, 0);
    shaders.SetVertexShaderVersion(3, 0);

    int checked = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(KESTRION_DATA_DIR) / "resources" / "shaders")) {
        if (entry.path().extension() != ".shd") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        RV3Shader* shader = shaders.GetShader(name);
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
    shaders.Shutdown();
    app.AdoptResourceManager(nullptr);
}

}  // namespace
