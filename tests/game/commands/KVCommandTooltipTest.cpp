/*
 * Builds a small game with four factions, string tables and key bindings, then asks commands for
 * their tooltips and checks the record that comes back. Each test makes commands through the
 * fixture, calls GetTooltip with an input manager, a source and a slot, and reads the resulting
 * macro text by argument name. Text numbers are predictable because the fixture registers them as
 * article plus field, so an expected "text 5002" is article 5000, field 2. The fixture owns the
 * commands, their types and the brigade types, so the references handed to tests stay valid for
 * the whole test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../world/CmdObjectTestKinds.h"
#include "../../support/BrigadeTypeMarkup.h"
#include "CommandFixtures.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVTooltipText.h"
#include "game/routes/KVTradeRoute.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/types/RV3ExpressionManager.h"

using namespace kvworldtest;

namespace kvcommandtest {

using Status = KVEntityFaction::FactionRelation::Status;

// Kept far from the small brigade article, so a number such as 5003 or 4 shows at once which
// article a description came from.
constexpr uint32_t kCommandArticle = 5000;
// The brigade types' article: the first name of the game's table, which the test registers.
constexpr uint32_t kBrigadeArticle = 1;

// Sets kind, article and key directly instead of reading them from markup. The key is what the
// missing-article error quotes, so the failure test expects "tipcommand" in its message.
struct TooltipCommandType : KVEntityCommandType {
    TooltipCommandType(RV3App* app, int32_t kind, uint32_t article) : KVEntityCommandType(app, nullptr) {
        m_commandType = kind;
        m_article = article;
        SetKey("command", "tipcommand");
    }
};

// The constants of every brigade type of the tests.
constexpr const char* kBrigadeConstants =
    "<constrecruitsperman>2.5</constrecruitsperman><consthitpoints>4.4</consthitpoints>"
    "<constmeleedamageperday>7.5</constmeleedamageperday><constmissiledamageperthrow>1.49</constmissiledamageperthrow>"
    "<constmissiledefence>0.3</constmissiledefence><constinitiative>2.5</constinitiative>"
    "<constlogistics>2.49</constlogistics><constheroics>0</constheroics><constengineering>4</constengineering>"
    "<constcostperday>2.5</constcostperday>";

struct TestCity : KindAnswers<KVCity> {
    // KVWorldObject is a virtual base, so the most derived class has to pass it the app; the call
    // made by KindAnswers is ignored when a TestCity is built.
    explicit TestCity(RV3App* app) : KVWorldObject(app), KindAnswers<KVCity>(app) {}
    const std::string& GetName() const override { return name; }
    std::wstring GetDisplayName() const override { return L"city"; }
    std::wstring GetKindName() const override { return L"city"; }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    std::string name = "thebes";
};

// A city that notes the tooltips it is told of while selected.
struct ListeningCity : TestCity {
    using TestCity::TestCity;
    // Stores addresses rather than copies, so a test can tell that the very command and the very
    // record returned to the caller were passed in.
    void OnCommandTooltip(const KVEntityCommand& command, KVTooltipText& tooltip) const override {
        told.push_back({&command, &tooltip});
    }
    // Mutable because the hook is const and still has to note the call.
    mutable std::vector<std::pair<const KVEntityCommand*, const KVTooltipText*>> told;
};

struct TestRoute : KindAnswers<KVTradeRoute> {
    explicit TestRoute(RV3App* app) : KVWorldObject(app), KindAnswers<KVTradeRoute>(app) {}
    RouteState GetState() const override { return state; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    bool IsWinterBlocked() const override { return false; }
    bool IsRecentlyInterrupted() const override { return false; }
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
    // Writes the inherited fields directly, so a case can pick a level, a limit and a cost without
    // going through real upgrades.
    void Set(uint32_t level, uint32_t maxLevel, int32_t unitCost, bool water = false) {
        m_upgradeLevel = level;
        m_maxUpgradeLevel = maxLevel;
        m_unitCost = unitCost;
        m_water = water;
    }
    RouteState state = RouteState::Active;
};

// Returns the first argument of that name, still owned by the text; the pointer must not be used
// once the text is refilled or gone.
const RV3MacroArgumentBase* FindArg(const RV3MacroString& text, const std::wstring& name) {
    for (const auto& argument : text.Arguments())
        if (argument->Name() == name) return argument.get();
    return nullptr;
}

// An argument as the test compares it: "text <index>" for a text reference,
// its value otherwise; "absent" when the text has none of that name.
std::wstring Arg(const RV3MacroString& text, const std::wstring& name) {
    const RV3MacroArgumentBase* argument = FindArg(text, name);
    if (!argument) return L"absent";
    // Nested texts are tested first because a macro string is itself an argument. Comparing its
    // index avoids depending on the wording; an empty reference shows as "text -1", which differs
    // from "absent", where the argument does not exist at all.
    if (const auto* nested = dynamic_cast<const RV3MacroString*>(argument))
        return L"text " + std::to_wstring(nested->StringIndex());
    return argument->ValueText();
}

const RV3MacroString& Nested(const RV3MacroString& text, const std::wstring& name) {
    // A static empty text gives the function something to refer to when the argument is missing,
    // so the caller's index check fails instead of following a null pointer.
    static const RV3MacroString none;
    const auto* nested = dynamic_cast<const RV3MacroString*>(FindArg(text, name));
    return nested ? *nested : none;
}

// Factions neutral (0), athens (1, the player's), sparta (2), thrace (3);
// athens and sparta are allies. Pair texts are numbered article + field.
class TooltipTest : public ::testing::Test {
protected:
    TooltipTest() {
        // Key texts are built from the engine's own table.
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
        // The order of the names fixes the faction indexes: the player index and the relation set
        // below, and the owner and captor numbers in the tests, count from this list.
        for (const char* name : {"neutral", "athens", "sparta", "thrace"}) {
            types.push_back(std::make_unique<TestFactionType>(name));
            factions.push_back(new TestFaction(types.back().get()));
            game.GetFactionTable().AddFaction(factions.back());
        }
        game.GetFactionTable().SetPlayerFactionIndex(1);
        // Sparta is the one ally; thrace gets no status here, which gives the brigade tests both
        // an allied and a foreign holder.
        game.GetFactionRelation(1, 2).status = Status::Alliance;
        RV3Language& table = GetLanguage(kLanguageKV);
        static const char* const names[] = {"tipbrigade"};
        // The first registered name gets index 1, which is how the "tipbrigade" article in the
        // brigade markup becomes kBrigadeArticle.
        table.RegisterNames(names);
        auto expressions = std::make_unique<RV3ExpressionManager>();
        expressions->Initialize(app);
        app->AdoptExpressionManager(std::move(expressions));
        // Fields 2 and 3 are title and description. Fields 168, 169 and 170 are the brigade titles
        // for an allied, a foreign and an own city, so with article 1 they become texts 169, 170
        // and 171.
        for (uint32_t article : {kCommandArticle, kBrigadeArticle})
            for (uint32_t field : {2u, 3u, 168u, 169u, 170u}) table.RegisterPair(article, field, article + field);
        // Slot i gets i + 1 buttons: CommandBottomLeft has A alone, CommandTopRight has A to I.
        // IssueOrder, with ten, then differs from all nine slots.
        for (uint32_t i = 0; i < 9; ++i) AddKeys(kGrid[i], i + 1);
        AddKeys(L"IssueOrder", 10);
    }

    // Bindings of different button counts show different texts.
    void AddKeys(const std::wstring& name, uint32_t count) {
        RV3InputCallbackBinding binding;
        for (uint32_t code = 0; code < count; ++code)
            binding.buttons.insert(RV3InputButton{RV3KeyboardDeviceId, 'A' + code, 1, false});
        input().AddBinding(name, binding);
    }
    RV3InputManager& input() { return host.app.GetInputManager(); }
    // Expected key texts come from the same formatter the input manager offers, so the tests check
    // which binding was chosen and not how keys are spelled.
    std::wstring KeyText(const std::wstring& name) { return input().FormatBindingText(name, 0, false); }

    // A brigade type of the test's article and constants, of that many men and the further keys.
    KVBrigadeType* BrigadeType(int units = 12, const std::string& keys = {}) {
        brigadeTypes.push_back(testsupport::ReadBrigadeType(
            app, "<article>tipbrigade</article><basenumunits>" + std::to_string(units) + "</basenumunits>" + keys,
            kBrigadeConstants));
        return brigadeTypes.back().get();
    }
    // Both lists hold unique pointers, so when a list grows only the pointers move and references
    // returned earlier stay good.
    KVEntityCommand& Command(int32_t kind, uint32_t article = kCommandArticle) {
        commandTypes.push_back(std::make_unique<TooltipCommandType>(app, kind, article));
        commands.push_back(std::make_unique<KVEntityCommand>(commandTypes.back().get()));
        return *commands.back();
    }
    // Article 99 has no registered texts, so a title or description in the result must come from
    // the brigade type and not from the command.
    KVEntityCommand& BuildAt(KVCmdObject& target, uint32_t index) {
        KVEntityCommand& command = Command(KVEntityCommandType::kBuildBrigade, 99);
        command.SetTarget(KVTarget(world.Ref(target.GetID())));
        command.SetIntVariable(KVEntityCommandType::kBrigadeIndex, static_cast<int32_t>(index));
        return command;
    }
    // A captor of -1 stands for a city that nobody holds against its owner.
    TestCity& City(uint32_t id, int32_t own, int32_t captor) {
        TestCity& city = world.Add(new TestCity(app), id);
        city.SetOwnFaction(own);
        city.SetCaptorFaction(captor);
        return city;
    }

    // The position in this list is the slot number passed to GetTooltip; slot 4, for example, is
    // CommandMiddle.
    static constexpr const wchar_t* kGrid[] = {
        L"CommandBottomLeft", L"CommandBottomMiddle", L"CommandBottomRight", L"CommandMiddleLeft", L"CommandMiddle",
        L"CommandMiddleRight", L"CommandTopLeft", L"CommandTopMiddle", L"CommandTopRight"};

    ScopedLanguageTables                               tables;
    std::vector<std::unique_ptr<TestFactionType>>      types;  // outlive the game's factions
    std::vector<std::unique_ptr<TooltipCommandType>>   commandTypes;
    std::vector<std::unique_ptr<KVBrigadeType>>        brigadeTypes;
    TestApp                                            host;
    KVGame&                                            game = host.game;
    RV3App*                                            app = &host.app;
    std::vector<TestFaction*>                          factions;  // owned by the game
    TestWorld                                          world{game};
    // Declared last on purpose: members are destroyed in reverse order, so the commands go first,
    // then the world and the game, and the types they point to after them.
    std::vector<std::unique_ptr<KVEntityCommand>>      commands;
};

}  // namespace kvcommandtest

using namespace kvcommandtest;

// With source 1 the key hint follows the slot; with source 2 it is the IssueOrder binding whatever
// the slot. Sources 0 and 3 leave the hint as an empty reference.
TEST_F(TooltipTest, APlainCommandShowsItsTitleAndDescriptionAndTheKeyOfItsSource) {
    KVEntityCommand& command = Command(KVEntityCommandType::kMove);
    for (int32_t slot = 0; slot < 9; ++slot) {
        const KVTooltipText& tip = command.GetTooltip(input(), 1, slot);
        EXPECT_EQ(tip.text.StringIndex(), 3583);
        EXPECT_EQ(Arg(tip.text, L"%TITLE%"), L"text 5002");
        EXPECT_EQ(Arg(tip.text, L"%TOOLTIP%"), L"text 5003");
        EXPECT_EQ(Arg(tip.text, L"%TIPCOMMAND%"), L"text 3638");
        EXPECT_EQ(Arg(tip.text, L"%COMMAND1%"), L"text 3635");
        EXPECT_EQ(Arg(tip.text, L"%KEY%"), KeyText(kGrid[slot])) << slot;
        EXPECT_EQ(tip.subject, 0u);
        EXPECT_FALSE(tip.layoutFlag);
    }
    // Guards the comparisons in the loop: if these bindings formatted alike, a tooltip with the
    // wrong slot's key would still pass.
    EXPECT_NE(KeyText(kGrid[0]), KeyText(kGrid[8]));
    EXPECT_NE(KeyText(kGrid[8]), KeyText(L"IssueOrder"));

    const KVTooltipText& wheel = command.GetTooltip(input(), 2, 5);
    // Both calls return the same address, so a reference obtained earlier shows the latest tooltip
    // of that command, not the one it was obtained for.
    EXPECT_EQ(&wheel, &command.GetTooltip(input(), 2, 5)) << "the command refills its own record";
    EXPECT_EQ(Arg(wheel.text, L"%COMMAND1%"), L"text 3629");
    EXPECT_EQ(Arg(wheel.text, L"%KEY%"), KeyText(L"IssueOrder"));
    EXPECT_EQ(Arg(wheel.text, L"%COMMAND%"), L"text 5002");

    EXPECT_EQ(Arg(command.GetTooltip(input(), 0, 0).text, L"%TIPCOMMAND%"), L"text -1");

    // A title without a description shows the title alone.
    GetLanguage(kLanguageKV).RegisterPair(6000, 2, 6002);
    // Article 6000 has field 2 but no field 3, so the description stays an empty reference while
    // the title resolves to 6002.
    const KVTooltipText& titleOnly = Command(KVEntityCommandType::kMove, 6000).GetTooltip(input(), 1, 0);
    EXPECT_EQ(Arg(titleOnly.text, L"%TITLE%"), L"text 6002");
    EXPECT_EQ(Arg(titleOnly.text, L"%TOOLTIP%"), L"text -1");
    EXPECT_EQ(Arg(wheel.text, L"%TITLE%"), L"text 5002") << "another command's tooltip leaves this one's";
    EXPECT_EQ(Arg(command.GetTooltip(input(), 3, 0).text, L"%TIPCOMMAND%"), L"text -1");
}

TEST_F(TooltipTest, TheFirstSelectedObjectIsToldOfTheFinishedRecordWhichTheBaseLeavesAsItIs) {
    KVEntityCommand& command = Command(KVEntityCommandType::kMove);
    // Flattens the record to a string because the next GetTooltip call refills it in place; a kept
    // reference would end up being compared with itself.
    const auto snapshot = [](const KVTooltipText& tip) {
        std::wstring text = std::to_wstring(tip.text.StringIndex());
        for (const wchar_t* name : {L"%TITLE%", L"%TOOLTIP%", L"%TIPCOMMAND%", L"%COMMAND1%", L"%KEY%"})
            text += L" " + Arg(tip.text, name);
        return text + L" " + std::to_wstring(tip.subject) + (tip.layoutFlag ? L" laid out" : L"");
    };
    // Taken before anything is selected, so it serves as the baseline for a tooltip that no object
    // has touched.
    const std::wstring alone = snapshot(command.GetTooltip(input(), 1, 4));

    auto& listener = static_cast<ListeningCity&>(world.Add(new ListeningCity(app), 41));
    listener.SetOwnFaction(1);
    City(42, 1, -1);
    game.GetSelection().SelectObject(41);
    const KVTooltipText& tip = command.GetTooltip(input(), 1, 4);
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0].first, &command);
    EXPECT_EQ(listener.told[0].second, &tip);

    // City 42 does not override the hook. The listener's count staying at one shows that 41 is no
    // longer the object being told.
    game.GetSelection().SelectObject(42);
    EXPECT_EQ(snapshot(command.GetTooltip(input(), 1, 4)), alone) << "a kind without a hook of its own adds nothing";
    EXPECT_EQ(listener.told.size(), 1u) << "only the first selected object is told";
}

// An error changes the main text from 3583 to 3606. The hint argument is still present but empty,
// while the key's inner argument is missing altogether.
TEST_F(TooltipTest, ACommandWithAnErrorShowsTheErrorAndNeverAKeyHint) {
    KVEntityCommand& command = Command(KVEntityCommandType::kMove);
    command.SetErrorCode(KVEntityCommandType::kErrIncombat);
    for (int32_t source : {1, 2, 0}) {
        const KVTooltipText& tip = command.GetTooltip(input(), source, 0);
        EXPECT_EQ(tip.text.StringIndex(), 3606);
        EXPECT_EQ(Arg(tip.text, L"%TITLE%"), L"text 5002");
        EXPECT_NE(Arg(tip.text, L"%ERROR%"), L"absent");
        EXPECT_EQ(Arg(tip.text, L"%TIPCOMMAND%"), L"text -1") << source;
        EXPECT_EQ(Arg(tip.text, L"%COMMAND1%"), L"absent") << source;
    }
}

// Cost is level times unit cost, so level 2 at 10 gives 20 now and 30 after an upgrade. Where the
// change is impossible (top level, water route, level 0, detaching or deleted) both new values
// become text 2678 and the colour stays white.
TEST_F(TooltipTest, RouteChangesShowCostAndCapacityNowAndAfter) {
    using State = KVTradeRoute::RouteState;
    struct Case {
        const char* what;
        int32_t     kind;
        uint32_t    level, maxLevel;
        bool        water;
        State       state;
        int32_t     expenses;  // income is 100, unit cost 10
        std::wstring cost, cap, newCost, newCap, colour;
    };
    const int32_t up = KVEntityCommandType::kUpgradeTradeRoute;
    const int32_t down = KVEntityCommandType::kDowngradeTradeRoute;
    // The colour turns on whether expenses plus the added cost exceed income: 90 + 10 = 100 is
    // still white against 100, while 91 + 10 = 101 is red.
    const Case cases[] = {
        {"upgrade from 2 of 5", up, 2, 5, false, State::Active, 50, L"20", L"15", L"30", L"25", L"#fff"},
        {"upgrade at equality stays white", up, 2, 5, false, State::Active, 90, L"20", L"15", L"30", L"25", L"#fff"},
        {"upgrade over income is red", up, 2, 5, false, State::Active, 91, L"20", L"15", L"30", L"25", L"#f00"},
        {"upgrade at the top", up, 5, 5, false, State::Active, 0, L"50", L"100", L"text 2678", L"text 2678", L"#fff"},
        {"upgrade of a water route", up, 0, 0, true, State::Active, 0, L"0", L"100", L"text 2678", L"text 2678",
         L"#fff"},
        {"upgrade while detaching", up, 2, 5, false, State::Detaching, 0, L"20", L"15", L"text 2678",
         L"text 2678", L"#fff"},
        {"downgrade from 5 of 5", down, 5, 5, false, State::Active, 95, L"50", L"100", L"40", L"50", L"#fff"},
        {"downgrade at level 0", down, 0, 5, false, State::Active, 0, L"0", L"5", L"text 2678", L"text 2678",
         L"#fff"},
        {"downgrade while deleted", down, 3, 5, false, State::Delete, 0, L"30", L"25", L"text 2678", L"text 2678",
         L"#fff"},
    };
    factions[1]->SetTotals(100, 0);
    uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        factions[1]->SetTotals(100, c.expenses);
        // Each case gets a route of its own under a new id, so no state carries over from the case
        // before.
        TestRoute& route = world.Add(new TestRoute(app), ++id);
        // Faction 1 is both the owner and the player, and its totals are the ones changed for each
        // case.
        route.SetOwnFaction(1);
        route.Set(c.level, c.maxLevel, 10, c.water);
        route.state = c.state;
        KVEntityCommand& command = Command(c.kind);
        command.SetTarget(KVTarget(world.Ref(id)));
        const KVTooltipText& tip = command.GetTooltip(input(), 1, 0);
        EXPECT_EQ(tip.text.StringIndex(), 3583);
        EXPECT_EQ(Arg(tip.text, L"%TOOLTIP%"), L"text 5003");
        EXPECT_EQ(Arg(tip.text, L"%COST%"), c.cost);
        EXPECT_EQ(Arg(tip.text, L"%CAP%"), c.cap);
        EXPECT_EQ(Arg(tip.text, L"%NEWCOST%"), c.newCost);
        EXPECT_EQ(Arg(tip.text, L"%NEWCAP%"), c.newCap);
        EXPECT_EQ(Arg(tip.text, L"%CLR%"), c.colour);
        // The subject is the same for upgrades and downgrades, unlike the 0 of a plain command.
        EXPECT_EQ(tip.subject, 460u);
    }

    // With an error the description takes the error's place.
    TestRoute& route = world.Add(new TestRoute(app), 99);
    route.Set(1, 5, 10);
    KVEntityCommand& failing = Command(up);
    failing.SetTarget(KVTarget(world.Ref(99)));
    failing.SetErrorCode(KVEntityCommandType::kErrIncombat);
    const KVTooltipText& tip = failing.GetTooltip(input(), 1, 0);
    EXPECT_EQ(tip.text.StringIndex(), 3606);
    EXPECT_EQ(Arg(tip.text, L"%ERROR%"), L"text 5003");
}

// The index runs through the city's own faction first and then through its captor's list. For a
// thracian city held by sparta, 0 is thrace's type and 1 and 2 are sparta's, so index 2 reaches
// the 30-man type and shows 30 * 2.5 = 75 recruits.
TEST_F(TooltipTest, BrigadeBuildShowsTheTypeTheCityOffersWithItsCostAndSkills) {
    // Athens (the player's) and sparta build two types each, thrace one.
    factions[1]->GetBrigadeTypes() = {BrigadeType(), BrigadeType()};
    // The 30-man type makes sparta's second entry recognisable; with equal sizes a wrong pick from
    // the lists would go unnoticed.
    factions[2]->GetBrigadeTypes() = {BrigadeType(), BrigadeType(30)};
    factions[3]->GetBrigadeTypes() = {BrigadeType(12, "<buildcaptorfaction>true</buildcaptorfaction>")};
    // All factions get the same totals, so the colour depends on the price alone: 97 + 3 = 100
    // stays white and 97 + 6 = 103 turns red.
    for (TestFaction* faction : factions) faction->SetTotals(100, 97);

    struct Case {
        const char*  what;
        int32_t      own, captor;
        uint32_t     index;
        std::wstring title, pop, gold, colour;
    };
    // The daily cost of 2.5 is rounded to 3 before it is doubled, which gives 6; doubling first
    // would give 5. An own city wraps its index, so 2 in a list of two means entry 0.
    const Case cases[] = {
        {"own city", 1, -1, 1, L"text 171", L"30", L"3", L"#fff"},
        {"own city, index past its list starts over", 1, -1, 2, L"text 171", L"30", L"3", L"#fff"},
        {"allied captor: single cost", 2, 1, 0, L"text 169", L"30", L"3", L"#fff"},
        {"allied captor's last type at A + B - 1", 2, 1, 3, L"text 169", L"30", L"3", L"#fff"},
        {"foreign captor: doubled", 3, 2, 1, L"text 170", L"30", L"6", L"#f00"},
        {"foreign captor's type", 3, 2, 2, L"text 170", L"75", L"6", L"#f00"},
        {"buildcaptorfaction is not doubled", 2, 3, 2, L"text 170", L"30", L"3", L"#fff"},
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCity& city = City(++id, c.own, c.captor);
        KVEntityCommand& command = BuildAt(city, c.index);
        const KVTooltipText& tip = command.GetTooltip(input(), 1, 4);
        EXPECT_EQ(tip.text.StringIndex(), 3588);
        EXPECT_EQ(Arg(tip.text, L"%TITLE%"), c.title);
        EXPECT_EQ(Arg(tip.text, L"%POP%"), c.pop);
        EXPECT_EQ(Arg(tip.text, L"%GOLD%"), c.gold);
        EXPECT_EQ(Arg(tip.text, L"%GOLDCLR%"), c.colour);
        // Article 1 plus field 3, the brigade type's description.
        EXPECT_EQ(Arg(tip.text, L"%TOOLTIP%"), L"text 4");
        EXPECT_EQ(Arg(tip.text, L"%KEY%"), KeyText(L"CommandMiddle"));
        EXPECT_EQ(tip.subject, kBrigadeArticle);
    }

    // A held city whose world-object flag 8 is set counts as allied.
    TestCity& flagged = City(200, 3, 2);
    flagged.SetFlags(8);
    // The same owner, captor and index as the doubled case above, which showed text 170 and 6 gold
    // without the flag.
    const KVTooltipText& allied = BuildAt(flagged, 1).GetTooltip(input(), 1, 0);
    EXPECT_EQ(Arg(allied.text, L"%TITLE%"), L"text 169");
    EXPECT_EQ(Arg(allied.text, L"%GOLD%"), L"3");

    // Skills: rounding after the factor 100, levels by halves up.
    const RV3MacroString& skills = Nested(BuildAt(City(201, 1, -1), 0).GetTooltip(input(), 1, 0).text, L"%SKILLS%");
    EXPECT_EQ(skills.StringIndex(), 3587);
    EXPECT_EQ(Arg(skills, L"%SIZE%"), L"12");
    EXPECT_EQ(Arg(skills, L"%MELEEATTACK%"), L"8");
    EXPECT_EQ(Arg(skills, L"%MELEEDEFENSE%"), L"4");
    EXPECT_EQ(Arg(skills, L"%MISSILEATTACK%"), L"1");
    // 0.3 times 100 gives 30; rounding before the factor would give 0.
    EXPECT_EQ(Arg(skills, L"%MISSILEDEFENSE%"), L"30");
    // The level text is 3741 plus the rounded constant: 2.5 becomes 3 and gives 3744, 2.49 becomes
    // 2 and gives 3743, and 0 gives 3741.
    EXPECT_EQ(Arg(skills, L"%INITIATIVE%"), L"text 3744");
    EXPECT_EQ(Arg(skills, L"%LOGISTICS%"), L"text 3743");
    EXPECT_EQ(Arg(skills, L"%HEROICS%"), L"text 3741");
    EXPECT_EQ(Arg(skills, L"%ENGINEERING%"), L"text 3745");

    // Replaces the entry that index 0 selects, so it has to come after the skill checks above. A
    // type that earns no experience shows text 3586 in place of its four levels.
    factions[1]->GetBrigadeTypes()[0] = BrigadeType(12, "<earnxp>false</earnxp>");
    const RV3MacroString& plain = Nested(BuildAt(City(202, 1, -1), 0).GetTooltip(input(), 1, 0).text, L"%SKILLS%");
    for (const wchar_t* skill : {L"%INITIATIVE%", L"%LOGISTICS%", L"%HEROICS%", L"%ENGINEERING%"})
        EXPECT_EQ(Arg(plain, skill), L"text 3586") << skill;

    KVEntityCommand& failing = BuildAt(City(203, 1, -1), 0);
    failing.SetErrorCode(KVEntityCommandType::kErrIncombat);
    const KVTooltipText& error = failing.GetTooltip(input(), 1, 0);
    // The failing form still states the price but drops the skills block and the key hint.
    EXPECT_EQ(error.text.StringIndex(), 3585);
    EXPECT_EQ(Arg(error.text, L"%GOLD%"), L"3");
    EXPECT_NE(Arg(error.text, L"%ERROR%"), L"absent");
    EXPECT_EQ(Arg(error.text, L"%SKILLS%"), L"absent");
    EXPECT_EQ(Arg(error.text, L"%TIPCOMMAND%"), L"text -1");
}

// The commands are prepared first and run in the loop, so each expected message comes from
// GetTooltip itself and not from the setup.
TEST_F(TooltipTest, EachFailureRaisesItsOwnMessage) {
    KVBrigadeType* type = BrigadeType();
    factions[1]->GetBrigadeTypes() = {type};
    factions[2]->GetBrigadeTypes() = {type};
    TestObject& field = world.Add(new TestObject(app), 300);
    TestCity& held = City(301, 1, 2);

    KVEntityCommand& noArticle = Command(KVEntityCommandType::kMove, 0);
    // This command lacks an index as well as a target, so its message also shows that the target
    // is checked first.
    KVEntityCommand& noTarget = Command(KVEntityCommandType::kBuildBrigade, 99);
    KVEntityCommand& notInCity = BuildAt(field, 0);
    KVEntityCommand& noIndex = Command(KVEntityCommandType::kBuildBrigade, 99);
    noIndex.SetTarget(KVTarget(world.Ref(301)));
    // Owner and captor offer one type each, so the valid indexes are 0 and 1 and 2 is the first
    // one past the end. Unlike an own city, a held city does not wrap around.
    KVEntityCommand& pastTheEnd = BuildAt(held, 2);
    KVEntityCommand& routeOnCity = Command(KVEntityCommandType::kDowngradeTradeRoute);
    routeOnCity.SetTarget(KVTarget(world.Ref(301)));
    struct Case {
        KVEntityCommand* command;
        std::string      message;
    };
    const Case cases[] = {
        {&noArticle, "String index undefined for command: tipcommand"},
        {&noTarget, "Target object for brigade build command cannot be NULL."},
        {&notInCity, "Target object for brigade build command must be a city or inside a city. (ID: 300, Type: " +
                         std::to_string(field.GetObjectType()) + ")"},
        {&noIndex, "Brigade index not found for brigade build command."},
        {&pastTheEnd, "Brigade build index exceeds num controlling faction brigade types."},
        {&routeOnCity, "Target object for upgrade is not a valid trade route."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raised([&] { c.command->GetTooltip(input(), 1, 0); }), c.message);
}
