// The world's news that no case listens to: every report the interface must answer is heard and
// dropped. A case's recording derives from it and overrides only what it watches.
#pragma once

#include <cstdint>
#include <memory>

#include "game/world/KVWorldEvents.h"

namespace kvtest {

struct SilentWorldEvents : KVWorldEvents {
    void UnitAttacked(KVCmdObject&) override {}
    void PlayInterfaceSound(int32_t) override {}
    void FocusCamera(const RV3Vector&) override {}
    void MoveCamera(const RV3Vector&, float, bool, float) override {}
    RV3PtrListIterTypes::tracked_iterator<KVTagBase> AddObjectTag(
        const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>&) override {
        return {};
    }
    float GetFogBlend() const override { return 0.0f; }
    void AddFloatingTag(const RV3MacroString&, const RV3Vector3D&, const RV3Vector3D&) override {}
    void ShowLevelUp(KVBrigade&) override {}
    void AddLogMessage(std::unique_ptr<RV3XMLTree>, int32_t) override {}
    void ShowTip(int32_t) override {}
};

}  // namespace kvtest
