#pragma once
// Faction types loaded as the entity files load them, from the fixture folder tests/data/factions
// (its brigade types, its factions, its globals) or from markup a test gives: an entity manager with
// the engine's and the game's classes, the game's string tables, and a game of the same application.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../../support/EntityMarkup.h"
#include "../../support/ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/app/KVEntityClasses.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace kvfactiontest {

inline std::string ReadFixture(const std::string& name) {
    std::ifstream     in(std::string(KESTRION_TEST_DATA_DIR "/factions/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FactionTypes {
public:
    explicit FactionTypes(bool loadFixture = true) {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
        RegisterGameEntityClasses(entities);
        auto owned = std::make_unique<KVGame>(&app);
        game = owned.get();
        app.AdoptGame(std::move(owned));
        if (loadFixture) {
            EXPECT_EQ(Load(ReadFixture("brigades.xnt")), "");
            EXPECT_EQ(Load(ReadFixture("factions.xnt")), "");
            EXPECT_EQ(LoadConstants(ReadFixture("globals.xnt")), "");
        }
    }

    // The game's factions go before their types.
    ~FactionTypes() { app.AdoptGame(nullptr); }

    std::string Load(const std::string& entityElements) {
        return testsupport::LoadEntityMarkup(entities, entityElements, &app);
    }
    // Reads the faction and brigade constants of the globals markup as the globals loader does.
    std::string LoadConstants(const std::string& globals) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(globals.c_str(), globals.size());
        try {
            for (const auto& table : root.Children()) {
                KVBrigadeType::LoadConstantBlocks(*table, &entities);
                KVEntityFactionType::LoadConstantBlocks(*table, &entities);
            }
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return {};
    }
    KVEntityFactionType* Find(const std::string& name) const {
        return dynamic_cast<KVEntityFactionType*>(
            entities.FindEntityType("faction", name, KVEntityFactionType::kClassId));
    }
    // A faction of the type, made as the entity manager makes entities; the game's table owns it.
    KVEntityFaction& Make(const std::string& typeName) {
        std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(Find(typeName));
        auto* faction = dynamic_cast<KVEntityFaction*>(made.get());
        EXPECT_NE(faction, nullptr) << typeName;
        made.release();
        game->GetFactionTable().AddFaction(faction);
        return *faction;
    }

    ScopedLanguageTables tables;
    RV3App               app;
    RV3ExpressionManager expressions;
    RV3EntityManager     entities;
    KVGame*              game = nullptr;  // the application's
};

}  // namespace kvfactiontest
