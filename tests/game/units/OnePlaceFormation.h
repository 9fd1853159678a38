#pragma once
// A formation of one place at its brigade's origin, for unit tests whose
// brigades each stand in one spot.

#include "game/brigades/KVFormations.h"

namespace kvunittest {

inline KVEntityFormationType& OnePlaceFormationType() {
    static KVEntityFormationType type(nullptr, nullptr);
    return type;
}

struct OnePlace : KVEntityFormation {
    OnePlace() : KVEntityFormation(&OnePlaceFormationType()) {
        OnePlaceFormationType().AddInstance();
        m_positions.push_back(FormationPos());
    }
    float GetMinWidth() const override { return 0.0f; }
    float GetHalfWidth() const override { return 0.0f; }
    void Arrange(float, int32_t) override {}
    void SetSpacing(float col, float row) {
        m_colspace = col;
        m_rowspace = row;
    }
};

}  // namespace kvunittest
