#pragma once
// The demo world's strategy map, painted for the strategy map and the
// mini-map, into the widgets' folder (resources\images\gui) as PNG files:
//   strategymap.png     512 x 512  the painted map of the demo world: the west
//                                  fields, the ridge with the city, the lake
//                                  around (96, 108), the parchment border; the
//                                  image spans the bordered map, -8 to 136 in
//                                  both axes;
//   strategytable.png   128 x 128  the table's parchment, tiling;
//   strategydetail.png   64 x 64   the paper grain the map is seen through;
//   minimap.png        1024 x 1024 the same painting where the mini-map's image
//                                  transform looks for the demo world (map point
//                                  (u, v) at ((u - 242.145) / 1296.7429,
//                                  (v - 226.238) / 1296.7429), wrapped into the
//                                  image), parchment elsewhere.

#include <string>

namespace mkguiart {

// False (after a message) when a file could not be written.
bool WriteMapArt(const std::string& folder);

}  // namespace mkguiart
