// What a brigade shows on the selection panel: its name, gauges, portrait and rollover bars, and
// the side panel it fills for the selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../session/NavigationFixture.h"
#include "../world/GameTextTables.h"
#include "../world/SidePanelWindows.h"
#include "RecordBrigade.h"
#include "WheelWorld.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/core/RV3Language.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace kvbrigadetest {
namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

// The game's texts are loaded: names and bars refer to them by index.
struct PanelWorld : kvworldtest::GameTextTables, RecordTypes, kvtest::NavigationWorld {
    // The order of the two factions matters: the first takes index 0 and is made the player's, the
    // second is the one the naming test uses as captor faction 1.
    PanelWorld() {
        session.AddFaction("player");
        session.AddFaction("other");
        game.GetFactionTable().SetPlayerFactionIndex(0);
        game.DefineSchedulerBins();
    }
    // The selection is emptied before the cities are cleared, so it holds no reference to a city
    // that is going away.
    ~PanelWorld() {
        game.GetSelection().Reset();
        game.GetCities().Clear();
    }
    RecordBrigade& Make(KVBrigadeType& type, uint32_t units = 10) {
        auto* brigade = new RecordBrigade(&session, &type);  // the game's brigade list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(units);
        brigade->SetFogFlags(false, true);
        return *brigade;
    }
    // baseUnits is the full strength that the bars measure against: 10 units of a type with 20
    // show as 0.5. The article supplies the text from which the naming test expects the plain type
    // name.
    RecordType& Type(Subclass subclass, uint32_t baseUnits) {
        RecordType& type = NewType(subclass, 1.0f);
        type.SetBaseUnits(baseUnits);
        type.SetArticle(GetLanguage(kLanguageKV).GetIndex("BrigadeLevy"));
        return type;
    }
    // The game's city list takes the city, and the destructor of PanelWorld clears that list. The
    // reference is good until then.
    kvwheeltest::WheelCity& City() {
        auto* city = new kvwheeltest::WheelCity(&session);
        city->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        game.GetCities().Insert(city);
        return *city;
    }
    // The refs keep the order of the argument, and the panel tests rely on it when they compare
    // the listed IDs.
    void Select(const std::vector<KVCmdObject*>& objects) {
        std::list<KVCmdObject::Ref> refs;
        for (KVCmdObject* object : objects) {
            KVCmdObject::Ref ref;
            object->GetTrackedSelf(ref);
            refs.push_back(ref);
        }
        game.GetSelection().SetSelection(refs, false, false);
    }
};

KVCmdObject::Ref RefOf(KVCmdObject& object) {
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    return ref;
}

// The map sorts the arguments by name, which lets tests compare them without regard to the order
// in which the text received them. If a name came twice, the later value would win.
std::map<std::wstring, std::wstring> Arguments(const RV3MacroString& text) {
    std::map<std::wstring, std::wstring> out;
    for (const auto& argument : text.Arguments()) out[argument->Name()] = argument->ValueText();
    return out;
}

// Several states can hold at once, so the cases also fix which rule wins. The brigades pile up in
// one world and share one city, so a change to the city carries over into the cases after it.
TEST(brigadepanel, TheFirstMatchingNameRuleNamesTheBrigade) {
    PanelWorld world;
    RecordType& foot = world.Type(Subclass::None, 10);
    RecordType& workers = world.Type(Subclass::Worker, 10);
    RecordType& caravan = world.Type(Subclass::Caravan, 10);
    kvwheeltest::WheelCity& city = world.City();
    const KVCmdObject::Ref home = RefOf(city);
    const RV3Language& texts = GetLanguage(kLanguageKV);
    // The name expected when no special rule applies: here for a brigade without a home and for a
    // caravan, even though the caravan has one.
    const auto typeName = static_cast<int32_t>(texts.GetPairIndex(texts.GetIndex("BrigadeLevy"), 59));

    struct Case {
        const char*                          name;
        KVBrigadeType*                       type;
        // Run on the freshly made brigade just before its name is built.
        std::function<void(RecordBrigade&)> set;
        int32_t                              text;
        std::vector<std::wstring>            arguments;
    };
    // Captures by reference, which is fine because home, city and the cases all live to the end of
    // the test.
    const auto atHome = [&](RecordBrigade& b) { b.SetHome(home); };
    const Case cases[] = {
        {"a dummy", foot.get(), [](RecordBrigade& b) { b.SetDummyFlag(true); }, 4222, {}},
        {"routing, though named", foot.get(),
         [&](RecordBrigade& b) {
             // The custom name is set as well to prove precedence: the routing text 5000 has to
             // win over 5208.
             b.SetCustomName(5208);
             b.SetCaptive(Captive::Routing);
         },
         5000, {}},
        {"surrendered", foot.get(), [](RecordBrigade& b) { b.SetCaptive(Captive::Surrendered); }, 5000, {}},
        {"slaves", foot.get(), [](RecordBrigade& b) { b.SetCaptive(Captive::Slave); }, 5208, {}},
        {"rebels", foot.get(), [](RecordBrigade& b) { b.SetCaptive(Captive::Rebel); }, 4970, {}},
        {"workers of a live city", workers.get(), atHome, 3646, {L"%CITY%", L"%GROUP%", L"%TYPE%"}},
        {"a caravan of a city", caravan.get(), atHome, typeName, {}},
        {"without a home", foot.get(), [](RecordBrigade&) {}, typeName, {}},
        {"serving its captor", foot.get(),
         [&](RecordBrigade& b) {
             atHome(b);
             // Faction 1 is not the player's. The brigade still has its home, yet the captor's
             // text is chosen, and that one takes no %GROUP%.
             b.SetCaptorFaction(1);
         },
         3590, {L"%CITY%", L"%TYPE%", L"%RANK%"}},
        {"held for an ally", foot.get(),
         [&](RecordBrigade& b) {
             atHome(b);
             // The flag sits on the city, not on the brigade, so it would stay on for later
             // brigades of this city.
             city.SetFlags(KVBrigade::kFlagCityDontRebel);
         },
         3584, {L"%CITY%", L"%GROUP%", L"%TYPE%", L"%RANK%"}},
        {"of its home city", foot.get(),
         [&](RecordBrigade& b) {
             atHome(b);
             // Takes back the flag of the case before; with it still set, this brigade would get
             // text 3584 instead of 3593.
             city.SetFlags(0);
         },
         3593, {L"%CITY%", L"%GROUP%", L"%TYPE%", L"%RANK%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordBrigade& brigade = world.Make(*c.type);
        c.set(brigade);
        const RV3MacroString& name = brigade.BuildDisplayName();
        EXPECT_EQ(name.StringIndex(), c.text);
        std::vector<std::wstring> names;
        for (const auto& [key, value] : Arguments(name)) names.push_back(key);
        std::vector<std::wstring> wanted = c.arguments;
        // The names taken from the map come out sorted, so the wanted ones have to be sorted too.
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(names, wanted);
    }
}

TEST(brigadepanel, TheNameCarriesTheCityAndTheRankOfTheBrigade) {
    PanelWorld world;
    RecordType& foot = world.Type(Subclass::None, 10);
    kvwheeltest::WheelCity& city = world.City();
    RecordBrigade& brigade = world.Make(foot);
    brigade.SetHome(RefOf(city));
    brigade.SetHomeCityNumber(2);
    const auto arguments = Arguments(brigade.BuildDisplayName());
    EXPECT_EQ(arguments.at(L"%CITY%"), L"city");
    // The expected rank is expanded from the loaded tables, so the check depends on text 4949
    // being chosen for number 2 and not on its wording.
    EXPECT_EQ(arguments.at(L"%RANK%"), RV3MacroString(L"", 4949, static_cast<int32_t>(kLanguageKV)).Expand());
    // A new rule drops the arguments of the old text.
    brigade.SetCaptive(Captive::Slave);
    // The slave text takes no arguments, so a leftover %CITY% or %RANK% would show up here.
    EXPECT_TRUE(Arguments(brigade.BuildDisplayName()).empty());
}

// The inputs give 10 of 20 units = 0.5, morale 0.5, sprint 0.25 and a cargo of (20 + 30) / 100 =
// 0.5. Three of the four kinds share the value 0.5, so the icon is what tells them apart.
TEST(brigadepanel, GaugesByKindAndASingleGeneralShowsHisHealth) {
    PanelWorld world;
    RecordType& foot = world.Type(Subclass::None, 20);
    foot.SetConstant(KVBrigadeType::kHitPoints, 40.0f);
    RecordBrigade& brigade = world.Make(foot, 10);
    brigade.SetMorale(0.5f);
    brigade.SetSprint(false, 0.25f);
    brigade.capacity = 100.0f;
    brigade.AddCargo(KVCmdObject::kCargoSupplies, 20.0f);
    brigade.AddCargo(KVCmdObject::kCargoOre, 30.0f);
    struct Case {
        int32_t kind;
        int32_t icon;
        float   value;
    };
    const Case cases[] = {{1, 10, 0.5f}, {2, 11, 0.5f}, {3, 12, 0.25f}, {14, 13, 0.5f}};
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a call that leaves the icon unset is noticed.
        int32_t icon = -1;
        EXPECT_FLOAT_EQ(brigade.GetStatGauge(c.kind, icon), c.value) << c.kind;
        EXPECT_EQ(icon, c.icon) << c.kind;
    }

    RecordType& general = world.Type(Subclass::General, 1);
    general.SetConstant(KVBrigadeType::kHitPoints, 40.0f);
    // Made with no units at first, to check that the gauge gives 0 before there is a unit whose
    // health it could show.
    RecordBrigade& leader = world.Make(general, 0);
    int32_t icon = -1;
    EXPECT_FLOAT_EQ(leader.GetStatGauge(1, icon), 0.0f) << "no units";
    // 30 of the type's 40 hit points give the expected 0.75.
    leader.AddUnitEntity(30.0f);
    EXPECT_FLOAT_EQ(leader.GetStatGauge(1, icon), 0.75f);
}

TEST(brigadepanel, TheLevelGaugeIsFullAtTheTopLevel) {
    PanelWorld world;
    // Level 1 begins at 10 and level 2 at 30, so 20 points at level 1 are (20 - 10) / (30 - 10) =
    // 0.5 of the way.
    world.game.EditTuning().xpLevels = {10.0f, 30.0f};
    RecordBrigade& brigade = world.Make(world.Type(Subclass::General, 1));
    int32_t icon = -1;
    brigade.SetLevel(1, 20.0f);
    EXPECT_FLOAT_EQ(brigade.GetStatGauge(15, icon), 0.5f);
    EXPECT_EQ(icon, 12);
    // There is no threshold after level 2 to measure against, so the gauge has to read full.
    brigade.SetLevel(2, 40.0f);
    EXPECT_FLOAT_EQ(brigade.GetStatGauge(15, icon), 1.0f);
}

// The two vectors run in parallel: values[i] belongs to the bar drawn with cells[i].
struct Bars {
    std::vector<int32_t> cells;
    std::vector<float>   values;
};

// GetPortraitBars fills fixed arrays of three and returns how many entries count. Only those are
// copied, so a bar left out shortens the result and does not appear as -1.
Bars PortraitBars(const KVBrigade& brigade, int32_t mode = 0) {
    std::array<int32_t, 3> cells{-1, -1, -1};
    std::array<float, 3>   values{};
    const int32_t n = brigade.GetPortraitBars(cells, values, mode);
    Bars out;
    for (int32_t i = 0; i < n; ++i) {
        out.cells.push_back(cells[static_cast<size_t>(i)]);
        out.values.push_back(values[static_cast<size_t>(i)]);
    }
    return out;
}

// Cell 156 is the strength bar, 157 morale and 159 supplies. A bar that is left out closes the
// gap, so the cells have to be checked along with the values.
TEST(brigadepanel, PortraitBarsLeaveOutFullStrengthAndContainedSupplies) {
    PanelWorld world;
    RecordType& foot = world.Type(Subclass::None, 10);
    RecordType& porters = world.Type(Subclass::None, 10);
    porters.SetFlag("carrycargo", true);
    RecordType& ships = world.Type(Subclass::Trireme, 10);
    ships.SetFlag("waterunit", true);
    RecordBrigade& ship = world.Make(ships);

    RecordBrigade& full = world.Make(foot, 10);
    full.SetMorale(0.5f);
    full.capacity = 100.0f;
    // 25 of a capacity of 100 gives the 0.25 expected for the supply bar.
    full.SetSupplies(25.0f);
    EXPECT_EQ(PortraitBars(full).cells, (std::vector<int32_t>{157, 159})) << "no strength bar at full strength";
    EXPECT_EQ(PortraitBars(full).values, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_TRUE(PortraitBars(full, 4).cells.empty()) << "a dimmed icon shows neither morale nor supplies";

    // For slaves the strength bar stays even when it is full, and the morale bar is missing
    // although their morale is set.
    RecordBrigade& slaves = world.Make(foot, 40);
    slaves.SetCaptive(Captive::Slave);
    slaves.SetMorale(1.0f);
    // 1 of 100 would be a bar of 0.01; the expected 0.05 is the lower limit.
    slaves.SetSupplies(1.0f);
    slaves.capacity = 100.0f;
    EXPECT_EQ(PortraitBars(slaves).cells, (std::vector<int32_t>{156, 159})) << "a slave at its maximum";
    EXPECT_EQ(PortraitBars(slaves).values, (std::vector<float>{1.0f, 0.05f})) << "the supply bar is never thinner";

    // Strength is 5 of 10 and morale also 0.5, so the value alone could be either one. The cell
    // 156 shows that strength stays and morale goes.
    RecordBrigade& aboard = world.Make(foot, 5);
    aboard.SetMorale(0.5f);
    ship.AddContained(RefOf(aboard));
    EXPECT_EQ(PortraitBars(aboard).cells, (std::vector<int32_t>{156})) << "inside a ship";
    EXPECT_EQ(PortraitBars(aboard).values, (std::vector<float>{0.5f}));
    // At 10 of 10 the strength bar drops out as well, which leaves the supply bar as the only one.
    RecordBrigade& carriers = world.Make(porters, 10);
    carriers.capacity = 10.0f;
    ship.AddContained(RefOf(carriers));
    EXPECT_EQ(PortraitBars(carriers).cells, (std::vector<int32_t>{159})) << "cargo carriers keep their supply bar";

    RecordBrigade& dummy = world.Make(foot, 5);
    dummy.SetDummyFlag(true);
    EXPECT_TRUE(PortraitBars(dummy).cells.empty());
}

// Label 191 counts supplies alone, 20 / 100 = 0.2 for infantry, while 722 counts the whole cargo,
// (20 + 30) / 100 = 0.5. Rebels and slaves show a strength of 0.25 where other foot shows 0.5 from
// the same 10 units.
TEST(brigadepanel, RolloverBarsByKindAndState) {
    PanelWorld world;
    RecordType& foot = world.Type(Subclass::None, 20);
    RecordType& ship = world.Type(Subclass::Trireme, 1);
    ship.SetConstant(KVBrigadeType::kHitPoints, 200.0f);
    RecordType& sheep = world.Type(Subclass::Sheep, 20);
    sheep.SetConstant(KVBrigadeType::kCargoCapacityPerUnit, 2.0f);
    RecordType& mule = world.Type(Subclass::None, 20);
    mule.SetFlag("carrycargo", true);
    mule.SetFlag("consumesupplies", false);

    using Row = std::array<float, 3>;  // label, bar, value
    struct Case {
        const char*                          name;
        KVBrigadeType*                       type;
        std::function<void(RecordBrigade&)> set;
        std::vector<Row>                     rows;
    };
    const auto none = [](RecordBrigade&) {};
    // The inner lambda copies the state, because the parameter is gone by the time the case runs.
    const auto captive = [](Captive state) { return [state](RecordBrigade& b) { b.SetCaptive(state); }; };
    // Ten of twenty men, morale 0.5 of 1, supplies 20 and ore 30 of a capacity of 100.
    const Case cases[] = {
        {"migrants", world.Type(Subclass::Migrant, 20).get(), none, {{189, 156, 0.5f}, {190, 157, 0.5f}}},
        {"sheep", sheep.get(), none, {{191, 159, 2.0f}}},
        {"surrendered", foot.get(), captive(Captive::Surrendered), {}},
        {"routing", foot.get(), captive(Captive::Routing), {{722, 159, 0.5f}}},
        {"rebels", foot.get(), captive(Captive::Rebel), {{189, 156, 0.25f}}},
        {"a catapult", world.Type(Subclass::Catapult, 20).get(), none, {{189, 156, 0.5f}}},
        {"slaves, their morale as stored", foot.get(),
         [](RecordBrigade& b) {
             b.SetCaptive(Captive::Slave);
             // Replaces the 0.5 given to every brigade. The row expects -0.5, so the value is not
             // cut off at zero.
             b.SetMorale(-0.5f);
         },
         {{189, 156, 0.25f}, {308, 158, -0.5f}, {722, 159, 0.5f}}},
        {"an uncached ship", ship.get(), none, {{186, 156, 1.0f}, {722, 159, 0.5f}}},
        {"a carrier", mule.get(), none, {{189, 156, 0.5f}, {190, 157, 0.5f}, {722, 159, 0.5f}}},
        {"an uncached general", world.Type(Subclass::General, 1).get(), none, {{189, 156, 0.0f}}},
        {"infantry", foot.get(), none, {{189, 156, 0.5f}, {190, 157, 0.5f}, {191, 159, 0.2f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets 10 units, even the types with one base unit. No unit entities are added,
        // and without them the ship's first row reads 1 and the general's 0.
        RecordBrigade& brigade = world.Make(*c.type, 10);
        brigade.SetMorale(0.5f);
        brigade.capacity = 100.0f;
        brigade.AddCargo(KVCmdObject::kCargoSupplies, 20.0f);
        brigade.AddCargo(KVCmdObject::kCargoOre, 30.0f);
        // Comes after the common setup, so a case can override the morale or cargo it was given.
        c.set(brigade);
        std::array<KVCmdObject::RolloverBar, KVCmdObject::kRolloverBarCount> entries{};
        const uint32_t n = brigade.GetStatRows(entries);
        std::vector<Row> rows;
        // Entries from n on do not count and are not read. A brigade without rows, like the
        // surrendered one, gives an empty list.
        for (uint32_t i = 0; i < n; ++i)
            rows.push_back({static_cast<float>(entries[i].iconCell), static_cast<float>(entries[i].barCell),
                            entries[i].fraction});
        EXPECT_EQ(rows, c.rows);
    }
}

// The side panel with the portrait icons and the eight portrait slots a brigade's panel fills.
struct SidePanel : SidePanelWindows {
    // Add takes over each new window and returns a plain pointer, so the slots and portraitIcons
    // refer to windows they do not own.
    SidePanel() {
        portraitIcons = Add(std::make_unique<RV3EntityGUISpriteGroup>(nullptr), "GUIPortraitIcons");
        for (int i = 0; i < 8; ++i) {
            PortraitSlot slot;
            slot.window = Add(std::make_unique<RV3EntityGUIWindow>(nullptr), "Slot");
            portraitSlots.push_back(slot);
        }
        panelFlags = kDetailsPanel;
    }
    // The objects of the shown portrait icons, by ID.
    std::vector<uint32_t> Listed() const {
        // Empty slots are skipped and the slot order is kept, so the result also shows in which
        // order the portraits were placed.
        std::vector<uint32_t> ids;
        for (const PortraitSlot& slot : portraitSlots)
            if (slot.object.IsValid()) ids.push_back(slot.object->GetID());
        return ids;
    }

    RV3EntityGUISpriteGroup* portraitIcons = nullptr;
};

// A brigade whose side panel a test watches being handed on.
struct PanelBrigade : RecordBrigade {
    PanelBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), RecordBrigade(app, type) {}
    // Counts the call and then does the normal work, so the panel is still filled and can be
    // checked as well.
    void FillSidePanel(KVSelectionPanel& panel) override {
        ++sidePanels;
        RecordBrigade::FillSidePanel(panel);
    }
    int sidePanels = 0;
};

struct SidePanelWorld : PanelWorld {
    // Repeats the steps of Make, which can only create a RecordBrigade and so could not count the
    // calls.
    PanelBrigade& MakePanel(KVBrigadeType& type, uint32_t units = 10) {
        auto* brigade = new PanelBrigade(&session, &type);
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(units);
        brigade->SetFogFlags(false, true);
        return *brigade;
    }
};

TEST(brigadepanel, TwoBrigadesOfDifferentPlacesShowTheMixedPanel) {
    SidePanelWorld world;
    RecordType& foot = world.Type(Subclass::None, 10);
    RecordBrigade& a = world.Make(foot);
    RecordBrigade& b = world.Make(foot);
    world.Select({&a, &b});
    SidePanel panel;
    // AddBits adds to what is already set. Clearing the mask first makes sure that only the named
    // parts are refreshed.
    world.game.GetSelectionRefresh().SetMask(0);
    world.game.GetSelectionRefresh().AddBits(KVSelectionRefresh::kRefreshAll);
    a.FillSidePanel(panel);
    EXPECT_EQ(world.game.GetSidePanelMode(), 1);
    EXPECT_EQ(panel.infoPanelsHidden, 1);
    EXPECT_FALSE(panel.nearPillar->IsVisible());
    EXPECT_FALSE(panel.midPillar->IsVisible());
    EXPECT_FALSE(panel.controlButtons[0]->IsVisible());
    EXPECT_FALSE(panel.controlButtons[1]->IsVisible());
    EXPECT_EQ(panel.Listed(), (std::vector<uint32_t>{a.GetID(), b.GetID()}));

    // Only the portraits asked for: the pillars stay as they were.
    panel.nearPillar->SetVisible(true);
    world.game.GetSelectionRefresh().SetMask(0);
    world.game.GetSelectionRefresh().AddBits(KVSelectionRefresh::kRefreshPortraits);
    a.FillSidePanel(panel);
    EXPECT_TRUE(panel.nearPillar->IsVisible());
    // Still 1 from the first fill: a refresh of the portraits alone does not hide the info panels
    // again.
    EXPECT_EQ(panel.infoPanelsHidden, 1);
}

// Brigade a is asked to fill the panel, finds that the selected brigades share a container and
// passes the call on. The ship is a PanelBrigade so that this call can be counted.
TEST(brigadepanel, TwoBrigadesInOneShipHandThePanelToTheShip) {
    SidePanelWorld world;
    RecordType& foot = world.Type(Subclass::None, 10);
    RecordType& ships = world.Type(Subclass::Trireme, 10);
    ships.SetFlag("waterunit", true);
    PanelBrigade& ship = world.MakePanel(ships);
    RecordBrigade& a = world.Make(foot);
    RecordBrigade& b = world.Make(foot);
    ship.AddContained(RefOf(a));
    ship.AddContained(RefOf(b));
    world.Select({&a, &b});
    SidePanel panel;
    world.game.GetSelectionRefresh().SetMask(0);
    world.game.GetSelectionRefresh().AddBits(KVSelectionRefresh::kRefreshPortraits);
    a.FillSidePanel(panel);
    // Exactly one call: the ship fills the panel itself and does not hand it on again.
    EXPECT_EQ(ship.sidePanels, 1);
    EXPECT_EQ(world.game.GetSidePanelMode(), 0) << "the ship shows its own panel";
    EXPECT_EQ(panel.Listed(), (std::vector<uint32_t>{a.GetID(), b.GetID()})) << "the ship's contents";
}

TEST(brigadepanel, ADummyHeadingAGroupListsItsMembers) {
    SidePanelWorld world;
    RecordType& foot = world.Type(Subclass::None, 10);
    RecordBrigade& dummy = world.Make(foot, 0);
    dummy.SetDummyFlag(true);
    RecordBrigade& first = world.Make(foot);
    RecordBrigade& second = world.Make(foot);
    // Builds the chain dummy, first, second. The panel lists the members in chain order and leaves
    // out the dummy, though it is the only object selected.
    dummy.GetGroupLinks().SetLink(KVBrigade::GroupLinkNext, 0, first.Self());
    first.GetGroupLinks().SetLink(KVBrigade::GroupLinkNext, 0, second.Self());
    world.Select({&dummy});
    SidePanel panel;
    world.game.GetSelectionRefresh().SetMask(0);
    world.game.GetSelectionRefresh().AddBits(KVSelectionRefresh::kRefreshPortraits | KVSelectionRefresh::kRefreshStatusIcons);
    dummy.FillSidePanel(panel);
    EXPECT_EQ(world.game.GetSidePanelMode(), 2);
    EXPECT_EQ(panel.Listed(), (std::vector<uint32_t>{first.GetID(), second.GetID()}));
}

TEST(brigadepanel, SelectingTheGroupLeaderReplacesTheSelection) {
    SidePanelWorld world;
    RecordType& foot = world.Type(Subclass::None, 10);
    RecordBrigade& head = world.Make(foot);
    RecordBrigade& member = world.Make(foot);
    // The test sets just the link from head to member. SelectGroupLeader is called on the member
    // and still has to find the head.
    head.GetGroupLinks().SetLink(KVBrigade::GroupLinkNext, 0, member.Self());
    world.Select({&member});
    member.SelectGroupLeader(0);
    // An ASSERT, because front() on an empty list is undefined and the test has to stop before it.
    ASSERT_EQ(world.game.GetSelectedObjects().size(), 1u);
    EXPECT_EQ(world.game.GetSelectedObjects().front()->GetID(), head.GetID());
}

}  // namespace
}  // namespace kvbrigadetest
