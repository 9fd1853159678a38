/*
 * Loads the globals in a single step and takes its title from the game texts.
 */
#include "game/session/GlobalsLoadItem.h"

#include "rv3/app/RV3App.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The game text of the step's title.
constexpr uint32_t kGlobalsTitle = 5389;

}  // namespace

int GlobalsLoadItem::Step(float*) {
    // With no session game nothing is read; the answer is 1 either way.
    if (auto* game = SessionGame()) game->LoadGlobals();
    return 1;
}

std::wstring GlobalsLoadItem::GetStatusText() {
    return KVGameText(kGlobalsTitle);
}
