/*
 * Asks a city for its command buttons and checks what each slot offers. GetCommands fills a vector
 * by slot for one page: the main page judges the selected brigade against the city, and the build
 * page lists brigade types of the native faction and its captor. A button's code is 0 when the
 * command is allowed and otherwise gives the reason for refusal. The tests reuse one vector across
 * calls, so each call has to replace what the last one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CityFixture.h"

namespace {

using namespace kvcitytest;
using kvhelpertest::HelperBrigade;
using Subclass = KVBrigadeType::Subclass;
using Cmd = KVEntityCommandType;

class CityCommandsTest : public CityTest {
protected:
    // The command text becomes the button's key on the build page, so tests that look for a type
    // there give it a text of its own.
    CityBrigadeType& Type(Subclass subclass = Subclass::None, const std::string& command = "build") {
        CityBrigadeType& type = Own(new CityBrigadeType(app, subclass));
        type.Def().buildcommandent = command;
        return type;
    }
    HelperBrigade& Brigade(KVBrigadeType& type, uint32_t units = 10, int32_t faction = 1) {
        HelperBrigade& brigade = brigades.Add(nextId++, type, units);
        brigade.SetOwnFaction(faction);
        return brigade;
    }
    // The codes of the main page's slots 3, 4, 5, 7 and 8.
    std::vector<int32_t> MainCodes(City& city, const KVBrigade* brigade, uint32_t selected) {
        // The two fixed keys are checked on each call. Slot 5 is read by code alone, since its
        // command depends on the brigade: a trireme has deboardunits there.
        std::vector<KVCity::CommandButton> buttons;
        city.GetCommands(KVCity::kMainPage, brigade, selected, buttons);
        EXPECT_EQ(buttons[0].key, "centercameraselect");
        EXPECT_EQ(buttons[6].key, "buildmenu");
        return {buttons[3].code, buttons[4].code, buttons[5].code, buttons[7].code, buttons[8].code};
    }
    kvhelpertest::HelperWorld brigades{game};
};

TEST_F(CityCommandsTest, TheMainPageTellsWhatTheSelectedBrigadeMayDoHere) {
    City& city = AddCity(1, 12.0f);
    City& other = AddCity(1, 12.0f);
    // Without stores the load button would answer kErrNosupply even for a cart, as the end of the
    // test shows.
    city.SetSupplies(100.0f);
    CityBrigadeType& foot = Type();
    CityBrigadeType& carts = Type(Subclass::Caravan);
    carts.Def().carrycargo = true;
    CityBrigadeType& rooted = Type();
    rooted.Def().canchangehome = false;
    rooted.Def().disbandable = false;
    CityBrigadeType& sheep = Type(Subclass::Sheep);
    HelperBrigade& walker = Brigade(foot);
    HelperBrigade& cart = Brigade(carts);
    // Uses the cart type, so that the missing units and not the missing cargo room decide the
    // answer.
    HelperBrigade& empty = Brigade(carts, 0);
    HelperBrigade& settled = Brigade(rooted);
    HelperBrigade& foreign = Brigade(foot, 10, 2);
    HelperBrigade& flock = Brigade(sheep);
    HelperBrigade& local = Brigade(foot);
    city.AddBrigade(local.Self());
    HelperBrigade& rebelHome = Brigade(foot);
    // This flag on the home city is what turns the change of home into kErrNotally. The walker,
    // which has no home, gets 0 in the same slot.
    other.SetDontRebel(true);
    other.AddBrigade(rebelHome.Self());

    const int32_t N = Cmd::kErrUnknown;
    // With two selected, the walker's lack of cargo room is not held against it, but changing home
    // and disbanding need a single brigade. Sheep may unload although their type carries no cargo.
    struct Case {
        const char*          label;
        const KVBrigade*     brigade;
        uint32_t             selected;
        std::vector<int32_t> codes;  // loadfood, unloadfood, detachgenerals, changehome, disband
    } const cases[] = {
        {"nothing selected", nullptr, 0, {N, N, N, N, N}},
        {"two selected", &walker, 2, {0, 0, N, Cmd::kErrToomanyselected, Cmd::kErrToomanyselected}},
        {"no cargo", &walker, 1, {Cmd::kErrCantcarrycargo, Cmd::kErrNosupply, N, 0, 0}},
        {"a cart", &cart, 1, {0, 0, N, 0, 0}},
        {"no units", &empty, 1, {Cmd::kErrNounits, Cmd::kErrNounits, N, 0, 0}},
        {"rooted", &settled, 1, {Cmd::kErrCantcarrycargo, Cmd::kErrNosupply, N, Cmd::kErrCantchangehome,
                                 Cmd::kErrNotdisbandable}},
        {"not native", &foreign, 1, {Cmd::kErrCantcarrycargo, Cmd::kErrNosupply, N, Cmd::kErrNotnative, 0}},
        {"sheep unload", &flock, 1, {Cmd::kErrCantcarrycargo, 0, N, 0, 0}},
        {"already home", &local, 1, {Cmd::kErrCantcarrycargo, Cmd::kErrNosupply, N, Cmd::kErrAlreadyhome, 0}},
        {"a rebel home", &rebelHome, 1, {Cmd::kErrCantcarrycargo, Cmd::kErrNosupply, N, Cmd::kErrNotally, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(MainCodes(city, c.brigade, c.selected), c.codes) << c.label;

    city.SetSupplies(0.0f);
    // Element 0 is slot 3, the load button. The cart got 0 there before, and only the city's
    // stores have changed.
    EXPECT_EQ(MainCodes(city, &cart, 1)[0], Cmd::kErrNosupply) << "nothing to load";
}

TEST_F(CityCommandsTest, ATriremeDeboardsOnlyWhatItCarries) {
    City& city = AddCity(1, 12.0f);
    CityBrigadeType& ships = Type(Subclass::Trireme);
    ships.Def().waterunit = true;
    HelperBrigade& ship = Brigade(ships);
    std::vector<KVCity::CommandButton> buttons;
    city.GetCommands(KVCity::kMainPage, &ship, 1, buttons);
    EXPECT_EQ(buttons[5].key, "deboardunits");
    EXPECT_EQ(buttons[5].code, Cmd::kErrUnknown);
    HelperBrigade& crew = Brigade(Type());
    ship.AddContained(crew.Self());
    city.GetCommands(KVCity::kMainPage, &ship, 1, buttons);
    EXPECT_EQ(buttons[5].code, 0);
    // The vector still holds the main page's keys, so this page must clear them.
    city.GetCommands(2, &ship, 1, buttons);
    for (const KVCity::CommandButton& button : buttons) EXPECT_TRUE(button.key.empty()) << "another page";
}

TEST_F(CityCommandsTest, TheBuildPageOffersEightTypesAndTheBackButton) {
    std::vector<KVBrigadeType*> nine;
    for (int k = 0; k < 9; ++k) nine.push_back(&Type(Subclass::None, "build" + std::to_string(k)));
    factions[1]->GetBrigadeTypes() = nine;
    // The refusal is copied into each type's button; the types are still shown.
    factions[1]->buildError = 10;
    City& city = AddCity(1, 12.0f);
    std::vector<KVCity::CommandButton> buttons;
    city.GetCommands(KVCity::kBuildPage, nullptr, 0, buttons);
    ASSERT_EQ(buttons.size(), 9u);
    // Types fill slots 6 to 8, then 3 to 5, then 0 and 1: type 3 lands in slot 3 and type 6 in
    // slot 0. Slot 2 is kept for the way back, which leaves no place for build8.
    const size_t slots[] = {6, 7, 8, 3, 4, 5, 0, 1};
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(buttons[slots[k]].key, "build" + std::to_string(k));
        EXPECT_EQ(buttons[slots[k]].typeIndex, static_cast<int32_t>(k));
        EXPECT_EQ(buttons[slots[k]].code, 10) << "the faction's answer";
    }
    EXPECT_EQ(buttons[2].key, "buildmenuback") << "the ninth type gives way";
    // Going back stays allowed whatever the faction answers, and -1 marks a button without a type.
    EXPECT_EQ(buttons[2].code, 0);
    EXPECT_EQ(buttons[2].typeIndex, -1);
}

// Indices run through the native list and on into the captor's: hoplites 0, levy 1, archers 2,
// garrison 3. In a captured city the native list gives the types not meant for captors and the
// captor's list those that are. Skipped types leave no empty slot but still count in the index, so
// garrison sits in the second place with index 3. CreateBrigade reads its index the same way.
TEST_F(CityCommandsTest, ACaptorBuildsItsOwnTypesPastTheNativesIndices) {
    CityBrigadeType& hoplites = Type(Subclass::None, "hoplites");
    CityBrigadeType& levy = Type(Subclass::None, "levy");
    levy.SetBuildForCaptor(true);
    CityBrigadeType& archers = Type(Subclass::None, "archers");
    CityBrigadeType& garrison = Type(Subclass::None, "garrison");
    garrison.SetBuildForCaptor(true);
    factions[1]->GetBrigadeTypes() = {&hoplites, &levy};
    factions[2]->GetBrigadeTypes() = {&archers, &garrison};
    std::vector<KVCity::CommandButton> buttons;
    AddCity(1, 12.0f, 2).GetCommands(KVCity::kBuildPage, nullptr, 0, buttons);
    EXPECT_EQ(buttons[6].key, "hoplites");
    EXPECT_EQ(buttons[6].typeIndex, 0);
    EXPECT_EQ(buttons[7].key, "garrison") << "the natives' captor-only type is not offered";
    EXPECT_EQ(buttons[7].typeIndex, 3);
    EXPECT_TRUE(buttons[8].key.empty());

    AddCity(1, 12.0f).GetCommands(KVCity::kBuildPage, nullptr, 0, buttons);
    EXPECT_EQ(buttons[6].key, "hoplites");
    EXPECT_EQ(buttons[7].key, "levy") << "uncaptured, every native type";
}

}  // namespace
