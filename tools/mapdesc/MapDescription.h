#pragma once
// A map as a text description: the grid and terrain options of the synthetic
// terrain builder, path regions, links, named map regions, ambient sound
// regions, terrain props, buildings, cities, raid nodes and bases. mkmap
// builds a map from one; mapdump prints a map back as one, its terrain
// summarised by the grid values, the tables and the patch rectangle.
//
//   <map>
//     <terrain samples="33" bits="16" spacing="0.36" heightscale="1"
//              columns="14-17" rows="7-10"
//              textures="grass sand rock" paintrules="2" lightkeys="4"/>
//     <pathregion id="1" flags="1" centre="X Z" radius="R" points="X Z X Z ..."
//                 water="32 hex digits per water polygon, space separated"
//                 ground="H"/>   the builder sets the ground inside to height H
//                                (easing in over terrainmap::kGroundBank); below
//                                the water (kWaterLevel) without a water mesh
//                                the region gets one over its outline (a fan
//                                from its first point: outlines are convex)
//     <link a="1" b="2" edge="1"/>
//     <mapregion id="3" name="..." title="KEY" text="KEY" points="X Z ...">
//       <fog row="56" first="112" last="127"/>
//     </mapregion>
//     <soundregion name="Lake" at="X Z" radius="R" sound="0"/>   the ambient
//                 sound by its place in "atmos sounds.xnt"
//     <prop type="oak" id="9" at="X Z" scale="1 1 1" rotation="0" height="0"
//           flags="0-3 (render bits)"/>    class defaults to "terrainprop"
//     <building class="farm" type="wheatfarm" name="KEY" id="300" at="X Z"
//               region="6" entrance="X Z" direction="1 0" heading="0"
//               height="0" flags="0-3">        class defaults to "building"
//       <dummy id="301" water="0 or 1" path="X Z X Z ..." points="X Y Z ..."/>
//       <plot at="X Z" cell="CX CZ" variant="0"/>      farms only
//       <node id="302" offset="DX DZ" heading="0" height="0"/>   forts only, two
//     </building>
//     <city name="SCRIPT" key="KEY" id="700" at="X Z" region="11" coastal="0 or 1"
//           flags="0-3" mapid="4" wall="CLASS TYPE CLASS TYPE CLASS TYPE"
//           lowwall="...">      wall: loft, tower, gate; the game's own by default
//       <part class="building" type="house" id="701" offset="DX DZ" heading="0"
//             height="0" region="11" entrance="X Z" direction="X Z" flags="0-3"/>
//       <corner at="DX DZ" height="0" gate="1"/>      the wall ring, in order
//       <dummy .../>                                  as in a building
//     </city>
//     <raidnode id="900" name="TEXT" landing="X Z" landingregion="17" at="X Z"
//               region="6" targets="700 300"/>   landing: none when left out
//     <base object="5"><of id="6" value="1.5"/></base>
//   </map>
//
// The table attributes of the terrain are what the builder makes; a
// description that names others is refused rather than built differently.

#include <string>
#include <vector>

#include "SyntheticMap.h"
#include "game/map/KVMapFile.h"

class RV3TerrainEngine;
class RV3XMLTree;

namespace mapdesc {

struct MapDescription {
    terrainmap::SyntheticMapOptions terrain;
    KVMapFile::Contents             contents;  // without patch records
};

// The height of the world's water surface, which the water meshes lie on.
constexpr float kWaterLevel = 0.11f;

// The water mesh over a convex outline: a fan of triangles from its first
// point, three 16-byte vertices each (world x, height, world z, then a white
// colour).
std::vector<KVMapFile::WaterPolygon> WaterMeshOf(const std::vector<KVMapFile::Point>& outline);

// Reads a description's text; false with a message when it is not one.
bool ParseMapDescription(const std::string& text, MapDescription& description, std::string& error);

// Gives each patch of the engine its record: the path regions whose outline's
// bounds overlap the patch, and the first named map region holding the
// patch's centre. A map without named regions gets one, numbered 1 and named
// "world", over the whole terrain, since every patch must name one. False
// with a message when a patch lies in no named region or touches more path
// regions than a patch can list.
bool AddPatchRecords(KVMapFile::Contents& contents, const RV3TerrainEngine& engine, std::string& error);

// The description of a read map.
void DescribeMap(const KVMapFile::Contents& contents, const RV3TerrainEngine& engine, RV3XMLTree& description);

}  // namespace mapdesc
