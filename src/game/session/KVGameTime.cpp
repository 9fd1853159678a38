/*
 * Advances the session clock by one frame per Update. Real time runs on even in a pause, while
 * game time is scaled by the chosen rate and added, as days, to both the calendar clock and the
 * day.
 */
#include "game/session/KVGameTime.h"

#include "game/world/KVSavedFields.h"

template class RV3BoundSerializerBase<KVGameTime>;

float KVGameTime::GetTimeRate() const {
    // A negative index or an empty rate table gives normal speed.
    if (m_timeRateIndex < 0 || static_cast<size_t>(m_timeRateIndex) >= m_timeRates.size()) return 1.0f;
    return m_timeRates[static_cast<size_t>(m_timeRateIndex)];
}

void KVGameTime::Update(float frameMs, float msecInDay) {
    ++m_frame.frame;
    m_frame.realMs = frameMs;
    m_frame.gameMs = (m_paused || m_pauseLock) ? 0.0f : frameMs * GetTimeRate();
    m_realClock += frameMs / 1000.0;
    // msecInDay must not be zero. With 60000, a 20 ms frame at rate 3 gives 60 ms, or 0.001 day.
    m_frame.gameDays = m_frame.gameMs / msecInDay;
    m_calendarClock += m_frame.gameDays;
    m_day += m_frame.gameDays;
}

// The day alone is saved; the rest of the clock is made again from it.
void RV3BoundSerializer<KVGameTime>::WriteXML(RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    m_value->VisitSavedFields(fields);
}

void RV3BoundSerializer<KVGameTime>::ReadXML(const RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    m_value->VisitSavedFields(fields);
}

void KVGameTime::VisitSavedFields(KVSavedFields& fields) { fields.Always(L"day", m_day); }
