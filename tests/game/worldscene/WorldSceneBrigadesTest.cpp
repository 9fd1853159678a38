// The scene's frame of visibility over brigades and dying units: which
// brigades are shown in the 3-D view by their units and on the strategy map
// by their markers, which units are in view, and the drawables of both.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <numbers>
#include <vector>

#include "../brigades/BrigadeDrawingSupport.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

using kvbrigadetest::RecordBrigade;

struct FixedZoom : KVGameCamera {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    float GetZoom() const override { return 100.0f; }
    float GetAngle() const override { return 0.0f; }
    void WriteRow(const wchar_t*, RV3XMLTree&) override {}
    void ReadRow(const wchar_t*, const RV3XMLChildIndex&) override {}
};

// The camera 20 above the map point (20, 20), looking straight down with a
// 90-degree view: the footprint covers u and v from 0 to 40. The parade's
// brigade stands on patch (1, 1), which the terrain shows.
class WorldSceneBrigadesTest : public ::testing::Test, protected kvbrigadetest::Parade {
protected:
    WorldSceneBrigadesTest() {
        camera.SetPosition({20.0f, 20.0f, 20.0f});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
        game.GetTerrain()->camera = &camera;
        game.SetCameraLogic(std::make_unique<FixedZoom>());
        scene = std::make_unique<KVEntityWorldScene>(nullptr, &game);
        grid.At(1, 1).visible = 1;
        Enlist(*brigade, {20.0f, 20.0f});
    }
    ~WorldSceneBrigadesTest() override { scene.reset(); }

    // Discovered, on patch (1, 1), its front at the point.
    void Enlist(RecordBrigade& b, RV3Vector at) {
        b.SetFogFlags(false, true);
        b.SetWorldPatch(&grid.At(1, 1));
        b.PlaceAt(at);
        b.SetRadius(2.0f);
        b.ClearDrawState();
    }
    // A marcher of the parade's brigade that knows its brigade.
    KVEntityUnit& Member(float u, float v) {
        KVEntityUnit& unit = Marcher(u, v, 0.0f);
        unit.brigade = KVBrigadeGroupLinks::TrackedRef(brigade);
        return unit;
    }
    void Frame(float blend) {
        scene->SetStrategyMapBlend(blend);
        scene->MakeVisibleLists(0.0f);
    }
    bool Shown(const KVBrigade& b) const {
        for (const KVBrigade* shown : scene->GetVisibleBrigades())
            if (shown == &b) return true;
        return false;
    }

    KVGame&                             game = grid.game;
    RV3Camera                           camera{nullptr};
    std::unique_ptr<KVEntityWorldScene> scene;
};

TEST_F(WorldSceneBrigadesTest, InTheWorldViewABrigadeIsShownByItsUnitsInView) {
    KVEntityUnit& inside = Member(20.0f, 20.0f);
    KVEntityUnit& outside = Member(80.0f, 80.0f);
    KVEntityUnit& hidden = Member(21.0f, 21.0f);
    // A unit listed but belonging to another brigade is not looked at.
    KVEntityUnit& stray = Marcher(22.0f, 22.0f, 0.0f);
    stray.SetDrawState(0);
    hidden.SetFlags(hidden.GetFlags() | KVEntityUnit::kFlagHidden);
    Frame(0.0f);
    EXPECT_TRUE(inside.IsDrawn(1));
    EXPECT_FALSE(outside.IsDrawn(KVWorldObject::kAnyDetail));
    EXPECT_FALSE(hidden.IsDrawn(KVWorldObject::kAnyDetail));
    EXPECT_FALSE(stray.IsDrawn(KVWorldObject::kAnyDetail));
    EXPECT_TRUE(brigade->IsDrawn(1));
    EXPECT_TRUE(Shown(*brigade));
    // The front stands at the eye's ground point: near.
    EXPECT_EQ(brigade->GetNearState(), 2);

    // Its last unit in view leaves: the brigade is hidden and no longer listed.
    inside.position = RV3Vector(90.0f, 90.0f);
    Frame(0.0f);
    EXPECT_FALSE(inside.IsDrawn(KVWorldObject::kAnyDetail));
    EXPECT_EQ(brigade->GetDrawState(), 0);
    EXPECT_FALSE(Shown(*brigade));
}

TEST_F(WorldSceneBrigadesTest, BrigadesLeftOutOfTheFrame) {
    Member(20.0f, 20.0f);
    struct Case {
        const char* what;
        void (*prepare)(RecordBrigade&, kvworldtest::PatchGrid&, KVEntityWorldScene&);
        bool shown;
    };
    const Case cases[] = {
        {"as it is", [](RecordBrigade&, kvworldtest::PatchGrid&, KVEntityWorldScene&) {}, true},
        {"marked for removal", [](RecordBrigade& b, kvworldtest::PatchGrid&, KVEntityWorldScene&) { b.SetPendingRemoval(); }, false},
        {"undiscovered under the fog",
         [](RecordBrigade& b, kvworldtest::PatchGrid&, KVEntityWorldScene&) { b.SetFogFlags(false, false); }, false},
        {"undiscovered with the fog faded",
         [](RecordBrigade& b, kvworldtest::PatchGrid&, KVEntityWorldScene& s) {
             b.SetFogFlags(false, false);
             s.fogBlend = 0.25f;
         },
         true},
        {"on a patch the terrain does not show",
         [](RecordBrigade&, kvworldtest::PatchGrid& g, KVEntityWorldScene&) { g.At(1, 1).visible = 0; }, false},
        {"on no patch", [](RecordBrigade& b, kvworldtest::PatchGrid&, KVEntityWorldScene&) { b.SetWorldPatch(nullptr); }, false},
    };
    for (const Case& c : cases) {
        Enlist(*brigade, {20.0f, 20.0f});
        brigade->SetPendingRemovalFlag(false);
        grid.At(1, 1).visible = 1;
        scene->fogBlend = 1.0f;
        c.prepare(*brigade, grid, *scene);
        Frame(0.0f);
        EXPECT_EQ(Shown(*brigade), c.shown) << c.what;
        EXPECT_EQ(brigade->IsDrawn(1), c.shown) << c.what;
    }
}

TEST_F(WorldSceneBrigadesTest, OnTheStrategyMapAGroupedBrigadeNearItsLeaderIsShownByTheLeader) {
    // From a blend of 0.5 the brigades are the strategy map's markers. The
    // group is led by a dummy, which has no creating path.
    brigade->SetDummy(true);
    RecordBrigade& follower = AddBrigade();
    Enlist(follower, {25.0f, 20.0f});  // exactly 5 from the leader
    kvworldtest::LinkBrigades(*brigade, KVBrigade::GroupLinkBack, follower);
    kvworldtest::LinkBrigades(follower, KVBrigade::GroupLinkFront, *brigade);
    ASSERT_EQ(follower.GetGroupLeader(0), brigade);
    Frame(0.5f);
    EXPECT_TRUE(brigade->IsDrawn(2));
    EXPECT_FALSE(follower.IsDrawn(KVWorldObject::kAnyDetail));

    follower.PlaceAt({25.5f, 20.0f});
    Frame(0.5f);
    EXPECT_TRUE(follower.IsDrawn(2));
    EXPECT_TRUE(Shown(follower));
    // In its slot it is the group's marker's again, however far.
    follower.SetArrived(true);
    Frame(0.5f);
    EXPECT_FALSE(follower.IsDrawn(KVWorldObject::kAnyDetail));
}

TEST_F(WorldSceneBrigadesTest, OnTheStrategyMapCaravansAndBrigadesOutOfViewAreNotShown) {
    Member(20.0f, 20.0f);
    RecordBrigade& caravan = *new RecordBrigade(grid.app, NewType(KVBrigadeType::Subclass::Caravan, 1.0f).get());
    caravan.AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    Enlist(caravan, {22.0f, 22.0f});
    RecordBrigade& far = AddBrigade();
    Enlist(far, {44.0f, 20.0f});  // 4 beyond the footprint's edge, more than its marker's 3
    Frame(0.5f);
    EXPECT_TRUE(brigade->IsDrawn(2));
    EXPECT_FALSE(caravan.IsDrawn(KVWorldObject::kAnyDetail));
    EXPECT_FALSE(far.IsDrawn(KVWorldObject::kAnyDetail));
    // Just under 0.5 it is the 3-D view again, where the caravan's units count.
    Frame(0.49f);
    EXPECT_TRUE(brigade->IsDrawn(1));
}

TEST_F(WorldSceneBrigadesTest, ShownBrigadesAndDyingUnitsInViewHandInTheirDrawables) {
    Member(20.0f, 20.0f);
    KVEntityUnit& dying = Make("marcher", grid.app);
    dying.position = RV3Vector(21.0f, 20.0f);
    dying.height = 0.05f;  // wading
    dying.appearance.lodMesh = entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN);
    dying.appearance.farMesh = entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN);
    KVEntityUnit& gone = Make("marcher", grid.app);
    gone.position = RV3Vector(90.0f, 90.0f);
    gone.appearance.lodMesh = entities.CreateEntity("objectmesh", "marchmesh", kRV3ClassUNKN);
    game.GetDyingUnits().push_back(dying.gameListEntry);
    game.GetDyingUnits().push_back(gone.gameListEntry);

    Frame(0.0f);
    scene->GetRenderList().Clear();
    scene->GetRenderObjects();
    struct Seen {
        int32_t layer;
        void*   owner;
        float   pass;
        uint32_t flags;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (int32_t layer = 0; layer < KVRenderList::kLayerCount; ++layer)
        for (const KVRenderList::Entry& entry : scene->GetRenderList().GetLayer(layer))
            seen.push_back({layer, entry.owner, entry.params[1], entry.flags});
    // Far from the eye, past the unit shader's 3.5: the far slot, and the dying unit's shadow.
    KVEntityUnit* marcher = brigade->Units().front().unit.Get();
    const Seen expected[] = {{1, marcher, 0.0f, 0}, {1, &dying, 0.0f, 2}, {5, &dying, 4.0f, 0}};
    EXPECT_EQ(seen.size(), std::size(expected));
    for (const Seen& entry : expected)
        EXPECT_EQ(std::count(seen.begin(), seen.end(), entry), 1) << entry.layer << " " << entry.pass;
}

}  // namespace
