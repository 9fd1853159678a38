#pragma once
// The 3-D world scene. Declared here is what the strategy map needs of it:
// the blend between the terrain view (0) and the strategy map (1), the
// objective whose marker is under the mouse, the strategy map's think and
// draw, and what the map reads of the camera and the alert lights; and the
// render list world objects append their drawables to. The scene's drawing
// of the world comes with the world and game scenes.

#include <array>
#include <cstdint>
#include <vector>

#include "game/map/KVVectorMapSource.h"
#include "game/world/KVRenderList.h"

class KVGame;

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
};
