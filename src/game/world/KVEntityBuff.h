#pragma once
// An active buff on a commandable object: it fades in over half a second, pulses between full and
// half strength while active when it has a flash period, and fades out when removed; the owner
// deletes it once it has faded (state Finished). The world scene draws it as a billboard whose
// alpha is the strength.

#include <array>
#include <cstdint>
#include <string>

#include "rv3/core/RV3PtrList.h"
#include "rv3/entities/RV3EntityBase.h"

class KVCmdObject;
class KVEntityBuffType;

// One corner of a buff icon as the world scene's icon shader reads it.
struct KVBuffIconVertex {
    float    position[3] = {0, 0, 0};
    uint32_t colour = 0;  // ARGB
    float    uv[2] = {0, 0};      // the type's texture rectangle
    float    uv2[2] = {0, 0};     // its second rectangle
    float    uvWipe[2] = {0, 0};  // its wipe rectangle
    float    value = 0;           // the buff's value
};

class KVEntityBuff : public RV3EntityBase {
public:
    enum class State : int32_t { Init = 0, Active = 1, Remove = 2, Finished = 3 };

    // The kinds of buff, in the order of their bits in an object's buff mask.
    enum BuffType : int32_t {
        kShipBeached, kRouting, kSurrender, kSprinting, kNoSupply, kRecruiting, kRecruitsBlocked,
        kRecruitsPending, kCamping, kLogisticsBuff, kLowStamina, kGatherSupply, kMoraleBuff, kHealingBuff,
        kUnpaid, kLowMorale, kCantLeave, kTradeRouteBuilding, kTradeRouteBlocked, kHasGeneral, kUnitsOnBoard,
        kHasCargo, kRoughWater, kWaitingToExit, kLockedInCombat, kLevelUp, kRebellion, kImpactBlocked,
        kImpactBonusCharging, kRuined, kHomeless, kForest, kCrowded, kTruce, kTruceViolator, kFire,
        kFlankingPenalty, kAIControl, kCloseToHome, kAtHome, kDefenseBonus, kShipHealth, kShipSpeed,
        kBuffTypeCount
    };

    // The icons of one frame share this pool.
    static constexpr int kIconPoolVertices = 3000;
    static std::array<KVBuffIconVertex, kIconPoolVertices>& IconPool();

    explicit KVEntityBuff(KVEntityBuffType* type);
    ~KVEntityBuff() override;

    // The kind named (ignoring case); raises "Unknown buff type: %s".
    static int32_t BuffTypeFromString(const std::string& text);
    // The kind's name, or "" outside the table.
    static const char* BuffTypeName(int32_t buffType);
    // The state's name: "init", "active", "remove", or "" for a finished buff.
    static const char* StateName(State state);

    KVEntityBuffType* GetBuffType() const;

    // Advances the fade and the pulse by elapsedMs.
    void Think(float elapsedMs) override;
    // Starts the fade-out.
    void Remove() { m_state = State::Remove; }
    // Writes the icon as four vertices at the cursor, centred on centre along the two unit axes,
    // when a quad remains; moves the cursor on by four and counts the quad.
    void AddBillboard(const float centre[3], const float right[3], const float up[3], float alphaScale,
                      float sizeScale, KVBuffIconVertex*& cursor, int& remainingQuads) const;

    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }
    const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& GetOwner() const { return m_owner; }
    void SetOwner(const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& owner) { m_owner = owner; }
    // The amount the owner passed; written into every icon vertex.
    float GetValue() const { return m_value; }
    void SetValue(float value) { m_value = value; }
    // Seconds per blink; 0 or less does not blink.
    float GetFlashPeriod() const { return m_flashPeriod; }
    void SetFlashPeriod(float period) { m_flashPeriod = period; }
    // The icon's alpha, 0..1.
    float GetStrength() const { return m_strength; }
    float GetPhase() const { return m_phase; }
    float GetSize() const { return m_size; }

protected:
    State                                        m_state       = State::Init;
    RV3PtrListIterTypes::tracked_iterator<KVCmdObject> m_owner;
    float                                        m_size        = 0.4f;
    float                                        m_strength    = 0.0f;
    float                                        m_phase       = 0.0f;
    float                                        m_value       = 0.0f;
    float                                        m_flashPeriod = 0.0f;
};
