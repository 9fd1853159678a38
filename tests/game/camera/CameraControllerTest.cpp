// The camera controller: its action slots, the frame step, the transform and
// its lift over the terrain, the zoom path file, the history and the saved
// views; and the jump, the tracking and the lock it starts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "../session/NavigationFixture.h"
#include "../session/TestSession.h"
#include "../world/CmdObjectTestKinds.h"
#include "../../rv3/input/InputTestSupport.h"
#include "CameraTestSupport.h"
#include "game/camera/CameraActions.h"
#include "game/camera/CameraLogic.h"
#include "game/world/KVScreenAnchor.h"
#include "rv3/2d/RV3PathData.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/input/RV3InputAxis.h"
#include "platform/DebugOutput.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLTree.h"
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// An instant MoveTo takes an infinite zoom or angle as "keep the present one", while an infinite
// map coordinate is refused. Place also uses it as the default heading.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPi = std::numbers::pi_v<float>;

using cameratest::TestController;

// An action of any slot with the masks the slot table gives its kind, which
// records its updates and can move the camera after the rebuild.
struct SlotAction : CameraLogic::Action {
    // Indexed by slot, with slot n having the kind bit 1 << n. A running action ends when the
    // started kind's bit is in its entry: slot 7 holds 0xBF, which lacks 0x40, so the lock (slot
    // 6) leaves a jump flying, while slot 1 holds 0xC1 and ends.
    static constexpr uint8_t kCancelledBy[10] = {0xBF, 0xC1, 0xC3, 0xE1, 0xC1, 0xC9, 0x00, 0xBF, 0x8F, 0x87};
    // Kinds a running action keeps from starting. Slot 1 holds 0x0E and so refuses 0x02, 0x04 and
    // 0x08. Slot 6 holds 0xFF, yet 0x100 and 0x200 lie above its eight bits and still start.
    static constexpr uint8_t kBlocks[10] = {0x00, 0x0E, 0x04, 0x0E, 0x10, 0x20, 0xFF, 0x00, 0x00, 0x00};
    SlotAction(int32_t slot, int* deleted = nullptr) : slot(slot), deleted(deleted) {}
    ~SlotAction() override {
        // The counter belongs to the test and is written at destruction, so it must outlive the
        // action.
        if (deleted) ++*deleted;
    }
    // Runs behind the frame's rebuild of the view, so the turn of 0.1 makes the view stale again
    // within the same frame.
    bool PostUpdate(float dt, KVEntityWorldScene* scene) override {
        if (camera) camera->SetAngle(camera->GetAngle() + 0.1f);
        return Action::PostUpdate(dt, scene);
    }
    uint8_t GetCancelledBy() const override { return kCancelledBy[slot]; }
    uint8_t GetBlocks() const override { return kBlocks[slot]; }
    int32_t GetSlot() const override { return slot; }
    int32_t      slot;
    int*         deleted;
    CameraLogic* camera = nullptr;  // moved after each rebuild when set
};

// A command object standing at a point, facing a heading.
struct Spot : kvworldtest::PlainObject {
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself,
    // beside PlainObject.
    Spot(const RV3Vector& at, float heading) : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr), at(at), heading(heading) {}
    RV3Vector GetPosition() const override { return at; }
    float GetHeading() const override { return heading; }
    RV3Vector at;
    float     heading;
};

// The navigation world grown to 4 x 4 flat patches (46 map units a side),
// a controller on a straight 45-degree zoom path looking along +x.
class CameraController : public testing::Test {
protected:
    // The world brings patch (0, 0) with it, so the loops add the other 15. maxColumn and maxRow
    // are the highest indices, 3 for four patches, not counts. The ground is then levelled over
    // the whole map, so that heights in the tests are measured from 0.
    CameraController() {
        for (uint32_t row = 0; row < 4; ++row)
            for (uint32_t column = 0; column < 4; ++column)
                if (row || column) world.AddPatch(column, row, true);
        RV3TerrainEngine& terrain = *world.game.GetTerrain();
        terrain.maxColumn = terrain.maxRow = 3;
        terrain.SetHeightCircle(23.0f, 23.0f, 80.0f, 0, false);
        // On this path the eye stands as far back as it is high: zoom 5 gives 5 / sqrt(2), about
        // 3.54, for both. Zoom 5 is also normalized zoom 1, because the normalized zoom is the
        // logarithm of the distance to base 5.
        camera.SetZoomPath("M 0 0 L 100 100");
        camera.SetAngle(0.0f);
        camera.SetPosition(RV3Vector(20.0f, 20.0f), 5.0f);
        // Binding the scene is what lets Update step; an unbound controller leaves the view as it
        // stands.
        camera.Init(&scene);
    }

    // Puts a new object into the fixture's list and hands back a reference to it. A test ends the
    // object's life by erasing that reference from the list.
    KVCmdObject::Ref Place(const RV3Vector& at, float heading = kInf) {
        return KVCmdObject::Ref(objects.PushBack(new Spot(at, heading)));
    }
    // Steps the world's clock first and the camera second, both by the same time in milliseconds,
    // so the camera sees the world as it stands in this frame.
    void Frame(float dt = 33.0f) {
        world.game.StepWorld(KVFrameStep::ClockOnly(dt));
        camera.Update(dt);
    }

    // The declaration order matters: the controller is built on the world's game, and members are
    // destroyed in reverse. The objects go first, so a tracking still running at the end of a test
    // outlives its targets, and the camera goes before the scene and the world it points to.
    kvtest::NavigationWorld world;
    RV3EntityGUIScene       scene{nullptr};
    TestController          camera{&world.game, &world.game};
    RV3PtrList<KVCmdObject> objects;
};

// Puts one action in a slot, announces a kind through CancelActions and checks both answers:
// whether the kind may start and whether the running action was ended. A refused start leaves the
// running action alone.
TEST_F(CameraController, SlotsRefuseOrCancelByTheKindTable) {
    struct Case {
        int32_t     running;
        // Wider than the eight-bit masks of the actions, since the kinds of slots 8 and 9 are
        // 0x100 and 0x200.
        uint32_t    started;  // kind mask given to CancelActions
        bool        allowed;
        bool        runningEnds;
    };
    const Case cases[] = {
        {0, 0x01, true, true},    // a new instant move replaces a waiting one
        {1, 0x02, false, false},  // a second pan is refused
        {1, 0x08, false, false},  // a key pan prevents a cursor pan
        {3, 0x20, true, true},    // a cursor zoom/rotate start ends a cursor pan
        {5, 0x08, true, true},    // a cursor pan start ends a cursor zoom/rotate
        {2, 0x04, false, false},  // a second border pan
        {4, 0x10, false, false},
        {5, 0x20, false, false},
        {6, 0x01, false, false},  // disabled: no instant move
        {6, 0x80, false, false},  // nor a jump
        {6, 0x100, true, false},  // a tracking action still starts
        {6, 0x200, true, false},  // and a path
        {7, 0x02, true, true},    // a pan press ends a jump
        {7, 0x40, true, false},   // the lock lets a jump fly on
        {1, 0x40, true, true},    // but ends a pan
        {8, 0x100, true, false},  // 0x100 and 0x200 cancel nothing
        {9, 0x200, true, false},
        {8, 0x02, true, true},    // a pan ends a tracking
        {9, 0x10, true, false},   // an inertia zoom leaves a path flying
    };
    // Declared outside the loop because a surviving action of one case is deleted at the start of
    // the next and still counts here.
    int deleted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("running " + std::to_string(c.running) + ", started " + std::to_string(c.started));
        camera.DeleteAllActions();
        // Reset after the deletion, which may itself have counted the last case's survivor.
        deleted = 0;
        camera.AddAction(std::make_unique<SlotAction>(c.running, &deleted));
        // CancelActions just clears the way and adds nothing, so the slot looked at next is either
        // empty or still holds the action put there above.
        EXPECT_EQ(c.allowed, camera.CancelActions(c.started));
        EXPECT_EQ(c.runningEnds, camera.GetAction(c.running) == nullptr);
        EXPECT_EQ(c.runningEnds ? 1 : 0, deleted);
    }
    // The last case leaves its action running. It has to go while the counter it points to still
    // exists, because the fixture's camera is destroyed after this function's locals.
    camera.DeleteAllActions();
}

// Follows the dirty state through frames: 0 when nothing changed, 1 after a setter and before the
// rebuild, 2 in the frame that rebuilt the view.
TEST_F(CameraController, TheFrameRebuildsOnlyAfterAChangeAndAgainAfterAMoveBehindIt) {
    Frame();
    EXPECT_EQ(camera.GetDirty(), 2) << "the construction's position is rebuilt";
    Frame();
    EXPECT_EQ(camera.GetDirty(), 0);
    camera.SetAngle(0.5f);
    EXPECT_EQ(camera.GetDirty(), 1);
    Frame();
    EXPECT_EQ(camera.GetDirty(), 2);
    // World x is map y, so a heading of 0.5 gives sin(0.5), shortened by the 45-degree look down:
    // 0.479 x 0.707 = 0.339.
    EXPECT_NEAR(camera.view.GetDirection().x, std::sin(0.5f) * std::cos(kPi / 4.0f), 1e-5f);

    auto action = std::make_unique<SlotAction>(8);
    // From here on the action turns the camera once a frame behind the rebuild, from 0.5 to 0.6 in
    // the next one.
    action->camera = &camera;
    camera.AddAction(std::move(action));
    Frame();
    EXPECT_EQ(camera.GetDirty(), 2) << "the move after the rebuild was rebuilt in the same frame";
    // The direction belongs to 0.6 already. Had the view waited for the next frame, it would still
    // show 0.5.
    EXPECT_NEAR(camera.view.GetDirection().x, std::sin(0.6f) * std::cos(kPi / 4.0f), 1e-5f);
}

TEST_F(CameraController, TheTransformPlacesTheEyeOnTheZoomPath) {
    // Called directly, without a frame, so that nothing but the transform itself is tested.
    camera.UpdateTransform(0, nullptr);
    // The eye's height and its distance behind the point, both 3.54. Facing along +x with the
    // point at 20, the eye's world z is 20 - 3.54 = 16.46.
    const float back = 5.0f / std::sqrt(2.0f);
    const gfx9::D3DXVECTOR3& eye = camera.view.GetPosition();
    EXPECT_NEAR(eye.x, 20.0f, 1e-4f) << "world x is the map point's y";
    EXPECT_NEAR(eye.y, back, 1e-4f);
    EXPECT_NEAR(eye.z, 20.0f - back, 1e-4f);
    const gfx9::D3DXVECTOR3& forward = camera.view.GetDirection();
    EXPECT_NEAR(forward.y, -std::sin(kPi / 4.0f), 1e-5f) << "45 degrees below the horizon";
    EXPECT_NEAR(forward.z, std::cos(kPi / 4.0f), 1e-5f);
    // The length of a ray 22.5 degrees below the horizon from the eye down to flat ground: 3.54 /
    // sin(22.5 degrees) = 9.24.
    const float viewDistance = back / std::sin(kPi / 4.0f - kPi / 8.0f);
    EXPECT_NEAR(world.game.GetTerrain()->pickDistance, viewDistance, 1e-3f);
    // The smaller term wins: half the height is 1.77, a fiftieth of the view distance 0.185.
    EXPECT_NEAR(camera.view.GetNearPartA(), std::min(back * 0.5f, viewDistance / 50.0f), 1e-5f);
    // The eye in map order: map x is world z, map y is world x, and the height comes last.
    const RV3Vector3D eyeOnMap = camera.GetEyePosition();
    EXPECT_NEAR(eyeOnMap.x, 20.0f - back, 1e-4f);
    EXPECT_NEAR(eyeOnMap.y, 20.0f, 1e-4f);
    EXPECT_NEAR(eyeOnMap.z, back, 1e-4f);
    EXPECT_NEAR(camera.view.frustumCorners.eye.z, 20.0f - back, 1e-4f) << "the corners are stored with the eye";
    EXPECT_NEAR(camera.GetNormalizedZoom(), 1.0f, 1e-6f) << "a free view is not changed";

    camera.SetNormalizedZoom(5.2f);
    camera.UpdateTransform(0, nullptr);
    EXPECT_FLOAT_EQ(camera.GetNormalizedZoom(), 4.7f) << "held at the highest zoom";
    // 5 to the power 4.7, the distance that belongs to the highest normalized zoom.
    EXPECT_NEAR(camera.GetZoom(), 1928.2f, 0.1f);
}

// Finds the lowest free zoom twice: by a plain scan with clipping off, then by the transform's own
// search with clipping on. The two must agree.
TEST_F(CameraController, AViewCuttingIntoAHillRisesToTheLowestFreeZoom) {
    RV3TerrainEngine& terrain = *world.game.GetTerrain();
    terrain.RaiseCircle(23.0f, 23.0f, 6.0f, 16, false);
    // On the hill, from the lowest zoom: the eye stands inside it.
    camera.SetPosition(RV3Vector(23.0f, 23.0f), 1.0f);
    // Clipping off poses the camera without the search: the scan's own test.
    camera.view.SetOwnerFlag(0);
    // Stays at -1 if no scanned zoom is free, which the assertion after the loop refuses just as
    // it refuses 0, a view the hill does not block.
    float lowestFree = -1.0f;
    for (float z = 0.0f; z <= 2.5f; z += 0.001f) {
        camera.SetNormalizedZoom(z);
        camera.UpdateTransform(0, nullptr);
        // With clipping off the transform poses the view at exactly the zoom asked for, so Hits
        // judges that zoom and not one the search has already raised.
        if (!camera.Hits()) {
            lowestFree = z;
            break;
        }
    }
    ASSERT_GT(lowestFree, 0.0f) << "the fixture's hill must block the lowest view";
    camera.view.SetOwnerFlag(1);
    camera.SetNormalizedZoom(0.0f);
    camera.UpdateTransform(0, nullptr);
    // The scan advances by 0.001, so the search may end one scan step below its result. Above it,
    // up to 0.01 is accepted for the search's own stepping.
    EXPECT_GE(camera.GetNormalizedZoom(), lowestFree - 0.001f);
    EXPECT_LE(camera.GetNormalizedZoom(), lowestFree + 0.01f);
    EXPECT_FALSE(camera.Hits());

    // Above 2.5, or with clipping off, the view is left as it is.
    camera.view.SetOwnerFlag(0);
    camera.SetNormalizedZoom(0.0f);
    camera.UpdateTransform(0, nullptr);
    // Compared exactly, because with clipping off nothing may touch the zoom, although the scan
    // has shown that the hill blocks this view.
    EXPECT_EQ(camera.GetNormalizedZoom(), 0.0f);
    camera.view.SetOwnerFlag(1);
    // Ground 64 high cuts the near slice of an eye 64.7 up on a steep path.
    terrain.SetHeightCircle(23.0f, 23.0f, 80.0f, 128, false);
    // A path this steep keeps the eye almost over its point, so the high ground lies close beneath
    // it. The zoom of 2.6 set next is just past the limit of 2.5.
    camera.SetZoomPath("M 0 0 L 10 100");
    camera.SetNormalizedZoom(2.6f);
    camera.UpdateTransform(0, nullptr);
    // Proves that the view does cut into the ground. The zoom staying at 2.6 is therefore the work
    // of the limit and not of a free view.
    EXPECT_TRUE(camera.Hits());
    EXPECT_FLOAT_EQ(camera.GetNormalizedZoom(), 2.6f) << "above 2.5 the view is not tested";
}

TEST_F(CameraController, ASearchOverAnAwkwardPathEndsInsideTheZoomRange) {
    // Paths whose height stops growing, or terrain above the eyes, make many
    // passes hit; the search must end with a usable view instead of climbing
    // without end.
    struct Case {
        const char* name;
        const char* path;
        // Two samples make one unit of height, so 30000 stands for a wall of 15,000 units, far
        // above the distance of 1928.2 that belongs to the highest zoom.
        int32_t     wall;  // height samples of the whole map
    };
    const Case cases[] = {
        {"steep path under a wall", "M 0.01 1 L 0.02 2", 30000},
        {"falling path under a wall", "M 0 1 L 1 0.5", 30000},
        {"a path along the ground", "M 0 0 L 10 0", 0},
        {"falling into the ground", "M 0 5 L 0.0001 0", 0},
    };
    RV3TerrainEngine& terrain = *world.game.GetTerrain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terrain.SetHeightCircle(23.0f, 23.0f, 80.0f, c.wall, false);
        camera.SetZoomPath(c.path);
        camera.SetPosition(RV3Vector(23.0f, 23.0f), 1.0f);
        camera.UpdateTransform(0, nullptr);
        // A zoom that is no number would fail here too, since a comparison with NaN is false. The
        // eye and the direction need the separate tests for finiteness below.
        EXPECT_GE(camera.GetNormalizedZoom(), 0.0f);
        EXPECT_LE(camera.GetNormalizedZoom(), 4.7f);
        EXPECT_TRUE(std::isfinite(camera.view.GetPosition().y));
        EXPECT_TRUE(std::isfinite(camera.view.GetDirection().y));
    }
}

// The map reader refuses such cells; the terrain test must still end over them: at 1e-30 the
// eye lies 2e31 rows out, where a float counting rows stops moving.
TEST_F(CameraController, TheTerrainTestEndsOverCellsNoMapMayHave) {
    RV3TerrainEngine& terrain = *world.game.GetTerrain();
    camera.SetPosition(RV3Vector(23.0f, 23.0f), 1.0f);
    for (const float spacing : {1e-30f, 1e-7f, kInf, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(spacing);
        // Changed after the camera was placed and not put back: the terrain belongs to this test's
        // own fixture.
        terrain.spacing = spacing;
        camera.SetNormalizedZoom(0.0f);
        camera.UpdateTransform(0, nullptr);
        // The answer does not matter over such cells. What counts is that the call returns.
        camera.Hits();
        EXPECT_GE(camera.GetNormalizedZoom(), 0.0f);
    }
}

// Loads one settings file again and again with changing contents. A file that cannot be used
// leaves the path as it was, whereas a usable file without the key takes the path away.
TEST(cameraSettings, TheZoomPathComesFromTheFileAndStaysWhenTheFileIsUnusable) {
    kvtest::SessionSpec spec;
    // The session reads files held in memory ahead of the data set's, so the test can put the
    // settings file in place and replace it between loads.
    spec.files = kvtest::SessionFiles::MemoryOverData;
    kvtest::TestSession session(spec);
    CameraLogic camera(session.game, session.game);
    const std::wstring file = L"resources\\data\\camera.xnt";
    // Tells the paths apart by their length, with -1 for no path, a value no real length can have.
    auto lengthOfPath = [&] { return camera.GetZoomPath() ? camera.GetZoomPath()->LengthToEnd() : -1.0f; };

    camera.LoadSettings();
    EXPECT_EQ(lengthOfPath(), -1.0f) << "no file: no path";
    session.memoryFiles->Add(file, "<camera>\n  <zoompath>M 0 0 L 30 40</zoompath>\n</camera>\n");
    camera.LoadSettings();
    // The line from 0 0 to 30 40 is 50 long, a 3-4-5 triangle times ten.
    EXPECT_FLOAT_EQ(lengthOfPath(), 50.0f);
    session.memoryFiles->Add(file, "<camera>\n  <zoompath>M 0 0 L 3 4 L 3 14</zoompath>\n</camera>\n");
    camera.LoadSettings();
    // 5 for the leg to 3 4 and 10 for the leg to 3 14.
    EXPECT_FLOAT_EQ(lengthOfPath(), 15.0f) << "read again, the new path replaces the old";
    // Well-formed text under another root element. Its path would measure 50, so the 15 below
    // shows that nothing of the file was taken.
    session.memoryFiles->Add(file, "<other>\n  <zoompath>M 0 0 L 30 40</zoompath>\n</other>\n");
    camera.LoadSettings();
    EXPECT_FLOAT_EQ(lengthOfPath(), 15.0f) << "a file that does not parse leaves the path";
    session.memoryFiles->Add(file, "<camera>\n  <something>1</something>\n</camera>\n");
    camera.LoadSettings();
    EXPECT_EQ(lengthOfPath(), -1.0f) << "a file without the key leaves no path";
}

TEST_F(CameraController, HistoryAndSavedViews) {
    // Moves the camera and records the view, which puts the history's cursor on the new entry.
    auto viewAt = [&](float x) {
        camera.SetPosition(RV3Vector(x, 20.0f), 5.0f);
        camera.PushHistory();
    };
    for (float x = 1.0f; x <= 3.0f; x += 1.0f) viewAt(x);
    camera.HistoryBack();
    EXPECT_FLOAT_EQ(camera.GetMapPosition().x, 2.0f);
    camera.HistoryBack();
    // One step more than there are views before the cursor, so this call must leave the first view
    // in place.
    camera.HistoryBack();
    EXPECT_FLOAT_EQ(camera.GetMapPosition().x, 1.0f) << "nothing before the first view";
    camera.HistoryForward();
    EXPECT_FLOAT_EQ(camera.GetMapPosition().x, 2.0f);
    // The cursor stands on the second view, so the third is dropped and the history reads 1, 2, 9.
    viewAt(9.0f);
    EXPECT_EQ(camera.GetHistory().size(), 3u) << "a new view erases those ahead of the cursor";
    camera.HistoryForward();
    EXPECT_FLOAT_EQ(camera.GetMapPosition().x, 9.0f) << "nothing after the last view";

    // More views than the 50 the history holds. The remainder keeps x between 0 and 39, on a map
    // 46 units wide, and makes neighbouring views differ.
    for (int i = 0; i < 60; ++i) viewAt(static_cast<float>(i % 40));
    EXPECT_EQ(camera.GetHistory().size(), 50u);

    camera.QueueDisable();
    // The setters still work under the lock. It is the step through the history that is refused.
    camera.SetPosition(RV3Vector(30.0f, 30.0f), 5.0f);
    camera.HistoryBack();
    EXPECT_FLOAT_EQ(camera.GetMapPosition().x, 30.0f) << "a locked camera keeps its view";
    camera.DeleteAllActions();

    camera.SavePosition(L"gate");
    camera.SetPosition(RV3Vector(10.0f, 10.0f), 5.0f);
    // The name is taken already, so this view at 10, 10 is not stored, and the recall below
    // returns to 30, 30.
    camera.SavePosition(L"gate");
    // Recalling needs a bound scene even for a name that is stored, hence the refusal here and the
    // success once the scene is back.
    camera.Init(nullptr);
    EXPECT_FALSE(camera.RecallPosition(L"gate", false)) << "unbound";
    camera.Init(&scene);
    EXPECT_FALSE(camera.RecallPosition(L"nowhere", false));
    EXPECT_TRUE(camera.RecallPosition(L"gate", false));
    // The recalled view is looked at after a frame, as an instant move waits in its slot until the
    // camera steps.
    Frame();
    EXPECT_FLOAT_EQ(camera.GetMapPosition().x, 30.0f) << "the first view stored under a name stays";
    camera.ClearPosition(L"gate");
    // Clearing a name that is already gone must pass without effect.
    camera.ClearPosition(L"gate");
    EXPECT_FALSE(camera.RecallPosition(L"gate", false));
}

// Builds jumps directly, outside the action slots, and drives them by hand, so that no frame or
// scene takes part.
TEST_F(CameraController, JumpsLastByTheirLengthAndTurnTheShortWay) {
    struct Case {
        // 50 ms for a unit of distance, held at 5000, then multiplied by the time scale: 10 units
        // take 500, 500 units take 5000 instead of 25,000, and 10 units at scale 2 take 1000.
        float distance, timeScale, duration;
    };
    for (const Case& c : {Case{10.0f, 1.0f, 500.0f}, Case{100.0f, 1.0f, 5000.0f}, Case{500.0f, 1.0f, 5000.0f},
                          Case{10.0f, 2.0f, 1000.0f}}) {
        // Each jump's end moves the camera: start each from the same point.
        camera.SetPosition(RV3Vector(20.0f, 20.0f), 5.0f);
        CameraLogic::ActionJump jump(camera, RV3Vector(20.0f + c.distance, 20.0f), 5.0f, 0.0f, c.timeScale);
        EXPECT_FLOAT_EQ(jump.GetDuration(), c.duration) << c.distance << " at " << c.timeScale;
    }
    camera.SetPosition(RV3Vector(20.0f, 20.0f), 5.0f);

    // From 1.0 to 1.0 over 100 units the arc rises by 0.5 at mid-flight.
    {
        // Held by a pointer in its own block so that its destruction, which puts the camera at the
        // end view, comes before the check of the end zoom.
        auto flight = std::make_unique<CameraLogic::ActionJump>(camera, RV3Vector(120.0f, 20.0f), 5.0f, 0.0f, 1.0f);
        // The flight of 100 units lasts 5000 ms, so this is its middle, where the arc is highest.
        flight->Update(2500.0f, nullptr);
        EXPECT_NEAR(camera.GetNormalizedZoom(), 1.5f, 1e-4f);
    }
    EXPECT_NEAR(camera.GetNormalizedZoom(), 1.0f, 1e-5f) << "its end zoom";

    camera.SetPosition(RV3Vector(20.0f, 20.0f), 5.0f);
    camera.SetAngle(3.0f);
    // From 3.0 to -3.0 the short way is 2 pi - 6, about 0.28 radians, across the half turn. The 10
    // units last 500 ms, so the two updates of 250 are its halves.
    CameraLogic::ActionJump turn(camera, RV3Vector(30.0f, 20.0f), 5.0f, -3.0f, 1.0f);
    turn.Update(250.0f, nullptr);
    // The half turn may be written as pi or as -pi, hence the absolute value.
    EXPECT_NEAR(std::fabs(camera.GetAngle()), kPi, 1e-4f) << "half way it faces -x: through pi, not through 0";
    turn.Update(250.0f, nullptr);
    EXPECT_NEAR(camera.GetAngle(), -3.0f, 1e-4f) << "0.28 radians in all";

    // The time scale is checked in the constructor, so a jump of no duration does not come into
    // being.
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { CameraLogic::ActionJump(camera, RV3Vector(), 5.0f, 0.0f, 0.0f); }),
              "Error initializing camera jump. Timescale must be greater than 0.");
}

// Ends jumps in three ways: cancelled in mid-flight, over at the first update for want of any
// length, and flown towards a zoom past the highest.
TEST_F(CameraController, AJumpEndsAtItsEndViewHoweverItEnds) {
    // A pan press snaps it to the end and records the end view.
    ASSERT_TRUE(camera.MoveTo(nullptr, RV3Vector(30.0f, 25.0f), true, 25.0f, kPi, 1.0f));
    // The way of about 11.2 units takes some 560 ms, so after 100 the jump is still under way.
    Frame(100.0f);
    // Counted after the start, so that the one view added below is the end view recorded by the
    // cancelling.
    const std::size_t views = camera.GetHistory().size();
    EXPECT_TRUE(camera.CancelActions(0x02));
    EXPECT_EQ(camera.GetAction(CameraLogic::kSlotJump), nullptr);
    EXPECT_EQ(camera.GetMapPosition(), RV3Vector(30.0f, 25.0f));
    EXPECT_NEAR(camera.GetZoom(), 25.0f, 1e-3f);
    EXPECT_EQ(camera.GetHistory().size(), views + 1);
    EXPECT_EQ(camera.GetHistoryView()->mapPosition, RV3Vector(30.0f, 25.0f));

    // A jump on the spot never updates, yet faces its end angle.
    ASSERT_TRUE(camera.MoveTo(nullptr, camera.GetMapPosition(), true, 25.0f, 3.0f * kPi / 2.0f, 1.0f));
    // Even a step of no time completes a jump of no length, without dividing by its duration.
    Frame(0.0f);
    EXPECT_EQ(camera.GetAction(CameraLogic::kSlotJump), nullptr) << "a jump of no length ends at its first update";
    // An angle of 3 pi / 2 faces along -y on the map: cosine 0, sine -1.
    EXPECT_NEAR(camera.GetDirection().x, 0.0f, 1e-5f);
    EXPECT_NEAR(camera.GetDirection().y, -1.0f, 1e-5f);

    // An end zoom beyond the highest ("CamZoomAll" on a wide map) flies finite.
    camera.SetNormalizedZoom(3.0f);
    // 2200 lies past the 1928.2 of the highest zoom. The way of 25 units lasts 1250 ms, and the 40
    // frames make 1320, so the checks cover the whole flight and the frames after its end.
    ASSERT_TRUE(camera.MoveTo(nullptr, RV3Vector(10.0f, 10.0f), true, 2200.0f, 0.0f, 1.0f));
    for (int frame = 0; frame < 40; ++frame) {
        Frame(33.0f);
        ASSERT_TRUE(std::isfinite(camera.GetNormalizedZoom()));
        ASSERT_LE(camera.GetNormalizedZoom(), 4.7f + 1e-5f);
    }
}

// Checks which moves MoveTo accepts, and that a refused one leaves point and zoom untouched. An
// infinite zoom is a request to keep the zoom in an instant move, but a jump needs a real end
// zoom.
TEST_F(CameraController, MovesWithoutAUsableViewAreRefused) {
    struct Case {
        const char* name;
        RV3Vector   point;
        bool        jump;
        float       zoom, angle;
        bool        taken;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"instant, keep zoom and angle", {5.0f, 5.0f}, false, kInf, kInf, true},
        {"jump keeping the zoom", {5.0f, 5.0f}, true, kInf, 0.0f, false},
        {"zoom 0", {5.0f, 5.0f}, false, 0.0f, 0.0f, false},
        {"negative zoom jump", {5.0f, 5.0f}, true, -3.0f, 0.0f, false},
        {"point no number", {nan, 5.0f}, false, 5.0f, 0.0f, false},
        {"point infinite", {kInf, 5.0f}, true, 5.0f, 0.0f, false},
        {"angle no number", {5.0f, 5.0f}, true, 5.0f, nan, false},
        {"zoom no number", {5.0f, 5.0f}, false, nan, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.DeleteAllActions();
        camera.SetPosition(RV3Vector(20.0f, 20.0f), 5.0f);
        EXPECT_EQ(c.taken, camera.MoveTo(nullptr, c.point, c.jump, c.zoom, c.angle, 1.0f));
        // An accepted move shows in the map position after the frame. The frame also runs for
        // refused moves, which must have left nothing waiting.
        Frame();
        EXPECT_EQ(c.taken ? 5.0f : 20.0f, camera.GetMapPosition().x);
        // One value fits every case: the zoom is 5 at the start, and the accepted move keeps it.
        EXPECT_NEAR(camera.GetZoom(), 5.0f, 1e-4f);
    }
    // A fresh controller's zoom distance is 0: moving it must not turn its zoom into no number.
    TestController fresh(&world.game, &world.game);
    // The normalized zoom is a logarithm, and that of 0 is minus infinity. It must read as 0 here,
    // as any arithmetic on an infinity could end in NaN.
    fresh.SetMapPosition(RV3Vector(10.0f, 10.0f));
    EXPECT_EQ(fresh.GetNormalizedZoom(), 0.0f);
    // Given straight to the setters, past MoveTo's checks. Neither value may be left without a
    // number, or it would pass into the view.
    camera.SetAngle(nan);
    camera.SetNormalizedZoom(nan);
    EXPECT_TRUE(std::isfinite(camera.GetAngle()));
    EXPECT_TRUE(std::isfinite(camera.GetNormalizedZoom()));
}

// The lock occupies a slot of its own. It ends a pan, lets a jump go on and refuses new moves, its
// own kind included, until DeleteAllActions takes it away.
TEST_F(CameraController, TheLockRefusesThePlayersMovesUntilEverythingIsDeleted) {
    int panDeleted = 0;
    camera.AddAction(std::make_unique<SlotAction>(1, &panDeleted));
    ASSERT_TRUE(camera.MoveTo(nullptr, RV3Vector(40.0f, 20.0f), true, 5.0f, 0.0f, 1.0f));
    EXPECT_EQ(panDeleted, 1) << "the jump's start ended the pan";
    // AddAction fills the slot without cancelling anything, so pan and jump run side by side here.
    // Through CancelActions a pan would have ended the jump.
    camera.AddAction(std::make_unique<SlotAction>(1, &panDeleted));
    EXPECT_TRUE(camera.QueueDisable());
    EXPECT_EQ(panDeleted, 2) << "the lock ends a pan";
    EXPECT_NE(camera.GetAction(CameraLogic::kSlotJump), nullptr) << "but lets a jump fly";
    EXPECT_TRUE(camera.IsLocked());
    // The running lock blocks its own kind as well, so a second one is refused.
    EXPECT_FALSE(camera.QueueDisable());
    EXPECT_FALSE(camera.MoveTo(nullptr, RV3Vector(5.0f, 5.0f), false, 5.0f, 0.0f, 1.0f));
    camera.DeleteAllActions();
    EXPECT_FALSE(camera.IsLocked());
    EXPECT_TRUE(camera.MoveTo(nullptr, RV3Vector(5.0f, 5.0f), false, 5.0f, 0.0f, 1.0f));
}

// Follows the tracking's switches in turn: slide, turning and zooming to fit, and last its end
// when the targets are gone.
TEST_F(CameraController, TrackingKeepsTheTargetsAtTheCentre) {
    // No frame has run yet, so this poses the view at the fixture's position before the first
    // tracking step.
    camera.UpdateTransform(0, nullptr);
    const KVCmdObject::Ref fort = Place(RV3Vector(30.0f, 20.0f));
    camera.TrackObjects(std::vector<KVCmdObject::Ref>{fort}, false, false, false);
    Frame();
    EXPECT_NEAR(camera.GetMapPosition().x, 30.0f, 1e-3f) << "without slide the goal is reached in one update";
    EXPECT_NEAR(camera.GetMapPosition().y, 20.0f, 1e-3f);

    const KVCmdObject::Ref far = Place(RV3Vector(40.0f, 20.0f));
    camera.TrackObjects(std::vector<KVCmdObject::Ref>{far}, true, false, false);
    // Sliding, 100 ms at 20 units a second cover 2 of the 10 units, from 30 to 32.
    Frame(100.0f);
    EXPECT_NEAR(camera.GetMapPosition().x, 32.0f, 1e-3f) << "20 units a second";

    // Two targets 2.0 apart keep the angle; 3.0 apart the camera turns square to their line.
    struct Case {
        float apart;
        bool  turns;
    };
    for (const Case& c : {Case{2.0f, false}, Case{3.0f, true}}) {
        camera.DeleteAllActions();
        camera.SetAngle(0.3f);
        const KVCmdObject::Ref a = Place(RV3Vector(20.0f, 20.0f));
        const KVCmdObject::Ref b = Place(RV3Vector(20.0f + c.apart, 20.0f));
        // A list serves as well as the vectors given elsewhere.
        camera.TrackObjects(std::list<KVCmdObject::Ref>{a, b}, false, false, true);
        // The turn takes its time at 4/pi radians a second.
        for (int frame = 0; frame < 100; ++frame) Frame();
        // The pair lies along map x, so square to it means facing along y, in either direction.
        if (c.turns)
            EXPECT_NEAR(std::fabs(camera.GetDirection().y), 1.0f, 1e-4f) << "facing across their line";
        else
            EXPECT_FLOAT_EQ(camera.GetAngle(), 0.3f);
    }

    // Zooming to fit comes to rest within 3 units of the wanted width.
    camera.DeleteAllActions();
    const KVCmdObject::Ref wide = Place(RV3Vector(26.0f, 20.0f));
    const KVCmdObject::Ref wide2 = Place(RV3Vector(14.0f, 20.0f));
    camera.SetNormalizedZoom(1.0f);
    camera.TrackObjects(std::vector<KVCmdObject::Ref>{wide, wide2}, false, true, false);
    for (int frame = 0; frame < 600; ++frame) Frame();
    const auto* track = dynamic_cast<CameraLogic::ActionTrack*>(camera.GetAction(CameraLogic::kSlotTrack));
    ASSERT_NE(track, nullptr);
    gfx9::D3DXVECTOR3 o1, d1, o2, d2;
    // Casts rays through the middle of the left and right screen edges and meets them with the
    // flat ground at height 0. The distance between the two points is the width of ground in view.
    camera.view.Unproject(-1.0f, 0.0f, &o1, &d1);
    camera.view.Unproject(1.0f, 0.0f, &o2, &d2);
    const float s1 = o1.y / std::fabs(d1.y), s2 = o2.y / std::fabs(d2.y);
    const float width = std::hypot(o1.x + s1 * d1.x - o2.x - s2 * d2.x, o1.z + s1 * d1.z - o2.z - s2 * d2.z);
    // The pair stands 12 apart and the zoom aims at 15 more, so 27 is wanted. It may rest up to 3
    // away from that, and 0.2 is left for measuring.
    EXPECT_NEAR(width, 12.0f + 15.0f, 3.0f + 0.2f);

    // The last target gone ends the tracking in that update.
    objects.Erase(wide);
    objects.Erase(wide2);
    Frame();
    EXPECT_EQ(camera.GetAction(CameraLogic::kSlotTrack), nullptr);
}

// A pair tracked far apart, as a lesson frames a troop and the town it is sent to: both stand
// clear of the screen's edges and of the panels over its lower third once the zoom has settled,
// level with each other or one up on a ridge. The turn square to their line that takes the
// camera across the half turn leaves its angle within one turn.
TEST_F(CameraController, AFarPairTrackedStaysClearOfTheEdgesAndTheAngleWithinATurn) {
    // Adds the 48 patches still missing from an 8 x 8 map and leaves out the 16 that the fixture
    // has laid.
    for (uint32_t row = 0; row < 8; ++row)
        for (uint32_t column = 0; column < 8; ++column)
            if (row >= 4 || column >= 4) world.AddPatch(column, row, true);
    RV3TerrainEngine& terrain = *world.game.GetTerrain();
    terrain.maxColumn = terrain.maxRow = 7;
    terrain.SetHeightCircle(46.0f, 46.0f, 160.0f, 0, false);
    camera.SetZoomPath("M 0 0 L 100 100");
    // Where a map point's ground appears on the screen, from -1 to 1 on both axes. The world
    // vector takes the map's y as x, the height as y and the map's x as z.
    const auto clipOf = [&](const RV3Vector& p) {
        return ProjectAnchorPoint(camera.view,
                                  gfx9::D3DXVECTOR3(p.y, world.game.GetTerrainHeight(p.x, p.y), p.x));
    };

    struct Case {
        const char* what;
        RV3Vector   first, second;
        float       ridge;  // the ground raised about the first, in height samples (half a unit each)
    };
    const Case cases[] = {
        {"level, 72 apart", RV3Vector(46.0f, 10.0f), RV3Vector(46.0f, 82.0f), 0.0f},
        {"the first on a ridge", RV3Vector(40.0f, 14.0f), RV3Vector(52.0f, 80.0f), 16.0f},
    };
    for (const Case& c : cases) {
        camera.DeleteAllActions();
        terrain.SetHeightCircle(46.0f, 46.0f, 160.0f, 0, false);
        // Raised after the levelling, which also removes the ridge of an earlier case. 16 samples
        // make 8 units.
        if (c.ridge > 0.0f) terrain.SetHeightCircle(c.first.x, c.first.y, 8.0f, static_cast<int32_t>(c.ridge), false);
        camera.SetAngle(0.0f);
        camera.SetNormalizedZoom(1.0f);
        // SetPosition wants a zoom distance, so the one just derived from the normalized zoom is
        // handed back to it.
        camera.SetPosition(RV3Vector(46.0f, 46.0f), camera.GetZoom());
        const KVCmdObject::Ref a = Place(c.first);
        const KVCmdObject::Ref b = Place(c.second);
        camera.TrackObjects(std::vector<KVCmdObject::Ref>{a, b}, true, true, true);
        for (int frame = 0; frame < 900; ++frame) Frame();
        for (const RV3Vector& p : {c.first, c.second}) {
            const gfx9::D3DXVECTOR3 clip = clipOf(p);
            // 0.75 keeps an eighth of the screen's width free at either side. Below, -0.3 stays
            // just above the lower third, which ends at -1/3.
            EXPECT_LT(std::fabs(clip.x), 0.75f) << c.what << ": " << p.x << ", " << p.y << " at the screen's edge";
            EXPECT_GT(clip.y, -0.3f) << c.what << ": " << p.x << ", " << p.y << " under the panels";
            EXPECT_LT(clip.y, 0.75f) << c.what << ": " << p.x << ", " << p.y << " at the top edge";
        }
        // At the highest zoom the pair could stand clear merely because the camera had gone as far
        // out as it can, with no sign that the fit came to rest.
        EXPECT_LT(camera.GetNormalizedZoom(), camera.GetMaxNormalizedZoom()) << c.what << ": the zoom ran to its end";
    }

    // From -3.0 the short way to the side of a pair square to 3.0 runs through -pi.
    camera.DeleteAllActions();
    camera.SetAngle(-3.0f);
    // A unit vector at right angles to the heading 3.0. The camera may face such a line at 3.0 or
    // at 3.0 - pi = -0.14; from -3.0 the first is nearer, 0.28 radians against 2.86.
    const RV3Vector along(std::sin(3.0f), -std::cos(3.0f));
    const KVCmdObject::Ref a = Place(RV3Vector(40.0f, 40.0f));
    const KVCmdObject::Ref b = Place(RV3Vector(40.0f + 10.0f * along.x, 40.0f + 10.0f * along.y));
    camera.TrackObjects(std::vector<KVCmdObject::Ref>{a, b}, true, false, true);
    for (int frame = 0; frame < 200; ++frame) Frame();
    // Without bringing the angle back into one turn it would read about -3.28: the same direction,
    // but the wrong number.
    EXPECT_NEAR(camera.GetAngle(), 3.0f, 1e-3f) << "the turn of 0.28 radians ends within one turn";
    EXPECT_NEAR(camera.GetDirection().x, std::cos(3.0f), 1e-4f);
}

TEST_F(CameraController, AViewOfRaisedGroundShowsItAtTheCentreFromAsHighAboveIt) {
    // A path that steepens, so that a raised eye also looks down more steeply.
    camera.SetZoomPath("M 0 0 L 10 4 L 20 16");
    struct Case {
        float height;
        float angle;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{6.0f, 0.7f}, Case{10.0f, -1.6f}}) {
        const RV3Vector         point(22.0f, 24.0f);
        const float             zoom = 8.0f;
        const CameraLogic::View view = camera.ViewShowingGround(point, c.height, zoom, c.angle);
        // The view carries a normalized zoom, whereas the zoom path and SetPosition work with the
        // distance, hence the power.
        const float             raised = std::pow(camera.GetZoomBase(), view.normalizedZoom);
        EXPECT_NEAR(camera.ZoomPathPoint(raised).y, camera.ZoomPathPoint(zoom).y + c.height, 1e-3f)
            << c.height << ": the eye stands as high above the ground";
        EXPECT_FLOAT_EQ(view.angle, c.angle);

        camera.SetPosition(view.mapPosition, raised);
        camera.SetAngle(view.angle);
        camera.UpdateTransform(0, nullptr);
        gfx9::D3DXVECTOR3 origin, direction;
        camera.view.Unproject(0.0f, 0.0f, &origin, &direction);
        // Follows the centre ray down to the height asked for. The terrain itself stays flat at 0,
        // so the raised ground is just the plane of this calculation.
        const float along = (origin.y - c.height) / -direction.y;
        EXPECT_NEAR(origin.z + along * direction.z, point.x, 1e-2f) << c.height << ": the centre ray meets the ground point";
        EXPECT_NEAR(origin.x + along * direction.x, point.y, 1e-2f) << c.height;
    }
}

RV3InputAxis AxisOf(uint32_t code) {
    RV3InputAxis axis;
    axis.axisId = code;
    return axis;
}

TEST_F(CameraController, APanCoastsToExactlyNothingAndGoesFartherWhenZoomedOut) {
    CameraLogic::ActionPan pan(camera);
    // Set once and used up by the next update. The updates after it run without input, which is
    // what makes the pan coast.
    pan.input = RV3Vector(0.0f, -100.0f);
    EXPECT_TRUE(pan.Update(10.0f, nullptr));
    EXPECT_FLOAT_EQ(pan.velocity.y, -0.003f) << "capped";
    const float start = camera.GetMapPosition().x;
    // Without input each component shrinks by 0.000005 a millisecond and stops at 0.
    int updates = 0;
    while (pan.Update(10.0f, nullptr)) ++updates;
    EXPECT_EQ(pan.velocity.y, 0.0f);
    // Each update of 10 ms takes 0.00005 from the 0.003, so 60 steps bring it to rest. The last
    // one may already answer false, hence 59.
    EXPECT_GE(updates, 59);
    EXPECT_GT(camera.GetMapPosition().x, start) << "a negative y moves along the view";

    // Measures one update of a new pan from a fixed point, so that no velocity is carried over
    // from one zoom to the next. Up to 11 the zoom makes no difference; at 14 the way is doubled.
    auto distance = [&](float zoom) {
        camera.SetPosition(RV3Vector(10.0f, 10.0f), zoom);
        CameraLogic::ActionPan one(camera);
        one.input = RV3Vector(20.0f, 0.0f);
        one.Update(10.0f, nullptr);
        return std::hypot(camera.GetMapPosition().x - 10.0f, camera.GetMapPosition().y - 10.0f);
    };
    EXPECT_FLOAT_EQ(distance(11.0f), distance(5.0f));
    EXPECT_NEAR(distance(14.0f), 2.0f * distance(11.0f), 1e-5f);

    CameraLogic::ActionPan idle(camera);
    EXPECT_FALSE(idle.Update(10.0f, nullptr)) << "no velocity, no move";
}

TEST_F(CameraController, InertiaZoomAndRotateAreCappedAndStopQuietly) {
    // Turned on and emptied before the first move, so that the later check covers the whole zoom
    // and its coming to rest.
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    camera.SetNormalizedZoom(2.0f);
    const KVCmdObject::Ref fort = Place(RV3Vector(20.0f, 20.0f));
    // Follows with slide, zoom and heading switched on, to show which of them the player's own
    // zooming and turning takes over.
    camera.TrackObjects(std::vector<KVCmdObject::Ref>{fort}, true, true, true);
    ASSERT_TRUE(camera.OnInertiaZoomRotatePress());
    auto* zoom = dynamic_cast<CameraLogic::ActionInertiaZoomRotate*>(camera.GetAction(CameraLogic::kSlotInertiaZoomRotate));
    ASSERT_NE(zoom, nullptr);
    camera.OnInertiaZoomRotateAxis(AxisOf(4), 1000.0f);
    EXPECT_TRUE(zoom->Update(1000.0f / 60.0f, nullptr));
    EXPECT_FLOAT_EQ(zoom->rotateVelocity, 0.15f) << "capped";
    const auto* track = dynamic_cast<CameraLogic::ActionTrack*>(camera.GetAction(CameraLogic::kSlotTrack));
    ASSERT_NE(track, nullptr);
    // The track gives up zoom and heading, or it would pull against the player, and goes on moving
    // with its target.
    EXPECT_FALSE(track->FollowsZoom());
    EXPECT_FALSE(track->FollowsHeading());
    EXPECT_TRUE(track->IsSliding()) << "the slide stays";
    camera.OnInertiaZoomRotateRelease();
    int updates = 0;
    while (zoom->Update(33.0f, nullptr)) ++updates;
    // Exactly 0, not a small remainder that would keep the action running.
    EXPECT_EQ(zoom->rotateVelocity, 0.0f);
    EXPECT_GT(updates, 10);
    EXPECT_TRUE(plat::CapturedDebugOutput().empty()) << "a camera move that comes to rest says nothing";
    // The capture is not bound to this test's objects, so it has to be switched off again for the
    // tests that follow.
    plat::CaptureDebugOutput(false);

    inputtest::LoadEngineStrings();
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { camera.OnInertiaZoomRotateAxis(AxisOf(5), 1.0f); }),
              "Invalid axis direction 5.");
    camera.DeleteAllActions();
    // With the slot empty, the axis code is not even looked at. The same code throws once a pan is
    // running.
    EXPECT_NO_THROW(camera.OnPanAxis(AxisOf(5), 1.0f)) << "an empty slot ignores the axis";
    camera.OnPanPress();
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { camera.OnPanAxis(AxisOf(5), 1.0f); }), "Invalid axis direction 5.");
}

// One wheel notch (120 of the wheel's units, 1.2 through the data set's binding) zooms in by one
// step: at 60 frames a second the velocity is 0.02 the first frame and coasts down by 1/600 a
// frame, 0.02 x 13 - 1/600 x 78 = 0.13 of the normalized zoom in all. Slower frames reach the
// same view, as a turn of a quarter of the rotation's top speed does.
TEST_F(CameraController, AWheelNotchZoomsOneStepAtAnyFrameRate) {
    // Gives one input, lets go, runs the action to rest and returns how far the zoom came in and
    // the angle turned to. Both values are reset first, so calls can be compared with one another.
    const auto notch = [this](float frameMs, uint32_t axis, float input) {
        camera.SetNormalizedZoom(1.5f);
        camera.SetAngle(0.0f);
        EXPECT_TRUE(camera.OnInertiaZoomRotatePress());
        auto* zoom = dynamic_cast<CameraLogic::ActionInertiaZoomRotate*>(camera.GetAction(CameraLogic::kSlotInertiaZoomRotate));
        // A plain return, since the ASSERT macros work only in functions that return nothing.
        if (!zoom) return std::pair{0.0f, 0.0f};
        camera.OnInertiaZoomRotateAxis(AxisOf(axis), input);
        camera.OnInertiaZoomRotateRelease();
        // Ends when the action comes to rest. The count is a bound in case it does not.
        for (int update = 0; update < 1000 && zoom->Update(frameMs, nullptr); ++update) {
        }
        camera.DeleteAllActions();
        return std::pair{1.5f - camera.GetNormalizedZoom(), camera.GetAngle()};
    };
    const float tuned = 1000.0f / 60.0f;
    const auto [step, unturned] = notch(tuned, 1, 1.2f);
    // 0.02 loses 1/600 a frame and is used up after 12, so the frames add 0.02 - n/600 for n from
    // 0 to 12.
    EXPECT_NEAR(step, 0.13f, 0.002f);
    EXPECT_EQ(unturned, 0.0f);
    const float turn = notch(tuned, 4, 9.0f).second;
    EXPECT_GT(turn, 0.0f);
    // The coasting of 12 frames at 60 a second lasts 200 ms, so the slowest case has to take it
    // all in one update.
    for (const float frameMs : {33.0f, 50.0f, 100.0f, 200.0f}) {
        SCOPED_TRACE(frameMs);
        EXPECT_NEAR(notch(frameMs, 1, 1.2f).first, step, 0.01f);
        EXPECT_NEAR(notch(frameMs, 4, 9.0f).second, turn, 0.05f * turn);
    }
}

TEST_F(CameraController, PressesStartNothingUnboundAndAnsweredTrueWhenRefused) {
    camera.QueueDisable();
    // The return value says that the press was dealt with, not that a pan began. The empty slot
    // shows the refusal.
    EXPECT_TRUE(camera.OnPanPress()) << "refused, yet the press is taken";
    EXPECT_EQ(camera.GetAction(CameraLogic::kSlotPan), nullptr);
    camera.DeleteAllActions();
    camera.Init(nullptr);
    EXPECT_TRUE(camera.OnPanPress());
    EXPECT_EQ(camera.GetAction(CameraLogic::kSlotPan), nullptr) << "no scene, no action";
    camera.SetAngle(1.0f);
    camera.Update(33.0f);
    // The setter's 1 remains: a step would have rebuilt the view and made it 2.
    EXPECT_EQ(camera.GetDirty(), 1) << "an unbound controller does not step";
}

RV3XMLTree PathDocument(const char* name) {
    RV3XMLTree tree;
    tree.LoadFile(ToWide((std::filesystem::path(KESTRION_TEST_DATA_DIR) / "camera" / name).string()));
    return tree;
}

// The target's timing ends at 3,000 ms and the eye's at 4,000. The flight must last until the
// later one, with the target resting at its end meanwhile.
TEST_F(CameraController, AFlightRunsUntilItsLaterTimingCurveEnds) {
    camera.SerializePath(PathDocument("flight.xml"));
    auto* flight = dynamic_cast<CameraLogic::ActionPath*>(camera.GetAction(CameraLogic::kSlotPath));
    ASSERT_NE(flight, nullptr);
    EXPECT_FLOAT_EQ(flight->startBlend, 0.5f);
    EXPECT_FLOAT_EQ(flight->endBlend, 0.25f);
    // The table is ordered by the length along the curve, so its last key is the whole length,
    // here 20 within a thousandth.
    EXPECT_NEAR(flight->cameraPathTable.rbegin()->first, 20.0f, 20.0f * 0.001f) << "the straight curve's length";

    RV3Vector3D eye;
    for (int frame = 0; frame < 30; ++frame) Frame(100.0f);  // 3,000 ms: the target is at its end
    const RV3Vector targetEnd(30.0f, 30.0f);
    eye = camera.GetEyePosition();
    // At 3,000 of 4,000 ms the eye has covered 15 of the 20 units from x = 10.
    EXPECT_NEAR(eye.x, 25.0f, 0.05f) << "the eye is three quarters along";
    EXPECT_NEAR(eye.z, 8.0f, 0.01f) << "at the curve's height";
    // Kept by value, to show at the end that the view went on turning after the target had
    // stopped.
    const RV3Vector facing = camera.GetDirection();
    for (int frame = 0; frame < 9; ++frame) Frame(100.0f);
    EXPECT_NE(camera.GetAction(CameraLogic::kSlotPath), nullptr) << "still flying at 3,900 ms";
    Frame(100.0f);
    EXPECT_EQ(camera.GetAction(CameraLogic::kSlotPath), nullptr) << "over after 4,000 ms";
    eye = camera.GetEyePosition();
    EXPECT_NEAR(eye.x, 30.0f, 0.05f);
    // The target rested at its end: the view turned only with the eye.
    const float wanted = std::atan2(targetEnd.y - eye.y, targetEnd.x - eye.x);
    EXPECT_NEAR(camera.GetAngle(), wanted, 1e-3f);
    EXPECT_NE(facing.x, camera.GetDirection().x);
}

TEST_F(CameraController, AFlightFromTheEyeStartsWhereTheCameraIs) {
    camera.SetPosition(RV3Vector(18.0f, 24.0f), 5.0f);
    camera.UpdateTransform(0, nullptr);
    const RV3Vector3D before = camera.GetEyePosition();
    camera.SerializePath(PathDocument("flight-from-eye.xml"));
    // A step so short that the flight has hardly moved, yet it runs, so the eye seen is the
    // flight's first one.
    Frame(0.001f);
    const RV3Vector3D first = camera.GetEyePosition();
    EXPECT_NEAR(first.x, before.x, 1e-2f);
    EXPECT_NEAR(first.y, before.y, 1e-2f);
    EXPECT_NEAR(first.z, before.z, 1e-2f);

    // A track runs beside a flight; a pan press ends it.
    camera.TrackObjects(std::vector<KVCmdObject::Ref>{Place(RV3Vector(20.0f, 20.0f))}, true, false, false);
    // A tracking has the kind 0x100, which lies outside the flight's eight-bit mask, while a pan
    // press is 0x02 and within it.
    EXPECT_NE(camera.GetAction(CameraLogic::kSlotPath), nullptr);
    camera.OnPanPress();
    EXPECT_EQ(camera.GetAction(CameraLogic::kSlotPath), nullptr);
}

TEST_F(CameraController, ABrokenPathDocumentIsRefusedBeforeAnythingChanges) {
    // The document that the flight test accepts. A case makes one change to it, so a refusal can
    // be laid to that change.
    const std::string good = [] {
        std::ifstream in(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "camera" / "flight.xml");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        const char* name;
        std::string from, to;  // one change to the good document
        const char* says;
    };
    const Case cases[] = {
        {"a curve missing", "TargetIPO>", "OtherIPO>", "\"TargetIPO\" is missing"},
        {"a weight missing", "    <weight>1</weight>\n", "", "1 weights for 2 points"},
        {"a bezier of degree 0", "<degree>1</degree>\n    <type>endpoint</type>", "<degree>0</degree>\n    <type>bezier</type>",
         "degree 0"},
        {"a degree above the points", "<degree>1</degree>", "<degree>7</degree>", "too few points"},
        {"a degree past the limit", "<degree>1</degree>", "<degree>17</degree>",
         "\"CameraPath\" is of degree 17, past the limit of 16"},
        {"a number that is no number", "<StartBlend>0.5", "<StartBlend>half", "not a number"},
    };
    // A witness: if a refused document cancelled anything on its way, this tracking would be gone.
    camera.TrackObjects(std::vector<KVCmdObject::Ref>{Place(RV3Vector(20.0f, 20.0f))}, true, false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // Fails the case if the data file no longer holds the text to be changed. Otherwise the
        // unchanged document would be read.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        // The first replacement changed the opening tag, so this one finds the closing tag. The
        // document stays well-formed and is refused for the missing curve, not for its tags.
        if (c.from == "TargetIPO>") text.replace(text.find(c.from), c.from.size(), c.to);
        RV3XMLTree tree;
        tree.LoadTextFromMemory(text.c_str());
        const std::string message = kvworldtest::ThrownMessage([&] { camera.SerializePath(tree); });
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(camera.GetAction(CameraLogic::kSlotPath), nullptr);
        EXPECT_NE(camera.GetAction(CameraLogic::kSlotTrack), nullptr) << "nothing was cancelled";
    }
}

// A path document of one camera curve of the points and degree, the other curves straight.
std::string LongPathDocument(uint32_t points, uint32_t degree) {
    std::string curve = "<degree>" + std::to_string(degree) + "</degree><type>endpoint</type>";
    // One weight for each point, as a document with differing counts is refused.
    for (uint32_t i = 0; i < points; ++i) curve += "<weight>1</weight>";
    // x runs evenly from 10 to just short of 30 and y swings between 10 and 11, so the curve is a
    // zigzag longer than the 20 units it spans.
    for (uint32_t i = 0; i < points; ++i)
        curve += "<point>" + std::to_string(10.0f + 20.0f * static_cast<float>(i) / static_cast<float>(points)) + " " +
                 std::to_string(10 + i % 2) + " 8</point>";
    const std::string line = "<degree>1</degree><type>endpoint</type><weight>1</weight><weight>1</weight>";
    // The other three curves are straight lines of two points. Both timing curves run from 0 to 1
    // in 1000 ms.
    return "<p><CameraPath>" + curve + "</CameraPath><TargetPath>" + line +
           "<point>20 20 0</point><point>30 30 0</point></TargetPath><CameraIPO>" + line +
           "<point>0 0</point><point>1000 1</point></CameraIPO><TargetIPO>" + line +
           "<point>0 0</point><point>1000 1</point></TargetIPO></p>";
}

// A point of a curve costs its degree squared, not its points times that: a long cubic path's
// 200,000 samples are made at once (each summed over all 4,000 points, they took about a minute),
// and a curve past the bounds on points is refused, naming it.
TEST_F(CameraController, ALongPathIsReadInTimeAndOnePastTheLimitsIsRefused) {
    RV3XMLTree tree;
    tree.LoadTextFromMemory(LongPathDocument(4000, 3).c_str());
    camera.SerializePath(tree);
    auto* flight = dynamic_cast<CameraLogic::ActionPath*>(camera.GetAction(CameraLogic::kSlotPath));
    ASSERT_NE(flight, nullptr);
    // 4000 points of degree 3 make 4000 - 3 = 3997 spans, and more than 25 samples are asked of
    // each on average.
    EXPECT_GT(flight->cameraPathTable.size(), 3997u * 25u) << "the samples of every span";
    EXPECT_GT(flight->cameraPathTable.rbegin()->first, 20.0f) << "the zigzag is longer than its 20 units";

    // Empties the slot, so that the flight found next can only come from the document read next.
    camera.DeleteAllActions();
    RV3XMLTree high;
    high.LoadTextFromMemory(LongPathDocument(400, 16).c_str());
    camera.SerializePath(high);
    EXPECT_NE(camera.GetAction(CameraLogic::kSlotPath), nullptr) << "degree 16 is within the bound";

    camera.DeleteAllActions();
    RV3XMLTree many;
    // One point more than the limit.
    many.LoadTextFromMemory(LongPathDocument(10001, 1).c_str());
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { camera.SerializePath(many); }),
              "The camera path's \"CameraPath\" has 10001 points, past the limit of 10000.");
    EXPECT_EQ(camera.GetAction(CameraLogic::kSlotPath), nullptr);
}

// A flight gives the height of the eye, and the controller looks for the zoom that has this height
// on its path. Heights outside the zoom range must end at its nearer limit.
TEST_F(CameraController, AFlightsZoomSearchEndsForAnyEyeHeight) {
    struct Case {
        const char* name;
        const char* zoomPath;
        // On the 45-degree path a height of 10 belongs to zoom 14.14. A height of 5000 is held at
        // 5 to the power 4.7, and 0.1 at 5 to the power 0, which is 1. A path of a single point
        // has no other height to find.
        float       eyeHeight, zoom;
    };
    const Case cases[] = {
        {"within the path", "M 0 0 L 100 100", 10.0f, 10.0f * std::sqrt(2.0f)},
        {"above the highest zoom's height", "M 0 0 L 100 100", 5000.0f, std::pow(5.0f, 4.7f)},
        {"below the lowest zoom's height", "M 0 0 L 100 100", 0.1f, 1.0f},
        {"a path of one point keeps the zoom", "M 3 3", 10.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.DeleteAllActions();
        camera.SetZoomPath(c.zoomPath);
        camera.SetPosition(RV3Vector(20.0f, 20.0f), 5.0f);
        std::string text = "<p><CameraPath><degree>1</degree><type>endpoint</type><weight>1</weight><weight>1</weight>"
                           "<point>20 20 H</point><point>21 20 H</point></CameraPath>"
                           "<TargetPath><degree>1</degree><type>endpoint</type><weight>1</weight><weight>1</weight>"
                           "<point>30 20 0</point><point>31 20 0</point></TargetPath>"
                           "<CameraIPO><degree>1</degree><type>endpoint</type><weight>1</weight><weight>1</weight>"
                           "<point>0 0</point><point>1000 1</point></CameraIPO>"
                           "<TargetIPO><degree>1</degree><type>endpoint</type><weight>1</weight><weight>1</weight>"
                           "<point>0 0</point><point>1000 1</point></TargetIPO></p>";
        // Puts the height in place of the letter H. The search includes the bracket behind it, so
        // a place already filled is not found again and the loop ends.
        for (std::size_t at; (at = text.find(" H<")) != std::string::npos;) text.replace(at, 2, " " + std::to_string(c.eyeHeight));
        RV3XMLTree tree;
        tree.LoadTextFromMemory(text.c_str());
        camera.SerializePath(tree);
        // One millisecond is enough to run the search. The eye's height is the same along the
        // whole flight.
        Frame(1.0f);
        EXPECT_NEAR(camera.GetZoom(), c.zoom, c.zoom * 0.01f);
    }
}

}  // namespace
