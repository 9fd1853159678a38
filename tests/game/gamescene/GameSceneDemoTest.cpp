// The demo campaign under a game scene on the null backend: the game's own
// camera controller, the test wheel, and 600 frames of the scene's think in
// which a scripted cursor boxes the two demo brigades and drags them.

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "../session/DemoWorld.h"
#include "../brigades/BrigadeDrawingSupport.h"
#include "../session/MapGameFixture.h"
#include "../session/SavedSessionWorld.h"
#include "GameSceneMouseSupport.h"
#include "game/brigades/KVFormationBox.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntityPrimitiveMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/gui/RV3EntityGUIButtonType.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace gamescenetest {
namespace {

namespace fs = std::filesystem;

using demoworld::FileBytes;

// The demo world's definitions, and the orders whose buttons the command grid shows for the selection.
void LoadDemoAndCommandTypes(RV3App& app) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityCommandType>::Instance(), "command");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntitySpriteMeshType>::Instance(), "spritemesh");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntityGUIButtonType>::Instance(), "guibutton");
    // The data set names no button shader or icon atlas yet; plain stand-ins of the test data.
    auto& files = *static_cast<kvtest::TestSession&>(app).memoryFiles;
    files.Add(L"resources\\shaders\\CommandButton.shd",
              FileBytes(fs::path(KESTRION_TEST_DATA_DIR) / "shaders" / "world" / "BlurH.shd"));
    files.Add(L"resources\\images\\gui\\buttons01.tga",
              FileBytes(fs::path(KESTRION_TEST_DATA_DIR) / "images" / "dxt1_64.dds"));
    app.GetResourceManager()->CreateSharedVBForFVF(RV3EntitySpriteMeshType::kVertexFormat, 4096);
    demoworld::LoadDataSetTypes(app);
    demoworld::LoadDataFiles(app, {"commands.xnt"});
}

kvtest::SessionSpec DemoSpec() {
    kvtest::SessionSpec spec = demoworld::Spec();
    // The build's data tree: the data set with the art the build draws (the soldiers' skins).
    spec.dataFolder = KESTRION_BUILD_DATA_DIR;
    spec.beforeMap = LoadDemoAndCommandTypes;
    return spec;
}

std::vector<KVBrigade*> Selection(KVGame& game) {
    std::vector<KVBrigade*> out;
    for (const auto& ref : game.GetSelection().GetEntries())
        if (auto* brigade = dynamic_cast<KVBrigade*>(ref.Get())) out.push_back(brigade);
    return out;
}

// The session with a root window of its own, as the program's.
struct DemoSession : kvtest::TestSession {
    using kvtest::TestSession::TestSession;
    using RV3App::SetRootWindow;
    using RV3App::AdoptGame;
};

TEST(GameSceneDemo, ABoxSelectionAndAMoveDragGiveTheDemoBrigadesAMoveToTheReleasePoint) {
    savedsession::BuiltStringTables tables;
    DemoSession                     session(DemoSpec());
    // The game goes, then the definitions with the command buttons' meshes, while the session's
    // resources still stand (the window tree is never destroyed).
    struct TypesBeforeResources {
        DemoSession& app;
        ~TypesBeforeResources() {
            app.AdoptGame(nullptr);
            dynamic_cast<RV3EntityManager&>(*app.GetEntityManager()).Clear();
        }
    } typesBeforeResources{session};
    KVGame&                         game = *session.game;
    // A screen the cursor's pixels are counted on.
    RV3Display screen(&session);
    screen.Init();
    screen.AttachDevice(gfx9::null::CreateTestDevice(kScreenWidth, kScreenHeight));
    session.SetDisplay(&screen);
    // The program's order: the root window, the game's start (camera, scheduler bins), the campaign.
    session.SetRootWindow(std::make_unique<RV3RootWindow>(session));
    RV3RootWindow& root = *session.GetRootWindow();
    root.SetSize(1.0f, 1.0f);
    ASSERT_EQ(game.Initialize(), 1);
    const fs::path campaign = fs::path(KESTRION_DATA_DIR) / "resources" / "entities" / "campaigns" / "corvane.xml";
    ASSERT_NO_THROW(game.LoadGame(ToWide(campaign.string()), true));
    std::vector<KVBrigade*> demo;
    // Abdera's hoplites and archers; the general stands apart, outside the box, and the computer's
    // soldiers far off.
    const KVEntityFaction* abdera = game.GetFactionTable().FindFactionByName("Abdera");
    ASSERT_NE(abdera, nullptr);
    for (KVBrigade& brigade : game.GetBrigades())
        if (!brigade.IsDummy() && brigade.GetBrigadeType()->GetTypeName() != "general" &&
            brigade.GetOwnFactionIndex() == abdera->GetIndex())
            demo.push_back(&brigade);
    ASSERT_EQ(demo.size(), 2u);
    // The campaign's two brigades are the player's to command.
    game.GetFactionTable().SetPlayerFactionIndex(demo[0]->GetFactionIndex());
    ASSERT_TRUE(game.IsPlayerFaction(demo[1]->GetFactionIndex()));
    for (KVBrigade* brigade : demo) {
        brigade->MarkVisibilityDirty();
        brigade->UpdateVisibility();
    }

    game.GetTerrain()->camera = game.GetCamera();
    game.SetCameraLogic(std::make_unique<CameraLogic>(&game, &game));
    auto* camera = dynamic_cast<CameraLogic*>(game.GetCameraLogic());
    ASSERT_NE(camera, nullptr);

    RV3EntityGUIWindowType windowType(&session, nullptr);
    auto  made = std::make_unique<KVEntityGameScene>(nullptr, &game);
    auto* scene = made.get();
    auto  ownedWheel = std::make_unique<TestWheel>();
    TestWheel* wheel = ownedWheel.get();
    scene->SetContextWheel(std::move(ownedWheel));
    auto items = std::make_unique<RV3EntityGUIWindow>(&windowType);
    RV3EntityGUIWindow* itemsWindow = items.get();
    scene->AddChild(std::move(items), "Items", 0.0f);
    root.AddChild(std::move(made), "World", 0.0f);
    auto cursor = std::make_unique<RV3EntityGUIWindow>(&windowType);
    RV3EntityGUIWindow* cursorWindow = cursor.get();
    root.AddChild(std::move(cursor), "Cursor", 0.0f);
    for (RV3EntityGUIWindow* window : {static_cast<RV3EntityGUIWindow*>(scene), itemsWindow, cursorWindow}) {
        window->SetPos(0.0f, 0.0f);
        window->SetSize(1.0f, 1.0f);
    }

    // The controller as the scene's Init binds it, with the data set's zoom settings.
    camera->LoadSettings();
    camera->Init(scene);
    const RV3Vector a = demo[0]->GetPosition();
    // Over the first brigade, looking along +u; the other stands 50 further on. The controller keeps
    // the eye clear of the ground here, which takes it up over the strategy map.
    ASSERT_TRUE(camera->MoveTo(scene, a, false, 30.0f, 0.0f, 1.0f));
    const auto mapPoint = [&] {
        float uv[2];
        scene->GetMouseMapPos(uv, nullptr);
        return RV3Vector(uv[0], uv[1]);
    };

    // The cursor is put where the scene's own picking sees the ground point: a few Newton steps over
    // whole pixels from where it stands.
    RV3Vector pixel(kScreenWidth / 2.0f, kScreenHeight / 2.0f);
    const auto probe = [&](const RV3Vector& at) {
        session.GetCursorManager().SetPixelPosition(at);
        scene->CacheMouseMapPos();
        return mapPoint();
    };
    const auto pointAt = [&](const RV3Vector& target) {
        constexpr float kStep = 8.0f;
        for (int step = 0; step < 8; ++step) {
            const RV3Vector p0 = probe(pixel);
            const RV3Vector miss(target.x - p0.x, target.y - p0.y);
            if (miss.x * miss.x + miss.y * miss.y < 0.01f) return;
            const RV3Vector px = probe(RV3Vector(pixel.x + kStep, pixel.y));
            const RV3Vector py = probe(RV3Vector(pixel.x, pixel.y + kStep));
            const float a11 = (px.x - p0.x) / kStep, a21 = (px.y - p0.y) / kStep;
            const float a12 = (py.x - p0.x) / kStep, a22 = (py.y - p0.y) / kStep;
            const float det = a11 * a22 - a12 * a21;
            if (std::fabs(det) < 1e-6f) break;
            pixel.x = std::round(std::clamp(pixel.x + (a22 * miss.x - a12 * miss.y) / det, 0.0f, kScreenWidth - 1.0f));
            pixel.y = std::round(std::clamp(pixel.y + (a11 * miss.y - a21 * miss.x) / det, 0.0f, kScreenHeight - 1.0f));
        }
        probe(pixel);
    };

    // The world view the scene gives the game (its blend toward the strategy map and its camera),
    // through which the brigades are picked.
    kvbrigadetest::TestView worldView;
    worldView.camera = game.GetCamera();
    game.SetWorldView(&worldView);

    // Their units stand on the ground as they do once the view has come near them; the box picks
    // brigades by their units.
    for (KVBrigade* brigade : demo) brigade->SetCached();

    // Frames: a box around the first brigade, then a drag of it 8 to the side.
    const RV3Vector boxFrom(a.x - 6.0f, a.y - 4.0f), boxTo(a.x + 6.0f, a.y + 4.0f);
    const RV3Vector dragTo(a.x + 8.0f, a.y);
    RV3Vector release, press;
    constexpr float kFrameMs = 1000.0f / 30.0f;
    for (int frame = 0; frame < 600; ++frame) {
        if (frame < 100) {
            pointAt(boxFrom);
        } else if (frame < 150) {
            const float t = static_cast<float>(frame - 100) / 49.0f;
            pointAt(RV3Vector(boxFrom.x + (boxTo.x - boxFrom.x) * t, boxFrom.y + (boxTo.y - boxFrom.y) * t));
        } else if (frame < 200) {
            pointAt(a);
        } else if (frame < 260) {
            const float t = static_cast<float>(frame - 200) / 59.0f;
            pointAt(RV3Vector(a.x + (dragTo.x - a.x) * t, a.y + (dragTo.y - a.y) * t));
        }
        worldView.blend = scene->strategyBlend;
        scene->Think(kFrameMs);
        if (frame == 99 || frame == 199) {
            if (frame == 199) press = mapPoint();
            scene->OnSelectionPress(false);
        }
        if (frame == 149) {
            scene->OnSelectionRelease(false);
            ASSERT_EQ(Selection(game), std::vector<KVBrigade*>{demo[0]}) << "the box";
        }
        if (frame == 259) {
            ASSERT_TRUE(wheel->IsCurrentCommandOfType(KVEntityCommandType::kMove)) << "the drag";
            release = mapPoint();
            scene->OnSelectionRelease(false);
        }
    }
    ASSERT_EQ(Selection(game), std::vector<KVBrigade*>{demo[0]});
    for (KVBrigade* brigade : Selection(game)) {
        KVBrigade*             leader = brigade->GetGroupLeader(0);
        const KVEntityCommand* pending = leader->GetPendingCommand();
        ASSERT_NE(pending, nullptr);
        EXPECT_EQ(pending->GetCommandKind(), KVEntityCommandType::kMove);
        const RV3Vector target = pending->GetTarget().GetPoint();
        EXPECT_NEAR(target.x, release.x + a.x - press.x, 0.5f);
        EXPECT_NEAR(target.y, release.y + a.y - press.y, 0.5f);
    }
    session.SetRootWindow(nullptr);
    game.SetWorldView(nullptr);
    game.SetCameraLogic(nullptr);
    session.SetDisplay(nullptr);
}

}  // namespace
}  // namespace gamescenetest
