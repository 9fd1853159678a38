// The world scene's highlight, KVEntityWorldScene::DoHighlight, over a synthetic session on a
// 64 x 64-patch map (737 world units a side): 4,000 terrain props, 1,000 buildings, 200 cities,
// 500 cargo piles and 1,000 brigades of 20 units at seeded random points, the camera straight down,
// the cursor at the screen's middle: the point highlight low (15, the units' screen boxes) and high
// (50, the formations' footprints), and a box drag over a quarter of the screen.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "game/brigades/FormationTestSupport.h"
#include "game/brigades/RecordBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/cities/KVCity.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/session/SessionTestKinds.h"
#include "game/session/TestSession.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"
#include "WorldSessionKinds.h"
#include "platform/CrtRand.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "game/cities/PlainBuilding.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3RootWindow.h"

namespace {

constexpr float kMapSide = 64 * 11.52f;
constexpr int   kProps = 4000, kBuildings = 1000, kCities = 200, kPiles = 500;
constexpr int   kBrigades = 1000, kUnitsEach = 20;

using worldbench::Building;
using worldbench::City;
using worldbench::Pile;
using worldbench::Prop;

struct FixedZoom : CameraLogic {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    float GetZoom() const override { return 100.0f; }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return false; }
};

// A brigade of seen, drawn units standing in a line across its place, its own target 4 by 2.
struct Brigade : kvbrigadetest::RecordBrigade {
    Brigade(RV3App* app, KVBrigadeType* type, KVEntityFormationType* formation, RV3Vector at)
        : KVWorldObject(app), RecordBrigade(app, type) {
        AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        SetOwnFaction(1);
        PlaceAt(at);
        SetFacingDirect(RV3Vector(1.0f, 0.0f));
        SetRadius(2.0f);
        SetFogFlags(false, true);
        MarkDrawn(1);
        for (int i = 0; i < kUnitsEach; ++i) {
            KVEntityUnit& unit = AddUnitEntity(1.0f);
            unit.position = RV3Vector(at.x, at.y - 2.0f + 0.2f * static_cast<float>(i));
            unit.MarkDrawn(1);
        }
        GetGroupLinks().SetFormation(FormationSlotLocalTarget,
                                     std::make_unique<kvformationtest::SizedFormation>(formation, 4.0f, 2.0f));
    }
    void ReleaseRenderCache() override {}
};

class Session {
public:
    Session() {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->camera = &camera;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        game.SetCameraLogic(std::make_unique<FixedZoom>());
        plat::crt::srand(62);
        auto at = [&] {
            const float u = static_cast<float>(plat::crt::rand()) / 32768.0f * kMapSide;
            const float v = static_cast<float>(plat::crt::rand()) / 32768.0f * kMapSide;
            positions.push_back(u);
            positions.push_back(v);
            return RV3Vector(u, v);
        };
        for (int i = 0; i < kProps; ++i) game.GetTerrainProps().Insert(new Prop(&session, at()), true);
        for (int i = 0; i < kBuildings; ++i) game.GetBuildings().Insert(new Building(&session, at()), true);
        for (int i = 0; i < kCities; ++i) game.GetCities().Insert(new City(&session, at()), true);
        for (int i = 0; i < kPiles; ++i) game.GetCargoPileIndex().Insert(new Pile(&session, at()), true);
        // The first stands under the cursor, so that the point highlight finds one.
        new Brigade(&session, brigadeType.get(), formationType.get(), RV3Vector(kMapSide / 2.0f, kMapSide / 2.0f));
        for (int i = 1; i < kBrigades; ++i) new Brigade(&session, brigadeType.get(), formationType.get(), at());
        root = std::make_unique<RV3RootWindow>(session);
        auto made = std::make_unique<KVEntityWorldScene>(nullptr, &game);
        scene = made.get();
        root->AddChild(std::move(made), "World", 0.0f);
        root->AddChild(std::make_unique<RV3EntityGUIWindow>(&windowType), "Cursor", 0.0f);
        // Laid out by hand: the layout needs a screen.
        root->SetSize(4.0f / 3.0f, 1.0f);
        scene->SetPos(0.0f, 0.0f);
        scene->SetSize(4.0f / 3.0f, 1.0f);
        scene->mouseOverWorld = true;
    }
    ~Session() {
        root.reset();
        game.GetBrigades().Clear();
    }

    // Straight down over the map's middle from that height, a 90-degree view.
    void PlaceCamera(float height) {
        worldbench::LookStraightDown(camera, kMapSide / 2.0f, kMapSide / 2.0f, height);
        scene->UpdateViewFrustumLines();
    }

    kvbrigadetest::RecordType              brigadeType{KVBrigadeType::Subclass::None, 1.0f};
    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    kvtest::TestSession                 session;
    KVGame&                             game = *session.game;
    RV3EntityGUIWindowType              windowType{&session, nullptr};
    RV3Camera                           camera{nullptr};
    std::unique_ptr<RV3RootWindow>      root;
    KVEntityWorldScene*                 scene = nullptr;  // the root's
    std::vector<float>                  positions;  // u, v of every object
};

Session& TheSession() {
    static Session session;
    return session;
}

// The point highlight, no drag running.
void BM_DoHighlightPoint(benchmark::State& state) {
    Session& s = TheSession();
    s.PlaceCamera(static_cast<float>(state.range(0)));
    s.scene->CacheMouseMapPos();
    s.scene->dragMode = 0;
    s.scene->dragState = 0;
    for (auto _ : state) s.scene->DoHighlight();
    state.counters["highlighted"] = static_cast<double>(s.game.GetSelection().GetHighlighted().size());
}

// A box drag from the screen's top-left quarter to its middle.
void BM_DoHighlightBox(benchmark::State& state) {
    Session& s = TheSession();
    s.PlaceCamera(static_cast<float>(state.range(0)));
    s.scene->CacheMouseMapPos();
    s.scene->dragMode = 0;
    s.scene->dragState = 2;
    s.scene->pressLocalPos = {1.0f / 3.0f, 0.25f};
    for (auto _ : state) s.scene->DoHighlight();
    state.counters["highlighted"] = static_cast<double>(s.game.GetSelection().GetHighlighted().size());
    s.scene->dragState = 0;
}

BENCHMARK(BM_DoHighlightPoint)->Arg(15)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoHighlightBox)->Arg(15)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
