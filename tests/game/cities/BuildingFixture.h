#pragma once
// Building types loaded as the entity files load them, from the fixture folder tests/data/buildings
// (or from markup a test gives): an entity manager with the engine's and the game's classes and,
// for the class "building", a type kind of the tests; the game's string tables.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../../support/EntityMarkup.h"
#include "../../support/ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/app/KVEntityClasses.h"
#include "game/cities/KVEntityBuildingType.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace kvbuildingtest {

inline std::string ReadFixture(const std::string& name) {
    std::ifstream     in(std::string(KESTRION_TEST_DATA_DIR "/buildings/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The building class's type kind of the type tests: it makes no buildings.
struct TestBuildingKind : KVEntityBuildingType {
    using KVEntityBuildingType::KVEntityBuildingType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

class BuildingTypes {
public:
    explicit BuildingTypes(bool loadFixture = true) {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
        RegisterGameEntityClasses(entities);
        entities.RegisterClass(&RV3EntityTypePrototypeOf<TestBuildingKind>::Instance(), "building");
        if (loadFixture) {
            EXPECT_EQ(Load(ReadFixture("buildings.xnt")), "");
            EXPECT_EQ(LoadConstants(ReadFixture("globals.xnt")), "");
        }
    }

    std::string Load(const std::string& entityElements) {
        return testsupport::LoadEntityMarkup(entities, entityElements, &app);
    }
    // Reads the "buildingconst" blocks of the globals markup as the globals loader does.
    std::string LoadConstants(const std::string& globals) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(globals.c_str(), globals.size());
        try {
            for (const auto& table : root.Children()) KVEntityBuildingType::LoadConstantBlocks(*table, &entities);
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return {};
    }
    KVEntityBuildingType* Find(const std::string& name, const std::string& className = "building") const {
        return dynamic_cast<KVEntityBuildingType*>(
            entities.FindEntityType(className, name, KVEntityBuildingType::kClassId));
    }

    ScopedLanguageTables tables;
    RV3App               app;
    RV3ExpressionManager expressions;
    RV3EntityManager     entities;
};

}  // namespace kvbuildingtest
