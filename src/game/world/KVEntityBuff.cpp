/*
 * Runs the life of one buff and turns it into icon geometry. Think drives a small state machine
 * from fade-in through the steady pulse to fade-out, and its result is the strength. AddBillboard
 * multiplies that strength into the vertex alpha and takes the texture rectangles from the buff's
 * type. The name tables translate between definition text, kind numbers and state names.
 */
#include "game/world/KVEntityBuff.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "game/world/KVEntityBuffType.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// A name's position is its kind number, so the order must match the BuffType enum. A new kind
// needs its name at the same place: a missing one would leave a null entry for the string
// comparison.
const char* const kBuffTypeNames[KVEntityBuff::kBuffTypeCount] = {
    "shipbeached", "routing", "surrender", "sprinting", "nosupply", "recruiting", "recruitsblocked",
    "recruitspending", "camping", "logisticsbuff", "lowstamina", "gathersupply", "moralebuff", "healingbuff",
    "unpaid", "lowmorale", "cantleave", "traderoutebuilding", "traderouteblocked", "hasgeneral", "unitsonboard",
    "hascargo", "roughwater", "waitingtoexit", "lockedincombat", "levelup", "rebellion", "impactblocked",
    "impactbonuscharging", "ruined", "homeless", "forest", "crowded", "truce", "truceviolator", "fire",
    "flankingpenalty", "aicontrol", "closetohome", "athome", "defensebonus", "shiphealth", "shipspeed",
};

const char* const kStateNames[4] = {"init", "active", "remove", ""};

// What the interface offers a buff to change; nothing here reads it yet.
[[maybe_unused]] const char* const kBuffEffectNames[4] = {"recruitment", "morale", "supplyconsumption", "speed"};

// Clamping first keeps the result within one byte, so it can be shifted into a colour. The
// fraction is cut off: 0.5 gives 127.
uint32_t Channel(float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

}  // namespace

std::array<KVBuffIconVertex, KVEntityBuff::kIconPoolVertices>& KVEntityBuff::IconPool() {
    static std::array<KVBuffIconVertex, kIconPoolVertices> pool{};
    return pool;
}

KVEntityBuff::KVEntityBuff(KVEntityBuffType* type) : RV3EntityBase(type) {
    // Only a starting value: SetFlashPeriod can change it for this buff alone. Without a type the
    // period stays 0 and the buff shines steadily.
    if (type) m_flashPeriod = type->GetFlashRate();
}

KVEntityBuff::~KVEntityBuff() = default;

KVEntityBuffType* KVEntityBuff::GetBuffType() const { return static_cast<KVEntityBuffType*>(GetType()); }

int32_t KVEntityBuff::BuffTypeFromString(const std::string& text) {
    for (int32_t kind = 0; kind < kBuffTypeCount; ++kind)
        if (strcasecmp(text.c_str(), kBuffTypeNames[kind]) == 0) return kind;
    RV3_THROW(RV3Exception, FormatString("Unknown buff type: %s", text.c_str()), "KVEntityBuff");
}

const char* KVEntityBuff::BuffTypeName(int32_t buffType) {
    return buffType >= 0 && buffType < kBuffTypeCount ? kBuffTypeNames[buffType] : "";
}

const char* KVEntityBuff::StateName(State state) {
    const auto index = static_cast<int32_t>(state);
    return index >= 0 && index < 4 ? kStateNames[index] : "";
}

void KVEntityBuff::Think(float elapsedMs) {
    const float seconds = elapsedMs / 1000.0f;
    // Read before the switch, so the think that moves Init to Active leaves the strength at 1 and
    // the pulse starts with the next one.
    bool steady = m_state == State::Active;
    switch (m_state) {
    case State::Finished:
        // The owner deletes it right after this think; until then it pulses as an active one.
        m_strength = 0;
        steady = true;
        break;
    case State::Init:
        if (m_strength >= 1) {
            m_state = State::Active;
            m_phase = 0;
        } else {
            // A rate of 2 per second: a think of 100 ms adds 0.2. The cap makes the test for 1
            // above succeed on the following think.
            m_strength = std::min(m_strength + 2 * seconds, 1.0f);
        }
        break;
    case State::Remove:
        if (m_strength <= 0) {
            m_state = State::Finished;
            m_phase = 0;
        } else {
            m_strength = std::max(m_strength - 2 * seconds, 0.0f);
        }
        break;
    case State::Active: break;
    }
    if (!steady) return;
    if (m_flashPeriod <= 0) {
        m_strength = 1;
        return;
    }
    // The remainder keeps the phase below one period however long the think was. With a period of
    // 2 s the strength is 1 at phase 0, 0.75 at 0.5, 0.5 at 1 and 0.75 again at 1.5.
    m_phase = std::fmod(m_phase + seconds, m_flashPeriod);
    const float half = m_flashPeriod * 0.5f;
    m_strength = m_phase < half ? 1.0f - 0.5f * m_phase / half : 0.5f + 0.5f * (m_phase - half) / half;
}

void KVEntityBuff::AddBillboard(const float centre[3], const float right[3], const float up[3], float alphaScale,
                                float sizeScale, KVBuffIconVertex*& cursor, int& remainingQuads) const {
    // The count is the only bound checked here, so the caller must keep it in step with the room
    // left behind the cursor.
    if (remainingQuads <= 0) return;
    const KVEntityBuffType* type = GetBuffType();
    // White with a varying alpha: strength 0.5 at scale 1 gives 0x7FFFFFFF.
    const uint32_t colour = Channel(m_strength * alphaScale) << 24 | 0xFFu << 16 | 0xFFu << 8 | 0xFFu;
    const float half = m_size * 0.5f * sizeScale;
    // Corners in the order top left, top right, bottom left, bottom right.
    const float across[4] = {-1, 1, -1, 1};
    const float down[4] = {1, 1, -1, -1};
    const KVEntityBuffType::Rect rects[3] = {type->GetTextureRect(), type->GetTextureRect2(),
                                             type->GetWipeTextureRect()};
    for (int corner = 0; corner < 4; ++corner) {
        KVBuffIconVertex& v = cursor[corner];
        for (int axis = 0; axis < 3; ++axis)
            v.position[axis] = centre[axis] + right[axis] * half * across[corner] + up[axis] * half * down[corner];
        v.colour = colour;
        float* slots[3] = {v.uv, v.uv2, v.uvWipe};
        for (int slot = 0; slot < 3; ++slot) {
            // The corner signs also pick the texture edge, so corner 0 gets left and top, corner 3
            // right and bottom.
            slots[slot][0] = across[corner] < 0 ? rects[slot].left : rects[slot].right;
            slots[slot][1] = down[corner] > 0 ? rects[slot].top : rects[slot].bottom;
        }
        v.value = m_value;
    }
    cursor += 4;
    --remainingQuads;
}
