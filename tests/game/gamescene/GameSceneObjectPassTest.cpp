// The per-frame pass over an object index: the budget spread over frames
// with the wrap that costs nothing, the objects that must think every frame,
// the view's and the near objects, and a finished object erased as the visit
// meets it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/world/KVObjectPass.h"
#include "game/world/KVObjectIndex.h"
#include "game/world/KVWorldObject.h"

namespace {

struct PassObject : KVWorldObject {
    explicit PassObject(uint32_t id) : KVWorldObject(nullptr) { SetID(id); }
    void UpdateVisuals() override { ++visuals; }
    bool IsUnderAttack() const override {
        ++asked;
        return everyFrame;
    }
    void Think() override {
        ++thinks;
        if (order) order->push_back(GetID());
    }
    mutable int asked = 0;
    std::vector<uint32_t>* order = nullptr;
    int  thinks = 0;
    int  visuals = 0;
    bool everyFrame = false;
    int  state = 0;  // 5: done with, as a cargo pile that is gone
};

class GameSceneObjectPass : public testing::Test {
protected:
    explicit GameSceneObjectPass(uint32_t budget = 10) : index(64, budget) {}
    std::vector<PassObject*> Fill(uint32_t count) {
        std::vector<PassObject*> made;
        for (uint32_t i = 0; i < count; ++i) {
            made.push_back(new PassObject(100 + i));
            index.Insert(made.back());
        }
        return made;
    }
    void Frame() {
        KVObjectPass::Run(index, [](PassObject& object) { return object.state == 5; });
    }
    KVObjectIndex<PassObject> index;
};

TEST_F(GameSceneObjectPass, ABudgetOfTenVisitsTwentyFiveWithinThreeFrames) {
    std::vector<PassObject*> objects = Fill(25);
    const auto thought = [&] {
        int count = 0;
        for (PassObject* object : objects) count += object->thinks > 0 ? 1 : 0;
        return count;
    };
    Frame();
    EXPECT_EQ(thought(), 10);
    Frame();
    EXPECT_EQ(thought(), 20);
    Frame();
    EXPECT_EQ(thought(), 25);
    // The third frame went round: the first five thought twice, and the next frame goes on after them.
    EXPECT_EQ(objects[4]->thinks, 2);
    EXPECT_EQ(objects[5]->thinks, 1);
    Frame();
    EXPECT_EQ(objects[5]->thinks, 2);
    EXPECT_EQ(objects[14]->thinks, 2);
    EXPECT_EQ(objects[15]->thinks, 1);
}

TEST_F(GameSceneObjectPass, AnObjectThatMustThinkEveryFrameThinksOnceAFrame) {
    std::vector<PassObject*> objects = Fill(3);
    objects[1]->everyFrame = true;
    // It is in view too: the view's pass updates its visuals but leaves its think to the every-frame pass.
    auto& view = index.GetStateArray(KVObjectIndex<PassObject>::kViewCurrent);
    view.items[0] = objects[1];
    view.count = 1;
    for (int frame = 1; frame <= 3; ++frame) {
        Frame();
        EXPECT_EQ(objects[1]->thinks, frame);
        EXPECT_EQ(objects[1]->visuals, frame);
    }
}

// The objects under attack are kept in a list of their own: a frame asks the objects its visit
// meets and those listed, never every object of the index (a third of a frame at 16,000 props).
// They think in the index's order, and one whose attack is over leaves the list.
TEST_F(GameSceneObjectPass, OnlyTheVisitedAndTheListedAreAskedWhetherTheyAreUnderAttack) {
    std::vector<PassObject*> objects = Fill(1000);
    std::vector<uint32_t> order;
    for (PassObject* object : objects) object->order = &order;
    for (int i : {700, 5, 300}) objects[static_cast<std::size_t>(i)]->everyFrame = true;
    for (int frame = 0; frame < 100; ++frame) Frame();  // the visit has met every object once
    for (PassObject* object : objects) object->asked = 0;
    order.clear();
    Frame();
    int asked = 0;
    for (PassObject* object : objects) asked += object->asked;
    EXPECT_LE(asked, 10 * 2 + 3) << "the ten visited (again after each think), and the three listed";
    EXPECT_EQ(order, (std::vector<uint32_t>{100, 101, 102, 103, 104, 106, 107, 108, 109, 105, 400, 800}))
        << "the visit's nine, then the listed in the index's order";

    objects[300]->everyFrame = false;
    const int before = objects[300]->thinks;
    Frame();
    EXPECT_EQ(objects[300]->thinks, before) << "off the list: it waits for the visit";
    EXPECT_EQ(index.CountEveryFrame(), 2u);
}

TEST_F(GameSceneObjectPass, ObjectsInViewOrNearThinkThroughTheirArraysOnly) {
    std::vector<PassObject*> objects = Fill(3);
    objects[0]->SetDrawState(1);
    auto& view = index.GetStateArray(KVObjectIndex<PassObject>::kViewCurrent);
    view.items[0] = objects[0];
    view.count = 1;
    // Near but not in view: the near array thinks it, the visit leaves it.
    objects[2]->MarkNear();
    auto& near = index.GetStateArray(KVObjectIndex<PassObject>::kNearCurrent);
    near.items[0] = objects[2];
    near.count = 1;
    Frame();
    EXPECT_EQ(objects[0]->thinks, 1);
    EXPECT_EQ(objects[0]->visuals, 1);
    EXPECT_EQ(objects[1]->thinks, 1);
    EXPECT_EQ(objects[2]->thinks, 1);
}

class GameSceneObjectPassOfTwo : public GameSceneObjectPass {
protected:
    GameSceneObjectPassOfTwo() : GameSceneObjectPass(2) {}
};

TEST_F(GameSceneObjectPassOfTwo, AFinishedObjectIsErasedAndTheVisitGoesOn) {
    std::vector<PassObject*> objects = Fill(3);
    PassObject* last = objects[2];
    objects[1]->state = 5;
    Frame();
    EXPECT_EQ(index.GetList().Size(), 2u);
    EXPECT_EQ(objects[0]->thinks, 1);
    EXPECT_EQ(last->thinks, 0) << "the erase used the second visit";
    Frame();
    EXPECT_EQ(last->thinks, 1) << "the next frame starts where the erase left the cursor";
}

TEST_F(GameSceneObjectPass, AnEmptyIndexLeavesItsCursorAtTheEnd) {
    Frame();
    EXPECT_FALSE(index.GetUpdateCursor().IsValid());
}

}  // namespace
