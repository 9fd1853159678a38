// The camera over the demo campaign: tracking its brigades and its temple,
// and its saved games, from which the view a jump ends at comes back (plain
// and binary) while nothing that moved the camera comes with it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../session/DemoWorld.h"
#include "../session/SavedSessionWorld.h"
#include "CameraTestSupport.h"
#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "game/world/KVCmdObject.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using cameratest::TestController;

// The demo campaign on the null display, its controller reading the data set's zoom path and
// bound to a scene, so that its frame step runs.
struct CampaignGame {
    CampaignGame() {
        auto owned = std::make_unique<TestController>(session.game, session.game);
        camera = owned.get();
        session.game->SetCameraLogic(std::move(owned));
        for (int32_t level = 0; level < 6; ++level) session.game->GetBrigadeScheduler().SetFrameBin(level, 1);
        camera->LoadSettings();
        camera->Init(&scene);
    }
    ~CampaignGame() { session.game->SetCameraLogic(nullptr); }

    void Frame(float dt = 33.0f) {
        session.game->StepWorld(KVFrameStep::ClockOnly(dt));
        camera->Update(dt);
    }

    kvtest::TestSession session{demoworld::Spec()};
    RV3EntityGUIScene   scene{nullptr};
    TestController*     camera = nullptr;
};

TEST(cameraCampaign, TrackingTheBrigadesTheGeneralAndTheTempleLooksAtTheirMiddle) {
    savedsession::BuiltStringTables tables;
    CampaignGame world;
    KVGame& game = *world.session.game;
    game.LoadGame(ToWide(demoworld::CampaignFile().string()), true);
    std::vector<KVCmdObject::Ref> targets;
    // The player's hoplites, archers and general (the computer's soldiers stand far off).
    for (KVBrigade& brigade : game.GetBrigades())
        if (!brigade.IsDummy() && brigade.GetOwnFactionIndex() == game.GetPlayerFactionIndex())
            targets.push_back(game.FindCmdObject(brigade.GetID()));
    ASSERT_EQ(targets.size(), 3u);
    const KVCmdObject::Ref temple = game.FindCmdObject(701);
    ASSERT_TRUE(temple.IsValid());
    targets.push_back(temple);
    for (const KVCmdObject::Ref& target : targets) ASSERT_TRUE(target.IsValid());

    // The demo's hills stand some 280 high: the point looked at on the map, that far beyond the
    // middle along the view, would leave the map and be held at its edge. A plain 20 high keeps
    // the ground's share in the goal. From high up (no lift) and without slide, one frame brings
    // the middle under the view's centre, at the ground's height there.
    game.GetTerrain()->SetHeightCircle(64.0f, 64.0f, 200.0f, 20, false);
    world.camera->SetAngle(3.0f);
    world.camera->SetPosition(RV3Vector(20.0f, 20.0f), 1900.0f);
    world.Frame();
    world.camera->TrackObjects(targets, false, false, false);
    world.Frame();
    RV3Vector middle(0.0f, 0.0f);
    for (const KVCmdObject::Ref& target : targets) {
        middle.x += target->GetPosition().x / static_cast<float>(targets.size());
        middle.y += target->GetPosition().y / static_cast<float>(targets.size());
    }
    gfx9::D3DXVECTOR3 origin, direction;
    world.camera->view.Unproject(0.0f, 0.0f, &origin, &direction);
    const float ground = game.GetTerrainHeight(middle.x, middle.y);
    const float along = (origin.y - ground) / -direction.y;
    EXPECT_NEAR(origin.z + along * direction.z, middle.x, 1e-2f);
    EXPECT_NEAR(origin.x + along * direction.x, middle.y, 1e-2f);
    EXPECT_NE(world.camera->GetAction(CameraLogic::kSlotTrack), nullptr);
    EXPECT_FLOAT_EQ(world.camera->GetAngle(), 3.0f);

    // Time that passes while the camera looks on is left to the brigades' own thinks, which walk
    // them by it: a tracked brigade that lost it to the camera would never move.
    game.SetPaused(false);
    world.Frame(100.0f);
    for (const KVCmdObject::Ref& target : targets)
        if (const KVBrigade* brigade = target->ToBrigade())
            EXPECT_GT(brigade->GetFrameAge(), 0.0f) << brigade->GetScriptTag() << "'s time went to the camera";
}

TEST(cameraCampaign, AJumpsEndViewComesBackFromThePlainAndTheBinaryFile) {
    savedsession::BuiltStringTables tables;
    const std::filesystem::path folder = std::filesystem::path(KESTRION_TEST_HOME) / "camera-saved-game";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "binary");
        const std::string path = (folder / (plain ? "plain" : "binary")).string();
        CameraLogic::View end;
        gfx9::D3DXVECTOR3 eye;
        {
            CampaignGame first;
            first.session.game->LoadGame(ToWide(demoworld::CampaignFile().string()), true);
            ASSERT_NE(first.camera->GetZoomPath(), nullptr) << "the data set's zoom path";
            ASSERT_TRUE(first.camera->MoveTo(nullptr, RV3Vector(40.0f, 60.0f), true, 25.0f, 1.0f, 1.0f));
            for (int frame = 0; frame < 200 && first.camera->GetAction(CameraLogic::kSlotJump); ++frame) first.Frame();
            ASSERT_EQ(first.camera->GetAction(CameraLogic::kSlotJump), nullptr);
            first.Frame();
            ASSERT_FALSE(first.camera->GetHistory().empty()) << "the jump recorded its end view";
            first.camera->SavePosition(L"ford");
            first.camera->OnPanPress();
            ASSERT_NE(first.camera->GetAction(CameraLogic::kSlotPan), nullptr);
            end = {first.camera->GetMapPosition(), first.camera->GetNormalizedZoom(), first.camera->GetAngle()};
            EXPECT_NEAR(end.mapPosition.x, 40.0f, 1e-3f);
            EXPECT_NEAR(end.angle, 1.0f, 1e-5f);
            eye = first.camera->view.GetPosition();
            first.session.Save(path, plain);
            if (plain) {
                // The text keeps six digits: the file's own camera element holds the end view
                // as closely as that, and the eye that view gives is the one to come back.
                RV3XMLTree saved;
                saved.LoadFile(ToWide(path));
                first.camera->ReadRow(L"camera", saved);
                EXPECT_NEAR(first.camera->GetNormalizedZoom(), end.normalizedZoom, 1e-5f);
                end = {first.camera->GetMapPosition(), first.camera->GetNormalizedZoom(), first.camera->GetAngle()};
                first.Frame();
                const gfx9::D3DXVECTOR3 written = first.camera->view.GetPosition();
                EXPECT_NEAR(written.y, eye.y, 1e-3f);
                eye = written;
            }
        }

        CampaignGame fresh;
        fresh.session.game->LoadGame(ToWide(path), true);
        EXPECT_NEAR(fresh.camera->GetMapPosition().x, end.mapPosition.x, 1e-3f);
        EXPECT_NEAR(fresh.camera->GetMapPosition().y, end.mapPosition.y, 1e-3f);
        EXPECT_NEAR(fresh.camera->GetNormalizedZoom(), end.normalizedZoom, 1e-4f);
        EXPECT_NEAR(fresh.camera->GetAngle(), end.angle, 1e-4f);
        EXPECT_NE(fresh.camera->GetDirty(), 0) << "read through the setters";
        fresh.Frame();
        EXPECT_EQ(fresh.camera->GetDirty(), 2) << "the first frame rebuilds the view";
        const gfx9::D3DXVECTOR3 again = fresh.camera->view.GetPosition();
        EXPECT_NEAR(again.x, eye.x, 1e-4f);
        EXPECT_NEAR(again.y, eye.y, 1e-4f);
        EXPECT_NEAR(again.z, eye.z, 1e-4f);
        for (int32_t slot = 0; slot < CameraLogic::kSlotCount; ++slot)
            EXPECT_EQ(fresh.camera->GetAction(slot), nullptr) << "slot " << slot;
        EXPECT_TRUE(fresh.camera->GetHistory().empty());
        EXPECT_FALSE(fresh.camera->RecallPosition(L"ford", false));
    }
}

}  // namespace
