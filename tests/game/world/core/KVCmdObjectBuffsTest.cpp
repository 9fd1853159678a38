/*
 * Checks how buffs on an object are added, refreshed, removed and deleted, and which panel redraws
 * they ask for. Types are looked up by number in a table that outlasts a single test, so the
 * fixture empties its slots at the end. AddBuff and RemoveBuff change the mask at once, but a
 * removed buff stays in the object's map until the next UpdateBuffs.
 */
#include <gtest/gtest.h>

#include "StandInWorld.h"
#include "WorldTestKinds.h"
#include "rv3/core/RV3Exception.h"
#include "game/world/KVSelectionRefresh.h"

using namespace kvworldtest;

namespace {

constexpr int32_t kCamping = 4;
constexpr int32_t kRebellion = 26;

class BuffsTest : public ::testing::Test {
protected:
    // This body runs before the members are destroyed. Slot 26 is emptied too, because its type is
    // a local of one test and is already gone by now; a slot left set would give later tests a
    // dangling type.
    ~BuffsTest() override {
        KVEntityBuffType::Register(kCamping, nullptr);
        KVEntityBuffType::Register(kRebellion, nullptr);
    }

    // Fading buffs still have an entry; at() throws std::out_of_range for a type without one.
    KVEntityBuff::State StateOf(int32_t type) { return object.GetBuffs().at(type)->GetState(); }

    // The type outlives the world, whose objects' buffs point at it.
    TestBuffType camping{kCamping, 0.5f};
    StandInWorld world;
    // Must stay between world and object: it points into the first and the second is built from
    // it.
    RV3App*      app = &world.app;
    TestObject&  object = world.Add(new TestObject(app), 7);
};

TEST_F(BuffsTest, BuffLivesThroughAddRefreshRemoveFadeAndDelete) {
    object.AddBuff(kCamping, 1.0f, -1.0f);
    EXPECT_TRUE(object.HasBuff(kCamping));
    EXPECT_EQ(object.GetBuffMask(), uint64_t{1} << kCamping);
    // This reference dies with the buff in the second UpdateBuffs below, so nothing may read it
    // after that.
    const KVEntityBuff& buff = *object.GetBuffs().at(kCamping);
    EXPECT_EQ(buff.GetOwner().Get(), &object);
    EXPECT_FLOAT_EQ(buff.GetFlashPeriod(), 0.5f);

    object.UpdateBuffs(16.0f);
    EXPECT_EQ(StateOf(kCamping), KVEntityBuff::State::Active);
    // A second add reuses the live buff and leaves it Active instead of starting again at Init. A
    // period of 5 overrides the type's 0.5, and the -1 further down brings 0.5 back.
    object.AddBuff(kCamping, 2.0f, 5.0f);
    EXPECT_EQ(&buff, object.GetBuffs().at(kCamping).get());
    EXPECT_EQ(buff.GetState(), KVEntityBuff::State::Active);
    EXPECT_FLOAT_EQ(buff.GetValue(), 2.0f);
    EXPECT_FLOAT_EQ(buff.GetFlashPeriod(), 5.0f);
    object.AddBuff(kCamping, 1.0f, -1.0f);
    EXPECT_FLOAT_EQ(buff.GetFlashPeriod(), 0.5f);

    object.RemoveBuff(kCamping);
    EXPECT_FALSE(object.HasBuff(kCamping));
    EXPECT_EQ(object.GetBuffMask(), 0u);
    EXPECT_EQ(StateOf(kCamping), KVEntityBuff::State::Remove);
    object.UpdateBuffs(16.0f);
    EXPECT_TRUE(object.GetBuffs().empty());
    EXPECT_EQ(camping.GetInstanceCount(), 0);
}

// The fading buff that a new one replaces is deleted (LeakSanitizer sees any
// that is not) and its type counts one live buff.
TEST_F(BuffsTest, AddingAfterRemoveReplacesTheFadingBuff) {
    object.AddBuff(kCamping, 1.0f, -1.0f);
    object.RemoveBuff(kCamping);
    object.AddBuff(kCamping, 1.0f, -1.0f);
    EXPECT_TRUE(object.HasBuff(kCamping));
    EXPECT_EQ(StateOf(kCamping), KVEntityBuff::State::Init);
    EXPECT_EQ(camping.GetInstanceCount(), 1);
}

TEST_F(BuffsTest, UndefinedOrUnmadeBuffsRaiseAndChangeNothing) {
    EXPECT_EQ(ThrownMessage([&] { object.AddBuff(kRebellion, 1.0f, -1.0f); }),
              "Error adding buff. Buff type 26 is not defined.");
    // Constructing the type fills slot 26, so the same call now gets past the lookup and fails
    // where the buff is made.
    TestBuffType barren{kRebellion, 0.0f, false};
    EXPECT_EQ(ThrownMessage([&] { object.AddBuff(kRebellion, 1.0f, -1.0f); }),
              "Unrecognized buff entity: (buff, testbuff)");
    EXPECT_EQ(object.GetBuffMask(), 0u);
    EXPECT_FALSE(object.HasBuff(kRebellion));
    // Removing a buff that was not added is a quiet no-op.
    object.RemoveBuff(kRebellion);
    EXPECT_TRUE(object.GetBuffs().empty());
}

TEST_F(BuffsTest, SelectedObjectsAskThePanelToRedraw) {
    object.Select();
    world.GetSelectionRefresh().SetMask(0);
    object.AddBuff(kCamping, 1.0f, -1.0f);
    EXPECT_EQ(world.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);
    world.GetSelectionRefresh().SetMask(0);
    object.RemoveBuff(kCamping);
    EXPECT_EQ(world.GetSelectionRefresh().GetMask(),
              KVSelectionRefresh::kRefreshPortraits | KVSelectionRefresh::kRefreshStatusIcons);
}

TEST_F(BuffsTest, AChangeReachesOnlyTheSelectionOfItsOwnSession) {
    StandInWorld otherWorld;
    // Both objects have ID 7, so a redraw routed by ID alone would reach the wrong session.
    TestObject&  other = otherWorld.Add(new TestObject(&otherWorld.app), 7);
    object.Select();
    other.Select();
    object.AddBuff(kCamping, 1.0f, -1.0f);
    EXPECT_EQ(world.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);
    EXPECT_EQ(otherWorld.GetSelectionRefresh().GetMask(), 0u) << "the other session's panels stay";
    other.AddBuff(kCamping, 1.0f, -1.0f);
    EXPECT_EQ(otherWorld.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);
}

}  // namespace
