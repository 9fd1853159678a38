#pragma once
// A brigade's definition. The attributes that containers, supply sharing,
// captures and the general pool read are declared here; the definition's
// loader fills them.

#include <array>
#include <cstdint>

#include "base/RV3FourCC.h"
#include "game/brigades/KVFormations.h"
#include "rv3/entities/RV3EntityBaseType.h"

class KVBrigadeType : public RV3EntityBaseType {
public:
    enum class Subclass : int32_t {
        General  = 1,
        Worker   = 2,
        Catapult = 3,
        Sheep    = 4,
        Migrant  = 5,
        Caravan  = 6,
        Trireme  = 7,
        Escort   = 8,
        Slave    = 9,
    };

    // The class id of brigade types in type lookups.
    static constexpr uint32_t kClassId = RV3MakeId("BRGD");

    KVBrigadeType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVBrigadeType() override;

    bool IsA(uint32_t classId) const override { return classId == kClassId || RV3EntityBaseType::IsA(classId); }

    Subclass GetSubclass() const { return m_subclass; }
    // The two attack values; a brigade whose type has neither above 0 cannot fight.
    float GetMeleeAttack() const { return m_meleeAttack; }
    float GetRangedAttack() const { return m_rangedAttack; }
    // "containerorder": brigades with a higher value are listed first in a container.
    uint32_t GetContainerOrder() const { return m_containerOrder; }
    // "capturable": a faction that takes the brigade makes it its own.
    bool IsCapturable() const { return m_capturable; }
    // "constcostperday" in whole gold, halves rounded up; twice that when doubled.
    int32_t GetDailyCost(bool doubled) const;

    // The formation type the brigade takes for a kind; null when the type has none (never for None).
    KVEntityFormationType* GetFormationType(FormationKind kind) const {
        const auto index = static_cast<std::size_t>(kind);
        return index > 0 && index < m_formations.size() ? m_formations[index] : nullptr;
    }
    // "defaultformation": the kind a brigade takes when no other is chosen.
    FormationKind GetDefaultFormation() const { return m_defaultFormation; }
    // "groupposrank": where a brigade stands in a group's rows (10 and above the battle line).
    float GetGroupPosRank() const { return m_groupPosRank; }

    // "constmissilerange": how far its units shoot.
    float GetMissileRange() const { return m_missileRange; }

    // What the build button shows of the type.
    struct BuildValues {
        uint32_t article            = 0;     // "article"
        uint32_t unitCount          = 0;     // "basenumunits"
        float    recruitsPerMan     = 0.0f;  // "constrecruitsperman"
        float    hitPoints          = 0.0f;  // "consthitpoints"
        float    meleeDamagePerDay  = 0.0f;  // "constmeleedamageperday"
        float    missileDamage      = 0.0f;  // "constmissiledamageperthrow"
        float    missileDefence     = 0.0f;  // "constmissiledefence", a fraction
        float    initiative         = 0.0f;  // "constinitiative"
        float    logistics          = 0.0f;  // "constlogistics"
        float    heroics            = 0.0f;  // "constheroics"
        float    engineering        = 0.0f;  // "constengineering"
        bool     earnsExperience    = false; // "earnxp"
        bool     buildForCaptor     = false; // "buildcaptorfaction": the captor pays no double cost
    };
    const BuildValues& GetBuildValues() const { return m_build; }

    // What its units take from the type: "keepnativecolour" (they wear their own faction's colours
    // also while captured) and "faceslot", the range of face slots (first, last) they choose from.
    bool KeepsNativeColour() const { return m_keepNativeColour; }
    const std::array<int32_t, 2>& GetFaceSlots() const { return m_faceSlots; }
    // What the units' missile defence reads of the type: "movestyle" (0 default, 1 "vehicle",
    // 2 "ship", 3 "phalangite", 4 "cavalry").
    int32_t GetMoveStyle() const { return m_moveStyle; }
    // "alwaysswarm": its units leave the formation to close with their enemies.
    bool AlwaysSwarms() const { return m_alwaysSwarm; }
    static constexpr int32_t kMoveStyleCavalry = 4;
    // "blockimpact": a charge into its brigades gains no bonus. "carrycargo": its units carry packs.
    bool BlocksImpact() const { return m_blockImpact; }
    bool CarriesCargo() const { return m_carryCargo; }

protected:
    Subclass m_subclass       = Subclass::Worker;
    float    m_meleeAttack    = 0.0f;
    float    m_rangedAttack   = 0.0f;
    uint32_t m_containerOrder = 0;
    bool     m_capturable     = false;
    float    m_dailyCost      = 0.0f;
    std::array<KVEntityFormationType*, kFormationKindCount> m_formations{};  // not owned
    FormationKind m_defaultFormation = FormationKind::Line;
    float         m_groupPosRank     = -10.0f;
    BuildValues   m_build;
    float         m_missileRange = 0.0f;
    bool                   m_keepNativeColour = false;
    std::array<int32_t, 2> m_faceSlots{0, 0};
    int32_t       m_moveStyle    = 0;
    bool          m_alwaysSwarm  = false;
    bool          m_blockImpact  = false;
    bool          m_carryCargo   = false;
};
