/*
 * Checks how commandable objects store, share and draw supplies, and the gauge, upkeep and route
 * checks that depend on them. The fixture fixes the transfer rate at 100, so the amount that may
 * move in a draw follows from the frame age a test sets: an age of 0.05 allows 5. Sharing levels
 * fill ratios between brigades under a budget passed by reference, while drawing moves supplies
 * one way, from suppliers to the brigade. Objects belong to a TestWorld, which has to be destroyed
 * before the types they were made from.
 */
#include <gtest/gtest.h>

#include "CmdObjectTestKinds.h"
#include "game/app/settings/KVSettings.h"
#include "game/routes/KVTradeRoute.h"
#include "rv3/core/RV3Exception.h"

using namespace kvworldtest;

namespace {

class SuppliesTest : public ::testing::Test {
protected:
    SuppliesTest() {
        KVTuning tuning;
        tuning.brigadeTransferRate = 100.0f;
        game.SetTuning(tuning);
    }

    // The id must be unused in the fixture's world, which is why tests that loop over cases count
    // it up.
    TestBrigade& AddBrigade(uint32_t id, float capacity, float supplies) {
        TestBrigade& brigade = world.Add(new TestBrigade(app, type.get()), id);
        brigade.capacity = capacity;
        brigade.AddCargo(KVCmdObject::kCargoSupplies, supplies);
        return brigade;
    }

    TestApp          host;
    KVGame&         game = host.game;
    RV3App*         app = &host.app;
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Catapult, 1.0f);
    // Declared last and so destroyed first, while the brigade type and the game that its objects
    // refer to still exist.
    TestWorld       world{game};
};

TEST_F(SuppliesTest, RemoveCargoNeverTakesMoreThanTheStore) {
    struct Case {
        float asked, taken, left;
    };
    // A negative request means the whole store. A request of 10 is cut to the 7.5 in stock, and a
    // request of 2 leaves 5.5.
    for (const Case& c : {Case{-1.0f, 7.5f, 0.0f}, Case{10.0f, 7.5f, 0.0f}, Case{2.0f, 2.0f, 5.5f}}) {
        TestObject store(app);
        store.AddCargo(KVCmdObject::kCargoSupplies, 7.5f);
        EXPECT_FLOAT_EQ(store.RemoveCargo(KVCmdObject::kCargoSupplies, c.asked), c.taken) << c.asked;
        EXPECT_FLOAT_EQ(store.GetCargo(KVCmdObject::kCargoSupplies), c.left) << c.asked;
        EXPECT_FLOAT_EQ(store.GetCargo(KVCmdObject::kCargoOre), 0.0f);
    }
}

TEST_F(SuppliesTest, SupplyGaugeFollowsCapacity) {
    struct Case {
        int32_t kind;
        float   capacity, supplies, gauge;
        int32_t cell;
    };
    // The gauge is supplies over capacity, held at 1, so 150 of 100 reads full. With no capacity
    // there is nothing to divide by: some supplies read as full and none as empty. Kind 3 has no
    // gauge here and answers 0 with cell -1.
    for (const Case& c : {Case{4, 100.0f, 150.0f, 1.0f, 13}, Case{4, 100.0f, 25.0f, 0.25f, 13},
                          Case{4, 0.0f, 1.0f, 1.0f, 13}, Case{4, 0.0f, 0.0f, 0.0f, 13},
                          Case{3, 100.0f, 50.0f, 0.0f, -1}}) {
        TestObject object(app);
        object.capacity = c.capacity;
        object.AddCargo(KVCmdObject::kCargoSupplies, c.supplies);
        // Starts at a value that none of the cases expects, so a cell left unwritten would be
        // noticed.
        int32_t cell = 99;
        EXPECT_FLOAT_EQ(object.GetStatGauge(c.kind, cell), c.gauge) << c.kind << " " << c.capacity << " " << c.supplies;
        EXPECT_EQ(cell, c.cell);
    }
}

TEST_F(SuppliesTest, UpkeepIsPaidFromThePreludeOn) {
    struct PayingObject : TestObject {
        explicit PayingObject(RV3App* app) : KVWorldObject(app), TestObject(app) {}
        float GetUpkeep() const override { return 2.5f; }
    };
    // The camp has no upkeep of its own in this test; its figure is the sum of its two contents,
    // 2.5 + 2.5 = 5.
    TestObject& camp = world.Add(new TestObject(app), 1);
    world.Add(new PayingObject(app), 2);
    world.Add(new PayingObject(app), 3);
    camp.AddContained(world.Ref(2));
    camp.AddContained(world.Ref(3));
    for (auto [phase, upkeep] : {std::pair{KVGame::GamePhase::Intro, 0.0f},
                                 std::pair{KVGame::GamePhase::ReadyCompanions, 0.0f},
                                 std::pair{KVGame::GamePhase::Prelude, 5.0f}, std::pair{KVGame::GamePhase::Game, 5.0f}}) {
        game.SetGamePhase(phase);
        EXPECT_FLOAT_EQ(camp.GetUpkeep(), upkeep) << static_cast<int>(phase);
    }
}

TEST_F(SuppliesTest, SharingEvensTheFillRatioWithinTheBudget) {
    struct Case {
        float ownCapacity, ownSupplies, sharerCapacity, sharerSupplies, budget;
        float result, ownAfter, sharerAfter, budgetAfter;
    };
    // The first row pools 10 + 30 over a capacity of 200, a ratio of 0.2, so 10 move and the
    // budget falls to 90. In the second the budget of 4 cuts that transfer short. The third levels
    // 30 over 300 at 0.1, and the last is level already, so nothing moves.
    const Case cases[] = {
        {100, 10, 100, 30, 100, 10, 20, 20, 90},
        {100, 10, 100, 30, 4, 4, 14, 26, 0},
        {100, 0, 200, 30, 100, 10, 10, 20, 90},
        {100, 20, 100, 20, 100, 0, 20, 20, 100},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        TestBrigade& own = AddBrigade(id++, c.ownCapacity, c.ownSupplies);
        KVCmdObject* sharers[] = {&AddBrigade(id++, c.sharerCapacity, c.sharerSupplies)};
        float budget = c.budget;
        EXPECT_NEAR(own.ShareSupplies(budget, sharers, 1), c.result, 1e-4f);
        EXPECT_NEAR(own.GetCargo(KVCmdObject::kCargoSupplies), c.ownAfter, 1e-4f);
        EXPECT_NEAR(sharers[0]->GetCargo(KVCmdObject::kCargoSupplies), c.sharerAfter, 1e-4f);
        EXPECT_NEAR(budget, c.budgetAfter, 1e-4f);
    }
}

TEST_F(SuppliesTest, SharingWithSeveralSharersLeavesEveryoneAtOneRatio) {
    TestBrigade& own = AddBrigade(1, 100, 0);
    KVCmdObject* sharers[] = {&AddBrigade(2, 100, 60), &AddBrigade(3, 200, 30), &AddBrigade(4, 50, 50)};
    // Large enough not to limit the transfers, so the common ratio of 140 / 450, about 0.311, is
    // reached in full. The sharer holding 30 of 200 starts below that ratio and gains supplies,
    // ending near 62.2.
    float budget = 1000.0f;
    own.ShareSupplies(budget, sharers, 3);
    const float ratio = own.GetCargo(KVCmdObject::kCargoSupplies) / 100.0f;
    EXPECT_NEAR(ratio, 140.0f / 450.0f, 1e-5f);
    for (KVCmdObject* sharer : sharers)
        EXPECT_NEAR(sharer->GetCargo(KVCmdObject::kCargoSupplies) / sharer->GetSupplyCapacity(), ratio, 1e-5f);
}

// Two sharers weighted -2 give the matrix [[-1, 1], [1, -1]].
TEST_F(SuppliesTest, SingularSharingMovesNothing) {
    TestBrigade& own = world.Add(new TestBrigade(app, type.get()), 1);
    own.AddCargo(KVCmdObject::kCargoSupplies, 10.0f);
    // The determinant of that matrix is (-1)(-1) - 1 * 1 = 0, so no single set of transfers levels
    // the ratios. The call must then answer 0 and leave the stores and the budget alone.
    own.capacity = -200.0f;  // its fill ratio of a sharer's capacity of 100 is -2
    KVCmdObject* sharers[] = {&AddBrigade(2, 100, 30), &AddBrigade(3, 100, 30)};
    float budget = 100.0f;
    EXPECT_FLOAT_EQ(own.ShareSupplies(budget, sharers, 2), 0.0f);
    EXPECT_FLOAT_EQ(own.GetCargo(KVCmdObject::kCargoSupplies), 10.0f);
    EXPECT_FLOAT_EQ(sharers[0]->GetCargo(KVCmdObject::kCargoSupplies), 30.0f);
    EXPECT_FLOAT_EQ(budget, 100.0f);
}

TEST_F(SuppliesTest, HugeTransferRaisesBeforeAnythingMoves) {
    TestBrigade& own = AddBrigade(1, 100, 0);
    // Levelling would move about 1.5e11, far above the budget of 100, so the amount is judged
    // before the budget cuts it down.
    KVCmdObject* sharers[] = {&AddBrigade(2, 100, 3e11f)};
    float budget = 100.0f;
    const std::string message = ThrownMessage([&] { own.ShareSupplies(budget, sharers, 1); });
    // Only the leading digits are compared, because float cannot hold 3e11 exactly: the nearest
    // value is 299999985664, and half of it begins with 1499.
    EXPECT_EQ(message.rfind("Invalid transfer amount (1499", 0), 0u) << message;
    EXPECT_NE(message.find(") when sharing supples. 0.00, 2999"), std::string::npos) << message;
    EXPECT_FLOAT_EQ(own.GetCargo(KVCmdObject::kCargoSupplies), 0.0f);
}

TEST_F(SuppliesTest, DrawingFromAPileBelowTheRateEmptiesItExactly) {
    TestPileType pileType;
    TestBrigade& brigade = AddBrigade(1, 100, 0);
    SetFrameAge(brigade, 1.0f);  // rate 100
    // A world of its own is needed because the fixture's world outlives the local pile type.
    TestWorld piles(game);  // dies before the pile type
    TestPile& pile = piles.Add(new TestPile(&pileType, app, 12.5f), 2);
    KVCmdObject* suppliers[] = {&pile};
    EXPECT_FLOAT_EQ(brigade.DrawSupplies(suppliers, 1), 12.5f);
    EXPECT_FLOAT_EQ(pile.GetAmount(), 0.0f);
    EXPECT_FLOAT_EQ(brigade.GetCargo(KVCmdObject::kCargoSupplies), 12.5f);
}

TEST_F(SuppliesTest, DrawingIsLimitedByRateAndShortfall) {
    TestBrigade& brigade = AddBrigade(1, 100, 90);
    SetFrameAge(brigade, 0.05f);  // rate 5
    // The shortfall is 100 - 90 = 10 and the rate allows 5 from a supplier. The first two give 5
    // each and the third is left untouched.
    KVCmdObject* suppliers[] = {&AddBrigade(2, 100, 50), &AddBrigade(3, 100, 50), &AddBrigade(4, 100, 50)};
    EXPECT_FLOAT_EQ(brigade.DrawSupplies(suppliers, 3), 10.0f);
    EXPECT_FLOAT_EQ(suppliers[0]->GetCargo(KVCmdObject::kCargoSupplies), 45.0f);
    EXPECT_FLOAT_EQ(suppliers[1]->GetCargo(KVCmdObject::kCargoSupplies), 45.0f);
    EXPECT_FLOAT_EQ(suppliers[2]->GetCargo(KVCmdObject::kCargoSupplies), 50.0f);
}

TEST_F(SuppliesTest, ExitRadiusResupplyStopsAtATenthFromHabitations) {
    KVSettings settings;
    game.SetSettings(&settings);
    TestHabitation& city = world.Add(new TestHabitation(app), 1);
    city.AddCargo(KVCmdObject::kCargoSupplies, 500.0f);
    KVCmdObject* suppliers[] = {&city};
    struct Case {
        enum KVSettings::ResupplyMethod method;
        // The enum keyword is needed because KVSettings also has a data member of this name, which
        // hides the type.
        float                      supplies, taken;
    };
    uint32_t id = 10;
    // With a capacity of 100, ExitRadius fills only to 10: a brigade with 11 takes nothing and one
    // with 4 takes 6. ExitBuilding fills to the top, 11 + 89 = 100. The frame age of 1 allows 100,
    // so the rate does not interfere.
    for (const Case& c : {Case{KVSettings::ResupplyMethod::ExitRadius, 11, 0},
                          Case{KVSettings::ResupplyMethod::ExitRadius, 4, 6},
                          Case{KVSettings::ResupplyMethod::ExitBuilding, 11, 89}}) {
        settings.ResupplyMethod = c.method;
        TestBrigade& brigade = AddBrigade(id++, 100, c.supplies);
        SetFrameAge(brigade, 1.0f);
        EXPECT_FLOAT_EQ(brigade.DrawSupplies(suppliers, 1), c.taken) << c.supplies;
    }
    // The settings are local to this test, while the game that points at them lives on in the
    // fixture.
    game.SetSettings(nullptr);
}

TEST_F(SuppliesTest, RouteNeedsSupplyWhenItsOtherEndIsShort) {
    struct TestRoute : KindAnswers<KVTradeRoute> {
        TestRoute(RV3App* app, KVCmdObject* end, RouteState state)
            : KVWorldObject(app), KindAnswers<KVTradeRoute>(app), end(end), state(state) {}
        bool IsWinterBlocked() const override { return winterBlocked; }
        bool IsRecentlyInterrupted() const override { return interrupted; }
        bool winterBlocked = false;
        bool interrupted = false;
        RouteState GetState() const override { return state; }
        bool ReferencesObject(uint32_t) const override { return false; }
        void MarkForDeletion() override {}
        // Ignores the id it is given, so the route has the same far end whoever asks.
        KVCmdObject* GetOtherEnd(uint32_t) override { return end; }
        KVCmdObject* end;
        RouteState   state;
    };
    struct RoutedPlace : TestHabitation {
        explicit RoutedPlace(RV3App* app) : KVWorldObject(app), TestHabitation(app) {}
        // Writes at most max entries and returns how many it wrote, not how many routes there are.
        int32_t ListRoutes(KVTradeRoute** out, int32_t max) override {
            int32_t n = 0;
            for (KVTradeRoute* route : routes)
                if (n < max) out[n++] = route;
            return n;
        }
        std::vector<KVTradeRoute*> routes;
    };
    RoutedPlace& place = world.Add(new RoutedPlace(app), 1);
    TestHabitation& other = world.Add(new TestHabitation(app), 2);
    other.capacity = 100.0f;  // stockpile target 25
    TestRoute& route = world.Add(new TestRoute(app, &other, KVTradeRoute::RouteState::Active), 3);
    place.routes.push_back(&route);
    // For a target of 25 the far end counts as short somewhere between 15 and 14: with 15 there is
    // no need, and taking away 1 creates it.
    other.AddCargo(KVCmdObject::kCargoSupplies, 15.0f);
    EXPECT_FALSE(place.HasRouteNeedingSupply());
    other.RemoveCargo(KVCmdObject::kCargoSupplies, 1.0f);
    EXPECT_TRUE(place.HasRouteNeedingSupply());
    // The far end is still short here, so the answer changes through the state alone: a route that
    // is not Active does not count.
    route.state = static_cast<KVTradeRoute::RouteState>(2);
    EXPECT_FALSE(place.HasRouteNeedingSupply());
}

}  // namespace
