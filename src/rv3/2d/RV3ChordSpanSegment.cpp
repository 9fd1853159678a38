#include "rv3/2d/RV3ChordSpanSegment.h"

#include <algorithm>

#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

void RV3ChordSpanSegment::SetEndFrom(const RV3PathSegment&) {}

void RV3ChordSpanSegment::Truncate(float d) { m_length = std::min(m_length, d); }

void RV3ChordSpanSegment::SetFromEnds(const RV3PathSegment&, const RV3PathSegment&) {}

void RV3ChordSpanSegment::SetEnds(const RV3Vector& start, const RV3Vector& end) {
    m_start           = start;
    m_end             = end;
    m_length          = Length(end - start);
    m_parameterLength = m_length;
}

float RV3ChordSpanSegment::ParameterAt(float d) const {
    // A span whose ends coincide (or that was never set) stays at its start.
    return m_parameterLength != 0.0f ? d / m_parameterLength : 0.0f;
}
