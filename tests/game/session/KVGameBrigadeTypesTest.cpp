// The data set's brigade types: the special kinds and the two dummies the game makes by name are
// found by the globals load as at start-up, and a dummy is made from the one of its ground.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../support/ScopedLanguageTables.h"
#include "KVGameTestSupport.h"
#include "SessionTestKinds.h"
#include "game/KVLanguageModule.h"
#include "game/app/KVEntityClasses.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/files/RV3FileReference.h"

namespace {

namespace fs = std::filesystem;

// The brigade kind of the session tests stands in for the class row, whose brigades the tests
// of the brigade itself cover.
struct SessionBrigadeKind : KVBrigadeType {
    using KVBrigadeType::KVBrigadeType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<sessiontest::EntityBrigade>(this, dynamic_cast<RV3App*>(GetApp()));
    }
};

// A data folder of the data set's formation and brigade files beside the test tables' globals.
fs::path DataFolder() {
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "brigade-types";
    fs::create_directories(folder / "resources" / "data");
    for (const char* name : {"formations.xnt", "brigades.xnt"})
        fs::copy_file(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / name, folder / "resources" / "data" / name,
                      fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(KESTRION_TEST_DATA_DIR) / "globals" / "resources" / "data" / "globals.xnt",
                  folder / "resources" / "data" / "globals.xnt", fs::copy_options::overwrite_existing);
    return folder;
}

class DataSetBrigadeTypes : public testing::Test {
protected:
    DataSetBrigadeTypes() {
        // The types name their articles in the game's table.
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        RV3EntityManager& entities = *dynamic_cast<RV3EntityManager*>(session.GetEntityManager());
        RegisterEngineEntityClasses(entities);
        RegisterGameEntityClasses(entities);
        entities.RegisterClass(&RV3EntityTypePrototypeOf<SessionBrigadeKind>::Instance(), "brigade");
        entities.LoadEntityFile(RV3FileReference(std::string("resources\\data\\formations.xnt")));
        entities.LoadEntityFile(RV3FileReference(std::string("resources\\data\\brigades.xnt")));
    }
    ~DataSetBrigadeTypes() override {
        session.game->GetBrigades().Clear();
        KVSession::g_specialBrigadeTypes = savedSpecial;
        KVSession::g_xpLevels = savedLevels;
    }

    ScopedLanguageTables tables;
    decltype(KVSession::g_specialBrigadeTypes) savedSpecial = KVSession::g_specialBrigadeTypes;
    std::vector<float> savedLevels = KVSession::g_xpLevels;
    kvtest::TestSession session{{.files = kvtest::SessionFiles::DataFolder, .dataFolder = DataFolder().string()}};
};

TEST_F(DataSetBrigadeTypes, TheSpecialAndDummyTypesAreFoundAtStartUp) {
    ASSERT_EQ(session.game->LoadGlobals(), 1);
    using Subclass = KVBrigadeType::Subclass;
    const struct {
        std::size_t index;
        Subclass    subclass;
        bool        water;
    } special[] = {
        {KVSession::kBrigadeWorker, Subclass::Worker, false},
        {KVSession::kBrigadeCatapult, Subclass::Catapult, false},
        {KVSession::kBrigadeTrireme, Subclass::Trireme, true},
        {KVSession::kBrigadeLandCaravan, Subclass::Caravan, false},
        {KVSession::kBrigadeSeaCaravan, Subclass::Caravan, true},
        {KVSession::kBrigadeMigrant, Subclass::Migrant, false},
    };
    for (const auto& s : special) {
        const KVBrigadeType* type = KVSession::g_specialBrigadeTypes[s.index];
        ASSERT_NE(type, nullptr) << KVSession::kSpecialBrigades[s.index].typeName;
        EXPECT_EQ(type->GetSubclass(), s.subclass) << KVSession::kSpecialBrigades[s.index].typeName;
        EXPECT_EQ(type->GetDefinition().waterunit, s.water) << KVSession::kSpecialBrigades[s.index].typeName;
    }
    const KVGame::Globals& globals = session.game->GetGlobals();
    ASSERT_NE(globals.dummyBrigadeTypes[0], nullptr);
    ASSERT_NE(globals.dummyBrigadeTypes[1], nullptr);
    EXPECT_EQ(globals.dummyBrigadeTypes[0]->GetKey().typeName, "dummy");
    EXPECT_EQ(globals.dummyBrigadeTypes[1]->GetKey().typeName, "waterdummy");
    EXPECT_FALSE(globals.dummyBrigadeTypes[0]->GetDefinition().waterunit);
    EXPECT_TRUE(globals.dummyBrigadeTypes[1]->GetDefinition().waterunit);
}

TEST_F(DataSetBrigadeTypes, ADummyIsMadeFromTheTypeOfItsGround) {
    ASSERT_EQ(session.game->LoadGlobals(), 1);
    session.game->DefineSchedulerBins();
    sessiontest::DummyBrigadeType troops{&session, "troops"};
    kvworldtest::TestBrigade source{&session, &troops};
    source.SetOwnFaction(2);
    for (bool water : {false, true}) {
        SCOPED_TRACE(water);
        source.onWater = water;
        KVBrigade* dummy = session.game->CreateDummyBrigade(&source);
        ASSERT_NE(dummy, nullptr);
        EXPECT_EQ(dummy->GetType(), session.game->GetGlobals().dummyBrigadeTypes[water ? 1 : 0]);
        EXPECT_TRUE(dummy->IsDummy());
        EXPECT_EQ(dummy->GetOwnFactionIndex(), 2);
        EXPECT_EQ(dummy, session.game->GetBrigadeById(dummy->GetID()));
    }
}

}  // namespace
