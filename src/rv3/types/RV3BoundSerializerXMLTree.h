#pragma once
// The leaf of a value that is itself an XML tree (a brigade's running
// command, the message log): written as a deep copy of the value's name,
// attributes and children into the element, read back as a deep copy of the
// element. Through WriteElement the field's name replaces the value's own.
// A tree has no text form, so attributes and parameters fail with "Could not
// serialize".

#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/xml/RV3XMLTree.h"

template <>
class RV3BoundSerializer<RV3XMLTree> : public RV3BoundSerializerBase<RV3XMLTree> {
public:
    using RV3BoundSerializerBase<RV3XMLTree>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};
