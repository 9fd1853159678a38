#pragma once
// The game that saved games are written from and read into outside the
// saving tests' own fixture: the fixture map loaded (regions 3 and 7) with two
// halls (buildings 500 and 501), a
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
#include "FileDifference.h"
#include "SessionTestKinds.h"
#include "../cities/PlainBuilding.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "game/session/KVGame.h"
#include "platform/SystemInfo.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "game/KVLanguageModule.h"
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

// The building class and the halls' type, which the map's buildings are made of.
inline void RegisterSessionBuildings(RV3App& app) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    entities.RegisterClass(&RV3EntityTypePrototypeOf<PlainBuildingKind>::Instance(), "building");
    const std::string text = "<entities><entity><class>building</class><type>sessionhall</type>"
                             "<buildingstage></buildingstage><buildingstage></buildingstage></entity></entities>";
    RV3ConfigNode root(nullptr, std::string(), 0);
    root.ParseText(text.c_str(), text.size());
    for (const auto& file : root.Children())
        for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
}

// The fixture map's bytes with its buildings, made once per process.
inline const std::string& SmallMapBytes() {
    static const std::string bytes = mapgametest::MapBytes(
        mapgametest::SmallDescription(), [](KVMapFile::Contents& contents) { contents.buildings = SessionBuildings(); });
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
    }

    // Options, play time, the day, region 7 discovered, quick-select group 4
    // over objects 101 and 7 (which it must hold) and hall 500 under
    // construction: a session a save has something to say about.
    void GiveSessionState() {
        game->SetDifficulty(KVGame::Difficulty::Expert);
        game->SetFoodProduction(KVGame::FoodProduction::High);
        game->SetPlayTime(3725.5);
        game->SetSeasonPart(3);
        game->GetGameTime().SetDay(12.5f);
        game->DiscoverRegion(game->GetRegionIndex().FindMapRegionById(7));
        game->GetSelectGroup(4).members = {objects.Ref(101), objects.Ref(7)};
        KVEntityBuilding* hall = game->GetBuildings().FindById(500).Get();
        hall->SetConstructionStage(0.5f);
        hall->SetHitPoints(7.0f);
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
        spec.beforeMap = RegisterSessionBuildings;
        spec.objects = objectIds;
        return spec;
    }

    std::vector<uint32_t> m_objectIds;
};

}  // namespace savedsession
