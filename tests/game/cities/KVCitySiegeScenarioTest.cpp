// A siege played out day by day on the walled city of tests/data/maps/siege.xml, made into a map
// by mkmap and read back: the player's foot soldiers and a catapult stand in the city's siege row,
// its turrets shoot at them, and the walls come down until the city falls to the player by force;
// left in peace, they rebuild. The figures are the data set's own tuning table's. Each simulated day's siege balance, wall hit points, turret shots and unrest are written to a
// CSV file in the build tree.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../support/ScopedLanguageTables.h"
#include "../units/UnitBattlefield.h"
#include "../map/MadeMap.h"
#include "../session/ShippedTuning.h"
#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityTurret.h"
#include "game/cities/KVEntityTurretType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/map/KVMapFile.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldClock.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using kvbattletest::SoldierField;
using kvbattletest::SoldierType;
using Kind = KVEntityCommandType::CommandKind;
using Subclass = KVBrigadeType::Subclass;

constexpr int32_t kBesiegers = 1, kDefenders = 2;

const KVMapFile::Contents& SiegeMap() {
    static const KVMapFile::Contents contents = ReadMadeMap("siege");
    return contents;
}

std::string TowerMarkup() {
    return "<entity><class>command</class><type>siege</type><command>SIEGE</command>"
           "<article>SiegeOrderArticle</article></entity>"
           "<entity><class>missile</class><type>stone</type></entity>"
           "<entity><class>turret</class><type>tower</type><scale type=\"float\">2</scale>"
           "<pivotoffset type=\"float\">0.5</pivotoffset><baseheight type=\"float\">0.25</baseheight>"
           "<missileent type=\"stringlist\">missile, stone</missileent>"
           "<basemeshent type=\"stringlist\">objectmesh, soldierlod</basemeshent>"
           "<bowmeshent type=\"stringlist\">objectmesh, soldierlod</bowmeshent>"
           "<skeletonent type=\"stringlist\">skeleton, soldierbones</skeletonent>"
           "<firesound>steps</firesound><rewindsound>clank</rewindsound></entity>";
}

// Catapults that hurl stones 8 far.
std::unique_ptr<KVBrigadeType> CatapultCrew() {
    return kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Catapult, 0.0f, 0, {},
                                      "<consthitpoints>100</consthitpoints>"
                                      "<constmissiledamageperthrow>5</constmissiledamageperthrow>"
                                      "<constmissilerange>8</constmissilerange>");
}

// The city as the map makes it; its notices are plain markup.
struct BesiegedCity : kvworldtest::KindAnswers<KVCity> {
    explicit BesiegedCity(RV3App* app) : KVWorldObject(app), KindAnswers<KVCity>(app) {}
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"Haven"; }
    std::wstring GetKindName() const override { return L"city"; }
    std::unique_ptr<RV3XMLTree> MakeMessage(uint32_t) const override {
        auto message = std::make_unique<RV3XMLTree>();
        RV3XMLElement::Parse(*message, L"<p><b id=\"city\"/><i id=\"factionname\"/></p>");
        return message;
    }
    void AddTower(const TurretRef& turret) { m_turrets.push_back(turret); }
    // The city's tick without its drawing (walls, towers and parts are meshes this field lacks):
    // supply, the siege and the volley, unrest, the siege balance when due, and the towers.
    void SiegeTick(float dt) {
        UpdateSupply(dt);
        UpdateSiege(dt, m_lastVolleyTime);
        UpdateRebellion(dt);
        if (const KVWorldContext* world = GetWorld(); world && GetNextSiegeCheck() < world->Clock().GetGameDay())
            UpdateSiegeBalance();
        for (const TurretRef& ref : m_turrets)
            if (KVEntityTurret* turret = ref.Get()) turret->Think(dt);
    }
    void RaiseWalls() {
        m_walls = 1.0f;
        m_hitPoints = GetMaxHitPoints();
    }
    std::string name = "haven";
};

// The game's own texts, for the capture's notices; loaded once the city has read its name, they
// take the place of the names the map load needs.
struct SiegeTexts {
    SiegeTexts() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
    }
    ScopedLanguageTables tables;
};

struct SiegeField : SoldierField {
    SiegeField() : SoldierField(3, 3) {
        static const char* const kNames[] = {"CityName_Haven", "SiegeOrderArticle"};
        GetLanguage(kLanguageKV).RegisterNames(kNames);
        GetLanguage(kLanguageKV).RegisterPair(1, 2, 1);
        EXPECT_EQ(Load(TowerMarkup()), "");
        grid.host.app.SetEntityManager(&entities);
        grid.game.GetFactionTable().SetPlayerFactionIndex(kBesiegers);
        grid.game.SetGamePhase(KVGame::GamePhase::Game);
        // The data set's own figures, but for the catapults' reach, which this small field scales down.
        kvtest::UseShippedConstants(grid.game);
        KVTuning tuning = grid.game.GetTuning();
        tuning.cityCatapultRange = 6.0f;
        grid.game.SetTuning(tuning);
        std::array<float, 10> threat{};
        threat[0] = 1.0f;  // one a man, whatever his class
        grid.game.SetBrigadeThreatTable(threat);
        towerType = static_cast<KVEntityTurretType*>(entities.FindEntityType("turret", "tower", KVEntityTurretType::kClassId));
    }
    ~SiegeField() { grid.game.GetTurrets().Clear(); }

    KVEntityTurretType* towerType = nullptr;
    // A city taken by force and short of its new garrison grows restless.
    kvworldtest::TestBuffType rebellion{26, 0.0f};
    kvworldtest::TestWorld places{grid.game};
};

TEST(citysiegescenario, TheBesiegersBringTheWallsDownUnderFireAndTakeTheCityByForce) {
    const KVMapFile::Contents& map = SiegeMap();
    ASSERT_EQ(1u, map.cities.size());
    const KVMapFile::City& record = map.cities.front();
    ASSERT_EQ(4u, record.corners.size());
    ASSERT_EQ(1u, record.dummyBrigades.size());

    SiegeField field;
    BesiegedCity& city = field.places.Add(new BesiegedCity(field.grid.app), record.objectId);
    city.LoadFromMap(record, 54);
    const SiegeTexts texts;
    // The capture's notice names both sides by their articles' texts.
    for (const auto& [index, article] : {std::pair{kBesiegers, "Abdera"}, std::pair{kDefenders, "Teos"}})
        field.grid.game.GetFaction(index)->GetType()->SetArticleIndex(GetLanguage(kLanguageKV).GetIndex(article));
    city.SetOwnFaction(kDefenders);
    city.SetNativePopulation(20.0f);
    city.SetSupplies(500.0f);
    city.RaiseWalls();
    const float fullWalls = city.GetHitPoints();
    ASSERT_GT(fullWalls, 0.0f);
    // A tower on each corner, facing out.
    const RV3Vector centre = city.GetPosition();
    for (const KVMapFile::CityCorner& corner : record.corners) {
        field.towerType->AddInstance();
        KVEntityTurret& tower =
            *field.grid.game.AddTurret(std::make_unique<KVEntityTurret>(field.grid.app, field.towerType));
        const RV3Vector at(centre.x + corner.dx, centre.y + corner.dz);
        ASSERT_EQ(1, tower.Init(field.places.Ref(record.objectId), at, corner.height, 3.1415927f,
                                centre.DirectionTo(at)));
        city.AddTower(tower.selfRef);
    }

    // The siege line west of the walls, held by the map's dummy; the besiegers stand in its row.
    const KVMapFile::DummyBrigade& line = record.dummyBrigades.front();
    SoldierType spearmen(10.0f, 0.0f, 0.0f);
    const auto catapults = CatapultCrew();
    auto& head = field.AddBrigade(kBesiegers, spearmen, "spearman", 1, 1, RV3Vector(12.0f, 17.0f), {1, 0});
    head.brigade->MakeSiegeDummy(RV3Vector(12.0f, 17.0f), &field.ground, kBesiegers, line.path.get());
    head.brigade->groupSieging = true;
    auto& foot = field.AddBrigade(kBesiegers, spearmen, "spearman", 12, 4, RV3Vector(12.5f, 16.0f), {1, 0});
    auto& engines = field.AddBrigade(kBesiegers, *catapults, "archer", 2, 2, RV3Vector(12.5f, 18.0f), {1, 0});
    kvworldtest::LinkBrigades(*head.brigade, KVBrigade::GroupLinkBack, *foot.brigade);
    kvworldtest::LinkBrigades(*foot.brigade, KVBrigade::GroupLinkNext, *engines.brigade);
    for (auto* side : {&foot, &engines}) side->brigade->SetArrived(true);
    KVCmdObject::Ref headRef;
    head.brigade->GetTrackedSelf(headRef);
    city.AddContained(headRef);
    // The besiegers are seen from the patch around the city, where its siege balance looks.
    KVWorldPatch& around = field.grid.At(1, 1);
    city.GetNearbyPatches() = {&around};
    for (auto* side : {&foot, &engines}) around.AddObserver(side->brigade);

    // Beside the test processes' own folders, under a name that stays for the reader.
    const std::string csvPath = std::string(KESTRION_TEST_HOME_BASE) + "/siege-days.csv";
    std::string csv = "day,siege_balance,wall_hit_points,turret_shots,unrest\n";
    // A city is taken in the frame its walls fall, within a hundredth of a day of the blow.
    constexpr int   kFramesPerDay = 200;
    const float     kFrameMs = field.grid.game.GetTuning().msecInDay / kFramesPerDay;
    uint32_t totalShots = 0;
    float lowestWalls = fullWalls;
    int capturedOnDay = -1;
    for (int day = 1; day <= 30 && capturedOnDay < 0; ++day) {
        uint32_t shots = 0;
        for (int frame = 0; frame < kFramesPerDay && capturedOnDay < 0; ++frame) {
            std::vector<float> lastShots;
            for (const KVCity::TurretRef& ref : city.GetTurrets()) lastShots.push_back(ref->lastFireDay);
            city.StampTime();
            field.Tick(kFrameMs);
            city.SiegeTick(city.GetFrameAge());
            for (size_t k = 0; k < lastShots.size(); ++k)
                if (city.GetTurrets()[k]->lastFireDay != lastShots[k]) ++shots;
            lowestWalls = std::min(lowestWalls, city.GetHitPoints());
            if (city.GetFactionIndex() == kBesiegers) capturedOnDay = day;
        }
        totalShots += shots;
        char row[160];
        std::snprintf(row, sizeof row, "%d,%.4f,%.4f,%u,%.4f\n", day, static_cast<double>(city.GetSiegeBalance()),
                      static_cast<double>(city.GetHitPoints()), shots, static_cast<double>(city.GetUnrest()));
        csv += row;
    }
    {
        const std::string temp = csvPath + ".tmp";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << csv;
        out.close();
        std::filesystem::rename(temp, csvPath);
    }
    RecordProperty("siege_csv", csvPath);

    EXPECT_LT(lowestWalls, fullWalls) << csv;
    EXPECT_GT(totalShots, 0u) << csv;
    // The towers' stones wound the besiegers (of 100 hit points, too many for a stone of the
    // data set's to kill in these days).
    float mostWounded = 0.0f;
    for (auto* side : {&foot, &engines})
        for (const KVEntityUnit* man : side->units) mostWounded = std::max(mostWounded, 100.0f - man->health);
    EXPECT_GT(mostWounded, 0.0f) << csv;
    EXPECT_GT(capturedOnDay, 1) << "the walls stand for days, " << csv;
    EXPECT_EQ(kBesiegers, city.GetFactionIndex()) << csv;

    // The besiegers leave the line; left in peace, the fallen walls rebuild a few points a day once
    // three quiet days have passed.
    head.brigade->groupSieging = false;
    const float fallen = city.GetHitPoints();
    for (int day = 0; day < 5; ++day) city.SiegeTick(1.0f);
    EXPECT_GT(city.GetHitPoints(), fallen);
    EXPECT_LT(city.GetHitPoints(), fullWalls);
}

}  // namespace
