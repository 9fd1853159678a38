/*
 * Both directions are one Assign, with source and target swapped.
 */
#include "rv3/types/RV3BoundSerializerXMLTree.h"

void RV3BoundSerializer<RV3XMLTree>::WriteXML(RV3XMLTree& tree) { tree.Assign(*m_value); }

void RV3BoundSerializer<RV3XMLTree>::ReadXML(const RV3XMLTree& tree) { m_value->Assign(tree); }
