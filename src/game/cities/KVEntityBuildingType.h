#pragma once
// A building's definition. Declared here is what the strategy map's icons
// read, the keys "spritesize" (two floats, 0 0) and "spriteuvs" (four
// floats, 0 0 0 0); the rest of the definition and the buildings it makes
// come with the cities and buildings.

#include <array>

#include "rv3/entities/RV3EntityBaseType.h"

class KVEntityBuildingType : public RV3EntityBaseType {
public:
    KVEntityBuildingType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityBuildingType() override;

    // The icon's size in map units; a width of 0 shows no icon.
    const std::array<float, 2>& GetSpriteSize() const { return m_spriteSize; }
    // The icon's rectangle in the map's object texture (u1, v1, u2, v2).
    const std::array<float, 4>& GetSpriteUVs() const { return m_spriteUVs; }
    // The radius of the ground its buildings stand on.
    float GetRadius() const { return m_radius; }

protected:
    float m_radius = 0.0f;

private:
    std::array<float, 2> m_spriteSize{};
    std::array<float, 4> m_spriteUVs{};
};
