#include "game/brigades/KVBrigadeType.h"

KVBrigadeType::KVBrigadeType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {}

KVBrigadeType::~KVBrigadeType() = default;
