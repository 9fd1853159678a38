// The villa: its buttons, panel row and icon, the general it selects, the route node it is, its
// definition, the income of its notices and its map record.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BuildingKinds.h"
#include "BuildingTestCommands.h"
#include "game/cities/KVEntityVilla.h"
#include "game/commands/KVEntityCommandType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace kvbuildingtest;

namespace {

using Cmd = KVEntityCommandType;
using TestVilla = Built<KVEntityVilla>;

// The villa definition says six portraits; a villa has eight whatever it says. Its capture notice
// holds an "income" element, its loss notice none.
const char* const kVillaTypes =
    "<entity><class>villa</class><type>hillvilla</type><article>BuildingOutpost</article>"
    "<numportraits>6</numportraits><msgcaptured>Strings::CityTakenByForce</msgcaptured>"
    "<msglost>Strings::BuildingLost</msglost>"
    "<buildingstage><meshlayer>1</meshlayer></buildingstage></entity>";

// Loads the villa type first, because each villa is made from "hillvilla" by name, then sets two
// rates that separate the kinds of rounding: an income of 2.5 is rounded half up to 3, while a
// garrison of 3.9 is cut to 3. The tests make a villa at a given stage, may attach a brigade as
// its general, and read the buttons, selection, routes and notices that follow from the stage and
// the general. The villa refers to its general without keeping him alive.
class Villas : public ::testing::Test {
protected:
    Villas() {
        EXPECT_EQ(world.Load(kVillaTypes), "");
        KVTuning tuning;
        tuning.villaIncomePerDay = 2.5f;
        tuning.villaGarrisonSize = 3.9f;
        world.game->SetTuning(tuning);
    }
    // Each villa gets the same id, 0x500, so a test that needs several clears the buildings
    // between them. The world holds the villa, and the reference ends with that clearing.
    TestVilla& Villa(float stage = 1.0f) {
        TestVilla& villa = world.Make<TestVilla>("hillvilla", "villa", 0x500, 1);
        villa.SetStage(stage);
        return villa;
    }
    // The general of a villa: a brigade of the game's list.
    void GiveGeneral(TestVilla& villa, kvbrigadetest::UnitBrigade& general) {
        KVCmdObject::Ref ref;
        general.GetTrackedSelf(ref);
        villa.SetGeneral(KVEntityBuilding::BrigadeRef(ref));
    }
    std::vector<KVEntityBuilding::CommandEntry> Commands(TestVilla& villa) {
        std::vector<KVEntityBuilding::CommandEntry> list;
        villa.GetCommands(list);
        return list;
    }

    BuildingWorld world;
};

// Setting a general needs a finished villa without one; selecting needs a general to be there.
// While building, the icon is 77 with bar 12 and the gauge at the stage, 0.5. Once built, the icon
// is 27 with no bar, with or without a general, and ruins show neither row nor icon.
TEST_F(Villas, ButtonsRowAndIconFollowTheStageAndTheGeneral) {
    const struct {
        const char* what;
        float       stage;
        bool        general;
        int32_t     setCode, selectCode, rows, icon, bar;
        float       gauge;
    } cases[] = {
        {"ruins without a general", 0.0f, false, Cmd::kErrUnknown, Cmd::kErrUnknown, 0, -1, -1, 0.0f},
        {"half built", 0.5f, false, Cmd::kErrUnknown, Cmd::kErrUnknown, 1, 77, 12, 0.5f},
        {"built without a general", 1.0f, false, Cmd::kErrNone, Cmd::kErrUnknown, 1, 27, -1, 0.0f},
        {"built with a general", 1.0f, true, Cmd::kErrUnknown, Cmd::kErrNone, 1, 27, -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestVilla& villa = Villa(c.stage);
        if (c.general) GiveGeneral(villa, world.Make("levy"));
        const std::vector<KVEntityBuilding::CommandEntry> list = Commands(villa);
        // The list has nine places whatever the stage. Entries that are not offered keep their
        // place with an empty key, so the general's two buttons stay at 6 and 7.
        ASSERT_EQ(list.size(), 9u);
        EXPECT_EQ(list[0].key, "centercameraselect");
        EXPECT_EQ(list[6].key, "setvillageneral");
        EXPECT_EQ(list[6].code, c.setCode);
        EXPECT_EQ(list[7].key, "selectvillageneral");
        EXPECT_EQ(list[7].code, c.selectCode);
        // The building's own entries (routes, abandoning) are not offered.
        for (std::size_t k : {1u, 2u, 3u, 4u, 5u, 8u}) EXPECT_EQ(list[k].key, "") << k;
        EXPECT_EQ(villa.GetPanelEntryCount(), c.rows);
        EXPECT_EQ(villa.GetPortraitCount(), 1);
        // The icon and gauge are the same whichever kind is asked for.
        for (int32_t kind : {0, 16, 28}) {
            EXPECT_EQ(villa.GetStatIcon(kind), c.icon) << kind;
            // Starts at a value no case expects, so the -1 below shows that the call writes the
            // bar even when there is none.
            int32_t bar = 0;
            EXPECT_FLOAT_EQ(villa.GetStatGauge(kind, bar), c.gauge) << kind;
            EXPECT_EQ(bar, c.bar) << kind;
        }
        // The next case reuses the id 0x500 and must not find this villa or its general.
        world.game->GetBuildings().Clear();
        world.game->GetBrigades().Clear();
    }
}

TEST_F(Villas, AnEndedGeneralLeavesTheVillaOpenForANewOne) {
    TestVilla& villa = Villa();
    auto& general = world.Make("levy");
    GiveGeneral(villa, general);
    EXPECT_TRUE(villa.HasGeneral());
    // Ends the general while the villa still holds its reference; HasGeneral must see this without
    // being told.
    world.game->GetBrigades().Clear();
    EXPECT_FALSE(villa.HasGeneral());
    EXPECT_EQ(Commands(villa)[6].code, Cmd::kErrNone);
    EXPECT_EQ(Commands(villa)[7].code, Cmd::kErrUnknown);
}

TEST_F(Villas, SelectingTheGeneralMakesHimTheWholeSelection) {
    CommandType select(&world.app, Cmd::kSelectVillaGeneral);
    CommandType assign(&world.app, Cmd::kSetVillaGeneral);
    CommandType other(&world.app, Cmd::kMove);
    TestVilla& villa = Villa();
    auto& general = world.Make("levy");
    general.SetID(0x40);
    general.SetOwnFaction(1);
    auto& bystander = world.Make("levy");
    bystander.SetID(0x41);
    bystander.SetOwnFaction(1);
    for (int32_t level = 0; level < 6; ++level) world.game->GetBrigadeScheduler().SetFrameBin(level, 1);
    KVCmdObject::Ref ref;
    bystander.GetTrackedSelf(ref);
    // With another brigade selected first, both outcomes can be seen: no change without a general,
    // and a replaced selection with one.
    world.game->SelectOnly(ref);

    // Without a general the command is taken and nothing changes.
    KVEntityCommand selectCommand(&select), assignCommand(&assign), otherCommand(&other);
    // The result 1 means that the villa took the command, even when it had nothing to do; 0, as
    // for the move below, leaves it unhandled.
    EXPECT_EQ(villa.ExecuteCommand(&selectCommand), 1);
    ASSERT_EQ(world.game->GetSelectedObjects().size(), 1u);
    EXPECT_EQ(world.game->GetSelectedObjects().front().Get(), &bystander);

    GiveGeneral(villa, general);
    EXPECT_EQ(villa.ExecuteCommand(&selectCommand), 1);
    // A size of one shows that the bystander was dropped, not joined by the general.
    ASSERT_EQ(world.game->GetSelectedObjects().size(), 1u);
    EXPECT_EQ(world.game->GetSelectedObjects().front().Get(), &general);
    // Assigning a general is taken and changes nothing; other commands are not the villa's.
    EXPECT_EQ(villa.ExecuteCommand(&assignCommand), 1);
    EXPECT_EQ(villa.GetGeneral().Get(), &general);
    EXPECT_EQ(villa.ExecuteCommand(&otherCommand), 0);
}

TEST_F(Villas, RoutesAttachToTheBuiltVillaItselfByLandOrWater) {
    TestVilla& villa = Villa();
    // The villa is its own node, so the point asked about does not matter here, nor does land or
    // water.
    for (bool water : {false, true}) EXPECT_EQ(villa.FindNearestRouteNode(RV3Vector(50.0f, 50.0f), water).Get(), &villa);

    villa.SetStage(0.5f);
    // A half-built villa offers no node, so callers must check the reference before using it.
    EXPECT_FALSE(villa.FindNearestRouteNode(RV3Vector(), false).IsValid());
    villa.SetStage(1.0f);
    RV3PtrList<KVTradeRoute> routes;
    auto* route = new kvbuildingtest::TestRoute(&world.app);
    const KVEntityBuilding::RouteRef ref(routes.PushBack(route));
    villa.SetTradeRoute(ref);
    // A finished villa that already has a route is not offered for another.
    EXPECT_FALSE(villa.FindNearestRouteNode(RV3Vector(), true).IsValid());
    // The route list is destroyed at the end of the test, before the villa, so the villa lets go
    // of the route first.
    villa.SetTradeRoute({});
}

TEST_F(Villas, TheDefinitionIsRegisteredAndAlwaysHasEightPortraits) {
    const auto* type = dynamic_cast<KVEntityVillaType*>(
        world.entities.FindEntityType("villa", "hillvilla", KVEntityVillaType::kClassId));
    ASSERT_NE(type, nullptr);
    // The type answers 8 although its definition says 6. A villa object's own GetPortraitCount is
    // a separate number and gives 1.
    EXPECT_EQ(type->GetPortraitCount(), 8);
    EXPECT_TRUE(type->IsA(KVEntityBuildingType::kClassId));
    // Made straight from the type, without the world, so the pointer here owns it.
    std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(
        world.entities.FindEntityType("villa", "hillvilla", KVEntityVillaType::kClassId));
    auto* villa = dynamic_cast<KVEntityVilla*>(made.get());
    ASSERT_NE(villa, nullptr);
    EXPECT_EQ(villa->GetObjectType(), KVWorldObject::kTypeVilla);
    for (int32_t kind : {0, 1, 5, 7, 12}) EXPECT_TRUE(villa->IsKindOf(kind)) << kind;
    EXPECT_FALSE(villa->IsKindOf(KVWorldObject::kTypeFort));
    EXPECT_EQ(villa->GetKindName(), L"");
}

TEST_F(Villas, NoticesCarryTheRoundedIncomeAndTheGarrisonIsTruncated) {
    TestVilla& villa = Villa();
    // Reads the "income" element of a notice, with "(none)" when the notice has no such element.
    // The tree is freed on return, so the text is copied out first.
    auto income = [&](int32_t kind) {
        std::unique_ptr<RV3XMLTree> notice(villa.MakeMessage(nullptr, kind, nullptr));
        const RV3XMLTree* slot = notice->FindChildById(L"income", true);
        if (!slot) return std::wstring(L"(none)");
        std::wstring text;
        for (const RV3XMLElement* child : slot->GetChildren())
            if (const auto* data = dynamic_cast<const RV3XMLDataAny*>(child)) text += std::wstring(data->GetString().Get());
        return text;
    };
    EXPECT_EQ(income(KVEntityBuildingType::kMsgCaptured), L"3");
    EXPECT_EQ(income(KVEntityBuildingType::kMsgLost), L"(none)");
    // 3.9 is cut to 3, where rounding like the income's would give 4.
    EXPECT_EQ(villa.GetMaxGarrison(), 3u);
}

TEST_F(Villas, AnOldMapRecordIsRefusedAfterTheBuildingsPart) {
    TestVilla& villa = Villa();
    KVMapFile::Building record;
    record.className = "villa";
    record.typeName = "hillvilla";
    record.objectId = 0x520;
    record.position = {3.0f, 4.0f};
    record.hasEntrance = false;
    // The second argument is the version of the map format: 31 is read and returns 1, while 30
    // throws.
    EXPECT_EQ(villa.LoadFromMap(record, 31, false), 1);
    try {
        villa.LoadFromMap(record, 30, false);
        FAIL() << "an old record was read";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Legacy file format is no longer valid.");
    }
    // The position comes from the building's part of the record, which is read before the version
    // is refused, so it holds after the exception.
    EXPECT_EQ(villa.GetPosition(), RV3Vector(3.0f, 4.0f));
}

}  // namespace
