// The object index's table of its elements by ID, against the list walk of FindById: a reader of a
// saved game finds every city and building through it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/KVObjectIndex.h"
#include "game/world/KVWorldObject.h"

namespace {

class IdItem : public KVWorldObject {
public:
    explicit IdItem(uint32_t id) { SetID(id); }
    std::string GetScriptTag() const { return ""; }
};

using IdIndex = KVObjectIndex<IdItem>;

// Every ID of the list, IDs between and around them, and IDs at the ends of the range.
std::vector<uint32_t> Probes(const std::vector<uint32_t>& ids) {
    std::vector<uint32_t> probes{0, 1, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (const uint32_t id : ids) {
        probes.push_back(id);
        probes.push_back(id - 1);
        probes.push_back(id + 1);
    }
    return probes;
}

TEST(ObjectIndexIds, FindsWhatTheListWalkFinds) {
    struct Case {
        const char*           what;
        std::vector<uint32_t> ids;  // in list order
    };
    const Case cases[] = {
        {"empty", {}},
        {"in ID order", {3, 5, 8, 13, 21}},
        {"in ID order, one ID twice", {3, 5, 5, 8}},
        {"out of order", {40, 10, 30, 20}},
        // The first of an ID in the list must win, wherever the sort puts the two.
        {"out of order, IDs repeated", {30, 10, 20, 10, 40, 30, 30}},
        {"the ends of the range", {0xFFFFFFFFu, 0, 7}},
    };
    for (const Case& c : cases) {
        IdIndex index(0, 0);
        for (const uint32_t id : c.ids) index.Insert(new IdItem(id));
        const IdIndex::IdTable table = index.MapById();
        for (const uint32_t probe : Probes(c.ids))
            EXPECT_EQ(table.Find(probe), index.FindById(probe).Get()) << c.what << ", ID " << probe;
    }
}

}  // namespace
