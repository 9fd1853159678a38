#pragma once
// The weight of the first quarter of the game's year (winter, when the seas are rough): 1 through
// that quarter, eased in and out linearly over five days at both of its ends, 0 for the rest of the
// year ("daysinyear" long).

float YearQuarterRamp(float gameDay);
