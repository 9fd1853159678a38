#pragma once
// Whether this process runs without a screen. The window and the graphics
// device pick their null backends by the same rule, so it lives in one place.

namespace plat {

// True when KESTRION_BACKEND is "null" or neither DISPLAY nor WAYLAND_DISPLAY is set;
// the environment is read afresh on every call.
bool NullBackendRequested();

}  // namespace plat
