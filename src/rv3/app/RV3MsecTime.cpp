/*
 * Reads the clock and converts the time to and from text by way of a plain 32-bit count, whose own
 * serializer does the formatting and parsing.
 */
#include "rv3/app/RV3MsecTime.h"

#include "platform/Clock.h"
#include "rv3/types/RV3BuiltInSerializer.h"

template class RV3BoundSerializerBase<RV3MsecTime>;

RV3MsecTime RV3MsecTime::Now() { return RV3MsecTime(plat::MsecNow()); }

void RV3BoundSerializer<RV3MsecTime>::ToString(std::wstring& out) {
    uint32_t milliseconds = *m_value;
    MakeBoundSerializer(&milliseconds).ToString(out);
}

void RV3BoundSerializer<RV3MsecTime>::FromString(const RV3StringRef& text) {
    uint32_t milliseconds = 0;
    MakeBoundSerializer(&milliseconds).FromString(text);
    *m_value = milliseconds;
}
