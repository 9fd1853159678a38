#pragma once
// The asset list's textures, drawn into the widgets' folder
// (resources\images\gui in the data tree):
//   assetlisticons.png 256 x 64  the sprites its markup names, one 16 x 16 cell
//                                each in the order of data/resources/data/assetlist.xnt:
//                                tab and toggle icons, check boxes, arrows, buff,
//                                garrison and route state icons (a "lit" cell is
//                                its plain cell brightened);
//   Menubar.tga        256 x 256 uncompressed 32-bit Targa, clear but for the band
//                                of rows 204 to 227, the highlight bar behind a
//                                selected row.

#include <string>

namespace mkguiart {

// False (after a message) when a file could not be written.
bool WriteAssetListArt(const std::string& folder);

}  // namespace mkguiart
