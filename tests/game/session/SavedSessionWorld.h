#pragma once
// The game that saved games are written from and read into outside the
// saving tests' own fixture: the fixture map loaded (regions 3 and 7) with two
// halls (buildings 500 and 501), a fort (520), two cities (Abdera 700, Delos 710) and a raid
// node (900), the
// brigade types and the command a save's brigades are made of, a
// camera, test command objects that quick-select groups can name, the
// game's string tables as the build makes them, and the clock fixed. The
// round-trip test, the saved_game fuzz target, the save/load benchmark
// and the save maker of the tool test share it.
//
// Needs KESTRION_TEST_DATA_DIR, KESTRION_DATA_DIR (the project's data) and
// KESTRION_BUILD_DATA_DIR (the build's data folder, which holds the string
// tables generated from data/strings).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KVGameTestSupport.h"
#include "MapGameFixture.h"
#include "TestSession.h"
#include "DefinedFactionType.h"
#include "FileDifference.h"
#include "SessionTestKinds.h"
#include "../cities/PlainBuilding.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormations.h"
#include "game/brigades/KVFormationBox.h"
#include "game/brigades/KVFormationCircle.h"
#include "game/brigades/KVFormationWedge.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityFort.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPressurePlate.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/units/KVEntityUnitType.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "game/session/KVGame.h"
#include "platform/SystemInfo.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "game/KVLanguageModule.h"
#include "game/present/KVBrigadeTypePrototype.h"
#include "rv3/core/RV3LanguageModule.h"

namespace savedsession {

// 2023-11-14 22:13:20 UTC.
constexpr int64_t kFixedNow = 1'700'000'000;

// The program's own string tables stand in the global tables while this
// lives; the ones there before come back after. The tests' and the fuzz
// targets' small tables lack the game's texts, and a text the game asks for
// by a name they lack raises an error of the language tables, not of loading.
// Read once per process; not nested.
class BuiltStringTables {
public:
    BuiltStringTables() { SwapWithGlobals(); }
    ~BuiltStringTables() { SwapWithGlobals(); }
    BuiltStringTables(const BuiltStringTables&) = delete;
    BuiltStringTables& operator=(const BuiltStringTables&) = delete;

private:
    static constexpr std::array<uint32_t, 4> kIds = {kLanguageKV, kLanguageRV3, kLanguageRV3C, kLanguageRV3X};
    using Tables = std::array<RV3Language, 4>;

    static void Swap(Tables& tables) {
        for (std::size_t i = 0; i < kIds.size(); ++i) std::swap(tables[i], GetLanguage(kIds[i]));
    }
    static Tables& Built() {
        static Tables built = [] {
            Tables previous;
            Swap(previous);
            static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &RV3XMLLanguageModule(),
                                                               &KVLanguageModule()};
            LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
            Tables loaded;
            Swap(loaded);
            Swap(previous);
            return loaded;
        }();
        return built;
    }
    static void SwapWithGlobals() { Swap(Built()); }
};

// Fixes the clock while it lives (local time follows TZ, which test
// programs set to UTC).
class FixedClock {
public:
    FixedClock() { plat::SetUtcSecondsForTest(kFixedNow); }
    ~FixedClock() { plat::SetUtcSecondsForTest(std::nullopt); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// The fixture map's buildings: halls 500 (in region 6) and 501 (in region 11),
// of a type of two stages.
inline std::vector<KVMapFile::Building> SessionBuildings() {
    std::vector<KVMapFile::Building> buildings(2);
    const uint32_t regions[] = {6, 11};
    for (uint32_t k = 0; k < 2; ++k) {
        KVMapFile::Building& hall = buildings[k];
        hall.className = "building";
        hall.typeName = "sessionhall";
        hall.objectId = 500 + k;
        hall.regionId = regions[k];
        hall.position = k == 0 ? KVMapFile::Point{178.56f, 97.92f} : KVMapFile::Point{190.08f, 109.44f};
        hall.entrance = {hall.position.x - 1.0f, hall.position.z};
        hall.entranceDir = {-1.0f, 0.0f};
    }
    return buildings;
}

// The fort of the map (520, in region 1), with its two trade-node records.
inline KVMapFile::Building SessionFortRecord() {
    KVMapFile::Building fort;
    fort.className = "fort";
    fort.typeName = "sessionfort";
    fort.objectId = 520;
    fort.regionId = 1;
    fort.position = {167.04f, 86.4f};
    fort.entrance = {166.04f, 86.4f};
    fort.entranceDir = {-1.0f, 0.0f};
    fort.tradeNodes = {{521, {2.0f, 0.0f}, 0.0f, 0.0f}, {522, {-2.0f, 0.0f}, 0.0f, 0.0f}};
    return fort;
}
struct SessionFort : kvworldtest::KindAnswers<KVEntityFort> {
    SessionFort(RV3App* app, KVEntityFortType* type) : KVWorldObject(app), kvworldtest::KindAnswers<KVEntityFort>(app, type) {}
};
struct SessionFortKind : KVEntityFortType {
    using KVEntityFortType::KVEntityFortType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<SessionFort>(dynamic_cast<RV3App*>(GetApp()), this);
    }
};

// The building class and the halls' type, which the map's buildings are made of.
inline void RegisterSessionBuildings(RV3App& app) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    entities.RegisterClass(&RV3EntityTypePrototypeOf<PlainBuildingKind>::Instance(), "building");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<SessionFortKind>::Instance(), "fort");
    const std::string text = "<entities><entity><class>building</class><type>sessionhall</type>"
                             "<buildingstage></buildingstage><buildingstage></buildingstage></entity>"
                             "<entity><class>fort</class><type>sessionfort</type><article>Abdera</article>"
                             "<buildingstage></buildingstage></entity></entities>";
    RV3ConfigNode root(nullptr, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
}

// The faction types a save's factions are made of.
inline constexpr const char* kSessionFactionTypes[] = {"Independent", "Abdera", "Kyme", "Teos"};
inline void RegisterSessionFactions(RV3App& app) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    for (const char* name : kSessionFactionTypes) kvtest::DefineFactionType(entities, name);
}

// The fixture map's cities: Abdera (700) in region 12 and Delos (710) in region 8, unwalled.
inline std::vector<KVMapFile::City> SessionCities() {
    std::vector<KVMapFile::City> cities(2);
    const char* const names[] = {"Abdera", "Delos"};
    const uint32_t regions[] = {12, 8};
    const float z[] = {109.44f, 97.92f};
    for (uint32_t k = 0; k < 2; ++k) {
        KVMapFile::City& city = cities[k];
        city.scriptName = names[k];
        city.nameKey = names[k];
        city.objectId = 700 + 10 * k;
        city.position = {201.6f, z[k]};
        city.regionId = regions[k];
        city.mapId = k + 1;
    }
    return cities;
}

// A city as the map makes it, at its own place.
struct SessionCity : sessiontest::TestCity {
    explicit SessionCity(RV3App* app) : KVWorldObject(app), TestCity(app) {}
    RV3Vector GetPosition() const override { return KVCity::GetPosition(); }
};

// A brigade of a saved game: the record's own region, plates and position; units are type
// entries only (the session draws nothing).
struct SessionBrigade : kvworldtest::TestBrigade {
    SessionBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TestBrigade(app, type, FromType{}) {}
    void AddPressurePlate(KVPressurePlate* plate) override { KVBrigade::AddPressurePlate(plate); }
    KVPathRegion* GetPathRegion() const override { return KVBrigade::GetPathRegion(); }
    void SetPathRegion(KVPathRegion* to) override { KVBrigade::SetPathRegion(to); }
    RV3Vector GetPosition() const override { return KVBrigade::GetPosition(); }
    uint32_t GetEffectiveUnitCount() const override { return static_cast<uint32_t>(GetUnits().size()); }
    // A cached brigade makes its men as the game's do (placed nowhere): a general a saved game
    // put in a brigade takes his rank there with a man of his own.
    UnitRef CreateUnitEntity(KVEntityUnitType* type) override { return KVBrigade::CreateUnitEntity(type); }
    // What a test sets on the record.
    void SetRecordForTest(float morale, int32_t skillpoints, float xp, int32_t level, int32_t reinforcements,
                          float recruitProgress) {
        m_condition.morale = morale;
        this->SyncFacts();
        m_condition.skillpoints = skillpoints;
        m_condition.xp = xp;
        m_condition.level = level;
        m_supply.numreinforcements = reinforcements;
        m_supply.recruitprogress = recruitProgress;
    }
    void SetSkillsForTest(int32_t logistics, int32_t heroics) {
        m_condition.logistics = logistics;
        m_condition.heroics = heroics;
    }
    void StandForTest(const RV3Vector& at, const RV3Vector& facing) {
        m_pos = m_goal = m_centre = at;
        NotePlaced();
        m_dir = m_side = facing;
    }
    void SetCaptiveForTest(BrigadeCaptiveState state) { m_captiveState = state; this->SyncFacts(); }
    void SetPathForTest(std::unique_ptr<RV3PathSegment> path, float position) {
        PathHolder() = std::move(path);
        SetPathPosition(position);
    }
};
struct SessionBrigadeKind : KVBrigadeType {
    using KVBrigadeType::KVBrigadeType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<SessionBrigade>(dynamic_cast<RV3App*>(GetApp()), this);
    }
};

// The brigade types ("sessionfoot", 4 to 10 men in a line or a column; "sessiongeneral", one
// captain), their formations and units, the march command the brigades' orders are, and the
// cities' maker.
// A man on foot stands, walks, runs, dies and lies dead, a state of a one-bone skeleton each.
#define kSessionUnitMode                                                                                 \
    "<defaultmode>foot</defaultmode><mode><id>foot</id>"                                               \
    "<skeleton type=\"stringlist\">skeleton, sessionbones</skeleton>"                                   \
    "<action><actiontype>Idle</actiontype></action><action><actiontype>Walk</actiontype></action>"     \
    "<action><actiontype>Run</actiontype></action><action><actiontype>Dying</actiontype></action>"     \
    "<action><actiontype>Dead</actiontype></action></mode>"
inline void RegisterSessionBrigades(RV3App& app) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    entities.RegisterClass(&KVBrigadeTypePrototype<SessionBrigadeKind>::Instance(), "brigade");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFormationBoxType>::Instance(), "formationbox");
    // The data set's soldiers stand in wedges and circles too.
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFormationWedgeType>::Instance(), "formationwedge");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFormationCircleType>::Instance(), "formationcircle");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityUnitType>::Instance(), "unit");
    entities.RegisterClass(&RV3EntitySkeletonPrototype::Instance(), "skeleton");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityCommandType>::Instance(), "command");
    const std::string text =
        "<entities>"
        "<entity><class>skeleton</class><type>sessionbones</type><numbones type=\"int\">1</numbones>"
        "<restoffsets type=\"float\" numvals=\"16\">1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1</restoffsets>"
        "<skeletonstate><duration type=\"float\">1</duration><name>Idle</name></skeletonstate>"
        "<skeletonstate><duration type=\"float\">1</duration><name>Walk</name></skeletonstate>"
        "<skeletonstate><duration type=\"float\">1</duration><name>Run</name></skeletonstate>"
        "<skeletonstate><duration type=\"float\">1</duration><name>Dying</name></skeletonstate>"
        "<skeletonstate><duration type=\"float\">1</duration><name>Dead</name></skeletonstate></entity>"
        "<entity><class>formationbox</class><type>sessionline</type><formationtype>Line</formationtype></entity>"
        "<entity><class>formationbox</class><type>sessioncolumn</type><formationtype>Column</formationtype></entity>"
        "<entity><class>unit</class><type>sessionman</type>" kSessionUnitMode "</entity>"
        "<entity><class>unit</class><type>sessioncaptain</type><general>true</general>" kSessionUnitMode "</entity>"
        "<entity><class>command</class><type>sessionmarch</type><article>Abdera</article></entity>"
        "<entity><class>brigade</class><type>sessionfoot</type>"
        "<formation type=\"stringlist\">Line, formationbox, sessionline</formation>"
        "<formation type=\"stringlist\">Column, formationbox, sessioncolumn</formation>"
        "<basenumunits type=\"int\">4</basenumunits><reinforcesize type=\"int\">2</reinforcesize>"
        "<maxreinforcements type=\"int\">3</maxreinforcements><unit>sessionman, 4, 10, 1.0</unit>"
        "<article>Abdera</article></entity>"
        "<entity><class>brigade</class><type>sessiongeneral</type>"
        "<formation type=\"stringlist\">Line, formationbox, sessionline</formation>"
        "<subclass>general</subclass><basenumunits type=\"int\">1</basenumunits>"
        "<reinforcesize type=\"int\">0</reinforcesize><maxreinforcements type=\"int\">0</maxreinforcements>"
        "<unit>sessioncaptain, 1, 1, 1.0</unit><article>Delos</article></entity>"
        "</entities>";
    RV3ConfigNode root(&app, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    const std::string globals =
        "<globals><brigadeconst brigadetype=\"sessionfoot\"><constwalkspeed>6</constwalkspeed>"
        "<construnspeed>12</construnspeed><constlogistics>1.4</constlogistics></brigadeconst>"
        "<brigadeconst brigadetype=\"sessiongeneral\"><constwalkspeed>8</constwalkspeed>"
        "<construnspeed>14</construnspeed></brigadeconst></globals>";
    RV3ConfigNode constants(&app, std::string(), 0);
    constants.ParseText(globals.c_str(), globals.size());
    for (const auto& table : constants.Children()) KVBrigadeType::LoadConstantBlocks(*table, &entities);
    static_cast<kvtest::TestSession&>(app).game->SetCityMaker(
        [](RV3App* owner) { return std::make_unique<SessionCity>(owner); });
}

// The fixture map's raid node (900, in region 8), standing for Delos and hall 501.
inline KVMapFile::RaidNode SessionRaidNode() {
    KVMapFile::RaidNode node;
    node.objectId = 900;
    node.name = "Delos";
    node.position = {200.0f, 100.0f};
    node.regionId = 8;
    node.targets = {710, 501};
    return node;
}

// The fixture map's bytes with its buildings, cities and raid node, made once per process.
inline const std::string& SmallMapBytes() {
    static const std::string bytes =
        mapgametest::MapBytes(mapgametest::SmallDescription(), [](KVMapFile::Contents& contents) {
            contents.buildings = SessionBuildings();
            contents.buildings.push_back(SessionFortRecord());
            contents.cities = SessionCities();
            contents.raidNodes = {SessionRaidNode()};
        });
    return bytes;
}

// The session's game on the loaded fixture map, with its camera, and the
// command objects of the given IDs registered with it.
class SessionWorld : public kvtest::TestSession {
public:
    explicit SessionWorld(const std::vector<uint32_t>& objectIds = {7, 101, 205, 300})
        : kvtest::TestSession(Spec(objectIds)), objects(*commandObjects), m_objectIds(objectIds) {
        GetStrings().title = L"Kestrion";
        auto owned = std::make_unique<sessiontest::RecordingCamera>(0.5f, -1.5f, game);
        camera = owned.get();
        game->SetCameraLogic(std::move(owned));
        game->SetGamePhase(KVGame::GamePhase::Game);
        // The bins the globals would define, which loaded brigades are filed into.
        for (int32_t level = 0; level < 6; ++level) game->GetBrigadeScheduler().SetFrameBin(level, 1);
        // The objective file the fixture document's quest state names, among the data folders' files.
        memoryFiles->Add(L"quests/session.xml",
                         mapgametest::FileText(std::string(KESTRION_TEST_DATA_DIR) + "/quests/session-objective.xml"));
    }

    // Options, play time, the day, region 7 discovered, quick-select group 4
    // over objects 101 and 7 (which it must hold) and hall 500 under
    // construction: a session a save has something to say about.
    void GiveSessionState() {
        game->SetDifficulty(KVGame::Difficulty::Expert);
        game->SetFoodProduction(KVGame::FoodProduction::High);
        game->SetPlayTime(3725.5);
        game->SetSeasonPart(3);
        game->SetGameDay(12.5f);
        game->DiscoverRegion(game->GetRegionIndex().FindMapRegionById(7));
        game->GetSelectGroup(4).members = {objects.Ref(101), objects.Ref(7)};
        KVEntityBuilding* hall = game->GetBuildings().FindById(500).Get();
        hall->SetConstructionStage(0.5f);
        hall->SetHitPoints(7.0f);
    }

    // A brigade of the type made as the entity manager makes entities, standing at the point in
    // the region there; the game's brigade list owns it.
    SessionBrigade& MakeBrigade(const std::string& type, const RV3Vector& at, const RV3Vector& facing) {
        auto& entities = dynamic_cast<RV3EntityManager&>(*GetEntityManager());
        std::unique_ptr<RV3EntityBase> made =
            RV3EntityManager::CreateEntityFromType(entities.FindEntityType("brigade", type, KVBrigadeType::kClassId));
        auto& brigade = dynamic_cast<SessionBrigade&>(*made.release());
        brigade.AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade.StandForTest(at, facing);
        brigade.UpdateRegion();
        return brigade;
    }
    static std::unique_ptr<KVEntityFormation> Formation(KVBrigade& brigade, FormationKind kind) {
        return brigade.GetBrigadeType()->GetFormationType(kind)->CreateFormation(
            static_cast<uint32_t>(brigade.GetUnits().size()));
    }

    // Over the fixture document's session (its plates): Abdera the capital under half-built
    // walls, Delos in revolt with a brigade inside, the fort's stockpile at level 2; in region 4 a king homed on Abdera standing on
    // the plate "gate", on a path and with an order to march; in region 3 two brigades in a
    // group, one behind the other.
    void GiveBrigadesAndCities() {
        KVCity& abdera = *game->GetCities().FindById(700);
        abdera.SetCapital(true);
        abdera.SetWalls(0.5f);
        abdera.SetHitPoints(12.5f);
        abdera.SetSupplies(40.0f);
        KVCity& delos = *game->GetCities().FindById(710);
        delos.SetRebelling(true);
        KVEntityFort& fort = dynamic_cast<KVEntityFort&>(*game->GetBuildings().FindById(520));
        fort.SetStockpileLevel(2);
        fort.SetHitPoints(30.0f);
        delos.SetSupplies(8.0f);

        SessionBrigade& king = MakeBrigade("sessionfoot", RV3Vector(201.6f, 86.4f), RV3Vector(0.0f, 1.0f));
        king.SpawnUnits(6);
        king.SetFlags(king.GetFlags() | KVBrigade::kFlagKing);
        king.SetRecordForTest(0.75f, 3, 120.5f, 0, 1, 0.25f);
        king.SetSkillsForTest(3, 2);
        king.SetSupplies(15.5f);
        king.SetHome(abdera.GetListRef());
        king.SetHomeCityNumber(2);
        abdera.AddBrigade(KVCity::BrigadeRef(king.GetListRef()));
        game->GetPressurePlateManager().GetHandle("gate").GetPlate()->AddBrigade(king);
        auto path = std::make_unique<RV3LineSegment>();
        path->SetPoints(201.6f, 86.4f, 201.6f, 97.92f);
        king.SetPathForTest(std::move(path), 1.5f);
        king.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget, Formation(king, FormationKind::Line));
        auto& entities = dynamic_cast<RV3EntityManager&>(*GetEntityManager());
        king.SetPendingCommand(
            KVEntityCommand::Create(entities, "sessionmarch", KVTarget(RV3Vector(190.08f, 97.92f))).release());

        SessionBrigade& head = MakeBrigade("sessionfoot", RV3Vector(190.08f, 86.4f), RV3Vector(0.0f, -1.0f));
        SessionBrigade& rear = MakeBrigade("sessionfoot", RV3Vector(190.08f, 88.4f), RV3Vector(0.0f, -1.0f));
        for (SessionBrigade* member : {&head, &rear}) {
            member->SpawnUnits(4);
            member->GetGroupLinks().SetFormation(KVBrigade::FormationSlotGroupTarget,
                                                 Formation(*member, FormationKind::Column));
        }
        head.GetGroupLinks().SetLink(KVBrigade::GroupLinkBack, 0, KVBrigadeGroupLinks::TrackedRef(&rear));
        rear.GetGroupLinks().SetSlotOffset(KVBrigade::FormationSlotGroupTarget, RV3Vector(0.0f, -3.0f));

        SessionBrigade& garrison = MakeBrigade("sessionfoot", RV3Vector(201.6f, 97.92f), RV3Vector(0.0f, 1.0f));
        garrison.SpawnUnits(8);
        garrison.SetCaptiveForTest(KVBrigade::BrigadeCaptiveState::Rebel);
        delos.AddContained(garrison.GetListRef());
        garrison.UpdateRegion();
    }

    // Saves the session to the path, loads that into a fresh session of the
    // same objects, which saves over it (a saved game's header carries its
    // path), and answers where the two saves first differ ("same" when they
    // do not), as sessiontest::Difference does.
    std::string RoundTrip(const std::string& path, bool plain) {
        Save(path, plain);
        const std::string first = mapgametest::FileText(path);
        SessionWorld fresh(m_objectIds);
        fresh.Load(path);
        fresh.Save(path, plain);
        return sessiontest::Difference(first, mapgametest::FileText(path));
    }

    kvtest::FakeWorld&            objects;
    sessiontest::RecordingCamera* camera = nullptr;

private:
    static kvtest::SessionSpec Spec(const std::vector<uint32_t>& objectIds) {
        kvtest::SessionSpec spec = mapgametest::MapSessionSpec();
        spec.mapBytes = SmallMapBytes();
        spec.beforeMap = [](RV3App& app) {
            RegisterSessionBuildings(app);
            RegisterSessionBrigades(app);
            RegisterSessionFactions(app);
        };
        spec.objects = objectIds;
        return spec;
    }

    std::vector<uint32_t> m_objectIds;
};

}  // namespace savedsession
