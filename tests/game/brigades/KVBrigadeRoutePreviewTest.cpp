/*
 * Checks what a brigade adds to the render list while an order is being previewed, and what the
 * preview writes back into the order. PlotRoutePreview takes the cursor, click point, frame number
 * and selection from a KVOrderOverlay, lays out meshes for the whole group and stores results such
 * as the facing, an error or path searches in the command. A group is laid out once per frame
 * number, so the tests raise the frame before they expect a new layout and clear the list before
 * they count again. The last tests cover the drawn paths, with their fading, width and opacity.
 */
#include <gtest/gtest.h>

#include <map>

#include "GroupRowTestSupport.h"
#include "game/brigades/KVFormationBox.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVRenderList.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/core/RV3Exception.h"
#include "../world/CmdObjectTestKinds.h"

using namespace rv3geom;

namespace {

using namespace kvgrouprowtest;
using Kind     = KVEntityCommandType::KVCommand;
using Var      = KVEntityCommandType::KVCommandVariableType;
using MeshKind = KVBrigade::OrderMeshKind;

// Stands in for the scene's drawer and adds up the vertices it is given, so a test can tell that
// the entries reach a drawer without a device.
struct CountingDrawer : KVOrderMeshDrawer {
    bool DrawOrderMesh(const std::vector<KVMeshVertex>& vertices, const std::vector<uint16_t>&, RV3Shader*) override {
        drawnVertices += vertices.size();
        return true;
    }
    std::size_t drawnVertices = 0;
};

// A two-row group led by the dummy 11: 12 and 13 in front, 14 and 15 behind, far from the
// target at (50, 50) it is ordered to.
class routepreview : public GroupRows {
public:
    // Builds the group in a fixed order: brigades first, then their places, then the links between
    // them, and BeginPreview once those exist. The places put 12 and 14 at lateral -1.5, 13 and 15
    // at 1.5, and the back row at -3.
    routepreview() {
        RowBrigade& dummy = Add(11);
        dummy.SetDummy(true);
        dummy.m_pos = {50.0f, 40.0f};
        for (uint32_t id : {12u, 13u, 14u, 15u}) Add(id).m_pos = {50.0f, 40.0f};
        // The preview has begun: the group copied into layer 1, each place into the preview slot.
        for (int32_t slot : {2, 3}) {
            Place(12, slot, -1.5f, 2.0f);
            Place(13, slot, 1.5f, 2.0f);
            Place(14, slot, -1.5f, 2.0f, 0.0f, 1.0f, -3.0f);
            Place(15, slot, 1.5f, 2.0f, 0.0f, 1.0f, -3.0f);
        }
        // The same rows are linked in layer 0 and in layer 1, so the preview finds the group in
        // the same shape as the real one.
        for (int32_t layer : {0, 1}) {
            Row(11, {12, 13}, layer);
            Link(12, 2, 14, layer);
            Link(14, 3, 15, layer);
        }
        for (uint32_t id : {11u, 12u, 13u, 14u, 15u}) B(id).BeginPreview();
        command.SetTarget(KVTarget(target));
        view.list = &list;
        view.drawer = &drawer;
        // The number itself has no meaning; what counts is whether it differs from the one of the
        // last layout.
        view.frame = 7;
        view.selectionCount = 4;
    }
    // Stores the screen point where the button went down. The preview compares it with
    // cursorScreen to tell a drag from a click, so both must use the same screen units.
    void SetClick(const RV3Vector& at) {
        KVEntityCommandType::KVCommandVariableData data{};
        data.point[0] = at.x;
        data.point[1] = at.y;
        command.SetVariable(Var::kClickGuiPos, data);
    }
    // Entries of the overlay layer by the kind of mesh they show.
    std::map<MeshKind, int> CountByKind() const {
        std::map<MeshKind, int> counts;
        // The mesh kind travels as a float in the first draw parameter, so it is cast back through
        // int before it can be used as a key.
        for (const auto& entry : list.GetLayer(KVBrigade::kOrderMeshLayer))
            ++counts[static_cast<MeshKind>(static_cast<int>(entry.params[0]))];
        return counts;
    }
    // The mean ground point (first, second coordinate) of a mesh.
    static RV3Vector Centre(const KVBrigade::OrderMesh& mesh) {
        RV3Vector sum(0.0f, 0.0f);
        for (const KVMeshVertex& v : mesh.vertices) sum = sum + RV3Vector(v.z, v.x);
        return sum * (1.0f / static_cast<float>(mesh.vertices.size()));
    }

    RV3Vector                      target{50.0f, 50.0f};
    // Declared ahead of the command, which keeps a pointer to it: members are built in this order
    // and destroyed in reverse, so the type outlives the order.
    kvworldtest::TestCommandType   moveType{Kind::kMove, "order"};
    KVEntityCommand                command{&moveType};
    KVRenderList                   list;
    CountingDrawer                 drawer;
    KVOrderOverlay                 view;
};

TEST_F(routepreview, AFollowerHandsThePreviewToItsDummyWhichLaysOutTheGroupAtTheTargetOncePerFrame) {
    view.orderDisplayShown = true;
    view.cursorGround = {50.0f, 55.0f};  // drag towards the second axis
    view.cursorScreen = {0.5f, 0.5f};
    // The press was 0.1 below the cursor on the screen, which is far enough to count as a drag.
    SetClick({0.5f, 0.6f});
    for (uint32_t id : {12u, 13u, 14u, 15u}) B(id).Select();
    // All four followers are asked in the same frame and each answers 1, yet the meshes are
    // counted below as if one had been asked. A second layout would double the numbers.
    for (uint32_t id : {12u, 13u, 14u, 15u}) EXPECT_EQ(B(id).PlotRoutePreview(view, &command, 1.0f), 1);

    const std::map<MeshKind, int> expected{
        {MeshKind::FormationOutline, 4}, {MeshKind::RowOutline, 2}, {MeshKind::RotationMarker, 4}};
    EXPECT_EQ(CountByKind(), expected) << "four brigades, two rows, one marker each, laid out once";
    EXPECT_TRUE(B(12).GetOrderMeshes().empty()) << "the followers lay out nothing of their own";

    RV3Vector dir(0.0f, 0.0f);
    KVEntityCommandType::KVCommandVariableData data{};
    ASSERT_TRUE(command.GetVariable(Var::kDir, data));
    // The facing is the unit vector from the target to the cursor: (50, 55) - (50, 50) = (0, 5),
    // which becomes (0, 1).
    EXPECT_NEAR(data.point[0], 0.0f, 1e-5f);
    EXPECT_NEAR(data.point[1], 1.0f, 1e-5f);
    EXPECT_TRUE(command.HasVariable(Var::kDrag));

    // Facing (0, 1): lateral runs along (-1, 0), so 12 stands at lateral -1.5 on the first axis'
    // far side of the target and the back row 3 behind the front one.
    std::map<const KVBrigade*, RV3Vector> outlineCentre;
    for (const KVBrigade::OrderMesh& mesh : B(11).GetOrderMeshes())
        if (mesh.kind == MeshKind::FormationOutline) outlineCentre[mesh.brigade] = Centre(mesh);
    ASSERT_EQ(outlineCentre.size(), 4u);
    // Lateral -1.5 along (-1, 0) is +1.5 on the first axis, so 12 lies at 50 + 1.5 = 51.5 and 13
    // at 48.5. The tolerance allows for vertices that are not spread evenly about the middle.
    EXPECT_NEAR(outlineCentre[&B(12)].x, 51.5f, 0.6f);
    EXPECT_NEAR(outlineCentre[&B(13)].x, 48.5f, 0.6f);
    // Both outlines have the same shape, so their uneven vertices cancel out in the difference and
    // a much tighter tolerance holds than for the single positions.
    EXPECT_NEAR(outlineCentre[&B(12)].y - outlineCentre[&B(14)].y, 3.0f, 1e-3f);
    EXPECT_NEAR(outlineCentre[&B(12)].y, 50.0f, 1.0f) << "at the target, not where the brigades stand";

    // The entries draw through the scene's drawer.
    for (const auto& entry : list.GetLayer(KVBrigade::kOrderMeshLayer))
        entry.draw(entry.owner, entry.mesh, nullptr, entry.params);
    EXPECT_GT(drawer.drawnVertices, 0u);
}

TEST_F(routepreview, WithoutTheOrderDisplayOrADragThereAreNoMarkersAndNoNewDirection) {
    view.cursorGround = {10.0f, 10.0f};
    view.cursorScreen = {0.5f, 0.5f};
    SetClick({0.5f, 0.549f});  // 0.049 away: still a click
    B(12).PlotRoutePreview(view, &command, 1.0f);
    EXPECT_FALSE(command.HasVariable(Var::kDir));
    EXPECT_FALSE(command.HasVariable(Var::kDrag));
    const std::map<MeshKind, int> expected{{MeshKind::FormationOutline, 4}, {MeshKind::RowOutline, 2}};
    EXPECT_EQ(CountByKind(), expected);

    // The next frame lays the group out anew.
    list.Clear();
    view.frame = 8;
    // Another follower asks this time. The dummy still ends with 4 + 2 = 6 meshes and not 12, so a
    // new layout replaces the meshes of the frame before.
    B(13).PlotRoutePreview(view, &command, 1.0f);
    EXPECT_EQ(CountByKind(), expected);
    EXPECT_EQ(B(11).GetOrderMeshes().size(), 6u);
}

// Both refusals must come before anything is added to the overlay layer, which is why it is still
// empty at the end.
TEST_F(routepreview, ASiegePreviewNeedsASiegeLeaderAtItsOwnContainer) {
    kvworldtest::TestCommandType siegeType{Kind::kSiege, "siege"};
    KVEntityCommand              siege{&siegeType};
    siege.SetTarget(KVTarget(target));
    RowBrigade& alone = Add(20);
    view.selectionCount = 1;
    try {
        alone.PlotRoutePreview(view, &siege, 1.0f);
        ADD_FAILURE() << "no siege path";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Error trying to preview siege command with non siege leader");
    }
    // This brigade passes the leader check and fails the next one: the order's target is a bare
    // ground point, while a leader expects the object that contains it.
    RowBrigade& leader = AddSiegeLeader(21, 10.0f);
    try {
        leader.PlotRoutePreview(view, &siege, 1.0f);
        ADD_FAILURE() << "the target is no container of the leader";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Siege targets don't match when preview siege command.");
    }
    EXPECT_TRUE(list.GetLayer(KVBrigade::kOrderMeshLayer).empty());
}

// Turns the facing of a standing brigade. The vector from the order's target to the cursor has to
// be at least 1 long: 0.99 leaves the order without a direction, exactly 1 sets it.
TEST_F(routepreview, ARotationTurnsTheOrderTowardsTheCursorOnlyFromOneAway) {
    kvworldtest::TestCommandType rotateType{Kind::kFormationRotate, "rotate"};
    KVEntityCommand              rotate{&rotateType};
    rotate.SetTarget(KVTarget(target));
    RowBrigade& alone = Add(20);
    alone.m_pos = alone.m_centre = target;
    Place(20, 1, 0.0f, 2.0f);
    view.selectionCount = 1;
    struct Case {
        RV3Vector cursor;
        float     offset;
        bool      set;
        RV3Vector dir;
    };
    const Case cases[] = {
        {{50.0f, 50.99f}, 0.0f, false, {}},
        {{50.0f, 51.0f}, 0.0f, true, {0.0f, 1.0f}},
        {{53.0f, 50.0f}, 1.5707963f, true, {0.0f, 1.0f}},  // turned a quarter by the offset
    };
    for (const Case& c : cases) {
        // Drops the direction of the case before; without this a case that expects none could find
        // a leftover. The offset goes too, and is set again just for the case that has one.
        rotate.GetVariables().clear();
        if (c.offset != 0.0f) rotate.SetFloatVariable(Var::kDirOffset, c.offset);
        view.cursorGround = c.cursor;
        ++view.frame;
        alone.PlotRoutePreview(view, &rotate, 1.0f);
        KVEntityCommandType::KVCommandVariableData data{};
        ASSERT_EQ(rotate.GetVariable(Var::kDir, data), c.set);
        if (!c.set) continue;
        EXPECT_NEAR(data.point[0], c.dir.x, 1e-5f);
        EXPECT_NEAR(data.point[1], c.dir.y, 1e-5f);
    }
}

// A lone brigade of 24 in a box (two rows of twelve at first) dragged by an edge: the screen turns
// the map a quarter, so the edge's outward map direction (1, 0) runs up the screen, and only the
// drag along that counts.
TEST_F(routepreview, AResizeDragSetsTheRowsOrUnitsPerRowByTheScreenLengthDraggedOutward) {
    // Outlives the world's brigades, which the fixture deletes after the test.
    static const auto boxType = kvformationtest::MakeType<KVEntityFormationBoxType>();
    RowBrigade& alone = Add(40, 24);
    alone.m_pos = alone.m_goal = {20.0f, 20.0f};
    alone.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget, boxType->CreateFormation(24));
    // The reference is taken once and read after every preview, so the checks rely on the preview
    // resizing this box in place and not putting a new one into the slot.
    const auto& box =
        static_cast<const KVEntityFormationBox&>(*alone.GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget));
    view.selectionCount = 1;
    // Maps the ground direction (1, 0) to (0, 0.01) on the screen. The drag is measured along that
    // upward direction, so the sideways part of the cursor adds nothing.
    view.groundToScreen = [](const RV3Vector& p) { return RV3Vector(-p.y * 0.01f, p.x * 0.01f); };

    kvworldtest::TestCommandType rowsType{Kind::kFormationResizeNumRows, "formationresizenumrows"};
    kvworldtest::TestCommandType colsType{Kind::kFormationResizeNumCols, "formationresizenumcols"};
    struct Case {
        kvworldtest::TestCommandType* type;
        RV3Vector                     cursor;
        std::size_t                   rows;
        uint32_t                      front;
    };
    // One step is 0.15 of screen length, and the 24 units are spread over the result. 0.61 gives 4
    // rows of 24 / 4 = 6. A drag of 3.0 asks for 20 rows, but two per row allow 24 / 2 = 12. For
    // columns, 0.76 gives 5 per row, and 24 units then need 5 rows, the last one short.
    const Case cases[] = {
        {&rowsType, {0.9f, 0.46f}, 3, 8},     // floor(0.46 / 0.15) rows; the sideways 0.9 is no drag
        {&rowsType, {0.0f, 0.61f}, 4, 6},
        {&rowsType, {0.0f, 0.1f}, 2, 12},     // no whole step: the box's fewest rows
        {&rowsType, {0.0f, -0.5f}, 2, 12},    // dragged inward
        {&rowsType, {0.0f, 3.0f}, 12, 2},     // as deep as two per row allows
        {&colsType, {0.0f, 0.76f}, 5, 5},
        {&colsType, {0.0f, 2.9f}, 2, 12},     // 19 asked, twelve is the widest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type->GetCommandName() << " dragged " << c.cursor.y);
        KVEntityCommand resize{c.type};
        KVEntityCommandType::KVCommandVariableData data{};
        data.point[0] = 21.0f;
        // The grabbed edge lies one unit ahead of the brigade at (20, 20), and the direction
        // stored next points outward from it.
        data.point[1] = 20.0f;
        resize.SetVariable(Var::kResizePt, data);
        data.point[0] = 1.0f;
        data.point[1] = 0.0f;
        resize.SetVariable(Var::kResizeDir, data);
        view.cursorScreen = c.cursor;
        // Both the new frame number and the cleared list are needed: the first to get a new
        // layout, the second so that the single entry counted below comes from this case.
        ++view.frame;
        list.Clear();
        EXPECT_EQ(alone.PlotRoutePreview(view, &resize, 1.0f), 1);
        EXPECT_EQ(box.GetRowUnits().size(), c.rows);
        EXPECT_EQ(box.GetFrontRowUnits(), c.front);
        // The outline shows the new box where the brigade stands.
        ASSERT_EQ(alone.GetOrderMeshes().size(), 1u);
        EXPECT_EQ(alone.GetOrderMeshes().front().kind, MeshKind::FormationOutline);
        EXPECT_NEAR(Centre(alone.GetOrderMeshes().front()).x, 20.0f, 1.0f);
        EXPECT_EQ(list.GetLayer(KVBrigade::kOrderMeshLayer).size(), 1u);
    }

    // Without the drag's edge the box stays as it is.
    KVEntityCommand bare{&rowsType};
    view.cursorScreen = {0.0f, 0.61f};
    ++view.frame;
    alone.PlotRoutePreview(view, &bare, 1.0f);
    EXPECT_EQ(box.GetRowUnits().size(), 2u);
}

// An order whose type walks a path to its target.
struct PathOrderType : kvworldtest::TestCommandType {
    PathOrderType() : TestCommandType(Kind::kMove, "move") { m_usesPath = true; }
};

// The selection may hold another side's brigade, which the player only looks at: an order
// previews the way of the player's brigade and none for the other. The ground here has no
// navigation, so the way the player's brigade would look for meets blocked ground.
TEST_F(routepreview, OnlyABrigadeThePlayerCommandsLooksForThePreviewPath) {
    PathOrderType pathType;
    const int32_t player = host.game.GetPlayerFactionIndex();
    view.selectionCount = 2;
    struct Case {
        uint32_t id;
        int32_t  faction;
        int32_t  error;
    };
    // Both brigades stand on the same ground and get the same order, so the faction alone decides.
    // The blocked error shows that a way was looked for, and its absence that the other side's
    // brigade was passed over.
    const Case cases[] = {{41, player, KVEntityCommandType::kErrTerrainblocked},
                          {42, player + 1, KVEntityCommandType::kErrNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        KVEntityCommand order{&pathType};
        order.SetTarget(KVTarget(RV3Vector(30.0f, 5.0f)));
        RowBrigade& brigade = Add(c.id);
        brigade.m_pos = brigade.m_goal = {5.0f, 5.0f};
        Place(c.id, KVBrigade::FormationSlotLocalTarget, 0.0f, 2.0f);
        brigade.SetOwnFaction(c.faction);
        ++view.frame;
        brigade.PlotRoutePreview(view, &order, 1.0f);
        EXPECT_EQ(order.GetErrorCode(), c.error);
        // Neither case leaves a search on the order: one is stopped by the ground, the other never
        // starts.
        EXPECT_FALSE(order.HasPathSearches(c.id));
    }
}

// A besieger that previews a siege formation 2 wide.
struct SiegeJoiner : RowBrigade {
    SiegeJoiner(RV3App* app, KVBrigadeType* type, KVEntityFormationType* formations)
        : KVWorldObject(app), RowBrigade(app, type, 10), formations(formations) {}
    void PreviewFormation(FormationKind kind) override {
        // Records the kind asked for, so the test can check both which formation was requested and
        // that it was requested once.
        previewKinds.push_back(kind);
        GetGroupLinks().SetFormation(FormationSlotPreview, std::make_unique<ResizableFormation>(formations, 2.0f, 1.0f, 0.0f));
    }
    KVEntityFormationType*     formations;
    std::vector<FormationKind> previewKinds;
};

// The siege leader 21 of the place 900 previews the selected brigades' row along its line: each
// brigade in its spot with a way there, error 44 for a line without room, and a selection that
// holds anything but brigades raises.
TEST_F(routepreview, ASiegePreviewLinesTheSelectedBrigadesUpAlongTheLineAndAsksEachItsWay) {
    // Gives the game something to search on. Without it an order that looks for a way ends with
    // the blocked ground error, as in the test of the player's brigade above.
    host.game.MakePathRegionGraph();
    kvworldtest::TestCommandType siegeType{Kind::kSiege, "siege"};
    auto& place = world.Add(new kvworldtest::TestObject(&host.app), 900);
    auto& a = world.Add(new SiegeJoiner(&host.app, brigadeType.get(), formationType.get()), 22);
    auto& b = world.Add(new SiegeJoiner(&host.app, brigadeType.get(), formationType.get()), 23);
    a.m_pos = b.m_pos = {5.0f, 5.0f};
    Place(22, KVBrigade::FormationSlotCurrent, 0.0f, 2.0f);
    Place(23, KVBrigade::FormationSlotCurrent, 0.0f, 2.0f);
    // The casts give the list one element type, which a range loop over a braced list needs. The
    // objects go to the player's side, since a brigade of another side gets no path search.
    for (KVCmdObject* object : {static_cast<KVCmdObject*>(&a), static_cast<KVCmdObject*>(&b), static_cast<KVCmdObject*>(&place)})
        object->SetOwnFaction(host.game.GetPlayerFactionIndex());
    view.selectionCount = 2;
    view.cursorGround = {10.0f, 1.0f};
    struct Case {
        float length;
        bool  fits;
    };
    // The two brigades are 2 wide each and need 4 together, which a line of 20 holds and a line of
    // 2 does not.
    for (const Case c : {Case{20.0f, true}, Case{2.0f, false}}) {
        SCOPED_TRACE(c.length);
        // The first leader stays in the world and in the place, so the second pass needs another
        // ID.
        const uint32_t leaderId = c.fits ? 21u : 24u;
        AddSiegeLeader(leaderId, c.length);
        // Makes the place the leader's container. The preview compares it with the order's target
        // and raises if they differ.
        place.AddContained(world.Ref(leaderId));
        KVEntityCommand siege{&siegeType};
        siege.SetTarget(KVTarget(world.Ref(900)));
        host.game.GetSelection().SetSelection({world.Ref(22), world.Ref(23)}, false, false);
        ++view.frame;
        B(leaderId).PlotRoutePreview(view, &siege, 1.0f);
        if (!c.fits) {
            EXPECT_EQ(siege.GetErrorCode(), KVEntityCommandType::kErrInsufficientsiegespace);
            EXPECT_FALSE(siege.HasPathSearches(22));
            continue;
        }
        EXPECT_EQ(siege.GetErrorCode(), KVEntityCommandType::kErrNone);
        EXPECT_EQ(a.previewKinds, std::vector<FormationKind>{FormationKind::Siege});
        // The leader links to the first brigade through slot 2, and that brigade to its neighbour
        // through slot 3, both in layer 1.
        EXPECT_EQ(Linked(21, 2, 1), &a) << "the row of the preview layer";
        EXPECT_EQ(Linked(22, 3, 1), &b);
        for (SiegeJoiner* joiner : {&a, &b}) {
            ASSERT_TRUE(siege.HasPathSearches(joiner->GetID()));
            const KVPathSearch* search = siege.GetPathSearches(joiner->GetID()).front();
            EXPECT_EQ(search->name, "Brigade Siege Preview");
            EXPECT_FLOAT_EQ(search->goal.x, joiner->GetGroupLinks().GetSlotOffset(KVBrigade::FormationSlotPreview).x)
                << "its place along the line";
            EXPECT_NEAR(search->goal.y, 0.0f, 1e-4f) << "on the line";
        }
        // The goals are one brigade width of 2 apart, so the two stand next to each other without
        // a gap or an overlap.
        EXPECT_NEAR(siege.GetLastPathSearchGoal(23).x - siege.GetLastPathSearchGoal(22).x, 2.0f, 1e-3f)
            << "side by side";

        host.game.GetSelection().SetSelection({world.Ref(900)}, false, false);
        // Makes sure that the place really was selected. An empty selection would test something
        // other than the refusal of an object that is no brigade.
        ASSERT_EQ(host.game.GetSelection().GetEntries().size(), 1u);
        ++view.frame;
        EXPECT_EQ(kvworldtest::ThrownMessage([&] { B(21).PlotRoutePreview(view, &siege, 1.0f); }),
                  "Non-brigade selected when trying to preview siege formation.");
    }
}

// The order's preview paths of the player's brigade, one ready and one still searching.
TEST_F(routepreview, TheOrderOverlayDrawsTheReadyPreviewPathFadingIn) {
    auto ready = std::make_unique<KVPathSearch>(nullptr);
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(50.0f, 40.0f, 50.0f, 50.0f);
    ready->segments = std::move(line);
    ready->state = KVPathSearch::kFinished;
    ready->finishedTime = 300.0f;
    KVPathSearch searching(nullptr);
    searching.state = 2;
    KVPathSearch failed(nullptr);
    failed.state = KVPathSearch::kFinished;
    // A failed search is finished too, so the state alone does not make a path ready: the failure
    // mark has to be looked at as well.
    failed.failed = true;
    {
        KVEntityCommand order{&moveType};
        KVCmdObject::Ref friendRef;
        B(13).GetTrackedSelf(friendRef);
        order.SetTarget(KVTarget(friendRef));  // an order at its own side
        for (KVPathSearch* search : {ready.get(), &searching, &failed}) {
            // Takes the reference on the order's behalf before the search is handed to it.
            search->AddReference();
            order.AddPathSearch(B(12).GetID(), search);
        }
        struct Case {
            float distance, width;
        };
        // The ribbon gets wider as the camera moves away, so that it stays visible: 0.2 at
        // distance 1, 0.6 at 20 and 1.0 at 100.
        for (const Case c : {Case{20.0f, 0.6f}, Case{1.0f, 0.2f}, Case{100.0f, 1.0f}}) {
            list.Clear();
            view.cameraDistance = c.distance;
            EXPECT_TRUE(B(12).DrawPath(view, &order));
            const auto& entries = list.GetLayer(KVBrigade::kOrderPathLayer);
            ASSERT_EQ(entries.size(), 1u) << "only the ready path";
            EXPECT_EQ(entries[0].owner, ready.get());
            EXPECT_FLOAT_EQ(entries[0].params[0], 0.5f) << "(300 - 50) / 500";
            EXPECT_FLOAT_EQ(entries[0].params[1], c.width);
        }
    }
    EXPECT_EQ(ready->references, 0);
}

// One brigade with a straight path ten long and nothing else, so each entry in the path layer
// comes from its ribbon.
class pathribbon : public GroupRows {
public:
    pathribbon() {
        Add(30);
        view.list = &list;
        auto line = std::make_unique<RV3LineSegment>();
        line->SetPoints(0.0f, 0.0f, 10.0f, 0.0f);
        B().AddPathSegment(std::move(line));
    }
    // Hides the base class's B(id), so the base version has to be called by its qualified name.
    RowBrigade& B() { return GroupRows::B(30); }
    const std::vector<KVRenderList::Entry>& Entries() const { return list.GetLayer(KVBrigade::kOrderPathLayer); }

    KVRenderList   list;
    KVOrderOverlay view;
};

TEST_F(pathribbon, ASelectedBrigadesRibbonIsOpaqueAnOtherBrigadesSixtyPercent) {
    B().DrawPathRibbon(view, 1.0f);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_FLOAT_EQ(Entries()[0].params[0], 0.6f);
    EXPECT_NE(Entries()[0].owner, nullptr);
    list.Clear();
    B().Select();
    B().DrawPathRibbon(view, 1.0f);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_FLOAT_EQ(Entries()[0].params[0], 1.0f);
}

TEST_F(pathribbon, AShortRestOfThePathIsDrawnOnlyInTheFreeCamera) {
    struct Case {
        float position;
        bool  freeCamera;
        bool  drawn;
    };
    // Ten long, ribbon 1 wide: drawn while more than 2 of it lie ahead.
    const Case cases[] = {{7.9f, false, true}, {8.0f, false, false}, {9.5f, true, true}};
    for (const Case& c : cases) {
        list.Clear();
        B().SetPathPosition(c.position);
        view.freeCamera = c.freeCamera;
        B().DrawPathRibbon(view, 1.0f);
        EXPECT_EQ(Entries().size(), c.drawn ? 1u : 0u) << c.position;
    }
    list.Clear();
    B().ClearPath();
    // The last case left the free camera on, so the short-rest rule cannot be what hides the
    // ribbon here.
    B().DrawPathRibbon(view, 1.0f);
    EXPECT_TRUE(Entries().empty()) << "no path, no ribbon";
}

}  // namespace
