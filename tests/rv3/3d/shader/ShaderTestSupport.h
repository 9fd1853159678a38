#pragma once
// What the shader tests share: an application with a display on a null
// device, a file manager that sees the shader fixtures on disk ("DFLT") and
// made-up files in memory ("DATA"), a resource manager, and an initialised
// shader manager whose versions a test sets as the user would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestFileMounts.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/null/NullBackend.h"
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

class ShaderTest : public testing::Test {
protected:
    ShaderTest() {
        gfx9::null::ResetSettings();
        memoryFiles = MountTestFiles(files);
        display.Init();
        display.SetDevice(gfx9::null::CreateTestDevice());
        app.SetFileManager(&files);
        app.SetDisplay(&display);
        app.SetShaderManager(&shaders);
        resources = std::make_unique<RV3ResourceManager>();
        resources->Init(&app);
        EXPECT_EQ(shaders.Init(&app), 1);
        Configure(2, 0);
    }
    ~ShaderTest() override {
        shaders.Shutdown();
        resources.reset();
        gfx9::null::ResetSettings();
    }

    // The shader models the user's settings ask for.
    void Configure(uint32_t major, uint32_t minor) {
        shaders.SetPixelShaderVersion(major, minor);
        shaders.SetVertexShaderVersion(major, minor);
    }
    gfx9::CallLog& Log() const { return display.GetDevice()->Log(); }
    // A shader file made up for one test, in the shader folder.
    void AddShader(const std::string& name, const std::string& text) {
        memoryFiles->Add(ToWide("resources\\shaders\\" + name), text);
    }
    // A shader from the manager, its method selected.
    RV3Shader& Loaded(const std::string& name) {
        RV3Shader* shader = shaders.GetShader(name);
        EXPECT_EQ(shader->SelectMethod(), 1);
        return *shader;
    }
    // The one method's first pass of a loaded shader.
    RV3ShaderPass& FirstPass(RV3Shader& shader) { return *shader.Passes().front(); }

    RV3AppStrings strings;
    RV3FileManager files{&strings};
    FakeFileSystem* memoryFiles = nullptr;
    RV3Display display;
    RV3ShaderManager shaders;
    RV3App app;
    std::unique_ptr<RV3ResourceManager> resources;
};
