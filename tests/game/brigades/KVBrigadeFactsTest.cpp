#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <tuple>

#include "OrdersTestSupport.h"
#include "game/world/KVBrigadeFacts.h"
#include "game/world/KVWorldContext.h"
#include "rv3/xml/RV3XMLTree.h"

// What the AI reads of a brigade from the world's table of brigade facts must be what the brigade
// says of itself after every operation of the game that changes one of those facts: a writer that
// forgot its row would leave the AI counting a surrendered, dead or departed troop.
namespace {

using kvorderstest::OrdersCity;
using kvorderstest::OrdersWorld;
using kvorderstest::RecordBrigade;
using Kind = KVEntityCommandType::CommandKind;
using Captive = KVBrigade::BrigadeCaptiveState;
using Row = KVBrigadeFactRow;

// The facts as the brigade's own getters give them.
using FactsBF = std::tuple<int32_t, int32_t, uint32_t, float, bool, bool, const KVBrigadeType*>;
FactsBF OwnFactsBF(const KVBrigade& brigade) {
    const bool contained = brigade.GetContainer().IsValid() && brigade.GetContainer().Get() != nullptr;
    return {brigade.GetFactionIndex(), static_cast<int32_t>(brigade.GetCaptiveState()), brigade.GetUnitCount(),
            brigade.GetMorale(),       contained,                                       brigade.IsDummy(),
            brigade.GetBrigadeType()};
}

void ExpectRowAgreesBF(const KVBrigade& brigade) {
    const KVWorldContext* world = brigade.GetWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(brigade.GetFactTable(), &world->BrigadeFacts());
    const Row* row = world->BrigadeFacts().Live(brigade.GetFactSlot(), brigade.GetFactGeneration());
    ASSERT_NE(row, nullptr) << "the brigade holds its slot";
    const FactsBF fromRow{row->faction,         row->captive,           row->units, row->morale,
                          row->Has(Row::kContained), row->Has(Row::kDummy), row->type};
    EXPECT_EQ(fromRow, OwnFactsBF(brigade));
}

int32_t ExecuteBF(OrdersWorld& world, KVBrigade& brigade, int32_t kind) {
    auto command = world.Command(kind);
    return brigade.ExecuteCommand(command.get());
}

TEST(brigadefacts, EachOperationThatChangesAFactLeavesTheBrigadesRowInStep) {
    OrdersWorld world;
    auto& type = world.Type();
    RecordBrigade& brigade = world.Make(type);
    ExpectRowAgreesBF(brigade);
    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(6.0f, 8.0f));
    auto* doomed = &world.MakeObject<OrdersCity>(RV3Vector(9.0f, 8.0f));

    struct Step {
        const char*                         what;
        std::function<void(RecordBrigade&)> act;
    };
    const Step steps[] = {
        {"it routs", [&](RecordBrigade& b) { EXPECT_EQ(1, ExecuteBF(world, b, Kind::kRout)); }},
        {"its own faction changed", [](RecordBrigade& b) { b.SetOwnFaction(1); }},
        {"taken by a captor", [](RecordBrigade& b) { b.SetCaptorFaction(0); }},
        {"a man added", [](RecordBrigade& b) { b.AddUnitEntry(nullptr, false); }},
        {"a man killed", [](RecordBrigade& b) { b.KillUnit(b.GetUnits().begin()); }},
        {"it enters a city", [&](RecordBrigade& b) { city.AddContained(world.RefOf(b)); }},
        {"it leaves the city", [&](RecordBrigade& b) { city.RemoveContained(b.GetID()); }},
        {"it enters another city", [&](RecordBrigade& b) { doomed->AddContained(world.RefOf(b)); }},
        {"that city is destroyed with it inside",
         [&](RecordBrigade&) {
             world.objects.Erase(world.RefOf(*doomed));
             doomed = nullptr;
         }},
        {"it surrenders", [&](RecordBrigade& b) { EXPECT_EQ(1, ExecuteBF(world, b, Kind::kSurrender)); }},
        {"its morale pinned at its ceiling",
         [](RecordBrigade& b) {
             b.SetFlags(b.GetFlags() | KVBrigade::kFlagStayHappy);
             b.UpdateMorale();
         }},
        {"it is made slaves and rebels",
         [&](RecordBrigade& b) {
             b.SetCaptive(Captive::Slave);
             EXPECT_EQ(1, ExecuteBF(world, b, Kind::kRebel));
         }},
        {"it becomes a siege dummy", [](RecordBrigade& b) { b.MakeSiegeDummy(RV3Vector(7.0f, 8.0f), nullptr, 1, nullptr); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const FactsBF before = OwnFactsBF(brigade);
        step.act(brigade);
        EXPECT_NE(OwnFactsBF(brigade), before) << "the step changes a fact";
        ExpectRowAgreesBF(brigade);
    }
}

// A brigade read from a saved game writes its row from what was read; one that is gone frees its
// slot, and the brigade that takes the slot next holds it under a new generation, so that a slot
// kept from the old one names nothing.
TEST(brigadefacts, ALoadedBrigadeWritesItsRowAndAGoneBrigadesSlotNamesNoOneAfterIt) {
    OrdersWorld world;
    auto& type = world.Type();
    RecordBrigade& saved = world.Make(type);
    saved.SetCaptorFaction(1);
    saved.SetCaptive(Captive::Surrendered);
    saved.SetMorale(0.4f);
    RV3XMLTree element;
    saved.Save(element);
    saved.SetCaptorFaction(-1);
    saved.SetCaptive(Captive::Normal);
    saved.SetMorale(1.0f);
    saved.Load(element);
    EXPECT_EQ(saved.GetFactionIndex(), 1);
    EXPECT_EQ(saved.GetCaptiveState(), Captive::Surrendered);
    EXPECT_FLOAT_EQ(saved.GetMorale(), 0.4f);
    ExpectRowAgreesBF(saved);

    const KVBrigadeFacts& facts = world.game.BrigadeFacts();
    const size_t held = facts.CountHeld();
    const uint32_t slot = saved.GetFactSlot(), generation = saved.GetFactGeneration();
    world.game.GetBrigades().Erase(saved.Self());
    EXPECT_EQ(facts.CountHeld(), held - 1);
    EXPECT_EQ(facts.Live(slot, generation), nullptr);
    RecordBrigade& next = world.Make(type);
    EXPECT_EQ(next.GetFactSlot(), slot) << "the freed slot is used again";
    EXPECT_NE(next.GetFactGeneration(), generation);
    EXPECT_EQ(facts.Live(slot, generation), nullptr);
    ExpectRowAgreesBF(next);
}

}  // namespace
