#include "rv3/core/RV3PtrList.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using RV3PtrListIterTypes::tracked_iterator;

// Records its destruction in a shared log, so tests see what was deleted and when.
class Item {
public:
    Item(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    virtual ~Item() { m_log.push_back(m_name); }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class Unit : public Item {
public:
    Unit(std::string name, std::vector<std::string>& log) : Item(std::move(name), log), m_log(log) {}
    ~Unit() override { m_log.push_back("unit part"); }

private:
    std::vector<std::string>& m_log;
};

std::vector<std::string> Names(RV3PtrList<Item>& list) {
    std::vector<std::string> names;
    for (Item& item : list) names.push_back(item.Name());
    return names;
}

class RV3PtrListTest : public testing::Test {
protected:
    std::vector<std::string> deleted;
};

TEST_F(RV3PtrListTest, KeepsInsertionOrderAndDeletesEveryElementWithTheList) {
    {
        RV3PtrList<Item> list;
        EXPECT_TRUE(list.Empty());
        EXPECT_EQ(list.End(), list.Begin());
        for (const char* name : {"a", "b", "c"}) list.PushBack(new Item(name, deleted));
        EXPECT_EQ(3u, list.Size());
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Names(list));
        EXPECT_TRUE(deleted.empty());
    }
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), deleted);
}

TEST_F(RV3PtrListTest, DeletesDerivedElementsThroughTheirVirtualDestructor) {
    RV3PtrList<Item> list;
    list.PushBack(new Unit("u", deleted));
    list.PushBack(nullptr);  // a null element is allowed and deletes as nothing
    list.Clear();
    EXPECT_EQ(0u, list.Size());
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ((std::vector<std::string>{"unit part", "u"}), deleted);
    list.PushBack(new Item("again", deleted));
    EXPECT_EQ(1u, list.Size());
}

TEST_F(RV3PtrListTest, EraseDeletesOneElementAndAnswersTheNextPosition) {
    RV3PtrList<Item> list;
    for (const char* name : {"a", "b", "c", "d"}) list.PushBack(new Item(name, deleted));

    tracked_iterator<Item> c = ++(++list.Begin());
    tracked_iterator<Item> next = list.Erase(++list.Begin());  // erases b
    EXPECT_EQ((std::vector<std::string>{"b"}), deleted);
    EXPECT_EQ(3u, list.Size());
    ASSERT_TRUE(next.IsValid());
    EXPECT_EQ("c", next->Name());
    // Other positions survive the erasure and still walk on.
    ASSERT_TRUE(c.IsValid());
    EXPECT_EQ("d", (++c)->Name());

    EXPECT_EQ(list.End(), list.Erase(c));  // erasing the last answers the end
    EXPECT_FALSE(c.IsValid());             // the caller's copy of a position of d is now empty
    EXPECT_EQ(list.End(), list.Erase(list.End()));
    EXPECT_EQ(list.End(), list.Erase(tracked_iterator<Item>()));
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), Names(list));
    EXPECT_EQ(2u, list.Size());
}

TEST_F(RV3PtrListTest, EraseRangeStopsBeforeItsLastPosition) {
    RV3PtrList<Item> list;
    for (const char* name : {"a", "b", "c", "d"}) list.PushBack(new Item(name, deleted));
    tracked_iterator<Item> d = list.Begin();
    ++(++(++d));
    EXPECT_EQ(d, list.EraseRange(++list.Begin(), d));
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), deleted);
    EXPECT_EQ((std::vector<std::string>{"a", "d"}), Names(list));
    EXPECT_EQ(2u, list.Size());
    list.EraseRange(list.Begin(), list.End());
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(0u, list.Size());
}

TEST_F(RV3PtrListTest, ReferencesReadAsEmptyOnceTheirElementIsGone) {
    RV3PtrList<Item> list;
    tracked_iterator<Item> a = list.PushBack(new Item("a", deleted));
    tracked_iterator<Item> b = list.PushBack(new Item("b", deleted));
    tracked_iterator<Item> copyOfA = a;
    tracked_iterator<Item> reassigned = b;
    reassigned = a;  // leaves b's ring for a's

    // Copies made while a container grows stay registered with the target.
    std::vector<tracked_iterator<Item>> many;
    for (int i = 0; i < 100; ++i) many.push_back(a);

    list.Erase(list.Begin());  // erases a
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(nullptr, a.Get());
    EXPECT_FALSE(copyOfA.IsValid());
    EXPECT_FALSE(reassigned.IsValid());
    for (const auto& reference : many) EXPECT_FALSE(reference.IsValid());

    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ("b", b.Get()->Name());

    // An empty reference can be aimed again.
    a = b;
    EXPECT_TRUE(a.IsValid());
    a.Reset();
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(b.IsValid());
}

TEST_F(RV3PtrListTest, EmptyAndEndReferencesAreNotValid) {
    RV3PtrList<Item> list;
    EXPECT_FALSE(tracked_iterator<Item>().IsValid());
    EXPECT_FALSE(list.End().IsValid());
    tracked_iterator<Item> end = list.End();
    list.PushBack(new Item("a", deleted));
    EXPECT_FALSE(end.IsValid());
    EXPECT_EQ(list.End(), end);
}

TEST_F(RV3PtrListTest, ReferencesConvertBetweenElementTypesOfOneObject) {
    RV3PtrList<Unit> units;
    tracked_iterator<Unit> unit = units.PushBack(new Unit("u", deleted));
    tracked_iterator<Item> asItem = unit;                          // to a base: implicit
    tracked_iterator<Unit> backAgain(asItem);                      // to a derived class: explicit
    static_assert(!std::is_convertible_v<tracked_iterator<Item>, tracked_iterator<Unit>>);
    EXPECT_EQ(static_cast<Item*>(unit.Get()), asItem.Get());
    EXPECT_EQ(unit.Get(), backAgain.Get());

    units.Clear();
    EXPECT_FALSE(asItem.IsValid());
    EXPECT_FALSE(backAgain.IsValid());
}

TEST_F(RV3PtrListTest, ElementsMayHoldReferencesToThemselvesAndToEachOther) {
    // Objects in a game index keep a reference to their own entry, and
    // objects often refer to their neighbours; deleting them must be safe.
    struct Node : Item {
        using Item::Item;
        tracked_iterator<Node> self;
        tracked_iterator<Node> other;
    };
    RV3PtrList<Node> list;
    auto* first = new Node("first", deleted);
    auto* second = new Node("second", deleted);
    first->self = list.PushBack(first);
    second->self = list.PushBack(second);
    first->other = second->self;
    second->other = first->self;

    list.Erase(first->self);
    ASSERT_TRUE(second->self.IsValid());
    EXPECT_FALSE(second->other.IsValid());
    list.Clear();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), deleted);
}

// References come and go in every order while their targets live: some are
// dropped, some aimed elsewhere, some made again, many on one element. Each
// element's death must empty exactly the references that still name it, and
// must not touch one that left (a reference left behind would be written to
// after it was freed).
TEST_F(RV3PtrListTest, ReferencesThatComeAndGoInAnyOrderAreEmptiedExactlyWhenTheirTargetDies) {
    RV3PtrList<Item> list;
    std::vector<tracked_iterator<Item>> elements;
    std::vector<bool> alive;
    for (int i = 0; i < 4; ++i) {
        elements.emplace_back(list.PushBack(new Item(std::to_string(i), deleted)));
        alive.push_back(true);
    }
    struct Held {
        std::unique_ptr<tracked_iterator<Item>> reference;
        int target = -1;  // the element it names; -1 for none
    };
    std::vector<Held> held(64);
    std::mt19937 random(11);
    auto check = [&](int step) {
        for (std::size_t h = 0; h < held.size(); ++h) {
            if (!held[h].reference) continue;
            const int target = held[h].target;
            const bool valid = target >= 0 && alive[target];
            ASSERT_EQ(valid, held[h].reference->IsValid()) << "reference " << h << " at step " << step;
            if (valid) {
                EXPECT_EQ(std::to_string(target), (*held[h].reference)->Name());
            }
        }
    };
    for (int step = 0; step < 4000; ++step) {
        Held& slot = held[random() % held.size()];
        const int element = static_cast<int>(random() % elements.size());
        switch (random() % 8) {
            case 0: case 1: case 2:  // a new reference, most of them to one element
                slot.reference = std::make_unique<tracked_iterator<Item>>(elements[step % 3 ? 0 : element]);
                slot.target = alive[step % 3 ? 0 : element] ? (step % 3 ? 0 : element) : -1;
                break;
            case 3:  // dropped
                slot.reference.reset();
                slot.target = -1;
                break;
            case 4:  // aimed at another element
                if (!slot.reference) break;
                *slot.reference = elements[element];
                slot.target = alive[element] ? element : -1;
                break;
            case 5:  // emptied
                if (!slot.reference) break;
                slot.reference->Reset();
                slot.target = -1;
                break;
            case 6:  // copied from another reference
                if (const Held& other = held[random() % held.size()]; other.reference && slot.reference) {
                    *slot.reference = *other.reference;
                    slot.target = other.target;
                }
                break;
            case 7:  // an element dies now and then, and a new one takes its place
                if (random() % 16 != 0) break;
                list.Erase(elements[element]);
                alive[element] = false;
                check(step);
                elements[element] = list.PushBack(new Item(std::to_string(element), deleted));
                alive[element] = true;
                for (Held& h : held)
                    if (h.target == element) h.target = -1;
                break;
        }
    }
    check(-1);
    list.Clear();
    for (Held& h : held) h.target = -1;
    check(-2);
}

TEST_F(RV3PtrListTest, WalkingWithErasureVisitsEveryElementOnce) {
    RV3PtrList<Item> list;
    for (int i = 0; i < 6; ++i) list.PushBack(new Item(std::to_string(i), deleted));
    for (auto it = list.Begin(); it != list.End();) {
        if (std::stoi(it->Name()) % 2 == 0)
            it = list.Erase(it);
        else
            ++it;
    }
    EXPECT_EQ((std::vector<std::string>{"0", "2", "4"}), deleted);
    EXPECT_EQ((std::vector<std::string>{"1", "3", "5"}), Names(list));
    EXPECT_EQ(3u, list.Size());
}

TEST_F(RV3PtrListTest, AVisitingWalkDeletesWhatItsVisitAnswersForAndGoesOnPastWhatTheVisitChanged) {
    RV3PtrList<Item> list;
    for (const char* name : {"a", "b", "c", "d", "e"}) list.PushBack(new Item(name, deleted));
    tracked_iterator<Item> d = ++(++(++list.Begin()));
    tracked_iterator<Item> e = ++tracked_iterator<Item>(d);
    std::vector<std::string> visited;
    list.VisitErasing([&](Item& item) {
        visited.push_back(item.Name());
        // The visit of b deletes d ahead of the walk and adds f behind it; the walk reads on
        // from c after the visit, so it skips d and reaches f.
        if (item.Name() == "b") {
            list.Erase(d);
            list.PushBack(new Item("f", deleted));
        }
        return item.Name() == "a" || item.Name() == "e";
    });
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "e", "f"}), visited);
    EXPECT_EQ((std::vector<std::string>{"a", "d", "e"}), deleted);
    EXPECT_FALSE(e.IsValid()) << "a reference to an element the walk deleted reads as empty";
    EXPECT_EQ((std::vector<std::string>{"b", "c", "f"}), Names(list));
    EXPECT_EQ(3u, list.Size());
    list.VisitErasing([](Item&) { return true; });
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(0u, list.Size());
}

TEST_F(RV3PtrListTest, AConstListIsWalkedInOrderAndGivesItsElementsAsConst) {
    RV3PtrList<Item> list;
    const RV3PtrList<Item>& seen = list;
    EXPECT_EQ(seen.end(), seen.begin());
    EXPECT_EQ(seen.cend(), seen.cbegin());
    list.PushBack(new Item("a", deleted));
    list.PushBack(new Unit("b", deleted));
    list.PushBack(new Item("c", deleted));

    std::vector<std::string> names;
    for (const Item& item : seen) names.push_back(item.Name());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names);
    EXPECT_EQ(3, std::distance(seen.cbegin(), seen.cend()));
    EXPECT_EQ("a", seen.Front().Name());
    const auto found = std::find_if(seen.begin(), seen.end(), [](const Item& item) { return item.Name() == "b"; });
    ASSERT_NE(seen.end(), found);
    EXPECT_NE(nullptr, dynamic_cast<const Unit*>(found.Get()));
    EXPECT_EQ(nullptr, seen.end().Get());
}

}  // namespace
