// Cargo piles: the stack that follows the amount, decay and burning, the
// fire orders of brigades, the drop order, safe places for new piles, the
// texts, and the game's creation of piles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../support/ScopedLanguageTables.h"
#include "../session/NavigationFixture.h"
#include "../session/WorldRun.h"
#include "core/StandInView.h"
#include "CmdObjectTestKinds.h"
#include "SidePanelWindows.h"
#include "game/KVLanguageModule.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVWorldView.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

using namespace kvworldtest;

namespace {

using State = KVEntityCargoPile::State;
using Cmd = KVEntityCommandType;

// A brigade of that subclass that records the orders it is handed.
struct CarrierBrigade : TestBrigade {
    // KVWorldObject is a virtual base, so this most derived class has to initialise it itself,
    // whatever TestBrigade passes on.
    CarrierBrigade(RV3App* app, KVBrigadeType* type) : KVWorldObject(app), TestBrigade(app, type) {}
    int32_t ExecuteCommand(KVEntityCommand* command) override {
        // The zeroed value is read only when the command holds a cargo type. An order without one
        // is recorded as -99, so a missing variable cannot pass for a real cargo type.
        KVEntityCommand::VariableData cargo{};
        handed.push_back({command->GetCommandType()->GetTypeName(),
                          command->GetVariable(Cmd::kCargoType, cargo) ? cargo.i : -99, command->IsTargetChosen()});
        return 1;
    }
    struct Order {
        std::string name;
        int32_t     cargoType;
        bool        targetChosen;
        // Lets a test compare the whole list of recorded orders with an expected vector in one
        // EXPECT_EQ.
        bool operator==(const Order&) const = default;
    };
    std::vector<Order> handed;
};

class CargoPiles : public ::testing::Test {
protected:
    // A pile type of the keys, which outlives the piles made of it.
    TestPileType& Type(const std::string& keys) {
        // The parsed definition lives only until this function returns, while the type stays in
        // the list for the whole test.
        PileDefinition definition(keys);
        return *types.emplace_back(std::make_unique<TestPileType>(definition.Node()));
    }
    // The default id 50 is what tests pass to world.Ref to put the pile into a container. A test
    // that makes several piles gives each its own id.
    KVEntityCargoPile& Pile(TestPileType& type, float amount, bool stacked = false, uint32_t id = 50) {
        auto& pile = world.Add(new KVEntityCargoPile(&type, app), id);
        pile.SetAmount(amount);
        pile.SetStacked(stacked);
        return pile;
    }
    // One frame of the game's clock of that many real seconds with the calendar stopped, the rest
    // of the world held still: the pile, stamped before, updates in it.
    void ThinkAloneAfterSeconds(KVEntityCargoPile& pile, float seconds) {
        // The hooks split the single frame. The pile is stamped and the game paused before the
        // clock step, so real time advances but the calendar does not. The pause is lifted again
        // before Think, which then sees just the real seconds since the stamp. The clock takes
        // milliseconds, hence the factor 1000.
        kvtest::StepHooks hooks;
        hooks.beforeClock = [&] {
            pile.StampTime();
            game.SetPaused(true);
        };
        hooks.atBrigades = [&] {
            game.SetPaused(false);
            pile.Think();
        };
        kvtest::Run(game, 1, seconds * 1000.0f, &hooks, KVFrameStep::kClock);
    }
    // One update of the pile after that many calendar days.
    void ThinkAloneAfterDays(KVEntityCargoPile& pile, float days) {
        // Ages the pile's last update by the given days without running the clock, so decay and
        // burning can be tested apart from the real-time animation.
        SetFrameAge(pile, days);
        pile.Think();
    }

    // Declared before the host and the world, so destroyed after them: members go in reverse
    // order, and piles still point at their types while the world is torn down.
    std::vector<std::unique_ptr<TestPileType>> types;
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    std::unique_ptr<KVBrigadeType> caravans = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Caravan, 1.0f);
    TestApp          host;
    KVGame&          game = host.game;
    RV3App*          app = &host.app;
    CommandRegistry& registry = host.registry;
    TestWorld        world{game};
};

TEST_F(CargoPiles, AStackedPileGrowsOneItemPerPhaseUntilItShowsItsAmount) {
    TestPileType& type = Type("");
    // 5.0 / 2.0 = 2.5, which rounds up to 3 items.
    KVEntityCargoPile& pile = Pile(type, 5.0f, true);  // 2.0 per item: 3 items wanted

    std::vector<uint32_t> shownAtEachPhase;
    // An item needs about four one-second steps to grow, so three items fit well within 40 steps.
    // The bound of 4 items ends the loop on an overshoot, which then shows up in the recorded
    // list.
    for (int step = 0; step < 40 && pile.GetShownItems() < 4; ++step) {
        const uint32_t before = pile.GetShownItems();
        ThinkAloneAfterSeconds(pile, 1.0f);
        ASSERT_LE(pile.GetShownItems(), before + 1) << "never two items at once";
        if (pile.GetShownItems() != before) {
            shownAtEachPhase.push_back(pile.GetShownItems());
            // A new item counts as shown from the moment it is added, though its scale still
            // starts at 0.
            EXPECT_EQ(pile.GetState(), State::ItemAdded);
            EXPECT_EQ(pile.GetItemScale(), 0.0f);
        }
        // Both conditions are needed: the count reaches 3 while the third item is still growing,
        // and the pile turns idle only once that item is complete.
        if (pile.GetState() == State::Idle && pile.GetShownItems() == 3) break;
    }
    EXPECT_EQ(shownAtEachPhase, (std::vector<uint32_t>{1, 2, 3}));
    // The newest item grows a quarter per real second.
    EXPECT_EQ(pile.GetState(), State::Idle);
    // A further second at rest proves that the pile does not go on adding items once the count
    // fits the amount.
    ThinkAloneAfterSeconds(pile, 1.0f);
    EXPECT_EQ(pile.GetShownItems(), 3u);
    EXPECT_EQ(pile.GetState(), State::Idle);

    // Taking goods away shrinks the last item out in half a second.
    pile.TakeAmount(2.0f);
    // 5.0 - 2.0 leaves 3.0, and 3.0 / 2.0 = 1.5 rounds up to 2 items. An update of zero seconds is
    // enough to start the removal, and the count drops at once while the item is still shrinking.
    ThinkAloneAfterSeconds(pile, 0.0f);
    EXPECT_EQ(pile.GetState(), State::ItemRemoved);
    EXPECT_EQ(pile.GetShownItems(), 2u);
    ThinkAloneAfterSeconds(pile, 0.25f);
    // A quarter of a second is half of the removal time, so half of the scale is left.
    EXPECT_FLOAT_EQ(pile.GetItemScale(), 0.5f);
    ThinkAloneAfterSeconds(pile, 0.25f);
    EXPECT_EQ(pile.GetState(), State::Idle);
    // The scale returns to 1 when the removal ends, because it now applies to an item that stays.
    EXPECT_EQ(pile.GetItemScale(), 1.0f);
}

TEST_F(CargoPiles, AnEmptySelfRemovingPileVanishesWhenStackedAndDiesAtOnceOtherwise) {
    TestPileType& type = Type("<autodestruct>1</autodestruct>");
    KVEntityCargoPile& stacked = Pile(type, 0.0f, true, 50);
    // With no time passed the pile only enters the vanishing state. The two quarter seconds below
    // add up to the half second it takes, so the first leaves it vanishing and the second ends it.
    ThinkAloneAfterSeconds(stacked, 0.0f);
    EXPECT_EQ(stacked.GetState(), State::Vanishing);
    ThinkAloneAfterSeconds(stacked, 0.25f);
    EXPECT_EQ(stacked.GetState(), State::Vanishing);
    ThinkAloneAfterSeconds(stacked, 0.25f);
    EXPECT_EQ(stacked.GetState(), State::Dead);
    EXPECT_EQ(stacked.GetItemScale(), 1.0f);

    KVEntityCargoPile& plain = Pile(type, 0.0f, false, 51);
    // An unstacked pile has no item to shrink, so the same zero-second update ends it without the
    // vanishing state.
    ThinkAloneAfterSeconds(plain, 0.0f);
    EXPECT_EQ(plain.GetState(), State::Dead);

    // Refilled while it vanishes, it comes back whole.
    KVEntityCargoPile& refilled = Pile(type, 0.0f, true, 52);
    ThinkAloneAfterSeconds(refilled, 0.0f);
    refilled.SetAmount(3.0f);
    // This is the same half second that would have ended the pile had it stayed empty. The amount
    // is looked at again during the vanishing, so the pile survives.
    ThinkAloneAfterSeconds(refilled, 0.5f);
    EXPECT_EQ(refilled.GetState(), State::Idle);
    EXPECT_EQ(refilled.GetItemScale(), 1.0f);

    // A type that keeps empty piles leaves them be.
    TestPileType& kept = Type("");
    KVEntityCargoPile& empty = Pile(kept, 0.0f, true, 53);
    ThinkAloneAfterSeconds(empty, 1.0f);
    EXPECT_EQ(empty.GetState(), State::Idle);
}

TEST_F(CargoPiles, GroundPilesDecayAndCoolWhileBurningPilesBurnAnywhere) {
    TestPileType& type = Type("<lossperday type=\"float\">2.0</lossperday>");
    KVEntityCargoPile& smouldering = Pile(type, 100.0f, false, 50);
    smouldering.SetFire(0.6f);
    // The fire cools by a sixth a day: 0.6 - 3.5 / 6 leaves about 0.017. The burning takes its 5 a
    // day whatever the strength of the fire, so the amount falls to 100 - 3.5 * 7 = 75.5.
    ThinkAloneAfterDays(smouldering, 3.5f);
    EXPECT_NEAR(smouldering.GetFire(), 0.6f - 3.5f / 6.0f, 1e-5f);
    // Loss 2 a day and 5 a day burnt.
    EXPECT_NEAR(smouldering.GetAmount(), 100.0f - 3.5f * 7.0f, 1e-3f);
    // 0.11 / 6 is about 0.018, slightly more than the fire that is left, so the result must stop
    // at exactly 0 and not turn negative.
    ThinkAloneAfterDays(smouldering, 0.11f);
    EXPECT_EQ(smouldering.GetFire(), 0.0f);

    // A full fire does not cool; it goes out when the pile is burnt up, and loss stops at 0.
    KVEntityCargoPile& ablaze = Pile(type, 10.0f, false, 51);
    ablaze.SetFire(1.0f);
    ThinkAloneAfterDays(ablaze, 1.0f);
    EXPECT_EQ(ablaze.GetFire(), 1.0f);
    // 10 less one day of loss and burning, 2 + 5, leaves 3. The next day would take 7 more, so it
    // shows the stop at 0.
    EXPECT_NEAR(ablaze.GetAmount(), 3.0f, 1e-4f);
    ThinkAloneAfterDays(ablaze, 1.0f);
    EXPECT_EQ(ablaze.GetAmount(), 0.0f);
    EXPECT_EQ(ablaze.GetFire(), 0.0f);

    // Carried: no daily loss and no cooling, but the fire still burns.
    TestObject& carrier = world.Add(new TestObject(app), 60);
    KVEntityCargoPile& carried = Pile(type, 10.0f, false, 52);
    // Being contained is what switches off loss and cooling. Of the daily 7 only the burnt 5
    // remain, so 10 becomes 5 and the fire keeps its 0.5.
    carrier.AddContained(world.Ref(52));
    carried.SetFire(0.5f);
    ThinkAloneAfterDays(carried, 1.0f);
    EXPECT_EQ(carried.GetFire(), 0.5f);
    EXPECT_NEAR(carried.GetAmount(), 5.0f, 1e-4f);
}

TEST_F(CargoPiles, BurningAndExtinguishingOrdersSetTheFireAndEndThemselves) {
    TestPileType& type = Type("");
    TestObject&    burner = world.Add(new TestObject(app), 60);
    KVEntityCargoPile& pile = Pile(type, 100.0f);

    // The last argument is the first portion of work. Each unit lights 0.04 of fire, so 10 units
    // give 0.4.
    pile.BeginCommand(Cmd::kDestroyCargo, "destroycargo", &burner, 10.0f);
    EXPECT_FLOAT_EQ(pile.GetFire(), 0.4f);
    EXPECT_TRUE(pile.HasCommandProgress());
    pile.UpdateCommand();  // progressed just now: the fire holds
    ASSERT_NE(pile.GetRunningCommand(), nullptr);
    EXPECT_FLOAT_EQ(pile.GetFire(), 0.4f);
    // 15 more units add 0.6 and bring the fire to exactly 1. That finishes the order, but the
    // command stays in place until the next UpdateCommand removes it.
    pile.AddCommandProgress(15.0f, &burner);
    EXPECT_FLOAT_EQ(pile.GetFire(), 1.0f);
    EXPECT_FALSE(pile.HasCommandProgress());  // a full fire shows no bar
    pile.UpdateCommand();
    EXPECT_EQ(pile.GetRunningCommand(), nullptr);

    // Putting out works faster than lighting: the same 10 units take a full fire down to 0.
    pile.BeginCommand(Cmd::kExtinguishCargo, "extinguishcargo", &burner, 10.0f);
    EXPECT_EQ(pile.GetFire(), 0.0f);
    // The fire is already out, yet the order lasts as long as progress on it is recent. At an age
    // of 0.06 days it no longer is, and the next update ends it.
    pile.UpdateCommand();  // still worked on
    ASSERT_NE(pile.GetRunningCommand(), nullptr);
    SetFrameAge(pile, 0.06f);
    pile.UpdateCommand();
    EXPECT_EQ(pile.GetRunningCommand(), nullptr);

    // A lighting left alone dies down by the days since the last update, then ends.
    pile.BeginCommand(Cmd::kDestroyCargo, "destroycargo", &burner, 5.0f);
    SetFrameAge(pile, 0.1f);
    pile.UpdateCommand();
    EXPECT_NEAR(pile.GetFire(), 0.1f, 1e-5f);
    ASSERT_NE(pile.GetRunningCommand(), nullptr);
    SetFrameAge(pile, 0.15f);
    pile.UpdateCommand();
    EXPECT_EQ(pile.GetFire(), 0.0f);
    EXPECT_EQ(pile.GetRunningCommand(), nullptr);
}

TEST_F(CargoPiles, TheCommandsOfACarriedPileOfferTheDropUnlessTheCarrierCannot) {
    TestPileType& type = Type("<cargotype>ore</cargotype>");
    KVEntityCargoPile& pile = Pile(type, 10.0f);

    std::vector<KVEntityCargoPile::CommandEntry> list;
    // Without a container the pile offers the camera entry alone, and a drop order raises an
    // exception instead of being ignored.
    pile.GetCommands(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].key, "centercameraselect");
    EXPECT_EQ(ThrownMessage([&] {
                  auto drop = KVEntityCommand::Create(registry, "dropcargo");
                  pile.ExecuteCommand(drop.get());
              }),
              "Cannot drop a cargo pile that has no container.");

    struct Case {
        KVBrigadeType* type;
        bool           carriedItself;
        int32_t        dropFlags;
    };
    // The drop is open, flags 0, for a troop brigade that stands on its own. It carries flag 64
    // when the carrier is a caravan or is itself inside another object.
    const Case cases[] = {{troops.get(), false, 0}, {caravans.get(), false, 64}, {troops.get(), true, 64}};
    uint32_t id = 70;
    for (const Case& c : cases) {
        CarrierBrigade& carrier = world.Add(new CarrierBrigade(app, c.type), id);
        // The carrier must be in the world under its id before the holder can refer to it. The
        // holder takes id + 1, which is why the ids advance by two per case.
        if (c.carriedItself) world.Add(new TestObject(app), id + 1).AddContained(world.Ref(id));
        id += 2;
        // The same pile is put into each carrier in turn, and the flags checked below have to
        // follow the newest one.
        carrier.AddContained(world.Ref(50));
        // Emptied so that the count below covers this call alone.
        list.clear();
        pile.GetCommands(list);
        ASSERT_EQ(list.size(), 7u);
        EXPECT_EQ(list[0].key, "centercameraselect");
        EXPECT_EQ(list[1].key, "selectcontainer");
        EXPECT_EQ(list[1].flags, 0);
        EXPECT_EQ(list[6].key, "dropcargo");
        EXPECT_EQ(list[6].flags, c.dropFlags);
    }

    // The drop goes to the carrier as a command of the pile's cargo type with its target chosen.
    CarrierBrigade& carrier = world.Add(new CarrierBrigade(app, troops.get()), 90);
    carrier.AddContained(world.Ref(50));
    auto drop = KVEntityCommand::Create(registry, "dropcargo");
    EXPECT_EQ(pile.ExecuteCommand(drop.get()), 1);
    EXPECT_EQ(carrier.handed, (std::vector<CarrierBrigade::Order>{{"dropcargo", KVCmdObject::kCargoOre, true}}));
    auto other = KVEntityCommand::Create(registry, "move");
    // An order other than the drop also returns 1, so the return value does not tell whether the
    // carrier got it. The unchanged size of the record does.
    EXPECT_EQ(pile.ExecuteCommand(other.get()), 1);
    EXPECT_EQ(carrier.handed.size(), 1u);
}

// The texts, by string index and arguments.
class CargoPileTexts : public CargoPiles {
protected:
    CargoPileTexts() {
        // The tables are loaded twice, first without a module list and then with the game's own
        // language module.
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
    }
    static uint32_t Index(const std::string& name) { return GetLanguage(kLanguageKV).GetIndex(name); }
    // Gives the index of one field of a named text. It is cast to signed because StringIndex is
    // compared as signed and can be -1.
    static int32_t Pair(const std::string& owner, uint32_t field) {
        return static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(Index(owner), field));
    }
    // The arguments by name, a nested text as "#index".
    static std::map<std::wstring, std::wstring> Arguments(const RV3MacroString& text) {
        // A map keeps the comparison independent of the order in which the arguments were added.
        std::map<std::wstring, std::wstring> found;
        for (const auto& argument : text.Arguments()) {
            if (const auto* nested = dynamic_cast<const RV3MacroString*>(argument.get()))
                found[argument->Name()] = L"#" + std::to_wstring(nested->StringIndex());
            else
                found[argument->Name()] = argument->ValueText();
        }
        return found;
    }

    // As a member it is constructed before the constructor body loads any text, and destroyed
    // after the test is done with the tables.
    ScopedLanguageTables tables;
};

TEST_F(CargoPileTexts, ProgressShowsTheFireLitOrPutOutAndNeverPassesAHundred) {
    TestPileType& type = Type("<portraitslot type=\"int\">9</portraitslot>");
    KVEntityCargoPile& pile = Pile(type, 100.0f);
    TestCommandType burning(Cmd::kDestroyCargo, "destroycargo");
    TestCommandType quenching(Cmd::kExtinguishCargo, "extinguishcargo");
    burning.SetArticle(Index("CmdConstruct"));
    quenching.SetArticle(Index("CmdConstruct"));
    const std::wstring command = L"#" + std::to_wstring(Pair("CmdConstruct", 275));

    struct Case {
        KVEntityCommandType* type;
        float                fire;
        bool                 recent;
        int32_t              text;
        float                fraction;
        std::wstring         progress;  // empty: no arguments
    };
    // Lighting shows the fire itself and quenching shows 1 - fire, so 0.75 gives 0.25 and "25".
    // The percentage is cut, not rounded: 0.999 reads "99", so "100" appears only when the work is
    // complete. Text 3690, which takes no arguments, is for a lighting without recent progress; a
    // quenching keeps 3691 either way.
    const Case cases[] = {
        {&burning, 0.999f, true, 3691, 0.999f, L"99"}, {&burning, 1.0f, true, 3691, 1.0f, L"100"},
        {&burning, 0.5f, false, 3690, 0.5f, L""},      {&quenching, 0.0f, true, 3691, 1.0f, L"100"},
        {&quenching, 0.75f, false, 3691, 0.25f, L"25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fire);
        auto* running = new KVEntityCommand(c.type);
        // Progress made a full day ago no longer counts as recent.
        running->SetLastProgressDay(c.recent ? game.GetGameDay() : game.GetGameDay() - 1.0f);
        pile.SetRunningCommand(running);
        pile.SetFire(c.fire);
        KVProgressInfo progress;
        pile.GetProgressInfo(progress);
        EXPECT_EQ(progress.text.StringIndex(), c.text);
        EXPECT_FLOAT_EQ(progress.fraction, c.fraction);
        // The kind comes from the type's portraitslot key, 9 here.
        EXPECT_EQ(progress.kind, 9);
        if (c.progress.empty())
            EXPECT_TRUE(progress.text.Arguments().empty());
        else
            EXPECT_EQ(Arguments(progress.text),
                      (std::map<std::wstring, std::wstring>{{L"%COMMAND%", command}, {L"%PROGRESS%", c.progress}}));
    }
    // Without a command that shows progress nothing is filled.
    pile.SetRunningCommand(nullptr);
    KVProgressInfo untouched;
    // A value that the code would not produce here, so any write to the structure's kind shows.
    untouched.kind = -5;
    pile.GetProgressInfo(untouched);
    EXPECT_EQ(untouched.kind, -5);
}

TEST_F(CargoPileTexts, TheTooltipNamesTheArticleAndTheAmountRoundedUp) {
    TestPileType& type = Type("<article>BuildingHouses</article>");
    KVEntityCargoPile& pile = Pile(type, 12.2f);
    // 12.2 is shown as 13. The expected "#-1" below is a nested text that has no string index,
    // since no tip command is set.
    const RV3MacroString& tooltip = pile.GetTooltip();
    EXPECT_EQ(tooltip.StringIndex(), 3619);
    EXPECT_EQ(Arguments(tooltip), (std::map<std::wstring, std::wstring>{
                                      {L"%TITLE%", L"#" + std::to_wstring(Pair("BuildingHouses", 2))},
                                      {L"%CARGO%", L"13"},
                                      {L"%TOOLTIP%", L"#" + std::to_wstring(Pair("BuildingHouses", 3))},
                                      {L"%TIPCOMMAND%", L"#-1"}}));
    EXPECT_EQ(pile.GetDisplayName().StringIndex(), Pair("BuildingHouses", 2));
    EXPECT_EQ(pile.GetPortraitIndex(), 0u);
}

// Safe places for a new pile, on the navigation fixture's open field (land, x 0-11, z 6-11).
TEST(CargoPileSafePosition, ACandidateMustBeUsableLandAndKeepItsDistanceFromOtherPiles) {
    TestPileType            type;  // outlives the game's piles
    kvtest::NavigationWorld nav;
    KVGame&                 game = nav.game;
    // The index is built while there are no piles, and the piles are then inserted by hand.
    game.GetCargoPileIndex().Rebuild();

    const RV3Vector candidate(4.0f, 8.0f);
    // A pile at exactly 0.1 squared from the candidate, as floats work it out.
    const RV3Vector boundary(4.09999942779541f, 8.300000190734863f);
    // Guards the premise of the test: 0.1 squared plus 0.3 squared is 0.1, but the edge case holds
    // only if the float result equals 0.1f exactly.
    ASSERT_EQ(candidate.DistanceSquared(boundary), 0.1f);
    auto* onEdge = new KVEntityCargoPile(&type, &nav.session);
    onEdge->SetPlacement(boundary, 0.0f);
    game.GetCargoPileIndex().Insert(onEdge, true);

    const RV3Vector crowded(7.0f, 8.0f);
    auto* near = new KVEntityCargoPile(&type, &nav.session);
    // 0.2 away, so the squared distance is 0.04, below the required 0.1.
    near->SetPlacement(RV3Vector(7.0f, 8.2f), 0.0f);
    game.GetCargoPileIndex().Insert(near, true);

    const RV3Vector offMap(40.0f, 0.5f);
    const RV3Vector fallback(1.0f, 1.0f);
    // Candidates are tried in order and the first that passes wins. The pile at exactly 0.1 does
    // not block its candidate, so only a smaller squared distance is too close.
    EXPECT_EQ(KVEntityCargoPile::FindSafePosition(game, {offMap, crowded, candidate}, &fallback), candidate);
    // The fallback is returned as given, although it lies outside the open field. With a null
    // fallback the search throws instead.
    EXPECT_EQ(KVEntityCargoPile::FindSafePosition(game, {offMap, crowded}, &fallback), fallback);
    EXPECT_EQ(ThrownMessage([&] { KVEntityCargoPile::FindSafePosition(game, {crowded}, nullptr); }),
              "Could not find safe pos for cargo pile and no default pos was given.");

    // Just inside the distance is too close.
    onEdge->SetPlacement(RV3Vector(boundary.x, std::nextafter(boundary.y, 8.0f)), 0.0f);
    EXPECT_EQ(KVEntityCargoPile::FindSafePosition(game, {candidate}, &fallback), fallback);
}

// A pile a brigade drops joins the game's pile list, not the index, and is placed after it is
// listed: the square queries must still find it, for the supply draw and for the next pile's place.
TEST(CargoPileSafePosition, APileDroppedInPlayIsFoundWhereItWasPlaced) {
    TestPileType            type;
    kvtest::NavigationWorld nav;
    KVGame&                 game = nav.game;
    game.GetCargoPileIndex().Rebuild();
    auto* dropped = new KVEntityCargoPile(&type, &nav.session);
    game.AddCargoPile(dropped);
    // Placed after it was listed, on purpose: a lookup that remembered the position from the time
    // of listing would miss the pile.
    dropped->SetPlacement(RV3Vector(7.0f, 8.2f), 0.0f);

    std::vector<KVEntityCargoPile*> found;
    game.QueryCargoPilesInSquare(RV3Vector(7.0f, 8.0f), 1.0f, found);
    EXPECT_EQ(found, std::vector<KVEntityCargoPile*>{dropped});
    game.QueryCargoPilesInSquare(RV3Vector(3.0f, 8.0f), 1.0f, found);
    // The vector still held the pile from the first query, so this also shows that a query empties
    // its output before filling it.
    EXPECT_TRUE(found.empty());

    const RV3Vector crowded(7.0f, 8.0f), candidate(4.0f, 8.0f), fallback(1.0f, 1.0f);
    EXPECT_EQ(KVEntityCargoPile::FindSafePosition(game, {crowded, candidate}, &fallback), candidate);
}

}  // namespace

namespace {

// A pile leaves the list of the path region it lies in as it ends.
TEST(CargoPileRegion, AnEndingPileLeavesItsPathRegionsList) {
    TestPileType            type;
    kvtest::NavigationWorld nav;
    KVGame&                 game = nav.game;
    auto* pile = new KVEntityCargoPile(&type, &nav.session);
    RV3PtrListIterTypes::tracked_iterator<KVEntityCargoPile> listed = game.AddCargoPile(pile);
    // Both links are needed: the region's list refers to the pile, and the pile knows its region,
    // which is how it finds the list to leave when Erase ends it.
    nav.field->AddCargoPile(KVPathRegion::ObjectRef(listed));
    pile->SetPathRegion(nav.field);
    ASSERT_EQ(nav.field->GetCargoPiles().size(), 1u);
    game.GetCargoPiles().Erase(listed);
    EXPECT_TRUE(nav.field->GetCargoPiles().empty());
}

}  // namespace

namespace {

// The side panel of a selected pile.
using PilePanel = SidePanelWindows;

TEST_F(CargoPiles, AFullRebuildOfThePileSidePanelHidesThePillarsAndTheInfoPanels) {
    KVEntityCargoPile& pile = Pile(Type(""), 5.0f);
    PilePanel panel;
    // The mask decides which parts of the panel FillSidePanel redraws, so it has to be set before
    // the call.
    host.game.GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
    pile.FillSidePanel(panel);
    EXPECT_FALSE(panel.nearPillar->IsVisible());
    EXPECT_FALSE(panel.midPillar->IsVisible());
    EXPECT_FALSE(panel.controlButtons[0]->IsVisible());
    EXPECT_FALSE(panel.controlButtons[1]->IsVisible());
    EXPECT_EQ(panel.infoPanelsHidden, 1);
    EXPECT_FALSE(panel.statusIcons->IsVisible()) << "the details panel is not shown";

    // A redraw of the status rows alone leaves the pillars and empties the rows, shown with the details.
    panel.nearPillar->SetVisible(true);
    panel.panelFlags = KVSelectionPanel::kDetailsPanel;
    panel.statusIcons->AddSprite(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    host.game.GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshStatusIcons);
    pile.FillSidePanel(panel);
    EXPECT_TRUE(panel.nearPillar->IsVisible());
    // Still the one call from the full rebuild, so this redraw did not hide the info panels again.
    EXPECT_EQ(panel.infoPanelsHidden, 1);
    EXPECT_TRUE(panel.statusIcons->IsVisible());
    EXPECT_TRUE(panel.statusIcons->GetQuads().empty());
}

}  // namespace

namespace {

TEST_F(CargoPiles, ThePileAnchorIsKeptOnScreenOnlyWhenAskedTo) {
    RV3Camera camera{nullptr};
    kvworldtest::StandInView view;
    view.camera = &camera;
    camera.SetAspectRatio(1.0f);
    // The camera has to be moved and aimed before UpdateMatrices, since the anchors are worked out
    // from the finished matrices.
    camera.MoveBy(1.0f, gfx9::D3DXVECTOR3(0.0f, 2.0f, -10.0f));
    camera.LookAt(gfx9::D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const gfx9::D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    camera.UpdateMatrices(&up);
    game.SetWorldView(&view);
    KVEntityCargoPile& pile = Pile(Type(""), 5.0f);
    // The second ground coordinate runs along the world's x axis, so -3 puts the pile to the left
    // for a camera that looks along z.
    pile.SetPlacement(RV3Vector(0.0f, -3.0f), 0.0f);  // left of the view's centre
    RV3EntityGUIWindow window(nullptr);
    window.SetRect(0.0f, 0.0f, 1.6f, 1.0f);
    const RV3Vector box(0.2f, 0.1f);
    RV3Vector free, kept, point;
    // The fourth argument asks for the box to be kept on screen. The two calls differ in it, so
    // the gap between free.x and kept.x is due to it alone; the last argument may be null when the
    // pile's own point is not wanted.
    pile.GetScreenAnchor(free, &window, true, false, box, &point);
    pile.GetScreenAnchor(kept, &window, true, true, box, nullptr);
    EXPECT_LT(free.x, 0.0f);
    EXPECT_FLOAT_EQ(kept.x, 0.0f) << "pushed back inside the window";
    EXPECT_LT(point.x, 0.0f) << "the pile's own point lies left too";
    // The anchor is the left edge of the box, so half of the width, 0.1, is added to reach its
    // centre.
    EXPECT_NEAR(free.x + box.x / 2.0f, point.x, 0.2f) << "the box is centred near it";
    RV3Vector over;
    pile.GetScreenAnchor(over, &window, false, false, box, nullptr);
    EXPECT_NE(over.y, free.y) << "over the pile, a unit higher";
    // The view and the camera are locals of this test, while the game belongs to the fixture and
    // outlives them, so the pointer must be taken back.
    game.SetWorldView(nullptr);
}

}  // namespace
