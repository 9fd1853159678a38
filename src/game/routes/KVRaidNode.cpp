// A raid node's threat and its saved row.
#include "game/routes/KVRaidNode.h"

#include <algorithm>

#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Days over which the threat last seen at a node fades after its last raid.
constexpr float kThreatFadeDays = 60.0f;

}  // namespace

float KVRaidNode::GetThreat() const {
    const KVWorldContext* world = GetWorld();
    const float now = world ? world->Clock().GetGameDay() : 0.0f;
    const float fading = m_lastThreat * std::max(0.0f, kThreatFadeDays - (now - m_lastRaid)) / kThreatFadeDays;
    return std::max(m_threat, fading);
}

void KVRaidNode::Save(RV3XMLTree& element) {
    MakeBoundSerializer(&m_lastRaid, 0.0f).WriteElementNotify(L"lastraid", element);
    MakeBoundSerializer(&m_lastThreat, 0.0f).WriteElementNotify(L"lastthreat", element);
}

void KVRaidNode::Load(const RV3XMLTree& element) {
    MakeBoundSerializer(&m_lastRaid, 0.0f).ReadElementNotify(L"lastraid", element);
    MakeBoundSerializer(&m_lastThreat, 0.0f).ReadElementNotify(L"lastthreat", element);
}
