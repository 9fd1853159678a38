// What a trade route does over time: its path search, its building days, the
// goods flow between its ends, its interruptions and bombardment, and its caravans.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../../support/ScopedLanguageTables.h"
#include "../world/SidePanelWindows.h"
#include "../world/core/StandInView.h"
#include "TradeRouteFixture.h"
#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVCommandButtonInfo.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/present/KVTradeRoutePresenter.h"
#include "game/units/KVEntityUnit.h"
#include "game/cities/KVCity.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldView.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using kvroutetest::Node;
using State = KVTradeRoute::RouteState;

// Drives routes through game time and checks what their thinking, goods flow, caravans and
// commands change. The clock and the route move apart: Advance steps the calendar, Think lets the
// route use the days gone by, and StampTime closes the pass so that the next Think counts only the
// days added since. Tests set supplies, the calendar day or the camera by hand, which lets the
// expected figures be worked out from the tuning values. The later tests run commands through the
// route and read the result back from its buttons, tooltip, status line and side panel. Tests that
// loop over cases clear the route list between passes.
class TradeRouteThink : public kvroutetest::TradeRouteTest {
protected:
    // A route built and active, its build finished at once.
    KVTradeRoute& Active(KVTradeRoute& route) {
        // The tuning is shared by the whole game, so the ordinary rate is put back before
        // returning; otherwise a later rebuild or another route would also finish at once.
        const float rate = game.GetTuning().tradeRouteBuildKmPerDay;
        game.EditTuning().tradeRouteBuildKmPerDay = 1.0e6f;
        RunToBuilt(route);
        // A hundredth of a day at a million a day gives 10000, far above the longest build length
        // of 60, so the next Think completes the build.
        Advance(0.01f);
        route.Think();
        route.StampTime();
        game.EditTuning().tradeRouteBuildKmPerDay = rate;
        EXPECT_EQ(route.GetState(), State::Active);
        return route;
    }
    // The days arrive as one frame, so the route sees a long span as a single step. Without the
    // stamp at the end, the next pass would count the same days again.
    void ThinkAfter(KVTradeRoute& route, float days) {
        Advance(days);
        route.Think();
        route.StampTime();
    }
};

TEST_F(TradeRouteThink, AFailedSearchDetachesTheRouteAndTellsOnlyThePlayer) {
    // The recorded captions and errors are emptied in each pass, so the single caption expected
    // for faction 0 cannot be left over from faction 1.
    for (int32_t faction : {1, 0}) {
        events->captions.clear();
        events->errors.clear();
        kvsynth::City& home = AddCity(RV3Vector(5.0f, 5.0f), faction);
        Node& from = AddNode(RV3Vector(5.0f, 6.0f), faction, &home);
        // A land node out at sea: no land path reaches it.
        Node& to = AddNode(RV3Vector(Shore() + 8.0f, 6.0f), faction);
        KVTradeRoute* route = Make(from.GetID(), to.GetID());
        ASSERT_NE(route, nullptr);
        // The helper runs while the state is Initializing, for at most 40 frames, so it also
        // returns when the search fails and the route goes to Detaching.
        RunToBuilt(*route);
        EXPECT_EQ(route->GetState(), State::Detaching) << faction;
        EXPECT_FALSE(from.GetTradeRoute().IsValid()) << faction;
        EXPECT_TRUE(route->GetPathRequests().empty()) << faction;
        if (faction == 1) {
            EXPECT_TRUE(events->captions.empty()) << "a computer faction's route goes silently";
            EXPECT_TRUE(events->errors.empty());
        } else {
            ASSERT_EQ(events->captions.size(), 1u);
            EXPECT_EQ(events->captions[0].StringIndex(), 5404) << "Formatting::ErrorNotice";
            EXPECT_EQ(events->errors, (std::vector<int32_t>{4})) << "cmderrpathnotfound";
        }
        // Detaching is a state of its own that lasts until the next Think; only then does the
        // route turn to Delete.
        route->Think();
        EXPECT_EQ(route->GetState(), State::Delete);
    }
}

TEST_F(TradeRouteThink, ARouteBuildsAtTheBuildRateOverItsLengthLimitedToTenToSixty) {
    struct Case {
        const char* name;
        bool water;
        float length;
        // Zero marks the row whose expected rate is worked out from the measured length instead.
        float perDay;  // of the build rate (6)
    };
    // A length of 62 builds as 60, which is 6 / 60 = 0.1 a day, and a length of 5 builds as 10,
    // which is 0.6 a day. The water row has the same build length of 10 at twice the rate, so 1.2
    // a day.
    const Case cases[] = {
        {"long land route: 60", false, 62.0f, 6.0f / 60.0f},
        {"short land route: 10", false, 5.0f, 6.0f / 10.0f},
        {"land route of 30: its own length", false, 30.0f, 0.0f},
        {"short water route: twice as fast", true, 5.0f, 12.0f / 10.0f},
    };
    for (const Case& c : cases) {
        KVTradeRoute& route = c.water ? WaterRoute(c.length) : LandRoute(c.length);
        RunToBuilt(route);
        ASSERT_EQ(route.GetState(), State::Building) << c.name;
        EXPECT_NEAR(route.GetLength(), c.length, 0.5f) << c.name;
        // The search may lay a path slightly longer or shorter than the straight 30 units, and
        // between the limits that difference shows in the build, so the route's own length is
        // used.
        const float perDay = c.perDay > 0.0f ? c.perDay : 6.0f / route.GetLength();
        // Half a day keeps even the fastest row unfinished, at 0.5 * 1.2 = 0.6; a longer wait
        // could run into the end of the build and hide the rate.
        ThinkAfter(route, 0.5f);
        EXPECT_NEAR(route.GetBuild(), 0.5f * perDay, 1e-4f) << c.name;
        game.GetTradeRoutes().Clear();
    }
}

// The game's own texts, loaded for the notices a route posts.
struct GameTexts {
    // The member that scopes the language tables is constructed before this body runs and
    // destroyed with the object, so the texts loaded here last as long as the GameTexts variable
    // of a test.
    GameTexts() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English");
        LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
    }
    ScopedLanguageTables tables;
};

// The text put into the element of that id of a log line, and an attribute of one.
std::wstring Filled(const RV3XMLTree& markup, const wchar_t* id) {
    const RV3XMLTree* slot = markup.FindChildById(id, true);
    // A missing element gives a visible marker, so a failed comparison tells it apart from an
    // element that is present but empty.
    if (!slot) return L"<none>";
    std::wstring text;
    // Joins just the character data directly inside the element; text in nested elements is left
    // out, unlike in AllText.
    for (const RV3XMLElement* child : slot->GetChildren())
        if (const auto* data = dynamic_cast<const RV3XMLCData*>(child)) text += data->GetString().Get();
    return text;
}
// Walks the tree in document order, going down into nested elements. The pieces are joined without
// a separator, so a wording is found even where it runs across an element's border.
std::wstring AllText(const RV3XMLTree& markup) {
    std::wstring text;
    for (const RV3XMLElement* child : markup.GetChildren()) {
        if (const auto* data = dynamic_cast<const RV3XMLCData*>(child)) text += data->GetString().Get();
        if (const auto* tree = dynamic_cast<const RV3XMLTree*>(child)) text += AllText(*tree);
    }
    return text;
}
std::wstring Attribute(const RV3XMLTree& markup, const wchar_t* id, const wchar_t* name) {
    const RV3XMLTree* slot = markup.FindChildById(id, true);
    // A missing element and a missing attribute give the same marker.
    const auto* value = slot ? slot->FindAttribute(name) : nullptr;
    return value ? std::wstring(value->GetString().Get()) : L"<none>";
}

TEST_F(TradeRouteThink, AFinishedRouteTurnsActiveAndTellsOnlyThePlayersLogWithItsEndsAndRates) {
    GameTexts texts;
    game.EditTuning().tradeRouteIncomePerDay = 2.6f;
    struct Case {
        const char* name;
        int32_t     faction;
        int         endKind;  // 0 a city's node, else the kind of the end building
        const wchar_t* wording;  // a word only that notice has
    };
    // The wording tells the two kinds of notice apart, since a route to a mine reports its ore and
    // one between cities the goods it can carry. A null wording means that no notice is expected.
    const Case cases[] = {
        {"the player's route between cities", 0, 0, L"carries up to"},
        {"the player's route to a mine", 0, KVWorldObject::kTypeMine, L"its ore earns"},
        {"a computer faction's route", 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        events->logCategories.clear();
        events->logLines.clear();
        kvsynth::City& a = AddCity(RV3Vector(5.0f, 10.0f), c.faction);
        Node& from = AddNode(RV3Vector(5.0f, 11.0f), c.faction, &a);
        kvsynth::City& b = AddCity(RV3Vector(25.0f, 10.0f), c.faction);
        // In the mine row the end node has no owner and therefore trades for itself, so the notice
        // names the node and not the city beside it.
        Node& to = c.endKind ? AddNode(RV3Vector(25.0f, 11.0f), c.faction, nullptr, false, c.endKind)
                             : AddNode(RV3Vector(25.0f, 11.0f), c.faction, &b);
        KVTradeRoute* made = Make(from.GetID(), to.GetID());
        ASSERT_NE(made, nullptr) << c.name;
        KVTradeRoute& route = *made;
        RunToBuilt(route);
        // Ten days at 6 a day are 60 against a length of 20, three times what is needed, and the
        // build still stops at exactly 1.
        ThinkAfter(route, 10.0f);
        EXPECT_EQ(route.GetState(), State::Active) << c.name;
        EXPECT_FLOAT_EQ(route.GetBuild(), 1.0f) << c.name;
        EXPECT_EQ(route.GetMaxUpgradeLevel(), 1u) << "length 20 is of class 1";
        // The cost follows the length at one half: 20 gives 10 here, and further down 40 gives 20
        // and 12 gives 6.
        EXPECT_EQ(route.GetUnitCost(), 10) << c.name;
        if (!c.wording) {
            EXPECT_TRUE(events->logLines.empty()) << c.name;
            // This pass leaves the loop early, so it has to clear the routes itself before the
            // next case starts.
            game.GetTradeRoutes().Clear();
            continue;
        }
        ASSERT_EQ(events->logLines.size(), 1u) << c.name;
        EXPECT_EQ(events->logCategories[0], 17) << c.name;
        const RV3XMLTree& notice = *events->logLines[0];
        EXPECT_NE(AllText(notice).find(c.wording), std::wstring::npos) << c.name;
        EXPECT_EQ(Filled(notice, L"start"), route.GetStartObject()->GetDisplayName()) << c.name;
        EXPECT_EQ(Filled(notice, L"end"), route.GetEndObject()->GetDisplayName()) << c.name;
        // The links carry the positions of the route's ends as text, so the expected value is
        // formatted in the same way, with the shortest form of each coordinate.
        const RV3Vector start = route.GetStartPos(), end = route.GetEndPos();
        EXPECT_EQ(Attribute(notice, L"gotoanchorstart", L"gotopos"),
                  FormatWString(L"%g, %g", static_cast<double>(start.x), static_cast<double>(start.y)));
        EXPECT_EQ(Attribute(notice, L"gotoanchorend", L"gotopos"),
                  FormatWString(L"%g, %g", static_cast<double>(end.x), static_cast<double>(end.y)));
        EXPECT_EQ(Filled(notice, L"income"), L"3") << "the daily income, rounded";
        EXPECT_EQ(Filled(notice, L"capacity"), L"50") << "rate 10 over the five days of a rate period";
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteThink, TheFlowMovesTowardTwentyTimesThePressureDifferenceWithinTheRate) {
    struct Case {
        const char* name;
        float length;
        float endSupplies;  // of 100; the start is full
        float flow;
    };
    // The start is full at 1.0. An end at 50 of 100 leaves a difference of 0.5, which asks for 20
    // * 0.5 = 10; the short route's rate of 20 lets that through, while the route of 50 units is
    // held to 3.
    const Case cases[] = {
        {"pressure 0.5 asks 10, the rate 20 allows it", 12.0f, 50.0f, 10.0f},
        {"the rate 3 of a long unimproved route caps it", 50.0f, 50.0f, 3.0f},
        {"no difference, no flow", 12.0f, 100.0f, 0.0f},
    };
    for (const Case& c : cases) {
        KVTradeRoute& route = Active(LandRoute(c.length));
        auto* start = dynamic_cast<kvsynth::City*>(route.GetStartObject().Get());
        auto* end = dynamic_cast<kvsynth::City*>(route.GetEndObject().Get());
        ASSERT_TRUE(start && end);
        // Capacities of 100 on both sides make the supplies read as percentages, so the difference
        // in pressure follows directly from the two numbers set below.
        start->capacity = end->capacity = 100.0f;
        start->SetSupplies(100.0f);
        end->SetSupplies(c.endSupplies);
        // A step of 10 is long enough for the flow to go from zero to its target in one call.
        route.UpdateFlow(10.0f);
        EXPECT_NEAR(route.GetFlow(), c.flow, 1e-4f) << c.name;
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteThink, TheTransferMovesFlowTimesDaysOrAllTheSenderHas) {
    // A flow of 3 over 2 days moves 6. A sender with only 4 gives those 4 and ends at zero, not
    // below.
    for (auto [has, moved] : {std::pair{100.0f, 6.0f}, std::pair{4.0f, 4.0f}}) {
        KVTradeRoute& route = Active(LandRoute(50.0f));
        auto* start = dynamic_cast<kvsynth::City*>(route.GetStartObject().Get());
        auto* end = dynamic_cast<kvsynth::City*>(route.GetEndObject().Get());
        start->capacity = end->capacity = 100.0f;
        start->SetSupplies(100.0f);
        end->SetSupplies(0.0f);
        route.UpdateFlow(10.0f);
        ASSERT_FLOAT_EQ(route.GetFlow(), 3.0f);
        // The stock is changed after the flow has been settled, so the transfer runs at 3 a day in
        // both passes and what differs is the stock alone.
        start->SetSupplies(has);
        route.TransferGoods(2.0f);
        // What leaves one city arrives in the other; checking both sides would show goods lost or
        // made on the way.
        EXPECT_NEAR(start->GetSupplies(), has - moved, 1e-4f);
        EXPECT_NEAR(end->GetSupplies(), moved, 1e-4f);
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteThink, TheRecoveryRisesFromHalfADayAfterAnInterruptionToItsEnd) {
    KVTradeRoute& route = LandRoute(20.0f);
    game.SetGameDay(50.0f);
    route.Interrupt();
    // The recovery runs from day 0.5 to day 5 after the interruption, a span of 4.5. At 2.75 it is
    // (2.75 - 0.5) / 4.5 = 0.5; before the span it stays at 0 and after it at 1.
    for (auto [after, fraction] : {std::pair{0.4f, 0.0f}, {2.75f, 0.5f}, {5.0f, 1.0f}, {9.0f, 1.0f}}) {
        game.SetGameDay(50.0f + after);
        EXPECT_NEAR(route.GetRecoveryFraction(), fraction, 1e-4f) << after;
    }
    route.MarkForDeletion();
    game.SetGameDay(60.0f);
    // The stamp must still read 50 although the calendar stands at 60, which shows that the call
    // was ignored.
    route.Interrupt();
    EXPECT_FLOAT_EQ(route.GetLastInterrupt(), 50.0f) << "a detaching route takes no interruption";
}

TEST_F(TradeRouteThink, CaravansSpawnOneFromTheOriginUpToTheSpacingsShare) {
    struct Case {
        const char* name;
        bool water;
        float length;
        uint32_t most;
    };
    const Case cases[] = {
        {"30 land units: 2", false, 30.0f, 2},
        {"10 water units: 1", true, 10.0f, 1},
        {"5 land units: at least 1", false, 5.0f, 1},
    };
    // Day 200 falls between 180 and 270, the third quarter of a year of 360 days. The cargo limits
    // below depend on it.
    game.SetGameDay(200.0f);  // the third quarter: season factor 0.33
    for (const Case& c : cases) {
        KVTradeRoute& route = Active(c.water ? WaterRoute(c.length) : LandRoute(c.length));
        EXPECT_EQ(route.GetMaxCaravans(), c.most) << c.name;
        ThinkAfter(route, 0.1f);
        ASSERT_EQ(route.GetCaravans().size(), 1u) << c.name << ": a route without caravans spawns at once";
        const KVTradeCaravan& first = route.GetCaravans().front();
        // A caravan begins one unit along the path and not at zero, and it has not moved yet in
        // the pass that made it.
        EXPECT_FLOAT_EQ(first.pathPos, 1.0f) << c.name;
        EXPECT_EQ(first.lane, 1);
        EXPECT_EQ(first.state, KVTradeCaravan::CaravanState::Exiting);
        // The cargo is held to a range, from a quarter of the base up to but not including the
        // whole. On land the base is 50 * 0.33 = 16.5, so between 4.125 and 16.5; at sea it is 66,
        // so between 16.5 and 66.
        const float base = (c.water ? 200.0f : 50.0f) * 0.33f;
        EXPECT_GE(first.cargo, base * 0.25f) << c.name;
        EXPECT_LT(first.cargo, base * 1.0f) << c.name;
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteThink, CaravanBrigadesMoveAlongThePathHaltWhileInterruptedAndLeaveAtTheEnd) {
    game.SetGameDay(200.0f);
    KVTradeRoute& route = Active(LandRoute(30.0f));
    ThinkAfter(route, 0.1f);
    ASSERT_EQ(route.GetCaravans().size(), 1u);
    KVTradeCaravan& caravan = route.GetCaravans().front();
    ASSERT_TRUE(caravan.brigade.IsValid()) << "the caravan has a brigade to carry its cargo";
    // Held apart from the caravan, because the caravan's entry is removed from the route before
    // the end of this test while its brigade is still to be checked.
    KVBrigade& brigade = *caravan.brigade;
    EXPECT_EQ(brigade.GetTradeRoute().Get(), &route);
    EXPECT_NEAR(brigade.GetSupplies(), caravan.cargo, 1e-3f);
    EXPECT_EQ(game.GetFaction(route.GetOwnFactionIndex())->GetBrigades().count(brigade.GetID()), 1u)
        << "listed with the route's faction, as a caravan read from a saved game is";

    // Two days at 1.5 a day add 3 units to the starting point, which puts the caravan at 4.
    ThinkAfter(route, 2.0f);
    EXPECT_NEAR(caravan.pathPos, 1.0f + 1.5f * 2.0f, 1e-3f) << "1.5 a day away from the camera";
    route.Interrupt();
    ThinkAfter(route, 1.0f);
    EXPECT_NEAR(caravan.pathPos, 4.0f, 1e-3f) << "halted while interrupted";
    // Ten days are past the block of five, so the caravan moves again.
    game.SetGameDay(game.GetGameDay() + 10.0f);
    // Thirty days at 1.5 a day make 45 units, more than enough to get from 4 to the end at 30.
    ThinkAfter(route, 30.0f);  // the caravan reaches the far end in this pass
    ThinkAfter(route, 0.01f);
    // The route may have sent out new caravans by now, so the list need not be empty; what counts
    // is that none in it stands at the end.
    for (const KVTradeCaravan& left : route.GetCaravans())
        EXPECT_LT(left.pathPos, 30.0f) << "one that arrived away from the camera is removed in the same pass";
    // Removing a caravan must also release its brigade. Otherwise the brigade would stay in the
    // world and keep naming a route that no longer knows it.
    EXPECT_TRUE(brigade.IsPendingRemoval());
    EXPECT_FALSE(brigade.GetTradeRoute().IsValid());
}

TEST_F(TradeRouteThink, ACaravanMadeInTheCloseViewGetsItsUnitsAndEveryCaravanThinksWithTheGame) {
    struct Case {
        const char* name;
        float       blend;
        bool        inView;
        bool        units;
    };
    // Units need both conditions, a close view and a caravan inside it. The second row fails the
    // first and the third row fails the second.
    const Case cases[] = {
        {"shown close up", 0.0f, true, true},
        {"shown on the strategy map", 0.5f, true, false},
        {"out of view", 0.0f, false, false},
    };
    for (const Case& c : cases) {
        kvworldtest::StandInView view;
        view.blend = c.blend;
        game.SetWorldView(&view);
        KVTradeRoute& route = Active(LandRoute(30.0f));
        // Taken from the path at distance 1, the same place where a new caravan is put, so that
        // the view can be aimed at the caravan before it exists.
        RV3Vector origin;  // where the first caravan starts
        route.GetPath()->GetPointAtDistance(1.0f, origin);
        // With a reach of 1, a view centred 50 units away cannot take in the origin.
        view.shown = c.inView ? origin : RV3Vector(origin.x + 50.0f, origin.y);
        view.reach = 1.0f;
        ThinkAfter(route, 0.01f);
        ASSERT_EQ(route.GetCaravans().size(), 1u) << c.name;
        KVTradeCaravan& caravan = route.GetCaravans().front();
        ASSERT_TRUE(caravan.brigade.IsValid()) << c.name;
        KVBrigade& brigade = *caravan.brigade;
        EXPECT_EQ(brigade.AreUnitsCached(), c.units) << c.name;
        // A caravan with units starts invisible and fades in over later passes; one without units
        // has nothing to fade and counts as fully shown from the start.
        EXPECT_EQ(caravan.alpha, c.units ? 0.0f : 1.0f) << "units on the map fade in: " << c.name;
        EXPECT_NE(brigade.GetWorldPatch(), nullptr) << "in its world patch, for the scene to find: " << c.name;
        EXPECT_GE(brigade.GetSchedulerPriority(), 0) << "on the game's schedule: " << c.name;
        // The view is local to this pass and the game holds its plain address, so it is taken back
        // before the view goes out of scope.
        game.SetWorldView(nullptr);
        game.GetTradeRoutes().Clear();
        // The caravans' brigades live in the game's own list and not in the route, so clearing the
        // routes is not enough for a fresh start.
        game.GetBrigades().Clear();
    }
}

TEST_F(TradeRouteThink, UnitsOnTheMapFadeInLeavingTheirOriginAndOutAtTheirEnd) {
    kvworldtest::StandInView view;
    game.SetWorldView(&view);
    KVTradeRoute& route = Active(LandRoute(30.0f));
    // Aims the camera at the point where the caravan will appear; without units in view there
    // would be no fade to follow.
    route.GetPath()->GetPointAtDistance(1.0f, view.shown);
    view.reach = 1.0f;
    ThinkAfter(route, 0.01f);
    ASSERT_EQ(route.GetCaravans().size(), 1u);
    KVTradeCaravan& caravan = route.GetCaravans().front();
    ASSERT_TRUE(caravan.brigade.IsValid());
    KVBrigade& brigade = *caravan.brigade;
    ASSERT_TRUE(brigade.AreUnitsCached());
    // Three units are added by hand so that the fade has something to act on and one unit can take
    // another as its target.
    for (int i = 0; i < 3; ++i) brigade.AddUnitEntry(nullptr, false);  // made at once, on the map
    std::vector<KVEntityUnit*> units;
    for (const KVBrigade::UnitEntry& entry : brigade.GetUnits()) units.push_back(entry.unit.Get());
    ASSERT_EQ(units.size(), 3u);
    ASSERT_NE(units.back(), nullptr);
    // A target the units held is given up while they fade.
    units.front()->SetCombatTarget(units.back(), &brigade);
    // Compares the caravan's own alpha and the fade of the three units, because the value has to
    // be handed on to them in each pass.
    const auto expectFade = [&](float alpha, const char* when) {
        EXPECT_NEAR(caravan.alpha, alpha, 1e-4f) << when;
        for (const KVEntityUnit* unit : units) EXPECT_NEAR(unit->fading.fade, alpha, 1e-4f) << "each unit: " << when;
    };
    struct Step {
        float       days;
        float       alpha;
        const char* when;
    };
    // At 4 a day a tenth of a day adds 0.4, so the steps read 0.4 and 0.8, and the third would
    // reach 1.2 but is held at 1.
    for (const Step& step : {Step{0.1f, 0.4f, "fading in at 4 a day"}, Step{0.1f, 0.8f, "still fading in"},
                             Step{0.1f, 1.0f, "fully shown, never above"}}) {
        ThinkAfter(route, step.days);
        expectFade(step.alpha, step.when);
    }
    EXPECT_FALSE(units.front()->combatTarget.unit.IsValid());
    // The caravan leaves the Exiting state once it is fully shown, and this short extra pass gives
    // it the chance to do so.
    ThinkAfter(route, 0.01f);
    EXPECT_EQ(caravan.state, KVTradeCaravan::CaravanState::Normal);
    // Puts the caravan at its destination directly. The pass that follows both changes its state
    // and starts the fade, 1 - 4 * 0.1 = 0.6.
    caravan.pathPos = route.GetLength();  // at its end
    ThinkAfter(route, 0.1f);
    EXPECT_EQ(caravan.state, KVTradeCaravan::CaravanState::Entering);
    expectFade(0.6f, "fading out at its end");
    // The view is a local variable while the game lives on in the fixture, so its address must not
    // stay behind.
    game.SetWorldView(nullptr);
}

TEST_F(TradeRouteThink, RetreatingOrResumingAnExitingCaravanIsRefusedAndChangesNothing) {
    KVTradeRoute& route = Active(LandRoute(30.0f));
    // A caravan made with its defaults is in the Exiting state and faces forward, so the first
    // call has to throw, and it must do so before turning the caravan round.
    KVTradeCaravan caravan;
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { route.RetreatCaravan(caravan); }),
              "Caravan cannot be paused while entering or exiting the route.");
    EXPECT_TRUE(caravan.forward);
    // On the open road the same call is accepted: the state becomes Retreating and the direction
    // is reversed.
    caravan.state = KVTradeCaravan::CaravanState::Normal;
    caravan.pathPos = 5.0f;
    route.RetreatCaravan(caravan);
    EXPECT_EQ(caravan.state, KVTradeCaravan::CaravanState::Retreating);
    EXPECT_FALSE(caravan.forward);
}

TEST_F(TradeRouteThink, TheThreatScanTestsOneCandidateEachThinkInThePatchesThePathCrosses) {
    KVTradeRoute& route = LandRoute(20.0f);  // along y 11, in the first row of patches
    // The scan follows the patches that the path crosses, so the path has to be measured before
    // candidates can be found.
    RunToBuilt(route);
    // A patch is 92 / 8 = 11.5 units wide, so the path at y 11 runs in the first row. This city is
    // 3 units from it, within the catapult range of 4. The next one is 2 units away but at y 13,
    // in the second row, and the last is 9 units away.
    kvsynth::City& near = AddCity(RV3Vector(9.0f, 8.0f), 1);
    kvsynth::City& across = AddCity(RV3Vector(8.0f, 13.0f), 1);  // in reach, but in a patch the path misses
    kvsynth::City& far = AddCity(RV3Vector(18.0f, 2.0f), 1);     // out of reach
    route.RestartThreatScan();
    size_t before = 0;
    // The scan spreads its work over many calls, so the test gives it more calls than there are
    // cities to look at.
    for (int think = 0; think < 30; ++think) {
        route.ScanThreats();
        EXPECT_LE(route.GetThreats().size(), before + 1) << "one candidate a think";
        before = route.GetThreats().size();
    }
    std::vector<uint32_t> ids;
    // The order in which the scan meets the cities is not part of the rule, so both lists are
    // sorted before they are compared.
    for (const auto& threat : route.GetThreats()) ids.push_back(threat->GetID());
    std::sort(ids.begin(), ids.end());
    std::vector<uint32_t> expected = {route.GetStartObject()->GetID(), route.GetEndObject()->GetID(), near.GetID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected) << "the route's own cities count too; the bombardment check skips them";
    (void)across;
    (void)far;
}

TEST_F(TradeRouteThink, BombardmentInterruptsOnlyForOrAgainstThePlayerFromStrongWalls) {
    struct Case {
        const char* name;
        int32_t routeFaction, cityFaction;
        float walls, hitPoints;
        bool interrupts;
    };
    // Faction 0 is the player. The first two rows swap the sides, and the others each break one
    // condition: a hostile owner, the player's part in it, finished walls, and hit points that
    // reach the defence value of 100. Exactly 100 is enough and 99 is not.
    const Case cases[] = {
        {"player's city against a computer's route", 1, 0, 1.0f, 100.0f, true},
        {"a computer's city against the player's route", 0, 1, 1.0f, 100.0f, true},
        {"the route's own faction", 0, 0, 1.0f, 100.0f, false},
        {"two computer factions", 1, 2, 1.0f, 100.0f, false},
        {"walls not finished", 1, 0, 0.9f, 100.0f, false},
        {"walls too weak", 1, 0, 1.0f, 99.0f, false},
    };
    for (const Case& c : cases) {
        KVTradeRoute& route = Active(LandRoute(20.0f, c.routeFaction));
        // Two units from the path at y 11, so the city is in catapult range and distance does not
        // decide the outcome.
        kvsynth::City& city = AddCity(RV3Vector(15.0f, 9.0f), c.cityFaction);
        city.SetWalls(c.walls);
        city.SetHitPoints(c.hitPoints);
        route.RestartThreatScan();
        // One candidate is tested per call, so the threats have to be gathered over several calls
        // before the bombardment check has anything to work on.
        for (int think = 0; think < 20; ++think) route.ScanThreats();
        // A new route's stamp lies before day zero, so a last interruption of exactly 30 can only
        // come from the check that follows.
        game.SetGameDay(30.0f);
        route.CheckBombardment();
        EXPECT_EQ(route.GetLastInterrupt() == 30.0f, c.interrupts) << c.name;
        game.GetTradeRoutes().Clear();
    }
}

}  // namespace

namespace {

using State = KVTradeRoute::RouteState;

// Adds a way to run a command by its kind and access to a faction's totals, since upgrades depend
// on what the faction earns and spends.
class TradeRouteCommands : public kvroutetest::TradeRouteTest {
protected:
    // The command and its type exist only during this call, so the route has to be finished with
    // both when ExecuteCommand returns.
    int32_t Run(KVTradeRoute& route, int32_t kind) {
        kvworldtest::TestCommandType type(kind, "routecommand");
        KVEntityCommand command(&type);
        return route.ExecuteCommand(&command);
    }
    void ThinkAfter(KVTradeRoute& route, float days) {
        Advance(days);
        route.Think();
        route.StampTime();
    }
    kvworldtest::TestFaction& Faction(int32_t index) {
        // Casting to a reference throws if the faction is of another type, so the tests need no
        // null check.
        return dynamic_cast<kvworldtest::TestFaction&>(*game.Factions().GetFaction(index));
    }
};

TEST_F(TradeRouteCommands, UpgradesRaiseTheRateUpToTheLengthClassAndRebuildTheRoute) {
    using Cmd = KVEntityCommandType;
    // An income of 100 and no expenses, so money does not stand in the way of the first two
    // upgrades.
    Faction(0).SetTotals(100, 0);
    // This rate stays for the whole test, because each level change starts the build over and a
    // hundredth of a day must finish it again.
    game.EditTuning().tradeRouteBuildKmPerDay = 1.0e6f;
    KVTradeRoute& route = LandRoute(40.0f);
    RunToBuilt(route);
    ThinkAfter(route, 0.01f);
    ASSERT_EQ(route.GetState(), State::Active);
    ASSERT_EQ(route.GetMaxUpgradeLevel(), 2u) << "a length of 40 is of class 2";
    EXPECT_FLOAT_EQ(route.GetTradeRate(), 5.0f);
    EXPECT_EQ(route.GetUnitCost(), 20);
    // The base level costs nothing to keep; the unit cost of 20 is charged per level gained, which
    // gives 40 at level two.
    EXPECT_EQ(route.GetCurrentCost(), 0);
    for (uint32_t level : {1u, 2u}) {
        EXPECT_EQ(Run(route, Cmd::kUpgradeTradeRoute), 1);
        EXPECT_EQ(route.GetUpgradeLevel(), level);
        EXPECT_EQ(route.GetState(), State::Building) << "a level change builds the route anew";
        EXPECT_FLOAT_EQ(route.GetBuild(), 0.0f);
        // Brings the route back to Active before the next upgrade is asked for.
        ThinkAfter(route, 0.01f);
    }
    EXPECT_FLOAT_EQ(route.GetTradeRate(), 20.0f);
    EXPECT_EQ(route.GetCurrentCost(), 40);
    // The faction could still pay for a third level, so it is the length class of 2 that forbids
    // it.
    EXPECT_FALSE(route.CanUpgrade()) << "a third upgrade is refused";
    Run(route, Cmd::kUpgradeTradeRoute);
    EXPECT_EQ(route.GetUpgradeLevel(), 2u);

    EXPECT_EQ(Run(route, Cmd::kDowngradeTradeRoute), 1);
    EXPECT_EQ(route.GetUpgradeLevel(), 1u);
    // The totals are set by hand and do not follow the route's own cost. One more level at 20
    // would bring the expenses to 101 against an income of 100.
    Faction(0).SetTotals(100, 81);  // 20 more would pass the income
    // The downgrade has also sent the route back to building. This pass finishes it, so the Active
    // state checked after the refusal shows that no rebuild was started.
    ThinkAfter(route, 0.01f);
    Run(route, Cmd::kUpgradeTradeRoute);
    EXPECT_EQ(route.GetUpgradeLevel(), 1u) << "an unaffordable upgrade changes nothing";
    EXPECT_EQ(route.GetState(), State::Active);

    EXPECT_EQ(Run(route, Cmd::kDeleteTradeRoute), 1);
    EXPECT_EQ(route.GetState(), State::Detaching);
    // A downgrade from level 1 would be possible on a working route, so the unchanged level is due
    // to the detaching alone.
    Run(route, Cmd::kDowngradeTradeRoute);
    EXPECT_EQ(route.GetUpgradeLevel(), 1u) << "a detaching route keeps its level";
}

}  // namespace

namespace {

// The value of a macro string's argument, as shown; "<none>" without one.
// The icon sheet's cell a sprite shows (16 by 16 cells).
int32_t IconCell(const RV3SpriteQuad& quad) {
    // The smallest u and v give the cell's corner whatever the order of the quad's points, so a
    // mirrored sprite yields the same cell.
    float u = 1.0f, v = 1.0f;
    for (const auto& uv : quad.uv) u = std::min(u, uv[0]), v = std::min(v, uv[1]);
    // Rows count in sixteens: a corner at u 3/16 and v 2/16 is cell 2 * 16 + 3 = 35.
    return static_cast<int32_t>(v * 16.0f) * 16 + static_cast<int32_t>(u * 16.0f);
}

std::wstring Argument(const RV3MacroString& text, const wchar_t* name) {
    // Names are compared whole, with their percent signs, and the first match is taken.
    for (const auto& argument : text.Arguments())
        if (argument->Name() == name) return argument->ValueText();
    return L"<none>";
}

TEST_F(TradeRouteCommands, ThePanelOffersDeleteAndTheLevelChangesTheRouteCanTake) {
    using Err = KVEntityCommandType::KVCommandError;
    struct Case {
        const char* name;
        bool        water;
        float       length;
        int         upgrades;  // executed before the panel is read
        int32_t     expenses;  // of an income of 100
        int32_t     baseCost, upgradeCode, downgradeCode;
    };
    // In the last row 81 and the cost of 20 make 101, over the income of 100, and the button then
    // carries a different code from one whose level change the route cannot take at all.
    const Case cases[] = {
        {"a land route of 40 can go up", false, 40.0f, 0, 0, 20, Err::kErrNone, Err::kErrNotsupported},
        {"two levels up it is at its highest", false, 40.0f, 2, 0, 20, Err::kErrNotsupported, Err::kErrNone},
        {"a short land route has no level to gain", false, 12.0f, 0, 0, 6, Err::kErrNotsupported,
         Err::kErrNotsupported},
        {"a sea route changes no level", true, 40.0f, 0, 0, 20, Err::kErrNotsupported, Err::kErrNotsupported},
        {"an upgrade the income cannot carry", false, 40.0f, 0, 81, 20, Err::kErrUnknown, Err::kErrNotsupported},
    };
    for (const Case& c : cases) {
        Faction(0).SetTotals(100, c.expenses);
        game.EditTuning().tradeRouteBuildKmPerDay = 1.0e6f;
        KVTradeRoute& route = c.water ? WaterRoute(c.length) : LandRoute(c.length);
        RunToBuilt(route);
        // The levels are read from an active route, so the build is finished here and again after
        // each upgrade in the loop.
        ThinkAfter(route, 0.01f);
        for (int i = 0; i < c.upgrades; ++i) {
            Run(route, KVEntityCommandType::kUpgradeTradeRoute);
            ThinkAfter(route, 0.01f);
        }
        EXPECT_EQ(route.GetUnitCost(), c.baseCost) << c.name;
        KVCommandPanelButtons buttons;
        route.GetCommands(buttons, 1);
        // The three buttons keep their places whatever the route can do; one that cannot be used
        // stays there and carries its error code.
        EXPECT_EQ(buttons[0].name, "deletetraderoute") << c.name;
        EXPECT_EQ(buttons[0].errorCode, 0) << c.name;
        EXPECT_EQ(buttons[1].name, "upgradetraderoute") << c.name;
        EXPECT_EQ(buttons[1].errorCode, c.upgradeCode) << c.name;
        EXPECT_EQ(buttons[2].name, "downgradetraderoute") << c.name;
        EXPECT_EQ(buttons[2].errorCode, c.downgradeCode) << c.name;
        const uint32_t level = route.GetUpgradeLevel();
        // The panel and the command must agree: where the button shows an error, running the
        // command anyway may not change the level.
        Run(route, KVEntityCommandType::kUpgradeTradeRoute);
        if (c.upgradeCode != 0) {
            EXPECT_EQ(route.GetUpgradeLevel(), level) << "refused, it changes nothing: " << c.name;
        }
        // Deleting detaches the route at once, and the same button set is then filled again to
        // show that both level changes are closed.
        Run(route, KVEntityCommandType::kDeleteTradeRoute);
        route.GetCommands(buttons, 1);
        EXPECT_EQ(buttons[1].errorCode, Err::kErrNotsupported) << "nothing but delete while detaching: " << c.name;
        EXPECT_EQ(buttons[2].errorCode, Err::kErrNotsupported) << c.name;
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteCommands, TheTooltipAndTheStatusLineSayWhatTheRouteDoesNow) {
    GameTexts texts;
    game.EditTuning().tradeRouteIncomePerDay = 4.0f;
    kvsynth::City& home = AddCity(RV3Vector(17.0f, 10.0f), 0);
    Node& from = AddNode(RV3Vector(5.0f, 11.0f), 0);  // its own start object, named "node"
    Node& to = AddNode(RV3Vector(17.0f, 11.0f), 0, &home);
    KVTradeRoute* made = Make(from.GetID(), to.GetID());
    ASSERT_NE(made, nullptr);
    KVTradeRoute& route = *made;
    RunToBuilt(route);
    ASSERT_EQ(route.GetState(), State::Building);
    const float rate = game.GetTuning().tradeRouteBuildKmPerDay;
    // Turns a wanted share of the build into days. At a length of 12 and a rate of 6 this is 0.375
    // * 12 / 6 = 0.75 of a day.
    ThinkAfter(route, 0.375f * KVTradeRoute::GetBuildLength(route.GetLength()) / rate);
    ASSERT_NEAR(route.GetBuild(), 0.375f, 1e-4f);
    const RV3MacroString& building = route.GetStatusLine();
    EXPECT_EQ(building.StringIndex(), 5469) << "Formatting::traderoutestatusbuild";
    // The same 37.5 percent appears in two ways: the status line goes down to the step of five,
    // 35, and the tooltip drops the fraction and shows 37.
    EXPECT_EQ(Argument(building, L"%BLOCKED%"), L"35") << "steps of five";
    const RV3MacroString* tooltip = route.FillTooltip();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->StringIndex(), 5462) << "Formatting::traderoutetooltip";
    EXPECT_NE(Argument(*tooltip, L"%ROUTEDESC%").find(L"37 in a hundred"), std::wstring::npos)
        << "the build in whole hundredths";
    EXPECT_EQ(Argument(*tooltip, L"%GOLDCLR%"), L"#fff");
    EXPECT_EQ(Argument(*tooltip, L"%GOLDRATE%"), L"0") << "no gold before it trades";

    ThinkAfter(route, 10.0f);
    ASSERT_EQ(route.GetState(), State::Active);
    home.capacity = 100.0f;
    home.SetSupplies(10.0f);  // the city at the end asks a little less than the empty node
    route.UpdateFlow(10.0f);
    // The node at the start is empty and the city at the end is a tenth full, so the flow is 20 *
    // (0 - 0.1) = -2. The negative sign means that goods run from the end to the start.
    ASSERT_NEAR(route.GetFlow(), -2.0f, 1e-4f);
    tooltip = route.FillTooltip();
    ASSERT_NE(tooltip, nullptr);
    const std::wstring description = Argument(*tooltip, L"%ROUTEDESC%");
    EXPECT_NE(description.find(L"Carrying 10 "), std::wstring::npos) << "a flow of 2 a day over five days";
    // If the city's name were missing, its position would be the largest value there is and the
    // comparison would fail.
    EXPECT_LT(description.find(L"city"), description.find(L"node")) << "goods run from the end: its name first";
    EXPECT_EQ(Argument(*tooltip, L"%GOLDCLR%"), L"#4f4");
    EXPECT_EQ(Argument(*tooltip, L"%GOLDDIR%"), L"+");
    EXPECT_EQ(Argument(*tooltip, L"%GOLDRATE%"), L"4");
    EXPECT_EQ(Argument(*tooltip, L"%MAXFOOD%"), L"100") << "the rate 20 of a short route over five days";
    const RV3MacroString& trading = route.GetStatusLine();
    EXPECT_EQ(trading.StringIndex(), 5471) << "Formatting::traderoutestatusauto";
    // The status line keeps the sign of the flow, -2 * 5 = -10, while the tooltip gives the plain
    // amount and shows the direction by the order of the names.
    EXPECT_EQ(Argument(trading, L"%RATE%"), L"-10");

    route.Interrupt();
    const float interrupted = game.GetGameDay();
    struct Step {
        float        after;
        int32_t      text;
        const wchar_t* blocked;
    };
    // The blocked share is what is left of the recovery: everything at once, half after 2.75 days,
    // as (2.75 - 0.5) / 4.5 is 0.5, and just past five days the line goes back to the trading
    // text, which has no such argument.
    for (const Step& s : {Step{0.0f, 5470, L"100"}, Step{2.75f, 5470, L"50"}, Step{5.01f, 5471, L"<none>"}}) {
        game.SetGameDay(interrupted + s.after);
        const RV3MacroString& status = route.GetStatusLine();
        EXPECT_EQ(status.StringIndex(), s.text) << s.after;
        EXPECT_EQ(Argument(status, L"%BLOCKED%"), s.blocked) << s.after;
    }
    // One day in, the route is still blocked, so the tooltip must show the income in another
    // colour and give the reason.
    game.SetGameDay(interrupted + 1.0f);
    tooltip = route.FillTooltip();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(Argument(*tooltip, L"%GOLDCLR%"), L"#f44");
    EXPECT_NE(Argument(*tooltip, L"%ROUTEDESC%").find(L"Fighting blocks"), std::wstring::npos);

    const RV3MacroString* details = route.GetDetailsText(3);
    // Both calls return the same record, so asking for the details rewrites what the tooltip
    // pointer shows; a caller who needs the earlier text has to read it first.
    ASSERT_EQ(details, tooltip) << "the panel's entries show the tooltip's record";
    EXPECT_EQ(Argument(*details, L"%TIPCOMMAND%"), L"") << "without the input hints";
    EXPECT_EQ(route.TooltipWidth(), 460.0f);

    route.MarkForDeletion();
    // Detaching becomes Delete in this pass, and it is the deleted state that leaves the tooltip
    // empty.
    ThinkAfter(route, 0.01f);
    EXPECT_EQ(route.FillTooltip(), nullptr) << "a deleted route shows nothing";
    EXPECT_EQ(route.TooltipWidth(), 0.0f) << "the record is cleared, its width too";
}

}  // namespace

namespace {

TEST_F(TradeRouteCommands, TheSidePanelHidesTheCityControlsAndShowsTheStatusLineAsItChanges) {
    GameTexts texts;
    KVTradeRoute& route = LandRoute(20.0f);
    RunToBuilt(route);
    ASSERT_EQ(route.GetState(), State::Building);
    SidePanelWindows panel;
    // The mask decides which parts of the panel are filled. With everything asked for, the
    // controls that belong to cities are hidden as well.
    game.GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
    route.FillSidePanel(panel);
    EXPECT_FALSE(panel.nearPillar->IsVisible());
    EXPECT_FALSE(panel.midPillar->IsVisible());
    EXPECT_FALSE(panel.controlButtons[0]->IsVisible()) << "a route has no stockpile buttons";
    EXPECT_EQ(panel.infoPanelsHidden, 1);
    EXPECT_EQ(panel.unitTextMacros[0].StringIndex(), 5469) << "Formatting::traderoutestatusbuild";
    EXPECT_EQ(Argument(panel.unitTextMacros[0], L"%BLOCKED%"), L"0");

    // Only the status line is asked for again, once the route has built a quarter.
    const float rate = game.GetTuning().tradeRouteBuildKmPerDay;
    // A quarter of a build length of 20 at 6 a day takes about 0.83 of a day.
    ThinkAfter(route, 0.25f * KVTradeRoute::GetBuildLength(route.GetLength()) / rate);
    // Shown again by hand: a full refresh would hide the pillar, so if it stays visible only the
    // status part was refreshed.
    panel.nearPillar->SetVisible(true);
    game.GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshStatusIcons);
    route.FillSidePanel(panel);
    EXPECT_TRUE(panel.nearPillar->IsVisible()) << "the pillars stay as they are";
    EXPECT_EQ(panel.infoPanelsHidden, 1);
    EXPECT_EQ(Argument(panel.unitTextMacros[0], L"%BLOCKED%"), L"25");
    ASSERT_EQ(panel.statusIcons->GetQuads().size(), 1u) << "one status icon, no direction while it builds";
    EXPECT_EQ(IconCell(panel.statusIcons->GetQuads()[0]), KVTradeRoutePresenter::kIconBuilding);
}

TEST_F(TradeRouteCommands, TheSidePanelShowsBothEndsWithTheirSuppliesAndTheRoutesStatusIcon) {
    GameTexts texts;
    KVTradeRoute& route = LandRoute(20.0f);
    RunToBuilt(route);
    ThinkAfter(route, 10.0f);
    ASSERT_EQ(route.GetState(), State::Active);
    auto* start = dynamic_cast<kvsynth::City*>(route.GetStartObject().Get());
    ASSERT_NE(start, nullptr);
    // Set to a fraction so that the rounding shows: 40.4 has to appear as 40 in the text over the
    // portrait.
    start->capacity = 200.0f;
    start->SetSupplies(40.4f);
    SidePanelWindows panel;
    panel.Add(std::make_unique<RV3EntityGUISpriteGroup>(nullptr), "GUIPortraitIcons");
    // Four slots for two ends, so that the test also covers what happens to the slots left over.
    for (int i = 0; i < 4; ++i) {
        RV3EntityGUIWindow* window = panel.Add(std::make_unique<RV3EntityGUIWindow>(nullptr), "Portrait");
        panel.portraitSlots.push_back({window, {}, std::nullopt});
    }
    // Stands for a text that another selection left behind. If it were kept, an empty slot would
    // still describe something the route does not have.
    panel.portraitSlots[3].rollover.emplace(L"", 5462, static_cast<int32_t>(kLanguageKV));  // a panel's before
    game.GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
    route.FillSidePanel(panel);
    EXPECT_EQ(panel.portraitSlots[0].object.Get(), route.GetStartObject().Get()) << "the start first";
    EXPECT_EQ(panel.portraitSlots[1].object.Get(), route.GetEndObject().Get());
    EXPECT_FALSE(panel.portraitSlots[2].window->IsVisible()) << "one slot per end";
    EXPECT_FALSE(panel.portraitSlots[3].rollover) << "a slot left empty keeps no text";
    ASSERT_TRUE(panel.portraitSlots[0].rollover);
    const RV3MacroString& rollover = *panel.portraitSlots[0].rollover;
    EXPECT_EQ(rollover.StringIndex(), 5468) << "Formatting::traderouteobject";
    EXPECT_EQ(Argument(rollover, L"%TITLE%"), L"city");
    EXPECT_EQ(Argument(rollover, L"%FOOD%"), L"40");
    EXPECT_EQ(Argument(rollover, L"%CAPACITY%"), L"200");
    // The expected stockpile text comes from the city's own shortfall, rounded as the route rounds
    // it, so this checks that the right figure is passed on and not how it is worked out.
    EXPECT_EQ(Argument(rollover, L"%STOCKPILE%"), ToWide(std::to_string(
                                                      KVTradeRoute::NearestWhole(start->GetSupplyShortfall()))));

    // The icon by what the route does now, and the way its goods run for one that trades.
    auto* end = dynamic_cast<kvsynth::City*>(route.GetEndObject().Get());
    ASSERT_NE(end, nullptr);
    end->capacity = 200.0f;
    struct Case {
        const char* name;
        float       startSupplies, endSupplies;
        bool        interrupted;
        int32_t     icon;
        int         arrows;
        bool        mirrored;
    };
    // The idle row expects a mirrored arrow, since the arrow points to the end only while goods
    // run that way; a flow of zero is drawn like a flow back. The blockaded row has to come last,
    // because its interruption would still hold in a later row.
    const Case cases[] = {
        {"trading toward the end", 200.0f, 0.0f, false, KVTradeRoutePresenter::kIconLandRoute, 1, false},
        {"idle", 100.0f, 100.0f, false, KVTradeRoutePresenter::kIconLandRoute, 1, true},
        {"trading back", 0.0f, 200.0f, false, KVTradeRoutePresenter::kIconLandRoute, 1, true},
        {"blockaded", 200.0f, 0.0f, true, KVTradeRoutePresenter::kIconBlockade, 0, false},
    };
    for (const Case& c : cases) {
        start->SetSupplies(c.startSupplies);
        end->SetSupplies(c.endSupplies);
        // The flow starts from what the row before left behind, even from the opposite direction,
        // so it is updated repeatedly until it has settled.
        for (int i = 0; i < 20; ++i) route.UpdateFlow(10.0f);
        if (c.interrupted) route.Interrupt();
        route.FillPortraitSlot(panel);
        const auto& quads = panel.statusIcons->GetQuads();
        // The status icon is the first quad and the arrow, if there is one, the second; a
        // blockaded route draws no arrow.
        ASSERT_EQ(quads.size(), static_cast<size_t>(1 + c.arrows)) << c.name;
        EXPECT_EQ(IconCell(quads[0]), c.icon) << c.name;
        if (c.arrows == 0) continue;
        EXPECT_EQ(IconCell(quads[1]), KVTradeRoutePresenter::kIconDirection) << c.name;
        // A mirrored sprite has its first corner to the right of its second, so comparing the two
        // x positions tells which way the arrow points.
        EXPECT_EQ(quads[1].position[0][0] > quads[1].position[1][0], c.mirrored) << c.name;
    }
}

}  // namespace
