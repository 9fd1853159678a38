#pragma once
// Wave copies of Ogg Vorbis sounds, which the wave reader finds in the folder
// "cache" of the common data folder. The copy, all numbers little-endian,
// with L the length of the comment text and P = L mod 2:
//    0  "RIFF" u32(file size - 8) "WAVE"
//   12  "list" (lower case) u32(16 + L + P) "adtl"
//   24  "note" u32(4 + L) u32(cue point 0)
//   36  the comment text: each comment of the first logical stream followed
//       by "\n", as stored, no terminating zero; then P zero bytes
//   A = 36 + L + P:
//       "fmt " u32(16) u16(1) u16(channels) u32(rate) u32(rate x channels x 2)
//       u16(channels x 2) u16(16)
//   A + 24  "data" u32(sample bytes), then 16-bit signed samples, channels
//       interleaved, as decoded.

#include <cstdint>
#include <string>

class RV3SoundHost;

// The largest wave copy made (256 MiB: about 25 minutes of stereo sound at
// 44.1 kHz), and the highest sample rate copied. A small Ogg file may declare
// hours of sound; one over these is refused before anything is written.
inline constexpr uint64_t kMaxWaveCopyBytes = 256ull << 20;
inline constexpr long kMaxWaveCopyRate = 192000;

// Decodes oggPath (read straight from the disk) into a wave copy at wavPath,
// written under a temporary name and renamed into place when complete, so a
// failed copy leaves no file behind. False when the Ogg file cannot be
// opened; raises RV3Exception, naming the reason, for every other failure
// (not an Ogg file, no comments, a decoding error, a chained stream that
// changes its rate or channel count, channels or a rate the sound layer
// cannot play, a declared or decoded length past kMaxWaveCopyBytes, a copy
// that cannot be written). Every stream's shape and the declared length are
// checked before the copy is created. app is the application the copy is
// made for; the copy does not go through its file manager, whose systems
// cannot rename a finished file into place.
bool ConvertOggToWav(const std::wstring& oggPath, const std::wstring& wavPath, RV3SoundHost* app);
