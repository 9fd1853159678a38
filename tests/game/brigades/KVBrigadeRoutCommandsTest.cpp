#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrdersTestSupport.h"
#include "game/factions/KVEntityFaction.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

using kvorderstest::BoxScene;
using kvorderstest::OrdersCity;
using kvorderstest::OrdersFort;
using kvorderstest::OrdersWorld;
using kvorderstest::RecordBrigade;
using kvorderstest::RecordType;
using kvworldtest::ThrownMessage;
using Kind = KVEntityCommandType::CommandKind;
using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

constexpr uint32_t kFlagRouted = 0x400;

int32_t Execute(OrdersWorld& world, KVBrigade& brigade, int32_t kind, const KVTarget& target = KVTarget()) {
    auto command = world.Command(kind, target);
    return brigade.ExecuteCommand(command.get());
}

// The text put into the element of that id of a log line.
std::wstring LogSlotText(const RV3XMLTree& markup, const wchar_t* id) {
    const RV3XMLTree* slot = markup.FindChildById(id, true);
    if (!slot || slot->GetChildren().empty()) return L"<none>";
    std::wstring text;
    for (const RV3XMLElement* child : slot->GetChildren())
        if (const auto* data = dynamic_cast<const RV3XMLCData*>(child)) text += data->GetString().Get();
    return text;
}

bool InFactionIndex(OrdersWorld& world, int32_t faction, const KVBrigade& brigade) {
    return world.game.GetFaction(faction)->GetBrigades().count(brigade.GetID()) != 0;
}

TEST(brigaderout, ARoutingBrigadeHandsItsUnitsToARoutCopyPostsItsDefeatAndLeavesTheField) {
    OrdersWorld world;
    RecordType& type = world.Type();
    type.SetConstant(KVBrigadeType::kXpDefeat, 12.0f);
    RecordBrigade& brigade = world.Make(type);
    brigade.displayName = L"Sacred Band";
    brigade.SetTaskForce({}, 2);
    EXPECT_EQ(1, Execute(world, brigade, Kind::kRout));
    EXPECT_EQ(1, brigade.routCopies);
    EXPECT_EQ(0u, brigade.GetUnitCount()) << "the units went to the copy";
    EXPECT_NE(0u, brigade.GetFlags() & kFlagRouted);
    EXPECT_FLOAT_EQ(1.0f, brigade.GetMorale());
    EXPECT_TRUE(brigade.IsPendingRemoval()) << "without a home it routs away";
    EXPECT_EQ(std::vector<float>{12.0f}, brigade.defeatXp);
    EXPECT_EQ(0, brigade.GetTaskForceRole()) << "it left its task force";
    ASSERT_EQ(1u, world.events->log.size());
    EXPECT_EQ(5, world.events->log[0].second) << "the player's brigade";
    EXPECT_EQ(L"Sacred Band", LogSlotText(*world.events->log[0].first, L"title"));
    const RV3XMLTree* anchor = world.events->log[0].first->FindChildById(L"deathgotoanchor", true);
    ASSERT_NE(nullptr, anchor);
    EXPECT_EQ(L"5, 8", anchor->FindAttribute(L"gotopos")->GetString().Get());

    for (Captive state : {Captive::Routing, Captive::Surrendered, Captive::Rebel}) {
        RecordBrigade& other = world.Make(type);
        other.SetCaptive(state);
        EXPECT_EQ(1, Execute(world, other, Kind::kRout));
        EXPECT_EQ(10u, other.GetUnitCount()) << static_cast<int>(state);
        EXPECT_EQ(0, other.routCopies);
    }
}

TEST(brigaderout, ASlaveThatRoutsSurrendersToTheNeutralsAndABrigadeWithoutUnitsOnlyPostsItsDefeat) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordBrigade& slaves = world.Make(type);
    slaves.SetOwnFaction(1);
    world.game.GetFaction(1)->GetBrigades()[slaves.GetID()] = slaves.Self();
    slaves.SetCaptive(Captive::Slave);
    slaves.SetCaptorFaction(1);
    EXPECT_EQ(1, Execute(world, slaves, Kind::kRout));
    EXPECT_EQ(Captive::Surrendered, slaves.GetCaptiveState());
    EXPECT_EQ(0, slaves.GetOwnFactionIndex());
    EXPECT_EQ(-1, slaves.GetCaptorFaction());
    EXPECT_FALSE(InFactionIndex(world, 1, slaves));
    EXPECT_TRUE(InFactionIndex(world, 0, slaves));
    EXPECT_EQ(std::vector<KVBrigade*>{&slaves}, slaves.routGoals) << "its rout goal drives the slaves themselves";
    EXPECT_FLOAT_EQ(0.0f, slaves.GetMorale());
    EXPECT_EQ(0, slaves.routCopies);

    RecordBrigade& empty = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    world.events->log.clear();
    EXPECT_EQ(1, Execute(world, empty, Kind::kRout));
    EXPECT_EQ(1u, world.events->log.size());
    EXPECT_EQ(0, empty.routCopies);
    EXPECT_EQ(0u, empty.GetFlags() & kFlagRouted);
}

TEST(brigaderout, SurrenderAndRebellionChangeTheStateAndTheFaction) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordBrigade& own = world.Make(type);
    EXPECT_EQ(1, Execute(world, own, Kind::kSurrender));
    EXPECT_EQ(Captive::Surrendered, own.GetCaptiveState());
    EXPECT_FLOAT_EQ(0.0f, own.GetMorale());
    EXPECT_TRUE(world.events->tips.empty()) << "the player knows his own surrender";
    RecordBrigade& rival = world.Make(type);
    rival.SetOwnFaction(1);
    Execute(world, rival, Kind::kSurrender);
    EXPECT_EQ(std::vector<int32_t>{5}, world.events->tips);

    RecordBrigade& slaves = world.Make(type);
    slaves.SetOwnFaction(1);
    slaves.SetCaptorFaction(1);
    world.game.GetFaction(1)->GetBrigades()[slaves.GetID()] = slaves.Self();
    slaves.SetCaptive(Captive::Slave);
    slaves.SetMorale(0.2f);
    EXPECT_EQ(1, Execute(world, slaves, Kind::kRebel));
    EXPECT_EQ(Captive::Rebel, slaves.GetCaptiveState());
    EXPECT_EQ(0, slaves.GetOwnFactionIndex());
    EXPECT_EQ(1, slaves.GetCaptorFaction()) << "the captor is not changed";
    EXPECT_TRUE(InFactionIndex(world, 0, slaves));
    EXPECT_FALSE(InFactionIndex(world, 1, slaves));
    EXPECT_FLOAT_EQ(1.0f, slaves.GetMorale());
}

TEST(brigaderout, AChangeOfHomeTakesTheTargetCityOrElseTheCityTheBrigadeIsIn) {
    OrdersWorld world;
    RecordType& type = world.Type();
    OrdersCity& thebes = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    OrdersCity& plataea = world.MakeObject<OrdersCity>(RV3Vector(9.0f, 9.0f));
    RecordBrigade& brigade = world.Make(type);
    EXPECT_EQ(1, Execute(world, brigade, Kind::kChangeHome, KVTarget(world.RefOf(thebes))));
    EXPECT_EQ(&thebes, brigade.GetHome().Get());
    plataea.AddContained(brigade.Ref());
    EXPECT_EQ(1, Execute(world, brigade, Kind::kChangeHome, KVTarget(RV3Vector(3.0f, 3.0f))));
    EXPECT_EQ(&plataea, brigade.GetHome().Get());
}

TEST(brigaderout, DetachingGeneralsPutsThemIntoTheBrigadesOwnContainer) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordType& generals = world.Type(Subclass::General);
    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    RecordBrigade& brigade = world.Make(type);
    RecordBrigade& general = world.Make(generals);
    city.AddContained(brigade.Ref());
    brigade.AddContained(general.Ref());
    EXPECT_EQ(1, Execute(world, brigade, Kind::kDetachGenerals));
    EXPECT_EQ(&city, general.GetContainer().Get());
    EXPECT_TRUE(brigade.GetContents().empty());
    EXPECT_EQ(&city, brigade.GetContainer().Get());
}

TEST(brigaderout, AShipAtTheShoreSendsItsTroopsToTheFirstFreeLandOfEightPoints) {
    OrdersWorld world;
    RecordType& ships = world.Type(Subclass::Trireme);
    ships.SetFlag("waterunit", true);
    RecordType& foot = world.Type();
    // At the field's lower edge (y 6) facing up it: ahead and ahead to either side lie on land.
    RecordBrigade& ship = world.Make(ships, RV3Vector(5.0f, 5.8f));
    ship.SetFacingDirect(RV3Vector(0.0f, 1.0f));
    world.GiveFormation(ship, 2.0f, 2.0f);
    std::vector<RecordBrigade*> troops;
    for (int i = 0; i < 4; ++i) {
        RecordBrigade& carried = world.Make(foot, RV3Vector(5.0f, 5.8f));
        carried.SetPathRegion(world.field);
        ship.AddContained(carried.Ref());
        troops.push_back(&carried);
    }
    EXPECT_EQ(1, Execute(world, ship, Kind::kDeboardUnits));
    const std::vector<RV3Vector> expected = {RV3Vector(5.0f, 6.9f), RV3Vector(3.9f, 6.9f), RV3Vector(6.1f, 6.9f)};
    for (size_t i = 0; i < troops.size(); ++i) {
        SCOPED_TRACE(i);
        const KVEntityCommand* order = troops[i]->GetPendingCommand();
        if (i >= expected.size()) {
            EXPECT_EQ(nullptr, order) << "the points ran out: it stays aboard";
            continue;
        }
        ASSERT_NE(nullptr, order);
        EXPECT_EQ(Kind::kMove, order->GetCommandKind());
        EXPECT_NEAR(expected[i].x, order->GetTarget().GetPoint().x, 1e-5f);
        EXPECT_NEAR(expected[i].y, order->GetTarget().GetPoint().y, 1e-5f);
    }
}

TEST(brigaderout, DisbandingWarnsAwayFromACityAndTheConfirmationDisbandsOnlyALiveBrigade) {
    OrdersWorld world;
    BoxScene scene;
    world.game.SetGameScene(&scene);
    RecordType& type = world.Type();
    RecordBrigade& brigade = world.Make(type);
    EXPECT_EQ(1, Execute(world, brigade, Kind::kDisband));
    ASSERT_EQ(1u, scene.boxes.size());
    EXPECT_EQ(108, scene.boxes[0]->GetFlags().flags);
    EXPECT_EQ(L"Disband the brigade?", scene.titles[0]);
    EXPECT_EQ(L"Away from a city the men cannot return as recruits. Disband them anyway?",
              scene.boxes[0]->GetMessage());
    EXPECT_FALSE(brigade.IsPendingRemoval()) << "only on confirmation";
    scene.boxes[0]->SetDefaultButton(MsgBox::kYes);
    scene.boxes[0]->OnDefaultButton();
    EXPECT_TRUE(brigade.IsPendingRemoval());

    RecordBrigade& gone = world.Make(type);
    Execute(world, gone, Kind::kDisband);
    ASSERT_EQ(2u, scene.boxes.size());
    world.game.GetBrigades().Erase(gone.Self());  // removed while the box is open
    scene.boxes[1]->SetDefaultButton(MsgBox::kYes);
    scene.boxes[1]->OnDefaultButton();  // must touch nothing
}

TEST(brigaderout, DisbandingInACityWarnsOfForeignersAndOfAFullCityElseDisbandsAtOnce) {
    OrdersWorld world;
    BoxScene scene;
    world.game.SetGameScene(&scene);
    RecordType& type = world.Type();
    type.SetConstant(KVBrigadeType::kRecruitsPerMan, 1.0f);
    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    city.SetPopulation(5.0f, 45.0f);  // room for 5 recruits

    RecordBrigade& many = world.Make(type, RV3Vector(5.0f, 8.0f), 10);
    city.AddContained(many.Ref());
    Execute(world, many, Kind::kDisband);
    ASSERT_EQ(1u, scene.boxes.size());
    EXPECT_EQ(L"The city cannot take in more recruits; the men will be lost to it. Disband them anyway?",
              scene.boxes[0]->GetMessage());

    RecordBrigade& foreign = world.Make(type, RV3Vector(5.0f, 8.0f), 2);
    foreign.SetOwnFaction(1);
    city.AddContained(foreign.Ref());
    Execute(world, foreign, Kind::kDisband);
    ASSERT_EQ(2u, scene.boxes.size());
    EXPECT_EQ(L"These men are not natives of this city and will not join its recruits. Disband them anyway?",
              scene.boxes[1]->GetMessage());

    RecordBrigade& few = world.Make(type, RV3Vector(5.0f, 8.0f), 4);
    city.AddContained(few.Ref());
    Execute(world, few, Kind::kDisband);
    EXPECT_EQ(2u, scene.boxes.size()) << "no warning";
    EXPECT_TRUE(few.IsPendingRemoval());
    EXPECT_FLOAT_EQ(49.0f, city.GetAvailableRecruits());

    type.SetFlag("disbandable", false);
    RecordBrigade& kept = world.Make(type);
    EXPECT_EQ("Error disbanding brigade. Brigade type is not flagged as disbandable. (" +
                  std::to_string(kept.GetID()) + ", )",
              ThrownMessage([&] { Execute(world, kept, Kind::kDisband); }));
}

TEST(brigadedisband, SuppliesGoIntoAFortOnceAndMenGoHomeAsRecruits) {
    OrdersWorld world;
    RecordType& type = world.Type();
    type.SetConstant(KVBrigadeType::kRecruitsPerMan, 2.0f);
    OrdersFort& fort = world.MakeObject<OrdersFort>(RV3Vector(2.0f, 9.0f));
    RecordBrigade& garrison = world.Make(type);
    fort.AddContained(garrison.Ref());
    garrison.AddCargo(KVCmdObject::kCargoSupplies, 30.0f);
    fort.AddCargo(KVCmdObject::kCargoSupplies, 5.0f);
    garrison.Disband();
    EXPECT_FLOAT_EQ(35.0f, fort.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_FLOAT_EQ(0.0f, garrison.GetCargo(KVCmdObject::kCargoSupplies)) << "the supplies moved, not copied";
    EXPECT_TRUE(fort.GetContents().empty());
    EXPECT_TRUE(garrison.IsPendingRemoval());

    OrdersCity& home = world.MakeObject<OrdersCity>(RV3Vector(9.0f, 9.0f));
    home.SetPopulation(10.0f, 20.0f);
    RecordBrigade& natives = world.Make(type, RV3Vector(5.0f, 8.0f), 6);
    natives.ExecuteCommand(world.Command(Kind::kChangeHome, KVTarget(world.RefOf(home))).get());
    ASSERT_EQ(1u, home.GetHomeBrigades().size());
    home.AddContained(natives.Ref());
    natives.Disband();
    EXPECT_FLOAT_EQ(32.0f, home.GetAvailableRecruits()) << "6 men x 2 recruits";
    EXPECT_TRUE(home.GetHomeBrigades().empty());

    RecordBrigade& slaves = world.Make(type, RV3Vector(5.0f, 8.0f), 8);
    slaves.SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
    OrdersCity& small = world.MakeObject<OrdersCity>(RV3Vector(9.0f, 7.0f));
    small.SetPopulation(5.0f, 49.0f);
    small.AddContained(slaves.Ref());
    slaves.Disband();
    EXPECT_FLOAT_EQ(50.0f, small.GetAvailableRecruits()) << "a quarter a slave, up to ten a native";

    RecordBrigade& field = world.Make(type);
    field.AddCargo(KVCmdObject::kCargoSupplies, 7.0f);
    field.Disband();
    EXPECT_FLOAT_EQ(7.0f, field.GetCargo(KVCmdObject::kCargoSupplies)) << "in the field nothing moves";
    EXPECT_TRUE(field.IsPendingRemoval());
}

// A brigade removed from the game by any other way than its defeat (merged, enslaved, routed
// away as a copy) leaves its home's list too: the city counts and saves only the brigades it has.
TEST(brigaderemoval, ARemovedBrigadeLeavesItsHomeCitysList) {
    OrdersWorld world;
    RecordType& type = world.Type();
    OrdersCity& home = world.MakeObject<OrdersCity>(RV3Vector(9.0f, 9.0f));
    RecordBrigade& gone = world.Make(type, RV3Vector(5.0f, 8.0f), 4);
    RecordBrigade& kept = world.Make(type, RV3Vector(5.0f, 7.0f), 4);
    for (RecordBrigade* brigade : {&gone, &kept})
        brigade->ExecuteCommand(world.Command(Kind::kChangeHome, KVTarget(world.RefOf(home))).get());
    ASSERT_EQ(2u, home.GetHomeBrigades().size());
    const uint32_t keptId = kept.GetID();
    KVBrigade::DeleteFromGame(nullptr, &gone);
    ASSERT_EQ(1u, home.GetHomeBrigades().size());
    ASSERT_TRUE(home.GetHomeBrigades().front().IsValid());
    EXPECT_EQ(keptId, home.GetHomeBrigades().front()->GetID());
}

}  // namespace
