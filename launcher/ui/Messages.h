#pragma once
// The message, notification and style numbers of the launcher's dialog
// framework, with their Win32 values, so the launcher's controls read as the
// dialog they stand for was written. The window messages the platform layer
// already defines (mouse, keys, size) are taken from plat.

#include <cstdint>

#include "platform/Window.h"

namespace ui {

using plat::WM_KEYDOWN;
using plat::WM_LBUTTONDOWN;
using plat::WM_LBUTTONUP;
using plat::WM_MOUSEMOVE;
using plat::WM_MOUSEWHEEL;
using plat::WM_QUIT;

inline constexpr uint32_t WM_SETFOCUS       = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS      = 0x0008;
inline constexpr uint32_t WM_PAINT          = 0x000F;  // wParam: the Canvas to draw into
inline constexpr uint32_t WM_ERASEBKGND     = 0x0014;  // wParam: the Canvas to fill
inline constexpr uint32_t WM_SHOWWINDOW     = 0x0018;
inline constexpr uint32_t WM_NEXTDLGCTL     = 0x0028;
inline constexpr uint32_t WM_COMMAND        = 0x0111;
inline constexpr uint32_t WM_TIMER          = 0x0113;
inline constexpr uint32_t WM_HSCROLL        = 0x0114;
inline constexpr uint32_t WM_LBUTTONDBLCLK  = 0x0203;
inline constexpr uint32_t WM_USER           = 0x0400;
inline constexpr uint32_t DM_GETDEFID       = WM_USER + 0;
inline constexpr uint32_t DC_HASDEFID       = 0x534B;

// Buttons.
inline constexpr uint32_t BM_CLICK          = 0x00F5;
inline constexpr uint16_t BN_CLICKED        = 0;
inline constexpr uint16_t BN_DOUBLECLICKED  = 5;

// Combo boxes.
inline constexpr uint32_t CB_GETCURSEL      = 0x0147;
inline constexpr uint32_t CB_GETCOUNT       = 0x0146;
inline constexpr uint32_t CB_ADDSTRING      = 0x0143;
inline constexpr uint32_t CB_RESETCONTENT   = 0x014B;
inline constexpr uint32_t CB_SETCURSEL      = 0x014E;
inline constexpr uint32_t CB_SHOWDROPDOWN   = 0x014F;
inline constexpr uint32_t CB_GETITEMDATA    = 0x0150;
inline constexpr uint32_t CB_SETITEMHEIGHT  = 0x0153;
inline constexpr uint32_t CB_GETITEMHEIGHT  = 0x0154;
inline constexpr uint32_t CB_GETDROPPEDSTATE = 0x0157;
inline constexpr intptr_t CB_ERR            = -1;
inline constexpr uint16_t CBN_SELCHANGE     = 1;
inline constexpr uint16_t CBN_DROPDOWN      = 7;
inline constexpr uint16_t CBN_CLOSEUP       = 8;
inline constexpr uint16_t CBN_SELENDOK      = 9;
inline constexpr uint16_t CBN_SELENDCANCEL  = 10;

// Track bars.
inline constexpr uint32_t TBM_GETPOS        = WM_USER + 0;
inline constexpr uint32_t TBM_SETPOS        = WM_USER + 5;
inline constexpr uint32_t TBM_SETRANGE      = WM_USER + 6;
inline constexpr uint32_t TBM_SETPAGESIZE   = WM_USER + 21;
inline constexpr uint32_t TBM_GETTHUMBRECT  = WM_USER + 25;  // lParam: a Rect to fill
inline constexpr uint16_t TB_LINEUP         = 0;
inline constexpr uint16_t TB_LINEDOWN       = 1;
inline constexpr uint16_t TB_PAGEUP         = 2;
inline constexpr uint16_t TB_PAGEDOWN       = 3;
inline constexpr uint16_t TB_THUMBPOSITION  = 4;
inline constexpr uint16_t TB_THUMBTRACK     = 5;
inline constexpr uint16_t TB_TOP            = 6;
inline constexpr uint16_t TB_BOTTOM         = 7;
inline constexpr uint16_t TB_ENDTRACK       = 8;

// Window styles.
inline constexpr uint32_t WS_CHILD          = 0x40000000;
inline constexpr uint32_t WS_VISIBLE        = 0x10000000;
inline constexpr uint32_t WS_DISABLED       = 0x08000000;
inline constexpr uint32_t WS_VSCROLL        = 0x00200000;
inline constexpr uint32_t WS_TABSTOP        = 0x00010000;
inline constexpr uint32_t BS_OWNERDRAW      = 0x0000000B;
inline constexpr uint32_t SS_NOTIFY         = 0x00000100;
inline constexpr uint32_t SS_OWNERDRAW      = 0x0000000D;
inline constexpr uint32_t CBS_DROPDOWN      = 0x00000002;
inline constexpr uint32_t CBS_OWNERDRAWFIXED = 0x00000010;

// Owner drawing.
inline constexpr uint32_t ODS_SELECTED      = 0x0001;
inline constexpr uint32_t ODS_DISABLED      = 0x0004;
inline constexpr uint32_t ODS_FOCUS         = 0x0010;

// Text drawing.
inline constexpr uint32_t DT_LEFT           = 0x0000;
inline constexpr uint32_t DT_CENTER         = 0x0001;
inline constexpr uint32_t DT_VCENTER        = 0x0004;
inline constexpr uint32_t DT_WORDBREAK      = 0x0010;
inline constexpr uint32_t DT_SINGLELINE     = 0x0020;

// Virtual keys.
inline constexpr uintptr_t VK_TAB           = 0x09;
inline constexpr uintptr_t VK_RETURN        = 0x0D;
inline constexpr uintptr_t VK_SHIFT         = 0x10;
inline constexpr uintptr_t VK_ESCAPE        = 0x1B;
inline constexpr uintptr_t VK_SPACE         = 0x20;
inline constexpr uintptr_t VK_PRIOR         = 0x21;
inline constexpr uintptr_t VK_NEXT          = 0x22;
inline constexpr uintptr_t VK_END           = 0x23;
inline constexpr uintptr_t VK_HOME          = 0x24;
inline constexpr uintptr_t VK_LEFT          = 0x25;
inline constexpr uintptr_t VK_UP            = 0x26;
inline constexpr uintptr_t VK_RIGHT         = 0x27;
inline constexpr uintptr_t VK_DOWN          = 0x28;

inline constexpr int IDOK     = plat::IDOK;
inline constexpr int IDCANCEL = plat::IDCANCEL;

// A WM_COMMAND's wParam: the id in the low word, the notification in the high.
constexpr uintptr_t MakeCommand(uint16_t id, uint16_t notification) {
    return static_cast<uintptr_t>(id) | (static_cast<uintptr_t>(notification) << 16);
}

// A rectangle in a window's client co-ordinates: right and bottom outside it.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    Rect Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const Rect&) const = default;
};

}  // namespace ui
