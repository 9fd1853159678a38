#include "platform/Desktop.h"

#include "platform/Headless.h"
#ifdef KESTRION_HAVE_SDL
#include "platform/sdl/SdlWindow.h"
#endif

namespace plat {
namespace {

struct Settings {
    Rect     desktop{0, 0, 1920, 1080};
    uint32_t storedWidth = 1920;
    uint32_t storedHeight = 1080;
    // The frame around a captioned, sizable window's client area.
    Rect     frame{8, 31, 8, 8};
    bool     desktopSet = false;  // by a test
    bool     storedSet = false;
    bool     frameSet = false;
};

Settings& TheSettings() {
    static Settings settings;
    return settings;
}

// The figures in force: a test's, else the screen's when there is one, else the null backend's.
Settings Figures() {
    Settings figures = TheSettings();
#ifdef KESTRION_HAVE_SDL
    if (!NullBackendRequested()) {
        // SDL places a window by its client area; a window manager's frame lies outside it, put
        // there by the manager itself, and without a manager there is none. A frame counted here
        // would push a window the size of the screen up and left by it.
        if (!figures.frameSet) figures.frame = {0, 0, 0, 0};
    }
    if ((!figures.desktopSet || !figures.storedSet) && !NullBackendRequested()) {
        Rect desktop;
        uint32_t width = 0, height = 0;
        if (SdlDesktopFigures(desktop, width, height)) {
            if (!figures.desktopSet) figures.desktop = desktop;
            if (!figures.storedSet) {
                figures.storedWidth = width;
                figures.storedHeight = height;
            }
        }
    }
#endif
    return figures;
}

}  // namespace

Rect AdjustWindowRect(const Rect& client, uint32_t style) {
    // A pop-up window has no frame.
    if ((style & WS_OVERLAPPEDWINDOW) != WS_OVERLAPPEDWINDOW) return client;
    const Rect frame = Figures().frame;
    return {client.left - frame.left, client.top - frame.top, client.right + frame.right,
            client.bottom + frame.bottom};
}

Rect VirtualDesktop() { return Figures().desktop; }

void StoredDesktopSize(uint32_t& width, uint32_t& height) {
    const Settings figures = Figures();
    width = figures.storedWidth;
    height = figures.storedHeight;
}

void SetVirtualDesktop(const Rect& desktop) {
    TheSettings().desktop = desktop;
    TheSettings().desktopSet = true;
}

void SetStoredDesktopSize(uint32_t width, uint32_t height) {
    TheSettings().storedWidth = width;
    TheSettings().storedHeight = height;
    TheSettings().storedSet = true;
}

void SetWindowFrame(const Rect& frame) {
    TheSettings().frame = frame;
    TheSettings().frameSet = true;
}

void ResetDesktopSettings() { TheSettings() = Settings{}; }

}  // namespace plat
