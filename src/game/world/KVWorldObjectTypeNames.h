/*
 * Ties the type codes to the text that stands for them in data, through the enum serializer's name
 * table.
 */
#pragma once
// The world-object kinds by the names quest data gives them ("endobjtype"):
// names compare exactly; a value without a name cannot be written.

#include "game/world/KVWorldObject.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

// A new enumerator needs its own pair here before data can name it. The text need not match the
// constant's name: code 13 is kTypeTerrainProp but reads as "prop". Pyre and depot are listed
// although their codes, 15 and 18, have no class, so a name that reads well does not prove that
// objects of its kind exist.
RV3_ENUM_NAMES(KVWorldObject::WorldObjectType,
               {"worldobj", KVWorldObject::WorldObjectType::WorldObj},
               {"cmdobj", KVWorldObject::WorldObjectType::CmdObj},
               {"mobileobj", KVWorldObject::WorldObjectType::MobileObj},
               {"unit", KVWorldObject::WorldObjectType::Unit},
               {"brigade", KVWorldObject::WorldObjectType::Brigade},
               {"city", KVWorldObject::WorldObjectType::City},
               {"building", KVWorldObject::WorldObjectType::Building},
               {"cargopile", KVWorldObject::WorldObjectType::CargoPile},
               {"farm", KVWorldObject::WorldObjectType::Farm},
               {"mine", KVWorldObject::WorldObjectType::Mine},
               {"fort", KVWorldObject::WorldObjectType::Fort},
               {"villa", KVWorldObject::WorldObjectType::Villa},
               {"prop", KVWorldObject::WorldObjectType::Prop},
               {"traderoute", KVWorldObject::WorldObjectType::TradeRoute},
               {"pyre", KVWorldObject::WorldObjectType::Pyre},
               {"shrine", KVWorldObject::WorldObjectType::Shrine},
               {"outpost", KVWorldObject::WorldObjectType::Outpost},
               {"depot", KVWorldObject::WorldObjectType::Depot},
               {"raidnode", KVWorldObject::WorldObjectType::RaidNode});
