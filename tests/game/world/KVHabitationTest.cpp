/*
 * Tests the stock keeping of a habitation, meaning its target level, trade rate and supply ratio,
 * and how a cargo pile reads its type and gives up its amount. The habitation tests share a
 * fixture with one place of capacity 100 and a sound designer that records what is played. The
 * pile tests stand alone and build their types from short pieces of XML. Several tests set the
 * selection refresh mask to 0 first, because it gathers bits from earlier calls.
 */
#include <gtest/gtest.h>

#include "CmdObjectTestKinds.h"
#include "../audio/QuietSoundDesigner.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "game/world/KVSelectionRefresh.h"

using namespace kvworldtest;

namespace {

struct RecordingSounds : QuietSoundDesigner {
    void PlayGUISound(int32_t sound) override { played.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> played;
};

class HabitationTest : public ::testing::Test {
protected:
    HabitationTest() {
        game.SetSoundDesigner(&sounds);
        // With a capacity of 100, the shortfall of an empty place reads directly as the percentage
        // its stockpile level asks for.
        place.capacity = 100.0f;
    }

    TestApp          host;
    KVGame&         game = host.game;
    RV3App*         app = &host.app;
    RecordingSounds sounds;
    TestWorld       world{game};
    TestHabitation& place = world.Add(new TestHabitation(app), 1);
};

TEST_F(HabitationTest, StockpileTargetFollowsTheLevel) {
    EXPECT_TRUE(place.IsKindOf(5) && place.IsKindOf(1) && place.IsKindOf(0) && !place.IsKindOf(6));
    // The place is empty, so the shortfall equals the target: a quarter of the capacity at the
    // starting level, three quarters at level 2 and all of it at level 3.
    EXPECT_FLOAT_EQ(place.GetSupplyShortfall(), 25.0f);
    place.SetStockpileLevel(2);
    EXPECT_FLOAT_EQ(place.GetSupplyShortfall(), 75.0f);
    place.SetStockpileLevel(3);
    EXPECT_FLOAT_EQ(place.GetSupplyShortfall(), 100.0f);
    // Level 3 is the highest. The check comes before the new level is stored, so the place keeps
    // level 3 after the error.
    EXPECT_EQ(ThrownMessage([&] { place.SetStockpileLevel(4); }),
              "Stockpile level too high ...");
    EXPECT_EQ(place.GetStockpileLevel(), 3u);
}

TEST_F(HabitationTest, ActionsRedrawAndClickAndToggleTheStockpile) {
    const std::map<std::wstring, std::wstring> toggle = {{L"action", L"togglestockpile"}};
    place.SetStockpileLevel(1);
    std::vector<uint32_t> levels;
    // From level 1 the toggle goes up to 3, wraps to 0 and returns to 1.
    for (int i = 0; i < 4; ++i) {
        place.HandleGUIAction(0, toggle);
        levels.push_back(place.GetStockpileLevel());
    }
    EXPECT_EQ(levels, (std::vector<uint32_t>{2, 3, 0, 1}));

    host.game.GetSelectionRefresh().SetMask(0);
    // An action the place does not know still refreshes the whole panel and clicks, but leaves the
    // stockpile level alone.
    place.HandleGUIAction(0, {{L"action", L"other"}});
    EXPECT_EQ(host.game.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);
    EXPECT_EQ(place.GetStockpileLevel(), 1u);
    host.game.GetSelectionRefresh().SetMask(0);
    // Without an "action" key the call does nothing, neither a refresh nor a sound.
    place.HandleGUIAction(0, {{L"button", L"x"}});
    EXPECT_EQ(host.game.GetSelectionRefresh().GetMask(), 0u);
    // Five clicks: four toggles and the unknown action. The vector holds five copies of sound 0.
    EXPECT_EQ(sounds.played, (std::vector<int32_t>(5, 0)));
}

TEST_F(HabitationTest, TradeRateOffersSurplusAndAsksUpToTheTarget) {
    struct Case {
        float supplies, target, rate;
    };
    // The rate is the difference divided by 10 and held between -1 and 1: 5 over gives -0.5, 5
    // short gives 0.5, 30 over gives -1. A stock of 80 is above its target of 50 but below the
    // capacity of 100, and it is neither offered nor asked for.
    for (const Case& c : {Case{130, 100, -1.0f}, Case{105, 100, -0.5f}, Case{95, 100, 0.5f}, Case{0, 100, 1.0f},
                          Case{80, 50, 0.0f}}) {
        TestHabitation other(app);
        other.capacity = 100.0f;
        other.SetSupplyTarget(c.target);
        other.AddCargo(KVCmdObject::kCargoSupplies, c.supplies);
        EXPECT_FLOAT_EQ(other.GetTradeRate(), c.rate) << c.supplies;
    }
}

TEST_F(HabitationTest, SupplyRatioComparesStockpileTargetsOfHabitationsOnly) {
    TestHabitation& bigger = world.Add(new TestHabitation(app), 2);
    bigger.capacity = 400.0f;
    // Both places are at the same level, so the ratio is that of their capacities, 100 to 400.
    EXPECT_FLOAT_EQ(place.GetSupplyRatio(&bigger), 0.25f);
    TestObject& pile = world.Add(new TestObject(app), 3);
    EXPECT_EQ(ThrownMessage([&] { place.GetSupplyRatio(&pile); }),
              "Can't calculate supply ratio for object. Forts can only share with other forts or cities. "
                  "(ID: 3, Type: 1)");
}

TEST(CargoPileTypeKeys, KeysAreReadWithTheirDefaults) {
    static const char* const kPileNames[] = {"pilenothing", "pilearticle"};
    GetLanguage(kLanguageKV).RegisterNames(kPileNames);
    PileDefinition full(
        "<tonsperitem type=\"float\">4.5</tonsperitem><lossperday type=\"float\">0.25</lossperday>"
        "<autodestruct>1</autodestruct><drawshadowvolume>0</drawshadowvolume><article>pilearticle</article>"
        "<portraitslot type=\"int\">17</portraitslot><cargotype>ore</cargotype>");
    TestPileType type(full.Node());
    EXPECT_FLOAT_EQ(type.GetTonsPerItem(), 4.5f);
    EXPECT_FLOAT_EQ(type.GetLossPerDay(), 0.25f);
    EXPECT_TRUE(type.DestroysWhenEmpty());
    EXPECT_FALSE(type.DrawsShadowVolume());
    // The article is stored as a number looked up by name; "pilearticle" is the second name
    // registered above and reads back as 2.
    EXPECT_EQ(type.GetArticle(), 2u);
    EXPECT_EQ(type.GetPortraitSlot(), 17);
    EXPECT_EQ(type.GetCargoType(), KVCmdObject::kCargoOre);
    EXPECT_TRUE(type.IsA(KVEntityCargoPileType::kClassId));

    // An empty definition is valid. Missing keys give 2 tons an item, a shadow volume, no removal
    // when empty, and supplies as the cargo.
    PileDefinition empty("");
    TestPileType defaults(empty.Node());
    EXPECT_FLOAT_EQ(defaults.GetTonsPerItem(), 2.0f);
    EXPECT_TRUE(defaults.DrawsShadowVolume());
    EXPECT_FALSE(defaults.DestroysWhenEmpty());
    EXPECT_EQ(defaults.GetCargoType(), KVCmdObject::kCargoSupplies);

    PileDefinition wrong("<cargotype>grain</cargotype>");
    // An unknown cargo name makes the constructor throw, rather than fall back to supplies as a
    // missing key does.
    EXPECT_EQ(ThrownMessage([&] { TestPileType refused(wrong.Node()); }),
              "Unknown cargo type: grain");
}

TEST(CargoPileTypeKeys, TakingFromAPileStopsAtItsAmount) {
    TestApp host;
    RV3App* app = &host.app;
    TestPileType type;
    TestPile pile(&type, app, 3.0f);
    pile.Select();
    host.game.GetSelectionRefresh().SetMask(0);
    EXPECT_FLOAT_EQ(pile.TakeAmount(2.0f), 2.0f);
    // Only 1 of the 3 is left after the first call, so the second returns 1 instead of the 2 asked
    // for. Callers must use the returned amount.
    EXPECT_FLOAT_EQ(pile.TakeAmount(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(pile.GetAmount(), 0.0f);
    // The mask is compared as a whole, so taking from a selected pile refreshes the status icons
    // and nothing else.
    EXPECT_EQ(host.game.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshStatusIcons);
    EXPECT_TRUE(pile.IsKindOf(8) && pile.IsKindOf(1) && !pile.IsKindOf(5));
}

}  // namespace
