/*
 * Sets up an app and game for asset-list tests and takes them apart in a fixed order. The
 * constructor leaves a game with factions but no brigades, cities, buildings or routes; a test
 * adds these singly or calls BuildSession. Open then puts a window in the tree, and Click sends a
 * link to its page's callback, after which the orders kept by Route and the sounds kept by
 * CountingSounds can be checked. The app owns the game, but the game points at settings, sounds
 * and types held as fields here, so the destructor empties it before they go.
 */
#pragma once
// The asset list over the engine's window tree and a session built in code:
// two factions (the player's "athens" and "sparta"), the player's brigades of
// every kind and two that the list leaves out, two cities, a building of each
// kind and a villa, and supply lines in every state. The list's type is the
// data set's page layout in small, made of the box tests' page types (the
// table's pages do not wrap: its rows run wider than the page and scroll).

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../rv3/gui/BoxTestSupport.h"
#include "../cities/BuildingKinds.h"
#include "../world/CmdObjectTestKinds.h"
#include "EntityMarkup.h"
#include "game/KVLanguageModule.h"
#include "game/app/KVEntityClasses.h"
#include "game/app/settings/KVSettings.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVEntityMine.h"
#include "game/cities/KVEntityVilla.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/dialogs/KVAssetList.h"
#include "game/routes/KVTradeRoute.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace assetlisttest {

using namespace kvworldtest;

// A faction whose shield sprite is named after it.
struct ShieldFactionType : TestFactionType {
    using TestFactionType::TestFactionType;
    std::wstring GetShieldSpriteName() const override { return L"shield_" + ToWide(GetTypeName()); }
};

// A brigade type of that many men, cost a day and experience, and the further keys.
inline std::unique_ptr<KVBrigadeType> TroopType(KVBrigadeType::Subclass subclass, float attack, float dailyCost,
                                                uint32_t units, bool earnsXp = false, const std::string& keys = {}) {
    // The optional keys share one piece of markup with the unit count and experience flag, while
    // the daily cost is passed as a separate piece. std::to_string writes six decimals, so a cost
    // of 4.5 arrives as 4.500000.
    return BrigadeTypeOf(subclass, attack, 0,
                         keys + "<basenumunits>" + std::to_string(units) + "</basenumunits><earnxp>" +
                             (earnsXp ? "1" : "0") + "</earnxp>",
                         "<constcostperday>" + std::to_string(dailyCost) + "</constcostperday>");
}

// Gives tests direct access to brigade fields, skipping whatever rules of play would normally lead
// to those values.
struct Troop : TestBrigade {
    Troop(RV3App* app, KVBrigadeType* type, uint32_t units) : KVWorldObject(app), TestBrigade(app, type, units) {}
    void SetNameIndex(int32_t index) { m_name = index; }
    void SetXP(float xp) { m_condition.xp = xp; }
    // The flag is written directly, so SyncFacts is run along with it and a test need not remember
    // the second step.
    void SetDummyFlag(bool on) { m_dummy = on; this->SyncFacts(); }
};

struct Town : KindAnswers<KVCity> {
    Town(RV3App* app, std::wstring display) : KVWorldObject(app), KindAnswers<KVCity>(app), display(std::move(display)) {}
    // Towns share this name unless a test changes the field, so rows are told apart by display
    // name or id.
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return display; }
    std::wstring GetKindName() const override { return L"City"; }
    // Hands out no real numbers; a test that needs a home city number sets it on the brigade, as
    // BuildSession does with 5 for the general.
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    void SetUnrestValue(float unrest) { m_unrest = unrest; }
    std::string  name = "town";
    std::wstring display;
};

// A building definition whose article is the game text "Abdera": its buildings are titled so.
struct TitledType : KVEntityBuildingType {
    TitledType() : KVEntityBuildingType(nullptr, nullptr) {
        // The lookup happens at construction, so the language tables must already be loaded when
        // this type is made.
        m_article = GetLanguage(kLanguageKV).GetIndex("Abdera");
        SetKey("building", "titled");
    }
    // Buildings of this type are constructed directly by AddBuilding, so the type has no need to
    // make instances.
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// Wraps any building class and lets the test supply the kind name, so the expected text does not
// depend on the class's own answer.
template <class Base>
struct Named : kvbuildingtest::Built<Base> {
    // Inside the initialiser, the moved kind is the parameter, which hides the field of the same
    // name.
    Named(RV3App* app, const KVEntityBuildingType* type, std::wstring kind)
        : KVWorldObject(app), kvbuildingtest::Built<Base>(app, type), kind(std::move(kind)) {}
    std::wstring GetKindName() const override { return kind; }
    std::wstring kind;
};

// A supply line whose state, ends and levels a test sets; it keeps the orders it is given.
struct Route : KindAnswers<KVTradeRoute> {
    explicit Route(RV3App* app) : KVWorldObject(app), KindAnswers<KVTradeRoute>(app) {}
    RouteState GetState() const override { return state; }
    // Any id other than the start's gets the start back, even one that is at neither end. With
    // ends 201 and 202, 201 gives the object 202, while 202 and 299 both give 201. A route without
    // a start gives null.
    KVCmdObject* GetOtherEnd(uint32_t id) override {
        if (start && start->GetID() == id) return end;
        return start;
    }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    bool IsWinterBlocked() const override { return winter; }
    bool IsRecentlyInterrupted() const override { return interrupted; }
    // Orders are noted by type name and have no effect on the route, so a test can check what was
    // sent and in which order. A null command is noted as "none" instead of being followed.
    int32_t ExecuteCommand(KVEntityCommand* command) override {
        orders.push_back(command ? command->GetCommandType()->GetTypeName() : std::string("none"));
        return 0;
    }
    void Set(bool water, uint32_t level, uint32_t maxLevel, int32_t unitCost) {
        m_water = water;
        m_upgradeLevel = level;
        m_maxUpgradeLevel = maxLevel;
        m_unitCost = unitCost;
    }
    // The start is held twice: as a pointer for GetOtherEnd above and as the reference in the base
    // class. Both must name the same object, or the two answers disagree.
    void SetEnds(KVCmdObject* from, KVCmdObject* to, const KVCmdObject::Ref& startRef) {
        start = from;
        end = to;
        m_startObject = startRef;
    }
    // A new route counts as active, so BuildSession sets a state just where it wants another one.
    RouteState   state = RouteState::Active;
    bool         winter = false;
    bool         interrupted = false;
    KVCmdObject* start = nullptr;
    KVCmdObject* end = nullptr;
    std::vector<std::string> orders;
};

// Keeps the number of each sound in the order played, so both how many and which can be checked.
struct CountingSounds : KVSessionSound {
    void PlayGUISound(int32_t sound) override { played.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> played;
};

// The object IDs of the fixture session.
enum Id : uint32_t {
    // Names after the first count up from it: brigades run from 101 to 109, cities and buildings
    // from 201 to 208, routes from 301 to 305. A name put in the middle shifts those behind it.
    // BuildSession also uses 299, 398 and 399, so the ranges must stay clear of these.
    kGeneral = 101, kHoplites, kMercenaries, kSlaves, kSheep, kTrireme, kCaravan, kRouting, kEnemy,
    kWalled = 201, kOpen, kFarm, kFort, kMine, kShrine, kOutpost, kVilla,
    kRouteBuilding = 301, kRouteActive, kRouteBlocked, kRouteWinter, kRouteSea,
};

// The markup as indented text.
inline std::string Markup(const RV3XMLTree& tree) {
    std::ostringstream out;
    tree.WriteIndented(out, "", true);
    return out.str();
}

inline std::wstring GameText(const char* key) { return LanguageEntryText(GetLanguage(kLanguageKV).GetStringByName(key)); }

class AssetListTest : public boxtest::BoxTest {
protected:
    // The steps depend on each other: the tables come first because titledType looks up its
    // article in them, classes are registered before the markup that names them, and the game must
    // exist before factions can join it.
    AssetListTest() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        app.GetStrings().company = L"Kestrion Tests";
        // Each test its own user folder; the benchmark, which runs no test, one of its own.
        app.GetStrings().product =
            ToWide(test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("AssetListBench"));
        RegisterGameEntityClasses(app.Entities());
        // The loader returns its complaint as text, so an empty string means that the markup was
        // accepted.
        EXPECT_EQ(testsupport::LoadEntityMarkup(app.Entities(), kTypeMarkup, &app), "");
        auto owned = std::make_unique<KVGame>(&app);
        // Kept before ownership moves to the app, since owned is empty after AdoptGame.
        game = owned.get();
        game->SetSettings(&settings);
        game->SetSoundDesigner(&sounds);
        app.AdoptGame(std::move(owned));
        for (const char* name : {"athens", "sparta"}) {
            factionTypes.push_back(std::make_unique<ShieldFactionType>(name));
            auto* faction = new TestFaction(factionTypes.back().get());
            factions.push_back(faction);
            // The order of adding sets the index: athens gets 0 and sparta 1. The player's index
            // below and the faction numbers used throughout this fixture rely on it.
            game->GetFactionTable().AddFaction(faction);
        }
        game->GetFactionTable().SetPlayerFactionIndex(0);
        titledType = std::make_unique<TitledType>();
        // BuildSession later copies the tuning and changes a few other values, so these costs
        // survive it.
        game->EditTuning().skillCosts = {{{2, 4, 6, 8}, {2, 4, 6, 8}, {3, 5, 7, 9}, {1, 1, 1, 1}}};
    }
    // The app sits in the base class and outlives the fields declared here, so waiting for its own
    // destructor would leave the game pointing at settings, sounds and brigade types that are
    // already gone.
    ~AssetListTest() override {
        // Windows go before the session's objects, the objects before their types.
        while (app.Root().FindChild("assets", kRV3ClassUNKN, false)) app.Root().RemoveChild("assets");
        game->GetTradeRoutes().Clear();
        game->GetBrigades().Clear();
        game->GetBuildings().Clear();
        game->GetCities().Clear();
        game->SetSoundDesigner(nullptr);
        app.AdoptGame(nullptr);
        // Registering null clears the entry, so the registry does not go on pointing at
        // blockedBuff after this fixture has ended.
        KVEntityBuffType::Register(KVEntityBuff::kRecruitsBlocked, nullptr);
    }

    // The boxes fit together by their numbers: JumpButtons starts at 0.02 and is 0.04 wide, so it
    // ends at 0.06, where Assets begins. Both start at 0.14 and are 0.5 high, which keeps the
    // buttons beside their rows.
    static constexpr const char* kTypeMarkup =
        "<entity><class>KVAssetList</class><type>KVAssetList</type>"
        "<size type=\"stringlist\">1.0, 0.7</size>"
        "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>Title</name>"
        "<pos type=\"stringlist\">0.02, 0.01, 0.6, 0.04</pos></guielement>"
        "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Reload</name>"
        "<pos type=\"stringlist\">0.7, 0.01, 0.28, 0.04</pos></guielement>"
        "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Tabs</name>"
        "<pos type=\"stringlist\">0.02, 0.055, 0.96, 0.04</pos></guielement>"
        "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>ColumnLabels</name>"
        "<pos type=\"stringlist\">0.06, 0.1, 0.92, 0.04</pos></guielement>"
        "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>JumpButtons</name>"
        "<pos type=\"stringlist\">0.02, 0.14, 0.04, 0.5</pos></guielement>"
        "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>Assets</name>"
        "<pos type=\"stringlist\">0.06, 0.14, 0.92, 0.5</pos></guielement>"
        "</entity>"
        // The home-city popup's elements.
        "<entity><class>guisprite</class><type>HCPopupBackground</type><meshent><class>spritemesh</class>"
        "<texturewidth>4</texturewidth><textureheight>4</textureheight>"
        "<textureparam type=\"stringlist\">TexClr, resources\\images\\gui\\boxpanel.png</textureparam></meshent></entity>"
        "<entity><class>guipage</class><type>HCPopupTitle</type><font><family>Sans</family></font>"
        "<emsize>0.025</emsize><wrap>false</wrap></entity>"
        "<entity><class>guipage</class><type>HCPopupList</type><font><family>Sans</family></font>"
        "<emsize>0.02</emsize></entity>";

    // The window the dialog manager would open: made from its type, in the tree, initialised there.
    KVAssetList& Open() {
        auto made = app.Make<KVAssetList>("KVAssetList", "KVAssetList");
        EXPECT_NE(made, nullptr);
        // Taken before the move: the window object stays where it is when the tree takes
        // ownership, so the reference remains good until the child is removed.
        KVAssetList& window = *made;
        app.Root().AddChild(std::move(made), "assets", 10.0f);
        return window;
    }
    static RV3EntityGUIPageLayout& Page(RV3EntityGUIWindow& window, const char* name) {
        // The named page must exist in the window. The cast is to a reference, so a child of
        // another class throws instead of giving null.
        return dynamic_cast<RV3EntityGUIPageLayout&>(*window.FindChild(name, kRV3ClassGPLO, false));
    }
    // Clicks the first link of the page with the attribute (and the value, when given).
    static bool Click(RV3EntityGUIWindow& window, const char* pageName, const wchar_t* attribute, int32_t value = -1) {
        RV3EntityGUIPageLayout& page = Page(window, pageName);
        // The page shows its markup as const, but the callback takes a link that can be changed,
        // hence the cast.
        RV3XMLTree* link = FindLink(const_cast<RV3XMLTree&>(page.GetXML()), attribute, value);
        if (!link) return false;
        // Calls the page's callback directly, so the window's reaction is tested without a mouse
        // position or a laid-out page. When no link matches, the false above lets a test check
        // that a link is absent.
        page.anchorCallback({&page, link});
        return true;
    }
    // Searches depth first and in document order, an element before its children, so "first" means
    // first in the markup. A negative value accepts any value of the attribute, which is what
    // Click's default of -1 relies on.
    static RV3XMLTree* FindLink(RV3XMLTree& tree, const wchar_t* attribute, int32_t value) {
        if (tree.GetName() == L"a")
            if (const RV3XMLDataAny* data = tree.FindAttribute(attribute); data && (value < 0 || data->GetInt() == value))
                return &tree;
        // Children that are not elements, such as runs of text, fail the cast and are passed over.
        for (RV3XMLElement* child : tree.GetChildren())
            if (auto* element = dynamic_cast<RV3XMLTree*>(child))
                if (RV3XMLTree* found = FindLink(*element, attribute, value)) return found;
        return nullptr;
    }

    // Returns the object under its own type, so the caller can go on setting kind-specific fields
    // in the same expression.
    template <class T>
    T& Listed(T* object, uint32_t id, int32_t faction) {
        object->SetID(id);
        object->SetOwnFaction(faction);
        return *object;
    }
    Troop& AddTroop(KVBrigadeType& type, uint32_t id, uint32_t units, int32_t faction = 0) {
        // The id and faction are set before the brigade joins the game, so it is added under its
        // final id.
        Troop& troop = Listed(new Troop(&app, &type, units), id, faction);
        game->AddBrigade(&troop);
        return troop;
    }
    Town& AddCity(uint32_t id, const wchar_t* name, int32_t faction = 0) {
        Town& town = Listed(new Town(&app, name), id, faction);
        game->GetCities().Insert(&town);
        return town;
    }
    template <class Base>
    Named<Base>& AddBuilding(uint32_t id, const wchar_t* kind, int32_t faction = 0) {
        auto& building = Listed(new Named<Base>(&app, titledType.get(), kind), id, faction);
        game->GetBuildings().Insert(&building);
        return building;
    }
    Route& AddRoute(uint32_t id, int32_t faction = 0) {
        auto* route = new Route(&app);
        game->AddTradeRoute(route);  // which numbers it
        // Comes after the adding, unlike for the other kinds: the game gives the route a number,
        // and the fixed id has to replace it.
        return Listed(route, id, faction);
    }

    // The session of the rows' tables.
    void BuildSession() {
        // Works on a copy and hands it back whole, so tuning values not named here keep what they
        // had.
        KVTuning tuning = game->GetTuning();
        tuning.shrineIncomePerDay = 2.4f;
        tuning.outpostCostPerDay = 1.5f;
        tuning.cityGarrisonSize = 5.0f;
        tuning.fortGarrisonSize = 20.0f;
        tuning.unitSupplyConsumption = 0.1f;
        game->SetTuning(tuning);

        // The cities come first because the brigades and routes further down look them up by id
        // for their homes and ends.
        Town& walled = AddCity(kWalled, L"Argos");
        walled.SetWalls(1.0f);
        walled.SetGarrisonCount(12);
        walled.SetNativePopulation(4.0f);
        walled.SetAvailableRecruits(12.5f);
        // Fractions like this one tell cutting off from rounding: 80.7 shows as 80 or as 81. The
        // farm's 30.9 and the general's 130.8 work the same way.
        walled.SetSupplies(80.7f);
        walled.SetUnrestValue(3.0f);
        Town& open = AddCity(kOpen, L"Corinth");
        open.SetNativePopulation(2.0f);
        open.SetAvailableRecruits(7.0f);
        // Adds one flag and keeps those the city already has.
        open.SetFlags(open.GetFlags() | KVCity::kFlagDontRebel);
        // Belongs to the other faction, so a list of the player's cities has something to leave
        // out.
        AddCity(299, L"Sparta", 1);

        AddBuilding<KVEntityFarm>(kFarm, L"Farm").SetSupplies(30.9f);
        AddBuilding<KVEntityFort>(kFort, L"Fort").SetSupplies(5.0f);
        AddBuilding<KVEntityMine>(kMine, L"Mine");
        AddBuilding<KVEntityShrine>(kShrine, L"Shrine");
        AddBuilding<KVEntityOutpost>(kOutpost, L"Outpost");
        AddBuilding<KVEntityVilla>(kVilla, L"Villa");

        Troop& general = AddTroop(*generalType, kGeneral, 1);
        general.SetHome(game->FindCmdObject(kWalled));
        general.SetHomeCityNumber(5);
        general.SetSkillPoints(4);
        general.SetSkillLevel(0, 1);
        general.SetSkillLevel(3, 4);
        general.SetXP(130.8f);
        Troop& hoplites = AddTroop(*hopliteType, kHoplites, 30);
        hoplites.SetHome(game->FindCmdObject(kOpen));
        // The hoplites have their home in Corinth but stand in Argos, so a mix-up of home and
        // present place shows in the row.
        hoplites.SetContainerRef(game->FindCmdObject(kWalled));
        hoplites.AddBuff(KVEntityBuff::kRecruitsBlocked, 1.0f, -1.0f);
        Troop& mercenaries = AddTroop(*hopliteType, kMercenaries, 20, 1);
        // These belong to sparta but are held by faction 0, which sets them apart from kEnemy, a
        // brigade of the same type and faction with no captor set.
        mercenaries.SetCaptorFaction(0);
        mercenaries.SetSkillPoints(9);
        AddTroop(*slaveType, kSlaves, 25).SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
        AddTroop(*sheepType, kSheep, 15);
        AddTroop(*shipType, kTrireme, 3).onWater = true;
        AddTroop(*caravanType, kCaravan, 2);
        AddTroop(*hopliteType, kRouting, 10).SetCaptive(KVBrigade::BrigadeCaptiveState::Routing);
        AddTroop(*hopliteType, kEnemy, 10, 1);

        factions[0]->SetTotals(100, 60);
        Route& building = AddRoute(kRouteBuilding);
        building.state = KVTradeRoute::RouteState::Building;
        building.Set(false, 0, 3, 10);
        building.SetEnds(&walled, &open, game->FindCmdObject(kWalled));
        // Runs the opposite way to the route above, from Corinth to Argos, and is already at its
        // highest level, 3 of 3.
        Route& active = AddRoute(kRouteActive);
        active.Set(false, 3, 3, 10);
        active.SetEnds(&open, &walled, game->FindCmdObject(kOpen));
        Route& blocked = AddRoute(kRouteBlocked);
        // Interrupted and blocked by winter at once, so the row shows which of the two comes
        // first; the route after it has winter alone.
        blocked.interrupted = true;
        blocked.winter = true;
        blocked.Set(false, 1, 3, 50);
        // With no far end, asking for the other end from Argos gives null, a case the row has to
        // cope with.
        blocked.SetEnds(&walled, nullptr, game->FindCmdObject(kWalled));
        // No ends are set at all here, so GetOtherEnd gives null for any id.
        Route& winter = AddRoute(kRouteWinter);
        winter.winter = true;
        winter.Set(false, 2, 3, 10);
        Route& sea = AddRoute(kRouteSea);
        sea.Set(true, 1, 1, 5);
        // Two routes for the list to judge by state and owner: this one is the player's but
        // detaching, and the next is active but belongs to faction 1.
        AddRoute(399).state = KVTradeRoute::RouteState::Detaching;
        AddRoute(398, 1);
    }

    KVSettings     settings;
    CountingSounds sounds;
    // Borrowed from the app, which owns the game from adoption until the destructor replaces it
    // with null.
    KVGame*        game = nullptr;
    // The factions are built on pointers to these types, so the types have to stay until the game
    // is gone.
    std::vector<std::unique_ptr<ShieldFactionType>> factionTypes;
    std::vector<TestFaction*>                       factions;  // the game's

    std::unique_ptr<TitledType> titledType;  // made once the tables are read
    TestBuffType blockedBuff{KVEntityBuff::kRecruitsBlocked, 0.5f};
    // These initialisers run before the constructor's body, so the brigade types are made before
    // the language tables are loaded and must not need them. Brigades keep using the types, which
    // therefore have to last until the destructor has cleared the game's brigades.
    std::unique_ptr<KVBrigadeType> generalType = TroopType(KVBrigadeType::Subclass::General, 0.0f, 4.5f, 1, true);
    std::unique_ptr<KVBrigadeType> hopliteType = TroopType(KVBrigadeType::Subclass::None, 5.0f, 3.2f, 40, true);
    std::unique_ptr<KVBrigadeType> slaveType = TroopType(KVBrigadeType::Subclass::None, 5.0f, 0.0f, 40);
    std::unique_ptr<KVBrigadeType> sheepType = TroopType(KVBrigadeType::Subclass::Sheep, 0.0f, 0.0f, 20);
    std::unique_ptr<KVBrigadeType> shipType = TroopType(KVBrigadeType::Subclass::Trireme, 1.0f, 6.0f, 5);
    std::unique_ptr<KVBrigadeType> caravanType = TroopType(KVBrigadeType::Subclass::Caravan, 0.0f, 0.0f, 2);
};

}  // namespace assetlisttest
