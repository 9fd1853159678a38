#pragma once
// The context wheel's textures of the data set, drawn into the widgets'
// folder (resources\images\gui in the data tree) as PNG files:
//   contextwheelicons.png  256 x 256  the command icons, 8 x 8 cells of 32
//                                     pixels, cell n at column n % 8, row n / 8;
//                                     white marks, which the wheel tints;
//   contextwheelframes.png 256 x 128  four 64-pixel columns by two rows: the
//                                     direction frame (a ring sector pointing up
//                                     from the cell's bottom middle) plain, with
//                                     an error, chosen, chosen with an error and
//                                     for the cancel slot; the inner centre
//                                     (top right) and the outer centre (bottom
//                                     right), and the pointer's arrow at
//                                     (144, 64), 16 x 16.

#include <string>

namespace mkguiart {

// False (after a message) when a file could not be written.
bool WriteWheelArt(const std::string& folder);

}  // namespace mkguiart
