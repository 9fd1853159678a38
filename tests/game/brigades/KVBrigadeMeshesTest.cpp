#include <gtest/gtest.h>

#include <functional>

#include "GroupRowTestSupport.h"
#include "MeshTestSupport.h"

namespace {

using namespace kvgrouprowtest;
using kvmeshtest::ExpectVertex;
using kvmeshtest::MeshBuffers;

// Brigade 2 stands alone at (10, 20) facing along the first ground axis.
class brigade_meshes : public GroupRows {
public:
    brigade_meshes() {
        RowBrigade& b = Add(2);
        b.m_pos = {10.0f, 20.0f};
        b.m_dir = {1.0f, 0.0f};
        Place(2, 0, 0.0f, 2.0f, 0.0f, 1.0f);
    }
    ~brigade_meshes() override { KVBrigade::GetDropTarget() = KVBrigade::DropTarget{}; }

    bool Outline(uint32_t id, MeshBuffers& b, int32_t slot, bool markers = false, int32_t style = 0) {
        return B(id).BuildFormationOutline(b.vertexCursor, b.vertexRoom, b.indexCursor, b.firstVertex, b.indexRoom,
                                           slot, 0, markers, style);
    }
    bool Marker(uint32_t id, MeshBuffers& b, int32_t slot, bool markers = false, int32_t style = 0) {
        return B(id).BuildFormationMarker(b.vertexCursor, b.vertexRoom, b.indexCursor, b.firstVertex, b.indexRoom,
                                          slot, 0, markers, style, 0.0f, 0.0f);
    }
    bool Drop(MeshBuffers& b, const KVCmdObject* selection) {
        return KVBrigade::BuildDropMarker(b.vertexCursor, b.vertexRoom, b.indexCursor, b.firstVertex, b.indexRoom,
                                          selection);
    }
    void SetDropTarget(uint32_t id, int32_t side, int32_t kind, float offset) {
        KVBrigade::DropTarget& drop = KVBrigade::GetDropTarget();
        drop.brigade = KVBrigadeGroupLinks::TrackedRef(&B(id));
        drop.side = side;
        drop.slotKind = kind;
        drop.offset = offset;
    }
};

TEST_F(brigade_meshes, TheOutlineStandsWhereTheSlotPutsTheFormation) {
    MeshBuffers b;
    ASSERT_TRUE(Outline(2, b, 0));
    ASSERT_EQ(b.VerticesWritten(), 16u);
    EXPECT_EQ(b.IndicesWritten(), 54u);
    ExpectVertex(b.V(0), 19.0f, 10.0f, 0.0f, 0.75f);
    ExpectVertex(b.V(15), 21.0f, 9.0f, 0.0625f, 0.875f);
}

TEST_F(brigade_meshes, ADummyDrawsNothingAndAnEmptySlotFails) {
    Add(3).SetDummy(true);
    for (const auto& build : {&brigade_meshes::Outline, &brigade_meshes::Marker}) {
        MeshBuffers b;
        EXPECT_TRUE((this->*build)(3, b, 0, true, 0));
        EXPECT_FALSE((this->*build)(2, b, 1, true, 0));
        EXPECT_EQ(b.VerticesWritten(), 0u);
        EXPECT_EQ(b.IndicesWritten(), 0u);
    }
}

TEST_F(brigade_meshes, TheRibbonOfAnUnblockedFormationIsWhiteInTheStylesColours) {
    MeshBuffers b;
    ASSERT_TRUE(Marker(2, b, 0, false, 3));
    EXPECT_EQ(b.V(0).colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(b.V(0).u, 0.0625f);
    EXPECT_FLOAT_EQ(b.V(0).v, 0.875f);
    // Front at depth 0 across the width: (10, 19) .. (10, 21); sections every row space (1) up to the far border.
    ExpectVertex(b.V(0), 19.0f, 10.0f, 0.0625f, 0.875f);
    EXPECT_EQ(b.VerticesWritten(), 16u);
}

// A follower's own target frame follows its leader's current place while a mesh is built.
TEST_F(brigade_meshes, AFollowersFrameFollowsItsLeaderAndTheSwitchIsPutBackOnEveryWayOut) {
    RowBrigade& leader = Add(4);
    leader.m_pos = {0.0f, 0.0f};
    leader.m_dir = {1.0f, 0.0f};
    RowBrigade& follower = Add(5);
    follower.m_goal = {100.0f, 100.0f};
    Link(4, 3, 5);
    Place(4, 0, 0.0f, 2.0f);
    Place(5, 1, 0.0f, 2.0f);
    for (const bool before : {false, true}) {
        follower.m_group.targetFollowsLeader = before;
        MeshBuffers b;
        ASSERT_TRUE(Outline(5, b, 1));
        EXPECT_NEAR(b.V(0).x, -1.0f, 1e-5f) << "the leader's place, not the goal";
        EXPECT_EQ(follower.m_group.targetFollowsLeader, before);
    }

    struct Case {
        const char* name;
        uint32_t    id;
        int32_t     slot;
        uint32_t    vertexRoom, indexRoom;
        bool        markers, result;
    };
    const Case cases[] = {
        {"done", 5, 1, 4096, 4096, true, true},
        {"empty slot", 5, 3, 4096, 4096, false, false},
        {"no vertex room", 5, 1, 10, 4096, false, false},
        {"no index room", 5, 1, 4096, 20, false, false},
        {"no room for the markers", 5, 1, 17, 4096, true, false},
    };
    F(5, 1).AddPlace({0.0f, -0.5f}, {0.0f, 1.0f});
    F(5, 1).AddPlace({0.5f, -0.5f}, {0.0f, 1.0f});
    for (const Case& c : cases) {
        for (const bool before : {false, true}) {
            for (const auto& build : {&brigade_meshes::Outline, &brigade_meshes::Marker}) {
                SCOPED_TRACE(std::string(c.name) + (before ? " set" : " clear"));
                follower.m_group.targetFollowsLeader = before;
                MeshBuffers b(4096, 4096);
                b.vertexRoom = c.vertexRoom;
                b.indexRoom = c.indexRoom;
                EXPECT_EQ((this->*build)(c.id, b, c.slot, c.markers, 0), c.result);
                EXPECT_EQ(follower.m_group.targetFollowsLeader, before);
            }
        }
    }
}

// The row 12, 13 of a preview group headed by the dummy 11, framed from the dummy's preview anchor.
TEST_F(brigade_meshes, AGroupOutlineFramesTheRowAlongItsLeadersSlot) {
    Add(11).SetDummy(true);
    Add(12);
    Add(13);
    Place(12, 3, -1.0f, 2.0f, 0.0f, 1.0f);
    Place(13, 3, 1.0f, 2.0f, 0.0f, 1.0f);
    Row(11, {12, 13}, 1);
    const RV3Vector origin(5.0f, 5.0f), facing(0.0f, 1.0f);
    MeshBuffers b;
    ASSERT_TRUE(B(12).BuildGroupOutline(b.vertexCursor, b.vertexRoom, b.indexCursor, b.firstVertex, b.indexRoom, 3, 1,
                                        3, &origin, &facing));
    // Rows at forward 0.2, 0, -0.5, -1 (every half unit down to the back), -1, -1.2.
    ASSERT_EQ(b.VerticesWritten(), 24u);
    // Forward along (0, 1), lateral along perp = (-1, 0): the first corner at lateral -2.2, forward 0.2.
    ExpectVertex(b.V(0), 5.2f, 7.2f, 0.0625f, 0.875f);
    EXPECT_EQ(b.V(0).colour, 0xFFFFFFFFu);
    // Hollow: the middle bands keep only their outer quads.
    EXPECT_EQ(b.IndicesWritten(), 18u + 3u * 12u + 18u);

    MeshBuffers none;
    try {
        B(12).BuildGroupOutline(none.vertexCursor, none.vertexRoom, none.indexCursor, none.firstVertex, none.indexRoom,
                                0, 1, 3);
        ADD_FAILURE();
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Follower pos does not have a valid leader pos.");
    }
}

// The target 6 stands alone at its goal (0, 0) facing (0, -1), 4 wide; the
// dragged brigade 7 previews a formation 2 wide and 1 deep.
TEST_F(brigade_meshes, TheDropMarkerShowsTheDraggedBrigadesSpanBesideOrAcrossTheTarget) {
    Add(6);
    Add(7);
    Place(6, 1, 0.0f, 4.0f, 0.0f, 2.0f);
    Place(7, 3, 0.0f, 2.0f, 0.0f, 1.0f);

    MeshBuffers none;
    EXPECT_FALSE(Drop(none, &B(7))) << "no drop target";
    SetDropTarget(6, 3, 1, 0.0f);
    EXPECT_FALSE(Drop(none, nullptr)) << "no brigade selected";
    EXPECT_EQ(none.VerticesWritten(), 0u);

    MeshBuffers beside;
    ASSERT_TRUE(Drop(beside, &B(7)));
    EXPECT_EQ(beside.VerticesWritten(), 8u);
    EXPECT_EQ(beside.IndicesWritten(), 18u);
    // P + c R + f F with R = (1, 0), F = (0, -1): columns at 2.25 and 2, rows at 0, -0.125, -0.875, -1.
    ExpectVertex(beside.V(0), 0.0f, 2.25f, 0.125f, 0.875f);
    ExpectVertex(beside.V(1), 0.0f, 2.0f, 0.1875f, 0.875f);
    ExpectVertex(beside.V(2), 0.125f, 2.25f, 0.125f, 0.9340938f);
    ExpectVertex(beside.V(7), 1.0f, 2.0f, 0.1875f, 1.0f);
    EXPECT_EQ(beside.V(0).colour, 0xFFFFFF00u);

    // With a neighbour on that side the marker gains an inner line.
    Add(8);
    Link(6, 3, 8);
    MeshBuffers crowded;
    ASSERT_TRUE(Drop(crowded, &B(7)));
    EXPECT_EQ(crowded.VerticesWritten(), 12u);
    EXPECT_EQ(crowded.IndicesWritten(), 36u);

    // Too little index room for the second band: the vertices and the first band stay.
    MeshBuffers cut(64, 64);
    cut.indexRoom = 20;
    EXPECT_FALSE(Drop(cut, &B(7)));
    EXPECT_EQ(cut.VerticesWritten(), 12u);
    EXPECT_EQ(cut.IndicesWritten(), 12u);

    // In front: across the row's front, two columns while no row stands in front.
    SetDropTarget(6, 0, 1, 0.5f);
    MeshBuffers front;
    ASSERT_TRUE(Drop(front, &B(7)));
    EXPECT_EQ(front.VerticesWritten(), 8u);
    // P at the row's front (0, 0); columns along F at 0.25 and 0, rows along R from 0.5 - 1 to 0.5 + 1.
    ExpectVertex(front.V(0), -0.25f, -0.5f, 0.125f, 0.875f);
    ExpectVertex(front.V(7), 0.0f, 1.5f, 0.1875f, 1.0f);
}

}  // namespace
