#include "game/scenes/KVEntityWorldScene.h"

#include "game/hud/KVAlertManager.h"
#include "game/map/KVVectorMap.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"

namespace {

constexpr float kFootprintMargin = 5.0f;

}  // namespace

KVEntityWorldScene::KVEntityWorldScene(KVGame& game) : m_game(game) { m_game.GetVectorMap().SetView(this); }

KVEntityWorldScene::~KVEntityWorldScene() {
    if (m_game.GetVectorMap().GetView() == this) m_game.GetVectorMap().SetView(nullptr);
}

void KVEntityWorldScene::ThinkStrategyMap(float frameTime) {
    if (m_strategyMapBlend > 0.0f)
        m_game.GetVectorMap().Think(frameTime);
    else
        m_game.GetVectorMap().ReleaseLayerBuffers();
}

void KVEntityWorldScene::DrawStrategyMap() {
    if (m_strategyMapBlend >= 0.5f) m_game.GetVectorMap().RenderMap();
}

void KVEntityWorldScene::SetStrategyMapFootprint(const std::array<float, 4>& footprint) {
    m_game.GetVectorMap().SetViewRect({footprint[0] - kFootprintMargin, footprint[1] - kFootprintMargin,
                                       footprint[2] + kFootprintMargin, footprint[3] + kFootprintMargin});
}

float KVEntityWorldScene::GetViewDistance() const {
    const KVGameCamera* camera = m_game.GetCameraLogic();
    return camera ? camera->GetZoom() : 0.0f;
}

void KVEntityWorldScene::ListAlerts(uint32_t group, std::vector<Alert>& out) const {
    const KVAlertManager* alerts = m_game.GetAlertManager();
    if (!alerts || group >= KVAlertManager::kGroupCount) return;
    for (const KVAlertManager::Alert& alert : alerts->GetAlertGroup(group))
        if (alert.object.IsValid()) out.push_back({alert.object.Get(), alert.type});
}
