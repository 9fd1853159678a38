#pragma once
// The camera controller with a camera of its own (a test game has none), its zoom path set from
// path data, and its terrain test within reach.

#include <string>
#include <utility>

#include "game/camera/CameraLogic.h"
#include "rv3/2d/RV3PathData.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/input/RV3InputManager.h"

namespace cameratest {

struct TestController : CameraLogic {
    using CameraLogic::CameraLogic;
    RV3Camera* GetGameCamera() const override { return &view; }
    void SetZoomPath(const std::string& data) {
        RV3PathChainBuilder chain;
        ParsePathData(data, [&chain](char command, RV3Vector& current, const float* values, int count) {
            return AppendPathCommand(command, current, values, count, &chain);
        });
        m_zoomPath = std::move(chain.head);
    }
    bool Hits() { return NearSliceHitsTerrain(view); }
    // Whether the binding of the slot's callback is held down (some press of it has not ended).
    bool Held(int32_t slot) const {
        return slot < static_cast<int32_t>(m_handles.size()) && m_handles[slot] && m_handles[slot]->IsActive();
    }
    mutable RV3Camera view{nullptr};
};

}  // namespace cameratest
