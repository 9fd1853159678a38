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
}

int RV3RootWindow::Draw() { return 1; }

RV3ScreenResource* RV3RootWindow::GetScreenResource() {
    return m_app.GetPrimaryScreen();
}
