// The per-frame visibility of one kind of map object: the view and near
// channels of the game's object index, driven frame by frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/world/KVObjectIndex.h"
#include "game/world/KVWorldObject.h"
#include "rv3/core/RV3Exception.h"

namespace {

// A one-unit square at a point that counts what it is told.
class Marker : public KVWorldObject {
public:
    Marker(uint32_t id, float x, float z) : m_position(x, z) { SetID(id); }
    RV3Vector GetPosition() const override { return m_position; }
    RV3VRect GetBounds() const override {
        return {m_position.x - 0.5f, m_position.y - 0.5f, m_position.x + 0.5f, m_position.y + 0.5f};
    }
    void ReleaseRenderCache() override { ++viewCalls; }
    void OnNearChanged() override { ++nearCalls; }
    std::string GetScriptTag() const { return ""; }

    int viewCalls = 0;
    int nearCalls = 0;

private:
    RV3Vector m_position;
};

using Index = KVObjectIndex<Marker>;

constexpr RV3VRect kAround{0.0f, 0.0f, 20.0f, 20.0f};  // holds the marker at (10, 10)
constexpr RV3VRect kElsewhere{700.0f, 700.0f, 720.0f, 720.0f};
constexpr RV3VRect kNoWidth{10.0f, 0.0f, 10.0f, 20.0f};

// The quadtree hands back whole nodes: two more markers split it so that the
// marker at (10, 10) sits in a node kElsewhere does not reach.
Marker* AddWithFillers(Index& index) {
    Marker* marker = new Marker(1, 10.0f, 10.0f);
    index.Insert(marker, true);
    index.Insert(new Marker(2, -500.0f, -500.0f), true);
    index.Insert(new Marker(3, 600.0f, 600.0f), true);
    return marker;
}

TEST(WorldSceneVisibilityTest, ViewMarksChangeOnlyOnTransitionsAndTellTheObjectOncePerChange) {
    struct Frame {
        const char* what;
        int         mode;
        RV3VRect    rect;
        int         wantLevel, wantState, wantCalls;
    };
    const Frame frames[] = {
        {"comes into the 3-D view", 1, kAround, 1, 2, 1},
        {"stays in view at the same level", 1, kAround, 1, 2, 0},
        {"changes to the strategy view", 2, kAround, 2, 2, 1},
        {"leaves the searched rectangle", 2, kElsewhere, 0, 0, 1},
        {"stays out", 2, kElsewhere, 0, 0, 0},
        {"comes back", 2, kAround, 2, 2, 1},
        {"level 0 hides the kind", 0, kAround, 0, 0, 1},
        {"comes back once more", 1, kAround, 1, 2, 1},
        {"a rectangle without width hides it", 1, kNoWidth, 0, 0, 1},
    };
    Index   index(8, 0);
    Marker* marker = AddWithFillers(index);
    for (const Frame& frame : frames) {
        const int before = marker->viewCalls;
        index.UpdateView(frame.mode, frame.rect, nullptr, 0);
        EXPECT_EQ(frame.wantLevel, marker->GetDetailLevel()) << frame.what;
        EXPECT_EQ(frame.wantState, marker->GetDrawState()) << frame.what;
        EXPECT_EQ(frame.wantCalls, marker->viewCalls - before) << frame.what;
    }
    EXPECT_EQ(0, marker->nearCalls) << "the view channel leaves the near channel alone";
}

TEST(WorldSceneVisibilityTest, NearMarksAreTheirOwnChannel) {
    struct Frame {
        const char* what;
        RV3VRect    rect;
        int         wantState, wantCalls;
    };
    const Frame frames[] = {
        {"enters the square", kAround, 2, 1},
        {"stays", kAround, 2, 0},
        {"leaves", kElsewhere, 0, 1},
        {"stays out", kElsewhere, 0, 0},
        {"enters again", kAround, 2, 1},
        {"an empty square", kNoWidth, 0, 1},
    };
    Index   index(8, 0);
    Marker* marker = AddWithFillers(index);
    index.UpdateView(1, kAround, nullptr, 0);
    const int viewCalls = marker->viewCalls;
    for (const Frame& frame : frames) {
        const int before = marker->nearCalls;
        index.UpdateNear(frame.rect);
        EXPECT_EQ(frame.wantState, marker->GetNearState()) << frame.what;
        EXPECT_EQ(frame.wantCalls, marker->nearCalls - before) << frame.what;
    }
    EXPECT_EQ(viewCalls, marker->viewCalls);
    EXPECT_EQ(2, marker->GetDrawState()) << "the near channel leaves the view marks alone";
}

TEST(WorldSceneVisibilityTest, PlanesLeaveOutWhatLiesWhollyBehindThem) {
    Index   index(8, 0);
    Marker* left = new Marker(1, 5.0f, 10.0f);
    Marker* right = new Marker(2, 15.0f, 10.0f);
    index.Insert(left, true);
    index.Insert(right, true);
    const RV3Vector3D keepRightOfTen{1.0f, 0.0f, -10.0f};  // x - 10 >= -radius
    index.UpdateView(1, kAround, &keepRightOfTen, 1);
    EXPECT_EQ(0, left->GetDrawState());
    EXPECT_EQ(2, right->GetDrawState());
}

// More objects than the arrays first hold: they grow, every object found is marked, and the next
// frame drops them all.
TEST(WorldSceneVisibilityTest, AFullArrayGrowsAndLeavesNoStaleMark) {
    Index                index(2, 0);
    std::vector<Marker*> markers;
    for (uint32_t i = 0; i < 40; ++i) {
        markers.push_back(new Marker(i + 1, 0.5f + 0.45f * static_cast<float>(i), 10.0f));
        index.Insert(markers.back(), true);
    }
    index.UpdateView(1, kAround, nullptr, 0);
    EXPECT_EQ(40u, index.GetStateArray(Index::kViewCurrent).count);
    for (Marker* marker : markers) EXPECT_EQ(2, marker->GetDrawState()) << marker->GetID();
    index.UpdateNear(kAround);
    EXPECT_EQ(40u, index.GetStateArray(Index::kNearCurrent).count);

    index.UpdateView(1, kElsewhere, nullptr, 0);
    for (Marker* marker : markers) EXPECT_EQ(0, marker->GetDrawState()) << marker->GetID();
    index.UpdateView(1, kAround, nullptr, 0);
    EXPECT_EQ(40u, index.GetStateArray(Index::kViewCurrent).count) << "the other array grows too";
}

// A node of the tree holds objects that lie far from the rectangle asked (one that straddles the
// tree's centre lines stays at the top): only those whose rectangles meet it are found.
TEST(WorldSceneVisibilityTest, OnlyWhatMeetsTheRectangleIsFound) {
    Index   index(8, 0);
    Marker* inside = new Marker(1, 10.0f, 10.0f);
    Marker* straddling = new Marker(2, 0.0f, 300.0f);  // across the line x = 0 of the tree's centre
    Marker* touching = new Marker(3, 20.5f, 10.0f);    // its edge on the rectangle's
    for (Marker* marker : {inside, straddling, touching}) index.Insert(marker, true);
    index.UpdateView(1, kAround, nullptr, 0);
    EXPECT_EQ(2, inside->GetDrawState());
    EXPECT_EQ(0, straddling->GetDrawState());
    EXPECT_EQ(2, touching->GetDrawState());
    index.UpdateNear(kAround);
    EXPECT_EQ(0, straddling->GetNearState());

    std::vector<Marker*> found;
    index.QuerySquare(-1.0f, 290.0f, 1.0f, 310.0f, found);
    EXPECT_EQ(found, std::vector<Marker*>{straddling});
}

TEST(WorldSceneVisibilityTest, ErasingAnObjectTakesItOutOfTheFrameArrays) {
    Index   index(4, 0);
    Marker* kept = new Marker(1, 5.0f, 10.0f);
    index.Insert(kept, true);
    Index::Ref gone = index.Insert(new Marker(2, 15.0f, 10.0f), true);
    index.UpdateView(1, kAround, nullptr, 0);
    index.UpdateNear(kAround);
    index.Erase(gone);
    EXPECT_EQ(1u, index.GetStateArray(Index::kViewCurrent).count);
    EXPECT_EQ(1u, index.GetStateArray(Index::kNearCurrent).count);
    index.UpdateView(1, kElsewhere, nullptr, 0);  // would touch the erased object if it were still listed
    index.UpdateNear(kElsewhere);
    EXPECT_EQ(0, kept->GetDrawState());
    EXPECT_EQ(0, kept->GetNearState());
}

}  // namespace
