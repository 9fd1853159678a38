/*
 * Checks how a container keeps its contents: the counts by kind, the listing order, moving between
 * containers, the selection and the markers drawn. The counts come as general, combatant and
 * other, and together never exceed twelve in the cases here; the markers drawn follow the same
 * limit. Adding an object to a container takes it out of the one it was in, so the tests check
 * both sides of a move. The refresh mask shows when a change of contents reaches the panel.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "CmdObjectTestKinds.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"

using namespace kvworldtest;

namespace {

using Subclass = KVBrigadeType::Subclass;

// The brigade types are declared before the world, so they outlive the brigades that point to
// them.
class ContentsTest : public ::testing::Test {
protected:
    TestBrigade& AddBrigade(uint32_t id, KVBrigadeType* type) { return world.Add(new TestBrigade(app, type), id); }

    TestApp          host;
    KVGame&         game = host.game;
    RV3App*         app = &host.app;
    std::unique_ptr<KVBrigadeType> general = kvworldtest::BrigadeTypeOf(Subclass::General, 5.0f);
    std::unique_ptr<KVBrigadeType> worker = kvworldtest::BrigadeTypeOf(Subclass::Worker, 0.0f);
    std::unique_ptr<KVBrigadeType> hoplite = kvworldtest::BrigadeTypeOf(Subclass::Catapult, 3.0f);
    TestWorld       world{game};
};

// The twelve places are shared so that a crowded kind leaves room for another: 12 generals and 1
// worker give 11 and 1, and 20 combatants with 5 workers give 11 and 1 as well. With a single kind
// present all twelve go to it, as for the 13 workers.
TEST_F(ContentsTest, MarkerCountsAreCappedAtTwelve) {
    struct Case {
        uint32_t                generals, combatants, workers;
        std::array<uint32_t, 3> counts;  // general, combatant, other
    };
    const Case cases[] = {
        {0, 0, 13, {0, 0, 12}},
        {12, 0, 1, {11, 0, 1}},
        {1, 20, 0, {1, 11, 0}},
        {0, 20, 5, {0, 11, 1}},
    };
    // Runs on through all the cases, since every place and brigade stays in the one world and
    // needs its own ID.
    uint32_t nextId = 1000;
    for (const Case& c : cases) {
        TestObject& place = world.Add(new TestObject(app), nextId++);
        auto add = [&](uint32_t count, KVBrigadeType* type) {
            for (uint32_t i = 0; i < count; ++i) {
                AddBrigade(nextId, type);
                place.AddContained(world.Ref(nextId++));
            }
        };
        add(c.generals, general.get());
        add(c.combatants, hoplite.get());
        add(c.workers, worker.get());
        EXPECT_EQ(place.GetContentCounts(), c.counts) << c.generals << "/" << c.combatants << "/" << c.workers;
    }
}

// The general is a dummy, so the count of generals stays 0 and it is not listed as a portrait, yet
// ContainsGeneral still finds it. The two questions must not be used in place of each other.
TEST_F(ContentsTest, DummiesAndSlavesAreNeitherCountedNorLive) {
    TestObject& place = world.Add(new TestObject(app), 1);
    AddBrigade(2, general.get()).SetDummy(true);
    AddBrigade(3, hoplite.get()).SetCaptive(KVBrigade::BrigadeCaptiveState::Slave);
    // Built with 0 as its last argument, this brigade does not count as live either, so none of
    // the three does until brigade 5 joins.
    world.Add(new TestBrigade(app, hoplite.get(), 0), 4);
    for (uint32_t id : {2u, 3u, 4u}) place.AddContained(world.Ref(id));
    EXPECT_EQ(place.GetContentCounts(), (std::array<uint32_t, 3>{0, 1, 1}));
    EXPECT_TRUE(place.ContainsGeneral());
    EXPECT_FALSE(place.IsPortraitListed(world.Ref(2)));
    EXPECT_FALSE(place.HasLiveContents());
    AddBrigade(5, hoplite.get());
    place.AddContained(world.Ref(5));
    EXPECT_TRUE(place.HasLiveContents());
    EXPECT_EQ(place.CountContainedBrigades(false), 3u);
    EXPECT_EQ(place.CountContainedUnits(false), 20u);
}

// The orders 2, 5, 5 and 1 belong to the IDs 10 to 13. The highest comes first, and the two with 5
// keep the order in which they were added, hence 11, 12, 10, 13.
TEST_F(ContentsTest, ContainedBrigadesAreListedByContainerOrder) {
    std::unique_ptr<KVBrigadeType> orders[] = {
        BrigadeTypeOf(Subclass::Worker, 0.0f, 2), BrigadeTypeOf(Subclass::Worker, 0.0f, 5),
        BrigadeTypeOf(Subclass::Worker, 0.0f, 5), BrigadeTypeOf(Subclass::Worker, 0.0f, 1)};
    TestObject& place = world.Add(new TestObject(app), 1);
    for (uint32_t i = 0; i < 4; ++i) {
        AddBrigade(10 + i, orders[i].get());
        place.AddContained(world.Ref(10 + i));
    }
    std::list<KVCmdObject::Ref> listed;
    place.GetContainedBrigades(listed);
    std::vector<uint32_t> ids;
    for (const KVCmdObject::Ref& ref : listed) ids.push_back(ref->GetID());
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 12, 10, 13}));
}

TEST_F(ContentsTest, MarkerRadiusGrowsWithTheMarkers) {
    TestObject& place = world.Add(new TestObject(app), 1);
    EXPECT_FLOAT_EQ(place.GetContentsMarkerRadius(), 0.0f);
    for (uint32_t i = 0; i < 12; ++i) {
        AddBrigade(10 + i, worker.get());
        place.AddContained(world.Ref(10 + i));
        if (i == 0) {
            EXPECT_NEAR(place.GetContentsMarkerRadius(), 0.312f, 1e-6f);
        }
    }
    EXPECT_NEAR(place.GetContentsMarkerRadius(), 6.912f, 1e-5f);
}

// Adding brigade 3 to the second object removes it from the first, whose count drops back to 0.
// Adding it again to the same object moves it to the end of the list and leaves the count at 2, so
// a repeated call cannot list or count it twice.
TEST_F(ContentsTest, AddingMovesTheObjectAndAddingTwiceKeepsItOnceAtTheEnd) {
    TestObject& first = world.Add(new TestObject(app), 1);
    TestObject& second = world.Add(new TestObject(app), 2);
    AddBrigade(3, worker.get());
    AddBrigade(4, worker.get());
    first.AddContained(world.Ref(3));
    second.SetFogFlags(false, true);
    second.AddContained(world.Ref(3));
    EXPECT_TRUE(first.GetContents().empty());
    EXPECT_EQ(first.GetContentCounts()[2], 0u);
    EXPECT_EQ(world.Ref(3)->GetContainer().Get(), &second);
    EXPECT_FALSE(world.Ref(3)->IsHidden());

    second.AddContained(world.Ref(4));
    second.AddContained(world.Ref(3));
    ASSERT_EQ(second.GetContents().size(), 2u);
    EXPECT_EQ(second.GetContents().back()->GetID(), 3u);
    EXPECT_EQ(second.GetContentCounts()[2], 2u);
}

// Containers made to hold each other in play (the saved game's check refuses it) end every walk up
// the chain: the entering and leaving notices, the outermost container.
TEST_F(ContentsTest, ACycleOfContainersEndsEveryWalkUpTheChain) {
    TestBrigade& outer = AddBrigade(2, worker.get());
    TestBrigade& inner = AddBrigade(3, worker.get());
    outer.onWater = inner.onWater = true;  // ships, which take any brigade in
    outer.AddContained(world.Ref(3));
    inner.AddContained(world.Ref(2));
    EXPECT_EQ(outer.GetContainer().Get(), &inner);
    EXPECT_EQ(inner.GetContainer().Get(), &outer);
    // Asks only that the walk ends with some container; in a cycle neither of the two is really
    // the outermost.
    EXPECT_NE(outer.GetOutermostContainer(), nullptr);
    // The shortest cycle is a ship that holds itself, where the container is the object that was
    // added.
    TestBrigade& self = AddBrigade(4, worker.get());
    self.onWater = true;
    self.AddContained(world.Ref(4));
    EXPECT_EQ(world.Ref(4)->GetContainer().Get(), &*world.Ref(4));
    inner.RemoveContained(2);
    EXPECT_FALSE(outer.GetContainer().IsValid());
}

// Brigade 2 is in the city and 3 is free, so they share no container and the selection stands for
// the first entry, brigade 2 itself and not its city. Once both are inside, the city stands for
// them. An empty selection gives an empty reference.
TEST_F(ContentsTest, SelectionOfGarrisonedAndFreeBrigadeStandsForTheFirst) {
    TestObject& city = world.Add(new TestObject(app), 1);
    AddBrigade(2, hoplite.get());
    AddBrigade(3, hoplite.get());
    city.AddContained(world.Ref(2));
    const std::list<KVCmdObject::Ref> mixed = {world.Ref(2), world.Ref(3)};
    EXPECT_FALSE(KVCmdObject::GetCommonContainer(mixed).IsValid());
    EXPECT_EQ(KVCmdObject::GetSelectionContainer(mixed)->GetID(), 2u);

    city.AddContained(world.Ref(3));
    EXPECT_EQ(KVCmdObject::GetSelectionContainer(mixed).Get(), &city);
    EXPECT_FALSE(KVCmdObject::GetSelectionContainer({}).IsValid());
}

TEST_F(ContentsTest, SelectedContentsAskForAFullPanelRebuild) {
    TestObject& city = world.Add(new TestObject(app), 1);
    AddBrigade(2, hoplite.get()).Select();
    // Cleared after selecting, so that the bits read below can come only from the change of
    // container.
    host.game.GetSelectionRefresh().SetMask(0);
    city.AddContained(world.Ref(2));
    EXPECT_EQ(host.game.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);
    host.game.GetSelectionRefresh().SetMask(0);
    city.RemoveContained(2);
    EXPECT_EQ(host.game.GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshAll);
    EXPECT_FALSE(world.Ref(2)->GetContainer().IsValid());
}

}  // namespace

namespace {

// One marker per counted content, others first, stepping up a staggered column.
TEST_F(ContentsTest, ContentsMarkersStandOnePerCountedContentUpToTwelve) {
    // The last four digits of the ID set the height of the lowest marker: 12345 gives 2345 / 10000
    // * 0.2 = 0.0469, so places with different IDs need not line up.
    TestObject& place = world.Add(new TestObject(app), 12345);
    std::array<float, 16> transform{};
    // Distinct values in every slot show which ones are kept: slot 12 still holds 13, while slot
    // 13, which held 14, is replaced by the marker's height and not added to it.
    for (size_t i = 0; i < 16; ++i) transform[i] = static_cast<float>(i + 1);
    const std::array<float, 16> display = transform;
    KVRenderList list;
    place.AddContentsMarkers(list, transform, display, 1.0f);
    EXPECT_TRUE(list.GetLayer(23).empty()) << "no miniature base, no markers";

    // Without this mesh no marker is recorded at all, as the empty layer above shows.
    game.SetMiniatureBase(std::make_unique<RV3EntityMesh>(nullptr));
    AddBrigade(2, worker.get());
    AddBrigade(3, hoplite.get());
    AddBrigade(4, general.get());
    for (uint32_t id : {2u, 3u, 4u}) place.AddContained(world.Ref(id));
    place.AddContentsMarkers(list, transform, display, 0.5f);
    // Each marker puts one entry in layer 23 and one in layer 24, so the two grow together.
    ASSERT_EQ(list.GetLayer(23).size(), 3u);
    ASSERT_EQ(list.GetLayer(24).size(), 3u);
    const float start = 2345.0f / 10000.0f * 0.2f;
    // In drawing order: grey for the worker, black for the combatant and yellow for the general.
    const std::array<std::array<float, 3>, 3> colours = {{{0.4f, 0.4f, 0.4f}, {0.0f, 0.0f, 0.0f},
                                                          {1.0f, 234.0f / 255.0f, 119.0f / 255.0f}}};
    for (size_t i = 0; i < 3; ++i) {
        const auto* record = static_cast<const KVCmdObject::ResourceChipRecord*>(list.GetLayer(23)[i].owner);
        EXPECT_FLOAT_EQ(record->chipMatrix[13], start + 0.6f * static_cast<float>(i)) << i;
        EXPECT_EQ(record->chipMatrix[12], 13.0f);
        EXPECT_EQ(record->worldMatrix, display);
        EXPECT_FLOAT_EQ(record->colour[0], colours[i][0]) << i;
        EXPECT_FLOAT_EQ(record->colour[1], colours[i][1]) << i;
        // An opacity of 0.5 comes back as 128 / 255, about 0.502, so comparing with 0.5 itself
        // would fail.
        EXPECT_FLOAT_EQ(record->colour[3], 128.0f / 255.0f) << "the alpha goes through a byte";
        EXPECT_EQ(list.GetLayer(23)[i].draw, &KVCmdObject::DrawResourceChip);
    }

    // The three markers from before would otherwise be counted along with the new ones. The place
    // now holds 23 brigades, and still only twelve markers are drawn.
    list.Clear();
    for (uint32_t id = 10; id < 30; ++id) {
        AddBrigade(id, hoplite.get());
        place.AddContained(world.Ref(id));
    }
    place.AddContentsMarkers(list, transform, display, 1.0f);
    EXPECT_EQ(list.GetLayer(23).size(), 12u);
    EXPECT_EQ(list.GetLayer(24).size(), 12u);
}

}  // namespace
