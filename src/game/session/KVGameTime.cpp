#include "game/session/KVGameTime.h"

template class RV3BoundSerializerBase<KVGameTime>;

void RV3BoundSerializer<KVGameTime>::WriteXML(RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->m_day).WriteElementNotify(L"day", tree);
}

void RV3BoundSerializer<KVGameTime>::ReadXML(const RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->m_day).ReadElementNotify(L"day", tree);
}
