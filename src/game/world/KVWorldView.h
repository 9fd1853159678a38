#pragma once
// What world objects read of the world scene that draws and picks them this frame: the blend
// toward the strategy map and its fade and zoom, the unit shader, the scene's show-all and
// highlight-all switches, and the drawing of units (their draw context and the two routines the
// render entries of units are bound to). The world scene implements it and hands it to the game
// (KVWorldDrawing::GetWorldView); the world never includes the scene.
//
// The game keeps the view it is given (KVGame::SetWorldView) from the scene's construction until
// the scene lets its resources go; while no scene draws the world has no view.

#include <array>

#include "game/world/KVRenderList.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"

class KVQuestObjective;
class KVSelectionPanel;
class KVUnitDrawContext;
class RV3Camera;
class RV3EntityGUIWindow;
class RV3Shader;

class KVWorldView {
public:
    // Where the camera stands, in the world's 3-D frame.
    virtual RV3Vector3D GetCameraPosition() const = 0;
    // The camera that shows the world, whose matrices take world points to the screen; null before it is made.
    virtual const RV3Camera* GetCamera() const = 0;
    // 0 shows the terrain, 1 the strategy map.
    virtual float GetStrategyMapBlend() const = 0;
    // Some of the circle about the ground point is on the screen. A view that
    // cannot tell shows nothing.
    virtual bool IsCircleInView(const RV3Vector& /*centre*/, float /*radius*/) const { return false; }
    // How far the strategy map's miniatures are faded in, 0 to 1.
    virtual float GetMapFade() const = 0;
    // What the quest pillars are faded with: p and f, their alpha being (p - 0.5) * 2 * f, and a
    // third value above 0.5 while their fires burn on. The pillars show as the strategy map
    // blends in, with its miniatures.
    virtual std::array<float, 3> GetPillarFades() const {
        return {GetStrategyMapBlend(), GetMapFade(), GetStrategyMapBlend()};
    }
    // The objective whose pillar is under the cursor; null for none.
    virtual const KVQuestObjective* GetHighlightedObjective() const { return nullptr; }
    // The strategy map's zoom; at 1 and above undiscovered objects vanish from it.
    virtual float GetMapZoom() const = 0;
    // The shader units are drawn with, which their level of detail is readied for.
    virtual RV3Shader* GetUnitShader() const = 0;
    // Every faction's pending moves are shown, not only the player's.
    virtual bool ShowsAllFactions() const = 0;
    // Every object is drawn highlighted, selected or not.
    virtual bool HighlightsAll() const = 0;
    // What a unit's level of detail is chosen with.
    virtual KVUnitDrawContext& GetUnitDrawContext() = 0;
    // The routine a unit's render entry draws it with: its shadow or its ordinary drawing.
    virtual KVRenderList::DrawCallback GetUnitDrawRoutine(bool shadow) const = 0;
    // What a box shown for an object (a tag, a rollover window) is placed with in the window it
    // stands in: a screen point (clip units) in the window's units, and the window's size. The
    // windows are the interface's, so the world asks the scene rather than the window.
    virtual RV3Vector ToWindow(const RV3EntityGUIWindow& window, const RV3Vector& screen) const = 0;
    virtual RV3Vector GetWindowSize(const RV3EntityGUIWindow& window) const = 0;
    // The selection panel shown with the world, which an object that changes what its own panel
    // lists turns to its entry; null when the scene shows none.
    virtual KVSelectionPanel* GetSelectionPanel() { return nullptr; }

    KVWorldView() = default;
    KVWorldView(const KVWorldView&) = delete;
    KVWorldView& operator=(const KVWorldView&) = delete;
    virtual ~KVWorldView() = default;
};
