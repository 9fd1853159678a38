#pragma once
// A game with three factions (the player is 1, "athens") and its game scene, the tuning the city
// tests count with, and cities the game finds by ID that record the messages they make.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "../../support/ScopedLanguageTables.h"
#include "../brigades/BrigadeHelperTestSupport.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityTurret.h"
#include "game/KVLanguageModule.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "game/cities/KVCity.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace kvcitytest {

using namespace kvworldtest;

// Every element a city's message may fill, in one line of markup.
inline constexpr const wchar_t* kMessageMarkup =
    L"<p><b id=\"city\"/><i id=\"factionname\"/><i id=\"factionadjective\"/><i id=\"oldfactionname\"/>"
    L"<a id=\"gotoanchor\"/><i id=\"income\"/><i id=\"pop\"/><i id=\"poptype\"/><i id=\"unittype\"/>"
    L"<a id=\"selectanchor\"/><span id=\"homeless\"/></p>";

struct City : KindAnswers<KVCity> {
    explicit City(RV3App* app) : KVWorldObject(app), KindAnswers<KVCity>(app) {}
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"Thebes"; }
    std::wstring GetKindName() const override { return L"city"; }
    std::unique_ptr<RV3XMLTree> MakeMessage(uint32_t text) const override {
        texts.push_back(text);
        auto message = std::make_unique<RV3XMLTree>();
        RV3XMLElement::Parse(*message, kMessageMarkup);
        return message;
    }
    void AddTurret(const TurretRef& turret) { m_turrets.push_back(turret); }
    void SetWallsAndHitPoints(float walls, float hitPoints) {
        m_walls = walls;
        m_hitPoints = hitPoints;
    }
    std::string                   name = "thebes";
    mutable std::vector<uint32_t> texts;
};

// A building type of that many stages, optionally a trade node or of a given name.
struct PartType : KVEntityBuildingType {
    explicit PartType(int32_t stages = 1, TradeNode node = TradeNode::None, const std::string& name = "house")
        : KVEntityBuildingType(nullptr, nullptr) {
        for (int32_t k = 0; k < stages; ++k) m_stages.push_back(std::make_unique<KVBuildingStage>());
        m_tradenode = node;
        SetKey("building", name);
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// The brigade class is not registered yet: this kind makes the brigades of a test, or none.
struct CityBrigadeType : kvworldtest::TestBrigadeType {
    explicit CityBrigadeType(RV3App* app, Subclass subclass = Subclass::None)
        : TestBrigadeType(subclass, 1.0f), app(app) {
        SetKey("brigade", "helpertype");
    }
    Definition& Def() { return m_definition; }
    void Set(Constant which, float value) { m_constants[which] = value; }
    void SetUnits(uint32_t units) { m_build.unitCount = units; }
    void SetBuildForCaptor(bool on) { m_build.buildForCaptor = on; }
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        if (!makesBrigades) return nullptr;
        return std::make_unique<kvhelpertest::HelperBrigade>(app, this, 0);
    }
    RV3App* app;
    bool    makesBrigades = true;
};

// A text of the game's table.
inline std::wstring GameText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)); }

// The text of a message's element, "<none>" when it holds nothing.
inline std::wstring Filled(const RV3XMLTree& markup, const wchar_t* id) {
    const RV3XMLTree* slot = markup.FindChildById(id, true);
    if (!slot || slot->GetChildren().empty()) return L"<none>";
    std::wstring text;
    for (const RV3XMLElement* child : slot->GetChildren())
        if (const auto* data = dynamic_cast<const RV3XMLCData*>(child)) text += data->GetString().Get();
    return text;
}

class CityTest : public ::testing::Test {
protected:
    CityTest() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        // Each faction is named by its own article's texts, which its key does not spell.
        const std::pair<const char*, const char*> named[] = {
            {"neutral", "Independent"}, {"athens", "Abdera"}, {"sparta", "Teos"}};
        for (const auto& [name, article] : named) {
            types.push_back(std::make_unique<TestFactionType>(name));
            types.back()->SetArticleIndex(GetLanguage(kLanguageKV).GetIndex(article));
            factions.push_back(new TestFaction(types.back().get()));
            game.GetFactionTable().AddFaction(factions.back());
        }
        game.GetFactionTable().SetPlayerFactionIndex(1);
        game.SetGameScene(&scene);
        game.SetGamePhase(KVGame::GamePhase::Game);
        game.DefineSchedulerBins();
        KVTuning tuning;
        tuning.cityGarrisonSize = 2.0f;
        tuning.unitSupplyConsumption = 1.0f;
        tuning.citySupplyReduction = 1.0f;
        tuning.wallDefenseVal = 10.0f;
        tuning.wallCost = 1.0f;
        tuning.incomePerCityPopPerDay = 1.0f;
        tuning.firingRatePerCityGarrisonUnit = 2.0f;
        tuning.cityViewRange = 30.0f;
        tuning.cityRebelDays = 10.0f;
        tuning.cityRebelHealDays = 5.0f;
        tuning.catapultSiegeDamage = 3.0f;
        tuning.wallConstructDays = 4.0f;
        tuning.destructMult = 2.0f;
        tuning.daysInYear = 100.0f;
        game.SetTuning(tuning);
    }
    ~CityTest() override {
        game.SetGameScene(nullptr);
    }

    // A city of the faction the game knows by ID, with the reference its list would hand out.
    City& AddCity(int32_t faction, float natives, int32_t captor = -1) {
        const uint32_t id = nextId++;
        City&          city = world.Add(new City(app), id);
        city.SetListRef(world.Ref(id));
        city.SetOwnFaction(faction);
        city.SetCaptorFaction(captor);
        city.SetNativePopulation(natives);
        return city;
    }
    // A type that outlives the objects made of it.
    template <class T>
    T& Own(T* type) {
        if constexpr (std::is_base_of_v<testsupport::BrigadeTypeMarkup, T>) ownedBrigadeTypes.emplace_back(type);
        else ownedTypes.emplace_back(type);
        return *type;
    }
    KVEntityFaction::FactionRelation& Relation(uint32_t a, uint32_t b) { return game.GetFactionRelation(a, b); }

    ScopedLanguageTables                          tables;
    std::vector<std::unique_ptr<RV3EntityBaseType>> ownedTypes;  // outlive the objects of the world
    std::vector<std::unique_ptr<testsupport::BrigadeTypeMarkup>> ownedBrigadeTypes;  // as do these
    // The buffs a city's tick gives: out of supply, rebellion, truce, AI control.
    TestBuffType outOfSupply{4, 0.0f};
    TestBuffType rebellion{26, 0.0f};
    TestBuffType truce{33, 0.0f};
    TestBuffType aiControl{37, 0.0f};
    std::vector<std::unique_ptr<TestFactionType>> types;  // outlive the game's factions
    TestApp                                       host;
    KVGame&                                       game = host.game;
    RV3App*                                       app = &host.app;
    std::vector<TestFaction*>                     factions;  // owned by the game
    TestWorld                                     world{game};
    TestGameScene                                 scene;
    uint32_t                                      nextId = 10;
};

}  // namespace kvcitytest
