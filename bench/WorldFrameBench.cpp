// The world scene's frame passes, DrawTextures then DrawScreen, on the null device with every
// setting on (shadow maps, every reflection and refraction, shadow volumes, the default draw
// flags and buff icons): the test map's scene initialised as the program does it, 60 water
// regions of 600 vertices in view (the water pass keeps the nearest 33) and 600 buff-icon
// requests (500 drawn). Each slot file is a shader with one position stream and one empty pass,
// so every pass runs its shader set-up. The counters give the device draw calls of one frame.
// What the other areas draw (units, cities, ground cover, markers, debug layers) adds to this
// figure as their bodies fill; their lists are empty here.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EntityMarkup.h"
#include "FrameTimes.h"
#include "game/app/settings/KVSettings.h"
#include "game/camera/CameraLogic.h"
#include "game/nav/KVPathRegion.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/MapGameFixture.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/Gfx9.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace {

// The Session constructor registers this text under the name of each file in the shaders
// directory, so only the names on disk matter and the contents are never read.
constexpr const char* kStreamShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "</vertexstream><pass></pass></method></shader>";
constexpr int kWaterRegions = 60;
constexpr std::size_t kWaterVertices = 600;
constexpr int kBuffRequests = 600;

// Holds one view for the whole run: Update, UpdateTransform and MoveTo leave it alone, so the
// position and direction set in the Session constructor stay put and each timed frame is drawn
// from the same place.
struct Camera : CameraLogic {
    explicit Camera(KVGame* game) : CameraLogic(game, game) {}
    float GetZoom() const override { return 40.0f; }
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return false; }
    RV3Camera* GetGameCamera() const override { return &view; }
    // Mutable because GetGameCamera is const yet hands out a pointer through which the view can be
    // changed.
    mutable RV3Camera view{nullptr};
};

struct Mesh : RV3EntityBase {
    using RV3EntityBase::RV3EntityBase;
};
// Answers to the mesh class id as well as its base's ids, so a lookup that asks for a mesh accepts
// these otherwise empty entities.
struct MeshType : RV3EntityBaseType {
    using RV3EntityBaseType::RV3EntityBaseType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<Mesh>(this); }
    bool IsA(uint32_t classId) const override { return classId == kRV3ClassMESH || RV3EntityBaseType::IsA(classId); }
};

// Called from the initialiser of app, before the constructor's body runs, so the map bytes and the
// settings switch have to be chosen here.
kvtest::SessionSpec Spec() {
    kvtest::SessionSpec spec = mapgametest::MapSessionSpec();
    spec.mapBytes = mapgametest::MapBytes(mapgametest::SmallDescription());
    spec.settings = true;
    return spec;
}

// Builds the scene once and then only draws it. The scene holds plain pointers to regions, buff
// and the view inside the camera, which are owned elsewhere, so they must outlive it; app is
// declared first and so is destroyed last.
class Session {
public:
    explicit Session(uint32_t targetSide) {
        // Throws if the directory is missing, since the iterator is built without an error code.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "shaders" / "world"))
            app.memoryFiles->Add(L"resources\\shaders\\" + entry.path().filename().wstring(), kStreamShader);
        const std::string image =
            mapgametest::FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "images" / "dxt1_64.dds");
        // One image's bytes stand behind all seven names.
        for (const wchar_t* name :
             {L"shields", L"shieldbump", L"sails", L"sails_bump", L"faces", L"peltast06", L"traderoutes"})
            app.memoryFiles->Add(std::wstring(L"resources\\images\\uv\\") + name + L".dds", image);
        auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
        // Both class names lead to the same MeshType prototype, and they must be registered before
        // the markup below, which creates types of both classes.
        entities->RegisterClass(&RV3EntityTypePrototypeOf<MeshType>::Instance(), "objectmesh");
        entities->RegisterClass(&RV3EntityTypePrototypeOf<MeshType>::Instance(), "primitivemesh");
        std::string meshes = "<entity><class>primitivemesh</class><type>shadowplane</type></entity>";
        for (const char* name : {"mapplane", "mapbgplane", "buildingdecalplane", "WallScaffold_1A", "WallScaffold_1B",
                                 "citymini", "othermini"})
            meshes += std::string("<entity><class>objectmesh</class><type>") + name + "</type></entity>";
        testsupport::LoadEntityMarkup(*entities, meshes, &app);
        app.GetResourceManager()->CreateSharedVB(1u << 20);
        app.GetResourceManager()->CreateSharedIB(1u << 16);
        // The plain pointer is taken before the move, which leaves owned empty; the game then owns
        // the camera.
        auto owned = std::make_unique<Camera>(game);
        camera = owned.get();
        game->SetCameraLogic(std::move(owned));
        KVSettings& s = app.settings;
        s.ShadowMap = s.ShadowVolumes = true;
        s.ShadowMapSize = s.WaterEffectsMapSize = targetSide;
        s.TerrainReflections = s.CityReflections = s.UnitReflections = s.GroundCoverReflections = true;
        s.TerrainRefractions = s.CityRefractions = s.UnitRefractions = s.GroundCoverRefractions = true;

        scene = std::make_unique<KVEntityWorldScene>(&sceneType);
        scene->SetSize(4.0f / 3.0f, 1.0f);
        // A false result does not stop the constructor, so the caller must test ready before
        // drawing a frame.
        ready = scene->Init();
        // Height is y. From 20 up, the direction (0, -1, 0.5) meets the ground at z = 175 + 0.5 *
        // 20 = 185, x = 100, close to the buff icons placed below at z = 180.
        camera->view.SetPosition({100.0f, 20.0f, 175.0f});
        camera->view.SetDirection({0.0f, -1.0f, 0.5f});
        camera->view.SetAspectRatio(4.0f / 3.0f);
        camera->view.SetFieldOfView(0.8f);
        camera->view.SetNearPartA(0.5f);
        const gfx9::D3DXVECTOR3 up(0, 1, 0);
        camera->view.UpdateMatrices(&up);
        game->GetTerrain()->camera = &camera->view;
        // The only Think of the scene: the water and icon lists are filled by hand after it, and
        // Frame does no thinking that could gather them anew.
        scene->Think(33.0f);

        for (int i = 0; i < kWaterRegions; ++i) {
            auto region = std::make_unique<KVPathRegion>(nullptr, i + 1);
            // Squares of side 5 at a spacing of 6, eight to a row: region 13 is column 5 of row 1,
            // so u = 160 + 30 = 190 and v = 80 + 6 = 86.
            const float u = 160.0f + static_cast<float>(i % 8) * 6.0f, v = 80.0f + static_cast<float>(i / 8) * 6.0f;
            region->SetOutline({{u, v}, {u + 5, v}, {u + 5, v + 5}, {u, v + 5}});
            region->SetWaterMesh(std::vector<KVPathRegion::WaterRecord>(kWaterVertices));
            // The list gets the plain pointer before the region moves into regions; growth of that
            // vector moves the owning pointers but not the regions, so the address stays good.
            scene->regionsInView.push_back(region.get());
            regions.push_back(std::move(region));
        }
        buff.Think(1000.0f);
        // All requests share one buff, and x repeats every 20, so 600 requests make 30 at each of
        // 20 points.
        for (int i = 0; i < kBuffRequests; ++i)
            scene->buffIcons.push_back({&buff, {100.0f + static_cast<float>(i % 20), 1.0f, 180.0f}, 1.0f, 1.0f});
    }
    // The scene goes first: regions and buff are declared after it and would otherwise be
    // destroyed while it still pointed at them. The camera follows once no scene can look through
    // it.
    ~Session() {
        scene.reset();
        game->SetCameraLogic(nullptr);
    }

    // The counted frame and the timed frames both come through here, so the counters describe the
    // same work as the times.
    void Frame() {
        scene->DrawTextures();
        scene->DrawScreen();
    }

    kvtest::TestSession                        app{Spec()};
    KVGame*                                    game = app.game;
    Camera*                                    camera = nullptr;
    KVEntityWorldSceneType                     sceneType{&app, nullptr};
    std::unique_ptr<KVEntityWorldScene>        scene;
    std::vector<std::unique_ptr<KVPathRegion>> regions;
    KVEntityBuffType                           buffType{&app, nullptr};
    KVEntityBuff                               buff{&buffType};
    bool                                       ready = false;
};

void BM_WorldFrame(benchmark::State& state) {
    Session session(static_cast<uint32_t>(state.range(0)));
    // Returning here skips the timing loop, as the library requires after SkipWithError; the
    // session is still torn down by its destructor.
    if (!session.ready) {
        state.SkipWithError("the scene did not initialise");
        return;
    }
    gfx9::CallLog& log = session.app.GetDevice()->Log();
    log.SetEnabled(true);
    // Calls logged before the mark, such as any made during set-up, stay out of the counts.
    const uint64_t mark = log.Mark();
    session.Frame();
    std::size_t draws = 0, targets = 0;
    for (const gfx9::CallRecord& r : log.Since(mark)) {
        // True only when the name begins with "Draw", so DrawPrimitive adds 1 and SetRenderTarget
        // adds 0.
        draws += r.method.rfind("Draw", 0) == 0;
        // Counts calls, not distinct targets: setting a target and later putting the old one back
        // adds 2.
        targets += r.method == "SetRenderTarget";
    }
    // Logging is switched off before timing so that the cost of recording calls does not enter the
    // frame times.
    log.SetEnabled(false);
    benchframes::TimeFrames(state, false, [&] { session.Frame(); });
    state.counters["draw_calls"] = static_cast<double>(draws);
    state.counters["target_switches"] = static_cast<double>(targets);
}

// The argument is the side of the shadow maps and the water targets: the settings' 2,048 and 1,024,
// and 256, which shows what the null device's clearing of the targets costs.
BENCHMARK(BM_WorldFrame)->Arg(2048)->Arg(1024)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
