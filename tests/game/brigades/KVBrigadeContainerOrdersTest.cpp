// Container and group orders on the scenario map: going into a building or a city by the answer
// it gives, migrants settling, a brigade going home man by man, and merging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrderScenarioWorld.h"

namespace {

using kvorderscenario::EntryCity;
using kvorderscenario::OrderBuilding;
using kvorderscenario::OrderWorld;
using kvscenariotest::RecordBrigade;
using kvscenariotest::RecordType;
using kvworldtest::ThrownMessage;
using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

using kvorderscenario::kField;
using kvorderscenario::kAnywhere;

// The reply of the building is planted in its entry field, and the brigade already stands where
// the building is, so a single short think shows what it makes of that reply.
TEST(containerorders, AnEnteringBrigadeGoesInByTheAnswerOfWhatItEnters) {
    struct Row {
        const char* what;
        int32_t     faction;
        int32_t     answer;
        // Whether the order is still pending after the think, and whether the brigade is in the
        // building. Of the refusals here only the busy gate keeps the order alive for a later
        // think; a full building ends it.
        bool        kept, inside;
    };
    const Row rows[] = {
        {"a building of its side that takes it", OrderWorld::kPlayer, 0, false, true},
        {"one whose gate is busy", OrderWorld::kPlayer, KVEntityCommandType::kErrExitbusy, true, false},
        {"a full one", OrderWorld::kPlayer, KVEntityCommandType::kErrShipfull, false, false},
        {"a rival's", OrderWorld::kRivals, 0, false, false},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        auto& building = world.Object<OrderBuilding>(kField, row.faction, 1.0f);
        // The rival's building also answers 0, so what keeps the brigade out in that row is the
        // side it belongs to and not its reply.
        building.entry = row.answer;
        RecordBrigade& brigade = world.Brigade(world.Type(), kField);
        world.Order(brigade, Kind::kEnter, &building, kAnywhere);
        world.UpdateOrdersAlone({&brigade}, 0.01f);
        // PendingKind gives -1 once no order is left, which is the case both after going in and
        // after a final refusal.
        EXPECT_EQ(row.kept ? Kind::kEnter : -1, OrderWorld::PendingKind(brigade)) << row.what;
        EXPECT_EQ(row.inside, brigade.GetContainer().Get() == &building) << row.what;
    }
}

TEST(containerorders, UnitsOnTheMapWalkInUntilAllAreInsideOrTwoDaysHavePassed) {
    struct Row {
        const char* what;
        float       opacity;  // of the units once they near the gate
        // At 0.5 day a think, two days make 4 thinks. Units that stay at opacity 1.0 keep the
        // brigade outside after thinks 1 to 3, and it goes in on the fourth all the same. Units
        // faded to 0.2 let it in on the first.
        int         thinks;   // of 0.5 day each until the brigade is in
    };
    const Row rows[] = {{"units faded at the gate", 0.2f, 1}, {"units that never get there", 1.0f, 4}};
    for (const Row& row : rows) {
        OrderWorld world;
        auto& building = world.Object<OrderBuilding>(kField, OrderWorld::kPlayer, 1.0f);
        RecordBrigade& brigade = world.Brigade(world.Type(), kField, OrderWorld::kPlayer, 0);
        // These units stand on the map, and that is what makes going in take time. The test above
        // adds none, and one think of 0.01 day is enough there.
        std::vector<KVEntityUnit*> units{&brigade.AddUnitEntity(10.0f), &brigade.AddUnitEntity(10.0f)};
        for (KVEntityUnit* unit : units) unit->fading.fade = row.opacity;
        world.Order(brigade, Kind::kEnter, &building, kAnywhere);
        int thinks = 0;
        // The cap of 10 ends the loop if the brigade never gets in; the count below then fails
        // instead of the test hanging.
        while (brigade.GetContainer().Get() != &building && thinks < 10) {
            world.UpdateOrdersAlone({&brigade}, 0.5f);
            ++thinks;
            // The flag and the fade state are checked only while the brigade is still outside. In
            // the row with faded units it is in after the first think, so these checks run only in
            // the other row.
            if (brigade.GetContainer().Get() != &building) {
                EXPECT_NE(0u, brigade.GetFlags() & KVBrigade::kFlagUnitsEntering) << row.what;
                for (KVEntityUnit* unit : units) EXPECT_EQ(4, unit->fading.fadeState) << row.what;
            }
        }
        EXPECT_EQ(row.thinks, thinks) << row.what;
        EXPECT_EQ(0u, brigade.GetFlags() & KVBrigade::kFlagUnitsEntering) << row.what;
        EXPECT_EQ(-1, OrderWorld::PendingKind(brigade)) << row.what;
    }
}

TEST(containerorders, ARoutedBrigadeThatReachesShelterLeavesTheGame) {
    OrderWorld world;
    auto& building = world.Object<OrderBuilding>(kField, OrderWorld::kPlayer, 1.0f);
    RecordBrigade& brigade = world.Brigade(world.Type(), kField);
    // The rout alone changes the outcome: the same order to a building of its own side would
    // otherwise put the brigade inside. Here it is marked for removal and the building does not
    // become its container.
    brigade.SetCaptive(Captive::Routing);
    world.Order(brigade, Kind::kEnter, &building, kAnywhere);
    world.UpdateOrdersAlone({&brigade}, 0.01f);
    EXPECT_TRUE(brigade.IsPendingRemoval());
    EXPECT_EQ(nullptr, brigade.GetContainer().Get());
}

TEST(containerorders, MigrantsSettleInACityWithRoomAndOthersSimplyGoIn) {
    struct Row {
        const char* what;
        Subclass    subclass;
        float       natives;
        bool        settled, inside;
    };
    const Row rows[] = {
        {"migrants into a city with room", Subclass::Migrant, 10.0f, true, false},
        {"soldiers into a city with room", Subclass::None, 10.0f, false, true},
        {"migrants into a full city", Subclass::Migrant, 20.0f, false, false},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        auto& city = world.Object<EntryCity>(kField, OrderWorld::kPlayer);
        city.SetPosition(kField);
        city.SetPopulation(row.natives, 0.0f);
        // Room is what the natives leave free below 20: with 10 of them there is space, with 20
        // there is none.
        city.SetMaxPopulation(20);
        RecordBrigade& brigade = world.Brigade(world.Type(row.subclass), kField);
        world.Order(brigade, Kind::kSettle, &city, kAnywhere);
        world.UpdateOrdersAlone({&brigade}, 0.01f);
        EXPECT_EQ(-1, OrderWorld::PendingKind(brigade)) << row.what;
        // Settling uses the brigade up, so it is marked for removal and does not become a guest of
        // the city. Soldiers under the same order go in and stay in the game.
        EXPECT_EQ(row.settled, brigade.IsPendingRemoval()) << row.what;
        // The migrants add exactly 1 native, from 10 to 11. The city keeps its 10 when soldiers go
        // in and its 20 when it is full.
        EXPECT_FLOAT_EQ(row.natives + (row.settled ? 1.0f : 0.0f), city.GetNativePopulation()) << row.what;
        // A full city turns migrants away altogether: they neither settle nor go in, and the order
        // is dropped.
        EXPECT_EQ(row.inside, brigade.GetContainer().Get() == &city) << row.what;
    }

    OrderWorld world;
    auto& building = world.Object<OrderBuilding>(kField, OrderWorld::kPlayer, 1.0f);
    RecordBrigade& migrants = world.Brigade(world.Type(Subclass::Migrant), kField);
    world.Order(migrants, Kind::kSettle, &building, kAnywhere);
    // The whole text is compared, so the message and this line have to be changed together.
    EXPECT_EQ("Cannot not settle into a non-city object.", ThrownMessage([&] { migrants.UpdateOrders(); }));
}

TEST(containerorders, ABrigadeGoesHomeOneManEveryTenthOfADay) {
    OrderWorld world;
    RecordBrigade& brigade = world.Brigade(world.Type(), kField, OrderWorld::kPlayer, 0);
    // These men are added as types and not as units on the map, so they can leave without fading
    // out first.
    for (int man = 0; man < 3; ++man) brigade.AddUnitType(nullptr);
    KVEntityCommand& order = world.Order(brigade, Kind::kReturnHome, nullptr);
    order.SetTarget(KVTarget(kField));
    // Thinks 0.04 day apart: the first man goes in the third think, the next two 0.1 later each.
    const uint32_t left[] = {3, 3, 2, 2, 2, 1, 1, 0};
    // The table fits only if the time beyond each tenth is carried over. The men go at 0.12, 0.24
    // and 0.32 day; counted afresh from each departure, the third would go at 0.36, one think too
    // late. The fifth think ends at about 0.20, right on the limit, and no man is expected to
    // leave yet.
    for (size_t think = 0; think < std::size(left); ++think) {
        world.UpdateOrdersAlone({&brigade}, 0.04f);
        EXPECT_EQ(left[think], brigade.GetUnitCount()) << "think " << think;
        // The brigade is marked for removal in the very think that takes the last man, and not
        // before.
        EXPECT_EQ(left[think] == 0, brigade.IsPendingRemoval()) << "think " << think;
    }
    // The order itself keeps the count of men sent home, and it is read here after the brigade has
    // emptied.
    EXPECT_FLOAT_EQ(3.0f, order.GetFloatVariable(Var::kCargoAmount)) << "men sent home";

    // A man on the map fades out first; the thinks in between spend their time all the same.
    OrderWorld field;
    RecordBrigade& cached = field.Brigade(field.Type(), kField, OrderWorld::kPlayer, 0);
    KVEntityUnit& first = cached.AddUnitEntity(10.0f);
    cached.AddUnitEntity(10.0f);
    field.Order(cached, Kind::kReturnHome, nullptr).SetTarget(KVTarget(kField));
    // A think of 0.11 day is long enough for one man to go, so the count of 2 shows that it is the
    // fading that holds him back and not the time.
    field.UpdateOrdersAlone({&cached}, 0.11f);
    EXPECT_EQ(2u, cached.GetUnitCount());
    EXPECT_EQ(2, first.fading.fadeState);
    // The fade is brought to its end by hand; the next think can then take the man off the count,
    // and it takes only him.
    first.fading.fade = 0.0f;
    field.UpdateOrdersAlone({&cached}, 0.11f);
    EXPECT_EQ(1u, cached.GetUnitCount());
}

TEST(containerorders, SlavesJoinOtherSlavesAndAGeneralJoinsABrigade) {
    {
        OrderWorld world;
        RecordType& type = world.Type();
        RecordBrigade& slaves = world.Brigade(type, kField, OrderWorld::kPlayer, 0);
        RecordBrigade& others = world.Brigade(type, RV3Vector(kField.x + 1.0f, kField.y), OrderWorld::kPlayer, 0);
        // With 39 men on each side there is one place left below 40, so a single man crosses over
        // and leaves 38 behind. The order is finished even so.
        for (int man = 0; man < 39; ++man) {
            slaves.AddUnitType(nullptr);
            others.AddUnitType(nullptr);
        }
        slaves.SetCaptive(Captive::Slave);
        others.SetCaptive(Captive::Slave);
        world.Order(slaves, Kind::kMerge, &others, kAnywhere);
        world.UpdateOrdersAlone({&slaves}, 0.01f);
        EXPECT_EQ(-1, OrderWorld::PendingKind(slaves));
        EXPECT_EQ(40u, others.GetUnitCount()) << "a slave brigade holds 40 at most";
        EXPECT_EQ(38u, slaves.GetUnitCount());
    }
    struct Row {
        const char* what;
        bool        byBrigade;  // the brigade gives the order, the general is its target
        bool        elsewhere;  // the brigade sits in another container
        bool        leaving;    // the one ordered is still leaving a container
        bool        kept, joined;
    };
    const Row rows[] = {
        {"a general beside the brigade", false, false, false, false, true},
        {"a brigade that takes its general in", true, false, false, false, true},
        {"a brigade inside a fort", false, true, false, false, false},
        {"a general still on its way out", false, false, true, true, false},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        RecordBrigade& general = world.Brigade(world.Type(Subclass::General), kField, OrderWorld::kPlayer, 1);
        RecordBrigade& brigade = world.Brigade(world.Type(), RV3Vector(kField.x + 1.0f, kField.y));
        // The fort is built in each row but plays a part in two: it holds the brigade, or it is
        // what the ordered one is still leaving.
        auto& fort = world.Object<kvorderstest::OrdersFort>(RV3Vector(kField.x, kField.y + 5.0f), OrderWorld::kPlayer);
        if (row.elsewhere) fort.AddContained(world.RefOf(brigade));
        RecordBrigade& ordered = row.byBrigade ? brigade : general;
        RecordBrigade& other = row.byBrigade ? general : brigade;
        if (row.leaving) ordered.ExitThrough(world.RefOf(fort));
        world.Order(ordered, Kind::kMerge, &other, kAnywhere);
        world.UpdateOrdersAlone({&ordered}, 0.01f);
        // Only the general still on its way out keeps the order. A brigade held in another
        // container ends it at once, without joining.
        EXPECT_EQ(row.kept ? Kind::kMerge : -1, OrderWorld::PendingKind(ordered)) << row.what;
        // Whichever of the two is ordered, the general ends up inside the brigade, not the other
        // way round.
        EXPECT_EQ(row.joined, general.GetContainer().Get() == &brigade) << row.what;
    }
}

}  // namespace

namespace {

TEST(containerorders, AGroupHeadDoesNotGoInButHandsTheOrderToEachMember) {
    OrderWorld world;
    RecordType& type = world.Type();
    auto& building = world.Object<OrderBuilding>(kField, OrderWorld::kPlayer, 1.0f);
    RecordBrigade& head = world.Brigade(type, kField);
    RecordBrigade& first = world.Brigade(type, RV3Vector(kField.x, kField.y - 1.0f));
    RecordBrigade& second = world.Brigade(type, RV3Vector(kField.x + 1.0f, kField.y - 1.0f));
    // The head is a dummy that stands for the group. Its back link leads to the first member, and
    // the next link leads from there to the second, so the order has to travel along both links to
    // reach both members.
    head.SetDummyFlag(true);
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, first);
    kvworldtest::LinkBrigades(first, KVBrigade::GroupLinkNext, second);
    world.Order(head, Kind::kEnter, &building, kAnywhere);
    world.UpdateOrdersAlone({&head}, 0.01f);
    EXPECT_EQ(nullptr, head.GetContainer().Get());
    EXPECT_FALSE(head.IsGrouped(0)) << "the group is disbanded";
    for (RecordBrigade* member : {&first, &second}) {
        // The members were given no order by the test, so a pending enter order can only have come
        // from the head's think.
        EXPECT_EQ(Kind::kEnter, OrderWorld::PendingKind(*member));
        // Passing on the order takes no one inside; each member needs a think of its own for that.
        world.UpdateOrdersAlone({member}, 0.01f);
        EXPECT_EQ(&building, member->GetContainer().Get()) << "each goes in on its own";
    }
}

}  // namespace
