#pragma once
// The game's calendar time. So far it holds the day count, the one value of
// the calendar that saved games keep: days since the calendar's start, with
// fractions of a day. Saved as one child element "day"; an element without
// "day" leaves the count as it was.

#include "rv3/types/RV3BoundSerializer.h"

class KVGameTime {
public:
    // Days since the calendar's start.
    float GetDay() const { return m_day; }
    void SetDay(float day) { m_day = day; }

private:
    friend class RV3BoundSerializer<KVGameTime>;

    float m_day = 0.0f;
};

template <>
class RV3BoundSerializer<KVGameTime> : public RV3BoundSerializerBase<KVGameTime> {
public:
    using RV3BoundSerializerBase<KVGameTime>::RV3BoundSerializerBase;

    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in KVGameTime.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVGameTime>;
