#pragma once
// Whether this process runs without a screen. The window and the graphics
// device pick their null backends by the same rule, so it lives in one place.

#include <cstdint>
#include <string>

namespace plat {

// True when KESTRION_BACKEND is "null" or "offscreen", or neither DISPLAY
// nor WAYLAND_DISPLAY is set; the environment is read afresh on every call.
bool NullBackendRequested();
// True when KESTRION_BACKEND is "offscreen": a headless run (the null window
// and input, the virtual clock under a frame limit) whose graphics are
// real: OpenGL without a window, as gfxdemo --headless draws.
bool OffscreenBackendRequested();
// KESTRION_CAPTURE: the PNG file a program writes its last presented frame
// to when the run ends; empty when unset.
std::string CapturePath();
// KESTRION_FRAMES: how many frames a headless run presents before it ends,
// 0 for no limit (unset, or not a whole number that fits 32 bits).
uint32_t HeadlessFrameLimit();
// When this process runs headless, says so in one line on stderr with how
// it ends (after its frame limit, or on a quit signal): such a run shows
// nothing and would otherwise look hung or broken.
void AnnounceHeadlessRun(const char* program);

}  // namespace plat
