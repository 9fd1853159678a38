/*
 * Saves and restores the plate list by binding one list serializer, set up alike for both
 * directions, to the manager's own list.
 */
#include "game/map/KVPressurePlateManager.h"

#include "game/map/KVPressurePlateDynamic.h"
#include "game/map/KVPressurePlateStatic.h"
#include "rv3/types/RV3BoundSerializerPtrList.h"

template class RV3BoundSerializerBase<KVPressurePlateManager>;

namespace {

RV3Serializer<RV3PtrList<KVPressurePlate>> PlateListSerializer() {
    RV3Serializer<RV3PtrList<KVPressurePlate>> plates;
    // Saved games hold these names; after a change here, elements under the old name would be
    // skipped on reading.
    plates.Map(RV3Serializer<KVPressurePlateStatic>(), L"static").Map(RV3Serializer<KVPressurePlateDynamic>(), L"dynamic");
    return plates;
}

}  // namespace

void RV3BoundSerializer<KVPressurePlateManager>::WriteXML(RV3XMLTree& tree) {
    PlateListSerializer().Bind(&m_value->Plates()).WriteXML(tree);
}

void RV3BoundSerializer<KVPressurePlateManager>::ReadXML(const RV3XMLTree& tree) {
    PlateListSerializer().Bind(&m_value->Plates()).ReadXML(tree);
}
