#include "rv3/gui/RV3RootWindow.h"

#include <memory>

#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/RV3RenderHost.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// One type serves every root window: built from the first application, with
// every attribute at its default, and kept until the program ends. Its count
// is raised here for the window about to be made from it.
RV3EntityBaseType& RootTypeForNewWindow(RV3RenderHost& app) {
    static const std::unique_ptr<RV3EntityGUIWindowType> type = std::make_unique<RV3EntityGUIWindowType>(&app, nullptr);
    type->AddInstance();
    return *type;
}

}  // namespace

RV3RootWindow::RV3RootWindow(RV3RenderHost& app) : RV3EntityGUIWindow(&RootTypeForNewWindow(app)), m_app(app) {
    SetSize(ScreenAspect(), 1.0f);
    SetPos(0.0f, 0.0f);
    Init();
}

float RV3RootWindow::ScreenAspect() {
    const RV3ScreenResource* screen = GetScreenResource();
    // Without a screen a square one stands in, so aspect ratios stay finite.
    if (!screen || screen->GetHeight() == 0) return 1.0f;
    return static_cast<float>(screen->GetWidth()) / static_cast<float>(screen->GetHeight());
}

int RV3RootWindow::Draw() {
    RV3ShaderManager* shaders = m_app.GetShaderManager();
    for (const auto& child : GetChildren()) {
        if (shaders) SetIdentityMatrices(*shaders, true);
        child->Draw();
    }
    return 1;
}

void RV3RootWindow::SetIdentityMatrices(RV3ShaderManager& shaders, bool withView) {
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (withView) shaders.SetMatrixParam(kViewParam, kIdentity);
    shaders.SetMatrixParam(kProjParam, kIdentity);
    shaders.SetMatrixParam(kViewProjParam, kIdentity);
}

void RV3RootWindow::RecomputeLayout() {
    SetSize(ScreenAspect(), 1.0f);
    SetPos(0.0f, 0.0f);
    RV3EntityGUIWindow::RecomputeLayout();
    RV3GUIHost* host = GetHost();
    if (RV3Camera* camera = host ? host->GetGameCamera() : nullptr) camera->SetAspectRatio(GetWidth() / GetHeight());
}

RV3ScreenResource* RV3RootWindow::GetScreenResource() {
    return m_app.GetPrimaryScreen();
}

RV3EntityHost* RV3RootWindow::GetEntityHost() const { return &m_app; }

RV3Vector& RV3RootWindow::ScreenToLocal(RV3Vector& out, const RV3Vector& screen) const {
    const RV3Vector size = GetSize();
    out = RV3Vector((screen.x + 1.0f) * 0.5f * size.x, (1.0f - screen.y) * 0.5f * size.y);
    return out;
}

RV3Vector& RV3RootWindow::LocalToScreen(RV3Vector& out, const RV3Vector& local) const {
    const RV3Vector size = GetSize();
    out = RV3Vector(local.x * 2.0f / size.x - 1.0f, (size.y - local.y) * 2.0f / size.y - 1.0f);
    return out;
}
