// Which families of context orders a brigade could carry, by type and state, and whether a
// selection may board a transport.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "../session/NavigationFixture.h"
#include "../world/CmdObjectTestKinds.h"
#include "RecordBrigade.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVTarget.h"

namespace kvbrigadetest {
namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;
using Codes    = std::array<int32_t, KVContextOrderCodes::kEntryCount>;

// The regions outlive the brigades that stand in them: the fixture derives from them first.
struct Ground {
    // Brigades hold bare pointers to these two regions, so the regions are owned here and not by a
    // test.
    std::unique_ptr<KVPathRegion> land = std::make_unique<KVPathRegion>(nullptr, 1);
    std::unique_ptr<KVPathRegion> sea  = std::make_unique<KVPathRegion>(nullptr, 2);
};

// Base classes are destroyed in the reverse of this order, so the game world goes first, while the
// regions and types its brigades point to still exist. Moving NavigationWorld forward in the list
// would leave the brigades with dangling pointers during teardown.
struct CodesWorld : RecordTypes, Ground, kvtest::NavigationWorld {
    CodesWorld() {
        land->SetFlags(KVPathRegion::kLand);
        sea->SetFlags(0x02);
    }
    RecordType& Type(Subclass subclass, float melee, float missile = 0.0f) {
        RecordType& type = NewType(subclass, melee);
        type.SetRangedAttack(missile);
        return type;
    }
    // Both flags are set along with the subclass, since the tests need a ship that moves on water
    // and takes troops aboard.
    RecordType& Transport() {
        RecordType& type = Type(Subclass::Trireme, 1.0f);
        type.SetFlag("waterunit", true);
        type.SetFlag("carrytroops", true);
        return type;
    }
    // Gives a healthy brigade, so that a refusal in a test comes from what that test changes. A
    // null region stands for the land region here; a brigade in no region at all needs
    // SetRegionForTest(nullptr) afterwards.
    RecordBrigade& Make(KVBrigadeType& type, uint32_t units = 10, KVPathRegion* region = nullptr) {
        auto* brigade = new RecordBrigade(&session, &type);  // the game's brigade list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(units);
        // Full morale is part of the neutral start: at 0 the code for attackFighting turns from 0
        // to 29.
        brigade->SetMorale(1.0f);
        brigade->SetRegionForTest(region ? region : land.get());
        return *brigade;
    }
    void Pend(KVBrigade& brigade, const KVCmdObject::Ref& target) {
        // As the command only points to its type, the type is stored in the fixture before the
        // command is made.
        commandTypes.push_back(std::make_unique<kvworldtest::TestCommandType>(KVEntityCommandType::kMove, "order"));
        auto* command = new KVEntityCommand(commandTypes.back().get());
        command->SetTarget(KVTarget(target));
        brigade.SetPendingCommand(command);
    }
};

// The codes are worked out afresh before they are read, so a test can change a brigade or its
// carrier and call this again without seeing the earlier answer.
Codes Of(KVBrigade& brigade) {
    brigade.UpdateContextOrderCodes();
    return brigade.GetContextOrderCodes().codes;
}

// Entries in order: landMove waterMove attackFighting attackBeaten rangedAttack siegeSettlement
// bombardSettlement captureTarget buildWork enterMine generalOnly slaveOnly slaveMerge takeLeader
// attachLeader boardShip executeCaptives supplyRange pickupCargo dropCargo settleMigrants changeHome.
TEST(brigadecontextcodes, EachFamilyTakesTheFirstReasonOfItsListByTypeAndState) {
    // The rows share this world but each gets a new brigade, so a state set in one row does not
    // reach the next. What they do share is the types, whose flags are therefore set before the
    // table and not in a row.
    CodesWorld world;
    RecordType& foot = world.Type(Subclass::None, 1.0f);
    RecordType& archers = world.Type(Subclass::None, 0.0f, 2.0f);
    RecordType& general = world.Type(Subclass::General, 1.0f);
    RecordType& catapult = world.Type(Subclass::Catapult, 0.0f, 5.0f);
    RecordType& worker = world.Type(Subclass::Worker, 0.0f);
    RecordType& sheep = world.Type(Subclass::Sheep, 0.0f);
    RecordType& migrant = world.Type(Subclass::Migrant, 0.0f);
    RecordType& caravan = world.Type(Subclass::Caravan, 0.0f);
    caravan.SetFlag("carrycargo", true);
    caravan.SetFlag("canchangehome", false);
    RecordType& trireme = world.Transport();
    RecordType& rootless = world.Type(Subclass::None, 1.0f);
    rootless.SetFlag("consumesupplies", false);

    struct Case {
        const char*                          name;
        KVBrigadeType*                       type;
        // Applied to the new brigade just before its codes are worked out; it turns the ten
        // healthy units on land into the state that the row names.
        std::function<void(RecordBrigade&)> set;
        Codes                                expected;
    };
    const auto none = [](RecordBrigade&) {};
    // In a list with several reasons the earlier one wins. Foot off land reads 19 in ten families,
    // and routing foot reads 36 in the same ten and in changeHome. Families closed to the type
    // read 7 in both rows, so the type is judged before the state or the place.
    const Case cases[] = {
        {"foot on land", foot.get(), none,
         {0, 7, 0, 0, 7, 0, 7, 0, 0, 7, 31, 7, 7, 0, 7, 0, 0, 0, 24, 23, 7, 0}},
        {"foot without morale", foot.get(), [](RecordBrigade& b) { b.SetMorale(0.0f); },
         {0, 7, 29, 0, 7, 0, 7, 0, 0, 7, 31, 7, 7, 0, 7, 0, 0, 0, 24, 23, 7, 0}},
        {"foot off land", foot.get(), [&](RecordBrigade& b) { b.SetRegionForTest(nullptr); },
         {19, 7, 19, 19, 7, 19, 7, 19, 19, 7, 31, 7, 7, 19, 7, 19, 19, 19, 24, 23, 7, 0}},
        {"routing foot without units", foot.get(),
         [](RecordBrigade& b) {
             b.SetCaptive(Captive::Routing);
             // The missing units leave no trace: the row equals the one for surrendered foot with
             // ten units, so the rout is the reason reported.
             b.SetUnitCount(0);
         },
         {36, 7, 36, 36, 7, 36, 7, 36, 36, 7, 31, 7, 7, 36, 7, 36, 36, 36, 24, 23, 7, 36}},
        {"surrendered foot", foot.get(), [](RecordBrigade& b) { b.SetCaptive(Captive::Surrendered); },
         {36, 7, 36, 36, 7, 36, 7, 36, 36, 7, 31, 7, 7, 36, 7, 36, 36, 36, 24, 23, 7, 36}},
        {"39 slaves", foot.get(),
         [](RecordBrigade& b) {
             b.SetCaptive(Captive::Slave);
             // One below the limit of 40. The next row adds a single slave, and slaveMerge alone
             // changes, from 0 to 49.
             b.SetUnitCount(39);
         },
         {0, 7, 7, 7, 7, 7, 7, 7, 0, 0, 31, 0, 0, 7, 7, 0, 7, 0, 24, 23, 7, 0}},
        {"40 slaves", foot.get(),
         [](RecordBrigade& b) {
             b.SetCaptive(Captive::Slave);
             b.SetUnitCount(40);
         },
         {0, 7, 7, 7, 7, 7, 7, 7, 0, 0, 31, 0, 49, 7, 7, 0, 7, 0, 24, 23, 7, 0}},
        {"archers", archers.get(), none,
         {0, 7, 7, 7, 0, 0, 7, 0, 0, 7, 31, 7, 7, 0, 7, 0, 0, 0, 24, 23, 7, 0}},
        {"a general", general.get(), none,
         {0, 7, 0, 0, 7, 7, 7, 0, 7, 7, 0, 7, 7, 7, 0, 0, 0, 0, 24, 23, 7, 0}},
        {"a catapult", catapult.get(), none,
         {0, 7, 7, 7, 0, 7, 0, 7, 7, 7, 31, 7, 7, 7, 7, 0, 7, 0, 24, 23, 7, 0}},
        {"a catapult without crew, routing", catapult.get(),
         [](RecordBrigade& b) {
             b.SetCaptive(Captive::Routing);
             // Here the missing crew does show: bombardSettlement reads 17 in spite of the rout,
             // while rangedAttack reads 36. The two families do not check their reasons in the
             // same order.
             b.SetUnitCount(0);
         },
         {36, 7, 7, 7, 36, 7, 17, 7, 7, 7, 31, 7, 7, 7, 7, 36, 7, 36, 24, 23, 7, 36}},
        {"workers", worker.get(), none,
         {0, 7, 7, 7, 7, 7, 7, 7, 0, 0, 31, 7, 7, 7, 7, 0, 7, 0, 24, 23, 7, 0}},
        {"sheep carrying nothing", sheep.get(), none,
         {0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 31, 7, 7, 7, 7, 0, 7, 0, 24, 22, 7, 0}},
        {"sheep carrying supplies", sheep.get(), [](RecordBrigade& b) { b.AddCargo(KVCmdObject::kCargoSupplies, 5.0f); },
         {0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 31, 7, 7, 7, 7, 0, 7, 0, 24, 0, 7, 0}},
        {"migrants off land", migrant.get(), [&](RecordBrigade& b) { b.SetRegionForTest(world.sea.get()); },
         {19, 7, 7, 7, 7, 7, 7, 7, 7, 7, 31, 7, 7, 7, 7, 19, 7, 19, 24, 23, 19, 0}},
        {"a caravan with ore", caravan.get(), [](RecordBrigade& b) { b.AddCargo(KVCmdObject::kCargoOre, 1.0f); },
         {0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 31, 7, 7, 7, 7, 0, 7, 0, 0, 0, 7, 57}},
        {"a trireme at sea", trireme.get(), [&](RecordBrigade& b) { b.SetRegionForTest(world.sea.get()); },
         {7, 0, 0, 0, 7, 7, 7, 7, 7, 7, 31, 7, 7, 7, 7, 7, 7, 0, 24, 23, 7, 0}},
        {"troops that need no supplies", rootless.get(), none,
         {0, 7, 0, 0, 7, 0, 7, 0, 0, 7, 31, 7, 7, 0, 7, 0, 0, 7, 24, 23, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordBrigade& brigade = world.Make(*c.type);
        c.set(brigade);
        // The arrays are compared whole, so a new or moved family shifts the entries in each row
        // of the table.
        EXPECT_EQ(Of(brigade), c.expected);
    }
}

// Carried at sea, a brigade stands on no land whatever its own region says: every family that asks
// for the shore refuses, and those that do not (mines, slaves only, home) are untouched.
TEST(brigadecontextcodes, ABrigadeAboardAShipAtSeaIsOffTheShoreInEveryFamilyThatAsks) {
    CodesWorld world;
    RecordType& foot = world.Type(Subclass::None, 1.0f);
    RecordType& trireme = world.Transport();
    RecordBrigade& ship = world.Make(trireme, 10, world.sea.get());
    // Made on land on purpose: if the brigade's own region counted, the result would be that of
    // foot on land. Instead it equals the row for foot off land, entry by entry.
    RecordBrigade& marines = world.Make(foot);
    ship.AddContained(marines.Ref());
    EXPECT_EQ(Of(marines), (Codes{19, 7, 19, 19, 7, 19, 7, 19, 19, 7, 31, 7, 7, 19, 7, 19, 19, 19, 24, 23, 7, 0}));
    // Only the ship is moved. The marines' code changes with it, which shows that the carrier's
    // region is the one asked.
    ship.SetRegionForTest(world.land.get());
    EXPECT_EQ(Of(marines)[KVContextOrderCodes::landMove], 0) << "beached: the ship's region is land";
}

// A general inside a city stands on the land the city holds him in: he may be ordered out over
// it, and only a city held in no land region keeps him off the shore.
TEST(brigadecontextcodes, ABrigadeInsideACityStandsOnTheCitysLand) {
    // A city made just complete enough to stand in the game's list. KVWorldObject is a virtual
    // base, so the most derived class has to construct it itself, which is why it appears in the
    // initialiser list next to the direct base.
    struct City : kvworldtest::KindAnswers<KVCity> {
        explicit City(RV3App* app) : KVWorldObject(app), kvworldtest::KindAnswers<KVCity>(app) {}
        int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
    };
    CodesWorld world;
    RecordType& general = world.Type(Subclass::General, 1.0f);
    auto* city = new City(&world.session);  // the game's city list owns it
    city->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    world.game.GetCities().Insert(city);
    city->SetPathRegion(world.land.get());
    // The general's own region is the sea, opposite to the land the city is held in, so a landMove
    // of 0 can only come from the city.
    RecordBrigade& corvane = world.Make(general, 10, world.sea.get());
    KVCmdObject::Ref inside;
    corvane.GetTrackedSelf(inside);
    city->AddContained(inside);
    // The test must stop if he is not inside: the codes below would then be read from his own
    // region and say nothing about the city.
    ASSERT_EQ(corvane.GetContainer().Get(), city);
    // The same codes as for a general standing on land by himself; being inside the city adds no
    // refusal of its own.
    EXPECT_EQ(Of(corvane), (Codes{0, 7, 0, 0, 7, 7, 7, 0, 7, 7, 0, 7, 7, 7, 0, 0, 0, 0, 24, 23, 7, 0}));
    city->SetPathRegion(world.sea.get());
    EXPECT_EQ(Of(corvane)[KVContextOrderCodes::landMove], 19) << "a city held in the sea";
    city->SetPathRegion(nullptr);
    EXPECT_EQ(Of(corvane)[KVContextOrderCodes::landMove], 19) << "a city held in no region";
}

// The ship's water move waits while the brigade bound to it is still coming aboard or leaving.
TEST(brigadecontextcodes, ABusyExitHoldsTheShipsWaterMove) {
    CodesWorld world;
    RecordType& foot = world.Type(Subclass::None, 1.0f);
    RecordBrigade& ship = world.Make(world.Transport(), 10, world.sea.get());
    RecordBrigade& landing = world.Make(foot);
    ship.BindTo(landing);
    // It takes both steps to hold the ship: the ship is bound to the brigade, and the brigade is
    // passing through the ship's exit. An empty reference below ends the passage, the binding
    // stays, and the code falls from 48 to 0.
    landing.ExitThrough(ship.Ref());
    EXPECT_EQ(Of(ship)[KVContextOrderCodes::waterMove], 48);
    landing.ExitThrough(KVCmdObject::Ref());
    EXPECT_EQ(Of(ship)[KVContextOrderCodes::waterMove], 0) << "the exit is free again";
}

TEST(brigadecontextcodes, ATransportTakesOneOrdinaryBrigadeBesidesGeneralsAndEscorts) {
    CodesWorld world;
    RecordType& foot = world.Type(Subclass::None, 1.0f);
    RecordType& general = world.Type(Subclass::General, 1.0f);
    RecordType& escort = world.Type(Subclass::Escort, 1.0f);
    RecordType& trireme = world.Transport();
    // This ship serves the whole table. Asking for the boarding error takes nobody aboard, so the
    // order of the rows does not matter.
    RecordBrigade& ship = world.Make(trireme, 10, world.sea.get());
    RecordBrigade& a = world.Make(foot);
    RecordBrigade& b = world.Make(foot);
    RecordBrigade& leader = world.Make(general);
    RecordBrigade& guard = world.Make(escort);
    RecordBrigade& other = world.Make(trireme, 10, world.sea.get());
    RecordBrigade& beaten = world.Make(foot);
    beaten.SetCaptive(Captive::Routing);
    RecordBrigade& dummy = world.Make(foot);
    dummy.SetDummyFlag(true);
    using List = std::list<KVCmdObject::Ref>;

    struct Case {
        const char* name;
        List        selection;
        int32_t     expected;
    };
    // One ordinary brigade fits and a second gives 47. Generals, escorts and dummies are not
    // counted, so three of them together still give 0. A transport or a routing brigade is refused
    // with 7 for what it is, whatever the room.
    const Case cases[] = {
        {"nobody", {}, 0},
        {"one brigade", {a.Ref()}, 0},
        {"two brigades", {a.Ref(), b.Ref()}, 47},
        {"one brigade and its general", {a.Ref(), leader.Ref()}, 0},
        {"generals, escorts and dummies only", {leader.Ref(), guard.Ref(), dummy.Ref()}, 0},
        {"another transport", {other.Ref()}, 7},
        {"the ship itself", {ship.Ref()}, 7},
        {"a routing brigade", {beaten.Ref()}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ship.GetBoardingError(c.selection), c.expected);
    }

    // From here on the one place is taken. Asking again with the brigade already aboard adds no
    // newcomer and gives 0, but a different one makes two and gives 47.
    ship.AddContained(a.Ref());
    EXPECT_EQ(ship.GetBoardingError({}), 0) << "one aboard and nobody coming";
    EXPECT_EQ(ship.GetBoardingError({a.Ref()}), 0) << "the one aboard is no newcomer";
    EXPECT_EQ(ship.GetBoardingError({b.Ref()}), 47) << "full with one ordinary brigade";
    ship.AddContained(leader.Ref());
    EXPECT_EQ(ship.GetBoardingError({}), 0) << "a general aboard is not counted";

    // The brigade asked for would fit into a ship with a crew, so the 17 comes from the ship's
    // having no units.
    RecordBrigade& empty = world.Make(trireme, 0, world.sea.get());
    EXPECT_EQ(empty.GetBoardingError({b.Ref()}), 17);
    EXPECT_EQ(b.GetBoardingError({a.Ref()}), 7) << "only a transport takes anybody aboard";
}

TEST(brigadecontextcodes, WhileTheExitIsBusyOnlyTheBrigadeUsingItMayBeListed) {
    CodesWorld world;
    RecordType& foot = world.Type(Subclass::None, 1.0f);
    RecordBrigade& ship = world.Make(world.Transport(), 10, world.sea.get());
    RecordBrigade& coming = world.Make(foot);
    RecordBrigade& other = world.Make(foot);
    // Three things together make the other brigade one on its way aboard: the ship is bound to it,
    // its pending order has the ship as target, and it carries the heading flag.
    ship.BindTo(coming);
    world.Pend(coming, ship.Ref());
    coming.SetFlagBits(KVBrigade::kFlagHeadingToTarget);

    // There is room for one ordinary brigade, and without the busy exit this one would give 0.
    EXPECT_EQ(ship.GetBoardingError({other.Ref()}), 48);
    // A listed newcomer is enough for the refusal, even next to the brigade that is using the
    // exit. The busy exit is reported here with 48, where two ordinary brigades at an idle ship
    // give 47.
    EXPECT_EQ(ship.GetBoardingError({coming.Ref(), other.Ref()}), 48);
    EXPECT_EQ(ship.GetBoardingError({coming.Ref()}), 0) << "already on its way: no newcomer";
    EXPECT_EQ(ship.GetBoardingError({}), 0);
}

}  // namespace
}  // namespace kvbrigadetest
