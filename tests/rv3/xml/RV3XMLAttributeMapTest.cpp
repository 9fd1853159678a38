#include "rv3/xml/RV3XMLAttributeMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Values are only lent to the map, so tags stand in for nodes.
RV3XMLDataAny* Tag(std::uintptr_t n) { return reinterpret_cast<RV3XMLDataAny*>(n * 8); }

using Model = std::map<std::wstring, RV3XMLDataAny*>;

std::vector<RV3XMLDataAny*>& Dropped() {
    static std::vector<RV3XMLDataAny*> dropped;
    return dropped;
}
void Drop(RV3XMLDataAny* value) { Dropped().push_back(value); }

void ExpectSame(const RV3XMLAttributeMap& map, const Model& model) {
    ASSERT_EQ(map.size(), model.size());
    EXPECT_EQ(map.empty(), model.empty());
    auto expected = model.begin();
    for (const auto& [name, value] : map) {
        EXPECT_EQ(name.Get(), expected->first);
        EXPECT_EQ(value, expected->second);
        ++expected;
    }
}

// Random mixes of every operation against std::map, with names in and out
// of order (a name's code units decide, "B" before "a" before "aa") and
// names of both kinds: counted names are copied, not bitwise moved, when
// entries shift, which ASan and LeakSanitizer check for their counts.
TEST(RV3XMLAttributeMapTest, BehavesAsASortedMapUnderRandomOperations) {
    const std::vector<std::wstring> texts{L"", L"a", L"aa", L"B", L"b", L"id", L"name", L"z\u00E9", L"ab", L"code"};
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        RV3XMLAttributeMap map;
        Model model;
        std::uintptr_t next = 1;
        for (int step = 0; step < 40; ++step) {
            const std::wstring& text = texts[random() % texts.size()];
            const RV3XMLName name = random() % 2 ? RV3XMLName(text) : RV3XMLName::Lasting(text);
            switch (random() % 7) {
            case 6: {  // a burst appended in any order, sorted when asked: the last of a name wins
                std::vector<RV3XMLDataAny*> replaced;
                std::vector<RV3XMLAttributeMap::value_type> burst;
                for (int i = random() % 6; i >= 0; --i) {
                    const std::wstring& text = texts[random() % texts.size()];
                    const auto old = model.find(text);
                    if (old != model.end()) replaced.push_back(old->second);
                    model[text] = Tag(next);
                    burst.emplace_back(RV3XMLName(text), Tag(next++));
                }
                Dropped().clear();
                if (map.AppendAll(burst.data(), burst.size())) map.Sort(Drop);
                std::sort(replaced.begin(), replaced.end());
                std::sort(Dropped().begin(), Dropped().end());
                EXPECT_EQ(Dropped(), replaced);
                break;
            }
            case 0: {  // emplace keeps an existing entry
                const auto [entry, added] = map.emplace(name, Tag(next));
                const bool modelAdded = model.emplace(text, Tag(next)).second;
                ++next;
                EXPECT_EQ(added, modelAdded);
                EXPECT_EQ(entry->first.Get(), text);
                EXPECT_EQ(entry->second, model[text]);
                break;
            }
            case 1: {  // emplace_hint at the lower bound, as the tree stores
                const auto place = map.lower_bound(name);
                if (place != map.end() && place->first.Get() == text) break;
                EXPECT_EQ(map.emplace_hint(place, name, Tag(next))->first.Get(), text);
                model[text] = Tag(next++);
                break;
            }
            case 2:
                EXPECT_EQ(map.erase(text), model.erase(text));
                break;
            case 3: {
                const auto found = map.find(text);
                const auto modelFound = model.find(text);
                ASSERT_EQ(found == map.end(), modelFound == model.end());
                EXPECT_EQ(map.count(name), model.count(text));
                if (found != map.end()) {
                    EXPECT_EQ(found->second, modelFound->second);
                    const auto after = map.erase(found);
                    model.erase(modelFound);
                    const auto modelAfter = model.upper_bound(text);
                    ASSERT_EQ(after == map.end(), modelAfter == model.end());
                    if (after != map.end()) {
                        EXPECT_EQ(after->first.Get(), modelAfter->first);
                    }
                }
                break;
            }
            case 4: {  // copies are independent of the original
                RV3XMLAttributeMap copy(map);
                map.clear();
                ExpectSame(copy, model);
                map = copy;
                copy.emplace(RV3XMLName(L"only in the copy"), Tag(next++));
                break;
            }
            default: {  // moves and swaps hand the entries over whole
                RV3XMLAttributeMap moved(std::move(map));
                RV3XMLAttributeMap other;
                other.emplace(RV3XMLName(L"other"), Tag(next++));
                other.swap(moved);
                map = std::move(other);
                ExpectSame(moved, {{L"other", moved.begin()->second}});
                break;
            }
            }
            ExpectSame(map, model);
        }
    }
}

TEST(RV3XMLAttributeMapTest, GrowsPastManyEntriesInAnyOrder) {
    RV3XMLAttributeMap map;
    Model model;
    std::mt19937 random(11);
    for (std::uintptr_t i = 1; i <= 1000; ++i) {
        const std::wstring text = std::to_wstring(random() % 5000);
        if (model.emplace(text, Tag(i)).second) map.emplace(RV3XMLName(text), Tag(i));
    }
    ExpectSame(map, model);
    for (const auto& [text, value] : model) EXPECT_EQ(map.find(text)->second, value);
    EXPECT_EQ(map.find(L"x"), map.end());
}

}  // namespace
