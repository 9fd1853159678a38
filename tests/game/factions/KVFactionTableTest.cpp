#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../../rv3/types/SznTestSupport.h"
#include "../session/KVGameTestSupport.h"
#include "../session/SessionTestKinds.h"
#include "../cities/PlainBuilding.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/quests/KVQuestManager.h"
#include "game/session/KVGame.h"
#include "platform/Uuid.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace {

using Relation = KVEntityFaction::FactionRelation;
using Status = Relation::Status;
using kvworldtest::TestFaction;
using kvworldtest::TestFactionType;

// The order in which objects were handed over, as "city 11 to 1".
using CaptureLog = std::vector<std::string>;

// A kind that logs its capture and leaves its faction's list as a real
// capture does, which would upset a walk over the list itself.
template <class Base>
struct LoggingKind : kvworldtest::KindAnswers<Base> {
    // KVWorldObject is named here although it is no direct base, which C++ accepts because it is a
    // virtual one. The log and the faction are borrowed, so both must be alive when Capture runs.
    LoggingKind(RV3App* app, const char* kind, CaptureLog& log, KVEntityFaction* faction)
        : KVWorldObject(app), kvworldtest::KindAnswers<Base>(app), kind(kind), log(log), faction(faction) {}
    void Capture(int32_t to, int32_t mode) override {
        log.push_back(std::string(kind) + " " + std::to_string(this->GetID()) + " to " + std::to_string(to) +
                      " mode " + std::to_string(mode));
        // Copied into a local so that the lambdas below can capture the id by value.
        const uint32_t id = this->GetID();
        // The validity test must come first: a dead reference is dropped without being asked for
        // its id. Lists and map are searched whatever the kind of this object, so ids must not
        // repeat between kinds. The alliance test uses 11 and 12 for cities, 21 for the building,
        // 31 to 33 for brigades and 41 to 43 for routes.
        faction->GetCities().remove_if([id](const auto& ref) { return !ref.IsValid() || ref->GetID() == id; });
        faction->GetBuildings().remove_if([id](const auto& ref) { return !ref.IsValid() || ref->GetID() == id; });
        faction->GetBrigades().erase(id);
        this->SetOwnFaction(to);
    }
    const char*      kind;
    CaptureLog&      log;
    KVEntityFaction* faction;  // the one whose lists it leaves
};

struct LoggingCity : LoggingKind<KVCity> {
    using LoggingKind::LoggingKind;
    std::wstring GetKindName() const override { return L"city"; }
    // Returns a reference, so the name has to be a member that lives as long as the city.
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    std::string name;
};
struct LoggingBuilding : LoggingKind<PlainBuilding> {
    using LoggingKind::LoggingKind;
    std::wstring GetKindName() const override { return L"building"; }
};
struct LoggingRoute : LoggingKind<KVTradeRoute> {
    using LoggingKind::LoggingKind;
    RouteState GetState() const override { return RouteState::Active; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    bool IsWinterBlocked() const override { return false; }
    bool IsRecentlyInterrupted() const override { return false; }
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
};
struct LoggingBrigade : LoggingKind<BrigadeUnitAnswers<StandingMover<OrderAnswers<KVBrigade>>>> {
    using LoggingKind::LoggingKind;
    // From here on the answers are empty or zero: the alliance test looks at a brigade's id, its
    // log entry and its place in the faction's map, none of which depends on them.
    std::unique_ptr<RV3StaticPoly> GetFormationPolygon(int32_t, float) const override { return nullptr; }
    void PreviewFormation(FormationKind) override {}
    void RefitFormation(bool) override {}
    void SetFormationType(FormationKind) override {}
    uint32_t GetEffectiveUnitCount() const override { return 0; }
    void RecordAttacker(KVWorldObject*, float) override {}
    KVEntityFormation* GetFormation() const override { return nullptr; }
    KVEntityFormation* GetTargetFormation() const override { return nullptr; }
    void AddPressurePlate(KVPressurePlate*) override {}
    void AddDynamicPressurePlate(KVPressurePlateDynamic*) override {}
    void SetPathRegion(KVPathRegion*) override {}
    void SpawnUnit(const KVBrigadeType::CompositionEntry&, std::vector<UnitEntry*>&) override {}
    UnitRef CreateUnitEntity(KVEntityUnitType*) override { return {}; }
    void PlaceUnits() override {}
    void CreateCollisionSystem() override {}
    void OnUnitDeath(KVEntityUnit&) override {}
    void RemoveUnitFromSubgroups(KVEntityUnit&) override {}
    void OnDefeated(int32_t, const KVCmdObject::Ref&) override {}
    float GetCarriedTroopStrength() const override { return 0.0f; }
    void RecordTarget(KVWorldObject*, float) override {}
};

struct RelationQuests : kvworldtest::TestQuestManager {
    // Keeps the address and not a copy, so that a test can check that the very record in the table
    // was passed on.
    void NotifyCreateRelationSubTasks(Relation& relation) override { told.push_back(&relation); }
    std::vector<Relation*> told;
};

// Factions f0, f1, ... added the way a scenario adds them.
class sessionFactionsTest : public testing::Test {
protected:
    // The type is created first because the faction is built on a pointer to it. Names start from
    // f0 at each call, so a second call in one test would repeat them.
    void AddFactions(int count) {
        for (int i = 0; i < count; ++i) {
            m_types.push_back(std::make_unique<TestFactionType>("f" + std::to_string(i)));
            factions.push_back(new TestFaction(m_types.back().get()));
            game.GetFactionTable().AddFaction(factions.back());
        }
    }
    // One count per faction in index order; {0, 1, 1, 0} means that factions 1 and 2 were
    // recounted once and the other two not at all.
    std::vector<int> Recounts() const {
        std::vector<int> counts;
        for (const TestFaction* faction : factions) counts.push_back(faction->recounts);
        return counts;
    }

    // Members are destroyed in reverse order of declaration, so this vector has to stay above
    // host, whose game holds the factions that point to these types.
    std::vector<std::unique_ptr<TestFactionType>> m_types;  // outlive the game's factions
    kvworldtest::TestApp                          host;
    KVGame&                                       game = host.game;
    std::vector<TestFaction*>                     factions;  // owned by the game
};

TEST_F(sessionFactionsTest, EachFactionBringsARowWithEveryEarlierFactionAndItself) {
    AddFactions(3);
    ASSERT_EQ(3u, game.GetFactions().size());
    // Row k holds k + 1 records, so three factions make six: (0, 0), then (1, 0) and (1, 1), then
    // (2, 0) to (2, 2). The lower index is factionA and the higher one factionB; a faction's
    // record with itself starts as Friendly and the others as Hostile.
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(k, factions[k]->GetIndex());
        for (int32_t j = 0; j <= k; ++j) {
            SCOPED_TRACE(testing::Message() << "record (" << k << ", " << j << ")");
            const Relation& record = game.GetFactionRelation(k, j);
            EXPECT_EQ(factions[j], record.factionA);
            EXPECT_EQ(factions[k], record.factionB);
            EXPECT_EQ(&game, record.game);
            EXPECT_EQ(j == k ? Status::Friendly : Status::Hostile, record.status);
        }
    }
    // With three factions the highest index is 2, so 3 is the first number to be refused.
    EXPECT_EQ("RV3Exception: Invalid faction number (3, 0).", szntest::Raised([&] { game.GetFactionRelation(3, 0); }));
}

TEST_F(sessionFactionsTest, ANullFactionIsRefusedAndAGapInTheListKeepsTheNewFaction) {
    AddFactions(1);
    EXPECT_EQ("RV3Exception: Cannot add null faction.", szntest::Raised([&] { game.GetFactionTable().AddFaction(nullptr); }));
    EXPECT_EQ(1u, game.GetFactions().size());

    // The null entry takes index 1, so the next faction gets index 2. Its row then needs a record
    // with the missing faction, and that is where adding fails.
    game.GetFactions().push_back(nullptr);
    m_types.push_back(std::make_unique<TestFactionType>("late"));
    // Not deleted here although AddFaction raises an error: the game has taken the faction into
    // its list before the relations are built.
    auto* late = new TestFaction(m_types.back().get());
    EXPECT_EQ("RV3Exception: Error re-initializing faction relation.", szntest::Raised([&] { game.GetFactionTable().AddFaction(late); }));
    EXPECT_EQ(late, game.GetFaction(2)) << "the game owns it all the same";
    EXPECT_EQ(2, late->GetIndex());
}

TEST(sessionAllianceTest, AnAllianceHandsCitiesBuildingsBrigadesAndRoutesOverInThatOrder) {
    // Both directions go through the same record (1, 3), so the primary faction is once its
    // factionA and once its factionB.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "faction 3 primary" : "faction 1 primary");
        std::vector<std::unique_ptr<TestFactionType>> types;  // outlive the game's factions
        kvworldtest::TestApp                          host;
        KVGame&                                       game = host.game;
        std::vector<TestFaction*>                     added;
        for (int i = 0; i < 4; ++i) {
            types.push_back(std::make_unique<TestFactionType>("f" + std::to_string(i)));
            added.push_back(new TestFaction(types.back().get()));
            game.GetFactionTable().AddFaction(added.back());
        }
        const uint32_t primary = reversed ? 3 : 1;
        const uint32_t other = reversed ? 1 : 3;
        KVEntityFaction& giver = *added[other];
        // Declared before the lists of cities, buildings and brigades, so it is destroyed after
        // them; the logging objects hold a reference to it.
        CaptureLog log;
        RV3PtrList<KVCity> cities;
        RV3PtrList<KVEntityBuilding> buildings;
        RV3PtrList<KVBrigade> brigades;
        for (uint32_t id : {11u, 12u}) {
            auto* city = sessiontest::Made<LoggingCity>(id, nullptr, "city", log, &giver);
            giver.GetCities().push_back(KVEntityFaction::CityRef(cities.PushBack(city)));
        }
        auto* building = sessiontest::Made<LoggingBuilding>(21, nullptr, "building", log, &giver);
        giver.GetBuildings().push_back(KVEntityFaction::BuildingRef(buildings.PushBack(building)));
        // Added out of order on purpose: the log below expects 31, 32, 33, so the handover must
        // sort the brigades by id and not follow the order of the map or of insertion.
        for (uint32_t id : {33u, 31u, 32u}) {
            auto* brigade = sessiontest::Made<LoggingBrigade>(id, nullptr, "brigade", log, &giver);
            giver.GetBrigades()[id] = KVEntityFaction::BrigadeRef(brigades.PushBack(brigade));
        }
        // Route 42 already belongs to the primary faction and must not appear in the log. The
        // giver is passed to all three, but ownership is what SetOwnFaction sets on the next line.
        for (auto [id, owner] : {std::pair{41u, other}, std::pair{42u, primary}, std::pair{43u, other}}) {
            auto* route = sessiontest::Made<LoggingRoute>(id, nullptr, "route", log, &giver);
            route->SetOwnFaction(static_cast<int32_t>(owner));
            game.GetTradeRoutes().PushBack(route);
        }
        Relation& relation = game.GetFactionRelation(1, 3);
        // ApplyAlliance is called directly, so the status that SetRelationStatus would have stored
        // is set by hand. The fixed cost is switched on so that the later check can see it being
        // cleared.
        relation.status = Status::Alliance;
        relation.hostility = 0.5f;
        relation.fixedCost = true;

        game.GetFactionTable().ApplyAlliance(primary, other);
        const std::string to = " to " + std::to_string(primary) + " mode 3";
        EXPECT_EQ((CaptureLog{"city 11" + to, "city 12" + to, "building 21" + to, "brigade 31" + to,
                              "brigade 32" + to, "brigade 33" + to, "route 41" + to, "route 43" + to}),
                  log);
        EXPECT_EQ(added[primary], relation.GetPrimaryFaction());
        // The running cost is the total computed for the primary faction, so it has to be worked
        // out after the primary faction is set.
        EXPECT_EQ(relation.GetTruceCostTotal(static_cast<int32_t>(primary)), relation.activeCost);
        EXPECT_FALSE(relation.fixedCost);
        EXPECT_TRUE(giver.GetCities().empty());
        EXPECT_TRUE(giver.GetBrigades().empty());
    }
}

class sessionGeneralPoolTest : public testing::Test {
protected:
    sessionGeneralPoolTest() {
        auto entities = std::make_unique<RV3EntityManager>();
        entities->Init(&app);
        // Brigade types read from their definitions; the diggers' class is no brigade class.
        entities->RegisterClass(&RV3EntityTypePrototypeOf<KVBrigadeType>::Instance(), "brigade");
        // The same prototype serves a second class name, so diggers are read as a KVBrigadeType
        // too. Refusing them therefore has to depend on the class name and not on the C++ type.
        entities->RegisterClass(&RV3EntityTypePrototypeOf<KVBrigadeType>::Instance(), "labour");
        const std::string text =
            "<entities><entity><class>brigade</class><type>strategos</type><article></article>"
            "<subclass>general</subclass></entity>"
            "<entity><class>brigade</class><type>peltasts</type><article></article></entity>"
            "<entity><class>labour</class><type>diggers</type><article></article>"
            "<subclass>worker</subclass></entity></entities>";
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        // The parsed root holds the entities element as its first child, and the children of that
        // element are the three definitions.
        for (const auto& definition : root.Children().front()->Children())
            entities->LoadEntityType(definition.get(), false);
        app.AdoptEntityManager(std::move(entities));
        auto owned = std::make_unique<KVGame>(&app);
        // The plain pointer is taken before the move; it stays valid because the app then owns the
        // same object.
        game = owned.get();
        app.AdoptGame(std::move(owned));
        // Counting replaces random identifiers with 1, 2, 3 and so on in the first group of
        // digits. The reset makes each test start at 1 again, whatever earlier tests have drawn.
        plat::SetUuidCounting(true);
        plat::ResetUuidCount();
    }

    RV3App  app;
    KVGame* game = nullptr;
};

TEST_F(sessionGeneralPoolTest, TwoGeneralsOfOneTypeGetTwoIdentifiersTheSameInEveryRun) {
    // Both calls name the same type, so the pool cannot be keyed by type name: it is keyed by the
    // generated identifier, and the second general does not replace the first.
    game->GetFactionTable().AddGeneralToPool("strategos", 101, 102, 103, {1, 2, 3, 4});
    game->GetFactionTable().AddGeneralToPool("strategos", 0, 0, 0, {0, 0, 0, 5});
    const KVGame::GeneralPool& pool = game->GetFactionTable().GetGeneralPool();
    ASSERT_EQ(2u, pool.size());
    const KVGame::PoolGeneral& first = pool.at(L"{00000001-0000-0000-0000-000000000000}");
    EXPECT_EQ("strategos", first.typeName);
    EXPECT_EQ(101, first.nameText);
    EXPECT_EQ(102, first.tooltipText);
    EXPECT_EQ(103, first.pediaText);
    EXPECT_EQ((std::array<int32_t, 4>{1, 2, 3, 4}), first.skills);
    EXPECT_EQ(5, pool.at(L"{00000002-0000-0000-0000-000000000000}").skills[3]);
}

TEST_F(sessionGeneralPoolTest, OnlyABrigadeTypeOfTheGeneralKindJoinsThePool) {
    // No definition names hoplites, so the lookup itself fails. Diggers do exist but under another
    // class, and they get the same message.
    EXPECT_EQ("RV3Exception: General type not found: hoplites",
              szntest::Raised([&] { game->GetFactionTable().AddGeneralToPool("hoplites", 0, 0, 0, {}); }));
    EXPECT_EQ("RV3Exception: General type not found: diggers",
              szntest::Raised([&] { game->GetFactionTable().AddGeneralToPool("diggers", 0, 0, 0, {}); }))
        << "a type of another class is no brigade type";
    EXPECT_TRUE(game->GetFactionTable().GetGeneralPool().empty());
}

TEST_F(sessionGeneralPoolTest, ABrigadeTypeThatIsNoGeneralIsRefusedByName) {
    // Peltasts are found as a brigade type, but their definition gives no general subclass; that
    // is a later check with its own message.
    EXPECT_EQ("RV3Exception: Cannot add non-general brigade to general pool. (peltasts)",
              szntest::Raised([&] { game->GetFactionTable().AddGeneralToPool("peltasts", 0, 0, 0, {}); }));
}

// Factions 1 and 2 of four; the quests and the recounts are watched.
class sessionRelationStatusTest : public sessionFactionsTest {
protected:
    sessionRelationStatusTest() {
        AddFactions(4);
        auto quests = std::make_unique<RelationQuests>();
        // Taken before the manager is moved into the game. It points into that manager, so a test
        // that replaces the manager must not read it afterwards.
        told = &quests->told;
        game.SetQuestManager(std::move(quests));
        // Sets the four records of faction 1, the one with itself included, to a common start. The
        // record (2, 3) is not touched and keeps the default, which is also 0.5.
        for (uint32_t i = 0; i < 4; ++i) game.GetFactionRelation(1, i).hostility = 0.5f;
    }
    // Looks the record up at each call. Its factionA is faction 1 and its factionB faction 2, and
    // a status change given as (2, 1) lands in the same record.
    Relation& Pair() { return game.GetFactionRelation(1, 2); }

    std::vector<Relation*>* told = nullptr;
};

TEST_F(sessionRelationStatusTest, HostileAgainBreaksNothingAndLeavesHostility) {
    Pair().activeCost = 40;
    Pair().fixedCost = true;
    // The status does not change, yet the cost is cleared, both factions are recounted and the
    // quests are told, so none of this is skipped for an equal status.
    game.GetFactionTable().SetRelationStatus(1, 2, Status::Hostile, 0);
    EXPECT_EQ(Status::Hostile, Pair().status);
    EXPECT_FLOAT_EQ(0.5f, Pair().hostility);
    EXPECT_FLOAT_EQ(0.5f, game.GetFactionRelation(1, 3).hostility);
    EXPECT_EQ(0, Pair().activeCost);
    EXPECT_FALSE(Pair().fixedCost);
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0}), Recounts());
    EXPECT_EQ((std::vector<Relation*>{&Pair()}), *told);
}

TEST_F(sessionRelationStatusTest, DeclaringWarOnAnAllyRaisesHostilityTowardsItAndAFifthTowardsTheOthers) {
    Pair().status = Status::Alliance;
    // Starts close to the ceiling: a rise of more than 0.05 would pass 1.0, and the result has to
    // stop there.
    game.GetFactionRelation(1, 3).hostility = 0.95f;
    game.GetFactionTable().SetRelationStatus(1, 2, Status::Hostile, 0);
    EXPECT_EQ(Status::Hostile, Pair().status);
    EXPECT_FLOAT_EQ(1.0f, Pair().hostility);
    EXPECT_FLOAT_EQ(1.0f, game.GetFactionRelation(1, 3).hostility) << "capped";
    EXPECT_FLOAT_EQ(0.5f, game.GetFactionRelation(1, 0).hostility) << "the first faction is left out";
    // primaryFaction holds a side and not a faction index: 0 is factionA, here faction 1, and 1 is
    // factionB, here faction 2.
    EXPECT_EQ(0u, Pair().primaryFaction) << "faction 1 made the change";
}

TEST_F(sessionRelationStatusTest, AViolatedTruceTurnsHostileWithoutAnyHostilityChange) {
    Pair().status = Status::Truce;
    Pair().activeCost = 75;
    // The last argument is 1 here and 0 in the other tests. With 0, breaking a truce raises
    // hostility, as the next test shows; with 1, both records stay at 0.5.
    game.GetFactionTable().SetRelationStatus(2, 1, Status::Hostile, 1);
    EXPECT_EQ(Status::Hostile, Pair().status);
    EXPECT_FLOAT_EQ(0.5f, Pair().hostility);
    EXPECT_FLOAT_EQ(0.5f, game.GetFactionRelation(1, 3).hostility);
    EXPECT_EQ(0, Pair().activeCost);
    EXPECT_EQ(1u, Pair().primaryFaction) << "faction 2 made the change";
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0}), Recounts());
}

TEST_F(sessionRelationStatusTest, ATruceTurnedAllianceIsBrokenFirstThenTheAllianceTermsApply) {
    Pair().status = Status::Truce;
    Pair().hostility = 0.2f;
    Pair().violationDay = 3.0f;
    // Faction 2 is the breaker. Its hostility in the pair goes from 0.2 to 0.4, and a fifth of
    // that rise, 0.04, is added to its record with faction 3: 0.5 becomes 0.54. After that the
    // alliance sets the primary faction and the cost.
    game.GetFactionTable().SetRelationStatus(2, 1, Status::Alliance, 0);
    EXPECT_EQ(Status::Alliance, Pair().status);
    EXPECT_FLOAT_EQ(0.4f, Pair().hostility) << "the truce's break raised it by 0.2";
    EXPECT_FLOAT_EQ(0.5f, game.GetFactionRelation(1, 3).hostility) << "faction 1 did not break anything";
    EXPECT_FLOAT_EQ(0.54f, game.GetFactionRelation(2, 3).hostility);
    EXPECT_EQ(0.0f, Pair().violationDay) << "the break cleared the violations";
    EXPECT_EQ(factions[2], Pair().GetPrimaryFaction());
    EXPECT_EQ(Pair().GetTruceCostTotal(2), Pair().activeCost);
}

TEST_F(sessionRelationStatusTest, ATruceCostsWhatFactionAPaysAndTheQuestsHearOfIt) {
    game.GetFactionTable().SetRelationStatus(2, 1, Status::Truce, 0);
    EXPECT_EQ(Status::Truce, Pair().status);
    EXPECT_EQ(factions[2], Pair().GetPrimaryFaction());
    EXPECT_EQ(Pair().GetTruceCostTotal(2), Pair().activeCost);
    // Without this check the comparison above would also pass if both costs were zero.
    EXPECT_NE(0, Pair().activeCost);
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0}), Recounts());
    EXPECT_EQ(1u, told->size());
}

TEST_F(sessionRelationStatusTest, AFactionOutsideTheRelationFailsAfterTheStatusIsStored) {
    factions[1]->SetIndex(5);  // the record's side no longer answers to index 1
    // The message lists the indices of the record's two factions, 5 and 2, and then the faction
    // asked for, 1. The error comes after the status is stored but before the quests are told and
    // the factions recounted, so the status stays changed.
    EXPECT_EQ("RV3Exception: Error setting primary relation faction. (5, 2, 1)",
              szntest::Raised([&] { game.GetFactionTable().SetRelationStatus(1, 2, Status::Truce, 0); }));
    EXPECT_EQ(Status::Truce, Pair().status);
    EXPECT_TRUE(told->empty());
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Recounts());
}

TEST_F(sessionRelationStatusTest, WithoutQuestsTheChangeStillHappens) {
    game.SetQuestManager(nullptr);
    game.GetFactionTable().SetRelationStatus(1, 2, Status::Truce, 0);
    EXPECT_EQ(Status::Truce, Pair().status);
}

TEST(sessionPlayerFaction, TheDebugFlagMakesEveryIndexThePlayers) {
    kvtest::GameApp world;
    world.game->GetFactionTable().SetPlayerFactionIndex(2);
    EXPECT_TRUE(world.game->IsPlayerFaction(2));
    EXPECT_FALSE(world.game->IsPlayerFaction(1));
    // Once the flag is set the index is not compared at all: even -1 and 7, which fit no faction
    // set up here, count as the player's.
    world.app.SetDebug(1);
    for (int32_t index : {-1, 0, 1, 7}) EXPECT_TRUE(world.game->IsPlayerFaction(index)) << index;
}

}  // namespace
