/*
 * Places a day within the repeating year, as a ramped weight or as a quarter count.
 */
#include "game/world/KVYearQuarterRamp.h"

#include <cmath>

namespace {

constexpr float kRampDays = 5.0f;

}  // namespace

float YearQuarterRamp(float gameDay, float year) {
    if (!(year > 0.0f)) return 0.0f;
    float t = std::fmod(gameDay, year);
    // fmod keeps the dividend's sign: day -1 of a 360-day year gives -1, lifted here to 359.
    if (t < 0.0f) t += year;
    const float quarter = year / 4.0f;
    if (t < kRampDays) return t / kRampDays;
    if (t >= quarter) return 0.0f;
    if (t > quarter - kRampDays) return (quarter - t) / kRampDays;
    return 1.0f;
}

float YearQuarterPosition(float calendarDay, float year) {
    return std::fmod(calendarDay, year) / (year * 0.25f);
}
