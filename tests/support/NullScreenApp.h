#pragma once
// An application on a 1600 x 900 null screen with what the window tests need
// of it: the display, the file manager the test mounts, the resource manager
// (with the shared vertex buffer the interface's sprites draw from), the
// shader manager (shader model 3), and expression and entity managers with
// the engine's classes. A test's application registers any more classes and
// then calls Initialize, which makes the root window.

#include <memory>
#include <utility>

#include "platform/gfx9/null/NullBackend.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace testsupport {

class NullScreenApp : public RV3App {
public:
    RV3EntityManager& Entities() { return *m_entities; }
    RV3ShaderManager& Shaders() { return *m_shaders; }
    RV3RootWindow& Root() { return *GetRootWindow(); }

protected:
    // Adopts the managers in the order the program makes them, files as the test mounted them.
    void AdoptNullScreenManagers(std::unique_ptr<RV3FileManager> files) {
        auto display = std::make_unique<RV3Display>(this);
        display->Init();
        display->AttachDevice(gfx9::null::CreateTestDevice(1600, 900));
        AdoptDisplay(std::move(display));
        AdoptFileManager(std::move(files));
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(this);
        resources->CreateSharedVBForFVF(258, 256);
        AdoptResourceManager(std::move(resources));
        auto shaders = std::make_unique<RV3ShaderManager>();
        m_shaders = shaders.get();
        AdoptShaderManager(std::move(shaders));
        m_shaders->Init(this);
        m_shaders->SetPixelShaderVersion(3, 0);
        m_shaders->SetVertexShaderVersion(3, 0);
        auto expressions = std::make_unique<RV3ExpressionManager>();
        expressions->Initialize(this);
        AdoptExpressionManager(std::move(expressions));
        auto entities = std::make_unique<RV3EntityManager>();
        entities->Init(this);
        m_entities = entities.get();
        AdoptEntityManager(std::move(entities));
        RegisterEntityClasses();
    }

private:
    RV3EntityManager* m_entities = nullptr;
    RV3ShaderManager* m_shaders = nullptr;
};

}  // namespace testsupport
