// Camera path documents: the text read as a tree and handed to the camera
// controller, which either refuses it with the engine's exception (leaving
// the camera as it was) or starts a flight; the flight then runs for 200
// frames over a small terrain. Every view it leaves must be finite.

#include <cmath>
#include <string>

#include "FuzzTargets.h"
#include "game/camera/CameraActions.h"
#include "game/session/NavigationFixture.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// A curve's sample costs its degree squared (the reader bounds the degree
// and the points); the readers of script files meet documents of a few
// kilobytes.
constexpr std::size_t kLargestDocument = 8192;
constexpr int kFrames = 200;

bool Finite(const CameraLogic& camera) {
    return std::isfinite(camera.GetMapPosition().x) && std::isfinite(camera.GetMapPosition().y) &&
           std::isfinite(camera.GetAngle()) && std::isfinite(camera.GetNormalizedZoom());
}

}  // namespace

int FuzzCameraPath(const uint8_t* data, std::size_t size) {
    if (size > kLargestDocument) return 0;
    fuzz::LoadStrings();
    RV3XMLTree document;
    try {
        document.LoadTextFromMemory(std::string(reinterpret_cast<const char*>(data), size).c_str());
    } catch (const RV3Exception&) {
        return 0;
    }
    kvtest::NavigationWorld world;
    RV3EntityGUIScene scene(nullptr);
    CameraLogic camera(&world.game, &world.game);
    camera.Init(&scene);
    camera.SetPosition(RV3Vector(5.0f, 5.0f), 5.0f);
    const RV3Vector before = camera.GetMapPosition();
    try {
        camera.SerializePath(document);
    } catch (const RV3Exception&) {
        if (camera.GetAction(CameraLogic::kSlotPath)) fuzz::Fail("a refused path started a flight");
        if (!(camera.GetMapPosition() == before)) fuzz::Fail("a refused path moved the camera");
        return 0;
    }
    if (!camera.GetAction(CameraLogic::kSlotPath)) fuzz::Fail("an accepted path started no flight");
    for (int frame = 0; frame < kFrames && camera.GetAction(CameraLogic::kSlotPath); ++frame) {
        world.game.StepWorld(KVFrameStep::ClockOnly(33.0f));
        camera.Update(33.0f);
        if (!Finite(camera)) fuzz::Fail("a flight left a view that is not finite");
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzCameraPath(data, size); }
#endif
