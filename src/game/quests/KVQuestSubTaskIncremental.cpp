/*
 * Turns a record's stored fraction into a rounded status percentage and a done state, and leaves
 * all XML reading and writing to the base subtask's serializer.
 */
#include "game/quests/KVQuestSubTaskIncremental.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

#include "game/quests/KVQuestStatusMarkup.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

// The header declares this instantiation extern, so the one definition has to stand here or users
// of the serializer fail to link.
template class RV3BoundSerializerBase<KVQuestSubTaskIncremental>;

std::unique_ptr<RV3XMLTree> KVQuestSubTaskIncremental::BuildStatusMarkup() {
    std::unique_ptr<RV3XMLTree> markup = KVQuestSubTask::BuildStatusMarkup();
    const float progress = data ? static_cast<const KVQuestSubTaskIncrementalData*>(data)->progress : 0.0f;
    // Rounds to the nearest ten: 0.34 shows 30, while 0.96 already shows 100 although
    // IsAccomplished still waits for 1.
    const long tens = std::min(std::lround(progress * 10.0f) * 10L, 100L);
    KVQuestStatusMarkup::SetText(*markup, L"progress", std::to_wstring(tens));
    return markup;
}

std::unique_ptr<KVQuestSubTaskData> KVQuestSubTaskIncremental::NewData() const {
    return std::make_unique<KVQuestSubTaskIncrementalData>();
}

// Only the exact type passes, not a class derived from it. The unchecked static_casts above and
// below rely on this.
bool KVQuestSubTaskIncremental::AcceptsData(const KVQuestSubTaskData& record) const {
    return typeid(record) == typeid(KVQuestSubTaskIncrementalData);
}

bool KVQuestSubTaskIncremental::IsAccomplished() const {
    return data && static_cast<const KVQuestSubTaskIncrementalData*>(data)->progress >= 1.0f;
}

float KVQuestSubTaskIncremental::GetCompletionDate() const { return data ? data->completiondate : 0.0f; }

void RV3BoundSerializer<KVQuestSubTaskIncremental>::WriteXML(RV3XMLTree& tree) {
    RV3Serializer<KVQuestSubTask>().Bind(m_value).WriteXMLNotify(tree);
}

void RV3BoundSerializer<KVQuestSubTaskIncremental>::ReadXML(const RV3XMLTree& tree) {
    RV3Serializer<KVQuestSubTask>().Bind(m_value).ReadXMLNotify(tree);
}
