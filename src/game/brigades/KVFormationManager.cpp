#include "game/brigades/KVFormationManager.h"

template class RV3BoundSerializerBase<KVFormationManager::LinkDir>;
template class RV3BoundSerializerEnum<KVFormationManager::LinkDir>;
template class RV3BoundSerializer<KVFormationManager::LinkDir>;
