#pragma once
// Small text helpers shared across the engine and the game.

#include <cstdint>
#include <string>

// The decimal text of a number read as unsigned 32-bit (so -2 gives "4294967294").
std::wstring UIntToWString(uint32_t value);

// Lower-cases the text in place, ASCII A-Z only (the classic locale); answers the text.
std::string& ToLowerInPlace(std::string& text);
