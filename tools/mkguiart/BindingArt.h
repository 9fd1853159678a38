#pragma once
// The pictures the interface shows for the player's inputs (the game names
// each "Binding" + the input's name: src/game/app/KVAppBindingTexts.cpp), drawn
// into the widgets' folder:
//   bindings.png   512 x 256  one cell 24 pixels high per input, as wide as its
//                             label needs: a key cap with the key's name ("F2",
//                             "Esc", "Ctrl", an arrow), a mouse with the button
//                             or the wheel lit, or the motion's arrows; and
//                             "brokenimage", the question mark a page shows for
//                             a picture the data set lacks;
//   bindings.xnt              the sprite types of those cells (class "guisprite",
//                             type "Binding<input>", a sprite mesh on the cell),
//                             which the game reads with the other entity files.

#include <string>

namespace mkguiart {

// False (after a message) when a file could not be written.
bool WriteBindingArt(const std::string& folder);

}  // namespace mkguiart
