#pragma once
// The synthetic session of the world and game scene benchmarks, on a 64 x 64-patch map (737 world
// units a side): 4,000 terrain props, 1,000 buildings, 200 cities and 500 cargo piles at seeded
// random map points, entered in the game's object indexes with their quadtrees, then 1,000
// brigades of 20 marchers (each in a 4 x 5 block behind its front), the game's camera looked
// through by the terrain and a camera controller that holds one zoom; a session of scale 4 has
// four times of each on the same map. The kinds of the four indexes are the benchmark's, so that
// each says what its objects do of their own.

#include <cmath>
#include <memory>
#include <vector>

#include "WorldSessionKinds.h"
#include "game/brigades/BrigadeDrawingSupport.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "platform/CrtRand.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace worldbench {

constexpr float kPatchSide = 11.52f;
constexpr float kMapSide = 64 * kPatchSide;
constexpr int   kProps = 4000, kBuildings = 1000, kCities = 200, kPiles = 500, kBrigades = 1000;
constexpr int   kUnitsPerBrigade = 20;

// A camera controller that holds its zoom and never moves.
struct FixedZoom : KVGameCamera {
    explicit FixedZoom(float zoom) : zoom(zoom) {}
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    float GetZoom() const override { return zoom; }
    float GetAngle() const override { return 0.0f; }
    void WriteRow(const wchar_t*, RV3XMLTree&) override {}
    void ReadRow(const wchar_t*, const RV3XMLChildIndex&) override {}
    float zoom;
};

class Session {
public:
    // Fills the session with scale times the objects of the kinds given, the controller holding
    // that zoom.
    template <class PropKind, class BuildingKind, class CityKind, class PileKind>
    static std::unique_ptr<Session> Make(float zoom, int scale = 1) {
        auto session = std::unique_ptr<Session>(new Session(zoom));
        Session& s = *session;
        for (int i = 0; i < kProps * scale; ++i) s.game.GetTerrainProps().Insert(new PropKind(s.app, s.At()), true);
        for (int i = 0; i < kBuildings * scale; ++i) s.game.GetBuildings().Insert(new BuildingKind(s.app, s.At()), true);
        for (int i = 0; i < kCities * scale; ++i) s.game.GetCities().Insert(new CityKind(s.app, s.At()), true);
        for (int i = 0; i < kPiles * scale; ++i) s.game.GetCargoPileIndex().Insert(new PileKind(s.app, s.At()), true);
        s.AddBrigades(kBrigades * scale);
        return session;
    }

    // What the terrain would show from that height over the map's middle: a brigade's patch is
    // visible when its patch-sized cell meets the footprint's bounding square.
    void ShowPatchesFrom(float height) {
        const float reach = height + kPatchSide;
        for (kvbrigadetest::RecordBrigade* brigade : brigades) {
            RV3Vector front;
            brigade->GetPosition2D(front);
            const bool shown = std::fabs(front.x - kMapSide / 2.0f) < reach && std::fabs(front.y - kMapSide / 2.0f) < reach;
            brigade->SetWorldPatch(&parade.grid.At(shown ? 1 : 2, shown ? 1 : 2));
        }
    }

    kvbrigadetest::Parade                      parade;
    KVGame&                                    game = parade.grid.game;
    RV3App*                                    app = parade.grid.app;
    RV3Camera                                  camera{nullptr};
    std::vector<float>                         positions;  // u, v of every object, a brigade by its front
    std::vector<kvbrigadetest::RecordBrigade*> brigades;

private:
    explicit Session(float zoom) {
        game.GetTerrain()->camera = &camera;
        game.SetCameraLogic(std::make_unique<FixedZoom>(zoom));
        plat::crt::srand(62);
    }
    // The next seeded map point, kept in the positions.
    RV3Vector At() {
        const float u = static_cast<float>(plat::crt::rand()) / 32768.0f * kMapSide;
        const float v = static_cast<float>(plat::crt::rand()) / 32768.0f * kMapSide;
        positions.push_back(u);
        positions.push_back(v);
        return RV3Vector(u, v);
    }
    void AddBrigades(int count) {
        parade.grid.At(1, 1).visible = 1;
        parade.grid.At(2, 2).visible = 0;
        for (int b = 0; b < count; ++b) {
            kvbrigadetest::RecordBrigade& brigade = b == 0 ? *parade.brigade : parade.AddBrigade();
            const RV3Vector front = At();
            brigade.PlaceAt(front);
            brigade.SetRadius(2.0f);
            brigade.SetFogFlags(false, true);
            for (int u = 0; u < kUnitsPerBrigade; ++u) {
                KVEntityUnit& unit = parade.Marcher(front.x - 0.8f * static_cast<float>(u / 5),
                                                    front.y + 0.8f * static_cast<float>(u % 5), 0.0f, true, &brigade);
                unit.brigade = KVBrigadeGroupLinks::TrackedRef(&brigade);
            }
            brigades.push_back(&brigade);
        }
    }
};

}  // namespace worldbench
