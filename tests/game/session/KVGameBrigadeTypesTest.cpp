// The data set's brigade types: the special kinds and the two dummies the game makes by name are
// found by the globals load as at start-up, and a dummy is made from the one of its ground.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "../../support/ScopedLanguageTables.h"
#include "KVGameTestSupport.h"
#include "SessionTestKinds.h"
#include "game/KVLanguageModule.h"
#include "game/app/KVEntityClasses.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeSaved.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

namespace fs = std::filesystem;

// A data folder of the data set's formation, brigade and unit files (the caravans come with
// their carts and ships) beside the test tables' globals.
fs::path DataFolder() {
    // The path is the same on each call, so every test of the fixture works in one folder and
    // finds the files an earlier test left there.
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "brigade-types";
    fs::create_directories(folder / "resources" / "data");
    // The fixture is built anew for each test and calls this each time. From the second call on
    // the files are already there, and copy_file without overwrite_existing would throw on them.
    for (const char* name : {"brigadeformations.xnt", "brigades.xnt", "units.xnt"})
        fs::copy_file(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / name, folder / "resources" / "data" / name,
                      fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(KESTRION_TEST_DATA_DIR) / "globals" / "resources" / "data" / "globals.xnt",
                  folder / "resources" / "data" / "globals.xnt", fs::copy_options::overwrite_existing);
    return folder;
}

// The constructor loads string tables, entity classes and data set types, in that order, but not
// the globals: each test calls LoadGlobals itself, since finding the types by name is part of what
// is tested. Member order matters too: the session is built after the tables and destroyed before
// them.
class DataSetBrigadeTypes : public testing::Test {
protected:
    DataSetBrigadeTypes() {
        // The types name their articles in the game's table.
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        RV3EntityManager& entities = *dynamic_cast<RV3EntityManager*>(session.GetEntityManager());
        // Classes are registered before any file is read, because an entry in the files names its
        // class and needs that row to become a type.
        RegisterEngineEntityClasses(entities);
        RegisterGameEntityClasses(entities);
        entities.LoadEntityFile(RV3FileReference(std::string("resources\\data\\brigadeformations.xnt")));
        entities.LoadEntityFile(RV3FileReference(std::string("resources\\data\\brigades.xnt")));
        entities.LoadEntityFile(RV3FileReference(std::string("resources\\data\\units.xnt")));
    }
    ~DataSetBrigadeTypes() override {
        // A destructor's body runs before its members are destroyed, so the brigades go while the
        // session, its entity manager and the types they were made from still exist.
        session.game->GetBrigades().Clear();
    }

    // A brigade of the named data type, made as the entity manager makes entities; the game's
    // list owns it.
    KVBrigade* Make(const std::string& typeName) {
        // A name that isn't found gives null here, as does a type of another kind, and Make then
        // returns null for the test to assert on.
        auto* type = dynamic_cast<KVBrigadeType*>(
            dynamic_cast<RV3EntityManager*>(session.GetEntityManager())->FindEntityType("brigade", typeName, KVBrigadeType::kClassId));
        if (!type) return nullptr;
        std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(type);
        auto* brigade = dynamic_cast<KVBrigade*>(made.get());
        // Ownership passes to the game's list only when the entity really is a brigade. Without
        // the release, made would delete it on return and leave the caller a dangling pointer;
        // when the cast fails, made still destroys the entity.
        if (brigade) made.release();
        return brigade;
    }
    static std::string Written(KVBrigade& brigade) {
        RV3XMLTree element(L"brigade");
        // The serializer is one for brigade pointers, so it binds to the address of a pointer;
        // this local gives it one that lasts until the XML is written.
        KVBrigade* bound = &brigade;
        RV3Serializer<KVBrigade*>().Bind(&bound).WriteXML(element);
        std::stringbuf text;
        element.WriteText(text);
        return text.str();
    }

    ScopedLanguageTables tables;
    // DataFolder() runs inside this initializer, so the files are copied before the session is
    // made and before the constructor's body loads them.
    kvtest::TestSession session{{.files = kvtest::SessionFiles::DataFolder, .dataFolder = DataFolder().string()}};
};

TEST_F(DataSetBrigadeTypes, TheSpecialAndDummyTypesAreFoundAtStartUp) {
    ASSERT_EQ(session.game->LoadGlobals(), 1);
    using Subclass = KVBrigadeType::Subclass;
    // The index reads both the tuning's found types and the constant table of names, so a failure
    // prints the type's name. The two caravans share a subclass and are told apart by the water
    // flag alone.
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
        const KVBrigadeType* type = session.game->GetTuning().specialBrigadeTypes[s.index];
        // A missing type ends the whole test here, before the lines below would dereference null.
        ASSERT_NE(type, nullptr) << KVSession::kSpecialBrigades[s.index].typeName;
        EXPECT_EQ(type->GetSubclass(), s.subclass) << KVSession::kSpecialBrigades[s.index].typeName;
        EXPECT_EQ(type->GetDefinition().waterunit, s.water) << KVSession::kSpecialBrigades[s.index].typeName;
    }
    const KVGame::Globals& globals = session.game->GetGlobals();
    // Slot 0 is the land dummy and slot 1 the water one; CreateDummyBrigade is checked against the
    // same order in the next test.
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
    // The source has a type of its own, neither of the two dummies, so a dummy that merely took
    // over its source's type would fail the check below.
    sessiontest::DummyBrigadeType troops{&session, "troops"};
    kvworldtest::TestBrigade source{&session, &troops};
    source.SetOwnFaction(2);
    // One source serves both passes and only its ground changes: false must give slot 0, "dummy",
    // and true slot 1, "waterdummy".
    for (bool water : {false, true}) {
        SCOPED_TRACE(water);
        source.onWater = water;
        KVBrigade* dummy = session.game->CreateDummyBrigade(&source);
        ASSERT_NE(dummy, nullptr);
        EXPECT_EQ(dummy->GetType(), session.game->GetGlobals().dummyBrigadeTypes[water ? 1 : 0]);
        EXPECT_TRUE(dummy->IsDummy());
        EXPECT_EQ(dummy->GetOwnFactionIndex(), 2);
        // The lookup by ID returns the same object, which shows that the new dummy has an ID and
        // is registered with the game.
        EXPECT_EQ(dummy, session.game->GetBrigadeById(dummy->GetID()));
    }
}

// The class row makes the brigade itself, not a test kind, and it answers what its units ask of
// it. The data set's types name no unit types, so the brigade has no men.
TEST_F(DataSetBrigadeTypes, ABrigadeOfADataTypeIsTheBrigadeItself) {
    ASSERT_EQ(session.game->LoadGlobals(), 1);
    session.game->DefineSchedulerBins();
    KVBrigade* brigade = Make("workerbrigade");
    ASSERT_NE(brigade, nullptr);
    // typeid compares the exact class; a test kind derived from KVBrigade would get through the
    // cast in Make but fail here.
    EXPECT_EQ(typeid(*brigade), typeid(KVBrigade));
    brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    brigade->SetOwnFaction(1);
    EXPECT_TRUE(brigade->IsGroupSlotFree());
    EXPECT_FALSE(brigade->IsProtected());
    EXPECT_EQ(brigade->GetEngagedEnemy(), nullptr);
    EXPECT_LT(brigade->GetChargeTagDay(), 0.0f) << "no charge tag shown yet";

    // A saved brigade names its type in the enttype attribute, as scenario records do. The text
    // after << is written out only if the check fails.
    EXPECT_NE(Written(*brigade).find("enttype='workerbrigade'"), std::string::npos) << Written(*brigade);
}

}  // namespace
