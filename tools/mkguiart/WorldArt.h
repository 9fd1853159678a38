#pragma once
// The world's textures of the data set, drawn into one folder as DDS files
// (resources\images\UV in the data tree):
//   shields.dds, shieldbump.dds  128 x 128  four by four round shields and their bump map;
//   sails.dds, sails_bump.dds     64 x 64   striped sail cloth and its bump map;
//   faces.dds                    128 x 128  eight by eight faces;
//   Peltast06.dds                 64 x 16   a javelin, clear around it (missiles);
//   hoplite.dds, archer.dds, strategos.dds
//                                 64 x 64   the soldiers' skins: the face in the top-left
//                                           quarter, low alpha where the faction colour shows;
//   markers.dds                  256 x 256  the ground markers' atlas: white pictures in the
//                                           rectangles the selection markers and the
//                                           formation outlines read.

#include <string>

namespace mkguiart {

// False (after a message) when the folder or a file could not be written.
bool WriteWorldArt(const std::string& folder);
// The portraits' atlas portraits.dds (512 x 1024) into the interface's folder
// (resources\images\gui): the brigade types' framed faces in the first fifteen
// rows of its 8 x 16 cells, the factions' round shields on a clear ground in
// the last (cells 480 to 511 of the factions' 16 x 32 grid); false (after a
// message) when it could not be written.
bool WritePortraitArt(const std::string& folder);
// The synthetic terrain's atlas and tint, terrainatlas.dds and terrainclr.dds,
// into the folder (resources\images\terrain); false (after a message) when
// the folder or a file could not be written.
bool WriteTerrainArt(const std::string& folder);

}  // namespace mkguiart
