#pragma once
// The world scene as world objects read it, holding what a test sets: the camera and where it
// stands, the strategy map's blend and zoom, the two show switches, and the ground circle that is
// on the screen. Units are not drawn through it; a test that draws them gives its own context.

#include <cmath>
#include <cstdlib>
#include <limits>

#include "game/world/KVWorldView.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace kvworldtest {

struct StandInView : KVWorldView {
    RV3Vector3D GetCameraPosition() const override { return cameraPosition; }
    const RV3Camera* GetCamera() const override { return camera; }
    float GetStrategyMapBlend() const override { return blend; }
    // Some of the circle reaches within `reach` of `shown`; no circle is in view until a test sets the reach.
    bool IsCircleInView(const RV3Vector& centre, float radius) const override {
        return std::sqrt(centre.DistanceSquared(shown)) < reach + radius;
    }
    float GetMapFade() const override { return 1.0f; }
    float GetMapZoom() const override { return zoom; }
    RV3Shader* GetUnitShader() const override { return nullptr; }
    bool ShowsAllFactions() const override { return showAll; }
    bool HighlightsAll() const override { return highlightAll; }
    KVUnitDrawContext& GetUnitDrawContext() override { std::abort(); }
    KVRenderList::DrawCallback GetUnitDrawRoutine(bool) const override { return nullptr; }
    RV3Vector ToWindow(const RV3EntityGUIWindow& window, const RV3Vector& screen) const override {
        RV3Vector at;
        return window.ScreenToLocal(at, screen);
    }
    RV3Vector GetWindowSize(const RV3EntityGUIWindow& window) const override { return window.GetSize(); }

    RV3Vector3D      cameraPosition{0.0f, 0.0f, 0.0f};
    const RV3Camera* camera = nullptr;
    float            blend = 0.0f;
    float            zoom = 0.0f;
    bool             showAll = false;
    bool             highlightAll = false;
    RV3Vector        shown;
    float            reach = -std::numeric_limits<float>::infinity();
};

}  // namespace kvworldtest
