#pragma once
// The rewards' world: a small loaded map with the city Abdera (700, script tag
// "abdera") of the player's faction 1, the fort 520 ("kymefort") of faction 2
// "Kyme", factions 0 "Independent" and 3 "Teos", the program's own brigades of
// the script commands' types ("cmdfoot": 4 men), a quest manager that
// resolves the paths it is given and one objective "o" with one task "t".

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../scripts/commands/BrigadeCommandFixture.h"
#include "QuestTestSupport.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"

namespace questtest {

class QuestRewardAwards : public ::testing::Test {
protected:
    // Loaded before the session is made: the map's objects look their texts up as they are made.
    struct BuiltTables {
        BuiltTables() {
            static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &KVLanguageModule()};
            LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        }
    };

    QuestRewardAwards() {
        auto owned = std::make_unique<questtest::Manager>(&session, &game);
        manager = owned.get();
        game.SetQuestManager(std::move(owned));
        objective.name = L"o";
        objective.manager = manager;
        task.name = L"t";
        task.objective = &objective;
        task.app = &session;
        // The notices of a capture name the factions by their articles' texts, as the data set's do.
        for (int32_t index = 0; KVEntityFaction* faction = game.GetFaction(index); ++index)
            faction->GetType()->SetArticleIndex(GetLanguage(kLanguageKV).GetIndex(faction->GetTypeName()));
        abdera = game.GetCities().FindById(700).Get();
        abdera->SetOwnFaction(kPlayer);
        abdera->SetScriptTag("abdera");
        fort = game.GetBuildings().FindById(520).Get();
        fort->SetOwnFaction(kKyme);
        fort->SetScriptTag("kymefort");
    }

    // A reward of the kind read from its element and awarded for the task.
    template <class Kind>
    void Award(const std::string& markup) {
        Kind reward;
        Read(reward, markup);
        reward.Award(task);
    }
    KVEntityFactionRelation& Relation(int32_t faction) {
        return game.GetFactionRelation(static_cast<uint32_t>(faction), static_cast<uint32_t>(kPlayer));
    }
    KVBrigade* Tagged(const std::string& tag) { return game.FindBrigadeByTag(tag); }

    static constexpr int32_t kPlayer = 1;
    static constexpr int32_t kKyme = 2;

    ScopedLanguageTables tables;
    BuiltTables          built;
    kvtest::TestSession  session{brigadecommandstest::CommandMapSpec()};
    KVGame&              game = *session.game;
    questtest::Manager*  manager = nullptr;
    questtest::Objective objective;
    questtest::Task      task;
    KVCity*              abdera = nullptr;
    KVCmdObject*         fort = nullptr;
};

}  // namespace questtest
