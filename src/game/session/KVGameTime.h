#pragma once
// The game's time record: a real clock that runs also while the game is
// paused, and a calendar clock and game day that advance by the frame time
// scaled by the current time rate and stand still while paused. Saved as one
// child element "day", the only value saved games keep; an element without
// "day" leaves the day as it was.

#include <cstdint>
#include <vector>

#include "game/world/KVFrameTime.h"
#include "rv3/types/RV3BoundSerializer.h"

class KVSavedFields;
class RV3App;

class KVGameTime {
public:
    // Clocks, frame times and indexes at 0, not paused, no time rates.
    explicit KVGameTime(RV3App* app = nullptr) : m_app(app) {}

    // Advances the clocks by one frame of frameMs milliseconds, a game day
    // lasting msecInDay milliseconds at the normal rate.
    void Update(float frameMs, float msecInDay);

    // Days since the calendar's start, with fractions of a day.
    float GetDay() const { return m_day; }
    void SetDay(float day) { m_day = day; }
    // Calendar days advanced since the session's start (frozen while paused).
    float GetCalendarClock() const { return m_calendarClock; }
    // Real seconds since the session's start, also while paused.
    double GetRealClock() const { return m_realClock; }
    // The last frame's time in each of its units.
    const KVFrameTime& GetFrame() const { return m_frame; }
    // This frame's milliseconds at the time rate; 0 while paused.
    float GetScaledFrameTime() const { return m_frame.gameMs; }
    // This frame's milliseconds as they passed.
    float GetRealFrameTime() const { return m_frame.realMs; }
    // The calendar's advance in this frame, in days: the scaled frame time
    // over the milliseconds of a day the frame was stepped with; 0 while paused.
    float GetFrameDays() const { return m_frame.gameDays; }

    int32_t GetTimeRateIndex() const { return m_timeRateIndex; }
    void SetTimeRateIndex(int32_t index) { m_timeRateIndex = index; }
    int32_t GetDefaultTimeRateIndex() const { return m_defaultTimeRateIndex; }
    void SetDefaultTimeRateIndex(int32_t index) { m_defaultTimeRateIndex = index; }
    std::vector<float>& GetTimeRates() { return m_timeRates; }
    const std::vector<float>& GetTimeRates() const { return m_timeRates; }
    // The rate at the current index; 1 when the index is outside the table.
    float GetTimeRate() const;

    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    // While set, the calendar stands still whatever the pause flag says.
    bool IsPauseLocked() const { return m_pauseLock; }
    void SetPauseLock(bool locked) { m_pauseLock = locked; }

    RV3App* GetApp() const { return m_app; }

    // Takes the running calendar and real clocks and the last frame's times from another record:
    // a saved game holds none of them, and every object's frame age is a difference of the
    // calendar clock, so a game loaded at another moment of the program rounds its steps otherwise.
    void TakeRunningClocks(const KVGameTime& other) {
        m_calendarClock = other.m_calendarClock;
        m_realClock = other.m_realClock;
        m_frame = other.m_frame;
    }

private:
    friend class RV3BoundSerializer<KVGameTime>;
    void VisitSavedFields(KVSavedFields& fields);

    RV3App*            m_app;  // not owned
    float              m_calendarClock = 0.0f;
    float              m_day = 0.0f;
    double             m_realClock = 0.0;
    KVFrameTime        m_frame;
    int32_t            m_timeRateIndex = 0;
    int32_t            m_defaultTimeRateIndex = 0;
    bool               m_paused = false;
    bool               m_pauseLock = false;
    std::vector<float> m_timeRates;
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
