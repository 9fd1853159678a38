/*
 * Finds another process's window and acts on it over Xlib. Each public function opens its own
 * connection to the display and closes it on return, so the ShownWindow is all that passes between
 * calls. FindWindowOf looks through the root's direct children, and its result feeds MovePointer
 * and WindowPicturePng.
 */
#include "XWindows.h"

#include <memory>

// Before Xlib, whose macros (None, Status) would rename their members.
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace wintest {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

std::optional<long> WindowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    // With only-if-exists set, None means no client has ever named this property, so no window can
    // carry it.
    if (pidAtom == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Success is also returned for a window lacking the property; the type then stays None, which
    // the check below catches.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success)
        return std::nullopt;
    std::optional<long> pid;
    // Xlib hands format 32 items over as longs, even where a long has 64 bits.
    if (data && type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

}  // namespace

std::optional<ShownWindow> FindWindowOf(pid_t pid) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) return std::nullopt;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<ShownWindow> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        // A window without a process id yields nullopt, which never equals a pid.
        if (WindowPid(display.get(), children[i]) != std::optional<long>(pid)) continue;
        XWindowAttributes attributes{};
        // A window not yet viewable is passed over, so a polling caller keeps waiting until it
        // shows.
        if (!XGetWindowAttributes(display.get(), children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        found = ShownWindow{children[i], static_cast<uint32_t>(attributes.width),
                            static_cast<uint32_t>(attributes.height)};
    }
    if (children) XFree(children);
    return found;
}

void MovePointer(const ShownWindow& window, int x, int y) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) return;
    // With None as source the move is unconditional, and x, y count from the window's origin.
    XWarpPointer(display.get(), None, window.id, 0, 0, 0, 0, x, y);
    XSync(display.get(), False);
}

std::vector<uint8_t> WindowPicturePng(const ShownWindow& window) {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) return {};
    // The rectangle must still lie inside a viewable window, or the server answers with an error.
    XImage* shot = XGetImage(display.get(), window.id, 0, 0, window.width, window.height, AllPlanes, ZPixmap);
    if (!shot) return {};
    gfx9::ImageBgra image(window.width, window.height);
    for (uint32_t y = 0; y < window.height; ++y)
        for (uint32_t x = 0; x < window.width; ++x) {
            // Splits the pixel low byte first: 0x336699 is stored as 99, 66, 33, then opaque
            // alpha.
            const unsigned long pixel = XGetPixel(shot, static_cast<int>(x), static_cast<int>(y));
            uint8_t* p = image.Data() + (static_cast<std::size_t>(y) * window.width + x) * 4;
            p[0] = static_cast<uint8_t>(pixel & 0xFF);
            p[1] = static_cast<uint8_t>((pixel >> 8) & 0xFF);
            p[2] = static_cast<uint8_t>((pixel >> 16) & 0xFF);
            p[3] = 0xFF;
        }
    // Frees the pixel data along with the XImage.
    XDestroyImage(shot);
    return gfx9::WritePng(image, false);
}

}  // namespace wintest
