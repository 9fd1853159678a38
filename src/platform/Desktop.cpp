#include "platform/Desktop.h"

namespace plat {
namespace {

// The frame of a captioned, sizable window; a pop-up window has none.
struct Frame {
    int32_t left, top, right, bottom;
};

Frame FrameOf(uint32_t style) {
    if ((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW) return {8, 31, 8, 8};
    return {0, 0, 0, 0};
}

struct Settings {
    Rect     desktop{0, 0, 1920, 1080};
    uint32_t storedWidth = 1920;
    uint32_t storedHeight = 1080;
};

Settings& TheSettings() {
    static Settings settings;
    return settings;
}

}  // namespace

Rect AdjustWindowRect(const Rect& client, uint32_t style) {
    const Frame frame = FrameOf(style);
    return {client.left - frame.left, client.top - frame.top, client.right + frame.right,
            client.bottom + frame.bottom};
}

Rect VirtualDesktop() { return TheSettings().desktop; }

void StoredDesktopSize(uint32_t& width, uint32_t& height) {
    width = TheSettings().storedWidth;
    height = TheSettings().storedHeight;
}

void SetVirtualDesktop(const Rect& desktop) { TheSettings().desktop = desktop; }

void SetStoredDesktopSize(uint32_t width, uint32_t height) {
    TheSettings().storedWidth = width;
    TheSettings().storedHeight = height;
}

void ResetDesktopSettings() { TheSettings() = Settings{}; }

}  // namespace plat
