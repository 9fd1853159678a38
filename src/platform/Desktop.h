#pragma once
// The desktop figures a top-level window is placed by: window styles and the
// frame they add around the client area, the bounding rectangle of every
// monitor, and the primary display's stored desktop size. With a display
// they are the screen's, as SDL's video reports them, and a window has no
// frame of the program's own (SDL's positions are of the client area); the
// null backend's (1920 x 1080, a frame of 8 and a caption of 23) are
// settable so tests can place windows against any desktop, and figures a
// test set win over the screen's too.

#include <cstdint>

namespace plat {

// Window styles the engine passes, with their Win32 values.
inline constexpr uint32_t WS_POPUP            = 0x80000000u;
inline constexpr uint32_t WS_VISIBLE          = 0x10000000u;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000u;

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

// Grows a client rectangle by the frame of a style without a menu.
Rect AdjustWindowRect(const Rect& client, uint32_t style);
// The bounding rectangle of every monitor.
Rect VirtualDesktop();
// The primary display's stored desktop size (its saved settings, not the current mode).
void StoredDesktopSize(uint32_t& width, uint32_t& height);

// Tests set the desktop with these.
void SetVirtualDesktop(const Rect& desktop);
void SetStoredDesktopSize(uint32_t width, uint32_t height);
// The frame's widths left, top, right and bottom.
void SetWindowFrame(const Rect& frame);
// Desktop 1920x1080 at (0, 0), stored size the same, the null frame.
void ResetDesktopSettings();

}  // namespace plat
