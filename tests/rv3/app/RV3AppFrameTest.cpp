/*
 * Runs frames of RV3App on the null device and checks the exact order of what they do. The test
 * game, windows and sprites put marks into the device's own call log, so one list shows engine
 * steps and device calls together: a test notes a log position, calls Think or Draw and compares
 * what was logged since. What Draw does hangs on the answer of TestCooperativeLevel, which tests
 * inject with FailNext. Further tests cover the root window, class registration, the thumbnail and
 * the file version. The order of destruction is read from a separate teardown log, because the
 * device goes down with the app.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "platform/EmbeddedResource.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/ImageFile.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptCommand.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

using apptest::Mark;
using apptest::MethodsSince;
using apptest::TestApp;

// A cursor layer that marks its drawing and its deletion.
class MarkingSprite : public RV3EntityGUISprite {
public:
    using RV3EntityGUISprite::RV3EntityGUISprite;
    // Written for the teardown test, but the note is made in the other tests too, which is why
    // that test clears the log first.
    ~MarkingSprite() override { apptest::NoteTeardown("cursor sprite"); }
    // It has no mesh, which a sprite's own Think refuses: it thinks as a window.
    void Think(float frameMs) override { RV3EntityGUIWindow::Think(frameMs); }
    int Draw() override {
        Mark("cursor Draw");
        return 1;
    }
};

// One type object serves all the sprites. Being static, it outlives the apps that hold them, which
// are destroyed within their tests.
RV3EntityBaseType& SpriteType() {
    static RV3EntityGUIWindowType type(nullptr, nullptr);
    return type;
}

std::unique_ptr<RV3EntityGUISprite> NewSprite() {
    // The sprite is built directly and not through its type, so the instance is counted by hand.
    SpriteType().AddInstance();
    return std::make_unique<MarkingSprite>(&SpriteType());
}

// The names of a section's children, depth first.
void CollectNames(const RV3Profiler::Section& section, std::set<std::string>& names) {
    // The name of the section passed in is not added. The set folds repeated names, so the result
    // tells which sections ran, not how often or in what order.
    for (const RV3Profiler::Section& child : section.children) {
        names.insert(child.name);
        CollectNames(child, names);
    }
}

class appframe : public ::testing::Test {
protected:
    // The settings are reset before Initialize, so that the device is created from the defaults,
    // and the profiler is emptied so that a test can count its frames from the first.
    void SetUp() override {
        gfx9::null::ResetSettings();
        RV3Profiler::Instance().Reset();
        app_.Initialize();
        app_.GetCursorManager().GetSpriteWindows().push_back(NewSprite());
    }
    // app_ is still alive here: as a member it is destroyed with the fixture, after this reset.
    void TearDown() override {
        RV3Profiler::Instance().Reset();
        gfx9::null::ResetSettings();
    }

    // One pass of the main loop: a new profiler frame, then Think and Draw in their sections.
    void RunFrame() {
        RV3Profiler& profiler = RV3Profiler::Instance();
        profiler.NewFrame();
        {
            // The inner block closes this section before "draw" opens. Without it "draw" would be
            // nested in "think" instead of standing beside it.
            RV3ProfileScope think("think", __LINE__);
            app_.Think(16.0f);
        }
        RV3ProfileScope draw("draw", __LINE__);
        app_.Draw(16.0f);
    }

    // The log of one frame whose cooperative level answers `level`.
    std::vector<std::string> FrameWith(gfx9::HRESULT level) {
        // The injected answer serves one call, the check at the start of this frame's Draw; later
        // frames get the device's own answer again. Nothing is injected for D3D_OK.
        if (level != gfx9::D3D_OK) app_.Device().FailNext("TestCooperativeLevel", level);
        const uint64_t mark = app_.Device().Log().Mark();
        RunFrame();
        return MethodsSince(app_.Device(), mark);
    }

    TestApp app_;
};

// What one Think logs while there is a game: the game goes first, the window tree after it.
const std::vector<std::string> kThink = {"game Think", "root Think"};
// A drawn frame, its wait for the previous frame's marker left out.
const std::vector<std::string> kDrawnFrame = {
    "TestCooperativeLevel", "root DrawTextures", "GetBackBuffer",     "SetRenderTarget", "SetDepthStencilSurface",
    "Clear",                "BeginScene",        "root Draw",         "cursor Draw",     "EndScene",
    "game PostDrawThink",   "Present"};

// kDrawnFrame with the fence's calls before the present.
std::vector<std::string> DrawnFrameWaiting(const std::vector<std::string>& fence) {
    std::vector<std::string> frame = kDrawnFrame;
    // end() - 1 is the place of "Present", so the fence's calls land between "game PostDrawThink"
    // and "Present".
    frame.insert(frame.end() - 1, fence.begin(), fence.end());
    return frame;
}

// The first list is taken by value, so joining onto kThink leaves the constant as it was.
std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Four frames, one answer each: a good device draws, a lost one skips the drawing, one ready for
// reset is reset but still not drawn to, and the next good frame draws again. Think runs in all
// four.
TEST_F(appframe, DeviceStatesOkLostNotResetOkDrawSkipAndResetAsTheDeviceAsks) {
    RV3Profiler::Instance().SetRecording(true);

    // The first marker has not been placed yet: nothing to wait for.
    EXPECT_EQ(FrameWith(gfx9::D3D_OK), Join(kThink, DrawnFrameWaiting({"GetData", "Issue"})));
    const std::vector<gfx9::CallRecord> clears = app_.Device().Log().Find("Clear");
    ASSERT_FALSE(clears.empty());
    // Colour is cleared to opaque black, depth to 1 and stencil to 0, all in one call.
    EXPECT_EQ(gfx9::CallLog::Line(clears.back()), "Clear(0, TARGET|ZBUFFER|STENCIL, 0xFF000000, 1, 0) = 0");

    EXPECT_EQ(FrameWith(gfx9::D3DERR_DEVICELOST), Join(kThink, {"TestCooperativeLevel"}));

    EXPECT_EQ(FrameWith(gfx9::D3DERR_DEVICENOTRESET),
              Join(kThink, {"TestCooperativeLevel", "app ResetDevice", "FlushResources plain",
                            "FlushResources scene"}));

    // The marker of the first frame is still pending once: the wait polls again.
    EXPECT_EQ(FrameWith(gfx9::D3D_OK), Join(kThink, DrawnFrameWaiting({"GetData", "GetData", "Issue"})));
    EXPECT_FALSE(app_.GetRenderObjectsLocked());
    // The count goes up with each Think, so the two frames that were not drawn are included.
    EXPECT_EQ(app_.GetFrameCount(), 4);

    RV3Profiler& profiler = RV3Profiler::Instance();
    // Starts a further frame so that the fourth is finished before its sections are read. The new
    // one has no sections yet, and its names are not checked.
    profiler.NewFrame();
    const auto& frames = profiler.Root().children;
    ASSERT_EQ(frames.size(), 5u);  // the frame just begun is the fifth
    std::vector<std::set<std::string>> names;
    for (const RV3Profiler::Section& frame : frames) {
        names.emplace_back();
        CollectNames(frame, names.back());
    }
    // The cursor's sprite windows time their own Think.
    const std::set<std::string> drawn = {"think", "draw", "cursorinputthink", "RV3EntityGUIWindow::Think",
                                         "rootguithink", "root_draw_textures", "root_draw_window", "present"};
    // A frame without drawing still opens "draw", since RunFrame does that itself, but none of the
    // sections for textures, windows and present inside it.
    const std::set<std::string> skipped = {"think", "draw", "cursorinputthink", "RV3EntityGUIWindow::Think",
                                           "rootguithink"};
    EXPECT_EQ(names[0], drawn);
    EXPECT_EQ(names[1], skipped);
    EXPECT_EQ(names[2], skipped);
    EXPECT_EQ(names[3], drawn);
}

// Lost and not reset are the two failures that Draw handles by itself. With another code it must
// throw, and the log must hold nothing beyond the query.
TEST_F(appframe, AnyOtherDeviceFailureRaisesAndDrawsNothing) {
    app_.Device().FailNext("TestCooperativeLevel", gfx9::D3DERR_DRIVERINTERNALERROR);
    const uint64_t mark = app_.Device().Log().Mark();
    try {
        app_.Draw(16.0f);
        ADD_FAILURE() << "the failure was not reported";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "An error occurred while attempting to draw to the screen.");
    }
    EXPECT_EQ(MethodsSince(app_.Device(), mark), std::vector<std::string>{"TestCooperativeLevel"});
}

// The lock has to be gone after each way out of Draw: a normal end, an exception from the tree and
// an early return. Left set, it would carry over into the next frame.
TEST_F(appframe, RenderObjectsAreLockedOnlyWhileTheTreeDrawsWhateverHappens) {
    app_.Draw(16.0f);
    EXPECT_TRUE(app_.testRoot->lockedWhileDrawing);
    EXPECT_FALSE(app_.GetRenderObjectsLocked());

    // The root window's Draw now throws in the middle of the frame, so the lock must be released
    // while the exception passes through.
    app_.testRoot->failDraw = true;
    EXPECT_THROW(app_.Draw(16.0f), RV3Exception);
    EXPECT_FALSE(app_.GetRenderObjectsLocked());
    app_.testRoot->failDraw = false;

    // A screen that cannot become the target ends the frame before the tree draws.
    app_.Device().FailNext("SetRenderTarget", gfx9::D3DERR_INVALIDCALL);
    const uint64_t mark = app_.Device().Log().Mark();
    // Unlike the failure in the tree, this one does not throw. The log stops at SetRenderTarget:
    // no Clear, no scene and no Present.
    app_.Draw(16.0f);
    EXPECT_EQ(MethodsSince(app_.Device(), mark),
              (std::vector<std::string>{"TestCooperativeLevel", "root DrawTextures", "GetBackBuffer",
                                        "SetRenderTarget"}));
    EXPECT_FALSE(app_.GetRenderObjectsLocked());
}

// With no screen there is no back buffer to fetch and nothing to clear or present, and the game's
// PostDrawThink is left out along with them. The window tree and the cursor draw all the same.
TEST_F(appframe, WithoutAScreenTheTreeDrawsButTheGameGetsNoPostDrawWork) {
    app_.testRoot->withoutScreen = true;
    const uint64_t mark = app_.Device().Log().Mark();
    app_.Draw(16.0f);
    EXPECT_EQ(MethodsSince(app_.Device(), mark),
              (std::vector<std::string>{"TestCooperativeLevel", "root DrawTextures", "root Draw", "cursor Draw"}));
}

TEST_F(appframe, ThinkWithoutAGameStillUpdatesInputCursorAndTree) {
    std::unique_ptr<RV3Game> none;
    // Adopting an empty pointer takes the game away, so "game Think" must be missing from the log.
    app_.AdoptGame(std::move(none));
    // The overflow is set by hand so that the zeros checked below can come from nothing but this
    // Think.
    app_.GetCursorManager().SetEdgeOverflow(5.0f, -3.0f);
    const uint64_t mark = app_.Device().Log().Mark();
    app_.Think(16.0f);
    EXPECT_EQ(MethodsSince(app_.Device(), mark), std::vector<std::string>{"root Think"});
    EXPECT_EQ(app_.GetCursorManager().GetEdgeOverflowX(), 0.0f);
    EXPECT_EQ(app_.GetCursorManager().GetEdgeOverflowY(), 0.0f);
    EXPECT_EQ(app_.GetFrameCount(), 1);
}

TEST_F(appframe, TheRootWindowSpansTheScreensAspectAndTheCameraFollowsIt) {
    // The window's height is the unit and its width the aspect ratio: 1280 / 720 is about 1.778 by
    // 1. The camera must carry the same ratio, or the scene would look stretched.
    EXPECT_FLOAT_EQ(app_.GetRootWindow()->GetWidth(), 1280.0f / 720.0f);
    EXPECT_FLOAT_EQ(app_.GetRootWindow()->GetHeight(), 1.0f);
    ASSERT_NE(app_.GetGame()->GetCamera(), nullptr);
    EXPECT_FLOAT_EQ(app_.GetGame()->GetCamera()->GetAspectRatio(), 1280.0f / 720.0f);
    EXPECT_EQ(app_.GetRootWindow()->GetScreenResource(), app_.GetDisplay()->GetPrimaryScreen());
}

TEST_F(appframe, RegisteringTheEngineClassesAgainChangesNothing) {
    auto* entities = static_cast<RV3EntityManager*>(app_.GetEntityManager());
    // Kept as a pointer: finding the same address afterwards shows that the type was neither
    // replaced nor loaded again by the second registration.
    const auto* before = entities->FindEntityType("testclass", "plain", kRV3ClassUNKN);
    EXPECT_TRUE(app_.RegisterEntityClasses());
    EXPECT_TRUE(entities->IsClassRegistered("guiwindow"));
    EXPECT_TRUE(entities->IsClassRegistered("console"));
    EXPECT_EQ(entities->FindEntityType("testclass", "plain", kRV3ClassUNKN), before);

    // An app that was never initialized has nothing to register the classes with, and must report
    // that by returning false.
    RV3App bare;
    EXPECT_FALSE(bare.RegisterEntityClasses());
}

TEST_F(appframe, TheThumbnailIsTheSceneDrawnIntoA256SquarePng) {
    const uint64_t mark = app_.Device().Log().Mark();
    // Filled beforehand, so that the signature check also shows that old content is replaced and
    // not appended to.
    std::vector<uint8_t> bytes = {1, 2, 3};
    app_.CaptureThumbnail(bytes, 256, 256);

    const std::vector<std::string> calls = MethodsSince(app_.Device(), mark);
    // Gives the position of a method's first call. One that was not called gets calls.size(),
    // which is why the last check of the chain asks that EndScene lies below that number.
    const auto at = [&](const std::string& method) {
        return std::find(calls.begin(), calls.end(), method) - calls.begin();
    };
    // The target texture exists before anything is drawn, and the windows' own textures are drawn
    // before the render target is switched, so that they do not end up in the thumbnail.
    EXPECT_LT(at("CreateTexture"), at("root DrawTextures"));
    EXPECT_LT(at("root DrawTextures"), at("SetRenderTarget"));
    EXPECT_LT(at("BeginScene"), at("scene DrawScreen"));
    EXPECT_LT(at("scene DrawScreen"), at("EndScene"));
    EXPECT_LT(at("EndScene"), static_cast<std::ptrdiff_t>(calls.size()));

    // The size is asserted first because the next check reads eight bytes, the signature that a
    // PNG file starts with.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
    std::optional<gfx9::ImageFile> image;
    ASSERT_EQ(gfx9::ImageFile::Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &image), gfx9::D3D_OK);
    EXPECT_EQ(image->Info().Width, 256u);
    EXPECT_EQ(image->Info().Height, 256u);

    // The render texture was given back: no reference left, no device memory held.
    const RV3Resource& texture = *app_.GetResourceManager()->GetResources().back();
    EXPECT_EQ(texture.GetKind(), RV3ResourceRenderTexture);
    EXPECT_EQ(texture.GetRefCount(), 0);
    EXPECT_FALSE(texture.IsCached());
}

// No scene is not an error, but the caller's buffer must be emptied, or stale bytes would pass for
// a picture.
TEST_F(appframe, WithoutAGameSceneTheThumbnailStaysEmpty) {
    app_.testGame->scene.reset();
    std::vector<uint8_t> bytes = {1, 2, 3};
    app_.CaptureThumbnail(bytes, 256, 256);
    EXPECT_TRUE(bytes.empty());
}

TEST(appframe_version, TheFileVersionIsTheProgramsOrUnknown) {
    // nullopt stands for a program without the resource, which must give the fallback text and not
    // an empty string.
    plat::OverrideEmbeddedResource("FileVersion", "VERSION", std::nullopt);
    EXPECT_EQ(RV3App::GetFileVersion(), L"Unknown");
    const std::string version = "1.2.3.4";
    plat::OverrideEmbeddedResource("FileVersion", "VERSION", std::vector<uint8_t>(version.begin(), version.end()));
    EXPECT_EQ(RV3App::GetFileVersion(), L"1.2.3.4");
    // Overrides hold for the whole process, and no fixture clears them for this test.
    plat::ClearEmbeddedResourceOverrides();
}

// A pending command that would mark a last run.
class PendingCommand : public RV3ScriptCommand {
public:
    // Asks for a last run when the command is destroyed, which the teardown is expected not to
    // grant.
    PendingCommand() { runOnDestroy = true; }
    bool MayRunFromSavedGame() const override { return true; }
    ~PendingCommand() override { apptest::NoteTeardown("command"); }
    int Execute(float, float, RV3Script*) override {
        // This note must not turn up in the teardown log; if it did, the command had its last run
        // after all.
        apptest::NoteTeardown("command ran");
        return kDone;
    }
};

class NotedScript : public RV3Script {
public:
    using RV3Script::RV3Script;
    // This body runs before the base class destroys its members. "command" standing ahead of
    // "script" in the log therefore shows that the commands are removed first and the script is
    // deleted afterwards.
    ~NotedScript() override { apptest::NoteTeardown("script"); }
};

TEST(appframe_teardown, TheEngineGoesDownInItsFixedOrderAndTheWindowTreeStays) {
    // Drops the notes left by the sprites of earlier tests. The block below then ends the app's
    // life at its closing brace, before the log is read.
    apptest::TeardownLog().clear();
    {
        TestApp app;
        app.Initialize();
        app.GetCursorManager().GetSpriteWindows().push_back(NewSprite());
        auto script = std::make_unique<NotedScript>(&app.GetScriptManager(), L"running");
        script->AppendCommand(std::make_unique<PendingCommand>());
        // release() passes ownership to the manager's list, which from here on has to delete the
        // script.
        app.GetScriptManager().GetScripts().PushBack(script.release());
    }
    // The app is destroyed by now, so the shared pointer must not go on naming it for later tests.
    apptest::CurrentApp() = nullptr;
    // Each manager is forgotten just before it is deleted; the pending
    // command goes without its last run, the root window not at all.
    const std::string all = "game root entities shaders resources sound expressions files";
    // An entry has the name of what is being destroyed, then the parts the app could still reach
    // at that moment. In the "game" line the game itself is missing, and in the "type" lines the
    // root window and the entities are too. A part that moves in the shutdown order changes these
    // lists even where the names keep their sequence.
    EXPECT_EQ(apptest::TeardownLog(), (std::vector<std::string>{
                                          "cursor sprite: " + all,
                                          "command: " + all,
                                          "script: " + all,
                                          "game: root entities shaders resources sound expressions files",
                                          "type plain: shaders resources sound expressions files",
                                          "type scene: shaders resources sound expressions files",
                                          "sound manager: expressions files",
                                          "file manager: ",
                                          "display",
                                      }));
}

}  // namespace
