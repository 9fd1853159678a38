/*
 * Drives a map load whose work lies in the game: the item keeps only the load state and the start
 * time, hands the state to LoadMap on every call, and reads progress and completion back from its
 * step number.
 */
#include "game/session/MapLoadItem.h"

#include "rv3/app/RV3App.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "platform/Clock.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The game text of the step's title.
constexpr uint32_t kMapTitle = 1178;

}  // namespace

MapLoadItem::MapLoadItem(RV3App* app) : LoadItem(app) {}

KVGame* MapLoadItem::Game() const { return SessionGame(); }

int MapLoadItem::Step(float* progress) {
    KVGame* game = Game();
    if (!game) return 0;
    // Taken before LoadMap runs, so that the first step's own work counts in the measured time.
    if (m_state.step == 0) m_startMs = plat::MsecNow();
    game->LoadMap(m_state);
    if (progress)
        *progress = static_cast<float>(m_state.step) / static_cast<float>(KVMapLoadState::kLastStep);
    if (IsDone()) WriteLoadTimeRow("MapLoadItem", m_startMs, plat::MsecNow());
    return 1;
}

std::wstring MapLoadItem::GetStatusText() {
    return KVGameText(kMapTitle);
}

std::wstring MapLoadItem::GetStatusDetail() { return ToWide(m_state.fileName); }
