// The game scene's ground outlines of the player's formations, the
// navigation-region overlay, the scene's overlay pass and the context hint:
// which brigades get which outline, the outline buffers' bounds, what the
// overlay pass calls in which order, and the draws that reach the device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameSceneMouseSupport.h"
#include "ScopedLanguageTables.h"
#include "../worldscene/WorldSceneDrawingSupport.h"
#include "game/KVLanguageModule.h"
#include "game/brigades/KVFormationMeshes.h"
#include "game/hud/KVPortraitSlot.h"
#include "game/world/KVWorldGround.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/types/RV3MacroString.h"

namespace gamescenetest {
namespace {

// The vertices and indices of a 2 x 2 formation's frame without unit markers.
constexpr uint32_t kFrameVertices = 16, kFrameIndices = 54;

// Alpha sits in the top byte of the colour: 0xC4FFFFFF gives 196, 0xFFFFFFFF gives 255.
uint32_t AlphaOf(const KVMeshVertex& vertex) { return vertex.colour >> 24; }

// A plain class instead of a test fixture, so that table-driven tests can build a new world for
// every row. The inherited constructors let the drawing fixture pass its own session settings.
class OutlineWorld : public MouseWorld {
public:
    using MouseWorld::MouseWorld;
    // What BuildFormationOutlines wrote this frame.
    struct Frame {
        // Copies of the staging arrays, so one build's result can still be examined after the
        // scene builds again.
        std::vector<KVMeshVertex> vertices;
        std::vector<uint16_t>     indices;
    };
    Frame Build() {
        // The view's edge lines are refreshed before the build, which leaves out formations beyond
        // the view.
        scene->UpdateViewFrustumLines();
        // The build returns the number of indices, while the number of vertices is left in
        // outlineVertexCount. Both are needed to cut the staging arrays down to what this build
        // wrote.
        const uint32_t indices = scene->BuildFormationOutlines();
        Frame frame;
        frame.vertices.assign(scene->outlineStaging.begin(), scene->outlineStaging.begin() + scene->outlineVertexCount);
        frame.indices.assign(scene->indexStaging.begin(), scene->indexStaging.begin() + indices);
        return frame;
    }
    // A brigade of the player (or a rival), placed into its group's target too.
    OrderBrigade& Grouped(int32_t faction, const RV3Vector& at) {
        OrderBrigade& brigade = Brigade(faction, at);
        brigade.GetGroupLinks().SetFormation(KVBrigade::FormationSlotGroupTarget,
                                             std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 2.0f, 2.0f));
        return brigade;
    }
    void Order(OrderBrigade& brigade, const char* name) {
        // After release() nothing here deletes the command any more: it belongs to the brigade.
        // Its target is set before the handover.
        auto command = std::make_unique<KVEntityCommand>(&wheel->TypeOf(name));
        command->SetTarget(KVTarget(RV3Vector(6.0f, 6.0f)));
        brigade.SetPendingCommand(command.release());
    }
};

TEST(GameSceneOutlines, WhichFreeBrigadesOutlineTheirFormation) {
    struct Case {
        const char*                                  name;
        std::function<void(OutlineWorld&, OrderBrigade&)> setUp;
        uint32_t                                     vertices;
    };
    // The first row is the base case and each later row changes one condition of it. A row expects
    // either one whole frame of 16 vertices or nothing at all.
    const Case cases[] = {
        {"selected", [](OutlineWorld& w, OrderBrigade& b) { w.Select({&b}); }, kFrameVertices},
        {"not selected", [](OutlineWorld&, OrderBrigade&) {}, 0},
        {"a rival's, selected",
         [](OutlineWorld& w, OrderBrigade& b) {
             b.SetOwnFaction(kRivals);
             w.Select({&b});
         },
         0},
        {"selected while the wheel is locked",
         [](OutlineWorld& w, OrderBrigade& b) {
             // The brigade stays selected and in view here; the lock on the wheel alone takes its
             // outline away.
             w.Select({&b});
             w.wheel->LockCommand("formationrotate");
         },
         0},
        {"selected inside a container",
         [](OutlineWorld& w, OrderBrigade& b) {
             // The carrier is a rival's and is never selected, so it adds no frame of its own and
             // the expected zero speaks for the brigade inside it.
             OrderBrigade& carrier = w.Brigade(kRivals, RV3Vector(5.0f, 5.0f));
             KVCmdObject::Ref ref;
             carrier.GetTrackedSelf(ref);
             b.SetContainerRef(ref);
             w.Select({&b});
         },
         0},
        {"selected with a Move pending",
         [](OutlineWorld& w, OrderBrigade& b) {
             // Read together with the attack row: a pending Move keeps the frame, another pending
             // order removes it.
             w.Order(b, "move");
             w.Select({&b});
         },
         kFrameVertices},
        {"selected with another order pending",
         [](OutlineWorld& w, OrderBrigade& b) {
             w.Order(b, "attack");
             w.Select({&b});
         },
         0},
        {"selected far outside the view",
         [](OutlineWorld& w, OrderBrigade& b) {
             // Both the place and the goal go to (500, 500), so neither is left inside the view.
             b.PlaceAt(RV3Vector(500.0f, 500.0f));
             b.SetGoal(RV3Vector(500.0f, 500.0f));
             w.Select({&b});
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row keeps a lock, a pending order or a selection from reaching the
        // next one.
        OutlineWorld  world;
        OrderBrigade& brigade = world.Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
        c.setUp(world, brigade);
        const OutlineWorld::Frame frame = world.Build();
        EXPECT_EQ(frame.vertices.size(), c.vertices);
        // A frame's 54 indices form 18 triangles over its 16 vertices; without a frame both counts
        // must be zero.
        EXPECT_EQ(frame.indices.size(), c.vertices ? kFrameIndices : 0u);
    }
}

TEST(GameSceneOutlines, ACaravanNeverOutlines) {
    OutlineWorld world;
    // Built by hand because the helper used elsewhere chooses its own type. Faction, place,
    // formation and selection match the case that does get an outline, which leaves the type to
    // explain the empty result.
    RecordType&  carts = world.types.NewType(KVBrigadeType::Subclass::Caravan, 0.0f);
    auto*        caravan = new OrderBrigade(&world.session, carts.get());  // the game's list owns it
    caravan->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    caravan->SetOwnFaction(kPlayer);
    caravan->PlaceAt(RV3Vector(5.0f, 5.0f));
    caravan->GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                          std::make_unique<kvformationtest::SizedFormation>(world.formationType.get(), 2.0f, 2.0f));
    world.game.AddBrigade(caravan);
    world.Select({caravan});
    EXPECT_TRUE(world.Build().vertices.empty());
}

TEST(GameSceneOutlines, ARowBehindTheLeaderGetsAFrameOpaqueOnlyWhileTheLeaderIsSelected) {
    OutlineWorld  world;
    OrderBrigade& leader = world.Grouped(kPlayer, RV3Vector(5.0f, 5.0f));
    OrderBrigade& behind = world.Grouped(kPlayer, RV3Vector(5.0f, 3.0f));
    // The link is entered on both sides, the leader's back and the follower's front, so the row
    // can be walked from either brigade.
    leader.GetGroupLinks().SetLink(KVBrigade::GroupLinkBack, 0, KVBrigadeGroupLinks::TrackedRef(&behind));
    behind.GetGroupLinks().SetLink(KVBrigade::GroupLinkFront, 0, KVBrigadeGroupLinks::TrackedRef(&leader));

    // Nobody selected: the second row's frame alone, translucent.
    OutlineWorld::Frame frame = world.Build();
    ASSERT_FALSE(frame.vertices.empty());
    // 196 is the translucent alpha. The leader has no frame here because it is not selected, but
    // the row behind it is still shown.
    for (const KVMeshVertex& vertex : frame.vertices) EXPECT_EQ(AlphaOf(vertex), 196u);

    // The leader selected: its own frame (translucent, not hovered) and the row's frame opaque.
    world.Select({&leader});
    frame = world.Build();
    const auto opaque = std::count_if(frame.vertices.begin(), frame.vertices.end(),
                                      [](const KVMeshVertex& v) { return AlphaOf(v) == 255u; });
    // The two bounds together demand a mixture: some vertices opaque for the row behind, and some
    // not, for the leader's own frame.
    EXPECT_GT(opaque, 0);
    EXPECT_LT(static_cast<size_t>(opaque), frame.vertices.size());

    // A leader with another order than a Move pending shows no frames behind it.
    world.Order(leader, "attack");
    // Back to an empty selection, the state that showed a translucent row at the start of this
    // test. The attack order is the only difference, so it must be what hides the row now.
    world.game.GetSelection().Reset();
    EXPECT_TRUE(world.Build().vertices.empty());
}

TEST(GameSceneOutlines, TheOutlinesStayInsideTheBuffersAndEachNumbersItsOwnVertices) {
    OutlineWorld              world;
    std::vector<KVCmdObject*> all;
    // 200 frames want 3,200 vertices and 10,800 indices: more than either buffer holds.
    for (int i = 0; i < 200; ++i) all.push_back(&world.Brigade(kPlayer, RV3Vector(1.0f + 0.04f * i, 5.0f)));
    world.Select(all);
    const OutlineWorld::Frame frame = world.Build();
    EXPECT_LE(frame.vertices.size(), KVEntityGameScene::kOutlineVertices);
    EXPECT_LE(frame.indices.size(), KVEntityGameScene::kOutlineIndices);
    // Every whole frame that fitted is there: the indices run out first, and no triangle names a
    // vertex past those written.
    const uint32_t frames = KVEntityGameScene::kOutlineIndices / kFrameIndices;
    EXPECT_EQ(frame.indices.size(), frames * kFrameIndices);
    // max_element on an empty range returns the end, which the next line would dereference.
    ASSERT_FALSE(frame.indices.empty());
    EXPECT_EQ(*std::max_element(frame.indices.begin(), frame.indices.end()) + 1u, frames * kFrameVertices);
    // At least, not exactly: vertices may have been written for a frame whose indices then found
    // no room.
    EXPECT_GE(frame.vertices.size(), frames * kFrameVertices);
    // The second frame's triangles use the second frame's vertices.
    const auto second = std::minmax_element(frame.indices.begin() + kFrameIndices, frame.indices.begin() + 2 * kFrameIndices);
    // Indices 54 to 107 must refer to vertices 16 to 31 only. Numbering that began again at 0 for
    // each frame would draw the first brigade's outline a second time.
    EXPECT_EQ(*second.first, kFrameVertices);
    EXPECT_EQ(*second.second, 2 * kFrameVertices - 1);
}

TEST(GameSceneOutlines, ADraggedGeneralOutlinesOnlyTheGroupsItCouldJoin) {
    struct Case {
        const char* name;
        float       melee;  // the other brigade's attack: an unarmed brigade takes no general
        bool        dragging;
        bool        outlined;
    };
    // The first two rows differ only in the other brigade's attack, the first and third only in
    // the drag. The third shows an outline for another reason: the general's own frame.
    for (const Case& c : {Case{"dragged onto an armed brigade", 1.0f, true, true},
                          Case{"dragged onto an unarmed brigade", 0.0f, true, false},
                          Case{"not dragged", 1.0f, false, true}}) {
        SCOPED_TRACE(c.name);
        OutlineWorld world;
        // Both brigades are built by hand because the test needs particular types: a general with
        // an attack of 1, and ordinary troops whose attack comes from the row.
        RecordType&  generals = world.types.NewType(KVBrigadeType::Subclass::General, 1.0f);
        auto*        general = new OrderBrigade(&world.session, generals.get());
        general->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        general->SetOwnFaction(kPlayer);
        general->SetUnitCount(1);
        general->PlaceAt(RV3Vector(5.0f, 5.0f));
        general->GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                              std::make_unique<kvformationtest::SizedFormation>(world.formationType.get(), 2.0f, 2.0f));
        world.game.AddBrigade(general);
        RecordType& troops = world.types.NewType(KVBrigadeType::Subclass::None, c.melee);
        auto*       other = new OrderBrigade(&world.session, troops.get());
        other->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        other->SetOwnFaction(kPlayer);
        other->SetUnitCount(10);
        other->PlaceAt(RV3Vector(7.0f, 7.0f));
        other->GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                            std::make_unique<kvformationtest::SizedFormation>(world.formationType.get(), 2.0f, 2.0f));
        world.game.AddBrigade(other);
        world.Select({general});
        // The Move is held in all three rows, so its presence cannot explain a difference between
        // them.
        world.wheel->Hold("move", KVTarget(RV3Vector(7.0f, 7.0f)));
        if (c.dragging) {
            // The same pair of values that the merge test among the mouse tests sets for a Move
            // being dragged.
            world.scene->dragState = 2;
            world.scene->dragMode = 1;
        }
        const OutlineWorld::Frame frame = world.Build();
        // Not dragged, the selected general shows its own frame; dragged, never its own.
        EXPECT_EQ(!frame.vertices.empty(), c.outlined);
        if (c.dragging && c.outlined) {
            // Sixteen vertices would be a single plain frame, which is what the undragged general
            // shows. A different count tells the other brigade's outline from that frame.
            EXPECT_NE(frame.vertices.size(), kFrameVertices);
        }
    }
}

// The outlines reach the device as one indexed triangle list per pass of the outline shader.
class GameSceneOutlineDrawTest : public ::testing::Test, public OutlineWorld {
protected:
    // Unlike the staging tests, these need a display and the built data files, because the
    // outlines go through a real shader to a device that logs its calls.
    GameSceneOutlineDrawTest()
        : OutlineWorld(kvtest::SessionSpec{.files = kvtest::SessionFiles::MemoryOverData,
                                           .dataFolder = KESTRION_BUILD_DATA_DIR,
                                           .display = true}) {
        RV3ResourceManager* resources = session.GetResourceManager();
        // The scene is given its buffers directly. 3,000 vertices and 8,000 indices are the room
        // each mesh has to fit into.
        scene->outlineVertexBuffer = resources->CreateDynamicVBResource(0x142, 3000, "Brigade Outline VB");
        scene->outlineIndexBuffer = resources->CreateDynamicIBResource(8000, "Brigade Outline IB");
        scene->shaders[KVEntityGameScene::kSlotBrigadeOutlines] = session.GetShaderManager()->GetShader("BrigadeOutlines.shd");
    }
    // A derived destructor runs before those of its bases, so the slot is emptied while the
    // session and its shader manager still exist.
    ~GameSceneOutlineDrawTest() override { scene->shaders[KVEntityGameScene::kSlotBrigadeOutlines] = nullptr; }
    // Only calls made after the mark count, so whatever was drawn earlier, during setup or by a
    // previous step, stays out of the result.
    std::vector<gfx9::CallRecord> Draws(uint64_t mark) const {
        std::vector<gfx9::CallRecord> out;
        for (const gfx9::CallRecord& call : gfx9::null::AsNullDevice(session.GetDevice())->Log().Since(mark))
            if (call.method == "DrawIndexedPrimitive") out.push_back(call);
        return out;
    }
};

TEST_F(GameSceneOutlineDrawTest, OneSelectedBrigadeIsDrawnAsItsFrameAndNothingWithoutTheShader) {
    ASSERT_NE(scene->shaders[KVEntityGameScene::kSlotBrigadeOutlines], nullptr);
    OrderBrigade& brigade = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    scene->UpdateViewFrustumLines();
    // Marked right before the draw and again before each later one, so each check sees the calls
    // of one draw only.
    uint64_t mark = gfx9::null::AsNullDevice(session.GetDevice())->Log().Mark();
    scene->DrawFormationOutlines();
    EXPECT_TRUE(Draws(mark).empty());  // nothing selected, nothing to draw

    Select({&brigade});
    mark = gfx9::null::AsNullDevice(session.GetDevice())->Log().Mark();
    scene->DrawFormationOutlines();
    const std::vector<gfx9::CallRecord> draws = Draws(mark);
    ASSERT_FALSE(draws.empty());
    for (const gfx9::CallRecord& draw : draws) {
        // The log keeps arguments as text. Counted from 0, argument 3 of an indexed draw is its
        // number of vertices and argument 5 its number of triangles, here 16 and 54 / 3 = 18. Each
        // pass of the shader repeats the same mesh.
        EXPECT_EQ(draw.args.at(3), std::to_string(kFrameVertices));
        EXPECT_EQ(draw.args.at(5), std::to_string(kFrameIndices / 3));
    }

    // The brigade is still selected and was drawn a moment ago, so the missing shader alone
    // accounts for the empty log.
    scene->shaders[KVEntityGameScene::kSlotBrigadeOutlines] = nullptr;
    mark = gfx9::null::AsNullDevice(session.GetDevice())->Log().Mark();
    scene->DrawFormationOutlines();
    EXPECT_TRUE(Draws(mark).empty());
}

// ---- The order meshes ----------------------------------------------------------------------------

// The meshes a held order lays out at its target reach the device through the scene's outline
// buffers, one indexed triangle list per mesh and pass.
TEST_F(GameSceneOutlineDrawTest, AHeldMoveDrawsTheSelectedBrigadesTargetFormationEachFrame) {
    OrderBrigade& brigade = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    // The formation preview has begun (the think's preview does it): the formation the order
    // would take stands in the preview slot.
    brigade.GetGroupLinks().SetFormation(KVBrigade::FormationSlotPreview,
                                         std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 2.0f, 2.0f));
    // Called once the preview slot has its formation. Both steps stand in for the think, which
    // does not run in this test.
    brigade.BeginPreview();
    Select({&brigade});
    scene->UpdateViewFrustumLines();
    const auto pathsPass = [this] {
        // What an earlier draw left in the colour and the world matrix.
        const float stale[16] = {0.25f, 0.5f, 0.75f, 0.5f, 2.0f, 2.0f, 2.0f, 2.0f, 3.0f, 3.0f, 3.0f, 3.0f, 4.0f, 4.0f, 4.0f, 4.0f};
        // Parameter 40 and matrix 0 are dirtied before every pass, so none starts from a neatly
        // initialised state.
        session.GetShaderManager()->SetVectorParam(40, stale);
        session.GetShaderManager()->SetMatrixParam(0, stale);
        const uint64_t mark = gfx9::null::AsNullDevice(session.GetDevice())->Log().Mark();
        scene->DrawCommandPaths();
        return Draws(mark);
    };
    // No command in the wheel: nothing laid out, nothing drawn.
    EXPECT_TRUE(pathsPass().empty());
    // The layout is checked as well as the draws: without a command the brigade must not even
    // prepare meshes.
    EXPECT_TRUE(brigade.GetOrderMeshes().empty());

    KVEntityCommand& order = wheel->Hold("move", KVTarget(RV3Vector(6.0f, 6.0f)));
    for (const RV3Vector& target : {RV3Vector(6.0f, 6.0f), RV3Vector(8.0f, 4.0f)}) {
        SCOPED_TRACE("the order aimed at " + std::to_string(target.x) + ", " + std::to_string(target.y));
        // The command in the wheel is aimed elsewhere without being held anew, so the second round
        // shows that the layout follows the target from frame to frame.
        order.SetTarget(KVTarget(target));
        const std::vector<gfx9::CallRecord> draws = pathsPass();
        // Guards the front() that follows, which is undefined on an empty list.
        ASSERT_FALSE(brigade.GetOrderMeshes().empty());
        const KVBrigade::OrderMesh& outline = brigade.GetOrderMeshes().front();
        EXPECT_EQ(outline.kind, KVBrigade::OrderMeshKind::FormationOutline);
        // Laid out anew each frame, at the order's target (ground point = world z, x).
        float sumX = 0.0f, sumY = 0.0f;
        for (const KVMeshVertex& v : outline.vertices) {
            sumX += v.z;
            sumY += v.x;
        }
        const float count = static_cast<float>(outline.vertices.size());
        // The mean of the vertices stands for the mesh's position. The second target (8, 4) is
        // about 2.8 from the first and 3.2 from the brigade at (5, 5), both beyond 1.5, so a mesh
        // left at the old target or laid out at the brigade itself fails the second round.
        EXPECT_LT(std::hypot(sumX / count - target.x, sumY / count - target.y), 1.5f);
        ASSERT_FALSE(draws.empty());
        // The first draw is the first mesh, whole: all its vertices and a third of its index count
        // in triangles.
        EXPECT_EQ(draws.front().args.at(3), std::to_string(outline.vertices.size()));
        EXPECT_EQ(draws.front().args.at(5), std::to_string(outline.indices.size() / 3));
    }

    // The cursor over the interface: no preview of the order.
    scene->mouseOverWorld = false;
    // Order, selection and preview formation are all unchanged, so the cursor leaving the world is
    // enough to stop the drawing.
    EXPECT_TRUE(pathsPass().empty());
}

TEST_F(GameSceneOutlineDrawTest, ARowMemberSelectedAloneHasItsUnselectedLeaderDrawTheGroupOnce) {
    OrderBrigade& leader = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    OrderBrigade& behind = Brigade(kPlayer, RV3Vector(5.0f, 3.0f));
    // The two are linked on both layers and in both directions, so they count as one row whichever
    // layer is asked.
    for (int32_t layer : {0, 1}) {
        leader.GetGroupLinks().SetLink(KVBrigade::GroupLinkBack, layer, KVBrigadeGroupLinks::TrackedRef(&behind));
        behind.GetGroupLinks().SetLink(KVBrigade::GroupLinkFront, layer, KVBrigadeGroupLinks::TrackedRef(&leader));
    }
    // Both members get a preview formation, so the follower has something it could lay out; that
    // it does not is the point of the check below.
    for (OrderBrigade* member : {&leader, &behind}) {
        member->GetGroupLinks().SetFormation(KVBrigade::FormationSlotPreview,
                                             std::make_unique<kvformationtest::SizedFormation>(formationType.get(), 2.0f, 2.0f));
        member->BeginPreview();
    }
    // Only the follower is selected, yet the group's meshes are expected on the leader, which is
    // not.
    Select({&behind});
    scene->UpdateViewFrustumLines();
    wheel->Hold("move", KVTarget(RV3Vector(6.0f, 6.0f)));
    const uint64_t mark = gfx9::null::AsNullDevice(session.GetDevice())->Log().Mark();
    scene->DrawCommandPaths();
    EXPECT_TRUE(behind.GetOrderMeshes().empty()) << "the follower lays out nothing of its own";
    ASSERT_FALSE(leader.GetOrderMeshes().empty());
    // One draw per pass of each of the leader's meshes, none twice.
    const std::size_t passes = scene->shaders[KVEntityGameScene::kSlotBrigadeOutlines]->Passes().size();
    // With zero passes the product below would be zero, and the comparison could pass without
    // anything being drawn.
    ASSERT_GT(passes, 0u);
    // Two meshes and one pass would make two draws. If the group were drawn once for each of its
    // members, the count would be twice that.
    EXPECT_EQ(Draws(mark).size(), leader.GetOrderMeshes().size() * passes);
}

// A selected brigade's remaining path is drawn as it is laid out, as a ribbon of the path shader
// into the terrain overlay: nothing of it is left in the world's render list, whose layers the
// world's own passes draw with their own shaders (layer 24 is the miniatures' shadows).
TEST_F(GameSceneOutlineDrawTest, ASelectedBrigadesPathIsDrawnWithThePathShaderAndLeftInNoWorldLayer) {
    OrderBrigade& brigade = Brigade(kPlayer, RV3Vector(5.0f, 5.0f));
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(5.0f, 5.0f, 25.0f, 5.0f);
    // One straight stretch of 20 units that starts where the brigade stands, enough for a ribbon
    // to have some length.
    brigade.AddPathSegment(std::move(line));
    Select({&brigade});
    scene->UpdateViewFrustumLines();
    // Done before the passes, because the checks below read parameter 40 and matrix 0 back from
    // the shader manager.
    worldscenetest::RegisterGameShaderParams(*session.GetShaderManager());
    // The ribbon goes out as an unindexed draw, so counting DrawPrimitive alone keeps the
    // outlines' indexed draws out of the result.
    const auto strips = [this](uint64_t mark) {
        std::size_t count = 0;
        for (const gfx9::CallRecord& call : gfx9::null::AsNullDevice(session.GetDevice())->Log().Since(mark))
            if (call.method == "DrawPrimitive") ++count;
        return count;
    };
    for (const bool withShader : {false, true}) {
        SCOPED_TRACE(withShader ? "with the path shader" : "without it");
        scene->shaders[KVEntityGameScene::kSlotPathLine] =
            withShader ? session.GetShaderManager()->GetShader("PathLine.shd") : nullptr;
        if (withShader) ASSERT_NE(scene->shaders[KVEntityGameScene::kSlotPathLine], nullptr);
        // The list is emptied just before the pass, so anything found in a layer afterwards was
        // put there by this pass.
        scene->GetRenderList().Clear();
        const uint64_t mark = gfx9::null::AsNullDevice(session.GetDevice())->Log().Mark();
        scene->DrawCommandPaths();
        EXPECT_EQ(strips(mark) > 0, withShader) << "the ribbon's strip";
        if (withShader) {
            // Drawn in the path's yellow, laid out in map coordinates.
            float* colour = nullptr;
            // The manager hands out a pointer to its stored values. Testing that pointer as well
            // ends the test before a null one is read.
            ASSERT_TRUE(session.GetShaderManager()->EditVectorParam(40, colour) && colour);
            EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1.0f, 1.0f, 0.0f, 1.0f}));
            float* world = nullptr;
            ASSERT_TRUE(session.GetShaderManager()->EditMatrixParam(0, world) && world);
            // In a 4 x 4 matrix the entries 0, 5, 10 and 15 form the diagonal, so this demands the
            // identity: the ribbon's coordinates reach the shader unmoved.
            for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(world[i], i % 5 == 0 ? 1.0f : 0.0f) << "entry " << i;
        }
        // Every layer is checked, with the shader and without it, so a path that cannot be drawn
        // must not be left behind in the render list either.
        for (int32_t layer = 0; layer < KVRenderList::kLayerCount; ++layer)
            EXPECT_TRUE(scene->GetRenderList().GetLayer(layer).empty()) << "world layer " << layer;
    }
    // The fixture's destructor empties only the outline slot, so this one is cleared here.
    scene->shaders[KVEntityGameScene::kSlotPathLine] = nullptr;
}

TEST_F(GameSceneOutlineDrawTest, AnOrderMeshThatWouldOverrunTheBuffersIsNotDrawn) {
    RV3Shader* shader = scene->shaders[KVEntityGameScene::kSlotBrigadeOutlines];
    ASSERT_NE(shader, nullptr);
    struct Case {
        const char* name;
        uint32_t    vertices;
        uint32_t    indices;
        uint16_t    highestIndex;
        bool        drawn;
    };
    // The limits are inclusive: 3,000 vertices with 2999 as the highest index still pass. The
    // index count stays 2 below its limit because it must be a multiple of three: 8000 - 2 = 7998
    // = 3 * 2666. Four vertices are numbered 0 to 3, so an index of 4 already refers to none of
    // them.
    const Case cases[] = {
        {"fits", 4, 6, 3, true},
        {"exactly the buffers' size", KVEntityGameScene::kOutlineVertices, KVEntityGameScene::kOutlineIndices - 2, 2999, true},
        {"one vertex too many", KVEntityGameScene::kOutlineVertices + 1, 6, 3, false},
        {"too many indices", 4, KVEntityGameScene::kOutlineIndices + 3, 3, false},
        {"an index past the vertices", 4, 6, 4, false},
        {"no triangle", 4, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KVMeshVertex> vertices(c.vertices);
        std::vector<uint16_t>     indices(c.indices, 0);
        // Only the last index carries the tested value and the rest are 0, so a check that looked
        // at the first triangles alone would miss it. The list without triangles has no last
        // element to write.
        if (!indices.empty()) indices.back() = c.highestIndex;
        const uint64_t mark = gfx9::null::AsNullDevice(session.GetDevice())->Log().Mark();
        // The return value and the device log must agree: a refused mesh returns false and causes
        // no draw call at all.
        EXPECT_EQ(scene->DrawOrderMesh(vertices, indices, shader), c.drawn);
        EXPECT_EQ(!Draws(mark).empty(), c.drawn);
    }
}

// ---- The overlay pass ----------------------------------------------------------------------------

// A brigade that notes in a shared log when it is asked to draw a command's preview.
struct PreviewingBrigade : OrderBrigade {
    // KVWorldObject is a virtual base, so the most derived class has to construct it;
    // OrderBrigade's own initialiser for it is ignored here.
    PreviewingBrigade(RV3App* app, KVBrigadeType* type, std::vector<std::string>& log, std::string name)
        : KVWorldObject(app), OrderBrigade(app, type), log(log), name(std::move(name)) {}
    // Replaces the preview entirely, so no drawing mixes with the entries. A null command is
    // written into the entry and would fail the exact comparisons in the tests.
    bool DrawCommandPreview(KVWorldView&, KVEntityCommand* command) override {
        log.push_back("preview " + name + (command ? "" : " without a command"));
        return true;
    }
    // A reference, not a copy: both brigades and the line hook write to the fixture's one log,
    // which is how the order of calls between them becomes visible.
    std::vector<std::string>& log;
    std::string               name;
};

class GameSceneOverlayPassTest : public ::testing::Test, public OutlineWorld {
protected:
    // Two recorders feed the log, a hook that receives the line batches and two brigades that note
    // their previews. Both brigades belong to the player and stand on one spot, so only the name
    // tells their entries apart.
    GameSceneOverlayPassTest() {
        scene->onLines = [this](const KVDebugLineVertex* vertices, uint32_t segments) {
            log.push_back("lines " + std::to_string(segments));
            // Two vertices per segment. Each batch replaces the one before, so after a pass that
            // draws several batches only the last can be examined.
            lines.assign(vertices, vertices + 2u * segments);
        };
        for (const char* name : {"a", "b"}) {
            auto* brigade = new PreviewingBrigade(&session, Type().get(), log, name);
            brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
            brigade->SetOwnFaction(kPlayer);
            brigade->PlaceAt(RV3Vector(5.0f, 5.0f));
            game.AddBrigade(brigade);
            brigades.push_back(brigade);
        }
        scene->UpdateViewFrustumLines();
    }
    std::vector<std::string> Pass(uint32_t flags) {
        // Emptied first, so the returned list is this pass alone. The vertices in lines are not
        // cleared and keep the last batch until another arrives.
        log.clear();
        scene->drawFlags = flags;
        scene->DrawOverlays();
        return log;
    }
    std::vector<std::string>       log;
    std::vector<KVDebugLineVertex> lines;
    std::vector<KVCmdObject*>      brigades;
};

TEST_F(GameSceneOverlayPassTest, TheBaseLayersComeFirstThenTheRegionsThenEachSelectedObjectsPreview) {
    using Strings = std::vector<std::string>;
    Select(brigades);
    // No command in the wheel: no previews.
    EXPECT_EQ(Pass(0), Strings{});
    // The command stays in the wheel for the rest of the test, so the later passes differ only in
    // their flags and in where the cursor is.
    wheel->Hold("move", KVTarget(RV3Vector(6.0f, 6.0f)));
    // One entry per selected brigade in selection order, and without the "without a command"
    // ending, so each was handed the command from the wheel.
    EXPECT_EQ(Pass(0), (Strings{"preview a", "preview b"}));
    // The region overlay's four edges, after the view's own layers.
    EXPECT_EQ(Pass(KVEntityWorldScene::kDrawNodes), (Strings{"lines 4", "preview a", "preview b"}));
    // The frustum layer's ten edges come before the regions.
    EXPECT_EQ(Pass(KVEntityWorldScene::kDrawNodes | KVEntityWorldScene::kDrawFrustum),
              (Strings{"lines 10", "lines 4", "preview a", "preview b"}));
    // The cursor over the interface: the layers only.
    scene->mouseOverWorld = false;
    // Command and selection are still there. The preview entries go, but the region lines stay, so
    // the cursor governs the previews and not the layers.
    EXPECT_EQ(Pass(KVEntityWorldScene::kDrawNodes), Strings{"lines 4"});
}

TEST_F(GameSceneOverlayPassTest, TheRegionOverlayTracesEachEdgeOnTheGroundAndLabelsTheCentre) {
    scene->regionLabels.clear();
    Pass(KVEntityWorldScene::kDrawNodes);
    // Looked at after the pass, since it is the overlay's first pass that fills the display tree.
    EXPECT_FALSE(game.GetRegionIndex().GetRegionTrees()[KVWorldGround::kDisplayRegionTree].GetEntries().empty());
    // Four edges with two ends each make eight vertices. ASSERT, because the checks below index as
    // far as 7.
    ASSERT_EQ(lines.size(), 8u);
    // The land region's square 0 .. 11, world x = map v and z = map u, in opaque red.
    for (const KVDebugLineVertex& vertex : lines) EXPECT_EQ(vertex.colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(lines[0].x, 0.0f);
    EXPECT_FLOAT_EQ(lines[0].z, 0.0f);
    // The first edge runs from (0, 0) to x = 0, z = 11, which is along map u. The last vertex,
    // number 7, is back at the origin, so the outline is closed.
    EXPECT_FLOAT_EQ(lines[1].x, 0.0f);
    EXPECT_FLOAT_EQ(lines[1].z, 11.0f);
    EXPECT_FLOAT_EQ(lines[7].x, 0.0f);
    EXPECT_FLOAT_EQ(lines[7].z, 0.0f);
    ASSERT_EQ(scene->regionLabels.size(), 1u);
    EXPECT_EQ(scene->regionLabels[0].first, "1 (0.0)");
    EXPECT_EQ(scene->regionLabels[0].second, 0xFFFFFFFFu);  // a land region
}

TEST_F(GameSceneOverlayPassTest, TheRegionOverlayKeepsToItsStores) {
    // 600 regions of 8 edges each beside the land (the overlay's first pass puts them all in its
    // tree): 500 regions are held, and of their edges 3,000.
    for (int i = 0; i < 600; ++i) {
        auto region = std::make_unique<KVPathRegion>(nullptr, 100 + i);
        std::vector<RV3Vector> outline;
        // Eight points at steps of 0.785, about an eighth of a turn, on a circle of radius 1
        // around (5, 5), matching the centre and radius set below.
        for (int k = 0; k < 8; ++k)
            outline.emplace_back(5.0f + std::cos(0.785f * k), 5.0f + std::sin(0.785f * k));
        region->SetOutline(outline);
        region->SetCentre(RV3Vector(5.0f, 5.0f));
        region->SetRadius(1.0f);
        // Ownership passes to the index, so region is null from here on and a new one is made in
        // the next round.
        game.GetRegionIndex().AddPathRegion(std::move(region));
    }
    scene->regionLabels.clear();
    Pass(KVEntityWorldScene::kDrawNodes);
    // 600 * 8 = 4,800 edges are on offer beside the land's own, well over the 3,000 that are kept.
    // The batch holds two vertices for each, 6,000 in all.
    EXPECT_EQ(lines.size(), 2u * KVEntityGameScene::kRegionOverlaySegments);
    // Edges and regions have separate limits. About 375 regions of eight edges use up the 3,000
    // edges, yet labels are still written up to 500 regions.
    EXPECT_EQ(scene->regionLabels.size(), KVEntityGameScene::kRegionOverlayRegions);
}

TEST(GameSceneRegionOverlay, ALabelsColourFollowsTheFirstOfItsFlagsThatApplies) {
    struct Case {
        uint32_t flags, colour;
    };
    // 0x03 gives magenta, but 0x07 gives green, so 0x04 goes ahead of the pair below it. 0x12
    // takes the blue of 0x02 over the red of 0x10, and 0x01 by itself stays white like no flag at
    // all.
    for (const Case& c : {Case{0x00, 0xFFFFFFFF}, Case{0x01, 0xFFFFFFFF}, Case{0x02, 0xFF0000FF}, Case{0x03, 0xFFFF00FF},
                          Case{0x07, 0xFF00FF00}, Case{0x10, 0xFFFF0000}, Case{0x12, 0xFF0000FF}})
        EXPECT_EQ(KVEntityGameScene::RegionLabelColour(c.flags), c.colour) << c.flags;
}

// ---- The context hint ----------------------------------------------------------------------------

TEST(GameSceneContextHint, TheHintIsThePortraitsSpecialCommandWhenOneIsOffered) {
    ScopedLanguageTables tables;
    static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
    // The strings are loaded before the world is built: first the tables without a module list,
    // then those of the game's own language module.
    LoadStringTables(KESTRION_BUILD_DATA_DIR, "English");
    LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
    OutlineWorld   world;
    RV3MacroString line;
    // The offered command is shared static state, so it is emptied first to keep an earlier test's
    // offer out of the negative check.
    KVPortraitSlot::GetSpecialCommand() = {};
    EXPECT_FALSE(world.scene->FormatContextCommandHint(line));
    // Setting the type alone is enough to count as an offer; the other fields keep their defaults.
    KVPortraitSlot::GetSpecialCommand().type = &world.wheel->TypeOf("attachleader");
    EXPECT_TRUE(world.scene->FormatContextCommandHint(line));
    EXPECT_EQ(line.StringIndex(), 3621);
    // The type pointer leads into this world's wheel, so the offer is withdrawn before the world
    // is destroyed.
    KVPortraitSlot::GetSpecialCommand() = {};
}

}  // namespace
}  // namespace gamescenetest
