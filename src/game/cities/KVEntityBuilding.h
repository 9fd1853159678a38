#pragma once
// A building of any kind. Declared here is its construction stage, which
// pulling it down reads; the building's behaviour comes with the cities and
// buildings.

#include "game/world/KVHabitation.h"

class KVEntityBuilding : public KVHabitation {
public:
    explicit KVEntityBuilding(RV3App* app);
    ~KVEntityBuilding() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeBuilding || KVHabitation::IsKindOf(code); }
    int32_t GetObjectType() const override { return kTypeBuilding; }

    // 0 before any building work.
    float GetConstructionStage() const { return m_constructionStage; }

protected:
    float m_constructionStage = 0.0f;
};
