/*
 * Saves and loads a link between two brigades as three attributes, whose names must agree in both
 * methods.
 */
#include "game/session/BrigadeLink.h"

template class RV3BoundSerializerBase<BrigadeLink>;

void RV3BoundSerializer<BrigadeLink>::WriteXML(RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->brigade1Id).WriteAttributeNotify(L"brigade1-id", tree);
    // The order of the IDs matters: the side is told from the first brigade, so swapping them
    // would turn the link around.
    MakeBoundSerializer(&m_value->brigade2Id).WriteAttributeNotify(L"brigade2-id", tree);
    MakeBoundSerializer(&m_value->linkDir).WriteAttributeNotify(L"linkdir", tree);
}

void RV3BoundSerializer<BrigadeLink>::ReadXML(const RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->brigade1Id).ReadAttributeNotify(L"brigade1-id", tree);
    MakeBoundSerializer(&m_value->brigade2Id).ReadAttributeNotify(L"brigade2-id", tree);
    MakeBoundSerializer(&m_value->linkDir).ReadAttributeNotify(L"linkdir", tree);
}
