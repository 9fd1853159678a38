#pragma once
// An outpost: a small building that costs its owner gold every day ("constoutpostcostperday")
// and can be abandoned at any stage.
// Its definition (class "outpost", code OPST) reads the building's keys only.

#include "game/cities/KVBuildingDailyCost.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"

class KVEntityOutpostType : public KVEntityBuildingType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("OPST");

    using KVEntityBuildingType::KVEntityBuildingType;

    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityBuildingType::IsA(classId); }
    // An outpost of this definition.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool AllowsOwnNameTexts() const override { return false; }
};

class KVEntityOutpost : public KVDailyCostBuilding {
public:
    explicit KVEntityOutpost(RV3App* app, KVEntityOutpostType* type = nullptr)
        : KVWorldObject(app), KVDailyCostBuilding(app, type, CostTexts{5766, 5307, 5308}) {}
    ~KVEntityOutpost() override = default;

    bool IsKindOf(int32_t code) const override { return code == kTypeOutpost || KVEntityBuilding::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeOutpost; }
    int32_t GetAbandonAvailability() const override;

protected:
    float DailyCost() const override;
};
