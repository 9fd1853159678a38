// Outposts and shrines: their daily cost row, the "expenses" of their notices, and abandoning them.

#include <gtest/gtest.h>

#include <map>

#include "BuildingKinds.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace kvbuildingtest;

namespace {

// Both daily rates are set in the tuning before a test makes its buildings, so the status rows,
// details and notices all draw on the same two numbers. 2.5 sits exactly on a half and 4.25 below
// one: rounding half up gives 3 and 4, while rounding halves to even would give 2 for the outpost.
// The tests make buildings in the world member, move them between ruins, building and built with
// SetStage, and read back texts, panel entries and commands.
class OutpostsAndShrines : public ::testing::Test {
protected:
    OutpostsAndShrines() {
        KVTuning tuning;
        tuning.outpostCostPerDay = 2.5f;
        tuning.shrineIncomePerDay = 4.25f;
        world.game->SetTuning(tuning);
    }
    BuildingWorld world;
};

// Gives the value of the first argument with that name. The "(none)" fallback keeps a missing
// argument apart from one whose value is empty.
std::wstring Argument(const RV3MacroString& text, const std::wstring& name) {
    for (const auto& argument : text.Arguments())
        if (argument->Name() == name) return argument->ValueText();
    return L"(none)";
}

// Joins the text nodes directly under the notice's "expenses" element; the cast skips children
// that are not character data. "(none)" means the element is absent, while an element without text
// gives an empty string.
std::wstring Expenses(KVEntityBuilding& building, int32_t kind) {
    // The caller owns the tree that MakeMessage returns, so it is held here until the text has
    // been copied out.
    std::unique_ptr<RV3XMLTree> notice(building.MakeMessage(nullptr, kind, nullptr));
    const RV3XMLTree* expenses = notice->FindChildById(L"expenses", true);
    if (!expenses) return L"(none)";
    std::wstring text;
    for (const RV3XMLElement* child : expenses->GetChildren())
        if (const auto* data = dynamic_cast<const RV3XMLDataAny*>(child)) text += std::wstring(data->GetString().Get());
    return text;
}

TEST_F(OutpostsAndShrines, TheDailyCostRowShowsTheCostRoundedHalfUp) {
    TestOutpost& outpost = world.Make<TestOutpost>("watchpost", "outpost", 1, 1);
    TestShrine& shrine = world.Make<TestShrine>("temple", "shrine", 2, 1);
    struct Case {
        KVEntityBuilding* building;
        const wchar_t*    income;
        int32_t           title;
    };
    for (const Case& c : {Case{&outpost, L"3", 5307}, Case{&shrine, L"4", 5319}}) {
        RV3MacroString* row = c.building->GetStatusText(17, 0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->StringIndex(), 3679);
        EXPECT_EQ(Argument(*row, L"%INCOME%"), c.income);
        // The shrine's rate is called an income in the tuning, yet its row carries the minus sign
        // just as the outpost's does.
        EXPECT_EQ(Argument(*row, L"%DIR%"), L"-");
        EXPECT_EQ(Argument(*row, L"%CLR%"), L"#ff4");
        RV3MacroString* details = c.building->GetDetailsText(17);
        EXPECT_EQ(details->StringIndex(), 3583);
        EXPECT_EQ(Argument(*details, L"%TITLE%"), GetLanguage(kLanguageKV).GetString(c.title)->text);
    }
    EXPECT_EQ(Expenses(outpost, KVEntityBuildingType::kMsgAbandoned), L"3");
    EXPECT_EQ(Expenses(shrine, KVEntityBuildingType::kMsgAbandoned), L"4");
    // A notice without the element stays as parsed.
    EXPECT_EQ(Expenses(outpost, KVEntityBuildingType::kMsgCaptured), L"(none)");
    EXPECT_EQ(outpost.GetKindName(), L"Outpost");
    EXPECT_EQ(shrine.GetKindName(), L"Shrine");
}

TEST_F(OutpostsAndShrines, OneRowOnceBuiltTheGaugeWhileBuildingNoneAsRuins) {
    TestOutpost& outpost = world.Make<TestOutpost>("watchpost", "outpost", 1, 1);
    // Stage, number of panel entries, and the entry at index 0: row 17 when built, row 16 at half,
    // and 0 when there is no entry.
    const std::tuple<float, int32_t, int32_t> cases[] = {{1.0f, 1, 17}, {0.5f, 1, 16}, {0.0f, 0, 0}};
    for (auto [stage, count, row] : cases) {
        outpost.SetStage(stage);
        EXPECT_EQ(outpost.GetPanelEntryCount(), count) << stage;
        EXPECT_EQ(outpost.GetPanelEntry(0), row) << stage;
        EXPECT_EQ(outpost.GetPanelEntry(1), 0) << stage;
        EXPECT_EQ(outpost.GetPortraitCount(), 1);
    }
}

TEST_F(OutpostsAndShrines, AShrineInRuinsCannotBeAbandonedAnOutpostCan) {
    TestOutpost& outpost = world.Make<TestOutpost>("watchpost", "outpost", 1, 1);
    TestShrine& shrine = world.Make<TestShrine>("temple", "shrine", 2, 1);
    std::vector<KVEntityBuilding::CommandEntry> commands;
    // The same two buildings go through both stages, so only the stage can change the code of the
    // "abandon" entry: in ruins the shrine gives kErrUnknown and the outpost still 0.
    for (float stage : {0.0f, 1.0f}) {
        outpost.SetStage(stage);
        shrine.SetStage(stage);
        commands.clear();
        outpost.GetCommands(commands);
        ASSERT_EQ(commands.size(), 7u);
        EXPECT_EQ(commands[0].key, "centercameraselect");
        EXPECT_EQ(commands[6].key, "abandon");
        EXPECT_EQ(commands[6].code, 0);
        commands.clear();
        shrine.GetCommands(commands);
        EXPECT_EQ(commands[6].code, stage == 0.0f ? KVEntityCommandType::kErrUnknown : 0) << stage;
    }
    EXPECT_FALSE(world.Type("watchpost", "outpost")->AllowsOwnNameTexts());
    EXPECT_TRUE(world.Type("temple", "shrine")->AllowsOwnNameTexts());
}

}  // namespace
