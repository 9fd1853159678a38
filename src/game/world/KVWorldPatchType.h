#pragma once
// The type of the game's terrain patch (class "worldpatch"): a terrain patch
// type that makes world patches and also answers 'WPCH'. It holds the
// patch's height samples like any terrain patch type.

#include <memory>

#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/core/RV3Base.h"

inline constexpr uint32_t kKVClassWPCH = RV3MakeId("WPCH");

class KVWorldPatchType : public RV3EntityTerrainPatchType {
public:
    KVWorldPatchType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVWorldPatchType() override;

    // A new world patch of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override {
        return classId == kKVClassWPCH || RV3EntityTerrainPatchType::IsA(classId);
    }
};
