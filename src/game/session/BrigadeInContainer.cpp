/*
 * Saves and loads a brigade's place in its container through the serializers of the two ID fields;
 * writer and reader must use the same attribute names, or a saved pair would not come back.
 */
#include "game/session/BrigadeInContainer.h"

template class RV3BoundSerializerBase<BrigadeInContainer>;

void RV3BoundSerializer<BrigadeInContainer>::WriteXML(RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->brigadeId).WriteAttributeNotify(L"brigade-id", tree);
    MakeBoundSerializer(&m_value->containerId).WriteAttributeNotify(L"container-id", tree);
}

void RV3BoundSerializer<BrigadeInContainer>::ReadXML(const RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->brigadeId).ReadAttributeNotify(L"brigade-id", tree);
    MakeBoundSerializer(&m_value->containerId).ReadAttributeNotify(L"container-id", tree);
}
