#pragma once
// An active buff on a commandable object: it fades in, blinks while active
// and fades out when removed. Its think, which advances the fade, comes with
// the effects; what a commandable object reads and sets is declared here.

#include <cstdint>

#include "rv3/core/RV3PtrList.h"
#include "rv3/entities/RV3EntityBase.h"

class KVCmdObject;
class KVEntityBuffType;

class KVEntityBuff : public RV3EntityBase {
public:
    enum class State : int32_t { Init = 0, Active = 1, Remove = 2, Finished = 3 };

    explicit KVEntityBuff(KVEntityBuffType* type);
    ~KVEntityBuff() override;

    KVEntityBuffType* GetBuffType() const;

    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }
    const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& GetOwner() const { return m_owner; }
    void SetOwner(const RV3PtrListIterTypes::tracked_iterator<KVCmdObject>& owner) { m_owner = owner; }
    // The buff's strength.
    float GetValue() const { return m_value; }
    void SetValue(float value) { m_value = value; }
    // Seconds per blink; 0 or less does not blink.
    float GetFlashPeriod() const { return m_flashPeriod; }
    void SetFlashPeriod(float period) { m_flashPeriod = period; }

protected:
    State                                        m_state       = State::Init;
    RV3PtrListIterTypes::tracked_iterator<KVCmdObject> m_owner;
    float                                        m_value       = 0.0f;
    float                                        m_flashPeriod = 0.0f;
};
