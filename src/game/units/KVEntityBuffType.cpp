/*
 * Keeps the definitions in a fixed table of 64 slots that holds plain pointers and owns none of
 * them.
 */
#include "game/units/KVEntityBuffType.h"

namespace {

std::array<KVEntityBuffType*, KVEntityBuffType::kMaxBuffTypes>& BuffTypeTable() {
    // Created empty on first use, so registration works during static initialisation too.
    static std::array<KVEntityBuffType*, KVEntityBuffType::kMaxBuffTypes> table{};
    return table;
}

}  // namespace

KVEntityBuffType::KVEntityBuffType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {}

// A dying definition leaves no dangling entry behind.
KVEntityBuffType::~KVEntityBuffType() {
    // All slots are searched because Register accepts the same definition under several numbers.
    for (KVEntityBuffType*& entry : BuffTypeTable())
        if (entry == this) entry = nullptr;
}

KVEntityBuffType* KVEntityBuffType::Find(int32_t buffType) {
    if (buffType < 0 || buffType >= kMaxBuffTypes) return nullptr;
    return BuffTypeTable()[static_cast<size_t>(buffType)];
}

void KVEntityBuffType::Register(int32_t buffType, KVEntityBuffType* type) {
    if (buffType < 0 || buffType >= kMaxBuffTypes) return;
    BuffTypeTable()[static_cast<size_t>(buffType)] = type;
}
