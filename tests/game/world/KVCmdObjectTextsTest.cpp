// Texts of commandable objects: the hint lines of their tooltips, the details
// block of buffs and contents, and a place's side-panel rows, as macro strings
// of the game's table (index and arguments) or, where the operation answers
// rich text, as that text.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "CmdObjectTestKinds.h"
#include "GameTextTables.h"
#include "game/app/settings/KVSettings.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVSelectionPanel.h"
#include "rv3/input/RV3InputCallbackBinding.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3InputManager.h"

using namespace kvworldtest;

namespace {

using Subclass = KVBrigadeType::Subclass;
const auto kKV = static_cast<int32_t>(kLanguageKV);

// The macro string's arguments by name, each as its value's text; a nested text by its index.
std::map<std::wstring, std::wstring> TextArguments(const RV3MacroString& text) {
    std::map<std::wstring, std::wstring> found;
    for (const auto& argument : text.Arguments()) {
        if (const auto* nested = dynamic_cast<const RV3MacroString*>(argument.get()))
            found[argument->Name()] = L"#" + std::to_wstring(nested->StringIndex());
        else
            found[argument->Name()] = argument->ValueText();
    }
    return found;
}

// If no nested text has that name, the answer is a shared empty text with index -1, so calls can
// be chained without a null check and a missing hint shows as -1. The reference points into the
// given text and has to be read before that text is rebuilt.
const RV3MacroString& Nested(const RV3MacroString& text, const std::wstring& name) {
    static const RV3MacroString none;
    for (const auto& argument : text.Arguments())
        if (argument->Name() == name)
            if (const auto* nested = dynamic_cast<const RV3MacroString*>(argument.get())) return *nested;
    return none;
}

// Builds the expected text from the same table as the code under test, so the tests pin the index
// and the arguments but not the wording.
std::wstring Expanded(int32_t index, const std::map<std::wstring, std::wstring>& arguments) {
    RV3MacroString text(L"", index, kKV);
    for (const auto& [name, value] : arguments) text.SetArgument(name, value);
    return text.Expand();
}

// Wraps one line of a details block; the tests join such lines and put the result into text 3644,
// the block itself.
std::wstring DetailLine(const std::wstring& detail) { return Expanded(3643, {{L"%DETAIL%", detail}}); }

struct NoContextHint : KVSelectionPanel {
    // A hint of -1 stands for a panel without a context order; any other value becomes the string
    // index of the line.
    bool FormatContextCommandHint(RV3MacroString& line) const override {
        if (hint == -1) return false;
        line.SetStringRef(hint, kKV);
        return true;
    }
    int32_t hint = -1;
    void HideInfoPanels() override { ++infoPanelsHidden; }
    int infoPanelsHidden = 0;
};

// A buff listed in the details block: its name is the text of the pair
// (text number, 181), which the test keys to "Abdera".
struct ListedBuffType : TestBuffType {
    ListedBuffType(int32_t buffType, const std::string& icon) : TestBuffType(buffType, 0.0f) {
        m_article = GetLanguage(kLanguageKV).GetIndex("Abdera");
        m_showTooltip = true;
        m_iconPath = icon;
    }
    // Clears the entry for this buff number in the register, so objects carrying the buff have to
    // be gone by then.
    ~ListedBuffType() override { Register(m_buffType, nullptr); }
};

class TextsTest : public ::testing::Test {
protected:
    TextsTest() {
        // Keys the pair (index of "Abdera", 181) to the title text. ListedBuffType uses the same
        // index as its article, and that is how its name is found in the details block.
        GetLanguage(kLanguageKV).RegisterPair(GetLanguage(kLanguageKV).GetIndex("Abdera"), 181,
                                              GetLanguage(kLanguageKV).GetIndex("Abdera::TITLE"));
        game.SetSettings(&settings);
    }
    // The game keeps a pointer to the settings member, which is destroyed before the host, so the
    // pointer is cleared first.
    ~TextsTest() override { game.SetSettings(nullptr); }

    TestBrigade& AddBrigade(uint32_t id, KVBrigadeType* type, const std::wstring& name) {
        TestBrigade& brigade = world.Add(new TestBrigade(app, type), id);
        brigade.displayName = name;
        return brigade;
    }
    TestObject& Place(uint32_t id) {
        TestObject& place = world.Add(new TestObject(app), id);
        // The first flag hides the object, which empties its details and hints; the tests set it
        // to true to check that. AddBrigade leaves the flags alone, so hint tests set them on a
        // brigade themselves.
        place.SetFogFlags(false, true);
        return place;
    }

    // Members are destroyed from the last to the first: the world with its objects goes first,
    // then the brigade types and the host, then the buff types and, at the very end, the text
    // tables they look things up in.
    GameTextTables               texts;
    std::vector<std::unique_ptr<ListedBuffType>> buffTypes;  // outlive the objects' buffs
    TestApp                      host;
    KVGame&                      game = host.game;
    RV3App*                      app = &host.app;
    KVSettings                   settings;
    std::unique_ptr<KVBrigadeType> plain = kvworldtest::BrigadeTypeOf(Subclass::None, 2.0f);
    std::unique_ptr<KVBrigadeType> general = kvworldtest::BrigadeTypeOf(Subclass::General, 2.0f);
    std::unique_ptr<KVBrigadeType> worker = kvworldtest::BrigadeTypeOf(Subclass::Worker, 0.0f);
    std::unique_ptr<KVBrigadeType> catapult = kvworldtest::BrigadeTypeOf(Subclass::Catapult, 4.0f);
    std::unique_ptr<KVBrigadeType> trireme = kvworldtest::BrigadeTypeOf(Subclass::Trireme, 1.0f);
    TestWorld                    world{game};
};

TEST_F(TextsTest, EightPlainBrigadesGiveSixNamesAndACountOfTheRest) {
    TestObject& place = Place(1);
    for (uint32_t i = 0; i < 8; ++i) {
        AddBrigade(10 + i, plain.get(), L"B" + std::to_wstring(i));
        place.AddContained(world.Ref(10 + i));
    }
    std::wstring lines;
    for (int i = 0; i < 6; ++i) lines += DetailLine(L"B" + std::to_wstring(i));
    // Six of the eight brigades are named, so the closing line counts 8 - 6 = 2.
    lines += DetailLine(Expanded(1909, {{L"%NUM%", L"2"}}));
    std::wstring details;
    EXPECT_EQ(place.BuildDetailsText(details), Expanded(3644, {{L"%DETAILS%", lines}}));
}

// A page ends a line at a line break or at the end of a paragraph, never at a paragraph's start:
// the details block that a tooltip puts straight after its description must break the line
// itself, or its first line runs on after the description ("…north coast.Corvane (…").
TEST_F(TextsTest, TheDetailsBlockStartsALineOfItsOwnAfterTheTooltipsText) {
    const std::wstring block = Expanded(3644, {{L"%DETAILS%", DetailLine(L"Corvane")}});
    // The arguments below cover what these tooltips may need between them; a text without one of
    // the placeholders simply does not show that argument.
    for (const int32_t tooltip : {3594, 3599, 3614, 3637, 3639}) {
        SCOPED_TRACE(tooltip);
        const std::wstring text = Expanded(tooltip, {{L"%TOOLTIP%", L"coast."}, {L"%SKILLS%", L"1/1"}, {L"%BUFFS%", block}});
        const size_t general = text.find(L"Corvane");
        ASSERT_NE(general, std::wstring::npos);
        // The markup between the last text before the general's line and that line.
        size_t from = general;
        while (from > 0 && text[from - 1] == L'>') from = text.rfind(L'<', from - 1);
        const std::wstring between = text.substr(from, general - from);
        size_t breaks = 0;
        for (size_t at = between.find(L"<br/>"); at != std::wstring::npos; at = between.find(L"<br/>", at + 1)) ++breaks;
        // None would let the general's line run on after the description, and two would leave an
        // empty line between them.
        EXPECT_EQ(breaks, 1u) << ToUTF8(text);
    }
}

TEST_F(TextsTest, BuffsThenASeparatorThenGeneralsAndTheCountsInTheirOrder) {
    TestObject& place = Place(1);
    buffTypes.push_back(std::make_unique<ListedBuffType>(3, "icons/camp.dds"));
    place.AddBuff(3, 1.0f, -1.0f);
    AddBrigade(10, worker.get(), L"W");
    AddBrigade(11, general.get(), L"Brasidas");
    AddBrigade(12, trireme.get(), L"T");
    AddBrigade(13, catapult.get(), L"C");
    // A dummy adds neither a name nor a count, so the expected lines below do not mention D.
    AddBrigade(14, plain.get(), L"D").SetDummy(true);
    // The captive is of the plain type, yet it is not listed by name as plain brigades are; it
    // goes into one of the four counts.
    AddBrigade(15, plain.get(), L"S").SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
    // The worker is added before the general, but the general's line comes first in the block. The
    // order of the lines follows the kinds of brigade, not the order of entry.
    for (uint32_t id = 10; id <= 15; ++id) place.AddContained(world.Ref(id));

    const std::wstring lines =
        DetailLine(L"<img src=\"icons/camp.dds\"/>&nbsp;Abdera") + DetailLine(L"") +
        DetailLine(Expanded(1917, {{L"%NAME%", L"Brasidas"},
                                   {L"%INITIATIVE%", L"1"},
                                   {L"%LOGISTICS%", L"1"},
                                   {L"%HEROICS%", L"1"},
                                   {L"%ENGINEERING%", L"1"}})) +
        DetailLine(Expanded(1928, {{L"%NUM%", L"1"}})) + DetailLine(Expanded(1910, {{L"%NUM%", L"1"}})) +
        DetailLine(Expanded(1929, {{L"%NUM%", L"1"}})) + DetailLine(Expanded(1927, {{L"%NUM%", L"1"}}));
    std::wstring details;
    EXPECT_EQ(place.BuildDetailsText(details), Expanded(3644, {{L"%DETAILS%", lines}}));

    // Hiding the place gives an empty string, and so does a place with no buffs and no contents.
    // Neither gets the block of text 3644 with nothing in it.
    place.SetFogFlags(true, true);
    EXPECT_EQ(place.BuildDetailsText(details), L"") << "hidden";
    TestObject& empty = Place(2);
    EXPECT_EQ(empty.BuildDetailsText(details), L"");
}

TEST_F(TextsTest, ADummyAfterTheBuffsStillOpensTheBrigadeLines) {
    TestObject& place = Place(1);
    buffTypes.push_back(std::make_unique<ListedBuffType>(3, "icons/camp.dds"));
    place.AddBuff(3, 1.0f, -1.0f);
    // The dummy writes no line, but the empty separator line after the buff must still be there:
    // it depends on the place having contents, not on those contents being listed.
    AddBrigade(10, plain.get(), L"D").SetDummy(true);
    place.AddContained(world.Ref(10));
    std::wstring details;
    EXPECT_EQ(place.BuildDetailsText(details),
              Expanded(3644, {{L"%DETAILS%", DetailLine(L"<img src=\"icons/camp.dds\"/>&nbsp;Abdera") + DetailLine(L"")}}));
}

// The hint lines, each case from a tooltip text that the kind set.
class HintTest : public TextsTest {
protected:
    HintTest() {
        // The bindings get one to five buttons, starting at A, so that their texts differ and a
        // hint that names the wrong binding is noticed.
        for (const auto& [name, count] : std::vector<std::pair<std::wstring, uint32_t>>{{L"SelectionPrimary", 1},
                                                                                         {L"SelectionSecondary", 2},
                                                                                         {L"SelectionPrimaryToggle", 3},
                                                                                         {L"SelectionSecondaryToggle", 4},
                                                                                         {L"IssueOrder", 5}}) {
            RV3InputCallbackBinding binding;
            for (uint32_t code = 0; code < count; ++code)
                binding.buttons.insert(RV3InputButton{RV3KeyboardDeviceId, 'A' + code, 1, false});
            app->GetInputManager().AddBinding(name, binding);
        }
        GetLanguage(kLanguageKV).RegisterPair(0, 2, GetLanguage(kLanguageKV).GetIndex("Abdera::TITLE"));
    }
    std::wstring Key(const wchar_t* name, bool noAxes = false) {
        return app->GetInputManager().FormatBindingText(name, 0, noAxes);
    }
    // Sets the tooltip's own index anew on each call, because the hint is added only to a tooltip
    // whose text was set. The result belongs to the object, so a nested text taken from it should
    // be read before calling this again for the same object.
    const RV3MacroString& Hint(KVCmdObject& object, int32_t mode) {
        RV3MacroString& tooltip = object.TooltipText();
        tooltip.SetStringRef(3583, kKV);
        return *object.BuildCommandTooltip(panel, mode);
    }
    // Puts a new command into the panel's slot 0 in place of the one before. The panel gets a
    // plain pointer, while the vectors below keep the commands and their types alive until the
    // test ends.
    KVEntityCommand& Armed(int32_t kind, int32_t error) {
        commandTypes.push_back(std::make_unique<TestCommandType>(kind, "armed"));
        commands.push_back(std::make_unique<KVEntityCommand>(commandTypes.back().get()));
        commands.back()->SetErrorCode(error);
        panel.armedCommands[0] = commands.back().get();
        panel.armedIndex = 0;
        return *commands.back();
    }

    NoContextHint                                 panel;
    std::vector<std::unique_ptr<TestCommandType>> commandTypes;
    // Declared after the types, so the commands are destroyed before the types they were made
    // from.
    std::vector<std::unique_ptr<KVEntityCommand>> commands;
};

TEST_F(HintTest, PlacesShowTheSelectLineAndNoSecondLine) {
    TestObject& city = Place(1);
    RV3MacroString& tooltip = city.TooltipText();
    tooltip.SetStringRef(-1, -1);
    EXPECT_TRUE(city.BuildCommandTooltip(panel, 0)->Arguments().empty()) << "a kind that set no text gets no hint";

    const RV3MacroString& unselected = Nested(Hint(city, 0), L"%TIPCOMMAND%");
    // Text 3638 has room for one line and 3608 for two, so the index alone tells whether a second
    // line was offered.
    EXPECT_EQ(unselected.StringIndex(), 3638);
    const RV3MacroString& line = Nested(unselected, L"%COMMAND1%");
    EXPECT_EQ(line.StringIndex(), 3621);
    EXPECT_EQ(TextArguments(line), (std::map<std::wstring, std::wstring>{{L"%KEY%", Key(L"SelectionPrimary")},
                                                                     {L"%COMMAND%", L"#5101"}}));
    // Once the city is selected, the first line is text 5100 itself instead of 3621 filled with a
    // key and a command.
    city.Select();
    EXPECT_EQ(Nested(Nested(Hint(city, 0), L"%TIPCOMMAND%"), L"%COMMAND1%").StringIndex(), 5100);
    city.Deselect();
    city.SetFogFlags(true, true);
    EXPECT_EQ(Nested(Hint(city, 0), L"%TIPCOMMAND%").StringIndex(), -1) << "hidden: no hint at all";
}

TEST_F(HintTest, BrigadesOfferTheToggleAndDummyLeadersTheirTwoActions) {
    TestBrigade& brigade = AddBrigade(1, plain.get(), L"B");
    brigade.SetFogFlags(false, true);
    const RV3MacroString& both = Nested(Hint(brigade, 0), L"%TIPCOMMAND%");
    // A brigade gets the two-line text because it can also be added to a selection; the place in
    // the test above gets only the select line.
    EXPECT_EQ(both.StringIndex(), 3608);
    EXPECT_EQ(TextArguments(Nested(both, L"%COMMAND2%")),
              (std::map<std::wstring, std::wstring>{{L"%KEY%", Key(L"SelectionPrimaryToggle")},
                                                    {L"%COMMAND%", L"#5102"}}));
    brigade.Select();
    // The key stays the same and the command changes from 5102 to 5119 once the brigade is
    // selected.
    EXPECT_EQ(TextArguments(Nested(Nested(Hint(brigade, 0), L"%TIPCOMMAND%"), L"%COMMAND2%")).at(L"%COMMAND%"), L"#5119");
    EXPECT_EQ(Nested(Hint(brigade, 2), L"%TIPCOMMAND%").StringIndex(), 3638) << "mode 2 has one line";
    brigade.Deselect();

    // A dummy without siege path leading the group: select the group or one brigade.
    brigade.SetDummy(true);
    // The style swaps the two keys, while the commands 5107 and 5120 keep their places in the
    // line. With the group style the primary key comes first, with the brigade style the secondary
    // one.
    const std::pair<KVSettings::SelectionStyle, std::pair<const wchar_t*, const wchar_t*>> styles[] = {
        {KVSettings::SelectionStyle::Group, {L"SelectionPrimary", L"SelectionSecondary"}},
        {KVSettings::SelectionStyle::Brigade, {L"SelectionSecondary", L"SelectionPrimary"}}};
    for (const auto& [style, keys] : styles) {
        settings.primarySelectionStyle = style;
        const RV3MacroString& line = Nested(Nested(Hint(brigade, 0), L"%TIPCOMMAND%"), L"%COMMAND1%");
        EXPECT_EQ(line.StringIndex(), 3622);
        EXPECT_EQ(TextArguments(line), (std::map<std::wstring, std::wstring>{{L"%KEY1%", Key(keys.first)},
                                                                         {L"%COMMAND1%", L"#5107"},
                                                                         {L"%KEY2%", Key(keys.second)},
                                                                         {L"%COMMAND2%", L"#5120"}}));
    }
    brigade.MakeSiegeLeader();
    EXPECT_EQ(Nested(Nested(Hint(brigade, 0), L"%TIPCOMMAND%"), L"%COMMAND1%").StringIndex(), 3621)
        << "a siege's dummy selects as any brigade";
}

TEST_F(HintTest, ArmedCommandsHintAtTheOrderOrItsError) {
    TestObject& city = Place(1);
    TestBrigade& brigade = AddBrigade(2, plain.get(), L"B");
    brigade.SetFogFlags(false, true);

    // A command of this kind hints even at a place, whereas the kind 1 further down does so only
    // at brigades.
    Armed(5, 0);
    const RV3MacroString& order = Nested(Nested(Hint(city, 0), L"%TIPCOMMAND%"), L"%COMMAND2%");
    EXPECT_EQ(order.StringIndex(), 3621);
    EXPECT_EQ(TextArguments(order).at(L"%KEY%"), Key(L"IssueOrder", true));

    Armed(5, 3);
    const RV3MacroString& error = Nested(Nested(Hint(city, 0), L"%TIPCOMMAND%"), L"%COMMAND2%");
    EXPECT_EQ(error.StringIndex(), 3623);
    EXPECT_TRUE(TextArguments(error).count(L"%ERROR%"));

    // A plain order without error hints only at brigades.
    Armed(1, 0);
    EXPECT_EQ(Nested(Hint(city, 0), L"%TIPCOMMAND%").StringIndex(), 3638);
    EXPECT_EQ(Nested(Nested(Hint(brigade, 0), L"%TIPCOMMAND%"), L"%COMMAND2%").StringIndex(), 3621);

    // The context order's hint takes the second line in mode 1.
    panel.hint = 5102;
    EXPECT_EQ(Nested(Nested(Hint(city, 1), L"%TIPCOMMAND%"), L"%COMMAND2%").StringIndex(), 5102);
    panel.hint = -1;

    // On this page the armed command takes the first line, as text 3629, and no second line is
    // offered. With armedIndex at -1 there is nothing to name, and the hint goes away altogether.
    panel.commandPage = 2;
    const RV3MacroString& armed = Nested(Hint(city, 0), L"%TIPCOMMAND%");
    EXPECT_EQ(armed.StringIndex(), 3638);
    EXPECT_EQ(Nested(armed, L"%COMMAND1%").StringIndex(), 3629);
    panel.armedIndex = -1;
    EXPECT_EQ(Nested(Hint(city, 0), L"%TIPCOMMAND%").StringIndex(), -1) << "armed mode without a command";
}

// The hint lines as the tooltip shows them, expanded from the game's own texts: every key and
// command the line names is filled in, whichever lines the object gets. A placeholder the code
// leaves unfilled shows as it stands ("select %KEY%").
TEST_F(HintTest, EveryHintShowsItsKeysAndCommandsFilledIn) {
    TestObject& city = Place(1);
    TestBrigade& brigade = AddBrigade(2, plain.get(), L"B");
    brigade.SetFogFlags(false, true);
    // Matches a capitalised name between two percent signs, so a plain percentage such as "50%" is
    // not taken for a placeholder.
    const std::wregex placeholder(L"%[A-Z][A-Z0-9_]*%");
    const auto expectFilled = [&](KVCmdObject& object, int32_t mode, const char* what, const std::wstring& key) {
        const std::wstring shown = Nested(Hint(object, mode), L"%TIPCOMMAND%").Expand();
        EXPECT_FALSE(std::regex_search(shown, placeholder)) << what << ": " << ToUTF8(shown);
        // An absent hint would expand to a text without placeholders and pass the check above;
        // looking for the key catches that case.
        EXPECT_NE(shown.find(key), std::wstring::npos) << what << " names no key " << ToUTF8(key) << ": " << ToUTF8(shown);
    };
    expectFilled(city, 0, "a place: its select line alone", Key(L"SelectionPrimary"));
    expectFilled(brigade, 0, "a brigade: select and add", Key(L"SelectionPrimaryToggle"));
    expectFilled(brigade, 2, "a brigade in mode 2: one line", Key(L"SelectionPrimary"));
    brigade.SetDummy(true);
    expectFilled(brigade, 0, "a dummy leader: its two actions", Key(L"SelectionSecondary"));
    // Has to be undone before the armed cases, so that the brigade is an ordinary one again.
    brigade.SetDummy(false);
    Armed(5, 0);
    expectFilled(city, 0, "an armed order", Key(L"IssueOrder", true));
    Armed(5, 3);
    expectFilled(city, 0, "an armed order that is refused", Key(L"IssueOrder", true));
    panel.commandPage = 2;
    expectFilled(city, 0, "the armed command's page", Key(L"SelectionPrimary"));
}

// A place of the habitation kinds with its own garrison, trade routes and kind.
struct RowsPlace : TestHabitation {
    RowsPlace(RV3App* app, bool farm = false) : KVWorldObject(app), TestHabitation(app), farm(farm) {}
    // The farm flag adds one kind to those a habitation already answers to. The supply row depends
    // on it: an empty farm stays orange where another place turns red.
    bool IsKindOf(int code) const override { return (farm && code == kTypeFarm) || TestHabitation::IsKindOf(code); }
    uint32_t GetMaxGarrison() const override { return 40; }
    // Fills at most max entries and returns the number written, so a short array given by the
    // caller is not overrun.
    int32_t ListRoutes(KVTradeRoute** out, int32_t max) override {
        const int32_t count = std::min(max, static_cast<int32_t>(routes.size()));
        for (int32_t i = 0; i < count; ++i) out[i] = routes[static_cast<size_t>(i)];
        return count;
    }
    void SetGarrison(uint32_t garrison) { m_garrison = garrison; }
    void SetRates(float upkeep, float shared) {
        m_upkeepRate = upkeep;
        m_sharedSupplyRate = shared;
    }
    bool farm;
    std::vector<KVTradeRoute*> routes;
};

struct FlowRoute : KVTradeRoute {
    // A positive flow runs from the start object to the other end and a negative one runs back, so
    // whether a place gains or loses depends on the sign and on which end it is.
    FlowRoute(RV3App* app, const KVCmdObject::Ref& start, float flow) : KVWorldObject(app), KVTradeRoute(app) {
        m_startObject = start;
        m_flow = flow;
    }
    RouteState GetState() const override { return state; }
    bool IsWinterBlocked() const override { return winter; }
    bool IsRecentlyInterrupted() const override { return cut; }
    // Answers the end opposite to the given id, or null if the id belongs to neither. The ends
    // start out null, and the test of the trade figure leaves them so; only the tooltip test fills
    // them in.
    KVCmdObject* GetOtherEnd(uint32_t id) override {
        if (ends[0] && ends[0]->GetID() == id) return ends[1];
        return ends[1] && ends[1]->GetID() == id ? ends[0] : nullptr;
    }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 1.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = RV3Vector(); }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
    void SetFlow(float flow) { m_flow = flow; }
    RouteState   state = RouteState::Active;
    bool         winter = false, cut = false;
    KVCmdObject* ends[2] = {nullptr, nullptr};
};

// A place the trade lines name, or a mine at a route's end.
struct NamedPlace : RowsPlace {
    NamedPlace(RV3App* app, std::wstring name, bool mine = false)
        : KVWorldObject(app), RowsPlace(app), name(std::move(name)), mine(mine) {}
    // The mine flag adds the mine kind, for which the trade tooltip writes no line.
    bool IsKindOf(int code) const override { return (mine && code == kTypeMine) || RowsPlace::IsKindOf(code); }
    std::wstring GetDisplayName() const override { return name; }
    std::wstring name;
    bool         mine;
};

using Args = std::map<std::wstring, std::wstring>;

TEST_F(TextsTest, SupplyRowsTurnOrangeBelowTheTargetAndRedWhenEmpty) {
    RowsPlace& place = world.Add(new RowsPlace(app), 1);
    RowsPlace& farm = world.Add(new RowsPlace(app, true), 2);
    struct Case {
        RowsPlace* place;
        float      supplies, capacity;
        Args       supplyRow;
        std::wstring stockpileColour;
    };
    // Against a target of 50 the rows turn orange between 39 and 38. A store of 0.05 shows as 0
    // and makes the supply row red, except at a farm, while the stockpile row stays orange.
    // Without capacity both figures show as 0 and the colour stays white, even with 60 in store.
    const Case cases[] = {
        {&place, 38.0f, 100.0f, {{L"%FOOD%", L"38"}, {L"%MAXFOOD%", L"100"}, {L"%CLR%", L"#f90"}}, L"#f90"},
        {&place, 39.0f, 100.0f, {{L"%FOOD%", L"39"}, {L"%MAXFOOD%", L"100"}, {L"%CLR%", L"#fff"}}, L"#fff"},
        {&place, 0.05f, 100.0f, {{L"%FOOD%", L"0"}, {L"%MAXFOOD%", L"100"}, {L"%CLR%", L"#f00"}}, L"#f90"},
        {&farm, 0.05f, 100.0f, {{L"%FOOD%", L"0"}, {L"%MAXFOOD%", L"100"}, {L"%CLR%", L"#f90"}}, L"#f90"},
        {&place, 60.0f, 0.0f, {{L"%FOOD%", L"0"}, {L"%MAXFOOD%", L"0"}, {L"%CLR%", L"#fff"}}, L"#fff"},
    };
    for (const Case& c : cases) {
        c.place->SetSupplyTarget(50.0f);
        c.place->capacity = c.capacity;
        // A negative amount empties the store, since the same place serves several cases and would
        // otherwise add their supplies together.
        c.place->RemoveCargo(KVCmdObject::kCargoSupplies, -1.0f);
        c.place->AddCargo(KVCmdObject::kCargoSupplies, c.supplies);
        const RV3MacroString& supplies = *c.place->GetStatText(4, 6);
        EXPECT_EQ(supplies.StringIndex(), 3664);
        EXPECT_EQ(TextArguments(supplies), c.supplyRow) << c.supplies << (c.place->farm ? " farm" : "");
        const RV3MacroString& stockpile = *c.place->GetStatText(5, 7);
        EXPECT_EQ(stockpile.StringIndex(), 3663);
        EXPECT_EQ(TextArguments(stockpile).at(L"%CLR%"), c.stockpileColour) << c.supplies;
    }
    place.SetStockpileLevel(1);
    EXPECT_EQ(TextArguments(*place.GetStatText(5, 7)).at(L"%FOODPERCENT%"), L"50");
    EXPECT_EQ(TextArguments(*place.GetStatText(5, 7)).at(L"%FOODTARGET%"), L"50");
}

TEST_F(TextsTest, TheGarrisonRowShowsNobodyWhileSuppliesAreLow) {
    RowsPlace& place = world.Add(new RowsPlace(app), 1);
    place.SetGarrison(12);
    // The garrison of 12 is shown as 0 at 0.45 and in full at 0.46, so the low-supply mark lies
    // between the two. The second AddCargo adds to what is already there.
    place.AddCargo(KVCmdObject::kCargoSupplies, 0.45f);
    EXPECT_EQ(TextArguments(*place.GetStatText(29, 10)), (Args{{L"%UNITS%", L"0"}, {L"%MAXUNITS%", L"40"}}));
    place.AddCargo(KVCmdObject::kCargoSupplies, 0.01f);
    EXPECT_EQ(TextArguments(*place.GetStatText(29, 10)), (Args{{L"%UNITS%", L"12"}, {L"%MAXUNITS%", L"40"}}));
    EXPECT_EQ(place.GetStatText(29, 10)->StringIndex(), 3700);

    // Rates are per day and the row shows five days: 0.3 * 5 = 1.5, which rounds to 2.
    place.SetRates(0.3f, 0.0f);
    EXPECT_EQ(TextArguments(*place.GetStatText(6, 8)), (Args{{L"%FOODRATE%", L"2"}, {L"%CLR%", L"#ff4"}}));
    place.SetRates(0.05f, 0.04f);
    EXPECT_EQ(TextArguments(*place.GetStatText(6, 8)).at(L"%CLR%"), L"#fff");

    // Pairs a row kind with its icon cell; the last pair shows that a kind without an icon gives
    // -1.
    const std::pair<int32_t, int32_t> icons[] = {{4, 6}, {5, 71}, {6, 4}, {7, 26}, {28, 48}, {29, 49}, {16, 77}, {3, -1}};
    for (const auto& [kind, cell] : icons) EXPECT_EQ(place.GetStatIcon(kind), cell) << kind;
}

// Two routes flowing 0.3 in and 0.1 out make 0.2 a day, shown for five days.
TEST_F(TextsTest, TheTradeFigureBelongsToThePlaceItWasWorkedOutFor) {
    RowsPlace& first = world.Add(new RowsPlace(app), 1);
    RowsPlace& second = world.Add(new RowsPlace(app), 2);
    FlowRoute in(app, world.Ref(2), 0.3f);   // runs from the second place into the first
    FlowRoute out(app, world.Ref(1), 0.1f);  // runs out of the first
    FlowRoute calm(app, world.Ref(1), 0.05f);  // into the second
    first.routes = {&in, &out};
    second.routes = {&calm};

    // Over five days 0.2 makes 1, shown in green. The second place gains 0.05 a day, which makes
    // 0.25 and rounds to 0, shown in white.
    EXPECT_EQ(TextArguments(*first.GetStatText(7, 9)), (Args{{L"%FOODRATE%", L"1"}, {L"%CLR%", L"#0f0"}}));
    // At once, another place: its own figure, not the first place's.
    EXPECT_EQ(TextArguments(*second.GetStatText(7, 9)), (Args{{L"%FOODRATE%", L"0"}, {L"%CLR%", L"#fff"}}));
    // Within half a second the figure of a place stands; after it, it is worked out again.
    calm.SetFlow(-0.3f);
    // The clock steps are in milliseconds. At 400 the old figure still stands although the flow
    // has turned; at 600 it is worked out again as -0.3 * 5 = -1.5, shown as -2.
    game.StepWorld(KVFrameStep::ClockOnly(400.0f));
    EXPECT_EQ(TextArguments(*second.GetStatText(7, 9)).at(L"%CLR%"), L"#fff");
    game.StepWorld(KVFrameStep::ClockOnly(200.0f));
    EXPECT_EQ(TextArguments(*second.GetStatText(7, 9)), (Args{{L"%FOODRATE%", L"-2"}, {L"%CLR%", L"#ff0"}}));
}

// One line per route, by the first rule that holds: not in service, winter, cut, a mine's route
// (no line), food in, food out, nothing moving.
TEST_F(TextsTest, TheTradeTooltipListsEachRouteByItsState) {
    RowsPlace& place = world.Add(new RowsPlace(app), 1);
    NamedPlace& argos = world.Add(new NamedPlace(app, L"Argos"), 2);
    NamedPlace& mine = world.Add(new NamedPlace(app, L"Laurion", true), 3);
    const auto route = [&](KVCmdObject& other, bool startHere, float flow) {
        // The start object decides the direction: with startHere the route begins at the place,
        // whose id is 1, otherwise at the other end.
        auto made = std::make_unique<FlowRoute>(app, world.Ref(startHere ? 1 : other.GetID()), flow);
        made->ends[0] = &place;
        made->ends[1] = &other;
        return made;
    };
    std::vector<std::unique_ptr<FlowRoute>> routes;
    // The first three routes all flow 0.3 inwards, yet their lines speak of the state, which shows
    // that state is judged before flow.
    routes.push_back(route(argos, false, 0.3f));  // in, though
    routes.back()->state = KVTradeRoute::RouteState::Building;
    routes.push_back(route(argos, false, 0.3f));
    routes.back()->winter = true;
    routes.push_back(route(argos, false, 0.3f));
    routes.back()->cut = true;
    // This route flows in like the ones around it but gives no line, so seven routes make six
    // lines.
    routes.push_back(route(mine, false, 0.3f));
    routes.push_back(route(argos, false, 0.3f));   // 0.3 in, 1.5 a day shown as 2
    // Starts at Argos with a negative flow, so food leaves this place: 0.5 * 5 = 2.5, shown as 3
    // without a sign because the text itself tells the direction.
    routes.push_back(route(argos, false, -0.5f));  // runs out of this place
    // A flow of 0.05 makes 0.25 over five days, too little to show, so the route counts as one
    // where nothing moves.
    routes.push_back(route(argos, true, 0.05f));
    for (const auto& r : routes) place.routes.push_back(r.get());

    // Takes the arguments by value so that it can add the connection's name to its own copy.
    const auto line = [](int32_t index, Args args) {
        args[L"%CONNECTION%"] = L"Argos";
        return DetailLine(Expanded(index, args));
    };
    // The capacity is the route's trade rate over five days, rounded. It is read from a route
    // instead of being written out, so the test does not depend on that tuning figure.
    const std::wstring capacity = std::to_wstring(static_cast<int32_t>(std::lround(5.0f * routes[0]->GetTradeRate())));
    const std::wstring lines = line(1988, {}) + line(1994, {}) + line(1986, {}) +
                               line(1991, {{L"%TRADERATE%", L"2"}, {L"%CAPACITY%", capacity}}) +
                               line(1993, {{L"%TRADERATE%", L"3"}, {L"%CAPACITY%", capacity}}) + line(1992, {});
    const RV3MacroString& trade = *place.GetDetailsText(7);
    EXPECT_EQ(trade.StringIndex(), 3640);
    EXPECT_EQ(TextArguments(trade).at(L"%TITLE%"), L"#5273");
    EXPECT_EQ(TextArguments(trade).at(L"%DETAILS%"), Expanded(3644, {{L"%DETAILS%", lines}}));
    EXPECT_EQ(place.GetDetailsArticle(), 0u);

    place.routes.clear();
    // Without routes the details are an empty string, not an empty block.
    EXPECT_EQ(TextArguments(*place.GetDetailsText(7)).at(L"%DETAILS%"), L"");
}

TEST_F(TextsTest, EachPlaceKeepsItsOwnDetailsTextAndArticle) {
    RowsPlace& first = world.Add(new RowsPlace(app), 1);
    RowsPlace& second = world.Add(new RowsPlace(app), 2);
    const RV3MacroString& supplies = *first.GetDetailsText(4);
    const RV3MacroString& stockpile = *second.GetDetailsText(5);
    // Both references are held across the two calls. If the places shared one text, the second
    // call would overwrite what the first returned.
    EXPECT_NE(&supplies, &stockpile);
    EXPECT_EQ(TextArguments(supplies).at(L"%TITLE%"), L"#5333") << "the second place's text leaves the first's";
    EXPECT_EQ(TextArguments(stockpile).at(L"%TITLE%"), L"#5327");
    EXPECT_EQ(first.GetDetailsArticle(), 2083u);
    EXPECT_EQ(second.GetDetailsArticle(), 2012u);
}

TEST_F(TextsTest, RowTooltipsNameTheirArticleAndListTheConsumption) {
    RowsPlace& place = world.Add(new RowsPlace(app), 1);
    const RV3MacroString& supplies = *place.GetDetailsText(4);
    EXPECT_EQ(supplies.StringIndex(), 3583);
    EXPECT_EQ(TextArguments(supplies), (Args{{L"%TITLE%", L"#5333"}, {L"%TOOLTIP%", L"#5330"}, {L"%TIPCOMMAND%", L"#-1"}}));
    EXPECT_EQ(place.GetDetailsArticle(), 2083u);
    // The article belongs to the details text asked for last, so it has to be read after the
    // GetDetailsText call it is meant for; here it moves from 2083 to 2012.
    EXPECT_EQ(TextArguments(*place.GetDetailsText(5)).at(L"%TITLE%"), L"#5327");
    EXPECT_EQ(place.GetDetailsArticle(), 2012u);

    // Over five days 0.5 makes 2.5, or 2.75 with the shared rate added, and both round to the 3
    // expected below.
    place.SetRates(0.5f, 0.05f);
    const RV3MacroString& consumption = *place.GetDetailsText(6);
    EXPECT_EQ(consumption.StringIndex(), 3640);
    EXPECT_EQ(TextArguments(consumption).at(L"%DETAILS%"),
              Expanded(3644, {{L"%DETAILS%", DetailLine(Expanded(1941, {{L"%CONSUMPTION%", L"3"}}))}}));
    EXPECT_EQ(place.GetDetailsArticle(), 0u);
}

}  // namespace

namespace {

// A besieged place of full garrison 40, defences of 200 at most and a tower.
struct BesiegedPlace : RowsPlace {
    explicit BesiegedPlace(RV3App* app) : KVWorldObject(app), RowsPlace(app) {}
    float GetMaxHitPoints() const override { return 200.0f; }
    float GetFiringRate() const override { return 0.3f; }
    // Sets the hit points directly, so a test can go above the maximum of 200 and see how the
    // progress copes with it.
    void SetDefence(float defence) { SetHitPoints(defence); }
};

TEST_F(TextsTest, ASiegeShowsTheDefenceLeftAndNeverMoreThanAll) {
    // Keys the pair (0, 275) to a known text, which the progress text below then shows as its
    // command name.
    GetLanguage(kLanguageKV).RegisterPair(0, 275, GetLanguage(kLanguageKV).GetIndex("Abdera::TITLE"));
    BesiegedPlace& place = world.Add(new BesiegedPlace(app), 1);
    place.SetGarrison(13);  // a defence factor of 0.53
    place.AddCargo(KVCmdObject::kCargoSupplies, 10.0f);
    TestCommandType siege(KVEntityCommandType::kSiege, "siege");
    auto* command = new KVEntityCommand(&siege);
    // The braces clear the whole value before the member u is set; the two numbers come back below
    // as %RATE% and %BONUS%.
    KVEntityCommand::VariableData rate{}, bonus{};
    rate.u = 12;
    bonus.u = 3;
    command->SetVariable(KVEntityCommandType::kWorkRate, rate);
    command->SetVariable(KVEntityCommandType::kWorkBonus, bonus);
    place.SetRunningCommand(command);

    // The fraction keeps the exact 150.7 / 200, about 0.754, while the text cuts the figure down
    // to 150 instead of rounding it up.
    place.SetDefence(150.7f);
    KVProgressInfo progress;
    place.GetProgressInfo(progress);
    EXPECT_FLOAT_EQ(progress.fraction, 150.7f / 200.0f);
    EXPECT_EQ(progress.text.StringIndex(), 3693);
    EXPECT_EQ(TextArguments(progress.text), (Args{{L"%COMMAND%", L"#" + std::to_wstring(GetLanguage(kLanguageKV).GetIndex("Abdera::TITLE"))},
                                              {L"%RATE%", L"12"},
                                              {L"%BONUS%", L"3"},
                                              {L"%PROGRESS1%", L"150"},
                                              {L"%PROGRESS2%", L"200"},
                                              {L"%DEFENSE%", L"53"}}));
    // 260 / 200 would be 1.3; the fraction is held at 1 so that the bar cannot run past its end.
    place.SetDefence(260.0f);
    place.GetProgressInfo(progress);
    EXPECT_FLOAT_EQ(progress.fraction, 1.0f);

    // The firing rate is shown for five days too: 0.3 * 5 = 1.5. The defence factor appears as 53,
    // the same figure as in the progress text.
    const RV3MacroString& garrison = *place.GetDetailsText(29);
    EXPECT_EQ(garrison.StringIndex(), 3583);
    EXPECT_EQ(TextArguments(garrison), (Args{{L"%TITLE%", L"#5289"},
                                         {L"%TOOLTIP%", L"#5290"},
                                         {L"%SIEGEDEFENSE%", L"53"},
                                         {L"%FIRERATE%", L"1.5"},
                                         {L"%TIPCOMMAND%", L"#-1"}}));
    EXPECT_EQ(place.GetDetailsArticle(), 897u);
    // The place lives in the fixture's world and outlasts the local command type, so the command
    // cannot be left for the world to clear away.
    place.SetRunningCommand(nullptr);  // before its definition goes
}

}  // namespace
