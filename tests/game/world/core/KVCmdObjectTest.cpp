/*
 * Checks the part that command objects share: saving and loading, bases, attacker records,
 * containment and the base class's default answers. Factions are saved by name and held as
 * indices, so a load looks each name up in the current world. Objects under test are added to the
 * world, which finds and destroys them by ID, while objects that are read back live on the stack
 * and take their ID from the saved element.
 */
#include <gtest/gtest.h>

#include "StandInWorld.h"
#include "WorldTestKinds.h"
#include "game/map/KVMapFile.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace kvworldtest;

namespace {

// A world with the factions "neutral", "athens" and "sparta".
class CmdObjectTest : public ::testing::Test {
protected:
    // An index is the position in this list: neutral 0, athens 1, sparta 2. The tests use these
    // numbers directly.
    CmdObjectTest() {
        for (const char* name : {"neutral", "athens", "sparta"}) world.AddFactionSide(name);
    }

    StandInWorld world;
    RV3App*      app = &world.app;
};

TEST_F(CmdObjectTest, SavedPartReadsBackWithFactionsByName) {
    TestObject& saved = world.Add(new TestObject(app), 70);
    saved.SetScriptTag("northgate");
    saved.SetOwnFaction(1);
    saved.SetCaptorFaction(2);
    RV3XMLTree element;
    saved.Save(element);
    world.Destroy(70);  // its ID is free for the object read back

    TestObject loaded(app);
    loaded.Load(element);
    EXPECT_EQ(loaded.GetScriptTag(), "northgate");
    EXPECT_EQ(loaded.GetID(), 70u);
    EXPECT_EQ(loaded.GetOwnFactionIndex(), 1);
    EXPECT_EQ(loaded.GetCaptorFaction(), 2);
    // The captor outranks the owner: with owner 1 and captor 2, the effective faction is 2.
    EXPECT_EQ(loaded.GetFactionIndex(), 2);
}

TEST_F(CmdObjectTest, EmptyCaptorIsNoneAndUnknownFactionKeepsIndex) {
    TestObject& saved = world.Add(new TestObject(app), 71);
    saved.SetOwnFaction(1);
    RV3XMLTree element;
    saved.Save(element);
    // The element is written even without a captor, so the -1 below comes from reading it and not
    // from skipping a missing child.
    ASSERT_NE(element.FindChild(L"captorfaction", false), nullptr);
    // The saved name "athens" no longer names a faction.
    world.FactionSide(1).name = "renamed";
    world.Destroy(71);

    TestObject loaded(app);
    // Both values are preset to tell the two rules apart: the unknown owner name leaves 2 in
    // place, while the empty captor overwrites 1 with -1. With no captor, the effective faction
    // falls back to the owner, 2.
    loaded.SetOwnFaction(2);
    loaded.SetCaptorFaction(1);
    loaded.Load(element);
    EXPECT_EQ(loaded.GetOwnFactionIndex(), 2);
    EXPECT_EQ(loaded.GetCaptorFaction(), -1);
    EXPECT_EQ(loaded.GetFactionIndex(), 2);
}

TEST_F(CmdObjectTest, LoadingAnotherIdRaises) {
    TestObject& saved = world.Add(new TestObject(app), 80);
    RV3XMLTree element;
    saved.Save(element);
    TestObject other(app);
    // An object that already has an ID accepts only an element with the same one; in the first
    // test the object had none set and took the saved 70.
    other.SetID(81);
    EXPECT_EQ(ThrownMessage([&] { other.Load(element); }),
              "Error loading cmd object. Loaded id (80) does not match object id (81).");
    world.Destroy(80);
    TestObject same(app);
    same.SetID(80);
    EXPECT_NO_THROW(same.Load(element));
}

TEST_F(CmdObjectTest, LoadBasesKeepsFirstValueAndRaisesForUnknownObjects) {
    TestObject& place = world.Add(new TestObject(app), 10);
    world.Add(new TestObject(app), 20);
    world.Add(new TestObject(app), 30);
    // Object 20 is listed twice. Its first value, 1.5, stays and the later 9.0 is dropped, which
    // leaves two bases from three entries.
    KVCmdObject::LoadBases({10, {{20, 1.5f}, {30, 2.5f}, {20, 9.0f}}}, world);
    ASSERT_EQ(place.GetBases().size(), 2u);
    EXPECT_FLOAT_EQ(place.GetBases().at(20).value, 1.5f);
    EXPECT_FLOAT_EQ(place.GetBases().at(30).value, 2.5f);

    struct Case {
        KVMapFile::BaseRecord record;
        const char*           message;
    };
    // The place itself is looked up even when its list is empty, so 99 raises without any base. In
    // the second case place 10 exists and the base 77 does not.
    for (const Case& c : {Case{{99, {}}, "Error loading bases. Object id not found: 99"},
                          Case{{10, {{77, 0.0f}}}, "Error loading base. Object not found: 77"}})
        EXPECT_EQ(ThrownMessage([&] { KVCmdObject::LoadBases(c.record, world); }), c.message);
}

TEST_F(CmdObjectTest, SecondAttackerReportUpdatesTheSameRecord) {
    TestObject& target = world.Add(new TestObject(app), 1);
    world.Add(new TestObject(app), 2);
    target.RecordAttacker(world.Ref(2), 5.0f, 1.0f);
    world.SetGameDay(3.0f);
    // Records are keyed by the attacker's ID, so this report overwrites the amount, second value
    // and day of the first: 5 becomes 7, and the day becomes 3.
    target.RecordAttacker(world.Ref(2), 7.0f, 2.0f);
    ASSERT_EQ(target.GetAttackers().size(), 1u);
    const KVCmdObject::AttackerRecord& record = target.GetAttackers().at(2);
    EXPECT_FLOAT_EQ(record.lastAmount, 7.0f);
    EXPECT_FLOAT_EQ(record.secondValue, 2.0f);
    EXPECT_FLOAT_EQ(record.day, 3.0f);
    // This amount is separate from lastAmount: it is 0 here although the last report was 7. An ID
    // without a record, such as 3, also gives 0 and does not raise.
    EXPECT_FLOAT_EQ(target.GetAttackerAmount(2), 0.0f);
    EXPECT_FLOAT_EQ(target.GetAttackerAmount(3), 0.0f);
}

TEST_F(CmdObjectTest, DestroyingContainedOrContainerKeepsTheOtherConsistent) {
    TestObject& city = world.Add(new TestObject(app), 1);
    TestObject& inside = world.Add(new TestObject(app), 2);
    world.Add(new TestObject(app), 3);
    city.AddContained(world.Ref(2));
    city.AddContained(world.Ref(3));
    // Destroying a contained object takes it out of the container's list, so no dead reference
    // stays behind.
    world.Destroy(3);
    ASSERT_EQ(city.GetContents().size(), 1u);
    EXPECT_EQ(city.GetContents().front().Get(), &inside);

    // The reverse case: the contained object survives its container and loses its link to it. The
    // reference city dangles from here on.
    world.Destroy(1);
    EXPECT_FALSE(inside.GetContainer().IsValid());
    EXPECT_EQ(inside.GetID(), 2u);
}

TEST_F(CmdObjectTest, BaseAnswersOfTheVirtualTable) {
    PlainObject& object = world.Add(new PlainObject(app), 5);
    EXPECT_EQ(object.GetFactionIndex(), 0);
    object.SetCaptorFaction(2);
    EXPECT_EQ(object.GetFactionIndex(), 2);
    EXPECT_TRUE(object.IsKindOf(0) && object.IsKindOf(1) && !object.IsKindOf(4));
    EXPECT_EQ(object.CanDropCargo(), KVCmdObject::kCmdErrNotSupported);
    // The two icons share no fixed offset from their arguments (17 gives 27, 16 gives 77), and -1
    // stands for no icon.
    EXPECT_EQ(object.GetStatIcon(17), 27);
    EXPECT_EQ(object.GetStatIcon(16), 77);
    EXPECT_EQ(object.GetStatIcon(4), -1);
    EXPECT_FALSE(object.HasRoute(0));
    EXPECT_EQ(ThrownMessage([&] { object.Capture(1, 0); }), "Object doesn't have capture func defined.");
}

}  // namespace
