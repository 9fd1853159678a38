// The mine: its miners, the gold they earn along a running trade route, and its panel rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BuildingKinds.h"
#include "BuildingTestCommands.h"
#include "game/cities/KVEntityMine.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "game/world/KVSelectionPanel.h"
#include "rv3/entities/RV3ConfigNode.h"

using namespace kvbuildingtest;

namespace kvminetest {

using Cmd = KVEntityCommandType;

// Mine whose construction stage a test can set at will. The tests around it put brigades in, lay a
// route to it and then read the same few numbers by different ways, namely directly, in the panel
// rows and in the tooltip. The stage decides whether the mine works, the brigades inside give the
// miners, and the route decides whether they earn.
struct TestMine : kvworldtest::KindAnswers<KVEntityMine> {
    TestMine(RV3App* app, KVEntityMineType* type) : KVWorldObject(app), kvworldtest::KindAnswers<KVEntityMine>(app, type) {}
    void SetStage(float stage) { m_constructionStage = stage; }
};

// Looks up the value that a text will put in for a placeholder. A placeholder that isn't there
// gives "(none)", which keeps it apart from one that is there but empty.
std::wstring MineArgument(const RV3MacroString& text, const std::wstring& name) {
    for (const auto& argument : text.Arguments())
        if (argument->Name() == name) return argument->ValueText();
    return L"(none)";
}

// A working mine of faction 1 with a running land route and the brigades put into it; gold 2.5 a
// miner and day.
class Mines : public ::testing::Test {
protected:
    Mines() {
        // EXPECT is used because ASSERT can't return from a constructor. Whether the type was
        // really found is asserted in the tests.
        EXPECT_EQ(world.Load("<entity><class>mine</class><type>silver</type><article>BuildingHouses</article>"
                             "<numportraits type=\"int\">2</numportraits>"
                             "<buildingstage><meshlayer>1</meshlayer></buildingstage>"
                             "<buildingstage><meshlayer>2</meshlayer></buildingstage></entity>"),
                  "");
        KVTuning tuning;
        // Lies on a half to pin down the rounding: it counts as 3 gold a miner, not as 2.
        tuning.mineIncomePerDay = 2.5f;
        world.game->SetTuning(tuning);
        type = dynamic_cast<KVEntityMineType*>(world.entities.FindEntityType("mine", "silver", KVEntityMineType::kClassId));
        mine = new TestMine(&world.app, type);
        mine->SetID(0x40);
        mine->SetOwnFaction(1);
        // The game's list owns the mine from here on, and the fixture only keeps a plain pointer
        // to it.
        world.game->GetBuildings().Insert(mine);
        // The type has two building stages, so this is a finished mine, the only state in which it
        // takes workers and earns.
        mine->SetStage(2.0f);
        route = new kvbuildingtest::TestRoute(&world.app);
        mine->SetTradeRoute(KVEntityBuilding::RouteRef(routes.PushBack(route)));
    }
    // A brigade that is destroyed leaves the mine it is in, so the brigades go first, while the
    // mine still exists.
    ~Mines() override { held.Clear(); }

    // A brigade of that many units inside the mine.
    void PutIn(uint32_t units, uint32_t id) {
        auto* brigade = new kvworldtest::TestBrigade(&world.app, world.Find("levy"), units);
        brigade->SetID(id);
        // The list owns the brigade, and the mine gets only a reference. Clearing the list is
        // therefore enough to empty the mine.
        const KVCmdObject::Ref ref(held.PushBack(brigade));
        mine->AddContained(ref);
    }

    // Declared first and so destroyed last, after the routes and brigades that refer to things in
    // it.
    BuildingWorld                world;
    KVEntityMineType*            type = nullptr;
    TestMine*                    mine = nullptr;  // the game's
    RV3PtrList<KVTradeRoute>     routes;
    kvbuildingtest::TestRoute*                   route = nullptr;  // the list's
    RV3PtrList<KVCmdObject>      held;
};

}  // namespace kvminetest

using namespace kvminetest;

TEST_F(Mines, FiftyFiveMinersFillTheGaugeAndFortyOfThemEarn) {
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetPortraitCount(), KVEntityMineType::kPortraitSlots);
    EXPECT_TRUE(mine->IsKindOf(KVWorldObject::kTypeMine));
    PutIn(30, 0x50);
    PutIn(25, 0x51);
    // The count isn't limited to forty. Only the income is, and the gauge stops at 1 where 55 of
    // 40 would give 1.375.
    EXPECT_EQ(mine->GetMiners(), 55u);
    int32_t bar = -1;
    EXPECT_FLOAT_EQ(mine->GetStatGauge(KVEntityMine::kRowMiners, bar), 1.0f);
    EXPECT_EQ(bar, KVEntityMine::kMinersBar);
    // 120 gold, where the unrounded rate would give 100 and counting all 55 miners would give 165.
    EXPECT_EQ(mine->GetIncome(), 3 * 40);  // floor(2.5 + 0.5) gold for each of forty
    RV3MacroString* miners = mine->GetStatusText(KVEntityMine::kRowMiners, 0);
    EXPECT_EQ(MineArgument(*miners, L"%UNITS%"), L"55");
    EXPECT_EQ(MineArgument(*miners, L"%MAXUNITS%"), L"40");
    RV3MacroString* income = mine->GetStatusText(KVEntityMine::kRowIncome, 1);
    EXPECT_EQ(MineArgument(*income, L"%CLR%"), L"#4f4");
    EXPECT_EQ(MineArgument(*income, L"%INCOME%"), L"120");
    // Nobody tells the mine to let them go. Its count drops to zero through the end of the
    // brigades alone.
    held.Clear();  // the brigades leave
    EXPECT_EQ(mine->GetMiners(), 0u);
}

TEST_F(Mines, ARouteBlockedByWinterEarnsNothingAndShowsRedOnlyWithMiners) {
    route->winterBlocked = true;
    // No gold is expected from an empty mine, so its row stays white despite the blocked route.
    EXPECT_EQ(MineArgument(*mine->GetStatusText(KVEntityMine::kRowIncome, 0), L"%CLR%"), L"#fff");
    PutIn(10, 0x50);
    EXPECT_EQ(mine->GetIncome(), 0);
    RV3MacroString* income = mine->GetStatusText(KVEntityMine::kRowIncome, 0);
    // Red marks miners who are there but earn nothing, as against the green of a mine that pays.
    EXPECT_EQ(MineArgument(*income, L"%CLR%"), L"#f00");
    EXPECT_EQ(MineArgument(*income, L"%INCOME%"), L"0");
    route->winterBlocked = false;
    // Winter is lifted first so that the interruption alone has to stop the gold. Either one is
    // enough.
    route->interrupted = true;
    EXPECT_EQ(mine->GetIncome(), 0);
    route->interrupted = false;
    // Ten miners at 3 gold each: the income returns as soon as the route runs, with nothing to
    // reset.
    EXPECT_EQ(mine->GetIncome(), 30);
}

TEST_F(Mines, RowsAndOrdersFollowTheThreeRangesOfStage) {
    struct Case {
        float   stage;
        int32_t rows;
        int32_t row0;
        int32_t row1;
        int32_t enter;
        bool    landNode;
    };
    // Up to stage 1 there are no rows, between 1 and 2 only the construction row, and from 2 on
    // the miners and the income. Entry and the land route need the last range.
    const Case cases[] = {
        {1.0f, 0, 0, 0, Cmd::kErrUnfinished, false},
        {1.5f, 1, KVEntityMine::kRowConstruction, 0, Cmd::kErrUnfinished, false},
        {2.0f, 2, KVEntityMine::kRowMiners, KVEntityMine::kRowIncome, 0, true},
    };
    for (const Case& c : cases) {
        mine->SetStage(c.stage);
        EXPECT_EQ(mine->GetPanelEntryCount(), c.rows) << c.stage;
        // Rows are asked for even where the count is lower, and such a row answers 0.
        EXPECT_EQ(mine->GetPanelEntry(0), c.row0) << c.stage;
        EXPECT_EQ(mine->GetPanelEntry(1), c.row1) << c.stage;
        EXPECT_EQ(mine->GetEnterAvailability(), c.enter) << c.stage;
        EXPECT_EQ(mine->FindNearestRouteNode({}, false).Get() == mine, c.landNode) << c.stage;
        // A mine never offers itself as an end for a water route, whatever its stage.
        EXPECT_FALSE(mine->FindNearestRouteNode({}, true).IsValid()) << c.stage;
    }
    // Soldiers never go in; workers do.
    auto* soldiers = new kvworldtest::TestBrigade(&world.app, world.Find("levy"), 5);
    auto* workers = new kvworldtest::TestBrigade(&world.app, world.Find("workers"), 5);
    const std::list<KVCmdObject::Ref> both{KVCmdObject::Ref(held.PushBack(soldiers)), KVCmdObject::Ref(held.PushBack(workers))};
    // The loop left the mine at stage 2, so the stage is no reason to refuse. One brigade that may
    // not go in turns down the whole group, and the workers alone are let in.
    EXPECT_EQ(mine->GetEnterAvailability(both), Cmd::kErrUnknown);
    EXPECT_EQ(mine->GetEnterAvailability({both.back()}), 0);
}

TEST_F(Mines, AMineIsTakenAtOnceUntilBuiltPastItsFirstStage) {
    ASSERT_NE(type, nullptr);
    // The constant names its type by class and name, so it applies to the silver mine that the
    // fixture has loaded.
    const std::string globals = "<globals><buildingconst buildingtype=\"silver\" buildingclass=\"mine\">"
                                "<constcapturedays>2</constcapturedays></buildingconst></globals>";
    RV3ConfigNode root(&world.app, std::string(), 0);
    root.ParseText(globals.c_str(), globals.size());
    // The blocks are read from each table below the root, and this must come before the capture
    // work is asked for, or the 2 days wouldn't be known.
    for (const auto& table : root.Children()) KVEntityBuildingType::LoadConstantBlocks(*table, &world.entities);
    const struct {
        float stage;
        // The limit is stage 1 itself: there the work is still the token 0.01, and at 1.5 it is
        // already the full 2 days from the constants.
        float work;
    } cases[] = {{0.0f, 0.01f}, {1.0f, 0.01f}, {1.5f, 2.0f}, {2.0f, 2.0f}};
    // The type's own mine, not the fixture's: what is asked is the mine's answer.
    const std::unique_ptr<RV3EntityBase> made = type->CreateInstance();
    // The unique_ptr keeps ownership, since this mine never enters the game's list.
    auto* real = dynamic_cast<KVEntityMine*>(made.get());
    ASSERT_NE(real, nullptr);
    for (const auto& c : cases) {
        real->SetConstructionStage(c.stage);
        EXPECT_FLOAT_EQ(real->GetCaptureWork(), c.work) << "stage " << c.stage;
    }
}

// The room a mine offers the workers and garrisons the computer sends: none until it works, then
// its type's capacity less the units inside.
TEST_F(Mines, FreePlacesAreTheCapacityLessTheUnitsInsideOnceTheMineWorks) {
    ASSERT_EQ(world.Load("<entity><class>mine</class><type>copper</type><article>BuildingHouses</article>"
                         "<unitcapacity type=\"int\">20</unitcapacity>"
                         "<buildingstage><meshlayer>1</meshlayer></buildingstage>"
                         "<buildingstage><meshlayer>2</meshlayer></buildingstage></entity>"),
              "");
    auto* copper = dynamic_cast<KVEntityMineType*>(world.entities.FindEntityType("mine", "copper", KVEntityMineType::kClassId));
    ASSERT_NE(copper, nullptr);
    ASSERT_EQ(copper->GetUnitCapacity(), 20);
    auto* pit = new TestMine(&world.app, copper);
    pit->SetID(0x41);
    world.game->GetBuildings().Insert(pit);
    // PutIn works on the fixture's mine, so the copper one takes that place for the length of the
    // test and the pointers are changed back at the end.
    std::swap(mine, pit);
    struct Case {
        float    stage;
        uint32_t inside;
        uint32_t free;
    };
    // The units are added on top of those already inside: 8 leave 12 places, and 12 more make 20
    // and leave none. At stage 1.9 there is no room even though nobody is in.
    const Case cases[] = {{1.9f, 0, 0}, {2.0f, 0, 20}, {2.0f, 8, 12}, {2.0f, 12, 0}};
    uint32_t id = 0x10100;
    for (const Case& c : cases) {
        mine->SetStage(c.stage);
        // A new id only for each brigade really made, so that no two brigades inside share one.
        if (c.inside > 0) PutIn(c.inside, id++);
        EXPECT_EQ(mine->GetFreePlaces(), c.free) << "stage " << c.stage << ", " << c.inside << " more inside";
    }
    std::swap(mine, pit);
}

// What a player reads hovering a mine: before building begins only the name and what a mine is
// for; from then on the owner, the miners (all of them, though forty earn) and the gold a day.
TEST_F(Mines, TheTooltipShowsTheMinersAndTheirGoldOnceBuildingBegins) {
    struct Panel : KVSelectionPanel {
        // Reports that it has no hint to give. The tooltip must still fill in %TIPCOMMAND%, which
        // is checked at the end.
        bool FormatContextCommandHint(RV3MacroString&) const override { return false; }
        void HideInfoPanels() override {}
    } panel;
    // The type's own mine, not the fixture's: what is asked is the mine's answer.
    auto* real = dynamic_cast<KVEntityMine*>(type->CreateInstance().release());
    ASSERT_NE(real, nullptr);
    real->SetID(0x42);
    real->SetOwnFaction(1);
    world.game->GetBuildings().Insert(real);
    real->SetTradeRoute(KVEntityBuilding::RouteRef(routes.PushBack(new kvbuildingtest::TestRoute(&world.app))));
    for (const uint32_t units : {30u, 25u}) {
        auto* brigade = new kvworldtest::TestBrigade(&world.app, world.Find("levy"), units);
        // Adding the size gives the two brigades different ids.
        brigade->SetID(0x60 + units);
        real->AddContained(KVCmdObject::Ref(held.PushBack(brigade)));
    }
    const std::wstring unbuilt = KVGameText(4426), working = KVGameText(4428);
    // If both texts came out the same, the cases below couldn't tell the unbuilt tooltip from the
    // working one.
    ASSERT_NE(unbuilt, working);
    struct Case {
        float        stage;
        int32_t      frame;
        std::wstring tooltip, miners, gold;
    };
    // At 1.5 the 55 units already count as miners but bring no gold, and at 2.0 forty of them earn
    // 3 each, 120 in all.
    const Case cases[] = {
        {1.0f, 3583, unbuilt, L"(none)", L"(none)"},
        {1.5f, 3613, unbuilt, L"55", L"0"},
        {2.0f, 3613, working, L"55", L"120"},
        {1.0f, 3583, unbuilt, L"(none)", L"(none)"},  // nothing of the working mine's text stays
    };
    for (const Case& c : cases) {
        real->SetConstructionStage(c.stage);
        // A wrong article is planted before each call, so the check below shows that GetTooltip
        // sets it every time and not just once.
        real->TooltipArticle() = 12345;
        const RV3MacroString* tip = real->GetTooltip(panel, 0);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->StringIndex(), c.frame) << "stage " << c.stage;
        EXPECT_EQ(MineArgument(*tip, L"%TOOLTIP%"), c.tooltip) << "stage " << c.stage;
        EXPECT_EQ(MineArgument(*tip, L"%MINERS%"), c.miners) << "stage " << c.stage;
        // The limit of forty belongs to the fuller text only, so it has to be missing before
        // building begins.
        EXPECT_EQ(MineArgument(*tip, L"%MAXMINERS%"), c.frame == 3613 ? L"40" : L"(none)") << "stage " << c.stage;
        EXPECT_EQ(MineArgument(*tip, L"%GOLD%"), c.gold) << "stage " << c.stage;
        EXPECT_EQ(real->TooltipArticle(), type->GetArticle()) << "stage " << c.stage;
        EXPECT_NE(MineArgument(*tip, L"%TIPCOMMAND%"), L"(none)") << "the command hints complete every tooltip";
    }
}

