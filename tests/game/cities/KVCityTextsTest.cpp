// What the interface shows of a plain city: its display name, tooltip, status rows, detail
// tooltips and the progress line of wall work, as macro strings of the game's table (index and
// arguments); and the game's own city maker.

#include <gtest/gtest.h>

#include <map>
#include <typeinfo>

#include "BuildingTestCommands.h"
#include "CityFixture.h"
#include "game/commands/KVEntityCommand.h"
#include "game/world/KVProgressInfo.h"
#include "rv3/core/RV3Language.h"

namespace citytextstest {

using namespace kvcitytest;
using Args = std::map<std::wstring, std::wstring>;

uint32_t Index(const std::string& name) { return GetLanguage(kLanguageKV).GetIndex(name); }
// The index of the text that belongs to a named entry under a field number. The tests use field 2
// for a city's name, 3 for its description and 275 for a command's progress line.
int32_t Pair(const std::string& owner, uint32_t field) {
    return static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(Index(owner), field));
}
// The sign keeps a text index apart from a plain number, so an argument holding the value 5270
// can't pass for text 5270.
std::wstring Ref(int32_t index) { return L"#" + std::to_wstring(index); }

// The arguments by name, each as its value's text; a nested text by its index.
Args Arguments(const RV3MacroString& text) {
    // The map sorts by name, so comparing two of them ignores the order in which the city set its
    // arguments.
    Args found;
    for (const auto& argument : text.Arguments()) {
        // Nested texts are compared by index and not by wording, so the expectations don't depend
        // on what the language table says.
        if (const auto* nested = dynamic_cast<const RV3MacroString*>(argument.get()))
            found[argument->Name()] = Ref(nested->StringIndex());
        else
            found[argument->Name()] = argument->ValueText();
    }
    return found;
}

// The plain city with the fields a test sets.
struct WholeCity : KVCity {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself; the
    // call inside KVCity's constructor is skipped here.
    explicit WholeCity(RV3App* app) : KVWorldObject(app), KVCity(app) {}
    void Name(const std::string& key) { m_nameIndex = static_cast<int32_t>(Index(key)); }
    // Writes both fields directly, without a check against the maximum, so a test can have full
    // walls with 0 hit points or fractions such as 3.2.
    void Walls(float walls, float hitPoints) {
        m_walls = walls;
        m_hitPoints = hitPoints;
    }
    void Siege(float balance) { m_siegeBalance = balance; }
};

class CityTexts : public CityTest {
protected:
    // The city is registered in the world before its list reference is made from the same id. A
    // captor of -1 means never captured. The 4 natives and the room of 9 come back as numbers in
    // the population row.
    WholeCity& Add(int32_t faction, int32_t captor = -1) {
        const uint32_t id = nextId++;
        WholeCity& city = world.Add(new WholeCity(app), id);
        city.SetListRef(world.Ref(id));
        city.SetOwnFaction(faction);
        city.SetCaptorFaction(captor);
        city.Name("Delos");
        city.SetNativePopulation(4.0f);
        city.SetMaxPopulation(9);
        return city;
    }
};

TEST_F(CityTexts, TheGameMakesPlainCitiesThatAnswerByTheirScriptNameAndNameText) {
    std::unique_ptr<KVCity> made = game.GetCityMaker()(app);
    ASSERT_NE(made, nullptr);
    // typeid looks at the object's real class, so a maker that returned a subclass would fail
    // here.
    EXPECT_EQ(typeid(*made), typeid(KVCity));
    made->SetScriptTag("Delos");
    EXPECT_EQ(made->GetName(), "Delos");

    WholeCity& city = Add(1);
    // Built by hand the way the city should do it: text 3598 with the city's own name text nested
    // in it.
    RV3MacroString expected(L"", 3598, static_cast<int32_t>(kLanguageKV));
    expected.SetTextArgument(L"%NAME%", Pair("Delos", 2), static_cast<int32_t>(kLanguageKV));
    EXPECT_EQ(city.GetDisplayName(), expected.Expand());
    // The comparison above would also hold if both sides expanded without the name, so the name
    // itself is looked for.
    EXPECT_NE(city.GetDisplayName().find(L"Delos"), std::wstring::npos);
}

TEST_F(CityTexts, AFoggedCityShowsOnlyItsNameAndDescription) {
    WholeCity& city = Add(2);
    city.SetFogFlags(true, true);
    const RV3MacroString& fogged = city.FillTooltip();
    EXPECT_EQ(fogged.StringIndex(), 3583);
    // The whole map is compared, so a garrison or supply figure that slipped into the fogged
    // tooltip would fail as an extra argument.
    EXPECT_EQ(Arguments(fogged), (Args{{L"%TITLE%", Ref(Pair("Delos", 2))}, {L"%TOOLTIP%", Ref(Pair("Delos", 3))}}));

    city.SetFogFlags(false, true);
    // The fractions here and below show that the tooltip rounds down: 7.6 gives 7, 12.9 gives 12
    // and 20.5 gives 20.
    city.Walls(1.0f, 7.6f);
    city.SetGarrisonCount(3);
    city.SetAvailableRecruits(12.9f);
    city.SetSupplies(20.5f);
    const RV3MacroString& seen = city.FillTooltip();
    EXPECT_EQ(seen.StringIndex(), 3599);
    const Args args = Arguments(seen);
    EXPECT_EQ(args.at(L"%DEFENSE%"), L"7");
    EXPECT_EQ(args.at(L"%MAXDEFENSE%"), std::to_wstring(static_cast<int>(std::floor(city.GetMaxHitPoints()))));
    EXPECT_EQ(args.at(L"%GARRISON%"), L"3");
    EXPECT_EQ(args.at(L"%FOOD%"), L"20");
    EXPECT_EQ(args.at(L"%RECRUITS%"), L"12");
    EXPECT_EQ(args.at(L"%ROUTES%"), L"0");
    EXPECT_EQ(args.at(L"%MAXROUTES%"), L"0");
    EXPECT_EQ(args.at(L"%TOOLTIP%"), Ref(Pair("Delos", 3)));
}

TEST_F(CityTexts, StatusRowsFollowOwnershipWallsAndSupplies) {
    // Relations are kept for each direction, so the alliance is set both ways and holds whichever
    // side is asked.
    Relation(1, 2).status = KVEntityFaction::FactionRelation::Status::Alliance;
    Relation(2, 1).status = KVEntityFaction::FactionRelation::Status::Alliance;
    struct Case {
        const char* what;
        int32_t     kind;
        int32_t     faction, captor;
        float       walls, supplies;
        int32_t     text;
        Args        args;  // empty: only the text is checked
    };
    // With the inputs set in the loop, 12.5 recruits show as 13 of 4 natives x 10 = 40, and a
    // balance of 0.255 shows as 26 percent. The garrison of 3 shows as 0 once supplies are down to
    // 0.45. A city without walls gets a different text for its hit points and no garrison row.
    const Case cases[] = {
        {"recruits", 18, 1, -1, 0.0f, 0.0f, 3625, {{L"%RECRUITS%", L"13"}, {L"%MAXRECRUITS%", L"40"}}},
        {"population", 19, 1, -1, 0.0f, 0.0f, 3700, {{L"%UNITS%", L"4"}, {L"%MAXUNITS%", L"9"}}},
        {"own intimidation", 20, 1, -1, 0.0f, 0.0f, 3659, {}},
        {"foreign intimidation", 20, 2, -1, 0.0f, 0.0f, 3658, {{L"%INTIMIDATION%", L"26"}}},
        {"never captured", 21, 1, -1, 0.0f, 0.0f, 3669, {}},
        {"held by an ally", 21, 1, 2, 0.0f, 0.0f, 3669, {}},
        {"no walls, no hit points", 28, 1, -1, 0.0f, 0.0f, 3665, {}},
        {"no walls, no garrison row", 29, 1, -1, 0.0f, 0.0f, 3669, {}},
        {"out of supplies", 29, 1, -1, 1.0f, 0.45f, 3700, {{L"%UNITS%", L"0"}}},
        {"supplied", 29, 1, -1, 1.0f, 10.0f, 3700, {{L"%UNITS%", L"3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WholeCity& city = Add(c.faction, c.captor);
        city.SetAvailableRecruits(12.5f);  // halves away from zero
        city.Siege(0.255f);
        city.Walls(c.walls, 3.2f);
        city.SetGarrisonCount(3);
        city.SetSupplies(c.supplies);
        RV3MacroString* row = city.GetStatText(c.kind, 2);
        ASSERT_NE(row, nullptr);
        // The row is written into the city's own text slot of that number, and the pointer
        // returned is that slot, not a new object.
        EXPECT_EQ(row, &city.StatText(2));
        EXPECT_EQ(row->StringIndex(), c.text);
        const Args args = Arguments(*row);
        for (const auto& [name, value] : c.args) EXPECT_EQ(args.count(name) ? args.at(name) : L"<none>", value) << name;
    }

    // Hit points go up to whole numbers; unrest of a city its enemy holds names the garrison it needs.
    WholeCity& walled = Add(0, 2);  // taken from a faction it has no alliance with
    // 3.2 hit points show as 4 here, while the tooltip rounds down. A city with anything left
    // therefore never reads 0 in this row.
    walled.Walls(1.0f, 3.2f);
    const Args hp = Arguments(*walled.GetStatText(28, 0));
    EXPECT_EQ(hp.at(L"%HITPOINTS%"), L"4");
    EXPECT_EQ(hp.at(L"%MAXHITPOINTS%"), std::to_wstring(static_cast<int>(std::ceil(walled.GetMaxHitPoints()))));
    RV3MacroString* unrest = walled.GetStatText(21, 0);
    EXPECT_EQ(unrest->StringIndex(), 3670);
    // The number is taken from the city itself: this test checks that the row shows it, not how it
    // is worked out.
    EXPECT_EQ(Arguments(*unrest).at(L"%REBEL%"), std::to_wstring(walled.GetRequiredGarrison()));
}

TEST_F(CityTexts, DetailRowsPickTheirTextByTheCitysState) {
    // The natives' faction comes first and the captor's second. Shown as a whole percentage, 0.374
    // becomes 37.
    Relation(2, 1).hostility = 0.374f;
    struct Case {
        const char* what;
        int32_t     kind;
        int32_t     faction, captor;
        float       hitPoints;
        bool        dontRebel;
        int32_t     title, text;
        uint32_t    article;
    };
    const Case cases[] = {
        {"recruits", 18, 1, -1, 0.0f, false, 5313, 5314, 802},
        {"population", 19, 1, -1, 0.0f, false, 5311, 5312, 802},  // keeps the article it had
        {"own intimidation", 20, 1, -1, 0.0f, false, 5270, 5272, 644},
        {"foreign intimidation", 20, 2, -1, 0.0f, false, 5270, 5271, 644},
        {"unrest, not captured", 21, 2, -1, 0.0f, false, 5350, 5354, 1740},
        {"unrest, captured", 21, 2, 1, 0.0f, false, 5350, 5351, 1740},
        {"unrest, kept calm", 21, 2, 1, 0.0f, true, 5350, 5353, 1740},
        {"defence", 28, 1, -1, 5.0f, false, 5266, 5265, 897},
        {"defence gone", 28, 1, -1, 0.0f, false, 5266, 5267, 897},
    };
    // Each row gets a new city, so neither the article nor the texts of one row can reach the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WholeCity& city = Add(c.faction, c.captor);
        city.Walls(1.0f, c.hitPoints);
        city.SetDontRebel(c.dontRebel);
        city.SetWallsDefenseMult(1.5f);
        city.GetDetailsText(18);  // the recruits' article, which a row that names none keeps
        RV3MacroString* text = city.GetDetailsText(c.kind);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->StringIndex(), 3583);
        const Args args = Arguments(*text);
        EXPECT_EQ(args.at(L"%TITLE%"), Ref(c.title));
        EXPECT_EQ(args.at(L"%TOOLTIP%"), Ref(c.text));
        // The argument is present but points to no text: these rows have no command to name.
        EXPECT_EQ(args.at(L"%TIPCOMMAND%"), Ref(-1));
        EXPECT_EQ(city.GetDetailsArticle(), c.article);
        if (c.kind == 28) {
            // The wall multiplier set above is shown as it is, with its decimal.
            EXPECT_EQ(args.at(L"%DEFENSERATING%"), L"1.5");
        }
        // Faction 2's natives held by faction 1 are the only pairing with the hostility set above,
        // so the figure is checked for those rows alone.
        if (c.kind == 21 && c.captor == 1) {
            EXPECT_EQ(args.at(L"%HOSTILITY%"), L"37");
        }
    }
}

TEST_F(CityTexts, WallWorkShowsTheShareOfTheWallPieceDone) {
    kvbuildingtest::CommandType construct(app, KVEntityCommandType::kConstruct, Index("CmdConstruct"));
    // The second type carries the same name as the first, so both expect the same command text and
    // differ only in the direction of the work.
    kvbuildingtest::CommandType destruct(app, KVEntityCommandType::kDestruct, Index("CmdConstruct"));
    WholeCity& city = Add(1);
    struct Case {
        kvbuildingtest::CommandType* type;
        float                        walls;
        float                        bar;
        int32_t                      shown;
    };
    // The bar shows the wall piece in work. Building at walls 0.6 has 0.6 of it done, and tearing
    // down from there has 1 - 0.6 = 0.4 done. At exactly 1.0 the next piece has not been started,
    // so the bar is at 0 and not full.
    const Case cases[] = {{&construct, 0.6f, 0.6f, 60}, {&destruct, 0.6f, 0.4f, 40}, {&construct, 1.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walls);
        city.Walls(c.walls, 1.0f);
        auto* command = new KVEntityCommand(c.type);
        command->SetIntVariable(KVEntityCommandType::kWorkRate, 12);
        command->SetIntVariable(KVEntityCommandType::kWorkBonus, 3);
        city.SetRunningCommand(command);
        KVProgressInfo progress;
        city.GetProgressInfo(progress);
        // A tolerance is needed because 1 - 0.6 is not exactly 0.4 in floats.
        EXPECT_NEAR(progress.fraction, c.bar, 1e-5f);
        EXPECT_EQ(progress.kind, 7);
        EXPECT_EQ(progress.text.StringIndex(), 3686);
        EXPECT_EQ(Arguments(progress.text), (Args{{L"%COMMAND%", Ref(Pair("CmdConstruct", 275))},
                                                  {L"%RATE%", L"12"},
                                                  {L"%BONUS%", L"3"},
                                                  {L"%PROGRESS%", std::to_wstring(c.shown)}}));
    }
    // No command shown: the record stays as it was.
    city.SetRunningCommand(nullptr);
    KVProgressInfo untouched;
    // A value the progress code doesn't write in this test, where running work gives 7, so any
    // write would show.
    untouched.kind = 99;
    city.GetProgressInfo(untouched);
    EXPECT_EQ(untouched.kind, 99);
}

}  // namespace citytextstest
