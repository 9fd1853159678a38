// The camera's three saved values: the setters that keep what depends on
// them, and the "camera" element of saved games that goes through them.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "../../rv3/types/SznTestSupport.h"
#include "../session/NavigationFixture.h"
#include "game/camera/CameraLogic.h"
#include "rv3/types/RV3BoundSerializer.h"

namespace {

using szntest::Parse;
using szntest::Xml;

// Checks how the camera's focus point, angle and normalized zoom are set, held in range and saved.
// This camera overrides moving, settings and updates with stubs, so the state changes only through
// the base class's setters. The fixture supplies a game with a known terrain extent, and its save
// and load helpers pass a camera through a bound serializer under one element name. Loaded values
// are therefore expected to show the same effects as direct calls: a clamped point, a recomputed
// direction and zoom, and the dirty mark.
struct StillCamera : CameraLogic {
    using CameraLogic::CameraLogic;
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return false; }
};

// A terrain of patches in columns 1-4 and rows 2-3, 33 samples 0.36 apart:
// focus points are held in x 11.88-47.52 and y 23.76-35.64.
class cameraStateTest : public testing::Test {
protected:
    // One patch spans 33 * 0.36 = 11.88, and each limit is an index times that: x from 1 * 11.88
    // to 4 * 11.88, y from 2 * 11.88 to 3 * 11.88. This body runs after the camera member is
    // built, so the camera must look the extent up when a point is set.
    cameraStateTest() {
        RV3TerrainEngine& terrain = *world.game.GetTerrain();
        terrain.minColumn = 1;
        terrain.maxColumn = 4;
        terrain.minRow = 2;
        terrain.maxRow = 3;
    }

    static RV3XMLTree Save(CameraLogic& camera) {
        RV3XMLTree scenario(L"scenario");
        MakeBoundSerializer(&camera).WriteElementNotify(L"camera", scenario);
        return scenario;
    }
    static void Load(CameraLogic& camera, const RV3XMLTree& scenario) {
        MakeBoundSerializer(&camera).ReadElementNotify(L"camera", scenario);
    }

    // Must stay declared before the camera, whose initializer takes the address of this world's
    // game.
    kvtest::NavigationWorld world;
    StillCamera             camera{&world.game, &world.game};
};

TEST_F(cameraStateTest, EachSetterKeepsWhatDependsOnItAndMarksTheTransform) {
    // The starting point lies outside the fixture's extent: only setting a point clamps it, not
    // construction.
    EXPECT_EQ(camera.GetMapPosition(), RV3Vector(700.0f, 680.0f));
    EXPECT_FLOAT_EQ(camera.GetAngle(), -std::numbers::pi_v<float> / 2.0f);
    EXPECT_EQ(camera.GetDirection(), RV3Vector(0.0f, -1.0f));
    EXPECT_EQ(camera.GetNormalizedZoom(), 0.0f);
    EXPECT_EQ(camera.GetDirty(), 0);

    camera.SetAngle(std::numbers::pi_v<float> / 3.0f);
    // The direction is the cosine and sine of the angle, here cos 60 degrees = 0.5.
    EXPECT_FLOAT_EQ(camera.GetDirection().x, 0.5f);
    EXPECT_FLOAT_EQ(camera.GetDirection().y, std::sqrt(3.0f) / 2.0f);
    EXPECT_EQ(camera.GetDirty(), 1);

    camera.SetNormalizedZoom(2.5f);
    EXPECT_FLOAT_EQ(camera.GetZoom(), std::pow(5.0f, 2.5f)) << "the zoom base is 5";
    camera.SetMapPosition(RV3Vector(20.0f, 30.0f));
    EXPECT_EQ(camera.GetMapPosition(), RV3Vector(20.0f, 30.0f));
    EXPECT_EQ(camera.GetNormalizedZoom(), 2.5f) << "moving keeps the zoom";
    EXPECT_FLOAT_EQ(camera.GetZoom(), std::pow(5.0f, 2.5f));
}

TEST_F(cameraStateTest, AFocusPointIsHeldInsideTheTerrainsExtentOnEachAxis) {
    struct Case {
        RV3Vector point, held;
    };
    // One point inside, then x too low, x too high, y too low, and both too high. In the third, y
    // = 24 stays because it is just above 23.76, which shows that clamping one axis leaves the
    // other alone.
    const Case cases[] = {
        {{20.0f, 30.0f}, {20.0f, 30.0f}},
        {{-500.0f, 30.0f}, {11.88f, 30.0f}},
        {{900.0f, 24.0f}, {47.52f, 24.0f}},
        {{12.0f, 0.0f}, {12.0f, 23.76f}},
        {{1e9f, 1e9f}, {47.52f, 35.64f}},
    };
    for (const Case& c : cases) {
        camera.SetMapPosition(c.point);
        EXPECT_FLOAT_EQ(camera.GetMapPosition().x, c.held.x) << c.point.x << ", " << c.point.y;
        EXPECT_FLOAT_EQ(camera.GetMapPosition().y, c.held.y) << c.point.x << ", " << c.point.y;
    }

    StillCamera unbound;
    unbound.SetMapPosition(RV3Vector(-500.0f, 1e9f));
    EXPECT_EQ(unbound.GetMapPosition(), RV3Vector(-500.0f, 1e9f)) << "no game, no terrain to hold it in";
    KVGame bare;
    StillCamera noPatches(&bare, &bare);
    noPatches.SetMapPosition(RV3Vector(-500.0f, 1e9f));
    EXPECT_EQ(noPatches.GetMapPosition(), RV3Vector(-500.0f, 1e9f)) << "a game without terrain has no extent";
}

TEST_F(cameraStateTest, TheCameraElementHoldsTheThreeValuesAndReadsBackThroughTheSetters) {
    // These values are exact in binary floating point, so they survive the trip through text and
    // can be compared with EXPECT_EQ.
    camera.SetMapPosition(RV3Vector(20.5f, 30.25f));
    camera.SetAngle(1.5f);
    camera.SetNormalizedZoom(2.0f);
    const RV3XMLTree saved = Save(camera);
    // Pins element names, order and number format. The zoom is stored in its normalized form, 2,
    // not as the resulting 25.
    EXPECT_EQ(Xml(saved),
              "<scenario><camera><focuspt>20.5 30.25</focuspt><angle>1.5</angle>"
              "<zoomposlinear>2</zoomposlinear></camera></scenario>");

    StillCamera restored(&world.game, &world.game);
    Load(restored, saved);
    EXPECT_EQ(restored.GetMapPosition(), RV3Vector(20.5f, 30.25f));
    EXPECT_EQ(restored.GetAngle(), 1.5f);
    EXPECT_EQ(restored.GetDirection(), RV3Vector(std::cos(1.5f), std::sin(1.5f)));
    EXPECT_EQ(restored.GetNormalizedZoom(), 2.0f);
    // Not in the element, but worked out again from the normalized zoom: 5 squared.
    EXPECT_FLOAT_EQ(restored.GetZoom(), 25.0f);
    // A new camera starts at 0, so the mark comes from loading.
    EXPECT_EQ(restored.GetDirty(), 1);

    std::stringstream binary;
    saved.WriteFastInfoset(binary);
    RV3XMLTree decoded;
    decoded.ReadFastInfoset(binary);
    StillCamera fromBinary(&world.game, &world.game);
    Load(fromBinary, decoded);
    // Saving the decoded camera again compares all three values at once with the text form.
    EXPECT_EQ(Xml(Save(fromBinary)), Xml(saved));
}

TEST_F(cameraStateTest, AnAbsentValueStaysAndAPointOffTheMapIsPulledBackWhenRead) {
    camera.SetMapPosition(RV3Vector(20.0f, 30.0f));
    camera.SetNormalizedZoom(1.0f);
    // Only the angle is present, so the point and zoom set above must survive.
    Load(camera, Parse("<scenario><camera><angle>0.25</angle></camera></scenario>"));
    EXPECT_EQ(camera.GetAngle(), 0.25f);
    EXPECT_EQ(camera.GetMapPosition(), RV3Vector(20.0f, 30.0f));
    EXPECT_EQ(camera.GetNormalizedZoom(), 1.0f);

    // Off the map on both axes: x rises to the lower limit and y drops to the upper one.
    Load(camera, Parse("<scenario><camera><focuspt>-40 9000</focuspt></camera></scenario>"));
    EXPECT_FLOAT_EQ(camera.GetMapPosition().x, 11.88f);
    EXPECT_FLOAT_EQ(camera.GetMapPosition().y, 35.64f);
    EXPECT_EQ(camera.GetAngle(), 0.25f);

    Load(camera, Parse("<scenario/>"));
    EXPECT_EQ(camera.GetAngle(), 0.25f) << "no camera element changes nothing";
}

}  // namespace
