#pragma once
// The weight of the first quarter of the game's year (winter, when the seas are rough): 1 through
// that quarter, eased in and out linearly over five days at both of its ends, 0 for the rest of the
// year, a year lasting daysInYear days (the tuning's "daysinyear").

float YearQuarterRamp(float gameDay, float daysInYear);

// The calendar day's place in the year counted in quarters, from 0 up to (not
// including) 4 for a day that is not negative; the game clock's day goes in.
float YearQuarterPosition(float calendarDay, float daysInYear);
