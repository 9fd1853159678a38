#include "game/commands/KVEntityCommandType.h"

#include "game/commands/KVEntityCommand.h"
#include "rv3/entities/RV3EntityClassIds.h"

KVEntityCommandType::KVEntityCommandType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {}

KVEntityCommandType::~KVEntityCommandType() = default;

std::unique_ptr<RV3EntityBase> KVEntityCommandType::CreateInstance() {
    return std::make_unique<KVEntityCommand>(this);
}

bool KVEntityCommandType::IsA(uint32_t classId) const {
    return classId == KVEntityCommand::kClassId || RV3EntityBaseType::IsA(classId);
}
