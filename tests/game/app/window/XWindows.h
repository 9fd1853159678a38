#pragma once
// What an X server shows of another process: its top-level window (found
// by the process id the window carries), the window's size and picture.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wintest {

struct ShownWindow {
    unsigned long id = 0;  // the X window
    uint32_t      width = 0;
    uint32_t      height = 0;
};

// The mapped top-level window of process `pid` on the X display DISPLAY names.
std::optional<ShownWindow> FindWindowOf(pid_t pid);
// Puts the pointer at (x, y) of the window's client area.
void MovePointer(const ShownWindow& window, int x, int y);
// The window's pixels as a PNG file's bytes; empty when it cannot be read.
std::vector<uint8_t> WindowPicturePng(const ShownWindow& window);

}  // namespace wintest
