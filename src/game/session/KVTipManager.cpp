#include "game/session/KVTipManager.h"

#include "rv3/core/RV3StringUtils.h"

template class RV3BoundSerializerBase<KVTipManager>;

const std::array<const char*, KVTipManager::kTopicCount> KVTipManager::TopicKeys = {
    "merginggenerals", "resupply", "unitdefeated", "outoffood", "outofmorale", "enemysurrendered",
    "outofgold", "outofrecruits", "building", "shrines", "mines", "forts",
    "skills", "groups", "migrants", "winter", "milkripe", "walls",
    "fires", "kestrionobjectives", "homeless", "charging", "flanking", "raiding",
};

void RV3BoundSerializer<KVTipManager>::WriteXML(RV3XMLTree& tree) {
    for (std::size_t topic = 0; topic < KVTipManager::kTopicCount; ++topic)
        MakeBoundSerializer(&m_value->m_shown[topic], false)
            .WriteElementNotify(ToWide(KVTipManager::TopicKeys[topic]), tree);
}

void RV3BoundSerializer<KVTipManager>::ReadXML(const RV3XMLTree& tree) {
    for (std::size_t topic = 0; topic < KVTipManager::kTopicCount; ++topic)
        MakeBoundSerializer(&m_value->m_shown[topic], false)
            .ReadElementNotify(ToWide(KVTipManager::TopicKeys[topic]), tree);
}

void KVTipManager::ShowTip(std::size_t topic, RV3EntityGUIScene* scene) {
    if (IsShown(topic) || !scene) return;
}
