#pragma once
// A faction's definition. Declared here is the interface colour that
// objects of the faction take; the definition's other keys, its loader and
// its portrait sprite come with the factions.

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/xml/RV3Color.h"

class KVEntityFactionType : public RV3EntityBaseType {
public:
    KVEntityFactionType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityFactionType() override;

    // "guicolour": the faction's colour on the interface; transparent black when not given.
    const RV3Color& GetGuiColour() const { return m_guiColour; }
    // "shieldslot": the faction's cell in the faction portrait atlas (16 columns, 32 rows).
    int32_t GetShieldSlot() const { return m_shieldSlot; }

    // What the faction's units wear: "unitcolour", two colour sets a unit's team colour is blended
    // between (all 0 when the key is absent), and "unitshields", the range of shield slots (first,
    // last) for each shield type (normal, peltast, sail).
    const std::array<RV3Color, 2>& GetUnitColours() const { return m_unitColours; }
    std::pair<int32_t, int32_t> GetUnitShields(int32_t shieldType) const {
        return shieldType >= 0 && shieldType < 3 ? m_unitShields[static_cast<size_t>(shieldType)]
                                                 : std::pair<int32_t, int32_t>{0, 0};
    }

    // The name of the sprite type the faction defines for its shield, which
    // tables name in their markup; empty until the factions define it.
    virtual std::wstring GetShieldSpriteName() const { return {}; }

    // "recruitmentbias": what the faction's cities add to the recruitment rate, 0 unless set.
    float GetRecruitmentBias() const { return m_recruitmentBias; }
    void SetRecruitmentBias(float bias) { m_recruitmentBias = bias; }

protected:
    float m_recruitmentBias = 0.0f;
    RV3Color m_guiColour{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t  m_shieldSlot = 0;
    std::array<RV3Color, 2> m_unitColours{RV3Color{0, 0, 0, 0}, RV3Color{0, 0, 0, 0}};
    std::array<std::pair<int32_t, int32_t>, 3> m_unitShields{};
};
