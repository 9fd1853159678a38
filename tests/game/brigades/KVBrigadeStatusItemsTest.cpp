// The status items a brigade's panel shows, by its kind and state, in their order.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "../session/NavigationFixture.h"
#include "RecordBrigade.h"

namespace kvbrigadetest {
namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

// RecordTypes comes first among the bases, so it is destroyed last and the types outlive the world
// whose list owns the brigades made of them.
struct ItemsWorld : RecordTypes, kvtest::NavigationWorld {
    RecordBrigade& Make(KVBrigadeType& type) {
        auto* brigade = new RecordBrigade(&session, &type);  // the game's brigade list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(10);
        return *brigade;
    }
};

std::vector<int32_t> Items(KVBrigade& brigade) {
    // The tests change a brigade's state after making it, so the list is rebuilt before it is
    // read.
    brigade.RebuildStatusItems();
    std::vector<int32_t> items;
    for (int32_t i = 0; i < brigade.GetPanelEntryCount(); ++i) items.push_back(brigade.GetPanelEntry(i));
    // Reading at the count itself must give 0, which is why 0 cannot serve as an item.
    EXPECT_EQ(brigade.GetPanelEntry(brigade.GetPanelEntryCount()), 0) << "past the end";
    return items;
}

TEST(brigadestatusitems, TheFirstMatchingRuleGivesTheItemsInOrder) {
    ItemsWorld world;
    RecordType& foot = world.NewType(Subclass::None, 1.0f);
    RecordType& porters = world.NewType(Subclass::None, 1.0f);
    // This flag alone separates porters from foot: their third item becomes 14 instead of 4, and
    // the rest stays equal.
    porters.SetFlag("carrycargo", true);
    RecordType& trireme = world.NewType(Subclass::Trireme, 1.0f);
    trireme.SetFlag("waterunit", true);
    RecordType& barge = world.NewType(Subclass::None, 0.0f);
    barge.SetFlag("waterunit", true);
    RecordType& sheep = world.NewType(Subclass::Sheep, 0.0f);
    sheep.SetFlag("waterunit", true);  // would match the ships' rule further down

    struct Case {
        const char*                          name;
        KVBrigadeType*                       type;
        std::function<void(RecordBrigade&)> set;
        std::vector<int32_t>                 items;
    };
    const auto none = [](RecordBrigade&) {};
    // The state is captured by value because the returned function runs long after this call has
    // ended.
    const auto captive = [](Captive state) { return [state](RecordBrigade& b) { b.SetCaptive(state); }; };
    // Foot serves for the dummy, the captive states and plain infantry, so those rows differ by
    // state alone. A dummy's empty list shows that its rule comes before the infantry one.
    const Case cases[] = {
        {"a dummy", foot.get(), [](RecordBrigade& b) { b.SetDummyFlag(true); }, {}},
        {"migrants", world.NewType(Subclass::Migrant, 0.0f).get(), none, {1, 2}},
        {"a catapult", world.NewType(Subclass::Catapult, 0.0f).get(), none, {1}},
        {"an escort", world.NewType(Subclass::Escort, 1.0f).get(), none, {1}},
        {"sheep", sheep.get(), none, {30}},
        {"an armed ship", trireme.get(), none, {1, 14}},
        {"an unarmed boat", barge.get(), none, {1, 2, 4, 15, 11, 10, 13, 12}},
        {"a caravan", world.NewType(Subclass::Caravan, 0.0f).get(), none, {1, 14}},
        {"workers", world.NewType(Subclass::Worker, 0.0f).get(), none, {1, 2, 14}},
        {"slaves", foot.get(), captive(Captive::Slave), {8, 9, 14}},
        {"rebels", foot.get(), captive(Captive::Rebel), {1}},
        {"routing", foot.get(), captive(Captive::Routing), {1}},
        {"surrendered", foot.get(), captive(Captive::Surrendered), {1}},
        {"a general", world.NewType(Subclass::General, 1.0f).get(), none, {1, 11, 10, 13, 12}},
        {"infantry", foot.get(), none, {1, 2, 4, 15, 11, 10, 13, 12}},
        {"infantry that carries cargo", porters.get(), none, {1, 2, 14, 15, 11, 10, 13, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Types are shared between cases but brigades are not, so a dummy flag or captive state
        // set by one case cannot leak into the next.
        RecordBrigade& brigade = world.Make(*c.type);
        c.set(brigade);
        EXPECT_EQ(Items(brigade), c.items);
    }
}

// The count is the number of items, capped at four: eight items give 4 and two give 2. A general
// has five items and still shows one portrait. Nothing is rebuilt here, so the items must already
// be there from construction.
TEST(brigadestatusitems, AGeneralHasOnePortraitAndOthersUpToFour) {
    ItemsWorld world;
    RecordBrigade& general = world.Make(world.NewType(Subclass::General, 1.0f));
    RecordBrigade& foot = world.Make(world.NewType(Subclass::None, 1.0f));
    RecordBrigade& migrants = world.Make(world.NewType(Subclass::Migrant, 0.0f));
    EXPECT_EQ(general.GetPortraitCount(), 1);
    EXPECT_EQ(foot.GetPortraitCount(), 4) << "made with its eight items";
    EXPECT_EQ(migrants.GetPortraitCount(), 2);
}

}  // namespace
}  // namespace kvbrigadetest
