// How the scene's render list files the drawables world objects hand it, so
// that the passes set textures and geometry once per run of equal keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../units/UnitTypeFixture.h"
#include "game/world/KVRenderList.h"

namespace {

using kvunittest::SoldierFile;
using kvunittest::UnitTypes;

// The owners of a layer's entries in drawing order, each by its name.
std::string Order(const KVRenderList& list, int32_t layer, const std::vector<std::pair<const void*, char>>& names) {
    std::string text;
    for (const KVRenderList::Entry& entry : list.GetLayer(layer))
        for (const auto& [owner, name] : names)
            if (owner == entry.owner) text += name;
    return text;
}

// Value and texture together are the key that groups entries in a layer outside the unit layers.
// Each case adds its items in order to a fresh list and reads back where every one landed, so the
// wanted string shows the insertion point of each later item.
TEST(WorldSceneRenderListTest, OtherLayersGroupByRenderValueThenTexture) {
    struct Item {
        char    name;
        int32_t value, texture;
    };
    struct Case {
        const char*       what;
        std::vector<Item> items;
        std::string       want;
    };
    // Traced for the third case: a (1,1), b (1,2) and c (2,1) stand as abc. Then d (1,3) finds no
    // entry with texture 3, but value 1 has a run ending at b, so d goes in after b and before c,
    // giving abdc. Had its texture matched a's, it would have gone right behind a, as the fourth
    // case shows.
    const Case cases[] = {
        {"distinct keys keep their order", {{'a', 1, 1}, {'b', 2, 1}, {'c', 3, 1}}, "abc"},
        {"the same value and texture join the first run of them", {{'a', 1, 1}, {'b', 2, 1}, {'c', 1, 1}}, "acb"},
        {"the same value, another texture, ends the value's run", {{'a', 1, 1}, {'b', 1, 2}, {'c', 2, 1}, {'d', 1, 3}},
         "abdc"},
        {"a matching texture inside the value's run wins over its end", {{'a', 1, 1}, {'b', 1, 2}, {'c', 1, 1}}, "acb"},
        {"a run keeps the order its entries came in", {{'a', 1, 1}, {'b', 2, 1}, {'c', 1, 1}, {'d', 1, 1}}, "acdb"},
        {"a value's run at the end grows at the end", {{'a', 2, 1}, {'b', 1, 1}, {'c', 1, 2}}, "abc"},
    };
    for (const Case& c : cases) {
        KVRenderList                            list;
        std::vector<std::pair<const void*, char>> names;
        for (const Item& item : c.items) {
            // The item's address is its identity in the list, so the loop has to run by reference;
            // a copy would give every item the same address and Order could not tell them apart.
            names.emplace_back(&item, item.name);
            // The call takes the texture before the value, the reverse of their order in Item. The
            // draw routine is null because the entries are only filed here, never drawn.
            list.AddRenderObject(27, item.texture, item.value, nullptr, const_cast<Item*>(&item), nullptr, {}, 0);
        }
        EXPECT_EQ(c.want, Order(list, 27, names)) << c.what;
    }
}

// Soldiers and carts in the unit layers: units of one type, mode and pose
// draw together, each type's units in one run.
TEST(WorldSceneRenderListTest, UnitLayersGroupByTypeModeAndPose) {
    UnitTypes types;
    ASSERT_EQ("", types.Load(SoldierFile()));
    struct Pose {
        char        name;
        const char* type;
        int32_t     mode;
        uint32_t    state, next;
        float       elapsed;
    };
    struct Case {
        const char*       what;
        std::vector<Pose> units;
        std::string       want;
    };
    // Elapsed 0.10 and 0.14 count as one pose, so c goes in front of a and gives caxb. At 0.15 the
    // pose differs and the weaker rule applies: c goes in front of x, the last soldier of mode 0,
    // giving acxb. With no entry of its mode, a unit falls back to the last of its type, and with
    // none of its type to the end.
    const Case cases[] = {
        {"the same pose joins the first of it",
         {{'a', "soldier", 0, 3, 4, 0.10f}, {'x', "soldier", 0, 6, 6, 0.0f}, {'b', "cart", 0, 0, 0, 0.0f},
          {'c', "soldier", 0, 3, 4, 0.14f}},
         "caxb"},
        {"a state time 0.05 apart is another pose",
         {{'a', "soldier", 0, 3, 4, 0.10f}, {'x', "soldier", 0, 6, 6, 0.0f}, {'b', "cart", 0, 0, 0, 0.0f},
          {'c', "soldier", 0, 3, 4, 0.15f}},
         "acxb"},
        {"another skeleton state is another pose",
         {{'a', "soldier", 0, 3, 4, 0.10f}, {'x', "soldier", 0, 6, 6, 0.0f}, {'b', "cart", 0, 0, 0, 0.0f},
          {'c', "soldier", 0, 3, 5, 0.10f}},
         "acxb"},
        {"same type and mode goes in front of the last of its mode before another mode",
         {{'a', "soldier", 0, 1, 1, 0.0f}, {'b', "soldier", 0, 2, 2, 0.0f}, {'c', "soldier", 1, 1, 1, 0.0f},
          {'d', "soldier", 0, 3, 3, 0.0f}},
         "adbc"},
        {"same type goes in front of the last of its type before another type",
         {{'a', "soldier", 1, 1, 1, 0.0f}, {'b', "soldier", 1, 2, 2, 0.0f}, {'c', "cart", 0, 0, 0, 0.0f},
          {'d', "soldier", 0, 0, 0, 0.0f}},
         "adbc"},
        {"a type not yet listed goes to the end",
         {{'a', "soldier", 0, 0, 0, 0.0f}, {'b', "cart", 0, 0, 0, 0.0f}}, "ab"},
    };
    // Layers 0 and 5 have to group alike, so every case runs on both.
    for (int32_t layer : {0, 5}) {
        for (const Case& c : cases) {
            KVRenderList                              list;
            std::vector<std::pair<const void*, char>> names;
            for (const Pose& pose : c.units) {
                KVEntityUnit& unit = types.Make(pose.type);
                unit.mode = pose.mode;
                unit.animation.state = pose.state;
                unit.animation.nextState = pose.next;
                unit.animation.elapsed = pose.elapsed;
                names.emplace_back(&unit, pose.name);
                // Value and texture are 0 for every unit, so the order can come only from the
                // type, mode and animation set above.
                list.AddRenderObject(layer, 0, 0, nullptr, &unit, nullptr, {}, 0);
            }
            EXPECT_EQ(c.want, Order(list, layer, names)) << c.what << " (layer " << layer << ")";
        }
    }
}

}  // namespace
