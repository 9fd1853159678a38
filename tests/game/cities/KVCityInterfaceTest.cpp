// What the city's panel and the trade routes read of it: stat codes, icons, gauges and rollover
// rows, wall availability, a route being drawn, and the building parts routes attach to.

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <memory>
#include <utility>
#include <vector>

#include "BuildingTestCommands.h"
#include "CityFixture.h"
#include "PlainBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommandType.h"

namespace {

using namespace kvcitytest;
using Cmd = KVEntityCommandType;
using Node = KVEntityBuildingType::TradeNode;

// A part of a city whose entrance a test places.
struct Part : PlainBuilding {
    // Naming KVWorldObject here is legal only because it is a virtual base: the most derived class
    // constructs it, and the initialiser PlainBuilding has for it is skipped.
    Part(RV3App* app, KVEntityBuildingType* type) : KVWorldObject(app), PlainBuilding(app, type) {}
    // The entrance is the one point these tests set on a part, so the distances given to AddPart
    // are entrance distances.
    void EnterAt(float x, float z) { m_entrancePoint = RV3Vector(x, z); }
};

// Builds cities out of parts and hangs trade routes on them. Parts refer to routes in the
// fixture's own list, so a test that hands out routes must take them back from the parts before it
// ends.
class CityInterfaceTest : public CityTest {
protected:
    // Parts join the city in the order of the calls. Route listing and the choice between equally
    // near nodes both follow that order, so reordering calls in a test changes its expected
    // results.
    Part& AddPart(City& city, KVEntityBuildingType& type, float x = 0.0f, float z = 0.0f) {
        const uint32_t id = nextId++;
        Part& part = world.Add(new Part(app, &type), id);
        part.EnterAt(x, z);
        // The city gets a tracked reference looked up by world id, so the part has to be in the
        // world first.
        city.GetBuildings().push_back(KVCity::BuildingRef(world.Ref(id)));
        return part;
    }
    // A route of the test's list at the part, with the ends and nodes it names.
    KVTradeRoute* Route(Part& part, std::vector<uint32_t> ends) {
        auto* route = new kvbuildingtest::TestRoute(app);
        route->ends = std::move(ends);
        // The list takes the route first, because the part's reference is made from what PushBack
        // returns. From here on the part's node counts as taken.
        part.SetTradeRoute(KVEntityBuilding::RouteRef(routes.PushBack(route)));
        return route;
    }
    // As a member of the derived fixture, this list is destroyed before anything CityTest itself
    // holds.
    RV3PtrList<KVTradeRoute> routes;
};

// A plain city reaches brigades, piles and supply sharers as far as its
// selection ring shows: 10 beyond its own radius, not the 4 of other objects.
TEST_F(CityInterfaceTest, AnyCityReachesABrigadeAsFarAsItsRing) {
    // No radius is set on this city, so the 10 is wholly the ring's margin.
    KVCity& city = world.Add(new KVCity(app), nextId++);
    EXPECT_EQ(city.GetInteractionRadius(), 10.0f);
    std::unique_ptr<KVBrigadeType> type = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    // 4.5 is past the 4 of other objects yet inside 10, so it tells the two reaches apart; 9.9 and
    // 10.1 close in on the limit from both sides.
    const std::pair<float, bool> cases[] = {{4.5f, true}, {9.9f, true}, {10.1f, false}};
    for (const auto& [nearest, inReach] : cases) {
        TestBrigade brigade(app, type.get());
        // A square of side 2 whose nearest corner lies on the x axis. At 9.9 the far side stands
        // at 11.9, beyond the ring, so the brigade is in reach by its nearest man alone.
        brigade.formation = {{nearest, 0.0f}, {nearest + 2.0f, 0.0f}, {nearest + 2.0f, 2.0f}, {nearest, 2.0f}};
        EXPECT_EQ(city.IsInReach(&brigade), inReach) << nearest;
    }
}

TEST_F(CityInterfaceTest, PanelEntriesAndTheirIcons) {
    City& city = AddCity(1, 5.0f);
    // Ten codes, then two empty slots that answer 0.
    const std::array<int32_t, 12> entries = {28, 29, 21, 20, 18, 19, 4, 5, 6, 7, 0, 0};
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(city.GetPanelEntry(i), entries[static_cast<std::size_t>(i)]) << i;
    // An index below the table answers 0, the same as an empty slot.
    EXPECT_EQ(city.GetPanelEntry(-1), 0);
    // The count is not the number of filled slots, which is ten, so neither figure can be worked
    // out from the other.
    EXPECT_EQ(city.GetPanelEntryCount(), 6);

    // The city's own icons, then the habitation's, then the command object's.
    const std::pair<int32_t, int32_t> icons[] = {{18, 4}, {19, 29}, {20, 146}, {21, 43}, {28, 48},
                                                 {4, 6},  {5, 71},  {6, 4},    {7, 26},  {29, 49}};
    for (auto [code, icon] : icons) EXPECT_EQ(city.GetStatIcon(code), icon) << code;
    // The qualified call skips virtual dispatch: a code the city does not know must get exactly
    // the command object's answer.
    EXPECT_EQ(city.GetStatIcon(99), city.KVCmdObject::GetStatIcon(99));
}

TEST_F(CityInterfaceTest, GaugesAndRolloverRows) {
    City& city = AddCity(1, 5.0f);
    city.SetAvailableRecruits(20.0f);  // of 50
    // Walls come before the maximum is read, since a city without walls has a maximum of 0 and the
    // quarter below would mean nothing.
    city.SetWalls(1.0f);
    const float maximum = city.GetMaxHitPoints();
    ASSERT_GT(maximum, 0.0f);
    city.SetHitPoints(maximum / 4.0f);
    city.SetSupplies(city.GetSupplyCapacity() / 2.0f);

    // The expected fractions follow from the setup: 20 of 50 recruits is 0.4, a quarter of the hit
    // points 0.25, half the supplies 0.5. Code 21 has no gauge, which shows as bar -1 with a value
    // of 0.
    const struct {
        int32_t code, bar;
        float   value;
    } gauges[] = {{18, 12, 0.4f}, {20, 11, 0.0f}, {28, 10, 0.25f}, {4, 13, 0.5f}, {21, -1, 0.0f}};
    for (const auto& g : gauges) {
        // 99 is neither a bar nor the -1 for none, so a call that left the argument unwritten
        // would fail.
        int32_t bar = 99;
        EXPECT_FLOAT_EQ(city.GetStatGauge(g.code, bar), g.value) << g.code;
        EXPECT_EQ(bar, g.bar) << g.code;
    }

    std::array<KVCmdObject::RolloverBar, KVCmdObject::kRolloverBarCount> rows{};
    ASSERT_EQ(city.GetStatRows(rows), 4u);
    const std::array<std::array<uint32_t, 2>, 4> cells = {{{277, 156}, {154, 157}, {189, 158}, {191, 159}}};
    // The same fractions in row order: codes 28, 20, 18 and 4. Code 21, having no bar, gets no
    // row.
    const std::array<float, 4> values = {0.25f, 0.0f, 0.4f, 0.5f};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(rows[k].iconCell, cells[k][0]) << k;
        EXPECT_EQ(rows[k].barCell, cells[k][1]) << k;
        EXPECT_FLOAT_EQ(rows[k].fraction, values[k]) << k;
    }
}

// Without walls there is no maximum to measure the hit points against: no gauge, and 0 rather
// than the quotient of a division by zero.
TEST_F(CityInterfaceTest, AnUnwalledCityShowsNoHitPointGauge) {
    City& city = AddCity(1, 5.0f);
    city.SetWallsAndHitPoints(0.0f, 0.0f);
    int32_t bar = 99;
    // The exact comparison also catches 0 divided by 0, because NaN equals nothing, itself
    // included.
    EXPECT_EQ(city.GetStatGauge(28, bar), 0.0f);
    EXPECT_EQ(bar, -1);
    std::array<KVCmdObject::RolloverBar, KVCmdObject::kRolloverBarCount> rows{};
    city.GetStatRows(rows);
    EXPECT_EQ(rows[0].fraction, 0.0f);
}

TEST_F(CityInterfaceTest, WallsMayBeBuiltUntilWhole) {
    City& city = AddCity(1, 5.0f);
    // 0 means allowed. 0.99 and 1.0 close in on the limit, and 1.5 shows that anything from whole
    // upwards is refused, not just exactly 1.
    for (auto [walls, code] : {std::pair{0.0f, 0}, {0.99f, 0}, {1.0f, 25}, {1.5f, 25}}) {
        city.SetWalls(walls);
        EXPECT_EQ(city.CanConstructDefences(), code) << walls;
    }
    // Ties the bare 25 in the table to the named error code.
    EXPECT_EQ(Cmd::kErrWallsalreadybuilt, 25);
}

TEST_F(CityInterfaceTest, ARouteBeingDrawnIsDroppedOnceTheCityIsNotSelected) {
    kvbuildingtest::CommandType createRoute(app, Cmd::kCreateTradeRoute);
    kvbuildingtest::CommandType construct(app, Cmd::kConstruct);
    City& city = AddCity(1, 5.0f);
    city.SetPendingCommand(new KVEntityCommand(&createRoute));
    city.Select();
    city.ProcessPendingCommand();
    EXPECT_NE(city.GetPendingCommand(), nullptr) << "the selected city keeps its route";
    city.Deselect();
    city.ProcessPendingCommand();
    EXPECT_EQ(city.GetPendingCommand(), nullptr);
    // The city is still deselected here, so only the command's type can keep this one from being
    // dropped.
    city.SetPendingCommand(new KVEntityCommand(&construct));
    city.ProcessPendingCommand();
    EXPECT_NE(city.GetPendingCommand(), nullptr) << "other commands stay";
    // The command points at a type local to this test, while the city belongs to the fixture and
    // outlives it, so the command has to go first.
    city.SetPendingCommand(nullptr);
}

TEST_F(CityInterfaceTest, RoutesAttachAtTheNearestFreeNodeOfTheirKind) {
    auto& house = Own(new PartType(1));
    auto& dock = Own(new PartType(1, Node::Water));
    auto& gate = Own(new PartType(1, Node::Land));
    City& city = AddCity(1, 5.0f);
    AddPart(city, house, 0.0f, 0.0f);  // nearest, but no node
    // The far gate is added before the near one, so taking the first free land node would give the
    // wrong answer.
    Part& farGate = AddPart(city, gate, 9.0f, 0.0f);
    Part& nearGate = AddPart(city, gate, 3.0f, 0.0f);
    // At -3 it is exactly as far from the origin as the near gate at 3, which was added earlier
    // and therefore wins.
    Part& tieGate = AddPart(city, gate, -3.0f, 0.0f);
    Part& pier = AddPart(city, dock, 20.0f, 0.0f);

    auto nearest = [&](bool water) {
        // A fresh reference for each search, so a null result means nothing was found rather than
        // something left from an earlier call.
        KVCity::BuildingRef out;
        city.FindNearestRouteNode(out, RV3Vector(0.0f, 0.0f), water);
        return out.Get();
    };
    EXPECT_EQ(nearest(false), &nearGate) << "the first of two equally near";
    EXPECT_EQ(nearest(true), &pier);
    Route(nearGate, {1, 2});
    EXPECT_EQ(nearest(false), &tieGate);
    Route(tieGate, {3, 4});
    Route(farGate, {5, 6});
    EXPECT_EQ(nearest(false), nullptr) << "every land node has a route";
    Route(pier, {7, 8});
    EXPECT_EQ(nearest(true), nullptr);

    // A route is found by any object it names; the list follows the parts' order.
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> found;
    // 4 is the second end of the tie gate's route {3, 4}, so a lookup that compared first ends
    // only would miss it.
    city.GetRoute(found, 4);
    EXPECT_EQ(found.Get(), tieGate.GetTradeRoute().Get());
    // The iterator still holds the route just found; a failed lookup has to invalidate it, not
    // leave it as it was.
    city.GetRoute(found, 99);
    EXPECT_FALSE(found.IsValid());
    std::array<KVTradeRoute*, 4> listed{};
    ASSERT_EQ(city.ListRoutes(listed.data(), 4), 4);
    EXPECT_EQ(listed[0], farGate.GetTradeRoute().Get());
    EXPECT_EQ(listed[1], nearGate.GetTradeRoute().Get());
    EXPECT_EQ(listed[3], pier.GetTradeRoute().Get());
    EXPECT_EQ(city.ListRoutes(listed.data(), 2), 2) << "at most the capacity";
    // Lets go of the routes while their list still exists.
    for (Part* part : {&farGate, &nearGate, &tieGate, &pier}) part->SetTradeRoute({});
}

TEST_F(CityInterfaceTest, TheKindTextIsTheCitys) {
    City& city = AddCity(1, 5.0f);
    // The qualified call reaches KVCity's own answer even if the test's City overrides it.
    EXPECT_EQ(city.KVCity::GetKindName(), GameText(5762));
}

}  // namespace

namespace {

// A city whose display name would be markup if it went into a notice as text to parse.
struct MarkupNamedCity : City {
    explicit MarkupNamedCity(RV3App* app) : KVWorldObject(app), City(app) {}
    std::wstring GetDisplayName() const override { return L"<b>&Thebes"; }
};

TEST_F(CityInterfaceTest, NoticesCarryNamesAsCharacterData) {
    const uint32_t id = nextId++;
    MarkupNamedCity& city = world.Add(new MarkupNamedCity(app), id);
    // AddCity is not used for this type, so the reference to itself has to be set by hand.
    city.SetListRef(world.Ref(id));
    city.SetOwnFaction(2);
    city.SetNativePopulation(12.0f);
    // Drops whatever the setup logged, so that the single entry counted below is the capture's.
    scene.log.clear();
    city.Capture(1, KVCity::kCaptureForce);
    ASSERT_EQ(scene.log.size(), 1u);
    ASSERT_NE(scene.log[0].markup, nullptr);
    EXPECT_EQ(Filled(*scene.log[0].markup, L"city"), L"<b>&Thebes") << "one text, not parsed";
    std::ostringstream written;
    scene.log[0].markup->WriteIndented(written, "", false);
    // Written out, the name must appear escaped and, by the next check, nowhere raw.
    EXPECT_NE(written.str().find("&lt;b&gt;&amp;Thebes"), std::string::npos) << written.str();
    EXPECT_EQ(written.str().find("<b>&Thebes"), std::string::npos) << written.str();
}

}  // namespace

namespace {

TEST_F(CityInterfaceTest, ARightClickOffersATradeRouteToAnyPlaceOfTheSameSide) {
    City& own = AddCity(1, 5.0f);
    City& ally = AddCity(1, 5.0f);
    City& enemy = AddCity(2, 5.0f);
    const struct {
        const char* what;
        City*       city;
        City*       highlighted;
        const char* offered;
    } cases[] = {
        {"the player's city, nothing under the mouse", &own, nullptr, "createtraderoute"},
        {"another of the player's cities under the mouse", &own, &ally, "createtraderoute"},
        {"an enemy city under the mouse", &own, &enemy, ""},
        {"the city itself under the mouse", &own, &own, ""},
        {"a city the player does not hold", &enemy, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the city highlighted by the previous case would still be under the mouse in
        // this one.
        game.GetSelection().ClearHighlighted(0);
        if (c.highlighted) game.GetSelection().Highlight(c.highlighted->GetListRef(), false);
        KVCommandButtonInfo offer;
        // Starting from 7 shows that the slot is written even when no command is offered.
        int32_t slot = 7;
        c.city->GetContextCommand(offer, slot);
        EXPECT_EQ(offer.name, c.offered);
        EXPECT_EQ(offer.errorCode, 0);
        EXPECT_EQ(slot, 0);
    }
    game.GetSelection().ClearHighlighted(0);
}

TEST_F(CityInterfaceTest, TheSoundLoopsFollowWallWorkAndFireWhileTheCityIsSeen) {
    kvbuildingtest::CommandType construct(app, Cmd::kConstruct);
    kvbuildingtest::CommandType move(app, Cmd::kMove);
    City& city = AddCity(1, 5.0f);
    // A command stamped with today counts as progressing; one stamped a full day back counts as
    // stalled.
    const auto run = [&](KVEntityCommandType* type, bool recent) {
        auto* command = new KVEntityCommand(type);
        command->SetLastProgressDay(recent ? game.GetGameDay() : game.GetGameDay() - 1.0f);
        city.SetRunningCommand(command);
    };
    const struct {
        const char*          what;
        int                  drawState;
        KVEntityCommandType* command;
        bool                 recent;
        float                activeBurn;
        float                wallWork, fire;
    } cases[] = {
        {"walls being built, a fire", 1, &construct, true, 0.5f, 1.0f, 1.0f},
        {"wall work that stalled, a small fire", 2, &construct, false, 0.33f, 0.0f, 0.0f},
        {"another command", 1, &move, true, 0.0f, 0.0f, 0.0f},
        {"out of sight nothing sounds", 0, &construct, true, 0.5f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Draw state 0 silences both loops, although the last case has the same command and fire
        // as the first.
        city.SetDrawState(c.drawState);
        run(c.command, c.recent);
        city.SetBurnLevels(c.activeBurn, c.activeBurn);
        EXPECT_EQ(city.GetConditionValue(49), c.wallWork);
        EXPECT_EQ(city.GetConditionValue(50), c.fire);
        EXPECT_EQ(city.GetConditionValue(48), 0.0f);
        // The object sounds read the same levels back as the amounts of "construction" and
        // "buildingfire"; no other class hears the city.
        EXPECT_EQ(city.GetSoundAmount(49), c.wallWork);
        EXPECT_EQ(city.GetSoundAmount(50), c.fire);
        for (const int32_t other : {-1, 0, 48, 51, 54, 56}) EXPECT_EQ(city.GetSoundAmount(other), 0.0f) << other;
    }
    // Both command types are locals of this test, so the city must not keep a command that points
    // to them.
    city.SetRunningCommand(nullptr);
}

}  // namespace
