#include "rv3/gui/RV3RootWindow.h"

#include <memory>

#include "rv3/3d/RV3RenderHost.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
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
    const RV3ScreenResource* screen = GetScreenResource();
    // Without a screen a square one stands in, so aspect ratios stay finite.
    if (screen && screen->GetHeight() > 0)
        SetSize(static_cast<float>(screen->GetWidth()) / static_cast<float>(screen->GetHeight()), 1.0f);
    else
        SetSize(1.0f, 1.0f);
    SetPos(0.0f, 0.0f);
    Init();
}

int RV3RootWindow::Draw() { return 1; }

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
