#include "game/session/GlobalsLoadItem.h"

#include "game/app/KVApp.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The game text of the step's title.
constexpr uint32_t kGlobalsTitle = 5389;

}  // namespace

int GlobalsLoadItem::Step(float*) {
    if (auto* game = m_app ? m_app->GetGame() : nullptr) game->LoadGlobals();
    return 1;
}

std::wstring GlobalsLoadItem::GetStatusText() {
    return KVGameText(kGlobalsTitle);
}
