#pragma once
// The interface buttons' faces, drawn into the widgets' folder:
//   hudicons.png  512 x 256  four cells of 32 x 32 per icon, side by side:
//                            normal, lit (under the mouse), pressed and
//                            disabled; four icons a row, in the order of
//                            Icons() (IconArt.cpp), which the button types
//                            of the data set (gamescene.xnt, questpedia.xnt,
//                            guiboxes.xnt) name by their pixel rectangles:
//                            icon i's state s is at x = (i % 4) * 128 + s * 32,
//                            y = (i / 4) * 32.
//   boxpanel.png, consolepanel.png  64 x 64  the message boxes' slate blue and
//                            the console's translucent dark green-grey
//                            backgrounds, lighter at the top, with no rim
//                            (they stretch over the whole box);
//   closebutton.png, closebuttonlit.png  16 x 16  a light cross on a dark red
//                            disc, brighter under the mouse.

#include <string>

namespace mkguiart {

// False (after a message) when a file could not be written.
bool WriteIconArt(const std::string& folder);

}  // namespace mkguiart
