#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestRewardSupport.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3ElementTrail.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVQuestObjective>;

// Named, not anonymous: the unity build joins this file with others.
namespace kvobjectivedefinition {

constexpr uint32_t kPositionCells = 8;

}  // namespace kvobjectivedefinition

void KVQuestObjective::SetPosition(const RV3Vector& point) {
    position = point;
    patch = nullptr;
    cell = 0;
    KVWorldContext* world = KVWorldContext::Of(app);
    if (!world) return;
    uint32_t column = 0, row = 0;
    world->Ground().GetPatchCell(point.x, point.y, column, row, cell, kvobjectivedefinition::kPositionCells);
    patch = world->Ground().GetWorldPatch(column, row);
}

RV3FileManager* RV3Serializer<KVQuestObjective>::GetFiles() const {
    if (m_files) return m_files;
    return m_app ? m_app->GetFileManager() : nullptr;
}
