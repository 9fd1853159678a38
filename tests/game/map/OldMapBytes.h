/*
 * Builds in memory the bytes of a map file as a chosen version lays them out, so that a reader can
 * be run on a version without a stored file. One function appends the blocks in file order to a
 * single buffer; the version number, and for some building data the class name, decides which
 * fields go out. No tags or block lengths are written, only counts, so a field gated at the wrong
 * version shifts everything after it. Input that the version has no field for is dropped without
 * an error.
 */
#pragma once
// A map file of any version, written field by field so that the version
// gates can be seen: its grid values (from version 5: 9 x 9 samples, 2.0
// apart, height scale 0.5, 8-bit samples), the path regions given (from
// version 22, with a byte of flags, a word from 42; from version 41 with their centre,
// radius and water polygons), the links given, the terrain props given (from
// version 12; the ID from 46, the render flags from 47), the buildings given
// (from version 26, each field from the version that brought it; a dummy
// brigade's siege path is written as none; a fort's trade nodes from 31),
// the cities given (from version 29, each field from the version that
// brought it, a city's dummy brigades from 32), the raid nodes given (from
// version 48; the landing fields from 49, a byte in their place in 48), the
// ambient sound regions given (from version 23), and every other block the
// version has empty.

#include <cstdint>
#include <string>
#include <vector>

#include "game/map/KVMapFile.h"
#include "rv3/files/RV3Buffer.h"

namespace oldmaps {

// A path region in the form the writer needs. The water polygons are the reader's own type, so a
// test can compare them directly with what it reads back.
struct Region {
    uint32_t           id;
    // Signed here, but written as its raw eight bits whatever the version.
    int8_t             flags;
    // Flat list, two floats to a point. Its size must be even, because the count written is half
    // the size while every float still goes out.
    std::vector<float> points;  // x, z pairs
    float              centreX = 0.0f;
    float              centreZ = 0.0f;
    float              radius = 0.0f;
    std::vector<KVMapFile::WaterPolygon> water;
};

// The version is not checked: anything above the highest gate, 54, gets the layout of 54. An empty
// list still writes its zero count wherever the version has that block. The smallest result comes
// from a version below 5 with empty lists: three header words, then the zero counts of links,
// textures, patch types and patches, 28 bytes in all.
inline std::string OldMapBytes(uint32_t version, const std::vector<Region>& regions,
                               const std::vector<KVMapFile::Link>& links, uint32_t compiledFlag,
                               const std::vector<KVMapFile::Prop>& props = {},
                               const std::vector<KVMapFile::Building>& buildings = {},
                               const std::vector<KVMapFile::City>& cities = {},
                               const std::vector<KVMapFile::RaidNode>& raidNodes = {},
                               const std::vector<KVMapFile::SoundRegion>& soundRegions = {}) {
    RV3Buffer file;
    file.WriteUInt32(KVMapFile::kMagic);
    file.WriteUInt32(version);
    file.WriteUInt32(compiledFlag);
    if (version >= 5) {
        file.WriteUInt32(9);
        file.WriteUInt32(9);
        file.WriteFloat(2.0f);
        file.WriteFloat(0.5f);
        file.WriteInt8(8);
    }
    if (version >= 31) file.WriteUInt32(0);
    if (version >= 22) {
        file.WriteUInt32(static_cast<uint32_t>(regions.size()));
        for (const Region& region : regions) {
            file.WriteUInt32(region.id);
            // The cast through uint8_t stops sign extension: flags of -1 become 0x000000FF in the
            // word, not 0xFFFFFFFF, so the low byte matches what the versions before 42 store.
            if (version >= 42) file.WriteUInt32(static_cast<uint32_t>(static_cast<uint8_t>(region.flags)));
            else file.WriteInt8(region.flags);
            // Six floats give a count of 3. The count is one byte, so a region can have at most
            // 255 points; 256 would be written as 0 with all the floats still following.
            file.WriteUInt8(static_cast<uint8_t>(region.points.size() / 2));
            for (float value : region.points) file.WriteFloat(value);
            if (version >= 41) {
                file.WriteFloat(region.centreX);
                file.WriteFloat(region.centreZ);
                file.WriteFloat(region.radius);
                file.WriteUInt32(static_cast<uint32_t>(region.water.size()));
                // Copies 16 bytes straight from the polygon's storage, so this depends on the
                // memory layout of WaterPolygon; a change to its element type or size must be
                // matched here.
                for (const KVMapFile::WaterPolygon& polygon : region.water) file.WriteRaw(16, polygon.data());
            }
        }
    }
    // The link block has no version gate; only the edge byte inside it has one.
    file.WriteUInt32(static_cast<uint32_t>(links.size()));
    for (const KVMapFile::Link& link : links) {
        file.WriteUInt32(link.regionA);
        file.WriteUInt32(link.regionB);
        if (version >= 22) file.WriteUInt8(link.edge);
    }
    // Shared by cities and buildings, whose dummy brigades have the same layout. The callers apply
    // their own gates, 32 for cities and 33 for buildings, while the object ID is gated here
    // because it came later than both. Both counts are single bytes, so neither the list nor a
    // brigade's points may exceed 255.
    auto writeDummies = [&](const std::vector<KVMapFile::DummyBrigade>& dummies) {
        file.WriteUInt8(static_cast<uint8_t>(dummies.size()));
        for (const KVMapFile::DummyBrigade& dummy : dummies) {
            if (version >= 44) file.WriteUInt32(dummy.objectId);
            file.WriteUInt8(dummy.water ? 1 : 0);
            file.WriteUInt8(255);
            file.WriteUInt8(static_cast<uint8_t>(dummy.points.size()));
            for (const auto& point : dummy.points)
                for (float value : point) file.WriteFloat(value);
        }
    };
    if (version >= 9) {
        file.WriteUInt32(static_cast<uint32_t>(cities.size()));
        for (const KVMapFile::City& city : cities) {
            file.WriteString(city.scriptName);
            file.WriteString(city.nameKey);
            // Either branch fills four bytes. Before 31 the slot holds a fixed float, so the
            // city's objectId does not reach the file and a test cannot expect it back.
            if (version >= 31) file.WriteUInt32(city.objectId);
            else file.WriteFloat(-3.0f);
            file.WriteFloat(city.position.x);
            file.WriteFloat(city.position.z);
            if (version >= 43) {
                file.WriteUInt32(city.regionId);
                file.WriteUInt8(city.coastal ? 1 : 0);
            }
            if (version >= 36) {
                file.WriteUInt8(city.renderFlag1 ? 1 : 0);
                file.WriteUInt8(city.renderFlag2 ? 1 : 0);
            }
            if (version >= 54) file.WriteUInt32(city.mapId);
            file.WriteUInt8(static_cast<uint8_t>(city.parts.size()));
            for (const KVMapFile::CityPart& part : city.parts) {
                if (version >= 31) file.WriteUInt32(part.objectId);
                file.WriteFloat(part.offset.x);
                file.WriteFloat(part.offset.z);
                // The extra byte belongs to the versions without part object IDs; it is a
                // constant, not taken from the part.
                if (version < 31) file.WriteUInt8(1);
                if (version >= 19) file.WriteFloat(part.heading);
                if (version >= 30) file.WriteFloat(part.height);
                if (version >= 45) {
                    file.WriteUInt32(part.regionId);
                    file.WriteFloat(part.entrance.x);
                    file.WriteFloat(part.entrance.z);
                    file.WriteFloat(part.entranceDir.x);
                    file.WriteFloat(part.entranceDir.z);
                }
                if (version >= 40) {
                    file.WriteUInt8(part.renderFlag1 ? 1 : 0);
                    file.WriteUInt8(part.renderFlag2 ? 1 : 0);
                }
                file.WriteString(part.className);
                file.WriteString(part.typeName);
            }
            // No count goes before either wall list, so the bytes do not tell how many refs
            // follow; the reader has to know the number beforehand.
            for (const KVMapFile::EntityRef& ref : city.lowWall) {
                file.WriteString(ref.className);
                file.WriteString(ref.typeName);
            }
            for (const KVMapFile::EntityRef& ref : city.highWall) {
                file.WriteString(ref.className);
                file.WriteString(ref.typeName);
            }
            // An equality, not a lower limit: the turret is in version 31 alone, and from 32 the
            // dummy brigades after the corners come in.
            if (version == 31) {
                file.WriteString(city.turret.className);
                file.WriteString(city.turret.typeName);
            }
            file.WriteUInt8(static_cast<uint8_t>(city.corners.size()));
            for (const KVMapFile::CityCorner& corner : city.corners) {
                file.WriteFloat(corner.dx);
                file.WriteFloat(corner.dz);
                // The gate flag travels as a float, 2.0 for a gate and -1.0 for none, not as a
                // byte like the other flags.
                file.WriteFloat(corner.gate ? 2.0f : -1.0f);
                if (version >= 31) file.WriteFloat(corner.height);
            }
            if (version > 31) writeDummies(city.dummyBrigades);
        }
    }
    if (version >= 26) {
        file.WriteUInt32(static_cast<uint32_t>(buildings.size()));
        for (const KVMapFile::Building& building : buildings) {
            file.WriteString(building.className);
            file.WriteString(building.typeName);
            file.WriteString(building.nameKey);
            if (version >= 31) file.WriteUInt32(building.objectId);
            file.WriteFloat(building.position.x);
            file.WriteFloat(building.position.z);
            if (version >= 43) {
                file.WriteUInt32(building.regionId);
                file.WriteFloat(building.entrance.x);
                file.WriteFloat(building.entrance.z);
                file.WriteFloat(building.entranceDir.x);
                file.WriteFloat(building.entranceDir.z);
            }
            file.WriteFloat(building.heading);
            if (version >= 30) file.WriteFloat(building.height);
            if (version >= 36) {
                file.WriteUInt8(building.renderFlag1 ? 1 : 0);
                file.WriteUInt8(building.renderFlag2 ? 1 : 0);
            }
            // Stands where later versions have already written the height and render flags, and
            // holds a constant that no field of the building supplies.
            if (version < 30) file.WriteUInt8(0x5A);
            if (version >= 33) writeDummies(building.dummyBrigades);
            // Plots given to a building of another class are dropped, count included. Each plot
            // takes 13 bytes after the 16-bit count, so two plots add 28 bytes.
            if (KVMapFile::IsFarmClass(building.className) && version > 38) {
                file.WriteUInt16(static_cast<uint16_t>(building.plots.size()));
                for (const KVMapFile::FarmPlot& plot : building.plots) {
                    file.WriteFloat(plot.x);
                    file.WriteFloat(plot.z);
                    file.WriteUInt16(plot.cellX);
                    file.WriteUInt16(plot.cellZ);
                    file.WriteUInt8(plot.variant);
                }
            }
            // Unlike the plots, trade nodes have no count before them, so the fort must be given
            // exactly as many as the reader expects for its class.
            if (KVMapFile::IsFortClass(building.className) && version > 30)
                for (const KVMapFile::TradeNode& node : building.tradeNodes) {
                    file.WriteUInt32(node.objectId);
                    file.WriteFloat(node.offset.x);
                    file.WriteFloat(node.offset.z);
                    file.WriteFloat(node.heading);
                    file.WriteFloat(node.height);
                }
        }
    }
    // Sound regions: from 28 their circle, before in the outline form of two
    // points (the reader drops it).
    if (version >= 23) {
        file.WriteUInt32(static_cast<uint32_t>(soundRegions.size()));
        for (const KVMapFile::SoundRegion& region : soundRegions) {
            if (version > 27) {
                file.WriteFloat(region.x);
                file.WriteFloat(region.y);
                file.WriteFloat(region.radius);
                file.WriteUInt8(region.soundIndex);
                file.WriteString(region.name);
            } else {
                file.WriteUInt8(2);
                // The circle becomes two points, the centre and a point on its right edge, then
                // three fixed floats. With x 10, y 20 and radius 5 the points are (10, 20) and
                // (15, 20). The name has no place in this form.
                for (float value : {region.x, region.y, region.x + region.radius, region.y, 1.0f, 2.0f, 3.0f})
                    file.WriteFloat(value);
                file.WriteUInt8(region.soundIndex);
            }
        }
    }
    // The word before the named regions and their count.
    const uint32_t emptyBlocks = version >= 33 ? 2 : 0;
    for (uint32_t k = 0; k < emptyBlocks; ++k) file.WriteUInt32(0);
    if (version >= 12) {
        file.WriteUInt32(static_cast<uint32_t>(props.size()));
        for (const KVMapFile::Prop& prop : props) {
            file.WriteString(prop.className);
            file.WriteString(prop.typeName);
            if (version >= 46) file.WriteUInt32(prop.objectId);
            file.WriteFloat(prop.position.x);
            file.WriteFloat(prop.position.z);
            for (float axis : prop.scale) file.WriteFloat(axis);
            file.WriteFloat(prop.rotation);
            file.WriteFloat(prop.height);
            if (version >= 47) {
                file.WriteUInt8(prop.renderFlag1 ? 1 : 0);
                file.WriteUInt8(prop.renderFlag2 ? 1 : 0);
            }
        }
    }
    if (version >= 48) {
        file.WriteUInt32(static_cast<uint32_t>(raidNodes.size()));
        for (const KVMapFile::RaidNode& node : raidNodes) {
            file.WriteUInt32(node.objectId);
            file.WriteString(node.name);
            if (version >= 49) {
                file.WriteFloat(node.landingPoint.x);
                file.WriteFloat(node.landingPoint.z);
                file.WriteUInt32(node.landingRegionId);
            } else {
                // Reached by version 48 alone, since the block starts there and 49 takes the other
                // branch.
                file.WriteUInt8(0xA5);
            }
            file.WriteFloat(node.position.x);
            file.WriteFloat(node.position.z);
            file.WriteUInt32(node.regionId);
            // A full word, where the part, corner and dummy brigade counts above are bytes.
            file.WriteUInt32(static_cast<uint32_t>(node.targets.size()));
            for (uint32_t target : node.targets) file.WriteUInt32(target);
        }
    }
    if (version >= 53) file.WriteUInt32(0);  // bases
    file.WriteUInt32(0);                    // textures
    if (version >= 6) file.WriteUInt32(0);  // paint rules
    if (version >= 7) file.WriteUInt32(0);  // light keys
    file.WriteUInt32(0);                    // patch types
    file.WriteUInt32(0);                    // patches
    // The length is passed explicitly because the data is full of zero bytes; building from the
    // pointer alone would stop at the first one. The string holds its own copy, so it outlives the
    // local buffer.
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<std::size_t>(file.GetSize()));
}

}  // namespace oldmaps
