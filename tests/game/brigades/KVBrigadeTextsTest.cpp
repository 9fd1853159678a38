// The brigade's interface texts: each status row, the detail tooltips with their modifier lines,
// and the progress line of cargo work, execution and the way home.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BrigadeFixture.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Cmd = KVEntityCommandType;
using Args = std::map<std::wstring, std::wstring>;

uint32_t Index(const std::string& name) { return GetLanguage(kLanguageKV).GetIndex(name); }

// The macro string's arguments by name, each as its value's text; a nested text by its index.
Args Arguments(const RV3MacroString& text) {
    // A map drops the order in which arguments were set, so comparisons look at names and values
    // only.
    Args found;
    for (const auto& argument : text.Arguments()) {
        // A nested text is told apart by its type. It is recorded as # and its index, so "#2829"
        // means a text and "#-1" a nested argument that names no text.
        if (const auto* nested = dynamic_cast<const RV3MacroString*>(argument.get()))
            found[argument->Name()] = L"#" + std::to_wstring(nested->StringIndex());
        else
            found[argument->Name()] = argument->ValueText();
    }
    return found;
}

// Expected lines are built from the loaded language, so the tests do not repeat its wording.
std::wstring Text(int32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(static_cast<uint32_t>(index))); }

// A brigade whose record a test sets; it stands outside the game's lists.
struct TextBrigade : kvworldtest::TestBrigade {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself; the
    // call inside TestBrigade is skipped.
    TextBrigade(RV3App* app, KVBrigadeType* type, uint32_t units) : KVWorldObject(app), TestBrigade(app, type, units) {}
    // SyncFacts takes no value, so it has to run after the field is written. The setters for the
    // captive state and the dummy flag keep the same order.
    void SetMorale(float morale) { m_condition.morale = morale; this->SyncFacts(); }
    void SetStamina(float stamina) { m_stamina = stamina; }
    void SetExperience(float xp, int32_t level) {
        m_condition.xp = xp;
        m_condition.level = level;
    }
    // Skills are stored from zero and shown from one: a stored 2 appears as 3 points, and 0, 1, 2,
    // 3 appear as 1/2/3/4.
    void SetOwnSkills(int32_t initiative, int32_t logistics, int32_t heroics, int32_t engineering) {
        m_condition.initiative = initiative;
        m_condition.logistics = logistics;
        m_condition.heroics = heroics;
        m_condition.engineering = engineering;
    }
    void SetGroupSkill(std::size_t skill, int32_t level) { m_condition.groupSkills[skill] = level; }
    void SetCampProgress(float progress) { m_orders.campProgress = progress; }
    // A fraction of the next unit: 0.5 is shown as 50.
    void SetRecruitProgress(float progress) { m_supply.recruitprogress = progress; }
    void SetCaptiveState(BrigadeCaptiveState state) { m_captiveState = state; this->SyncFacts(); }
    void SetArticles(int32_t tooltip, int32_t pedia) {
        m_tooltip = tooltip;
        m_pedia = pedia;
    }
    void SetDummy(bool dummy) { m_dummy = dummy; this->SyncFacts(); }
};

// The scene's panel as the tooltip reads it: no context order under the mouse.
struct PlainPanel : KVSelectionPanel {
    bool FormatContextCommandHint(RV3MacroString&) const override { return false; }
    void HideInfoPanels() override {}
};

// A command definition of a kind whose progress shows while it runs.
struct ShownCommand : KVEntityCommandType {
    // All kinds share one article, so the command text is the same for each of them and a progress
    // line differs only through the kind.
    ShownCommand(RV3EntityHost* app, int32_t kind) : KVEntityCommandType(app, nullptr) {
        m_commandType = kind;
        m_article = Index("CmdConstruct");
        m_showsRunningProgress = true;
        SetKey("command", GetCommandName(kind));
    }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<KVEntityCommand>(this); }
};

class BrigadeInterfaceTexts : public ::testing::Test {
protected:
    BrigadeInterfaceTexts() {
        KVTuning tuning;
        tuning.unitSupplyConsumption = 0.2f;
        // Multiplied by the worth of a heroics level: level 2 is worth 0.25, so it adds 0.125,
        // shown as 13.
        tuning.moraleHeroicsBuff = 0.5f;
        tuning.moraleMercenaryBuff = -0.255f;
        tuning.moraleAllyBuff = -0.1f;
        // Initiative scales this range: level 2 is worth 0.25, which gives the view bonus of 5.0
        // expected below.
        tuning.initiativeViewRange = 20.0f;
        world.game->SetTuning(tuning);
        world.game->SetGamePhase(KVGame::GamePhase::Game);
        // Experience totals at which levels end. Level 1 runs from 10 to 30, so a total of 17.5 is
        // 7.5 into a span of 20 and shows as 8 of 20. Level 3 lies past the last entry and has
        // nothing left to earn.
        world.game->EditTuning().xpLevels = {10.0f, 30.0f, 60.0f};
    }

    TextBrigade& Make(const std::string& type, uint32_t units) {
        // The vector holds pointers, so references handed out earlier stay valid when it grows and
        // moves them.
        owned.push_back(std::make_unique<TextBrigade>(&world.app, world.Find(type), units));
        return *owned.back();
    }

    // Declared before the brigades, so it is destroyed after them and they never outlive the app
    // and types they point to.
    kvbrigadetest::BrigadeTypes world;
    std::vector<std::unique_ptr<TextBrigade>> owned;
};

TEST_F(BrigadeInterfaceTexts, StatusRowsShowTheirValuesAndColours) {
    const struct Case {
        const char*                       what;
        const char*                       type;
        uint32_t                          units;
        std::function<void(TextBrigade&)> set;
        // The kind of row asked for, independent of the slot it is written to. Kind 77 has no row
        // and must still clear the slot, giving text -1 and no arguments.
        int32_t                           kind;
        int32_t                           text;
        Args                              args;
    } cases[] = {
        {"units of an ordinary brigade", "workers", 3, [](TextBrigade&) {}, 1, 3649,
         {{L"%UNITS%", L"3"}, {L"%MAXUNITS%", L"10"}}},
        {"a one-man brigade's health while its unit is not out", "general", 1, [](TextBrigade&) {}, 1, 3677,
         {{L"%HEALTH%", L"100"}}},
        {"a trireme's hull while its crew is not out", "trireme", 1, [](TextBrigade&) {}, 8, 3649,
         {{L"%UNITS%", L"300"}, {L"%MAXUNITS%", L"300"}}},
        {"no morale is red", "workers", 5, [](TextBrigade& b) { b.SetMorale(0.0f); }, 2, 3650,
         {{L"%MORALE%", L"0"}, {L"%MAXMORALE%", L"100"}, {L"%CLR%", L"#f00"}}},
        {"a heroic general in the group is blue", "workers", 5,
         [](TextBrigade& b) {
             b.SetMorale(0.35f);
             // The ceiling of 106 fits a worth of 0.125 for level 1: times the buff of 0.5 that
             // adds 0.0625 to a full morale of 1.
             b.SetGroupSkill(KVSession::kSkillHeroics, 1);
         },
         // The general's heroics raise the ceiling too.
         2, 3650, {{L"%MORALE%", L"35"}, {L"%MAXMORALE%", L"106"}, {L"%CLR%", L"#66f"}}},
        {"stamina in hundredths", "workers", 5, [](TextBrigade& b) { b.SetStamina(0.456f); }, 3, 3653,
         {{L"%STAMINA%", L"46"}}},
        {"almost no food is red", "workers", 5,
         [](TextBrigade& b) {
             b.capacity = 25.0f;
             // Amounts of food are rounded up, so a rest of 0.05 shows as 1 and not as 0.
             b.SetSupplies(0.05f);
         },
         4, 3654, {{L"%FOOD%", L"1"}, {L"%MAXFOOD%", L"25"}, {L"%CLR%", L"#f00"}}},
        {"food of a brigade on its own", "workers", 5,
         [](TextBrigade& b) {
             // Store and ceiling both go up to the next whole number: 12.2 shows as 13 and 24.5 as
             // 25.
             b.capacity = 24.5f;
             b.SetSupplies(12.2f);
         },
         4, 3654, {{L"%FOOD%", L"13"}, {L"%MAXFOOD%", L"25"}, {L"%CLR%", L"#fff"}}},
        {"no rebellion, no unrest", "slaves", 5, [](TextBrigade& b) { b.SetMorale(0.9f); }, 9, 3655,
         {{L"%UNREST%", L"None"}, {L"%CLR%", L"#fff"}}},
        {"both cargo stores", "workers", 5,
         [](TextBrigade& b) {
             b.capacity = 25.0f;
             // The stores are added before rounding: 3.2 + 1.1 = 4.3 shows as 5, while rounding
             // each one up first would give 6.
             b.SetSupplies(3.2f);
             b.AddCargo(KVCmdObject::kCargoOre, 1.1f);
         },
         14, 3647, {{L"%CARGO%", L"5"}, {L"%MAXCARGO%", L"25"}}},
        {"experience within the level", "workers", 5, [](TextBrigade& b) { b.SetExperience(17.5f, 1); }, 15, 3656,
         {{L"%XP%", L"8"}, {L"%MAXXP%", L"20"}}},
        {"experience of the first level", "workers", 5, [](TextBrigade& b) { b.SetExperience(4.0f, 0); }, 15, 3656,
         {{L"%XP%", L"4"}, {L"%MAXXP%", L"10"}}},
        {"the last level shows no experience", "workers", 5, [](TextBrigade& b) { b.SetExperience(70.0f, 3); }, 15,
         3669, {}},
        {"a brigade serving its captor shows no experience", "workers", 5,
         [](TextBrigade& b) {
             // The same experience as in the first-level case, which shows 4 of 10, so only the
             // captor can be the reason for the empty row.
             b.SetExperience(4.0f, 0);
             b.SetCaptorFaction(2);
         },
         15, 3669, {}},
        {"the amount of food", "workers", 5, [](TextBrigade& b) { b.SetSupplies(7.01f); }, 30, 3675,
         {{L"%FOOD%", L"8"}}},
        {"a kind of no row", "workers", 5, [](TextBrigade&) {}, 77, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBrigade& brigade = Make(c.type, c.units);
        c.set(brigade);
        // The slot held another row before: a new text drops its arguments.
        RV3MacroString& slot = brigade.StatText(3);
        slot.SetStringRef(9999, static_cast<int32_t>(kLanguageKV));
        slot.SetArgument(L"%STALE%", 1);
        RV3MacroString* row = brigade.GetStatText(c.kind, 3);
        // The row is returned as a pointer to the brigade's own slot, not to a separate text.
        ASSERT_EQ(row, &slot);
        EXPECT_EQ(row->StringIndex(), c.text);
        // The whole map is compared, so a leftover %STALE% fails the case as surely as a wrong
        // value.
        EXPECT_EQ(Arguments(*row), c.args);
    }
}

TEST_F(BrigadeInterfaceTexts, DetailTooltipsListTheModifierLinesInOrder) {
    // A mercenary whose own heroics and whose general's both count: the pay debuff, then the two
    // heroics lines, each framed, inside the list frame.
    TextBrigade& hired = Make("workers", 5);
    // Serving another faction is what makes the brigade a mercenary here, and it brings the pay
    // debuff of 25.
    hired.SetCaptorFaction(2);
    hired.SetOwnSkills(0, 0, 2, 0);
    hired.SetGroupSkill(KVSession::kSkillHeroics, 3);
    RV3MacroString* morale = hired.GetDetailsText(2);
    ASSERT_EQ(morale, &hired.TooltipText());
    EXPECT_EQ(morale->StringIndex(), 3614);
    // Fills a modifier line and puts it into the line frame. The search restarts from the
    // beginning after each replacement, so a value must not contain its own placeholder or the
    // loop would not end.
    auto line = [](int32_t text, const Args& values) {
        std::wstring filled = Text(text);
        for (const auto& [placeholder, value] : values)
            for (std::size_t at = filled.find(placeholder); at != std::wstring::npos; at = filled.find(placeholder))
                filled.replace(at, placeholder.size(), value);
        std::wstring framed = Text(3643);
        // The 8 is the length of %DETAIL%, as the 9 below is that of %DETAILS%. If the frame
        // lacked its placeholder, find would give npos and replace would throw, so the test could
        // not pass by accident.
        framed.replace(framed.find(L"%DETAIL%"), 8, filled);
        return framed;
    };
    auto block = [](const std::wstring& lines) {
        std::wstring framed = Text(3644);
        framed.replace(framed.find(L"%DETAILS%"), 9, lines);
        return framed;
    };
    // Heroics 2 is worth 0.25, 3 is worth 0.5; the morale buff per heroics value is 0.5.
    const std::wstring expected = block(line(1925, {{L"%DEBUFF%", L"25"}}) +
                                        line(1923, {{L"%BUFF%", L"13"}, {L"%POINTS%", L"3"}}) +
                                        line(1924, {{L"%BUFF%", L"25"}, {L"%POINTS%", L"4"}}));
    // The own heroics come before the general's, and the comparison is exact: order, framing and
    // the absence of further lines all count.
    EXPECT_EQ(Arguments(*morale),
              (Args{{L"%TITLE%", L"#5305"}, {L"%TOOLTIP%", L"#5306"}, {L"%BUFFS%", expected}, {L"%TIPCOMMAND%", L"#-1"}}));

    // Initiative 2 is worth 0.25: a run bonus of 2.5 and a view bonus of 5.0, one decimal each.
    TextBrigade& scout = Make("workers", 5);
    scout.SetOwnSkills(2, 0, 0, 0);
    // This first call points the text at the skill row's string. The hint is added to that, so the
    // second call refreshes a text that already names the same string.
    scout.GetDetailsText(11);
    // A hint set on the same text survives the skill rows.
    scout.TooltipText().SetTextArgument(L"%TIPCOMMAND%", 3638, static_cast<int32_t>(kLanguageKV));
    RV3MacroString* initiative = scout.GetDetailsText(11);
    EXPECT_EQ(initiative->StringIndex(), 3639);
    EXPECT_EQ(Arguments(*initiative).at(L"%BUFFS%"),
              block(line(1920, {{L"%RUN%", L"2.5"}, {L"%VIEW%", L"5.0"}, {L"%POINTS%", L"3"}})));
    EXPECT_EQ(Arguments(*initiative).at(L"%TITLE%"), L"#5294");
    EXPECT_EQ(Arguments(*initiative).at(L"%TIPCOMMAND%"), L"#3638") << "the skill rows keep the command hint";

    // Without a modifier the list is empty.
    EXPECT_EQ(Arguments(*Make("workers", 5).GetDetailsText(12)).at(L"%BUFFS%"), L"");
}

TEST_F(BrigadeInterfaceTexts, FoodAndPlainDetailTooltips) {
    // Five units eating 0.2 a day, shown per five days: 5.0, and 12 supplies last 2.4 such spans;
    // fully camped they save half of their use.
    TextBrigade& campers = Make("workers", 5);
    campers.SetSupplies(12.0f);
    campers.SetCampProgress(1.0f);
    RV3MacroString* food = campers.GetDetailsText(4);
    EXPECT_EQ(food->StringIndex(), 3642);
    const Args food_args = Arguments(*food);
    EXPECT_EQ(food_args.at(L"%TITLE%"), L"#5333");
    EXPECT_EQ(food_args.at(L"%CONSUMPTION%"), L"5.0");
    EXPECT_EQ(food_args.at(L"%WEEKS%"), L"2.4");
    // Only the number is looked for, so this check does not depend on the wording or the framing
    // of the line.
    EXPECT_NE(food_args.at(L"%BUFFS%").find(L"0.5"), std::wstring::npos) << "the camping line";

    // A single hungry man divides by one, not by his small use.
    TextBrigade& loner = Make("workers", 1);
    loner.SetSupplies(3.0f);
    EXPECT_EQ(Arguments(*loner.GetDetailsText(4)).at(L"%WEEKS%"), L"3.0");

    // These kinds share one frame and differ only in title and body. The maps are compared whole,
    // so a modifier list would make a case fail.
    const struct {
        int32_t kind, text, title, body;
    } plain[] = {{8, 3583, 5324, 5325}, {9, 3583, 5322, 5323}, {14, 3583, 5261, 5262}, {30, 3583, 5317, 5318}};
    TextBrigade& brigade = Make("workers", 5);
    for (const auto& p : plain) {
        RV3MacroString* details = brigade.GetDetailsText(p.kind);
        EXPECT_EQ(details->StringIndex(), p.text) << p.kind;
        EXPECT_EQ(Arguments(*details),
                  (Args{{L"%TITLE%", L"#" + std::to_wstring(p.title)},
                        {L"%TOOLTIP%", L"#" + std::to_wstring(p.body)},
                        {L"%TIPCOMMAND%", L"#-1"}}))
            << p.kind;
    }
    // Experience: another body once no level is left.
    brigade.SetExperience(70.0f, 3);
    EXPECT_EQ(Arguments(*brigade.GetDetailsText(15)).at(L"%TOOLTIP%"), L"#5359");
    brigade.SetExperience(5.0f, 0);
    EXPECT_EQ(Arguments(*brigade.GetDetailsText(15)).at(L"%TOOLTIP%"), L"#5358");
    // Stamina has no tooltip of its own.
    EXPECT_EQ(brigade.GetDetailsText(3)->StringIndex(), -1);

    // Reinforcing: the recruits gathered toward the next unit.
    TextBrigade& reinforcing = Make("workers", 2);
    reinforcing.SetRecruitProgress(0.5f);
    RV3MacroString* units = reinforcing.GetDetailsText(1);
    EXPECT_EQ(units->StringIndex(), 3645);
    EXPECT_EQ(Arguments(*units).at(L"%PROGRESS%"), L"50");
    EXPECT_EQ(Make("workers", 10).GetDetailsText(1)->StringIndex(), 3583) << "at full strength";
}

TEST_F(BrigadeInterfaceTexts, ProgressLinesOfCargoExecutionAndTheWayHome) {
    ShownCommand pickup(&world.app, Cmd::kPickupCargo);
    ShownCommand execute(&world.app, Cmd::kExecute);
    ShownCommand home(&world.app, Cmd::kReturnHome);
    // The expected command text is the article's index paired with 275. One value serves all cases
    // because the three definitions share their article.
    const std::wstring command = L"#" + std::to_wstring(GetLanguage(kLanguageKV).GetPairIndex(Index("CmdConstruct"), 275));
    const struct Case {
        const char*                       what;
        ShownCommand*                     type;
        uint32_t                          units;
        std::function<void(TextBrigade&, KVEntityCommand&)> set;
        int32_t                           text;
        float                             fraction;
        Args                              args;
    } cases[] = {
        {"loading half the capacity", &pickup, 4,
         [](TextBrigade& b, KVEntityCommand& c) {
             // Fraction and number have different sources. The fraction is the load over the
             // capacity, (6 + 4) / 20 = 0.5, while the text shows the command's own amount, 12.7
             // cut down to 12.
             b.capacity = 20.0f;
             b.SetSupplies(6.0f);
             b.AddCargo(KVCmdObject::kCargoOre, 4.0f);
             c.SetFloatVariable(Cmd::kCargoAmount, 12.7f);
         },
         3688, 0.5f, {{L"%COMMAND%", command}, {L"%CARGO%", L"12"}}},
        // Without units there is no capacity: no share rather than a division by zero.
        {"loading without units", &pickup, 0, [](TextBrigade& b, KVEntityCommand&) { b.capacity = 0.0f; }, 3688, 0.0f,
         {{L"%COMMAND%", command}, {L"%CARGO%", L"0"}}},
        {"an execution not begun", &execute, 4, [](TextBrigade&, KVEntityCommand&) {}, 3691, 0.0f,
         {{L"%PROGRESS%", L"0"}, {L"%COMMAND%", command}}},
        {"an execution with no hit points left", &execute, 0, [](TextBrigade&, KVEntityCommand&) {}, 3691, 1.0f,
         {{L"%PROGRESS%", L"100"}, {L"%COMMAND%", command}}},
        {"going home with six carried", &home, 4,
         [](TextBrigade&, KVEntityCommand& c) { c.SetFloatVariable(Cmd::kCargoAmount, 6.0f); }, 3692, 0.6f,
         {{L"%COMMAND%", command}, {L"%PROGRESS1%", L"6"}, {L"%PROGRESS2%", L"10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBrigade& brigade = Make("levy", c.units);
        auto* running = new KVEntityCommand(c.type);
        c.set(brigade, *running);
        brigade.SetRunningCommand(running);
        KVProgressInfo progress;
        // A value that is not zero beforehand, so the check for 0 proves that the flags were
        // written.
        progress.flags = 7;
        brigade.GetProgressInfo(progress);
        EXPECT_EQ(progress.flags, 0u);
        EXPECT_EQ(progress.kind, static_cast<int32_t>(brigade.GetPortraitIndex()));
        EXPECT_EQ(progress.text.StringIndex(), c.text);
        EXPECT_FLOAT_EQ(progress.fraction, c.fraction);
        EXPECT_EQ(Arguments(progress.text), c.args);
        // The command definitions are locals of this test, while the brigades live on in the
        // fixture until it is destroyed. Clearing the command here keeps a brigade from holding
        // one whose definition is gone.
        brigade.SetRunningCommand(nullptr);
    }
    // No command shows progress: the record is left as it was.
    KVProgressInfo untouched;
    // The same mark used the other way round: it must survive, because a brigade without a command
    // writes nothing.
    untouched.flags = 7;
    Make("levy", 4).GetProgressInfo(untouched);
    EXPECT_EQ(untouched.flags, 7u);
}

TEST_F(BrigadeInterfaceTexts, TooltipsTellWhatTheBrigadeIsAndDoes) {
    using State = KVBrigade::BrigadeCaptiveState;
    const struct Case {
        const char*                       what;
        const char*                       type;
        std::function<void(TextBrigade&)> set;
        // 0 is the side panel and 1 a portrait away from it, which changes the tooltip line to
        // 2832.
        int32_t                           mode;
        // Most states use the full frame 3594. Routing brigades and rebels get the short 3583, but
        // slaves keep the full one.
        int32_t                           frame;
        // The article the tooltip offers. It is normally the 77 set in the loop, but rebels and
        // slaves replace it with their own and a dummy sets it to 0.
        uint32_t                          article;
        Args                              args;  // the ones the case is about
    } cases[] = {
        {"the player's idle brigade", "workers",
         [](TextBrigade& b) {
             // Faction 1 is the player's side here, so the command line is filled; the same kind
             // under faction 2 gets #-1. Morale 0.345 shows as 35 and food 12.5 as 13.
             b.SetOwnFaction(1);
             b.SetMorale(0.345f);
             b.SetSupplies(12.5f);
         },
         0, 3594, 77,
         {{L"%COMMAND%", L"#2829"}, {L"%TOOLTIP%", L"#66"}, {L"%UNITS%", L"4"}, {L"%FOOD%", L"13"},
          {L"%MORALE%", L"35"}}},
        {"a kind that earns no experience shows no skills", "flock", [](TextBrigade&) {}, 0, 3594, 77,
         {{L"%SKILLS%", L"N/A"}}},
        {"another side's brigade has no command line", "workers", [](TextBrigade& b) { b.SetOwnFaction(2); }, 0,
         3594, 77, {{L"%COMMAND%", L"#-1"}}},
        {"asked from a portrait, away from the side panel", "workers", [](TextBrigade& b) { b.SetOwnFaction(1); },
         1, 3594, 77, {{L"%TOOLTIP%", L"#2832"}}},
        {"a routing brigade gets the short frame", "workers",
         [](TextBrigade& b) { b.SetCaptiveState(State::Routing); }, 0, 3583, 77, {{L"%TOOLTIP%", L"#2834"}}},
        {"rebels offer the rebels' article", "workers", [](TextBrigade& b) { b.SetCaptiveState(State::Rebel); }, 0,
         3583, 1726, {{L"%TOOLTIP%", L"#4969"}}},
        {"slaves offer the slaves' article", "slaves", [](TextBrigade& b) { b.SetCaptiveState(State::Slave); }, 0,
         3594, 1888, {}},
        {"a dummy offers none", "workers", [](TextBrigade& b) { b.SetDummy(true); }, 0, 3594, 0, {}},
        {"an article without a tooltip text leaves the line empty rather than naming no text", "workers",
         [](TextBrigade& b) { b.SetArticles(0, 77); }, 0, 3594, 77, {{L"%TOOLTIP%", L"#-1"}}},
        {"a general shows its skills one-based", "general",
         [](TextBrigade& b) { b.SetOwnSkills(0, 1, 2, 3); }, 0, 3594, 77, {{L"%SKILLS%", L"1/2/3/4"}}},
    };
    PlainPanel panel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBrigade& brigade = Make(c.type, 4);
        // Default articles go in before the case's own setup, so that a case can still replace
        // them, as the one with tooltip 0 does.
        brigade.SetArticles(66, 77);
        c.set(brigade);
        // A value no case expects, so the article has to be written by GetTooltip. Without it, a
        // dummy's 0 might just be what was there before.
        brigade.TooltipArticle() = 12345;
        const RV3MacroString* tooltip = brigade.GetTooltip(panel, c.mode);
        ASSERT_EQ(tooltip, &brigade.TooltipText());
        EXPECT_EQ(tooltip->StringIndex(), c.frame);
        EXPECT_EQ(brigade.TooltipArticle(), c.article);
        const Args args = Arguments(*tooltip);
        // Only the listed arguments are checked, since a case names those it is about. A missing
        // one makes at throw and fails the test.
        for (const auto& [name, value] : c.args) EXPECT_EQ(args.at(name), value) << std::string(name.begin(), name.end());
        EXPECT_TRUE(args.count(L"%TIPCOMMAND%")) << "the command hints complete every tooltip";
    }
}

}  // namespace
