#pragma once
// Brigade types loaded as the entity files load them, from the fixture folder tests/data/brigades
// (or from markup a test gives): an entity manager with the engine's and the game's classes and,
// for the class "brigade", a type kind that makes test brigades; the game's string tables; a game
// of the same application, whose brigade and unit lists the brigades made here join.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../../support/EntityMarkup.h"
#include "../../support/ScopedLanguageTables.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/KVLanguageModule.h"
#include "game/app/KVEntityClasses.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/session/KVGame.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/present/KVBrigadeTypePrototype.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace kvbrigadetest {

inline std::string ReadFixture(const std::string& name) {
    std::ifstream     in(std::string(KESTRION_TEST_DATA_DIR "/brigades/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A brigade of the game's list whose units become entities in the game's list of units; it
// counts what it is told, and a test may make the next unit entity fail.
struct UnitBrigade : kvworldtest::TestBrigade {
    UnitBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TestBrigade(app, type, FromType{}) {}

    UnitRef CreateUnitEntity(KVEntityUnitType* type) override {
        if (failCreateAfter == 0) throw RV3Exception(std::string("no unit today"), "test", 0);
        if (failCreateAfter > 0) --failCreateAfter;
        auto unit = std::make_unique<KVEntityUnit>(GetApp(), nullptr);
        unit->brigade = m_selfRef;
        ++unitsMade;
        return GetWorld()->Lists().AddUnit(std::move(unit));
    }
    void RefitFormation(bool) override {
        if (failRefit) throw RV3Exception(std::string("no formation fits"), "test", 0);
        ++refits;
    }
    void CreateCollisionSystem() override { ++collisionSystems; }
    void PlaceUnits() override {
        if (failPlace) throw RV3Exception(std::string("nowhere to stand"), "test", 0);
        ++placements;
    }
    void OnUnitDeath(KVEntityUnit& unit) override {
        ++deaths;
        KVBrigade::OnUnitDeath(unit);
    }
    // Stands in for the merged general's own bookkeeping: the general the test names loses its unit.
    void RemoveUnitFromSubgroups(KVEntityUnit&) override {
        if (subgroup) subgroup->m_units.clear();
    }
    void OnDefeated(int32_t kind, const KVCmdObject::Ref&) override { defeats.push_back(kind); }

    void MarkForRemoval() { m_pendingRemoval = true; }
    void SetSupplies(float amount) { AddCargo(kCargoSupplies, amount - GetCargo(kCargoSupplies)); }
    void SetFlagBits(uint32_t bits) { SetFlags(GetFlags() | bits); }
    std::list<UnitEntry>& Units() { return m_units; }
    const BrigadeRef& Self() const { return m_selfRef; }
    // The record as constructed.
    float Morale() const { return m_condition.morale; }
    float RebelThreshold() const { return m_condition.rebelThreshold; }
    float MoraleDay() const { return m_moraleDay; }
    float EnemySearchTimer() const { return m_enemySearchTimer; }
    float MeleeTimer() const { return m_combat.meleeTimer; }
    float Stamina() const { return m_stamina; }
    RV3Vector Facing() const { return m_dir; }
    std::array<int32_t, 4> Skills() const { return {m_condition.initiative, m_condition.logistics, m_condition.heroics, m_condition.engineering}; }
    const std::array<int32_t, kCommandCount>& CommandAvailability() const { return m_commandAvailability.codes; }
    const BrigadeRef& SelfRef() const { return m_selfRef; }
    int32_t Pedia() const { return m_pedia; }
    // The record's members the tests of its own operations set and read.
    void Stand(const RV3Vector& pos, float radius) {
        m_pos = pos;
        m_radius = radius;
        NotePlaced();
    }
    void SetStatusRows(std::vector<int32_t> rows) { m_statusItems = std::move(rows); }
    void SetCamped(bool camped) { m_orders.camped = camped; }
    void SetRunning(bool running) { m_running = running; }
    bool Running() const { return m_running; }
    void SetCampProp(const RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp>& prop) { m_orders.campProp = prop; }
    bool HasCampProp() const { return m_orders.campProp.IsValid(); }
    void StandOn(KVPressurePlate& plate) { m_pressurePlates.push_back(&plate); }
    std::list<KVPathSearch*>& Searches() { return m_pendingSearches; }

    int  failCreateAfter = -1;  // units made before the next one fails; -1 never
    bool failRefit = false;
    bool failPlace = false;
    int  unitsMade = 0;
    int  refits = 0;
    int  collisionSystems = 0;
    int  placements = 0;
    int  deaths = 0;
    UnitBrigade*         subgroup = nullptr;
    std::vector<int32_t> defeats;
};

// The brigade class's type kind of the tests: its brigades are UnitBrigades.
struct TestBrigadeKind : KVBrigadeType {
    using KVBrigadeType::KVBrigadeType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<UnitBrigade>(dynamic_cast<RV3App*>(GetApp()), this);
    }
    // What only the loader sets, for tests of the readers of the constants.
    void SetSubclassForTest(Subclass subclass) { m_subclass = subclass; }
};

class BrigadeTypes {
public:
    explicit BrigadeTypes(bool loadFixture = true) {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
        // The test kind takes the "brigade" row before the game's own would.
        entities.RegisterClass(&KVBrigadeTypePrototype<TestBrigadeKind>::Instance(), "brigade");
        RegisterGameEntityClasses(entities);
        auto owned = std::make_unique<KVGame>(&app);
        game = owned.get();
        app.AdoptGame(std::move(owned));
        if (loadFixture) {
            EXPECT_EQ(Load(ReadFixture("brigades.xnt")), "");
            EXPECT_EQ(LoadConstants(ReadFixture("globals.xnt")), "");
        }
    }
    ~BrigadeTypes() {
        // Brigades and units go before their types.
        game->GetBrigades().Clear();
        game->GetUnits().Clear();
        game->GetCargoPiles().Clear();
    }

    std::string Load(const std::string& entityElements) {
        return testsupport::LoadEntityMarkup(entities, entityElements, &app);
    }
    // Reads the "brigadeconst" blocks of the globals markup as the globals loader does.
    std::string LoadConstants(const std::string& globals) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(globals.c_str(), globals.size());
        try {
            for (const auto& table : root.Children()) KVBrigadeType::LoadConstantBlocks(*table, &entities);
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return {};
    }
    TestBrigadeKind* Find(const std::string& name) const {
        return dynamic_cast<TestBrigadeKind*>(entities.FindEntityType("brigade", name, KVBrigadeType::kClassId));
    }
    KVEntityUnitType* Unit(const std::string& name) const {
        return dynamic_cast<KVEntityUnitType*>(entities.FindEntityType("unit", name, KVEntityUnitType::kClassId));
    }
    // A brigade of the type, made as the entity manager makes entities; the game's list owns it.
    UnitBrigade& Make(const std::string& typeName) {
        std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(Find(typeName));
        auto* brigade = dynamic_cast<UnitBrigade*>(made.get());
        EXPECT_NE(brigade, nullptr) << typeName;
        made.release();
        return *brigade;
    }

    ScopedLanguageTables tables;
    RV3App               app;
    RV3ExpressionManager expressions;
    RV3EntityManager     entities;
    KVGame*              game = nullptr;  // the application's
};

}  // namespace kvbrigadetest
