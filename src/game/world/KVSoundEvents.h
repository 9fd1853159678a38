#pragma once
// The sound events objects make (the values of a sound trigger's "sound"), in the sound
// designer's index order 0 to 54.

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int32_t kSoundEventCount = 55;
// What FindSoundEventIndex answers for a name outside the table; 55 is no event either.
inline constexpr int32_t kNoSoundEvent = 56;

const std::array<const char*, kSoundEventCount>& GetSoundEventNames();
// The index of the name (compared exactly), or kNoSoundEvent.
int32_t FindSoundEventIndex(std::string_view name);
