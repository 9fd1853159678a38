#pragma once
// The 3-D world scene. Declared here is what the strategy map needs of it:
// the blend between the terrain view (0) and the strategy map (1), the
// objective whose marker is under the mouse, the strategy map's think and
// draw, and what the map reads of the camera and the alert lights; and the
// render list world objects append their drawables to. The scene's drawing
// of the world comes with the world and game scenes.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/map/KVVectorMapSource.h"
#include "game/world/KVRenderList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"

class KVGame;
class RV3Camera;
class RV3StaticPoly;

class KVEntityWorldScene : public KVStrategyMapView {
public:
    // A scene of the game; it is the view of the game's strategy map while it lives.
    explicit KVEntityWorldScene(KVGame& game);
    KVEntityWorldScene(const KVEntityWorldScene&) = delete;
    KVEntityWorldScene& operator=(const KVEntityWorldScene&) = delete;
    ~KVEntityWorldScene() override;

    // The strategy map's share of the scene's think: the map thinks while
    // the blend is above 0, else its layers drop their buffers.
    void ThinkStrategyMap(float frameTime);
    // The strategy map's share of the scene's draw: the layers while the blend is at least 0.5.
    void DrawStrategyMap();
    // The map's view rectangle: the camera's ground footprint (left, top,
    // right, bottom in map coordinates) widened by 5 map units on each side.
    void SetStrategyMapFootprint(const std::array<float, 4>& footprint);

    float GetStrategyMapBlend() const override { return m_strategyMapBlend; }
    void SetStrategyMapBlend(float blend) { m_strategyMapBlend = blend; }
    const KVQuestObjective* GetHighlightedObjective() const override { return m_highlightedObjective; }
    void SetHighlightedObjective(const KVQuestObjective* objective) { m_highlightedObjective = objective; }
    // The camera's zoom; 0 without a camera.
    float GetViewDistance() const override;
    // The live alerts of the game's alert lights, each showing the cell of its kind.
    void ListAlerts(uint32_t group, std::vector<Alert>& out) const override;

    KVGame& GetGame() const { return m_game; }

    // The camera's ground footprint and the rays through the screen
    // (KVWorldScenePicking.cpp). A map point (u, v) is the world point
    // (x = v, z = u); clip points run from -1 to 1, y up. Each answers into
    // out and returns it.
    //
    // A line of the footprint: a·u + b·v + d, 0 or more inside.
    struct ViewLine {
        float a = 0.0f, b = 0.0f, d = 0.0f;
    };
    // Where the ray through the clip point meets the plane at that height;
    // the ray's start for a ray that does not fall.
    float* ScreenToPlane(float out[2], const float clip[2], float height) const;
    // Where the ray through the screen's centre meets the ground plane.
    float* GetViewCentreMapPos(float out[2]) const;
    // The terrain under the bottom edge's centre; (0, 0) when none is hit.
    float* GetViewBottomTerrainPos(float out[2]) const;
    // The ground distance between the ends of the screen row clipY where
    // their rays meet the plane at that height.
    float GetGroundViewWidth(float height, float clipY) const;
    // The ground under the screen from row topClipY down to the bottom edge,
    // corners top-left, top-right, bottom-right, bottom-left; grown by the
    // margin when it is above 0.
    std::unique_ptr<RV3StaticPoly> GetViewGroundPolygon(float topClipY, float margin) const;
    // Rebuilds the four footprint lines: 2 the left and 3 the right edge;
    // looking steeply down, 0 the bottom and 1 the top edge, else 0 the near
    // plane and 1 the far edge. The camera's side is inside.
    void UpdateViewFrustumLines();
    // No line has the circle wholly outside it.
    bool IsCircleInView(const float uv[2], float radius) const;
    const std::array<ViewLine, 4>& GetViewLines() const { return m_viewLines; }
    // The point the camera controller keeps the camera above: ahead of the
    // eye along the view turned a sixteenth of the field of view about the
    // horizontal, at the eye's height (world x, y, z).
    RV3Vector3D GetCameraGroundPoint() const;

    // The map point under the cursor, picked again only when the cursor or
    // the camera moved since; never below height 0.11. The rest time runs
    // from the last pick, on the game's real clock.
    void CacheMouseMapPos();
    float* GetMouseMapPos(float uv[2], float* height) const;
    float GetMouseRestTime() const;
    // Within the factor times the ground width of the screen's middle row of the mouse map point.
    bool IsNearMouseMapPos(const float uv[2], float factor) const;

    // The frame's visibility (KVWorldSceneVisibility.cpp): after the terrain
    // has chosen its patches, the props, cities, buildings and cargo piles
    // in the camera's footprint are marked for the 3-D view (level 1) or
    // the strategy map (level 2) and those near the camera as near; later
    // in the frame the objects in view add their drawables. The argument is
    // not used.
    void MakeVisibleLists(float frameTime);
    void GetRenderObjects();
    // The zoom beyond which the strategy map shows no props, buildings and
    // cargo piles, and beyond which it shows no cities.
    static constexpr float kObjectsHiddenZoom = 220.0f;
    static constexpr float kCitiesHiddenZoom = 650.0f;
    // The trade routes crossing the visible patches this frame, at most
    // kRouteBufferSize; the last frame's are kept beside them so that those
    // no longer crossed are dropped.
    static constexpr uint32_t kRouteBufferSize = 256;
    uint32_t CountVisibleRoutes() const;

    // This frame's drawables, which world objects add (KVWorldObject::GetRenderObjects).
    KVRenderList& GetRenderList() { return m_renderList; }
    void AddRenderObject(int32_t layer, int32_t textureId, int32_t renderValue, KVRenderList::DrawCallback draw,
                         void* owner, RV3EntityMesh* mesh, const std::array<float, 3>& params, uint32_t flags) {
        m_renderList.AddRenderObject(layer, textureId, renderValue, draw, owner, mesh, params, flags);
    }

private:
    KVGame&                 m_game;
    float                   m_strategyMapBlend = 0.0f;
    const KVQuestObjective* m_highlightedObjective = nullptr;  // the quests'
    KVRenderList            m_renderList;

    // The camera the terrain is drawn with; null without one.
    const RV3Camera* ViewCamera() const;
    std::array<ViewLine, 4> m_viewLines{};
    RV3Vector               m_mouseClipPos;
    bool                    m_mouseCacheValid = false;
    std::array<float, 3>    m_mouseMapPos{};  // u, v, height
    double                  m_mouseMapTime = 0.0;

    struct RouteBuffers;
    struct RouteBuffersDelete {
        void operator()(RouteBuffers* buffers) const;
    };
    void CollectVisibleRoutes(bool patchesShown);
    void CheckBufferBookkeeping() const;
    std::unique_ptr<RouteBuffers, RouteBuffersDelete> m_routes;
};
