/*
 * Checks two small calculations against worked cases: which level changes and trade rate a route
 * allows, and what a brigade type costs per day. Routes are stubs that take water, levels and
 * state straight from the case. Brigade types are read from markup, so the cost test first sets up
 * the language tables and an expression manager.
 */
#include <gtest/gtest.h>

#include "../world/CmdObjectTestKinds.h"
#include "../../support/BrigadeTypeMarkup.h"
#include "../../support/ScopedLanguageTables.h"
#include "game/routes/KVTradeRoute.h"
#include "rv3/core/RV3Language.h"
#include "rv3/types/RV3ExpressionManager.h"

using namespace kvworldtest;

namespace kvcommandtest {

struct LevelledRoute : KindAnswers<KVTradeRoute> {
    // KVWorldObject is a virtual base, so this most derived class has to initialise it itself; the
    // call made by KindAnswers is skipped.
    LevelledRoute(RV3App* app, bool water, uint32_t level, uint32_t highest, RouteState state)
        : KVWorldObject(app), KindAnswers<KVTradeRoute>(app), state(state) {
        m_water = water;
        m_upgradeLevel = level;
        m_maxUpgradeLevel = highest;
    }
    RouteState GetState() const override { return state; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    bool IsWinterBlocked() const override { return false; }
    bool IsRecentlyInterrupted() const override { return false; }
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
    RouteState state;
};

}  // namespace kvcommandtest

using namespace kvcommandtest;

TEST(route_levels, UpgradesDowngradesAndRatesFollowLevelWaterAndState) {
    using State = KVTradeRoute::RouteState;
    struct Case {
        bool     water;
        uint32_t level, highest;
        State    state;
        bool     up, down;
        float    rate;
    };
    // On land the rate follows the level: 0 gives 1, 2 gives 3, 4 gives 10 and 5 gives 20. Water
    // routes give 20 at either level tried and cannot be upgraded, though level 3 can still go
    // down. Detaching and Delete block both changes but leave the rate alone.
    const Case cases[] = {
        {false, 0, 5, State::Active, true, false, 1.0f},
        {false, 5, 5, State::Active, false, true, 20.0f},
        {false, 4, 5, State::Active, true, true, 10.0f},
        {false, 2, 5, State::Active, true, true, 3.0f},
        {true, 0, 5, State::Active, false, false, 20.0f},
        {true, 3, 5, State::Active, false, true, 20.0f},
        {false, 2, 5, State::Building, true, true, 3.0f},
        {false, 2, 5, State::Detaching, false, false, 3.0f},
        {false, 2, 5, State::Initializing, true, true, 3.0f},
        {false, 2, 5, State::Delete, false, false, 3.0f},
    };
    RV3App app;
    for (const Case& c : cases) {
        LevelledRoute route(&app, c.water, c.level, c.highest, c.state);
        SCOPED_TRACE(testing::Message() << "water " << c.water << " level " << c.level << "/" << c.highest
                                        << " state " << static_cast<int>(c.state));
        EXPECT_EQ(route.CanUpgrade(), c.up);
        EXPECT_EQ(route.CanDowngrade(), c.down);
        EXPECT_FLOAT_EQ(route.GetTradeRate(), c.rate);
    }
}

TEST(brigade_cost, DailyCostRoundsHalvesUpBeforeDoubling) {
    ScopedLanguageTables tables;
    static const char* const names[] = {"levy"};
    GetLanguage(kLanguageKV).RegisterNames(names);
    RV3App app;
    auto   expressions = std::make_unique<RV3ExpressionManager>();
    expressions->Initialize(&app);
    app.AdoptExpressionManager(std::move(expressions));
    // The cost is passed as text, so each case controls exactly what the markup holds.
    const auto cost = [&](const std::string& perDay, bool doubled) {
        return testsupport::ReadBrigadeType(&app, "<article>levy</article>",
                                            "<constcostperday>" + perDay + "</constcostperday>")
            ->GetDailyCost(doubled);
    };
    EXPECT_EQ(cost("2.5", false), 3);
    // Rounding comes first: 2.5 becomes 3 and doubles to 6. Doubling first would give 5.
    EXPECT_EQ(cost("2.5", true), 6);
    EXPECT_EQ(cost("2.49", false), 2);
    // Halves go up, not away from zero, so -2.5 becomes -2 rather than -3.
    EXPECT_EQ(cost("-2.5", false), -2);
    EXPECT_EQ(cost("0", true), 0);
}
