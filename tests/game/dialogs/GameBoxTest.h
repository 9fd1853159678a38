#pragma once
// The box tests' window tree with a game of the program's texts: the game
// owns its settings record here, and the window tree goes after the game.

#include <memory>

#include "../../rv3/gui/BoxTestSupport.h"
#include "game/KVLanguageModule.h"
#include "game/app/settings/KVSettings.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Language.h"

namespace dialogtest {

class GameBoxTest : public boxtest::BoxTest {
protected:
    GameBoxTest() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        auto owned = std::make_unique<KVGame>(&app);
        game = owned.get();
        game->SetSettings(&settings);
        app.AdoptGame(std::move(owned));
    }
    ~GameBoxTest() override { app.AdoptGame(nullptr); }

    KVSettings settings;
    KVGame*    game = nullptr;
};

}  // namespace dialogtest
