#pragma once
// The leaf of RV3Point. In XML a point is two child elements, "x" then "y",
// each a typed integer; reading takes each from its element when there is
// one (the last of several), and a coordinate without an element keeps its
// value. A point has no single-text form, so it is never an attribute or a
// command parameter ("Could not serialize").

#include "rv3/core/RV3Point.h"
#include "rv3/types/RV3BoundSerializerBase.h"

template <>
class RV3BoundSerializer<RV3Point> : public RV3BoundSerializerBase<RV3Point> {
public:
    using RV3BoundSerializerBase<RV3Point>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in RV3BoundSerializerPoint.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<RV3Point>;
