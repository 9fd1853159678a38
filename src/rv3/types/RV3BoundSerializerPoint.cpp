/*
 * Maps a point to two child elements by binding a temporary leaf directly to each coordinate.
 */
#include "rv3/types/RV3BoundSerializerPoint.h"

#include "rv3/types/RV3BuiltInSerializer.h"

template class RV3BoundSerializerBase<RV3Point>;

void RV3BoundSerializer<RV3Point>::WriteXML(RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->x).WriteElementNotify(L"x", tree);
    MakeBoundSerializer(&m_value->y).WriteElementNotify(L"y", tree);
}

// The names must match those in WriteXML, or written coordinates would not be found.
void RV3BoundSerializer<RV3Point>::ReadXML(const RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->x).ReadElementNotify(L"x", tree);
    MakeBoundSerializer(&m_value->y).ReadElementNotify(L"y", tree);
}
