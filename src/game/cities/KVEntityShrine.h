#pragma once
// A shrine: a small building whose upkeep ("constshrineincomeperday") shows as a daily cost;
// its stages' buffs reach its own faction's forts and cities too. Ruins cannot be abandoned.
// Its definition (class "shrine", code SHRN) reads the building's keys only.

#include "game/cities/KVBuildingDailyCost.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"

class KVEntityShrineType : public KVEntityBuildingType {
public:
    static constexpr uint32_t kClassId = RV3MakeId("SHRN");

    using KVEntityBuildingType::KVEntityBuildingType;

    bool IsA(uint32_t classId) const override { return classId == kClassId || KVEntityBuildingType::IsA(classId); }
    // A shrine of this definition.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
};

class KVEntityShrine : public KVDailyCostBuilding {
public:
    explicit KVEntityShrine(RV3App* app, KVEntityShrineType* type = nullptr)
        : KVWorldObject(app), KVDailyCostBuilding(app, type, CostTexts{5767, 5319, 5320}) {}
    ~KVEntityShrine() override = default;

    bool IsKindOf(int32_t code) const override { return code == kTypeShrine || KVEntityBuilding::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeShrine; }
    int32_t GetAbandonAvailability() const override;

protected:
    float DailyCost() const override;
};
