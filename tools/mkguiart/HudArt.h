#pragma once
// The game scene's HUD textures of the data set, drawn into the widgets'
// folder (resources\images\gui in the data tree) as PNG files:
//   hudframe.png       64 x 8   the bronze border strip the frame pieces repeat;
//   hudpanel.png       16 x 16  the dark, mostly opaque panel backgrounds;
//   hudpillar.png      16 x 64  a bronze pillar beside the panels;
//   hudbutton.png      32 x 32  a bronze button face;
//   hudportrait.png    32 x 32  a portrait frame with a dark inside;
//   hudshade.png        4 x 4   plain white, which the shaded backgrounds tint;
//   hudcompass.png    256 x 16  the compass strip, one marker at each quarter;
//   hudseason.png      64 x 64  the season wheel, a quarter per season;
//   minimapicons.png  256 x 256 the mini-map's atlas of 16 x 16 cells: the alert
//                               icons in their cells, the view marker's frame
//                               over cells (6, 1) to (7, 2), a selected trade
//                               route's status icons in cells 240 to 245;
//   alertlamp.png      32 x 32  an alert light: a white disc its colour tints;
//   gotoarrow.png      16 x 16  the go-to arrow of the alert page's links;
//   buttons01.tga     512 x 512 the commands' icon atlas of 8 x 8 cells, each a
//                               button face with its own mark (TGA, as the
//                               command types name it).

#include <string>

namespace mkguiart {

// False (after a message) when a file could not be written.
bool WriteHudArt(const std::string& folder);

}  // namespace mkguiart
