#pragma once
// The top bars' textures of the game scene, drawn into the widgets' folder:
//   guiicons1.tga    256 x 256 the resource bar's icon atlas, 16 x 16 cells; cell 27 is the
//                              treasury's gold coin (uncompressed 32-bit TGA, top row first);
//   selectbar.png    256 x 512 the select bar's atlas: the selection frame in the 16-pixel cell at
//                              (208, 160), the digits 1 to 9 and 0 in 8-pixel cells from column 13
//                              of row 20 on (columns 12 to 15 of rows 20 to 22);
//   selportraits.png 256 x 512 the select buttons' portraits, 8 x 16 cells of 32 pixels: cell 0 is
//                              never shown, cell 1 the mixed group's crossed spears, the others faces.

#include <string>

namespace mkguiart {

// False (after a message) when a file could not be written.
bool WriteBarArt(const std::string& folder);

}  // namespace mkguiart
