#include "rv3/app/RV3Game.h"

#include "rv3/3d/RV3Camera.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3RootWindow.h"

namespace {

constexpr float kFieldOfView = 0.7853982f;  // a quarter of pi

}  // namespace

RV3Game::RV3Game(RV3App* app) : m_app(app) {}

RV3Game::~RV3Game() = default;

int RV3Game::Initialize() {
    m_camera = std::make_unique<RV3Camera>(m_app->GetDisplay());
    m_camera->SetFieldOfView(kFieldOfView);
    // The root window is one unit high and as wide as the screen's aspect
    // ratio, so its width over its height is the screen's aspect ratio.
    const RV3RootWindow* root = m_app->GetRootWindow();
    if (!root)
        RV3_THROW(RV3Exception, "The root window must exist before the game object is initialized.",
                  "RV3Game");
    m_camera->SetAspectRatio(root->GetWidth() / root->GetHeight());
    return 1;
}

int RV3Game::Think(float) { return 1; }

int RV3Game::PostDrawThink(float) { return 1; }

void RV3Game::PostDrawSkipped(float) {}

RV3EntityGUIScene* RV3Game::GetGameScene() { return nullptr; }
