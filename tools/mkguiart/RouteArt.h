#pragma once
// The trade routes' textures:
//   traderoutes.dds    256 x 256  into the world's folder (resources\images\UV): the ribbon the
//                                 world scene lays along a route, in sevenths: columns 0-3 the
//                                 land kinds (the route's length class less its upgrades: 0 a
//                                 paved road, 3 a long rough track of dash, dot, dot, dot), column
//                                 4 the sea lane's foam dashes, all repeating down the column (one
//                                 repeat is 3.5 units of path); columns 5 and 6 the rounded end
//                                 caps, two sevenths tall, of kinds 0 and 1, 2 and 3, then 4;
//   strategyroutes.png 256 x 256  into the widgets' folder (resources\images\gui): the strategy
//                                 map's route markers, white on clear, a dash in u 0.817-0.871 and
//                                 a dot in u 0.755-0.808, both in v 0.255-0.308; and the city
//                                 layer's icons: a town (0.563, 0.313)-(0.625, 0.375), a large
//                                 town (0.5, 0.313)-(0.563, 0.375), a flagged one (0.376, 0.345)-
//                                 (0.436, 0.405).

#include <string>

namespace mkguiart {

// False (after a message) when a file could not be written.
bool WriteRouteArt(const std::string& worldFolder);
bool WriteRouteMarkerArt(const std::string& guiFolder);

}  // namespace mkguiart
