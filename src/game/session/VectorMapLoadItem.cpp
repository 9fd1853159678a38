/*
 * Times the loading of the strategy map from the stored path; the load-time row is written even
 * when there is no game or map to load into, but not when Load throws.
 */
#include "game/session/VectorMapLoadItem.h"

#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "platform/Clock.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The game text of the step's title.
constexpr uint32_t kVectorMapTitle = 1179;

}  // namespace

int VectorMapLoadItem::Step(float*) {
    const uint32_t start = plat::MsecNow();
    KVGame* game = SessionGame();
    if (KVSessionStrategyMap* map = game ? game->GetStrategyMap() : nullptr) map->Load(m_path);
    WriteLoadTimeRow("VectorMapLoadItem", start, plat::MsecNow());
    return 1;
}

std::wstring VectorMapLoadItem::GetStatusText() { return KVGameText(kVectorMapTitle); }

std::wstring VectorMapLoadItem::GetStatusDetail() { return ToWide(m_path); }
