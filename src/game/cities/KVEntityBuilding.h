#pragma once
// A building of any kind. Declared here is its construction stage, which
// pulling it down reads; the building's behaviour comes with the cities and
// buildings.

#include "game/world/KVHabitation.h"
#include "rv3/core/RV3Vector.h"

class KVEntityBuildingType;

class KVEntityBuilding : public KVHabitation {
public:
    explicit KVEntityBuilding(RV3App* app);
    ~KVEntityBuilding() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeBuilding || KVHabitation::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeBuilding; }

    // 0 before any building work.
    float GetConstructionStage() const { return m_constructionStage; }

    // What the strategy map's icon reads: the building's definition (none
    // shows no icon) and the red of its icon's colour, 0 to 1.
    virtual const KVEntityBuildingType* GetBuildingType() const { return nullptr; }
    virtual float GetMapColourValue() const { return 0.0f; }

    // Where brigades go in and come out; the radius of its definition's ground, which a brigade's
    // engagement distance is measured from (0 without a definition).
    const RV3Vector& GetEntrancePoint() const { return m_entrancePoint; }
    float GetTypeRadius() const;

protected:
    float     m_constructionStage = 0.0f;
    RV3Vector m_entrancePoint;
};
