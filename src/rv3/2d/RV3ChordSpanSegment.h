#pragma once
// What the Hermite and Catmull-Rom spans share: a cubic drawn between two
// points whose length is the chord and whose curve parameter runs from 0 at
// the start point to 1 at the end point over that chord, even after the
// length is truncated. Neighbours never reshape such a span.

#include "rv3/2d/RV3PathSegment.h"

class RV3ChordSpanSegment : public RV3PathSegment {
public:
    // Does nothing.
    void SetEndFrom(const RV3PathSegment& other) override;
    // Lowers the length only; the end point stays.
    void Truncate(float d) override;
    // Does nothing.
    void SetFromEnds(const RV3PathSegment& first, const RV3PathSegment& last) override;

protected:
    RV3ChordSpanSegment() = default;

    // Sets the end points; length and parameter length become the chord.
    void SetEnds(const RV3Vector& start, const RV3Vector& end);
    // The curve parameter at local distance d.
    float ParameterAt(float d) const;

private:
    float m_parameterLength = 0.0f;
};
